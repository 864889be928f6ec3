/*
 * Converts the daylight-saving periods of a zone between their stored UTC bounds and the local
 * times the editor shows, and checks and creates periods. It also reads and writes time amounts as
 * decimal text with a comma, and rewrites a date-time pattern into the editor's display syntax.
 * The local start adds the zone's GMT difference to the lower bound, and the local end adds the
 * period's own difference as well. LowerBoundOf and UpperBoundOf subtract the same terms, so a
 * round trip returns the stored bound.
 */
#include "RDBTimeZones.h"

#include "Exceptions.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelCustomDateTime.h"
#include "kelI18nDB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

int64_t Repr(const TkelDSTDateTime* Bound)
{
    // A missing bound counts as 0, so the local-time helpers still give a value for a half-built
    // period.
    return Bound ? Bound->GetDateTimeRepr() : 0;
}

// The same instant one calendar year later.
int64_t NextYear(int64_t Instant)
{
    rtl::Owned<TkelCustomDateTime> value(new TkelCustomDateTime());
    value->SetDateTimeRepr(Instant);
    value->SetYear(value->GetYear() + 1);
    return value->GetDateTimeRepr();
}

// Digits with at most one comma and at least one digit.
bool IsAmountText(const std::string& Text)
{
    bool digit = false;
    bool comma = false;
    for (char c : Text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == ',' && !comma)
            comma = true;
        else
            return false;
    }
    return digit;
}

[[noreturn]] void NotANumber(const std::string& Text)
{
    throw rtl::EConvertError("'" + Text + "' is not a valid floating point value");
}

}  // namespace

int64_t LocalStart(const TkelTimeZone* Zone, const TkelDSTPeriod* Period)
{
    return Repr(Period->GetLowerBound()) + Zone->GetGMTDiff();
}

int64_t LocalEnd(const TkelTimeZone* Zone, const TkelDSTPeriod* Period)
{
    // Example: with an upper bound U, a GMT difference of 1 h and a DST difference of 1 h, the
    // local end is U + 2 h.
    return Repr(Period->GetUpperBound()) + Zone->GetGMTDiff() + Period->GetDSTDiff();
}

int64_t LowerBoundOf(const TkelTimeZone* Zone, int64_t LocalStart)
{
    return LocalStart - Zone->GetGMTDiff();
}

int64_t UpperBoundOf(const TkelTimeZone* Zone, const TkelDSTPeriod* Period, int64_t LocalEnd)
{
    return LocalEnd - Zone->GetGMTDiff() - Period->GetDSTDiff();
}

// Gives 0 when New may stand in Periods, 100203 when a bound is missing or the lower bound is not
// before the upper, and 100204 when New overlaps any other period. Old is skipped so that an
// edited period is not tested against itself. A nil Periods skips the overlap test. Only the
// Overlap results 4 and 6 pass.
int32_t DSTPeriodFault(TkelDSTPeriodSet* Periods, TkelDSTPeriod* Old, TkelDSTPeriod* New)
{
    TkelDSTDateTime* lower = New->GetLowerBound();
    TkelDSTDateTime* upper = New->GetUpperBound();
    if (!lower || !upper || lower->CompareTo(upper) != cmpSmaller)
        return 100203;
    for (int32_t i = 0; Periods && i < Periods->GetSize(); ++i) {
        auto* other = rtl::As<TkelDSTPeriod>(Periods->GetElement(i));
        if (other == Old)
            continue;
        const int32_t overlap = New->Overlap(other);
        if (overlap != 4 && overlap != 6)
            return 100204;
    }
    return 0;
}

