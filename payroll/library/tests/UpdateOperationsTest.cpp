/*
 * Tests four helpers against known inputs: SplitPeriods cuts the year 2013 into parts by kind,
 * RebuildPeriodTable writes those parts with their descriptions into the period table, and the
 * employer's country code, the CAO code and the standard wage calculation are read from a
 * logged-in database. The helpers D, Text and Parts turn the periods into "MM-DD..MM-DD" strings
 * so each case compares plain text. The period tests need only a test database; the last test logs
 * in through a fixture and must log out however it ends.
 */
#include "UpdateOperations.h"

#include "AlgDatabase.h"
#include "Handles.h"
#include "StringList.h"
#include "SysUtils.h"
#include "VantrelFixture.h"
#include "kelDate.h"
#include "kelIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Returns a new date that the caller owns; callers wrap it in Owned or hand it to a period.
TkelDate* D(int Year, int Month, int Day)
{
    return rtl::New<TkelDate>(Year, Month, Day);
}

// Leaves the year out because every date compared lies in 2013; month 1, day 7 gives "01-07".
std::string Text(TkelDate* Date)
{
    return rtl::Format("%.2d-%.2d", {Date->GetMonth(), Date->GetDay()});
}

std::vector<std::string> Parts(TkelDatePeriodSet* Set)
{
    std::vector<std::string> parts;
    // Owned frees the iterator when Parts returns; each element is read as a TkelDatePeriod.
    Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext()) {
        auto* period = rtl::As<TkelDatePeriod>(it->Next());
        parts.push_back(Text(period->GetLowerBound()) + ".." + Text(period->GetUpperBound()));
    }
    return parts;
}

TEST(UpdateOperations, SplitPeriodsByKind)
{
    struct Case {
        int32_t kind;
        int day;  // of January 2013
        size_t count;
        const char* first;
        const char* second;
        const char* last;
    };
    // For kind 3 on day 27 the first part ends on the date (27 days), then 28-day parts follow.
    // Kind 4 on the same date keeps the two leftover days 12-30..12-31 as a part of their own,
    // which gives 14 parts instead of 13.
    const Case cases[] = {
        {0, 20, 12, "01-01..01-31", "02-01..02-28", "12-01..12-31"},  // the date plays no part
        {1, 28, 52, "01-01..01-07", "01-08..01-14", "12-24..12-31"},  // the odd day merged into the last week
        {2, 28, 53, "01-01..01-07", "01-08..01-14", "12-31..12-31"},
        {3, 27, 13, "01-01..01-27", "01-28..02-24", "12-02..12-31"},  // 338 days left: twelve parts, rest merged
        {4, 27, 14, "01-01..01-27", "01-28..02-24", "12-30..12-31"},
        {3, 31, 13, "01-01..01-31", "02-01..02-28", "12-06..12-31"},  // 334 days left: the rest is a part of its own
    };
    Owned<TkelDatePeriod> year(new TkelDatePeriod(D(2013, 1, 1), D(2013, 12, 31)));
    for (const Case& c : cases) {
        Owned<TkelDate> date(D(2013, 1, c.day));
        Owned<TkelDatePeriodSet> set(SplitPeriods(nullptr, year.Get(), c.kind, date.Get()));
        ASSERT_TRUE(set) << c.kind;
        std::vector<std::string> parts = Parts(set.Get());
        ASSERT_EQ(parts.size(), c.count) << "kind " << c.kind;
        EXPECT_EQ(parts[0], c.first) << "kind " << c.kind;
        EXPECT_EQ(parts[1], c.second) << "kind " << c.kind;
        EXPECT_EQ(parts.back(), c.last) << "kind " << c.kind;
    }
    // A null set comes back for a date outside the year, for kinds 5 and -1, and for kind 1
    // without a date.
    Owned<TkelDate> outside(D(2014, 2, 1));
    EXPECT_EQ(SplitPeriods(nullptr, year.Get(), 3, outside.Get()), nullptr);
    Owned<TkelDate> date(D(2013, 1, 27));
    EXPECT_EQ(SplitPeriods(nullptr, year.Get(), 5, date.Get()), nullptr);
    EXPECT_EQ(SplitPeriods(nullptr, year.Get(), -1, date.Get()), nullptr);
    EXPECT_EQ(SplitPeriods(nullptr, year.Get(), 1, nullptr), nullptr);
}

