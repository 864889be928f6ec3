/*
 * Google Test cases for the wage engine's support code: comparison order, item summaries,
 * expression trees published for employees, settings bound to a context, message texts and their
 * translation, employee age and service, and the date and time helpers. Local classes stand in for
 * a log, a translator, a tree item source, a settings context, an employee and a clock. The
 * message tests register a translator or a log process-wide and register a replacement before they
 * end, while the clock and separator changes are held by scope objects inside their tests.
 */
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DateUtils.h"
#include "Handles.h"
#include "KvSettings.h"
#include "SysUtils.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "kelDateTime.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelTime.h"
#include "kelTranslator.h"
#include "un_Compare.h"
#include "un_EmployeeSupport.h"
#include "un_ItemSummarizer.h"
#include "un_Settings.h"
#include "un_WageMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

template <class T>
using Owned = rtl::Owned<T>;

// ---------------------------------------------------------------- fixtures

class TEngineTestLog : public TkelLog {
    RTL_DECLARE_CLASS(TEngineTestLog)
public:
    // Level llAll, so no message is filtered out before it reaches WriteMessage.
    TEngineTestLog() { SetLevel(llAll); }
    // Static, so a test can read what was written after handing the log itself to Logger(); the
    // test clears it first.
    static inline std::vector<std::string> Lines;

protected:
    // Each line is "Origin: Text", which the failed-message test compares with
    // "TWageMessages.GetMessage: " followed by the message text.
    void WriteMessage(const TkelMessage& m) override { Lines.push_back(m.Origin() + ": " + m.Text()); }
};

// Answers every text with a fixed pattern, or brackets it.
class TPatternTranslator : public rtl::TInterfacedObject, public IkelTranslator {
    RTL_DECLARE_CLASS(TPatternTranslator)
    RTL_NEW_ONLY
public:
    explicit TPatternTranslator(std::string Pattern = {}) : FPattern(std::move(Pattern)) {}
    // With no pattern each text comes back in brackets, which shows a translation took place; with
    // a pattern such as "%d of %d" every text is replaced by it, which makes formatting fail for
    // arguments that do not fit.
    std::string Translate(const std::string& Text) override { return FPattern.empty() ? "[" + Text + "]" : FPattern; }
    // The component overload does nothing.
    void Translate(TkelComponent) override {}

private:
    std::string FPattern;
};

// Publishes one expression "Value" holding its number.
class TTreeSource : public TkelReferenceOrderedItem, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTreeSource)
public:
    // The tree is named "Source" with one expression "Value" whose text is "42"; the caller frees
    // it.
    TkelExpressionTree* CreateExpressionTree() override
    {
        auto* tree = rtl::New<TkelExpressionTree>("Source");
        tree->AddExpression("Value", "42");
        return tree;
    }
};

// Supports "Hours" and "Illness"; frees the value of an object setting that goes.
class TTestSettingsContext : public TkelNonReferenceCountedInterfacedObject, public virtual ISettingsContext {
    RTL_DECLARE_CLASS(TTestSettingsContext)
public:
    // Any other name, for example "Cars", makes TSettings::Add throw ESettingNotSupported.
    bool IsSupported(const std::string& Name) override { return Name == "Hours" || Name == "Illness"; }
    void ReleaseSetting(TSetting* Setting) override
    {
        // Counts every release, so a test can check that freeing the settings released each
        // setting it held.
        ++Released;
        // Settings that are not object settings only raise the count; for object settings the
        // value is detached before it is freed.
        if (auto* objectSetting = rtl::Query<TObjectSetting>(static_cast<rtl::TObject*>(Setting))) {
            rtl::TObject* value = objectSetting->GetSettingValue();
            objectSetting->SetSettingValue(nullptr);
            rtl::Free(value);
        }
    }
    int Released = 0;
};

class TTestEmployee : public TkelReferenceOrderedItem,
                      public virtual ICoreEmployee,
                      public virtual IInServiceEmployee,
                      public virtual ISeniorityEmployee {
    RTL_DECLARE_CLASS(TTestEmployee)
public:
    // Takes ownership of both dates; the in-service date also serves as the seniority date.
    TTestEmployee(TkelDate* Birth, TkelDate* InService) : FBirth(Birth), FInService(InService) {}
    TkelDate* GetBirthDate() override { return FBirth.Get(); }
    TkelDate* GetInService() override { return FInService.Get(); }
    TkelDate* GetSeniority() override { return FInService.Get(); }

private:
    Owned<TkelDate> FBirth;
    Owned<TkelDate> FInService;
};

