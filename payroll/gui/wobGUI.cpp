/*
 * Shortens captions to fit. GetAbbreviatedCaption takes the control's width and a measurer, then
 * binary-searches character boundaries for the longest start of the caption that fits. If the
 * whole caption does not fit, it keeps the longest start that fits with "..." added, falling back
 * to fewer dots. It records whether it shortened, which GetHintText uses to move the full caption
 * into the hint. The first shortening of each caption text is logged once, until SetCaption sets a
 * different text.
 */
#include "wobGUI.h"

#include "GuiText.h"
#include "wobGUIMessages.h"

#include <QFontMetrics>

#include <vector>

namespace {

class TFontMeasurer : public IwobTextMeasurer {
public:
    explicit TFontMeasurer(const QFont& Font) : FMetrics(Font) {}
    bool TextWidth(const std::string& Text, int& Width, std::string&) override
    {
        // QFontMetrics cannot fail, so the measurer always answers true and leaves Error
        // untouched.
        Width = FMetrics.horizontalAdvance(QtStr(Text));
        return true;
    }

private:
    QFontMetrics FMetrics;
};

// The byte offsets where the characters of Text (UTF-8) end.
std::vector<size_t> CharacterEnds(const std::string& Text)
{
    std::vector<size_t> ends;
    for (size_t i = 0; i < Text.size();) {
        ++i;
        // Continuation bytes (10xxxxxx) belong to the preceding character, so a cut at these ends
        // never splits one. For example, "aé" gives ends {1, 3}.
        while (i < Text.size() && (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80)
            ++i;
        ends.push_back(i);
    }
    return ends;
}

}  // namespace

std::unique_ptr<IwobTextMeasurer> NewFontMeasurer(const QFont& Font)
{
    return std::make_unique<TFontMeasurer>(Font);
}

void TwobCaption::SetCaption(const std::string& Value)
{
    // Only a different text allows its shortening to be logged again.
    if (Value != FCaption)
        FLogged = false;
    FCaption = Value;
}

TwobHintedCaption::TwobHintedCaption(IkelAbbreviatedCaption* Control, std::string Hint, std::string Caption)
    : TwobCaption(std::move(Caption)), FControl(Control), FHint(std::move(Hint))
{
}

void TwobHintedCaption::GetAbbreviatedCaption(std::string& Text)
{
    Text = FCaption;
    FAbbreviated = false;
    if (FCaption.empty())
        return;
    const int width = FControl->AvailableWidth();
    // A negative width gives an empty caption; a zero width is still measured.
    if (width < 0) {
        Text.clear();
        return;
    }
    std::unique_ptr<IwobTextMeasurer> measurer = FControl->Measurer();
    std::string error;
    int measured = 0;
    const auto fits = [&](const std::string& Candidate, bool& Ok) {
        Ok = measurer->TextWidth(Candidate, measured, error);
        return Ok && measured <= width;
    };
    // How many characters fit (widths grow with the text: a binary search).
    const std::vector<size_t> ends = CharacterEnds(FCaption);
    size_t low = 0;
    size_t high = ends.size();
    bool ok = true;
    while (low < high) {
        // Up to low characters fit and more than high do not. Rounding middle up keeps the loop
        // moving. For 5 characters of which 3 fit: middle 3 fits (low 3), then middle 4 fails
        // (high 3).
        const size_t middle = (low + high + 1) / 2;
        if (fits(FCaption.substr(0, ends[middle - 1]), ok))
            low = middle;
        else if (!ok) {
            LogLastError("GetTextExtentExPoint", error);
            return;
        } else
            high = middle - 1;
    }
    // The whole caption fits.
    if (low == ends.size())
        return;

    FAbbreviated = true;
    if (!FLogged) {
        FLogged = true;
        LogGuiMessage(10, "TwobHintedCaption.GetAbbreviatedCaption()",
                      {FCaption, FControl->ControlName(), FControl->ControlClassName()});
    }
    // Adding dots widens the text, so the search steps down from low characters to find the
    // longest start that still fits with "...".
    for (size_t count = low; count > 0; --count) {
        const std::string candidate = FCaption.substr(0, ends[count - 1]) + "...";
        if (fits(candidate, ok)) {
            Text = candidate;
            return;
        }
        if (!ok) {
            LogLastError("GetTextExtentPoint32", error);
            return;
        }
    }
    // No start fits with dots, so "...", "..", "." and finally "" are tried.
    std::string dots = "...";
    while (!dots.empty() && !fits(dots, ok)) {
        if (!ok) {
            LogLastError("GetTextExtentPoint32", error);
            return;
        }
        dots.pop_back();
    }
    Text = dots;
}

void TwobHintedCaption::GetHintText(std::string& Text) const
{
    // Only a shortened caption puts its full text into the hint.
    if (FAbbreviated && !FCaption.empty())
        Text = FHint.empty() ? FCaption : FCaption + " - " + FHint;
    else
        Text = FHint;
}

void TwobHintedCaption::LogLastError(const std::string& FunctionName, const std::string& Error)
{
    // Only the first 512 bytes of the error text are logged.
    LogGuiMessage(0, "TwobHintedCaption.LogLastError()", {0, FunctionName, Error.substr(0, 512)});
}

bool SameFont(const TwobFont& A, const TwobFont& B)
{
    // Only family, point size, pixel size and colour are compared; other font attributes such as
    // weight are not.
    return A.Font.family() == B.Font.family() && A.Font.pointSizeF() == B.Font.pointSizeF() &&
           A.Font.pixelSize() == B.Font.pixelSize() && A.Color == B.Color;
}
