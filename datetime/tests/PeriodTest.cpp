/*
 * Checks the period classes: date, date-time, time and daylight-saving periods whose bounds may be
 * null, their numbered variants, and the sets that hold them. Helpers build date periods from
 * year-month-day triples and daylight-saving periods from raw counts, and print split results as
 * MM-DD ranges. The tests cover measures in each unit, the answers given with an open bound,
 * reference counting of bounds, overlap, ordering and inclusion, weekday counts, splitting by days
 * and months, and the published bound properties. Periods hold a reference to each bound and drop
 * it when freed.
 */
#include "kelDateTime.h"

#include "ClassBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fresh dates become the period's bounds, so a caller frees only the period.
TkelDatePeriod* NewPeriod(int y1, int m1, int d1, int y2, int m2, int d2)
{
    return new TkelDatePeriod(rtl::New<TkelDate>(y1, m1, d1), rtl::New<TkelDate>(y2, m2, d2));
}

// A period whose bounds are the given days of the null date's count.
TkelDSTPeriod* NewDayPeriod(int64_t lower, int64_t upper, int64_t diff = 0)
{
    // diff is the daylight-saving difference in milliseconds that the period carries; a set
    // reports it through GetDSTDiff for instants the period covers.
    return new TkelDSTPeriod(new TkelDSTDateTime(lower), new TkelDSTDateTime(upper), diff);
}

// Only the month and day are printed, zero-padded, which 16 characters easily hold.
std::string Text(const TkelDate* d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d", d->GetMonth(), d->GetDay());
    return text;
}

// The parts of a split as "MM-DD..MM-DD" joined by blanks.
std::string Parts(TkelDatePeriodSet* set)
{
    std::string result;
    for (int32_t i = 0; i < set->GetSize(); ++i) {
        // Elements come back as the base type and are cast so their date bounds can be read.
        TkelDatePeriod* p = rtl::As<TkelDatePeriod>(set->GetElement(i));
        result += (result.empty() ? "" : " ") + Text(p->GetLowerBound()) + ".." + Text(p->GetUpperBound());
    }
    return result;
}

// ---------------------------------------------------------------- measures

TEST(Period, DayAndMonthMeasures)
{
    // Both bounds are counted, so a period from one day to the same day is 1 day long.
    TkelDatePeriod* oneDay = NewPeriod(2021, 1, 1, 2021, 1, 1);
    EXPECT_EQ(oneDay->GetDays(), 1);
    TkelDatePeriod* january = NewPeriod(2021, 1, 1, 2021, 1, 31);
    EXPECT_EQ(january->GetDays(), 31);
    EXPECT_DOUBLE_EQ(january->GetMonths(), 1.0);
    EXPECT_DOUBLE_EQ(january->GetWeeks(), 31.0 / 7);
    // The lower bound lies after the upper one. Measures come out negative, and the bounds are not
    // swapped.
    TkelDatePeriod* reversed = NewPeriod(2021, 1, 31, 2021, 1, 1);
    EXPECT_TRUE(reversed->IsReversed());
    EXPECT_EQ(reversed->GetDays(), -31);
    EXPECT_DOUBLE_EQ(reversed->GetMonths(), -1.0);
    EXPECT_TRUE(reversed->IsReversed());  // measuring leaves it as it was
    // 15 January to 14 February is one month. Milliseconds and hours use the 30-day difference
    // between the bounds (30 × 24 = 720 hours), not the inclusive count of 31 days.
    TkelDatePeriod* across = NewPeriod(2021, 1, 15, 2021, 2, 14);
    EXPECT_DOUBLE_EQ(across->GetMonths(), 1.0);
    EXPECT_DOUBLE_EQ(across->GetMilliseconds(), 30.0 * kelMSecsPerDay);
    EXPECT_DOUBLE_EQ(across->GetHours(), 720.0);
    for (TkelDatePeriod* p : {oneDay, january, reversed, across})
        p->Free();
}

