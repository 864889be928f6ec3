#include "kelMessageFormLayout.h"

#include "SysUtils.h"

#include <algorithm>

namespace {

// Designed sizes.
constexpr int buttonLeft = 379;
constexpr int buttonTop = 88;
constexpr int buttonWidth = 70;
constexpr int buttonHeight = 25;
constexpr int buttonGap = 8;
constexpr int designedNeverShowAgainTop = 96;

const TkelButton buttonOfTag[kelFormButtonCount] = {
    mbtnYes, mbtnNo, mbtnOK, mbtnCancel, mbtnAbort, mbtnRetry, mbtnIgnore, mbtnAll, mbtnYesToAll, mbtnNoToAll, mbtnHelp,
};
const char* const buttonNames[kelFormButtonCount] = {
    "btnYes", "btnNo", "btnOK", "btnCancel", "btnAbort", "btnRetry", "btnIgnore", "btnAll", "btnYesToAll",
    "btnNoToAll", "btnHelp",
};
const char* const buttonCaptions[kelFormButtonCount] = {
    "&Yes", "&No", "OK", "Cancel", "A&bort", "&Retry", "&Ignore", "&All", "Y&es to all", "N&o to all", "&Help",
};

// A question's buttons are lined up from the right in this order, so that they
// read Yes, No, OK, Cancel, Abort, Retry, Ignore, All, No to all, Yes to all,
// Help from left to right.
const TkelButton rightToLeft[kelFormButtonCount] = {
    mbtnHelp, mbtnYesToAll, mbtnNoToAll, mbtnAll, mbtnIgnore, mbtnRetry, mbtnAbort, mbtnCancel, mbtnOK, mbtnNo, mbtnYes,
};

int RowWidth(int Count)
{
    return Count * (buttonWidth + buttonGap) - buttonGap;
}

std::string CodeText(int32_t Code)
{
    return rtl::Format("%.6d", {Code});
}

// The logical lines of Text: a break at the very end starts no further line.
std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < Text.size()) {
        std::string::size_type end = Text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(Text.substr(start));
            break;
        }
        lines.push_back(Text.substr(start, end - start));
        start = end + (Text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// Appends Line broken at spaces so that no piece is wider than Width.
void WrapLine(const std::string& Line, int Width, const IkelTextMetrics& Metrics, std::vector<std::string>& Out)
{
    std::string current;
    std::string::size_type start = 0;
    while (start <= Line.size()) {
        std::string::size_type end = Line.find(' ', start);
        if (end == std::string::npos)
            end = Line.size();
        std::string word = Line.substr(start, end - start);
        std::string joined = current.empty() ? word : current + " " + word;
        if (current.empty() || Metrics.TextWidth(joined) <= Width) {
            current = std::move(joined);
        } else {
            Out.push_back(std::move(current));
            current = std::move(word);
        }
        start = end + 1;
    }
    Out.push_back(std::move(current));
}

}  // namespace

const char* const kelNeverShowAgainCaption = "&Never show this message again";

TkelButton ButtonOfTag(int Tag)
{
    return Tag >= 0 && Tag < kelFormButtonCount ? buttonOfTag[Tag] : mbtnUnknown;
}

int TagOfButton(TkelButton Button)
{
    for (int tag = 0; tag < kelFormButtonCount; ++tag)
        if (buttonOfTag[tag] == Button)
            return tag;
    return -1;
}

const char* ButtonName(int Tag)
{
    return buttonNames[Tag];
}

const char* ButtonCaption(int Tag)
{
    return buttonCaptions[Tag];
}

const char* KindCaption(TkelMessageType MessageType)
{
    return MessageTypeName(MessageType);
}

const TkelMessageFormTexts& EnglishMessageFormTexts()
{
    static const TkelMessageFormTexts texts = [] {
        TkelMessageFormTexts english;
        for (int kind = 0; kind < 6; ++kind)
            english.KindCaptions[kind] = KindCaption(static_cast<TkelMessageType>(kind + 1));
        for (int tag = 0; tag < kelFormButtonCount; ++tag)
            english.ButtonCaptions[tag] = buttonCaptions[tag];
        english.NeverShowAgain = kelNeverShowAgainCaption;
        return english;
    }();
    return texts;
}

