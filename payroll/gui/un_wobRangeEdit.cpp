/*
 * Reads comma-separated numbers and ranges such as "1,3-5" and turns them into an SQL condition on
 * one field. Items splits the text, and ParseItem reads each item, throwing rtl::Exception for bad
 * input. ValidateRangeText only parses, while RangeSqlText also builds the condition. The edit
 * widget lets only digits, commas and dashes be typed, and checks its text when it loses focus.
 */
#include "un_wobRangeEdit.h"

#include "GuiText.h"

#include "Exceptions.h"
#include "Handles.h"
#include "MessageSeam.h"
#include "StringList.h"
#include "SysUtils.h"

#include <QKeyEvent>
#include <QTimer>

#include <vector>

namespace {

// The end of a range is read from at most this many characters.
constexpr size_t RangeEndLength = 100;

std::vector<std::string> Items(const std::string& Text)
{
    rtl::Owned<rtl::TStringList> list(rtl::New<rtl::TStringList>());
    // The split follows the string list's comma-text reading.
    list->SetCommaText(Text);
    std::vector<std::string> items;
    for (int32_t i = 0; i < list->Count(); ++i)
        items.push_back(list->Strings(i));
    return items;
}

// A decimal integer (no hexadecimal form: the value goes into SQL as written here).
bool DecimalInteger(const std::string& Text, int32_t& Value)
{
    const std::string trimmed = rtl::Trim(Text);
    if (trimmed.empty() || trimmed.find('$') != std::string::npos || trimmed.find_first_of("xX") != std::string::npos)
        return false;
    return rtl::TryStrToInt(trimmed, Value);
}

struct TRangeItem {
    bool Empty = true;
    bool Range = false;
    int32_t From = 0;
    int32_t To = 0;
};

TRangeItem ParseItem(const std::string& Item)
{
    TRangeItem result;
    // The first dash splits the item into start and end. Empty items are skipped rather than
    // rejected.
    const size_t dash = Item.find('-');
    if (dash == std::string::npos) {
        if (rtl::Trim(Item).empty())
            return result;
        if (!DecimalInteger(Item, result.From))
            throw rtl::Exception(rtl::Format("'%s' is not a number or a range of numbers.", {Item}));
        result.Empty = false;
        return result;
    }
    result.Empty = false;
    result.Range = true;
    if (!DecimalInteger(Item.substr(0, dash), result.From))
        throw rtl::Exception("U moet een startwaarde opgeven.");
    // The end is read from at most RangeEndLength characters after the dash.
    if (!DecimalInteger(Item.substr(dash + 1, RangeEndLength), result.To))
        throw rtl::Exception("U moet een eindwaarde opgeven.");
    // A range must rise: "3-7" gives From 3 and To 7, while "5-5" or "7-3" throws.
    if (result.From >= result.To)
        throw rtl::Exception("De startwaarde moet kleiner zijn dan de eindwaarde.");
    return result;
}

}  // namespace

bool IntegerTextValid(const std::string& Text)
{
    int32_t value;
    // This accepts whatever TryStrToInt accepts, without the decimal-only check used for ranges.
    return rtl::TryStrToInt(Text, value);
}

void ValidateRangeText(const std::string& Text)
{
    for (const std::string& item : Items(Text))
        ParseItem(item);
}

std::string RangeSqlText(const std::string& Text, const std::string& FieldName)
{
    // Empty text gives an empty condition rather than "()".
    if (Text.empty())
        return {};
    std::string result = "(";
    for (const std::string& item : Items(Text)) {
        const TRangeItem range = ParseItem(item);
        if (range.Empty)
            continue;
        if (range.Range)
            result += "((" + FieldName + ">=" + rtl::IntToStr(range.From) + ") and (" + FieldName +
                      "<=" + rtl::IntToStr(range.To) + ")) or ";
        else
            result += "(" + FieldName + "=" + rtl::IntToStr(range.From) + ") or ";
    }
    // For example, "1,3-5" on field nr builds "((nr=1) or ((nr>=3) and (nr<=5)) or ". Trimming and
    // removing the final " or" then gives "((nr=1) or ((nr>=3) and (nr<=5)))".
    result = rtl::Trim(result);
    if (result.size() >= 3 && result.compare(result.size() - 3, 3, " or") == 0)
        result.erase(result.size() - 3);
    return result + ")";
}

TwobRangeEdit::TwobRangeEdit(QWidget* Parent) : QLineEdit(Parent) {}

void TwobRangeEdit::GetSqlText(std::string& Text) const
{
    Text = RangeSqlText(StdStr(text()), FSqlFieldName);
}

std::string TwobRangeEdit::SqlText() const
{
    std::string text;
    GetSqlText(text);
    return text;
}

void TwobRangeEdit::ValidateRanges() const
{
    ValidateRangeText(StdStr(text()));
}

void TwobRangeEdit::keyPressEvent(QKeyEvent* Event)
{
    // Typed characters: digits, "," and "-" only; editing keys and shortcuts pass.
    const QString typed = Event->text();
    // Text of several characters, such as input-method text, is not filtered here.
    if (typed.size() == 1) {
        const QChar c = typed.at(0);
        const bool printable = c.unicode() >= 0x20 && c.unicode() != 127;
        if (printable && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(',') &&
            c != QLatin1Char('-')) {
            // A rejected character is accepted as handled, so it is neither inserted nor passed to
            // the parent.
            Event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(Event);
}

void TwobRangeEdit::focusOutEvent(QFocusEvent* Event)
{
    // The base class finishes its focus-out handling before validation.
    QLineEdit::focusOutEvent(Event);
    try {
        ValidateRanges();
    } catch (const rtl::Exception& E) {
        // Only rtl::Exception is caught here, and the message names the bad item or the missing
        // start or end value.
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtCustom, E.Message());
        // The focus comes back once the focus change is over.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}