// With Last, both bounds move one calendar year later and Last's difference is kept.
TkelDSTPeriod* NewDSTPeriod(const TkelTimeZone* Zone, const TkelDSTPeriod* Last, int64_t Today)
{
    if (Last)
        return new TkelDSTPeriod(new TkelDSTDateTime(NextYear(Repr(Last->GetLowerBound()))),
                                 new TkelDSTDateTime(NextYear(Repr(Last->GetUpperBound()))), Last->GetDSTDiff());
    // Without Last, the period starts at local Today and ends one local day later: the local end
    // is lower − 1 h + 1 day + GMT + 1 h, which is Today + 86,400,000.
    const int64_t diff = kelMSecsPerHour;
    const int64_t lower = Today - Zone->GetGMTDiff();
    return new TkelDSTPeriod(new TkelDSTDateTime(lower), new TkelDSTDateTime(lower - diff + kelMSecsPerDay), diff);
}

// Example: "1,5" with Factor 3,600,000 gives 5,400,000, or −5,400,000 when Negative. A sign, a
// point or a space fails IsAmountText and throws EConvertError.
int64_t ReadTimeAmount(const std::string& Text, int64_t Factor, bool Negative)
{
    if (Text.empty())
        return 0;
    if (!IsAmountText(Text))
        NotANumber(Text);
    rtl::TFormatSettings settings = rtl::FormatSettings;
    settings.DecimalSeparator = ',';
    double value = rtl::StrToFloat(Text, settings) * static_cast<double>(Factor);
    if (Negative)
        value = -value;
    // Halves to even: the default rounding mode.
    value = std::nearbyint(value);
    // 2^63 and beyond do not fit; the test is exact since 2^63 is a double.
    if (!(std::fabs(value) < 9223372036854775808.0))
        NotANumber(Text);
    return static_cast<int64_t>(value);
}

// The inverse of ReadTimeAmount: 5,400,000 with Factor 3,600,000 gives "1,5", with at most 14
// significant digits.
std::string TimeAmountText(int64_t Milliseconds, int64_t Factor)
{
    rtl::TFormatSettings settings = rtl::FormatSettings;
    settings.DecimalSeparator = ',';
    return rtl::FloatToStrF(static_cast<double>(Milliseconds) / static_cast<double>(Factor),
                            rtl::TFloatFormat::ffGeneral, 14, 0, settings);
}

std::string EditorDisplayFormat(const std::string& Pattern)
{
    // Longest keywords first; a nil target has no counterpart.
    static const std::pair<const char*, const char*> keywords[] = {
        {"yyyy", "yyyy"}, {"MMMM", "MMMM"}, {"dddd", "dddd"}, {"bbb", nullptr}, {"DDD", nullptr},
        {"DST", nullptr}, {"GMT", nullptr}, {"MMM", "MMM"},   {"ddd", "ddd"},   {"yy", "yy"},
        {"MM", "MM"},     {"dd", "dd"},     {"hh", "HH"},     {"HH", "hh"},     {"mm", "mm"},
        {"ss", "ss"},     {"SS", "zzz"},    {"ap", "ap"},     {"AP", "AP"},     {"ww", nullptr},
        {"DD", nullptr},  {"tz", nullptr},  {"M", "M"},       {"d", "d"},       {"h", "H"},
        {"H", "h"},       {"m", "m"},       {"s", "s"},       {"S", "z"},       {"w", nullptr},
        {"D", nullptr},
    };
    std::string result;
    size_t i = 0;
    // Keywords are tried in table order, so the longest match wins: "MMMM" is taken before "MMM",
    // "MM" and "M". Example: "hh:mm" gives "HH:mm", and "T" gives "'T'".
    while (i < Pattern.size()) {
        const auto* match = std::find_if(std::begin(keywords), std::end(keywords), [&](const auto& Keyword) {
            return Pattern.compare(i, std::strlen(Keyword.first), Keyword.first) == 0;
        });
        if (match != std::end(keywords)) {
            // A keyword without a counterpart makes the whole pattern undisplayable, so an empty
            // result is returned.
            if (!match->second)
                return "";
            result += match->second;
            i += std::strlen(match->first);
            continue;
        }
        // Other letters and the quote are literal text there only when quoted.
        const char c = Pattern[i++];
        if (c == '\'')
            result += "''";
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            result += std::string("'") + c + "'";
        else
            result += c;
    }
    return result;
}

bool IsStorableZoneName(const std::string& Name)
{
    return IsIdentifierName(Name);
}