TEST(Period, YearsFollowThePayrollFormulaExactly)
{
    struct Case {
        int y1, m1, d1, y2, m2, d2;
        double years;
    };
    // Across years the formula subtracts the days of the years from the start
    // year up to the year before the end year (not of those in between): 2019
    // to 2021 reads 3.0027 years.
    const std::vector<Case> cases = {
        {2021, 1, 1, 2021, 12, 31, 1.0},
        {2020, 1, 1, 2020, 12, 31, 1.0},
        {2020, 3, 1, 2021, 2, 28, 0 + (365.0 - 0) / 365},
        {2019, 1, 1, 2021, 12, 31, 1 + (1096.0 - 365) / 365},
        {2019, 6, 1, 2020, 5, 31, 0 + (366.0 - 0) / 366},
        {2018, 3, 1, 2021, 2, 28, 2 + (1096.0 - 730) / 365},
    };
    // Decades are checked to be exactly a tenth of years; for example, 1.0 year gives 0.1 decade.
    // The start date labels a failing case.
    for (const Case& c : cases) {
        TkelDatePeriod* p = NewPeriod(c.y1, c.m1, c.d1, c.y2, c.m2, c.d2);
        EXPECT_DOUBLE_EQ(p->GetYears(), c.years) << c.y1 << "-" << c.m1 << "-" << c.d1;
        EXPECT_DOUBLE_EQ(p->GetDecades(), c.years / 10);
        p->Free();
    }
}

// The double-valued measures answer -1 for an open period. The day count, the weekday count and
// splitting throw EDTException instead.
TEST(Period, OpenPeriodsAnswerMinusOneOrRaise)
{
    TkelDatePeriod* open = new TkelDatePeriod(rtl::New<TkelDate>(2021, 1, 1), nullptr);
    EXPECT_EQ(open->GetMilliseconds(), -1);
    EXPECT_EQ(open->GetMonths(), -1);
    EXPECT_EQ(open->GetYears(), -1);
    EXPECT_THROW(open->GetDays(), EDTException);
    EXPECT_THROW(open->CountDaysOfWeek(62), EDTException);
    EXPECT_THROW(open->SplitByDays(7, 0), EDTException);
    open->Free();
    TkelDateTimePeriod* openTime = new TkelDateTimePeriod(nullptr, nullptr);
    // With both bounds open, the milliseconds are -1, so the day count is -1 divided by the
    // milliseconds per day, not -1 itself.
    EXPECT_DOUBLE_EQ(openTime->GetDays(), -1.0 / kelMSecsPerDay);
    openTime->Free();
}

TEST(Period, DateTimePeriodsCountFractionalDays)
{
    TkelDateTimePeriod* p = new TkelDateTimePeriod(rtl::New<TkelDateTime>(2021, 1, 1, 6, 0, 0, 0, nullptr),
                                                   rtl::New<TkelDateTime>(2021, 1, 3, 18, 0, 0, 0, nullptr));
    // 06:00 on the 1st to 18:00 on the 3rd is 60 hours, or 2.5 days. Date-time periods measure the
    // plain difference, with no day added for inclusive bounds.
    EXPECT_DOUBLE_EQ(p->GetDays(), 2.5);
    p->Free();
}

TEST(Period, ExtendUpperBoundMovesAnExistingUpperBound)
{
    TkelDatePeriod* p = NewPeriod(2021, 1, 1, 2021, 1, 31);
    // 31 January moved on by 3 days is 3 February.
    p->ExtendUpperBound(3);
    EXPECT_EQ(Text(p->GetUpperBound()), "02-03");
    p->SetUpperBound(nullptr);
    // With no upper bound there is nothing to move, and no bound is created.
    p->ExtendUpperBound(3);
    EXPECT_EQ(p->GetUpperBound(), nullptr);
    p->Free();
}