const TkelMessageFormTexts& DutchMessageFormTexts()
{
    static const TkelMessageFormTexts texts{
        {"Vraag", "Informatie", "Debug", "Waarschuwing", "Fout", "Fatale fout"},
        {"&Ja", "&Nee", "OK", "Annuleren", "&Afbreken", "&Opnieuw", "&Negeren", "A&lle", "Ja, a&lle", "Nee, all&e",
         "&Help"},
        "Dit bericht &niet meer tonen",
    };
    return texts;
}

std::vector<std::string> WrapLines(const std::string& Text, int Width, const IkelTextMetrics& Metrics)
{
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(Text))
        WrapLine(line, Width, Metrics, lines);
    return lines;
}

TkelMessageFormLayout::TkelMessageFormLayout(const TkelMessageDialogRequest& Request, const IkelTextMetrics& Metrics,
                                             std::string NeverShowAgainCaption, std::string KindCaption)
    : FRequest(Request),
      FMetrics(Metrics),
      FNeverShowAgainCaption(std::move(NeverShowAgainCaption)),
      FKindCaption(std::move(KindCaption))
{
    for (TkelRect& button : Buttons)
        button = {buttonLeft, buttonTop, buttonWidth, buttonHeight};
    if (Request.Style == mdsWindows)
        ClientHeight = 126;
    LayOutBase();
    if (Request.Style == mdsWindows)
        LayOutWindows();
    else
        LayOutStandard();
}

void TkelMessageFormLayout::LayOutBase()
{
    Caption = FKindCaption;
    ChkNeverShowAgain.Width = FMetrics.TextWidth(FNeverShowAgainCaption) + 44;
    ChkAditionalOption.Width = FMetrics.TextWidth(FRequest.AditionalOptionCaption) + 44;

    ButtonCount = 1;
    ButtonVisible[TagOfButton(mbtnOK)] = true;
    if (FRequest.IsQuestion()) {
        ButtonCount = 0;
        ButtonVisible[TagOfButton(mbtnOK)] = false;
        int x = buttonLeft;
        for (TkelButton button : rightToLeft) {
            if (!FRequest.Buttons.Contains(button))
                continue;
            int tag = TagOfButton(button);
            Buttons[tag].Left = x;
            ButtonVisible[tag] = true;
            x -= Buttons[tag].Width + buttonGap;
            ++ButtonCount;
        }
    }

    Lines = WrapLines(FRequest.Text, Memo.Width - 8, FMetrics);
    MaxLineWidth = 0;
    for (const std::string& line : Lines)
        MaxLineWidth = std::max(MaxLineWidth, FMetrics.TextWidth(line) + 8);

    ChkNeverShowAgainVisible = FRequest.NeverShowAgain;
    ChkAditionalOptionVisible = FRequest.AditionalOption;
    CalcTextHeight();
    ChkAditionalOption.Top = MessageTextHeight + ChkAditionalOption.Height + 5;
    ChkNeverShowAgain.Top = ChkAditionalOption.Top + ChkNeverShowAgain.Height + 5;
}

void TkelMessageFormLayout::CalcTextHeight()
{
    Lines = WrapLines(FRequest.Text, Memo.Width - 8, FMetrics);
    MessageTextHeight = static_cast<int>(Lines.size()) * FMetrics.LineHeight();
    if (ChkNeverShowAgainVisible)
        MessageTextHeight += ChkNeverShowAgain.Height;
    if (ChkAditionalOptionVisible)
        MessageTextHeight += ChkAditionalOption.Height;
}

void TkelMessageFormLayout::MoveButtons(int DX, int DY)
{
    for (TkelRect& button : Buttons) {
        button.Left += DX;
        button.Top += DY;
    }
}