TEST(UpdateOperations, RebuildPeriodTableDescriptions)
{
    TPayrollTestDatabase database({TPayrollTestDatabase::Schema}, "CONVERSION");
    // Turns each row, ordered by period number, into "number|description|begin|end" with dates as
    // dd-mm-yyyy.
    auto rows = [&] {
        Owned<TUniKvQuery> query(AlgCreateQuery("CONVERSION"));
        query->SQL()->SetText("select PI_PERIODENUMMER, PI_OMSCHRIJVING, PI_DATUM_BEGIN_PERIODE, "
                              "PI_DATUM_EINDE_PERIODE from TBL_ADMIN_PERIODE_INDELING order by 1");
        query->Open();
        std::vector<std::string> result;
        for (; !query->Eof(); query->Next())
            result.push_back(query->Fields()->Fields(0)->AsString() + "|" + query->Fields()->Fields(1)->AsString() +
                             "|" + rtl::FormatDateTime("dd-mm-yyyy", query->Fields()->Fields(2)->AsDateTime()) +
                             "|" + rtl::FormatDateTime("dd-mm-yyyy", query->Fields()->Fields(3)->AsDateTime()));
        query->Close();
        return result;
    };
    // The one-day period 31-12-2012 becomes period 0, "Beginbalans", so a rebuild holds one row
    // more than the year has parts.
    TAnnualConversionPeriod conversion("CONVERSION", new TkelDatePeriod(D(2012, 12, 31), D(2012, 12, 31)));
    Owned<TkelDate> from(D(2013, 1, 1));
    Owned<TkelDate> to(D(2013, 12, 31));
    Owned<TkelDate> split(D(2013, 1, 27));

    // A split date outside the year: refused before anything is written.
    Owned<TkelDate> outside(D(2014, 3, 1));
    EXPECT_THROW(RebuildPeriodTable(&conversion, from.Get(), to.Get(), outside.Get(), 3), rtl::Exception);
    EXPECT_TRUE(rows().empty());

    // Kind 3 split on 27 January gives 13 parts, and with period 0 that makes 14 rows.
    RebuildPeriodTable(&conversion, from.Get(), to.Get(), split.Get(), 3);
    std::vector<std::string> fourWeeks = rows();
    ASSERT_EQ(fourWeeks.size(), 14u);
    EXPECT_EQ(fourWeeks[0], "0|Beginbalans|31-12-2012|31-12-2012");
    EXPECT_EQ(fourWeeks[1], "1|Periode 1 01-01-2013 tot 27-01-2013|01-01-2013|27-01-2013");
    EXPECT_EQ(fourWeeks[13], "13|Periode 13 02-12-2013 tot 31-12-2013|02-12-2013|31-12-2013");

    // The table is emptied first so that rows() shows only the monthly rebuild: 12 months plus
    // period 0.
    database.RunSql("delete from TBL_ADMIN_PERIODE_INDELING");
    RebuildPeriodTable(&conversion, from.Get(), to.Get(), split.Get(), 0);
    std::vector<std::string> months = rows();
    ASSERT_EQ(months.size(), 13u);
    EXPECT_EQ(months[1], "1|Januari|01-01-2013|31-01-2013");
    EXPECT_EQ(months[3], "3|Maart|01-03-2013|31-03-2013");
    EXPECT_EQ(months[12], "12|December|01-12-2013|31-12-2013");
}

TEST(UpdateOperations, CaoCodeAndStandardCalculation)
{
    TVantrelFixture fixture(2013, 2013, 16, 1);
    // The destructor runs VantrelLogout even when an ASSERT below leaves the test early.
    struct TLogout {
        ~TLogout() { VantrelLogout(); }
    } logout;
    char* message = nullptr;
    VantrelLogin("payroll.fdb", &message);
    ASSERT_STREQ(message, "Connection succesful");
    // The login message is allocated for the caller and released with free.
    std::free(message);

    // Each call reads the employer anew.
    RunSQL("insert into TBL_WERKGEVER_NAW (WG_ID, WG_KODE_LAND) values (1, 'NL')");
    EXPECT_EQ(GetEmployerCountryCodeOnce(), "NL");
    RunSQL("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'XX'");
    try {
        GetEmployerCountryCodeOnce();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "XX is not a valid country code");
    }

    // Without a TBL_WERKGEVER_AANSLUIT row the CAO code is the empty string.
    EXPECT_EQ(GetCaoCode(), "");
    RunSQL("insert into TBL_WERKGEVER_AANSLUIT (WG_ID, WG_CAO_KODE) values (1, 'SCH')");
    EXPECT_EQ(GetCaoCode(), "SCH");

    // The length 9 keeps the embedded null byte, so "9|7" below shows both blobs are stored whole.
    fixture.WriteFile("scripts/nl_wage_calculation2013.bin", std::string("calc\0tree", 9));
    fixture.WriteFile("scripts/nl_wage_journaldata2013.bin", "journal");
    // A different name is set first so the check proves the refresh took the name from the table.
    StandardCalculationName = "something else";
    RunSQL("insert into TBL_WAGECALCULATION (WAGE_DESCRIPTION) values ('Standaard schoonmaak berekening')");
    RefreshStandardWageCalculation();
    EXPECT_EQ(StandardCalculationName, "Standaard schoonmaak berekening");
    EXPECT_EQ(fixture.Rows("select octet_length(WAGE_CALCULATION), octet_length(WAGE_JOURNALDATA) "
                           "from TBL_WAGECALCULATION"),
              std::vector<std::string>{"9|7"});
}

}  // namespace