TEST(Period, BoundsHoldOneItemReference)
{
    TkelDate* lower = rtl::New<TkelDate>(2021, 1, 1);
    // The test's own reference keeps the date alive past the period's Free, so the counts can be
    // read.
    lower->_ItemAddRef();
    TkelDatePeriod* p = new TkelDatePeriod(lower, rtl::New<TkelDate>(2021, 2, 1));
    EXPECT_EQ(lower->RefCount(), 2);
    p->SetLowerBound(lower);  // the same bound again keeps it alive
    EXPECT_EQ(lower->RefCount(), 2);
    // Swapping moves the same object into the upper slot; it is not a copy.
    p->SwapBounds();
    EXPECT_EQ(p->GetUpperBound(), lower);
    p->Free();
    // Freeing the period drops only the reference the period held.
    EXPECT_EQ(lower->RefCount(), 1);
    lower->Free();
}

TEST(Period, TotalsSumTheMembers)
{
    TkelDatePeriodSet* set = new TkelDatePeriodSet();
    // An empty set totals 0.
    EXPECT_EQ(set->GetTotalDays(), 0);
    set->Add(NewPeriod(2021, 1, 1, 2021, 1, 31));
    set->Add(NewPeriod(2021, 2, 1, 2021, 2, 28));
    EXPECT_EQ(set->GetTotalDays(), 59);
    EXPECT_DOUBLE_EQ(set->GetTotalMonths(), 2.0);
    // Hours use each member's bound difference, 30 and 27 days, not the inclusive 31 and 28.
    EXPECT_DOUBLE_EQ(set->GetTotalHours(), (30.0 + 27.0) * 24);
    // An open member adds its -1.
    set->Add(new TkelDatePeriod(rtl::New<TkelDate>(2021, 3, 1), nullptr));
    // The 2.0 months so far plus the open member's -1 give 1.0.
    EXPECT_DOUBLE_EQ(set->GetTotalMonths(), 1.0);
    set->Free();
}

// ---------------------------------------------------------------- relations

TEST(Period, OverlapClassifiesEveryArrangement)
{
    struct Case {
        int a1, a2, b1, b2, expected;
    };
    // Each case gives two day-count periods and the code Overlap returns. {5,1} with {3,8} gives
    // the same 3 as {1,5} with {3,8}. A shared lower bound reads like containment: {1,5} with
    // {1,9} matches {0,9}, and {1,9} with {1,5} matches {2,4}.
    const std::vector<Case> cases = {
        {1, 5, 3, 8, 3}, {1, 5, 6, 8, 4}, {1, 5, 1, 5, 2}, {1, 5, 0, 9, 1}, {1, 5, 2, 4, 0},
        {6, 8, 1, 5, 6}, {3, 8, 1, 5, 5}, {1, 5, 1, 9, 1}, {1, 9, 1, 5, 0}, {5, 1, 3, 8, 3},
    };
    for (const Case& c : cases) {
        TkelDSTPeriod* a = NewDayPeriod(c.a1, c.a2);
        TkelDSTPeriod* b = NewDayPeriod(c.b1, c.b2);
        EXPECT_EQ(a->Overlap(b), c.expected) << "[" << c.a1 << "," << c.a2 << "] with [" << c.b1 << "," << c.b2 << "]";
        a->Free();
        b->Free();
    }
    // A period with no bounds acts as unlimited. Asked of it, the code matches [1,9] against
    // [1,5], which is 0. Asked of the bounded period, it matches [1,5] against [0,9], which is 1.
    TkelDatePeriod* open = new TkelDatePeriod(nullptr, nullptr);
    TkelDSTPeriod* b = NewDayPeriod(1, 5);
    EXPECT_EQ(open->Overlap(b), 0);
    EXPECT_EQ(b->Overlap(open), 1);
    b->Free();
    open->Free();
}

