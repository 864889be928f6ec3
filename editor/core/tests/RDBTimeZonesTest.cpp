/*
 * Checks the free functions for DST periods, time amounts, display patterns and zone names, all
 * without a model. A period's local times are derived from its stored bounds plus the zone's GMT
 * difference, plus the period's DST difference for the end; LowerBoundOf and UpperBoundOf go the
 * other way. DSTPeriodFault validates a changed or new period against a zone's set, and
 * NewDSTPeriod proposes the next one. The remaining tests fix the text conversions of
 * ReadTimeAmount, TimeAmountText, EditorDisplayFormat and IsStorableZoneName.
 */
#include "RDBTimeZones.h"

#include "Exceptions.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelCustomDateTime.h"

#include <gtest/gtest.h>

namespace {

int64_t Ms(int y, int m, int d, int hh = 0, int mm = 0)
{
    return TkelCustomDateTime::DayNumber(y, m, d) * kelMSecsPerDay + hh * kelMSecsPerHour + mm * kelMSecsPerMinute;
}

// Builds a period from bounds in milliseconds, with a default DST difference of one hour.
TkelDSTPeriod* Period(int64_t Lower, int64_t Upper, int64_t Diff = kelMSecsPerHour)
{
    return new TkelDSTPeriod(new TkelDSTDateTime(Lower), new TkelDSTDateTime(Upper), Diff);
}

// A zone one hour east of Greenwich with the summer periods of 2024 and 2025.
class DSTPeriods : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored bounds are in GMT: 01:00 in the one-hour zone is 02:00 local, and the end, 00:00
        // plus one hour GMT and one hour DST, is 02:00 local.
        Summer2024 = Period(Ms(2024, 3, 31, 1), Ms(2024, 10, 27, 0));
        Summer2025 = Period(Ms(2025, 3, 30, 1), Ms(2025, 10, 26, 0));
        Zone->GetDSTChanges()->Add(Summer2024);
        Zone->GetDSTChanges()->Add(Summer2025);
    }
    // Owned by the fixture; the two periods are added to its set and reached through the raw
    // pointers below.
    rtl::Owned<TkelTimeZone> Zone{new TkelTimeZone("Europe/Amsterdam", kelMSecsPerHour)};
    TkelDSTPeriod* Summer2024 = nullptr;
    TkelDSTPeriod* Summer2025 = nullptr;
};

TEST_F(DSTPeriods, LocalTimesAreUniversalTimePlusBothDifferences)
{
    EXPECT_EQ(LocalStart(Zone.Get(), Summer2024), Ms(2024, 3, 31, 2));
    EXPECT_EQ(LocalEnd(Zone.Get(), Summer2024), Ms(2024, 10, 27, 2));
    // The inverse functions subtract the same amounts: a 02:00 local start gives 01:00 stored, and
    // a 02:00 local end gives 00:00 stored for this period's one-hour difference.
    EXPECT_EQ(LowerBoundOf(Zone.Get(), Ms(2024, 3, 31, 2)), Ms(2024, 3, 31, 1));
    EXPECT_EQ(UpperBoundOf(Zone.Get(), Summer2024, Ms(2024, 10, 27, 2)), Ms(2024, 10, 27, 0));
}