// Answers the same fixed value for Now and NowUTC, with a performance counter stuck at zero on a
// frequency of 1000.
class TFixedClock : public rtl::IClock {
public:
    explicit TFixedClock(rtl::TDateTime Value) : FValue(Value) {}
    rtl::TDateTime Now() override { return FValue; }
    rtl::TDateTime NowUTC() override { return FValue; }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1000; }

private:
    rtl::TDateTime FValue;
};

RTL_IMPLEMENT_CLASS(TEngineTestLog, TkelLog)
RTL_IMPLEMENT_CLASS(TPatternTranslator, rtl::TInterfacedObject)
RTL_IMPLEMENT_CLASS(TTreeSource, TkelReferenceOrderedItem)
RTL_IMPLEMENT_CLASS(TTestSettingsContext, TkelNonReferenceCountedInterfacedObject)
RTL_IMPLEMENT_CLASS(TTestEmployee, TkelReferenceOrderedItem)

namespace {

// A new date owned by the caller, usually handed straight to Owned or to a period.
TkelDate* D(int Year, int Month, int Day)
{
    return rtl::New<TkelDate>(Year, Month, Day);
}

// A date-time in January 2013 with no time zone; only the day and the time vary.
TkelDateTime* DT(int Day, int Hour, int Minute, int Second, int Millisecond)
{
    return rtl::New<TkelDateTime>(2013, uint8_t(1), uint8_t(Day), uint8_t(Hour), uint8_t(Minute), uint8_t(Second),
                                  uint16_t(Millisecond), nullptr);
}

// "MM-DD" without the year, for example "01-05"; the bound must not be nil.
std::string Text(TkelDate* Date)
{
    return rtl::Format("%.2d-%.2d", {Date->GetMonth(), Date->GetDay()});
}

// GetMessage writes into text, which starts empty here.
std::string Message(int32_t Code, std::initializer_list<rtl::FormatArg> Args)
{
    std::string text;
    TWageMessages::GetMessage(Code, Args, text);
    return text;
}

// Each period as "lower..upper", separated by single spaces in the set's iterator order; every
// period must have both bounds.
std::string Parts(TkelDatePeriodSet* Set)
{
    std::string text;
    Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext()) {
        auto* period = rtl::As<TkelDatePeriod>(it->Next());
        text += (text.empty() ? "" : " ") + Text(period->GetLowerBound()) + ".." + Text(period->GetUpperBound());
    }
    return text;
}

// ---------------------------------------------------------------- comparisons

TEST(Compare, NumbersAndTextsInTheirOrders)
{
    EXPECT_EQ(TCompare::Integers(-5, 3), cmpSmaller);
    EXPECT_EQ(TCompare::Integers(3, 3), cmpEqual);
    EXPECT_EQ(TCompare::Integers(INT32_MAX, INT32_MIN), cmpGreater);
    // In binary doubles 0.1 + 0.2 is slightly above 0.3, so an exact compare answers cmpGreater.
    EXPECT_EQ(TCompare::Floats(0.1 + 0.2, 0.3), cmpGreater);  // exact: no tolerance
    EXPECT_EQ(TCompare::Floats(2.5, 2.5), cmpEqual);
    // 4000000000 is above INT32_MAX; read as signed it would be negative and compare smaller.
    EXPECT_EQ(TCompare::Cardinals(4000000000u, 5u), cmpGreater);  // unsigned, not wrapped
    EXPECT_EQ(TCompare::Cardinals(5u, 4000000000u), cmpSmaller);
    // Texts run in descending order.
    EXPECT_EQ(TCompare::Strings("a", "b"), cmpGreater);
    // Descending order reverses the byte order: "b" comes before "a".
    EXPECT_EQ(TCompare::Strings("b", "a"), cmpSmaller);
    // "ab" comes before "a" because the longer text is greater in byte order, and the order is
    // reversed.
    EXPECT_EQ(TCompare::Strings("ab", "a"), cmpSmaller);
    EXPECT_EQ(TCompare::Strings("Loon", "Loon"), cmpEqual);
    EXPECT_EQ(TCompare::Strings("a", "A"), cmpSmaller);           // case-sensitive, bytes
    EXPECT_EQ(TCompare::Strings("\xC3\xA9t\xC3\xA9", "z"), cmpSmaller);  // bytes above 127 sort after ASCII
}