void TkelMessageFormLayout::LayOutStandard()
{
    int w = RowWidth(ButtonCount);
    if (ChkNeverShowAgainVisible)
        w += FMetrics.TextWidth(FNeverShowAgainCaption) + 20;
    if (ClientWidth < w + 24) {
        int d = w + 24 - ClientWidth;
        Memo.Width += d;
        Bevel.Width += d;
        ClientWidth = w + 24;
        MoveButtons(d, 0);
    }

    CalcTextHeight();
    MessageTextHeight += 8;
    int d2 = MessageTextHeight - Memo.Height;
    Memo.Height = MessageTextHeight;
    if (FRequest.Title.empty()) {
        if (Memo.Height > Icon.Height)
            d2 += Icon.Top - Memo.Top;
        Memo.Top = Icon.Top;
    }
    ClientHeight += d2;
    Bevel.Top += d2;
    MoveButtons(0, d2);
    // The box stays beside the buttons, level with their bottom as designed
    // (moved by d2 from where the shared layout put it, it would fall below the
    // form as soon as the text has two lines).
    const TkelRect& ok = Buttons[TagOfButton(mbtnOK)];
    ChkNeverShowAgain.Top = ok.Top + ok.Height - ChkNeverShowAgain.Height;

    TitleText = FRequest.ShowMessageCode ? CodeText(FRequest.Code) + " - " + FRequest.Title : FRequest.Title;
}

int TkelMessageFormLayout::CheckBoxContentWidth(const std::string& Caption) const
{
    return FMetrics.TextWidth(Caption) + 20;
}

// The Windows-style form fits its width to the text, which leaves no room for
// the second box where the shared layout puts it (over the icon or the
// buttons): it goes under the text and the icon, the form widens to its
// caption, and the buttons and the other box move down below it.
void TkelMessageFormLayout::FitAditionalOption()
{
    if (!ChkAditionalOptionVisible)
        return;
    int textBottom = Memo.Top + static_cast<int>(Lines.size()) * FMetrics.LineHeight();
    ChkAditionalOption.Left = 12;
    ChkAditionalOption.Top = std::max(textBottom, Icon.Top + Icon.Height) + 4;
    int needed = ChkAditionalOption.Left + CheckBoxContentWidth(FRequest.AditionalOptionCaption) + 12;
    if (ClientWidth < needed) {
        MoveButtons((needed - ClientWidth) / 2, 0);
        ClientWidth = needed;
    }
    int buttonsTop = Buttons[TagOfButton(mbtnOK)].Top;
    int shift = ChkAditionalOption.Top + ChkAditionalOption.Height + 8 - buttonsTop;
    if (shift <= 0)
        return;
    MoveButtons(0, shift);
    ChkNeverShowAgain.Top += shift;
    ClientHeight += shift;
}

void TkelMessageFormLayout::LayOutWindows()
{
    int a = Memo.Width - MaxLineWidth;
    ClientWidth -= a;
    Memo.Width = MaxLineWidth;

    int b = RowWidth(ButtonCount);
    if (ClientWidth < b + 24) {
        Memo.Width += b - ClientWidth + 24;
        a += ClientWidth - b - 24;
        ClientWidth = b + 24;
    }
    int c = FMetrics.TextWidth(FNeverShowAgainCaption) + 44;
    if (ChkNeverShowAgainVisible && ClientWidth < c) {
        a += ClientWidth - c;
        ClientWidth = c;
    }
    a += (ClientWidth - b) / 2 - 12;  // C++ division rounds toward zero
    MoveButtons(-a, 0);

    int oldHeight = Memo.Height;
    int oldTop = Memo.Top;
    CalcTextHeight();
    int e = std::max((MessageTextHeight - oldHeight) - (oldTop - (Icon.Top + 4)), -32);
    Memo.Height = MessageTextHeight;
    Memo.Top = Icon.Top + 4;

    // The "never show again" box goes into a strip added under the buttons,
    // moved from its designed place (moved from where the shared layout put it,
    // it would cover the buttons).
    if (ChkNeverShowAgainVisible) {
        ClientHeight += ChkNeverShowAgain.Height + 8;
        ChkNeverShowAgain.Top = designedNeverShowAgainTop + e + ChkNeverShowAgain.Height + 12;
        ChkNeverShowAgain.Left = 12;  // the frame is the window system's: no border to subtract
    }
    ClientHeight += e;
    MoveButtons(0, e);
    FitAditionalOption();

    Caption = FRequest.ShowMessageCode
                  ? FKindCaption + " - " + FRequest.Title + " - " + CodeText(FRequest.Code)
                  : FKindCaption + " - " + FRequest.Title;
}