TEST_F(DSTPeriods, AChangedOrNewPeriodMayNotBeEmptyReversedOrOverlap)
{
    struct Case {
        const char* What;
        int64_t Lower, Upper;
        bool New;  // checked as a new period instead of in Summer2024's place
        int32_t Fault;
    };
    // When a period is changed in place, Summer2024 is left out of the comparison. An end equal to
    // the next period's start counts as an overlap; one millisecond earlier does not.
    const Case cases[] = {
        {"moved start", Ms(2024, 4, 1), Ms(2024, 10, 27), false, 0},
        {"end equal to start", Ms(2024, 4, 1), Ms(2024, 4, 1), false, 100203},
        {"end before start", Ms(2024, 4, 1), Ms(2024, 3, 1), false, 100203},
        {"into the next period", Ms(2024, 4, 1), Ms(2025, 4, 1), false, 100204},
        {"touching the next period", Ms(2024, 4, 1), Ms(2025, 3, 30, 1), false, 100204},
        {"just before the next period", Ms(2024, 4, 1), Ms(2025, 3, 30, 1) - 1, false, 0},
        {"new, between the two", Ms(2024, 11, 1), Ms(2024, 12, 1), true, 0},
        {"new, equal to one", Ms(2024, 3, 31, 1), Ms(2024, 10, 27, 0), true, 100204},
        {"new, around both", Ms(2023, 1, 1), Ms(2026, 1, 1), true, 100204},
    };
    for (const Case& c : cases) {
        rtl::Owned<TkelDSTPeriod> candidate(Period(c.Lower, c.Upper));
        // A null second argument checks the candidate as new, against every period in the set.
        EXPECT_EQ(DSTPeriodFault(Zone->GetDSTChanges(), c.New ? nullptr : Summer2024, candidate.Get()), c.Fault)
            << c.What;
    }
}

TEST_F(DSTPeriods, ANewPeriodFollowsTheLastOneAYearLaterOrCoversToday)
{
    // 2024-03-31 02:00 to 2024-10-27 03:00 local gives the same local times in 2025.
    rtl::Owned<TkelDSTPeriod> local(Period(Ms(2024, 3, 31, 1), Ms(2024, 10, 27, 1)));
    // The period to follow is given, so the result is that period one year on, with the same local
    // times.
    rtl::Owned<TkelDSTPeriod> next(NewDSTPeriod(Zone.Get(), local.Get(), 0));
    EXPECT_EQ(LocalStart(Zone.Get(), next.Get()), Ms(2025, 3, 31, 2));
    EXPECT_EQ(LocalEnd(Zone.Get(), next.Get()), Ms(2025, 10, 27, 3));
    // The DST difference is copied from the period followed.
    EXPECT_EQ(next->GetDSTDiff(), kelMSecsPerHour);
    // A leap day becomes 1 March: a period of that one day becomes empty,
    // and the check refuses it.
    rtl::Owned<TkelDSTPeriod> leap(Period(Ms(2024, 2, 29), Ms(2024, 3, 1), 1800000));
    rtl::Owned<TkelDSTPeriod> afterLeap(NewDSTPeriod(Zone.Get(), leap.Get(), 0));
    EXPECT_EQ(afterLeap->GetLowerBound()->GetDateTimeRepr(), Ms(2025, 3, 1));
    EXPECT_EQ(afterLeap->GetUpperBound()->GetDateTimeRepr(), Ms(2025, 3, 1));
    EXPECT_EQ(afterLeap->GetDSTDiff(), 1800000);
    // The same fault as for an end equal to its start in the previous test.
    EXPECT_EQ(DSTPeriodFault(Zone->GetDSTChanges(), nullptr, afterLeap.Get()), 100203);

    // Without periods: today 00:00 to tomorrow 00:00 local, one hour.
    rtl::Owned<TkelTimeZone> west(new TkelTimeZone("US/Eastern", -5 * kelMSecsPerHour));
    // With no period to follow, the third argument is taken as today. The new period runs from
    // local midnight to the next, so for a zone five hours west the stored start is 05:00 GMT, and
    // the difference defaults to one hour.
    rtl::Owned<TkelDSTPeriod> first(NewDSTPeriod(west.Get(), nullptr, Ms(2024, 7, 1)));
    EXPECT_EQ(LocalStart(west.Get(), first.Get()), Ms(2024, 7, 1));
    EXPECT_EQ(LocalEnd(west.Get(), first.Get()), Ms(2024, 7, 2));
    EXPECT_EQ(first->GetDSTDiff(), 3600000);
}