TEST(Compare, DateTimePeriodsOverlapTable)
{
    struct Case {
        int lowerA[4], upperA[4], lowerB[4], upperB[4];  // day, hour, minute, millisecond
        TkelCompare expected;
        const char* what;
    };
    // Periods that only touch at one end compare as smaller or greater, while any overlap, even of
    // one millisecond, or containment compares as equal.
    const Case cases[] = {
        {{1, 8, 0, 0}, {1, 12, 0, 0}, {2, 8, 0, 0}, {2, 12, 0, 0}, cmpSmaller, "wholly before"},
        {{2, 8, 0, 0}, {2, 12, 0, 0}, {1, 8, 0, 0}, {1, 12, 0, 0}, cmpGreater, "wholly after"},
        {{1, 8, 0, 0}, {1, 12, 0, 0}, {1, 12, 0, 0}, {1, 16, 0, 0}, cmpSmaller, "ends where the other starts"},
        {{1, 12, 0, 0}, {1, 16, 0, 0}, {1, 8, 0, 0}, {1, 12, 0, 0}, cmpGreater, "starts where the other ends"},
        {{1, 8, 0, 0}, {1, 12, 0, 1}, {1, 12, 0, 0}, {1, 16, 0, 0}, cmpEqual, "one millisecond of overlap"},
        {{1, 12, 0, 0}, {1, 16, 0, 0}, {1, 8, 0, 0}, {1, 12, 0, 1}, cmpEqual, "overlap seen from the other side"},
        {{1, 9, 0, 0}, {1, 10, 0, 0}, {1, 8, 0, 0}, {1, 12, 0, 0}, cmpEqual, "inside"},
        {{1, 8, 0, 0}, {1, 12, 0, 0}, {1, 8, 0, 0}, {1, 12, 0, 0}, cmpEqual, "equal"},
    };
    for (const Case& c : cases) {
        // Seconds stay 0; the fourth column is the millisecond.
        Owned<TkelDateTimePeriod> a(new TkelDateTimePeriod(DT(c.lowerA[0], c.lowerA[1], c.lowerA[2], 0, c.lowerA[3]),
                                                           DT(c.upperA[0], c.upperA[1], c.upperA[2], 0, c.upperA[3])));
        Owned<TkelDateTimePeriod> b(new TkelDateTimePeriod(DT(c.lowerB[0], c.lowerB[1], c.lowerB[2], 0, c.lowerB[3]),
                                                           DT(c.upperB[0], c.upperB[1], c.upperB[2], 0, c.upperB[3])));
        EXPECT_EQ(TCompare::DateTimePeriods(a.Get(), b.Get()), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------- summaries and trees

TEST(ItemSummarizer, TotalsByName)
{
    Owned<TItemSummarizer> totals(new TItemSummarizer());
    EXPECT_EQ(totals->Find("Hours"), nullptr);
    // Add answers the running total: 8, then 8 + 4.5 = 12.5.
    EXPECT_DOUBLE_EQ(totals->Add("Hours", 8), 8);
    EXPECT_DOUBLE_EQ(totals->Add("Hours", 4.5), 12.5);
    EXPECT_DOUBLE_EQ(totals->Add("Days", 1), 1);
    TItemSummary* hours = totals->FindOrCreate("Hours");
    EXPECT_EQ(hours, totals->Find("Hours"));
    EXPECT_DOUBLE_EQ(hours->GetValue(), 12.5);
    // Two names, "Hours" and "Days".
    EXPECT_EQ(totals->GetSize(), 2);
    // An equal but distinct summary is refused and stays the caller's.
    Owned<TItemSummary> other(new TItemSummary("Hours"));
    // Calls the name-ordered set's own Add with a second "Hours"; the set refuses it and answers
    // false, so other stays in Owned and is freed by it.
    EXPECT_FALSE(totals->TkelNameOrderedSet::Add(other.Get()));
    EXPECT_EQ(totals->Find("Hours"), hours);
}

TEST(EmployeeIntf, PublishSummaryWithAndWithoutSubName)
{
    TSeparatorScope separators;
    // Set to '.' inside the scope of separators, so 12.25 is written "12.25".
    rtl::FormatSettings.DecimalSeparator = '.';
    Owned<TItemSummarizer> totals(new TItemSummarizer());
    totals->Add("Overtime", 12.25);
    totals->Add("Travel", 3);
    TkelExpressionTree* tree = rtl::New<TkelExpressionTree>("Hours");
    // With a sub-name the value lands at "Hours.Overtime.<sub-name>"; the second call below finds
    // the Overtime node already there and adds "Days" under it.
    TEmployeeIntf::PublishSummary(tree, totals->Find("Overtime"), "Hours");
    TEmployeeIntf::PublishSummary(tree, totals->Find("Overtime"), "Days");  // the child is reused
    // An empty sub-name puts the value directly at "Hours.Travel".
    TEmployeeIntf::PublishSummary(tree, totals->Find("Travel"), "");
    auto text = [&](const std::string& location) {
        auto* expression = rtl::As<TkelExpression>(tree->GetByLocation(location));
        return expression ? expression->ExpressionText() : std::string("<none>");
    };
    EXPECT_EQ(text("Hours.Overtime.Hours"), "12.25");
    EXPECT_EQ(text("Hours.Overtime.Days"), "12.25");
    EXPECT_EQ(text("Hours.Travel"), "3");
    // Overtime and Travel: the second Overtime call added no new child to the root.
    EXPECT_EQ(tree->GetNumChildren(), 2);
    // Below a node that is not the root, by the node's own location.
    TkelTreeItem* overtime = tree->GetItemByLocation("Hours.Overtime");
    // Published below a node that is not the root, the location starts from that node's own
    // location.
    TEmployeeIntf::PublishSummary(overtime, totals->Find("Travel"), "");
    EXPECT_EQ(text("Hours.Overtime.Travel"), "3");
    // The tree is not held by Owned, so it is freed here.
    tree->Free();
}

TEST(EmployeeIntf, TreeItemInterface)
{
    Owned<TTreeSource> source(new TTreeSource());
    // The tree comes from the source's CreateExpressionTree and is the caller's to free.
    TkelExpressionTree* tree = TEmployeeIntf::CreateItemTree(source.Get());
    EXPECT_EQ(tree->GetName(), "Source");
    EXPECT_NE(tree->GetByLocation("Source.Value"), nullptr);
    tree->Free();
    Owned<TItemSummary> plain(new TItemSummary("x"));
    try {
        // TItemSummary does not support ITaxExprTreeItem, so the cast throws EIntfCastError.
        TEmployeeIntf::AsTaxExprTreeItem(plain.Get());
        FAIL() << "no error";
    } catch (const rtl::EIntfCastError& e) {
        EXPECT_STREQ(e.what(), "ITaxExprTreeItem interface not supported.");
    }
}

// ---------------------------------------------------------------- settings

TEST(Settings, BoundToTheirContext)
{
    // A stack object that is not reference counted, so the settings never free it; it outlives the
    // settings block below.
    TTestSettingsContext context;
    Owned<TItemSummary> noContext(new TItemSummary("x"));
    try {
        // TItemSummary does not support ISettingsContext, so the constructor throws before any
        // settings exist.
        TSettings settings(noContext.Get());
        FAIL() << "no error";
    } catch (const rtl::EIntfCastError& e) {
        EXPECT_STREQ(e.what(), "Interface ISettingsContext is not supported");
    }
    {
        Owned<TSettings> settings(new TSettings(&context));
        // The string item becomes the setting's value and is freed through the context's
        // ReleaseSetting when the settings go.
        auto* hours = new TObjectSetting("Hours", new TkelStringItem("value"));
        EXPECT_TRUE(settings->Add(hours));
        EXPECT_EQ(hours->Context(), &context);
        // Held by Owned because a refused setting stays the caller's, and its context stays nil.
        Owned<TObjectSetting> unknown(new TObjectSetting("Cars"));
        try {
            settings->Add(unknown.Get());
            FAIL() << "no error";
        } catch (const ESettingNotSupported& e) {
            EXPECT_STREQ(e.what(), "Setting Cars is not supported by the context");
        }
        EXPECT_EQ(unknown->Context(), nullptr);
        EXPECT_EQ(settings->GetSize(), 1);
    }
    // Freeing the set freed the setting, which asked the context to release its value.
    EXPECT_EQ(context.Released, 1);
}

// ---------------------------------------------------------------- messages

TEST(WageMessages, TextsFormattedAndTranslated)
{
    EXPECT_EQ(Message(1004, {3, 7}), "Processing qualifying day number 3 of 7");
    // 55.5 is written with no decimals and appears as 56.
    EXPECT_EQ(Message(1003, {55.5}), "Applying illness percentage 56");
    EXPECT_EQ(Message(1009, {1.5, "VFT"}), "Applying factor 1.5 to vacation free time reservation VFT");
    // Code 1011 has no message, so the text says so instead of failing.
    EXPECT_EQ(Message(1011, {}), "Message 001011 not found, not able to service caller.");
    // 8.0 is written as "8".
    EXPECT_EQ(Message(10011, {"VFT", 8.0}), "Vacation free time reservation VFT has the value of 8.");

    // From here each translated text comes back in brackets.
    Translator()->Register(miMsgEng, rtl::New<TPatternTranslator>());
    EXPECT_EQ(Message(1008, {4}), "[Evaluating cumulative period with number 4]");
    // Trace messages 3001 and 3002 bypass the translator.
    EXPECT_EQ(Message(3001, {"Run"}), "entry : method Run");  // the trace is never translated
    EXPECT_EQ(Message(3002, {"Run"}), "exit : method Run");
    // Puts a pass-through translator back so later tests see untranslated texts.
    Translator()->Register(miMsgEng, NewPassThroughTranslator());
}

TEST(WageMessages, AFailedTextIsLoggedAndSaysSoNeverStale)
{
    TEngineTestLog::Lines.clear();
    // The test log replaces the wage calculation log and its lines start empty.
    Logger()->Register(miWageCalculation, rtl::New<TEngineTestLog>(), true);
    // Every text becomes "%d of %d", which the string argument "one" cannot fill.
    Translator()->Register(miMsgEng, rtl::New<TPatternTranslator>("%d of %d"));
    // Starts with other text to show that a failure overwrites it instead of leaving the earlier
    // message.
    std::string text = "an earlier message";
    TWageMessages::GetMessage(1005, {"one"}, text);  // the translation asks for numbers
    // rfind from position 0 checks that the text starts with the prefix.
    EXPECT_EQ(text.rfind("Message 001005 could not be made: ", 0), 0u) << text;
    ASSERT_EQ(TEngineTestLog::Lines.size(), 1u);
    EXPECT_EQ(TEngineTestLog::Lines[0], "TWageMessages.GetMessage: " + text);
    // Too few arguments fail the same way.
    TWageMessages::GetMessage(1005, {1}, text);
    EXPECT_EQ(text.rfind("Message 001005 could not be made: ", 0), 0u) << text;
    Translator()->Register(miMsgEng, NewPassThroughTranslator());
    // With the pass-through translator, 1005 formats normally from two numbers.
    TWageMessages::GetMessage(1005, {1, 2}, text);
    EXPECT_EQ(text, "Deserializing employee 1 of 2");
    // A discarding log replaces the test log for later tests.
    Logger()->Register(miWageCalculation, rtl::New<TKvDiscardLog>(), false);
}

// ---------------------------------------------------------------- employees and dates

TEST(EmployeeSupport, AgeIsMeasuredToTheDayBefore)
{
    // Born 1980-06-15, in service from 2013-01-01.
    Owned<TTestEmployee> employee(new TTestEmployee(D(1980, 6, 15), D(2013, 1, 1)));
    Owned<TkelDate> newYear(D(2014, 1, 1));
    Owned<TkelDate> newYearsEve(D(2013, 12, 31));
    // The age on 2014-01-01 equals the years from birth to 2013-12-31, the day before.
    EXPECT_DOUBLE_EQ(TCoreEmployeeSupport::Age(employee.Get(), newYear.Get()),
                     TkelDateSupport::Years(employee->GetBirthDate(), newYearsEve.Get()));
    Owned<TkelDate> midYear(D(2013, 6, 16));
    Owned<TkelDate> dayBefore(D(2013, 6, 15));
    double age = TCoreEmployeeSupport::Age(employee.Get(), midYear.Get());
    EXPECT_DOUBLE_EQ(age, TkelDateSupport::Years(employee->GetBirthDate(), dayBefore.Get()));
    // WholeAge is the age truncated to an integer.
    EXPECT_EQ(TCoreEmployeeSupport::WholeAge(employee.Get(), midYear.Get()), int32_t(age));
    // No date: today, from the clock.
    TFixedClock clock(rtl::EncodeDate(2013, 6, 16));
    rtl::TClockOverride frozen(clock);
    EXPECT_DOUBLE_EQ(TCoreEmployeeSupport::Age(employee.Get(), nullptr), age);
    // From 2013-01-01 to 2013-06-16 with both days counted: 31 + 28 + 31 + 30 + 31 + 16 = 167.
    EXPECT_DOUBLE_EQ(TInServiceEmployeeSupport::ServiceDays(employee.Get(), nullptr), 167);
}

TEST(EmployeeSupport, ServiceAndSeniority)
{
    Owned<TTestEmployee> employee(new TTestEmployee(D(1980, 6, 15), D(2013, 1, 1)));
    Owned<TkelDate> end(D(2013, 1, 31));
    // Service is counted to the given day itself, not to the day before as age is: 01-01..01-31 is
    // 31 days.
    EXPECT_DOUBLE_EQ(TInServiceEmployeeSupport::ServiceDays(employee.Get(), end.Get()), 31);
    EXPECT_EQ(TInServiceEmployeeSupport::WholeServiceDays(employee.Get(), end.Get()), 31);
    // An in-service date before the given date answers cmpSmaller.
    EXPECT_EQ(TInServiceEmployeeSupport::CompareInService(employee.Get(), end.Get()), cmpSmaller);
    Owned<TkelDate> same(D(2013, 1, 1));
    EXPECT_EQ(TSeniorityEmployeeSupport::CompareSeniority(employee.Get(), same.Get()), cmpEqual);
}

TEST(DateSupport, SplitAfterADate)
{
    Owned<TkelDatePeriod> january(new TkelDatePeriod(D(2013, 1, 1), D(2013, 1, 31)));
    struct Case {
        int day;
        int count;
        uint8_t mode;
        const char* expected;
    };
    // Day 10, count 7: the rest 01-11..01-31 is 21 days, three whole weeks. Day 12: the rest is 19
    // days, 7 + 7 + 5; mode 0 merges the 5 into the last part, while mode 2 keeps them as
    // 01-27..01-31. Day 31 is the upper bound, so only the first part is made. Day 1 with count 30
    // leaves exactly 30 days, one part.
    const Case byDays[] = {
        {10, 7, 0, "01-01..01-10 01-11..01-17 01-18..01-24 01-25..01-31"},
        {12, 7, 0, "01-01..01-12 01-13..01-19 01-20..01-31"},
        {12, 7, 2, "01-01..01-12 01-13..01-19 01-20..01-26 01-27..01-31"},
        {31, 7, 0, "01-01..01-31"},
        {1, 30, 0, "01-01..01-01 01-02..01-31"},
    };
    for (const Case& c : byDays) {
        Owned<TkelDate> date(D(2013, 1, c.day));
        Owned<TkelDatePeriodSet> parts(TkelDateSupport::SplitByDaysAfter(january.Get(), c.count, date.Get(), c.mode));
        ASSERT_TRUE(parts);
        EXPECT_EQ(Parts(parts.Get()), c.expected) << c.day << "/" << c.count << "/" << int(c.mode);
    }
    Owned<TkelDate> outside(D(2013, 2, 1));
    // 02-01 lies after January, so no set is made and nil comes back.
    EXPECT_EQ(TkelDateSupport::SplitByDaysAfter(january.Get(), 7, outside.Get(), 0), nullptr);

    Owned<TkelDatePeriod> year(new TkelDatePeriod(D(2013, 1, 1), D(2013, 5, 20)));
    Owned<TkelDate> date(D(2013, 1, 31));
    // After 01-31 come February, March and April as whole months; with mode 2 the 20 days left in
    // May are kept as a part of their own.
    Owned<TkelDatePeriodSet> months(TkelDateSupport::SplitByMonthsAfter(year.Get(), 1, date.Get(), 2));
    EXPECT_EQ(Parts(months.Get()), "01-01..01-31 02-01..02-28 03-01..03-31 04-01..04-30 05-01..05-20");
}

TEST(DateSupport, RestrictPeriodTable)
{
    struct Case {
        int lower, upper;  // day of January; 0: no limit
        bool changed;
        const char* expected;
    };
    // Bounds equal to the period's count as no change; 0 means no limit on that side.
    const Case cases[] = {
        {5, 20, true, "01-05..01-20"}, {0, 20, true, "01-01..01-20"}, {5, 0, true, "01-05..01-31"},
        {1, 31, false, "01-01..01-31"}, {0, 0, false, "01-01..01-31"},
    };
    for (const Case& c : cases) {
        Owned<TkelDatePeriod> period(new TkelDatePeriod(D(2013, 1, 1), D(2013, 1, 31)));
        Owned<TkelDate> lower(c.lower ? D(2013, 1, c.lower) : nullptr);
        Owned<TkelDate> upper(c.upper ? D(2013, 1, c.upper) : nullptr);
        EXPECT_EQ(TkelDatePeriodSupport::RestrictPeriod(period.Get(), lower.Get(), upper.Get()), c.changed);
        EXPECT_EQ(Text(period->GetLowerBound()) + ".." + Text(period->GetUpperBound()), c.expected);
        // The period holds copies, not the caller's dates.
        EXPECT_NE(period->GetLowerBound(), lower.Get());
    }
    // Both bounds open: the given Lower closes the lower bound, while the upper bound stays open.
    Owned<TkelDatePeriod> open(new TkelDatePeriod(nullptr, nullptr));
    Owned<TkelDate> lower(D(2013, 1, 5));
    EXPECT_TRUE(TkelDatePeriodSupport::RestrictPeriod(open.Get(), lower.Get(), nullptr));
    EXPECT_EQ(Text(open->GetLowerBound()), "01-05");
}

TEST(DateSupport, MeasuresNullDatesAndTimes)
{
    Owned<TkelDate> lower(D(2012, 1, 1));
    Owned<TkelDate> upper(D(2012, 12, 31));
    // 2012 is a leap year, and both ends count: 366 days.
    EXPECT_DOUBLE_EQ(TkelDateSupport::Days(lower.Get(), upper.Get()), 366);
    EXPECT_EQ(TkelDateSupport::WholeYears(lower.Get(), upper.Get()), 1);
    EXPECT_DOUBLE_EQ(TkelDateSupport::Months(lower.Get(), upper.Get()), 12);
    // A bare-constructed date reads as 0001-01-01, so it is a null date.
    Owned<TkelDate> null(rtl::New<TkelDate>(rtl::BareTag{}));
    EXPECT_TRUE(TkelDateSupport::IsNullDate(null.Get()));
    EXPECT_FALSE(TkelDateSupport::IsNullDate(lower.Get()));

    Owned<TkelTime> midnight(new TkelTime(rtl::BareTag{}));
    Owned<TkelTime> later(new TkelTime(rtl::EncodeTime(1, 30, 0, 0)));
    EXPECT_TRUE(TkelTimeSupport::IsMidnight(midnight.Get()));
    EXPECT_FALSE(TkelTimeSupport::IsMidnight(later.Get()));
    // From 00:00 to 01:30 is 90 minutes.
    EXPECT_DOUBLE_EQ(TkelTimeSupport::Minutes(midnight.Get(), later.Get()), 90);

    TFixedClock clock(rtl::EncodeDateTime(2013, 3, 4, 10, 0, 0, 0));
    rtl::TClockOverride frozen(clock);
    Owned<TkelTime> nine(new TkelTime(rtl::EncodeTime(9, 0, 0, 0)));
    // A nil Upper is the frozen time 10:00, so from 09:00 it is 60 minutes.
    EXPECT_DOUBLE_EQ(TkelTimeSupport::Minutes(nine.Get(), nullptr), 60);
    Owned<TkelDateTime> start(rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr),
                                                     rtl::EncodeDateTime(2013, 3, 4, 8, 0, 0, 0)));
    Owned<TkelDateTimePeriod> untilNow(TkelDateTimeSupport::CreatePeriod(start.Get(), nullptr));
    // From 08:00 to the frozen 10:00 is 2 hours.
    EXPECT_DOUBLE_EQ(untilNow->GetHours(), 2);
    Owned<TkelDatePeriod> untilToday(TkelDateSupport::CreatePeriod(lower.Get(), nullptr));
    // A nil Upper is today on the frozen clock, 2013-03-04.
    EXPECT_EQ(Text(untilToday->GetUpperBound()), "03-04");
}

}  // namespace