TEST(Period, CompareToSortsOpenLowerBoundsFirstAndOpenUpperBoundsLast)
{
    TkelDatePeriod* a = NewPeriod(2021, 1, 1, 2021, 1, 31);
    TkelDatePeriod* openUpper = new TkelDatePeriod(rtl::New<TkelDate>(2021, 1, 1), nullptr);
    TkelDatePeriod* openLower = new TkelDatePeriod(nullptr, rtl::New<TkelDate>(2020, 1, 1));
    TkelDatePeriod* later = NewPeriod(2021, 1, 1, 2021, 2, 28);
    // Equal lower bounds fall back to the upper bounds, and an open upper bound sorts after a set
    // one.
    EXPECT_EQ(a->CompareTo(openUpper), cmpSmaller);
    EXPECT_EQ(openUpper->CompareTo(a), cmpGreater);
    // An open lower bound sorts before a set one, whatever the upper bounds are.
    EXPECT_EQ(openLower->CompareTo(a), cmpSmaller);
    EXPECT_EQ(a->CompareTo(later), cmpSmaller);
    EXPECT_EQ(a->CompareTo(a), cmpEqual);
    TkelDate* notAPeriod = rtl::New<TkelDate>(2021, 1, 1);
    // A value that is not a period raises EInvalidCast instead of being compared.
    EXPECT_THROW(a->CompareTo(notAPeriod), rtl::EInvalidCast);
    notAPeriod->Free();
    for (TkelDatePeriod* p : {a, openUpper, openLower, later})
        p->Free();
}