TEST(TimeAmounts, AreReadWithTheCommaWhateverTheDecimalSeparator)
{
    // The process-wide decimal separator is changed in the loop and put back after it, so the
    // other tests see the original value.
    const char saved = rtl::FormatSettings.DecimalSeparator;
    for (char separator : {'.', ','}) {
        rtl::FormatSettings.DecimalSeparator = separator;
        // The second argument is the unit in milliseconds and the third negates the result; empty
        // text is zero.
        EXPECT_EQ(ReadTimeAmount("", 3600000, false), 0);
        EXPECT_EQ(ReadTimeAmount("0", 3600000, true), 0);
        // 90 minutes is 90 × 60000 = 5400000, and 1,5 hours is 1.5 × 3600000, the same.
        EXPECT_EQ(ReadTimeAmount("90", 60000, false), 5400000);
        EXPECT_EQ(ReadTimeAmount("1,5", 3600000, false), 5400000);
        EXPECT_EQ(ReadTimeAmount("5", 3600000, true), -18000000);
        EXPECT_EQ(ReadTimeAmount(",25", 1000, false), 250);
        // Halves to even.
        EXPECT_EQ(ReadTimeAmount("0,5", 1, false), 0);
        EXPECT_EQ(ReadTimeAmount("1,5", 1, false), 2);
        EXPECT_EQ(ReadTimeAmount("2,5", 1, false), 2);
        EXPECT_EQ(ReadTimeAmount("2,5", 1, true), -2);
        EXPECT_EQ(TimeAmountText(5400000, 3600000), "1,5");
        EXPECT_EQ(TimeAmountText(-18000000, 3600000), "-5");
        // Very small amounts come out in exponent form, with a comma and fourteen significant
        // digits.
        EXPECT_EQ(TimeAmountText(1, 3600000), "2,7777777777778E-7");
    }
    rtl::FormatSettings.DecimalSeparator = saved;
    // A sign is given by the flag, not the text, so -5 is refused like the rest; each of these
    // throws EConvertError.
    for (const char* bad : {"1.5", "1,2,3", ",", "-5", "1e3", "NAN", "INF", " 1", "99999999999999999999"})
        EXPECT_THROW(ReadTimeAmount(bad, 3600000, false), rtl::EConvertError) << bad;
}

TEST(EditorDisplayFormats, FollowTheRegionsPatterns)
{
    // Each pair maps a region pattern to the editor's format. h or hh without AP becomes H or HH,
    // while H with AP becomes h; .SS becomes .zzz; quoted 'at' is rewritten as '''a''t'''; and a
    // bare T gets quotes. An empty result marks a pattern the editor cannot show, such as those
    // with ww, DD, tz or GMT.
    const std::pair<const char*, const char*> cases[] = {
        {"dd-MM-yyyy hh:mm:ss", "dd-MM-yyyy HH:mm:ss"},
        {"MM/dd/yy H:mm:ss AP", "MM/dd/yy h:mm:ss AP"},
        {"d MMMM yyyy, hh.mm.ss.SS", "d MMMM yyyy, HH.mm.ss.zzz"},
        {"dddd d. MMM yyyy 'at' h", "dddd d. MMM yyyy '''a''t''' H"},
        {"yyyy-MM-dd T hh", "yyyy-MM-dd 'T' HH"},
        {"ww yyyy", ""},
        {"DD hh:mm", ""},
        {"hh:mm tz", ""},
        {"hh:mm GMT", ""},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(EditorDisplayFormat(pattern), expected) << pattern;
}

TEST(TimeZoneNames, OnlyNamesThatReadBackCanBeStored)
{
    // A header key such as Regions, and a name with a non-ASCII letter, are refused just like
    // names with spaces, commas, brackets or '='.
    for (const char* good : {"Europe/Amsterdam", "UTC", "US/Eastern", "Etc/GMT+5", "Etc/GMT-14"})
        EXPECT_TRUE(IsStorableZoneName(good)) << good;
    for (const char* bad : {"", "America/New_York", "Europe Amsterdam", "5x", "Zone,2", "[x]", "a=b", "Regions", "Versión"})
        EXPECT_FALSE(IsStorableZoneName(bad)) << bad;
}

}  // namespace
