/*
 * Builds the texts that the region-database frames show. One helper assembles the pattern-letter
 * hints of the date and time fields from groups of letter and description pairs. RegionExamples
 * formats two date-time values from the same instant through the caller's formatter, one left in
 * universal time and one that the region initializes, and adds the region's number symbols.
 */
#include "RDBFrames.h"

#include "EdMessages.h"
#include "Exceptions.h"
#include "Handles.h"
#include "kelDTFormat.h"
#include "kelDateTime.h"
#include "kelRegion.h"

#include <initializer_list>
#include <utility>

namespace {

using THelpGroup = std::initializer_list<std::pair<const char*, const char*>>;

// Each line ends with a carriage return, and every group after the first is preceded by one more,
// which leaves an empty line between groups. Example: the groups {yy}, {DST} give the heading,
// ":\r\r", "yy - two digit year\r", "\r", "DST - daylight saving time season name\r".
std::string Help(const char* Heading, std::initializer_list<THelpGroup> Groups)
{
    // Only the heading and the descriptions pass through Tr; the pattern letters stay as written.
    std::string text = Tr(Heading) + ":\r\r";
    bool first = true;
    for (const THelpGroup& group : Groups) {
        if (!first)
            text += "\r";
        first = false;
        for (const auto& [letters, description] : group)
            text += std::string(letters) + " - " + Tr(description) + "\r";
    }
    return text;
}

}  // namespace

std::string DateFormatHelp()
{
    return Help("Date format specifiers",
                {{{"d", "day without leading zero"},
                  {"dd", "day with leading zero"},
                  {"ddd", "short name of the day"},
                  {"dddd", "full name of the day"}},
                 {{"D", "yesterday, today or tomorrow; otherwise short name of the day"},
                  {"DD", "yesterday, today or tomorrow; otherwise full name of the day"},
                  {"DDD", "yesterday, today or tomorrow; otherwise nothing"}},
                 {{"w", "week number without leading zero"}, {"ww", "week number with leading zero"}},
                 {{"M", "month without leading zero"},
                  {"MM", "month with leading zero"},
                  {"MMM", "short name of the month"},
                  {"MMMM", "full name of the month"}},
                 {{"yy", "two digit year"}, {"yyyy", "four digit year"}},
                 {{"DST", "daylight saving time season name"}}});
}

std::string TimeFormatHelp()
{
    return Help("Time format specifiers",
                {{{"h", "hour without leading zero"},
                  {"hh", "hour with leading zero"},
                  {"H", "hour in 12-hour format without leading zero"},
                  {"HH", "hour in 12-hour format with leading zero"}},
                 {{"ap", "am or pm"}, {"AP", "AM or PM"}},
                 {{"m", "minute without leading zero"}, {"mm", "minute with leading zero"}},
                 {{"s", "second without leading zero"}, {"ss", "second with leading zero"}},
                 {{"S", "millisecond without leading zero"}, {"SS", "millisecond with leading zero"}},
                 {{"bbb", "swatch internet time beats"}}});
}

// Two values start from the same instant Now. Internal stays untouched and serves InternalTime
// only. Local is handed to Region->Initialize, and every other date and time example is formatted
// from it.
TRegionExamples RegionExamples(TkelRegion* Region, TkelDTFormat* Format, int64_t Now)
{
    TRegionExamples examples;
    if (!Region)
        return examples;
    rtl::Owned<TkelDateTime> internal(rtl::New<TkelDateTime>(rtl::BareTag{}));
    internal->SetDateTimeRepr(Now);
    rtl::Owned<TkelDateTime> local(rtl::New<TkelDateTime>(rtl::BareTag{}));
    local->SetDateTimeRepr(Now);
    Region->Initialize(local.Get());
    // A pattern the formatter throws on yields the exception's message in place of its example, so
    // one refused pattern does not stop the others.
    auto format = [Format](const std::string& Pattern, TkelDateTime* Value) {
        try {
            return Format->Format(Pattern, Value);
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
    };
    examples.LocalTime = format(Format->GetShortTimeFormat(), local.Get());
    examples.InternalTime = format(Format->GetShortTimeFormat(), internal.Get());
    // The long and short examples join the date pattern and the time pattern with a single space.
    examples.LongDateTime = format(Format->GetLongDateFormat() + " " + Format->GetLongTimeFormat(), local.Get());
    examples.ShortDateTime = format(Format->GetShortDateFormat() + " " + Format->GetShortTimeFormat(), local.Get());
    // The digits are fixed text; only the currency, grouping and decimal symbols come from the
    // region, with a space after the currency symbol.
    examples.DigitsAndCurrency =
        Region->CurrencySymbol + " 123" + Region->DigitGroupingSymbol + "456" + Region->DecimalSymbol + "78";
    return examples;
}