TEST(Period, NumberedPeriodsOrderByNumberFirst)
{
    TkelNumberedDatePeriod* three = new TkelNumberedDatePeriod(3);
    three->SetLowerBound(rtl::New<TkelDate>(2020, 1, 1));
    TkelNumberedDatePeriod* two = new TkelNumberedDatePeriod(2);
    two->SetLowerBound(rtl::New<TkelDate>(2021, 1, 1));
    TkelDatePeriodSet* set = new TkelDatePeriodSet();
    set->Add(three);
    set->Add(two);
    // Number 2 has the later date yet comes first, so the number decides before the bounds do.
    EXPECT_EQ(set->GetElement(0), two);
    set->Free();

    struct Case {
        TkelCustomPeriod* self;
        TkelCustomPeriod* other;
        const char* message;
    };
    TkelNumberedDatePeriod* date = new TkelNumberedDatePeriod(1);
    TkelNumberedDateTimePeriod* dateTime = new TkelNumberedDateTimePeriod(1);
    TkelNumberedTimePeriod* time = new TkelNumberedTimePeriod(1);
    // Each numbered class compares only with its own kind. The message names the type the receiver
    // expected, as listed for each pair.
    const std::vector<Case> cases = {
        {date, dateTime, "Invalid typecast: TkelDatePeriod object expected."},
        {dateTime, date, "Invalid typecast: TkelDateTimePeriod object expected."},
        {time, date, "Invalid typecast: TkelNumberedTimePeriod object expected."},
    };
    for (const Case& c : cases) {
        try {
            // Reaching the next line means nothing was thrown, and that fails the case.
            c.self->CompareTo(c.other);
            ADD_FAILURE() << c.message;
        } catch (const EIncompatibleTypes& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    date->Free();
    dateTime->Free();
    time->Free();
}

TEST(Period, IncludesHonoursTheBoundFlags)
{
    TkelDatePeriod* p = NewPeriod(2021, 1, 1, 2021, 1, 31);
    TkelDate* first = rtl::New<TkelDate>(2021, 1, 1);
    TkelDate* inside = rtl::New<TkelDate>(2021, 1, 15);
    TkelDate* last = rtl::New<TkelDate>(2021, 1, 31);
    // In these calls the second argument lets the first day in and the third argument lets the
    // last day in. With the third clear, 31 January is out.
    EXPECT_TRUE(p->Includes(inside, false, false, false));
    EXPECT_TRUE(p->Includes(first, true, false, false));
    EXPECT_FALSE(p->Includes(first, false, true, false));
    EXPECT_FALSE(p->Includes(last, true, false, false));
    p->SwapBounds();
    // After swapping, the period is reversed, and a date between its bounds still counts.
    EXPECT_TRUE(p->Includes(inside, true, true, false));
    // A reversed period up to the null date is normalised only when asked.
    p->SetLowerBound(rtl::New<TkelDate>(rtl::BareTag{}));
    p->SwapBounds();
    // The period now runs from 2021-01-01 back to the null date. With the last flag clear, 1
    // January is not found. With it set, the bounds are put in order and 1 January falls inside.
    EXPECT_FALSE(p->Includes(first, true, true, false));
    EXPECT_TRUE(p->Includes(first, true, true, true));
    for (TkelDate* d : {first, inside, last})
        d->Free();
    p->Free();
}

TEST(Period, DaylightSavingDifferenceOfTheFirstPeriodInForce)
{
    TkelDSTPeriodSet* set = new TkelDSTPeriodSet();
    set->Add(NewDayPeriod(10, 20, 1800000));
    set->Add(NewDayPeriod(15, 30, 3600000));
    // Day 5 comes before every member, so the difference is 0.
    EXPECT_EQ(set->GetDSTDiff(5), 0);
    EXPECT_EQ(set->GetDSTDiff(10), 1800000);
    EXPECT_EQ(set->GetDSTDiff(17), 1800000);
    // Days 10 to 20 fall in the first member, which wins even where the second also covers 15 to
    // 20. Day 20 shows that the upper bound counts.
    EXPECT_EQ(set->GetDSTDiff(20), 1800000);
    // Day 21 is covered only by the second member.
    EXPECT_EQ(set->GetDSTDiff(21), 3600000);
    EXPECT_EQ(set->GetDSTDiff(31), 0);
    TkelDSTPeriod* open = new TkelDSTPeriod();
    // A period made with no bounds cannot answer Includes and throws.
    EXPECT_THROW(open->Includes(int64_t{5}), EDTException);
    open->Free();
    set->Free();
}

// ---------------------------------------------------------------- weekdays and splitting

TEST(Period, CountDaysOfWeek)
{
    struct Case {
        int y1, m1, d1, y2, m2, d2;
        uint8_t days;
        int32_t expected;
    };
    // Each case counts, over an inclusive date range, the weekdays the days argument selects. The
    // same range, 2021-01-02..01-04, gives 1 or 2 depending on that argument.
    const std::vector<Case> cases = {
        {2021, 1, 4, 2021, 1, 17, 62, 10},  {2021, 1, 2, 2021, 1, 4, 62, 1},  {2021, 1, 2, 2021, 1, 4, 192, 2},
        {2021, 1, 1, 2021, 12, 31, 62, 261}, {2021, 1, 1, 2021, 1, 1, 32, 1}, {2021, 1, 1, 2021, 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        TkelDatePeriod* p = NewPeriod(c.y1, c.m1, c.d1, c.y2, c.m2, c.d2);
        EXPECT_EQ(p->CountDaysOfWeek(c.days), c.expected);
        p->Free();
    }
}

TEST(Period, DateTimePeriodsCountWeekdaysInLocalTime)
{
    // Friday 22:00 UTC is Saturday 00:00 two hours east of Greenwich.
    TkelTimeZone* zone = new TkelTimeZone("EET", 2 * kelMSecsPerHour);
    // The bounds are given in the zone's local time, and the counts equal those of the date period
    // 2021-01-02..01-04 above, so weekdays follow local days.
    TkelDateTimePeriod* p = new TkelDateTimePeriod(rtl::New<TkelDateTime>(2021, 1, 2, 0, 0, 0, 0, zone),
                                                   rtl::New<TkelDateTime>(2021, 1, 4, 12, 0, 0, 0, zone));
    EXPECT_EQ(p->CountDaysOfWeek(62), 1);   // Saturday, Sunday, Monday
    EXPECT_EQ(p->CountDaysOfWeek(192), 2);
    p->Free();
    zone->Free();
}

TEST(Period, SplitByDaysHandlesTheRemainderByMode)
{
    // Splitting 17 days in steps of 7 leaves 3 days over. Mode 0 adds them to the last part, mode
    // 1 drops them, and mode 2 makes them a part of their own.
    const char* expected[] = {"01-01..01-07 01-08..01-17", "01-01..01-07 01-08..01-14",
                              "01-01..01-07 01-08..01-14 01-15..01-17"};
    TkelDatePeriod* p = NewPeriod(2021, 1, 1, 2021, 1, 17);
    for (uint8_t mode = 0; mode <= 2; ++mode) {
        TkelDatePeriodSet* parts = p->SplitByDays(7, mode);
        EXPECT_EQ(Parts(parts), expected[mode]) << "mode " << int(mode);
        parts->Free();
    }
    TkelDatePeriod* shortPeriod = NewPeriod(2021, 1, 1, 2021, 1, 3);
    // A period shorter than one step comes back whole, as a single part.
    TkelDatePeriodSet* parts = shortPeriod->SplitByDays(7, 0);
    EXPECT_EQ(Parts(parts), "01-01..01-03");
    parts->Free();
    // A step of 0 days throws.
    EXPECT_THROW(p->SplitByDays(0, 0), EDTException);
    shortPeriod->Free();
    p->Free();
}

TEST(Period, SplitByMonthsStepsByWholeMonths)
{
    TkelDatePeriod* p = NewPeriod(2021, 1, 15, 2021, 3, 20);
    // Each part runs from a day to the day before the same day a month later. Mode 2 keeps the
    // tail 03-15..03-20 as its own part, and mode 0 joins it to the last part.
    TkelDatePeriodSet* parts = p->SplitByMonths(1, 2);
    EXPECT_EQ(Parts(parts), "01-15..02-14 02-15..03-14 03-15..03-20");
    parts->Free();
    parts = p->SplitByMonths(1, 0);
    EXPECT_EQ(Parts(parts), "01-15..02-14 02-15..03-20");
    parts->Free();
    // Starting on 31 January, the first step is cut to 28 February, and later parts keep the 28th
    // instead of going back to the 31st. Mode 1 drops the tail 04-28..04-29.
    TkelDatePeriod* endOfMonth = NewPeriod(2021, 1, 31, 2021, 4, 29);
    parts = endOfMonth->SplitByMonths(1, 1);
    EXPECT_EQ(Parts(parts), "01-31..02-27 02-28..03-27 03-28..04-27");
    parts->Free();
    endOfMonth->Free();
    p->Free();
}

TEST(Period, PublishedBoundsKeepTheirSlots)
{
    // Joins each published property as name:type, in the order the class lists them.
    auto names = [](const rtl::ClassInfo& cls) {
        std::string result;
        for (const rtl::PropInfo* prop : cls.Properties())
            result += (result.empty() ? "" : ",") + prop->name + ":" + prop->TypeName();
        return result;
    };
    // Numbered classes add Nr after the inherited bounds, and each class types its bounds with its
    // own value class.
    EXPECT_EQ(names(TkelDatePeriod::StaticClass()), "LowerBound:TkelDate,UpperBound:TkelDate");
    EXPECT_EQ(names(TkelNumberedDatePeriod::StaticClass()), "LowerBound:TkelDate,UpperBound:TkelDate,Nr:Integer");
    EXPECT_EQ(names(TkelDateTimePeriod::StaticClass()), "LowerBound:TkelDateTime,UpperBound:TkelDateTime");
    EXPECT_EQ(names(TkelNumberedDateTimePeriod::StaticClass()),
              "LowerBound:TkelDateTime,UpperBound:TkelDateTime,Nr:Integer");
    EXPECT_EQ(names(TkelNumberedTimePeriod::StaticClass()), "LowerBound:TkelTime,UpperBound:TkelTime,Nr:Integer");
    EXPECT_EQ(names(TkelDSTPeriod::StaticClass()),
              "LowerBound:TkelDSTDateTime,UpperBound:TkelDSTDateTime,DSTDiff:Int64");
}

TEST(Period, ABoundOfTheWrongClassIsNotAssignedThroughItsProperty)
{
    TkelDateTimePeriod* p = new TkelDateTimePeriod();
    TkelDate* date = rtl::New<TkelDate>(2021, 1, 1);
    const rtl::PropInfo* prop = TkelDateTimePeriod::StaticClass().FindProperty("LowerBound");
    // Assigning a TkelDate to a date-time bound through the property throws, and the bound stays
    // null.
    EXPECT_THROW(rtl::SetObjectProp(p, *prop, date), rtl::EInvalidCast);
    EXPECT_EQ(p->GetLowerBound(), nullptr);
    date->Free();
    p->Free();
}

}  // namespace
