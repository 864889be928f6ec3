// The French payslip and attestation data of the wage reports, and the
// functions of the wage reports that stand on their own.
#include "WageReportFunctions.h"
#include "WageReportsFr.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "WageReportTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace {

using db::TFieldType;

// A column of the test tables built by Table: its name, field type and a size that only string
// columns set; the others keep the default 0.
struct TColumn {
    const char* Name;
    TFieldType Type;
    int32_t Size = 0;
};

// Builds an in-memory dataset with one field per column, in the given order, then appends each
// row. The values of a row are matched to the columns by position, so each row lists them in
// column order, with db::Variant() for a null.
rtl::Owned<db::TMemDataSet> Table(const std::vector<TColumn>& Columns, const std::vector<std::vector<db::Variant>>& Rows)
{
    rtl::Owned<db::TMemDataSet> data(rtl::New<db::TMemDataSet>());
    for (const TColumn& c : Columns)
        data->FieldDefs()->Add(c.Name, c.Type, c.Size);
    data->CreateDataSet();
    for (const auto& row : Rows)
        data->AppendRecord(row);
    return data;
}

// Lets BuildFrMemoryTable lay out the given field list and index on a fresh dataset named "Mem";
// an empty Index is passed where no sort order is wanted.
rtl::Owned<db::TMemDataSet> MemoryTable(const std::vector<TFrMemField>& Fields, const std::string& Index)
{
    rtl::Owned<db::TMemDataSet> data(rtl::New<db::TMemDataSet>());
    data->SetName("Mem");
    BuildFrMemoryTable(data.Get(), Fields, Index);
    return data;
}

// Wraps a calendar date as a variant for the ftDateTime columns of the illness tables.
db::Variant Date(int Y, int M, int D)
{
    return db::Variant::FromDateTime(rtl::EncodeDate(Y, M, D));
}

// ---- functions standing on their own

TEST(WageReportFunctions, TableHasEveryRowInOrderWithItsCategory)
{
    // The table is pinned at 55 entries. Names are checked at zero-based positions, while the
    // dispatch and category checks below count from 1. So entry 49 here,
    // "CloseDataBasePreviousYear", is number 50 and falls in the previous-year range.
    const auto& functions = WageReportFunctions();
    ASSERT_EQ(functions.size(), 55u);
    EXPECT_EQ(WageReportFunctionName(functions[0]), "UseOrganization");
    EXPECT_EQ(WageReportFunctionName(functions[14]), "DatasetEOF");
    EXPECT_EQ(WageReportFunctionName(functions[51]), "SplitIdsInSmallerChuncks");
    EXPECT_EQ(WageReportFunctionName(functions[54]), "PeriodeSelectionStr");
    EXPECT_EQ(WageReportFunctionName(functions[49]), "CloseDataBasePreviousYear");
    // Holds the 1-based numbers of the entries whose Dispatched flag is off; {22, 37} are the
    // zero-based entries 21 and 36.
    std::set<size_t> notDispatched;
    // Collected so that a size of 55 at the end proves no two entries share a name.
    std::set<std::string> names;
    for (size_t i = 0; i < functions.size(); ++i) {
        if (!functions[i].Dispatched)
            notDispatched.insert(i + 1);
        names.insert(WageReportFunctionName(functions[i]));
        const std::string category = functions[i].Category;
        // Categories by 1-based number: 47 alone is a math function, 48 to 50 are the
        // previous-year methods, and every other number is a plain method. The number is streamed
        // on failure to show which entry broke.
        if (i + 1 == 47)
            EXPECT_EQ(category, "Korvane Math functions");
        else if (i + 1 >= 48 && i + 1 <= 50)
            EXPECT_EQ(category, "Korvane prevyear methods");
        else
            EXPECT_EQ(category, "Korvane methods") << i + 1;
    }
    EXPECT_EQ(notDispatched, (std::set<size_t>{22, 37}));
    EXPECT_EQ(names.size(), 55u);
}

// 21.5 must be spelled in words in each of the three languages. Only one telltale word is
// searched, so the rest of the wording is left open.
TEST(WageReportFunctions, CurrencyToTextSpeaksTheCountrysLanguage)
{
    const rtl::Currency value = rtl::Currency::FromDouble(21.5);
    const std::string fr = CurrencyToText(value, "fr");
    const std::string nl = CurrencyToText(value, "nl");
    const std::string en = CurrencyToText(value, "en");
    EXPECT_NE(fr.find("vingt"), std::string::npos) << fr;
    EXPECT_NE(nl.find("eenentwintig"), std::string::npos) << nl;
    EXPECT_NE(en.find("twenty"), std::string::npos) << en;
    // Any other code, and an upper-case one, is English.
    EXPECT_EQ(CurrencyToText(value, "de"), en);
    // The language code is matched case-sensitively: "FR" gives the same text as "en", not the
    // French one.
    EXPECT_EQ(CurrencyToText(value, "FR"), en);
}

// The title and the text are compared whole, including the two spaces before the function name.
TEST(WageReportFunctions, FailureMessage)
{
    const TWageReportFailure failure = WageReportFailure("TOTALCOTISATIONS");
    EXPECT_EQ(failure.Title, "Wage reporting");
    EXPECT_EQ(failure.Text, "Problem with function  TOTALCOTISATIONS");
}

TEST(WageReportFunctions, TaxYearFilterOnMemoryDatasetAppliesAtOnceAndIsReplaced)
{
    // The four rows hold years 7, 8, 7 and null. Year 7 leaves two rows with order 100 first, and
    // the null year matches none of the filters.
    auto data = Table({{"_TaxYear", TFieldType::ftString, 10}, {"_OrderId", TFieldType::ftString, 10}},
                      {{"7", "100"}, {"8", "200"}, {"7", "300"}, {db::Variant(), "400"}});
    SetTaxYearFilter(data.Get(), 7);
    EXPECT_EQ(data->RecordCount(), 2);
    data->First();
    EXPECT_EQ(data->FieldByName("_OrderId")->AsString(), "100");
    // Year 8 still finds its row, so the second call replaces the first filter rather than
    // narrowing it. RecordCount right after each call shows the filter is active at once.
    SetTaxYearFilter(data.Get(), 8);
    EXPECT_EQ(data->RecordCount(), 1);
    data->First();
    EXPECT_EQ(data->FieldByName("_OrderId")->AsString(), "200");
    // Year 9 matches no row, so the dataset is empty.
    SetTaxYearFilter(data.Get(), 9);
    EXPECT_TRUE(data->Eof());
}

TEST(WageReportFunctions, EmployeePeriodFilterNeedsBothFields)
{
    auto data = Table({{"EMP", TFieldType::ftInteger}, {"PER", TFieldType::ftInteger}, {"V", TFieldType::ftInteger}},
                      {{1, 3, 10}, {1, 4, 11}, {2, 3, 12}, {1, 3, 13}});
    // Only rows matching both EMP 1 and PER 3 stay, giving values 10 and 13. Row {1,4} fails on
    // the period and row {2,3} on the employee.
    SetEmployeePeriodFilter(data.Get(), "EMP", "PER", 1, 3);
    std::vector<int32_t> values;
    for (data->First(); !data->Eof(); data->Next())
        values.push_back(data->FieldByName("V")->AsInteger());
    EXPECT_EQ(values, (std::vector<int32_t>{10, 13}));
}

// ---- contributions

struct CotisationFixture : ::testing::Test {
    TEnglishSeparators Separators;
    // Rubrics: 1001 and 1003 of institution 7 ("URSSAF"), 22090 of institution
    // 8, 1002 without a project id.
    rtl::Owned<db::TMemDataSet> Descriptions = Table(
        {{"ds_value", TFieldType::ftInteger},
         {"ds_description", TFieldType::ftString, 60},
         {"ds_project", TFieldType::ftInteger},
         {"ds_proj_id", TFieldType::ftInteger},
         {"ds_shortdescription", TFieldType::ftString, 20}},
        {{1001, "Maladie", 7, 1, "MAL"},
         {1002, "Sans projet", 7, 0, "SP"},
         {1003, "Vieillesse", 7, 1, "VIE"},
         {22090, "CSG", 8, 1, "CSG"}});
    // Institution ids 7 and 8 give the names that land in COT_ORGDESCRIPTION.
    rtl::Owned<db::TMemDataSet> Institutions =
        Table({{"id", TFieldType::ftInteger}, {"name", TFieldType::ftString, 60}}, {{7, "URSSAF"}, {8, "Impots"}});
    // Tax year 50 belongs to employee 1 and 51 to employee 2. The "Taxes" rows name only a tax
    // year, so this table leads from the year to the person.
    rtl::Owned<db::TMemDataSet> TaxYears =
        Table({{"ID", TFieldType::ftInteger}, {"EMPLOYEE", TFieldType::ftInteger}}, {{50, 1}, {51, 2}});
    // Employee 1 has SEX 1 and employee 2 has SEX 2. The tests below count SEX 1 in COT_FEMALE and
    // SEX 2 in COT_MALE.
    rtl::Owned<db::TMemDataSet> Persons =
        Table({{"ID", TFieldType::ftInteger}, {"SEX", TFieldType::ftInteger}}, {{1, 1}, {2, 2}});
    // The table TotalCotisations fills, built from the contribution field list with its index
    // fields.
    rtl::Owned<db::TMemDataSet> Cotisations = MemoryTable(CotisationFields(), CotisationIndexFields);

    // Gathers the lookup tables for TotalCotisations. Persons is read when this is called, so a
    // test that replaces Persons first gets its own table. Period 4 comes back as COT_PERIODE.
    TCotisationSources Sources()
    {
        TCotisationSources s;
        s.Descriptions = Descriptions.Get();
        s.Institutions = Institutions.Get();
        s.TaxYears = TaxYears.Get();
        s.Persons = Persons.Get();
        s.Period = 4;
        return s;
    }

    // "Taxes" rows as a report tree gives them: every column, amounts and rates included, is text.
    static rtl::Owned<db::TMemDataSet> Taxes(const std::vector<std::vector<db::Variant>>& Rows)
    {
        return Table({{"_OrderId", TFieldType::ftString, 10},
                      {"_TaxYear", TFieldType::ftString, 10},
                      {"Base", TFieldType::ftString, 20},
                      {"Taux", TFieldType::ftString, 20},
                      {"PatTaux", TFieldType::ftString, 20},
                      {"Enminus", TFieldType::ftString, 20},
                      {"CotPatronal", TFieldType::ftString, 20}},
                     Rows);
    }

    // Reads the filled table keyed by rubric, employee's rate ×1000 and employer's rate ×1000
    // (0.75 gives 750, 13.1 gives 13100). The values are base, employee's, employer's and total
    // amount, men, women, employee's rate and total rate, in that order.
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<double>> Summary()
    {
        std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<double>> rows;
        for (Cotisations->First(); !Cotisations->Eof(); Cotisations->Next()) {
            auto f = [&](const char* n) { return Cotisations->FieldByName(n)->AsFloat(); };
            auto i = [&](const char* n) { return Cotisations->FieldByName(n)->AsInteger(); };
            rows[{i("COT_ID"), i("COT_TAUX1000"), i("COT_PATTAUX1000")}] = {
                f("COT_BASE"), f("COT_SALARIE"), f("COT_PATRONAL"), f("COT_TOTAL"),
                f("COT_MALE"), f("COT_FEMALE"),  f("COT_TAUX"),     f("COT_TAUXTOTAL")};
        }
        return rows;
    }
};

TEST_F(CotisationFixture, RowsMergeOnTheKeyAndCountMenAndWomen)
{
    // Year 50 leads to employee 1, counted as a woman; year 51 leads to employee 2, counted as a
    // man.
    auto taxes = Taxes({
        {"1001", "50", "1000", "0.75", "13.1", "7.5", "131"},
        {"1001", "51", "2000", "0.75", "13.1", "15", "262"},
        {"1001", "51", "500", "0.8", "13.1", "4", "65.5"},  // another rate: a row of its own
        {"1003", "50", "", "", "", "", ""},                  // empty texts count as 0
    });
    TotalCotisations(taxes.Get(), Sources(), Cotisations.Get());
    auto rows = Summary();
    ASSERT_EQ(rows.size(), 3u);
    // The two rows at rates 0.75/13.1 merge into one. Base is 1000 + 2000 = 3000, employee 7.5 +
    // 15 = 22.5, employer 131 + 262 = 393 and total 22.5 + 393 = 415.5. That gives one man, one
    // woman and a total rate of 0.75 + 13.1 = 13.85.
    EXPECT_EQ(rows[(std::tuple{1001, 750, 13100})], (std::vector<double>{3000, 22.5, 393, 415.5, 1, 1, 0.75, 13.85}));
    // The 0.8 row of year 51 stays alone. Its total is 4 + 65.5 = 69.5, its total rate 0.8 + 13.1
    // = 13.9, with one man.
    EXPECT_EQ(rows[(std::tuple{1001, 800, 13100})], (std::vector<double>{500, 4, 65.5, 69.5, 1, 0, 0.8, 13.9}));
    // The all-empty row of year 50 still counts its woman, with every amount and both rates 0.
    EXPECT_EQ(rows[(std::tuple{1003, 0, 0})], (std::vector<double>{0, 0, 0, 0, 0, 1, 0, 0}));
    // Both 1001 rows share institution, code and description, so whichever one Locate finds serves
    // the checks.
    ASSERT_TRUE(Cotisations->Locate("COT_ID", 1001));
    EXPECT_EQ(Cotisations->FieldByName("COT_ORG")->AsInteger(), 7);
    EXPECT_EQ(Cotisations->FieldByName("COT_ORGDESCRIPTION")->AsString(), "URSSAF");
    EXPECT_EQ(Cotisations->FieldByName("COT_CODETYPES")->AsString(), "MAL");
    EXPECT_EQ(Cotisations->FieldByName("COT_DESCRIPTION")->AsString(), "Maladie");
    EXPECT_EQ(Cotisations->FieldByName("COT_PERIODE")->AsInteger(), 4);
    EXPECT_EQ(Cotisations->FieldByName("COT_ANNEE")->AsInteger(), 2006);
    // The display labels come with the field list: "Base" for COT_BASE and "PatTaux 1000" for
    // COT_PATTAUX1000.
    EXPECT_EQ(Cotisations->FieldByName("COT_BASE")->DisplayLabel(), "Base");
    EXPECT_EQ(Cotisations->FieldByName("COT_PATTAUX1000")->DisplayLabel(), "PatTaux 1000");
}

TEST_F(CotisationFixture, Order22090CountsItsBaseWithoutRates)
{
    // For rubric 22090 the rates are not kept, so both rows fall under key (22090, 0, 0) despite
    // their different rates. Base is 1200 + 800 = 2000 and employee 90 + 60 = 150; the employer's
    // "0" and "" both count as 0.
    auto taxes = Taxes({{"22090", "50", "1200", "7.5", "2.4", "90", "0"}, {"22090", "51", "800", "9.2", "1", "60", ""}});
    TotalCotisations(taxes.Get(), Sources(), Cotisations.Get());
    auto rows = Summary();
    ASSERT_EQ(rows.size(), 1u);
    // Total is 150 + 0 = 150, with one man and one woman, and both rates stay 0.
    EXPECT_EQ(rows[(std::tuple{22090, 0, 0})], (std::vector<double>{2000, 150, 0, 150, 1, 1, 0, 0}));
}

// The reader's personal data carry the contact as ID and the employee's
// relation as RelId: the tax year's employee is found by RelId.
TEST_F(CotisationFixture, PersonalDataAreFoundByTheEmployeesRelation)
{
    // The contacts are crossed over: RelId 1 is contact 2 with SEX 2, and RelId 2 is contact 1
    // with SEX 1. A lookup by ID would therefore swap the counts.
    Persons = Table({{"ID", TFieldType::ftInteger}, {"RelId", TFieldType::ftInteger}, {"SEX", TFieldType::ftInteger}},
                    {{2, 1, 2}, {1, 2, 1}});
    auto taxes = Taxes({{"1001", "50", "1000", "0.75", "13.1", "7.5", "131"},
                        {"1001", "51", "1000", "0.75", "13.1", "7.5", "131"},
                        {"1001", "51", "1000", "0.75", "13.1", "7.5", "131"}});
    // Year 50 leads to RelId 1 and SEX 2, one man. The two rows of year 51 lead to RelId 2 and SEX
    // 1 and count as two women, so each row counts, not each person.
    TotalCotisations(taxes.Get(), Sources(), Cotisations.Get());
    ASSERT_TRUE(Cotisations->Locate("COT_ID", 1001));
    EXPECT_EQ(Cotisations->FieldByName("COT_MALE")->AsInteger(), 1);
    EXPECT_EQ(Cotisations->FieldByName("COT_FEMALE")->AsInteger(), 2);
}

TEST_F(CotisationFixture, RubricWithoutProjectOrDescriptionIsLeftOut)
{
    // Rubric 1002 has ds_proj_id 0 and 9999 has no description row, so neither gives a
    // contribution row.
    auto taxes = Taxes({{"1002", "50", "100", "1", "1", "1", "1"}, {"9999", "50", "100", "1", "1", "1", "1"}});
    TotalCotisations(taxes.Get(), Sources(), Cotisations.Get());
    EXPECT_EQ(Cotisations->RecordCount(), 0);
}

TEST(Cotisations, SummaryOfSeveralPeriodsIsPlainIntegers)
{
    // The period bounds are written as integers into the where clause, each condition on a line of
    // its own.
    const std::string sql = CotisationsSummarySql(3, 5);
    EXPECT_NE(sql.find("where cot_periode>=3\nand cot_periode<=5\n"), std::string::npos) << sql;
}

// ---- allowances

TEST(Allowances, QueriesCarryOnlyCheckedIdsAndIntegerPeriods)
{
    // Query 1 adds 400 to the allowance code to get the order. The ids "12, 15" come back as
    // "12,15", read number by number, and the period is a plain integer.
    const std::string sql = AllowanceQuerySql(1, std::string("12, 15"), 3);
    EXPECT_NE(sql.find("hverg.pv_kode_vergoeding+400 as OrderId"), std::string::npos);
    EXPECT_NE(sql.find("hverg.pv_rel_id in (12,15)"), std::string::npos) << sql;
    EXPECT_NE(sql.find(" and hverg.pv_periodenummer=3"), std::string::npos);
    // Query 5 adds 50000 to the code instead. Query 4 without a period has no period condition at
    // all.
    EXPECT_NE(AllowanceQuerySql(5, std::nullopt, std::nullopt).find("pv_kode_vergoeding+50000"), std::string::npos);
    EXPECT_EQ(AllowanceQuerySql(4, std::nullopt, std::nullopt).find("pv_periodenummer="), std::string::npos);
    // Ids that are not a list of integers throw a conversion error instead of reaching the SQL,
    // and query number 7 throws.
    EXPECT_THROW(AllowanceQuerySql(3, std::string("1) or (1=1"), 3), rtl::EConvertError);
    EXPECT_THROW(AllowanceQuerySql(7, std::nullopt, std::nullopt), rtl::Exception);
    // The query number picks the column the amount fills: query 4 fills EnMinus, query 3 EnPLus.
    EXPECT_STREQ(AllowanceColumn(4), "EnMinus");
    EXPECT_STREQ(AllowanceColumn(3), "EnPLus");
}

// Allowance rows as the queries give them: integer year and order, unlike the text columns of
// "Taxes".
rtl::Owned<db::TMemDataSet> AllowanceRows(const std::vector<std::vector<db::Variant>>& Rows)
{
    return Table({{"TaxYear", TFieldType::ftInteger},
                  {"OrderId", TFieldType::ftInteger},
                  {"Amount", TFieldType::ftFloat},
                  {"DescriptionId", TFieldType::ftString, 60}},
                 Rows);
}

// One text per "Taxes" row, as year:order:description:plus:minus. A null amount shows as nothing,
// so a row without amounts ends in "::".
std::vector<std::string> TaxRows(db::TDataSet* Taxes)
{
    std::vector<std::string> rows;
    for (Taxes->First(); !Taxes->Eof(); Taxes->Next())
        rows.push_back(Taxes->FieldByName("_TaxYear")->AsString() + ":" + Taxes->FieldByName("_OrderId")->AsString() +
                       ":" + Taxes->FieldByName("_DescriptionId")->AsString() + ":" +
                       Taxes->FieldByName("EnPLus")->AsString() + ":" + Taxes->FieldByName("EnMinus")->AsString());
    return rows;
}

// "Taxes" rows: year, order and description; no amounts.
rtl::Owned<db::TMemDataSet> TaxesRows(const std::vector<std::vector<db::Variant>>& Rows)
{
    // Creates the table empty, then appends the given year, order and description with both
    // amounts null.
    auto taxes = Table({{"_TaxYear", TFieldType::ftString, 10},
                        {"_OrderId", TFieldType::ftString, 10},
                        {"_DescriptionId", TFieldType::ftString, 60},
                        {"EnPLus", TFieldType::ftFloat},
                        {"EnMinus", TFieldType::ftFloat}},
                       {});
    for (const auto& row : Rows)
        taxes->AppendRecord({row.at(0), row.at(1), row.at(2), db::Variant(), db::Variant()});
    return taxes;
}

TEST(Allowances, MergeInsertsEachRowBeforeTheFirstNotSmallerOrderOfItsYear)
{
    auto taxes = TaxesRows({{"50", "100", "Salaire"},
                        {"50", "500", "Brut"},
                        {"51", "100", "Salaire"},
                        {"51", "22090", "CSG"}});
    // The sets go by their position in the list: q1 is first and fills EnPLus, q4 is fourth and
    // fills EnMinus.
    auto q1 = AllowanceRows({{50, 401, 10.0, "Prime"}, {50, 450, 20.0, "Panier"}, {51, 401, 30.0, "Prime"}});
    auto empty = AllowanceRows({});
    auto q4 = AllowanceRows({{51, 402, 5.0, "Avance"}});
    std::vector<std::string> log;
    // In year 50, orders 401 and 450 go before 500, the first order of that year that is not
    // smaller. In year 51, 401 and then 402 go between 100 and 22090.
    MergeAllowances(taxes.Get(), {q1.Get(), empty.Get(), empty.Get(), q4.Get(), empty.Get(), empty.Get()},
                    [&](const std::string& Line) { log.push_back(Line); });
    EXPECT_EQ(taxes->FieldByName("_OrderId")->AsString(), "100");  // back on the first row
    EXPECT_EQ(TaxRows(taxes.Get()), (std::vector<std::string>{"50:100:Salaire::", "50:401:Prime:10:",
                                                             "50:450:Panier:20:", "50:500:Brut::",
                                                             "51:100:Salaire::", "51:401:Prime:30:",
                                                             "51:402:Avance::5", "51:22090:CSG::"}));
    ASSERT_FALSE(log.empty());
    // The first logged line holds two orders, each right-aligned in six characters.
    EXPECT_EQ(log[0], "   100 -    401");
}

// An allowance whose order lies beyond every "Taxes" row of its year follows
// the year's last row (before the next year, or at the end), and the rows
// after it still find their places; a year without "Taxes" rows takes none
// and holds nothing up.
TEST(Allowances, AnOrderBeyondEveryRowOfItsYearFollowsTheYearsLastRow)
{
    // A case: its allowances and the "Taxes" rows expected after the merge.
    struct Case {
        const char* Name;
        std::vector<std::vector<db::Variant>> Allowances;
        std::vector<std::string> Expected;
    };
    // In the first case, 900 exceeds 500, the last order of year 50, so it follows that row and
    // 150 still lands before 600. In the third case, years 49 and 52 have no rows and are dropped,
    // while 200, given after the year-49 row, still lands before 500.
    const Case cases[] = {
        {"beyond the first year, before the next",
         {{50, 900, 10.0, "Prime"}, {51, 150, 20.0, "Panier"}},
         {"50:100:Salaire::", "50:500:Brut::", "50:900:Prime:10:", "51:100:Salaire::", "51:150:Panier:20:",
          "51:600:Net::"}},
        {"beyond the last year, at the end",
         {{51, 601, 10.0, "Prime"}, {51, 700, 20.0, "Panier"}},
         {"50:100:Salaire::", "50:500:Brut::", "51:100:Salaire::", "51:600:Net::", "51:601:Prime:10:",
          "51:700:Panier:20:"}},
        {"a year without rows holds nothing up",
         {{49, 100, 5.0, "Oud"}, {50, 200, 10.0, "Prime"}, {52, 1, 1.0, "Later"}},
         {"50:100:Salaire::", "50:200:Prime:10:", "50:500:Brut::", "51:100:Salaire::", "51:600:Net::"}},
    };
    // Each case gets fresh "Taxes" rows, so rows merged in one case do not show in the next.
    for (const Case& c : cases) {
        auto taxes = TaxesRows({{"50", "100", "Salaire"}, {"50", "500", "Brut"}, {"51", "100", "Salaire"},
                                {"51", "600", "Net"}});
        auto allowances = AllowanceRows(c.Allowances);
        auto empty = AllowanceRows({});
        // One set of allowances and one empty set; the logging callback may be null.
        MergeAllowances(taxes.Get(), {allowances.Get(), empty.Get()}, nullptr);
        EXPECT_EQ(taxes->FieldByName("_OrderId")->AsString(), "100") << c.Name;  // back on the first row
        EXPECT_EQ(TaxRows(taxes.Get()), c.Expected) << c.Name;
    }
}

TEST(Allowances, NothingToMergeLeavesTaxesAlone)
{
    auto taxes = TaxesRows({{"50", "100", "Salaire"}});
    auto empty = AllowanceRows({});
    auto otherYear = AllowanceRows({{49, 401, 10.0, "Prime"}});
    // Year 49 has no "Taxes" row, so its allowance is dropped and the single row is unchanged.
    MergeAllowances(taxes.Get(), {empty.Get(), otherYear.Get()}, nullptr);
    EXPECT_EQ(TaxRows(taxes.Get()), (std::vector<std::string>{"50:100:Salaire::"}));
}

// ---- cumulative counters

TEST(CumulsFr, CountersComeFromTheTreeRoundedAndAbsentOnesFollowTheirRule)
{
    // No index, so the rows are read in the order they were appended.
    auto cumuls = MemoryTable(CumulsFrFields(), "");
    // The first row, found again later by TP_ID 100.
    cumuls->AppendRecord({1, 10, 100});
    cumuls->FieldByName("PERIOD");
    // Gives that row a data tree and preset values in BOCAL and HOURSCDD, to see what absent
    // counters do to each.
    cumuls->Last();
    cumuls->Edit();
    cumuls->FieldByName("DATATREE")->SetAsString("tree");
    cumuls->FieldByName("BOCAL")->SetAsFloat(3);
    cumuls->FieldByName("HOURSCDD")->SetAsFloat(4);
    cumuls->Post();
    cumuls->AppendRecord({2, 10, 101});  // no tree: untouched
    int calls = 0;
    // The evaluator answers only for two counters; every other expression is absent.
    const bool done = FillCumulCounters(
        cumuls.Get(),
        [&](db::TDataSet*, const std::string& Expression) -> std::optional<double> {
            ++calls;
            if (Expression == "DataTree.Calculation.Cumuls.CMontantAquis")
                return 12.345;
            if (Expression == "DataTree.Calculation.Cumuls.CPretTotal")
                return -1.005;
            return std::nullopt;
        },
        [] { return true; });
    EXPECT_TRUE(done);
    // Only the row with a tree is evaluated, with 11 expressions; the row without one is asked
    // nothing.
    EXPECT_EQ(calls, 11);
    ASSERT_TRUE(cumuls->Locate("TP_ID", 100));
    // 12.345 rounded to two decimals gives 12.35.
    EXPECT_DOUBLE_EQ(cumuls->FieldByName("BASEVACATIONALLOWANCE")->AsFloat(), 12.35);
    // -1.005 from CPretTotal lands in TOTALGRANTEDLOAN as -1.01.
    EXPECT_DOUBLE_EQ(cumuls->FieldByName("TOTALGRANTEDLOAN")->AsFloat(), -1.01);
    // Absent BOCAL keeps its preset 3, while absent HOURSCDD is set to 0, so each counter has its
    // own rule.
    EXPECT_DOUBLE_EQ(cumuls->FieldByName("BOCAL")->AsFloat(), 3);
    EXPECT_DOUBLE_EQ(cumuls->FieldByName("HOURSCDD")->AsFloat(), 0);
    ASSERT_TRUE(cumuls->Locate("TP_ID", 101));
    // The row without a tree keeps a null.
    EXPECT_TRUE(cumuls->FieldByName("BASEVACATIONALLOWANCE")->IsNull());

    int rows = 0;
    // The last callback is asked once per row whether to go on. Its first answer is true (1 < 2)
    // and its second false, and the fill then returns false.
    EXPECT_FALSE(FillCumulCounters(
        cumuls.Get(), [](db::TDataSet*, const std::string&) { return std::optional<double>(); },
        [&] { return ++rows < 2; }));
}

// ---- illness attestation

struct IllnessFixture : ::testing::Test {
    // Case 1 is employee 10, off from 10 February 2025; case 2 is employee 11, off from 1 July
    // 2025.
    rtl::Owned<db::TMemDataSet> Cases =
        Table({{"ILLNESSCASEID", TFieldType::ftInteger}, {"EMPLOYEEID", TFieldType::ftInteger},
               {"DATEFROM", TFieldType::ftDateTime}},
              {{1, 10, Date(2025, 2, 10)}, {2, 11, Date(2025, 7, 1)}});
};

TEST_F(IllnessFixture, FinancialDetailsKeepTheThreeMonthsBeforeAndPadTo12)
{
    auto financial = Table({{"ILLNESSCASEID", TFieldType::ftInteger},
                            {"EMPLOYEEID", TFieldType::ftInteger},
                            {"PERIODE", TFieldType::ftInteger},
                            {"PERIODE_DU", TFieldType::ftDateTime},
                            {"PERIODE_AU", TFieldType::ftDateTime},
                            {"MONTANT_SALAIRE", TFieldType::ftFloat},
                            {"MOTIF_ABSENCE", TFieldType::ftString, 60},
                            {"HRS_EFFECTUEES", TFieldType::ftFloat},
                            {"HRS_CONTRACT", TFieldType::ftFloat},
                            {"SALAIRE_RETABLI", TFieldType::ftFloat}},
                           {
                               {1, 10, 2, Date(2025, 2, 1), Date(2025, 2, 28), 900.0, "", 0.0, 0.0, 0.0},  // case month
                               {1, 10, 1, Date(2025, 1, 1), Date(2025, 1, 31), 2000.0, "MAL", 151.0, 151.67, 0.0},
                               {1, 10, 12, Date(2024, 12, 1), Date(2024, 12, 31), 2100.0, "", 151.0, 151.67, 0.0},
                               {1, 10, 11, Date(2024, 11, 1), Date(2024, 11, 30), 2200.0, "", 151.0, 151.67, 0.0},
                               {1, 10, 10, Date(2024, 10, 31), Date(2024, 10, 31), 50.0, "", 1.0, 1.0, 0.0},  // before
                               {3, 12, 1, Date(2025, 1, 1), Date(2025, 1, 31), 1.0, "", 1.0, 1.0, 0.0},  // other case
                           });
    // Indexed by ID, the running number of the padded rows.
    auto table = MemoryTable(IllFinancialDetailFields(), "ID");
    FillIllFinancialDetails(Cases.Get(), financial.Get(), table.Get());
    // Each case gets twelve rows. Case 1 has three filled rows and nine empty ones; case 2 has no
    // financial rows and twelve empty ones. Case 3 is not among the cases and is ignored.
    ASSERT_EQ(table->RecordCount(), 24);
    std::vector<std::string> rows;
    int32_t id = 0;
    for (table->First(); !table->Eof(); table->Next()) {
        // The IDs run from 1 to 24 without a gap across both cases.
        EXPECT_EQ(table->FieldByName("ID")->AsInteger(), ++id);
        if (!table->FieldByName("PERIODE")->IsNull())
            rows.push_back(table->FieldByName("ILLNESSCASEID")->AsString() + ":" +
                           table->FieldByName("PERIODE")->AsString() + ":" +
                           table->FieldByName("MONTANT_SALAIRE")->AsString());
    }
    // Case 1 keeps January, December and November, most recent first. February, the month of the
    // case, and the October row are left out.
    EXPECT_EQ(rows, (std::vector<std::string>{"1:1:2000", "1:12:2100", "1:11:2200"}));
    // ID 4 is the first empty row of case 1, which still carries the case and the employee.
    ASSERT_TRUE(table->Locate("ID", 4));
    EXPECT_EQ(table->FieldByName("ILLNESSCASEID")->AsInteger(), 1);
    EXPECT_EQ(table->FieldByName("EMPLOYEEID")->AsInteger(), 10);
    // ID 13 opens case 2's twelve empty rows.
    ASSERT_TRUE(table->Locate("ID", 13));
    EXPECT_EQ(table->FieldByName("ILLNESSCASEID")->AsInteger(), 2);
    EXPECT_EQ(table->FieldByName("EMPLOYEEID")->AsInteger(), 11);
}

TEST_F(IllnessFixture, RegularisationsSplitIntoP1AndP2AcrossAYear)
{
    auto regs = Table({{"ILLNESSCASEID", TFieldType::ftInteger},
                       {"EMPLOYEEID", TFieldType::ftInteger},
                       {"REGULARISATION_DATE_DU", TFieldType::ftDateTime},
                       {"REGULARISATION_DATE_AU", TFieldType::ftDateTime},
                       {"REGULARISATION_DATE_MONTANT", TFieldType::ftFloat}},
                      {
                          {1, 10, Date(2024, 12, 1), Date(2024, 12, 31), 40.0},
                          {1, 10, Date(2025, 1, 1), Date(2025, 1, 31), 60.0},
                          {1, 10, Date(2023, 1, 1), Date(2023, 1, 31), 99.0},  // outside both years
                          {2, 11, Date(2026, 1, 1), Date(2026, 1, 31), 70.0},
                          {2, 11, Date(2025, 5, 1), Date(2025, 5, 31), 80.0},
                      });
    // Indexed by case, so the rows of each case stay together.
    auto table = MemoryTable(IllRegularisationFields(), "ILLNESSCASEID");
    // For case 1, from February 2025, 2025 goes to P1 (60, January) and 2024 to P2 (40, December).
    // The 2023 row falls in neither year.
    FillIllRegularisation(Cases.Get(), regs.Get(), table.Get());
    // Case 1: both regularisations in one row, counted twice; case 2: the row
    // of the year after the window's start year.
    EXPECT_EQ(table->RecordCount(), 10 + 1 + 11 + 1);
    // With the index cleared, the first row is case 1's filled one.
    table->SetIndexFieldNames("");
    table->First();
    EXPECT_EQ(table->FieldByName("ILLNESSCASEID")->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(table->FieldByName("P1_REG_MONTANT")->AsFloat(), 60);
    EXPECT_EQ(table->FieldByName("P1_REG_DATE_DU")->AsDateTime(), rtl::EncodeDate(2025, 1, 1));
    EXPECT_DOUBLE_EQ(table->FieldByName("P2_REG_MONTANT")->AsFloat(), 40);
    EXPECT_EQ(table->FieldByName("P2_REG_DATE_AU")->AsDateTime(), rtl::EncodeDate(2024, 12, 31));
    int case1 = 0, case2 = 0;
    std::vector<double> case2Amounts;
    // Counts each case's rows and collects case 2's P1 amounts.
    for (table->First(); !table->Eof(); table->Next()) {
        const int32_t id = table->FieldByName("ILLNESSCASEID")->AsInteger();
        (id == 1 ? case1 : case2)++;
        if (id == 2 && !table->FieldByName("P1_REG_MONTANT")->IsNull())
            case2Amounts.push_back(table->FieldByName("P1_REG_MONTANT")->AsFloat());
        if (id == 2) {
            EXPECT_TRUE(table->FieldByName("P2_REG_MONTANT")->IsNull());
        }
    }
    // Case 1 has one filled row and ten empty ones, since its two regularisations count as two of
    // the twelve.
    EXPECT_EQ(case1, 11);
    // Case 2 has one filled row and eleven empty ones. Of 70 (January 2026) and 80 (May 2025),
    // only 70 is shown, in P1, and P2 stays empty.
    EXPECT_EQ(case2, 12);
    EXPECT_EQ(case2Amounts, (std::vector<double>{70}));
}

// ---- statements on the schema and the stored contributions

class FrenchDatabase : public ::testing::Test {
protected:
    TEnglishSeparators Separators;
    // The bare schema, with no seed data.
    TPayrollTestDatabase database;

    void Exec(const std::string& Sql)
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        query->ExecSQL();
    }

    // Joins the fields of a row with "|" and writes a null as "<null>", so nulls and empty text
    // are told apart.
    std::vector<std::string> Rows(const std::string& Sql)
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        query->Open();
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) {
            std::string row;
            for (int32_t i = 0; i < query->FieldCount(); ++i)
                row += (i ? "|" : "") +
                       (query->Fields()->Fields(i)->IsNull() ? "<null>" : query->Fields()->Fields(i)->AsString());
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(FrenchDatabase, EveryStatementRunsOnTheSchema)
{
    // Every statement the module builds, with and without selections, must run on the bare schema;
    // a failure shows the SQL.
    std::vector<std::string> statements = {GrilleSql,
                                           NiveauSql,
                                           QualificationSql,
                                           CotisationDescriptionsSql,
                                           CotisationInstitutionsSql,
                                           CotisationsSummarySql(1, 12),
                                           CumulsFrSql(std::nullopt),
                                           CumulsFrSql(std::string("1,2")),
                                           CumulsFrNotCalculatedSql(std::string("1,2")),
                                           PreavisSql(std::nullopt),
                                           PreavisSql(std::string("5")),
                                           The13MonthSql(std::string("5,6")),
                                           Last12MonthsSql(std::nullopt),
                                           Last12MonthsSql(std::string("5")),
                                           IllDetailsSql(0, {std::string("1,2"), std::nullopt}),
                                           IllDetailsSql(3, {std::nullopt, std::string("1")}),
                                           IllFinancialSql({}),
                                           IllRegularisationSql({std::nullopt, std::string("4")})};
    // Adds each allowance query number from 1 to AllowanceQueryCount.
    for (int32_t i = 1; i <= AllowanceQueryCount; ++i)
        statements.push_back(AllowanceQuerySql(i, std::string("1,2"), 3));
    // Adds one statement per known institution name.
    for (const std::string& name : InstitutionNames())
        statements.push_back(InstitutionSql(name));
    for (const std::string& sql : statements)
        EXPECT_NO_THROW(Rows(sql)) << sql;
    // A name carrying a quote and SQL of its own throws instead of being run.
    EXPECT_THROW(InstitutionSql("X\" or 1=1 --"), rtl::Exception);
}

TEST_F(FrenchDatabase, LeavingEmployeeDataAndInstitutionsAreRead)
{
    // Employee 5 (relation 10) leaves on 15 June 2025, and employee 6 (relation 11) on 15 March
    // 2025.
    Exec("insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_DATUM_UIT_DIENST) "
         "values (10, 5, '2025-06-15')");
    Exec("insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_DATUM_UIT_DIENST) "
         "values (11, 6, '2025-03-15')");
    // Relation 10 has periods 5 and 6 of 2025 and period 12 of 2024; relation 11 has only period
    // 12 of 2024.
    Exec("insert into TBL_SALARY_COMPONENTS (SC_ID, SC_REL_ID, SC_PERIOD_NUMBER, SC_START_DATE) values "
         "(1, 10, 5, '2025-05-01')");
    Exec("insert into TBL_SALARY_COMPONENTS (SC_ID, SC_REL_ID, SC_PERIOD_NUMBER, SC_START_DATE) values "
         "(2, 10, 6, '2025-06-01')");
    Exec("insert into TBL_SALARY_COMPONENTS (SC_ID, SC_REL_ID, SC_PERIOD_NUMBER, SC_START_DATE) values "
         "(3, 10, 12, '2024-12-01')");
    Exec("insert into TBL_SALARY_COMPONENTS (SC_ID, SC_REL_ID, SC_PERIOD_NUMBER, SC_START_DATE) values "
         "(4, 11, 12, '2024-12-01')");
    // Employee 5 only: its earlier periods of the leaving year and earlier years.
    EXPECT_EQ(Rows("select SC_ID from (" + Last12MonthsSql(std::string("5")) + ")"), (std::vector<std::string>{"3", "1"}));
    // Without a selection, three of the four component rows come back.
    EXPECT_EQ(Rows("select SC_ID from (" + Last12MonthsSql(std::nullopt) + ")").size(), 3u);

    // Contact 1 carries CN_MORE_ID 7, which CotisationInstitutionsSql returns as the institution
    // id. Its relation of kind 19 leads to the address and the numbers.
    Exec("insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_MORE_ID) values (1, 'Urssaf', 7)");
    Exec("insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME, REL_NAME_ID) values (20, 19, 'Urssaf', 1)");
    Exec("insert into TBL_ADR_CITY (AW_ID, AW_STREET, AW_ZIPCODE, AW_CITY) values (1, 'Rue Haute 1', '75001', "
         "'Paris')");
    Exec("insert into TBL_ADRES_CONTACT (AC_ID, AC_AW_ID, AC_NAME_ID) values (1, 1, 20)");
    // Of the two numbers, only the one of kind 50 is read as the institution's number.
    Exec("insert into TBL_COMMUNICATIE (COM_ID, COM_KIND_ID, COM_NUMBER) values (1, 50, '123 456')");
    Exec("insert into TBL_COMMUNICATIE (COM_ID, COM_KIND_ID, COM_NUMBER) values (2, 1, '01 02')");
    Exec("insert into TBL_COMM_RELATIE (RC_ID, RC_NAME_ID, RC_COM_ID) values (1, 20, 1)");
    Exec("insert into TBL_COMM_RELATIE (RC_ID, RC_NAME_ID, RC_COM_ID) values (2, 20, 2)");
    // The row holds street, zip code, city and number.
    EXPECT_EQ(Rows(InstitutionSql("URSSAF")), (std::vector<std::string>{"Rue Haute 1|75001|Paris|123 456"}));
    EXPECT_EQ(Rows(CotisationInstitutionsSql), (std::vector<std::string>{"7|Urssaf"}));
}

TEST_F(FrenchDatabase, SaveCotisationsReplacesOnlyTheFirstRowsPeriod)
{
    // Stored rows of periods 3 and 4.
    Exec("insert into TBL_COTISATION (COT_ID, COT_ORG, COT_BASE, COT_PERIODE) values (-1, 7, 1, 3)");
    Exec("insert into TBL_COTISATION (COT_ID, COT_ORG, COT_BASE, COT_PERIODE) values (-2, 7, 2, 4)");
    auto table = MemoryTable(CotisationFields(), CotisationIndexFields);
    // Index order: institution 0 first.
    table->AppendRecord({0, "", 1, "", 0, 0, "", 0.0, 0.0, 0.0, 10.0, 0.0, 0.0, 0.0, 0, 1, 3, 2006});
    // The description holds both quote kinds and comes back unchanged; the base of 1000.126 has
    // three decimals.
    table->AppendRecord({7, "L'Urssaf \"Paris\"", 1001, "MAL", 750, 13100, "Maladie", 0.75, 13.1, 13.85, 1000.126,
                         7.5, 131.0, 138.5, 1, 0, 4, 2006});
    // Only the first row's period, 3, is cleared before the table is written. So stored row -1
    // goes, while row -2 of period 4 stays.
    SaveCotisations(table.Get(), DefaultDatabaseName);
    // The institution-0 row comes back with nulls where it held 0 or empty text. It keeps base 10,
    // one woman, period 3 and year 2006.
    EXPECT_EQ(Rows("select COT_ORG, COT_ORGDESCRIPTION, COT_CODETYPES, COT_TAUX1000, COT_BASE, COT_MALE, COT_FEMALE, "
                   "COT_PERIODE, COT_ANNEE from TBL_COTISATION where COT_PERIODE = 3"),
              (std::vector<std::string>{"<null>|<null>|<null>|<null>|10|<null>|1|3|2006"}));
    // The new period-4 row gets COT_ID 2, with its base rounded from 1000.126 to 1000.13.
    EXPECT_EQ(Rows("select COT_ID, COT_ORGDESCRIPTION, COT_TAUX1000, COT_PATTAUX1000, COT_BASE from TBL_COTISATION "
                   "where COT_PERIODE = 4 order by COT_ID"),
              (std::vector<std::string>{"-2|<null>|<null>|<null>|2", "2|L'Urssaf \"Paris\"|750|13100|1000.13"}));
    // The summary over both periods, per institution, code and description.
    EXPECT_EQ(Rows("select cot_org, cot_codetypes, cot_base from (" + CotisationsSummarySql(3, 4) +
                   ") order by cot_org nulls first, cot_base"),
              (std::vector<std::string>{"<null>|<null>|10", "7|<null>|2", "7|MAL|1000.13"}));
    // An empty table leaves the stored rows.
    auto empty = MemoryTable(CotisationFields(), CotisationIndexFields);
    // An empty table writes nothing and clears no period.
    SaveCotisations(empty.Get(), DefaultDatabaseName);
    // Three rows remain: the new period-3 row, -2 and 2.
    EXPECT_EQ(Rows("select count(*) from TBL_COTISATION"), (std::vector<std::string>{"3"}));
}

// ---- the seeded French employer

class FrenchEmployer : public ::testing::Test {
protected:
    TEnglishSeparators Separators;
    // Seeded with the French employer's data.
    TPayrollTestDatabase database{{TPayrollTestDatabase::Schema, "payroll/report/tests/data/french.sql"}};

    // Returns the query already open; the caller owns it.
    static rtl::Owned<TUniKvQuery> Open(const std::string& Sql)
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        query->Open();
        return query;
    }

    // Collects one field's text over all rows, starting from the first.
    static std::vector<std::string> Column(db::TDataSet* Data, const char* Name)
    {
        std::vector<std::string> values;
        for (Data->First(); !Data->Eof(); Data->Next())
            values.push_back(Data->FieldByName(Name)->AsString());
        return values;
    }
};

TEST_F(FrenchEmployer, AllowancesOfThePeriodMergeIntoTheTaxesOfEachYear)
{
    // The queries are kept here so that the raw pointers in data stay valid during the merge.
    std::vector<rtl::Owned<TUniKvQuery>> queries;
    std::vector<db::TDataSet*> data;
    for (int32_t i = 1; i <= AllowanceQueryCount; ++i) {
        // Relations 10 and 11, period 3.
        queries.push_back(Open(AllowanceQuerySql(i, std::string("10,11"), 3)));
        data.push_back(queries.back().Get());
    }
    auto taxes = TaxesRows({{"50", "100", "Salaire"},
                        {"50", "1001", "Maladie"},
                        {"51", "100", "Salaire"},
                        {"51", "60000", "Net"}});
    MergeAllowances(taxes.Get(), data, nullptr);
    // 401 (code 1 + 400) with 20 lands in year 50 before 1001. In year 51, 402 with 100 in EnMinus
    // and 50003 (code 3 + 50000) with 30 both go before 60000.
    EXPECT_EQ(TaxRows(taxes.Get()),
              (std::vector<std::string>{"50:100:Salaire::", "50:401:Prime de panier:20:", "50:1001:Maladie::",
                                        "51:100:Salaire::", "51:402:Avance::100", "51:50003:Transport:30:",
                                        "51:60000:Net::"}));
}

TEST_F(FrenchEmployer, InstitutionsAndLeavingEmployeeData)
{
    // The URSSAF number and the ASSEDIC city are read; OPCA has no row.
    EXPECT_EQ(Column(Open(InstitutionSql("URSSAF")).Get(), "NUMBER"), (std::vector<std::string>{"117 000 001"}));
    EXPECT_EQ(Column(Open(InstitutionSql("ASSEDIC")).Get(), "CITY"), (std::vector<std::string>{"Lyon"}));
    EXPECT_TRUE(Open(InstitutionSql("OPCA"))->Eof());
    // The notice of employee 5 is 2100; employee 6 has none.
    EXPECT_EQ(Column(Open(PreavisSql(std::string("5"))).Get(), "FRP_AMOUNT"), (std::vector<std::string>{"2100"}));
    EXPECT_TRUE(Open(PreavisSql(std::string("6")))->Eof());
    // Only the premiums paid before leaving.
    EXPECT_EQ(Column(Open(The13MonthSql(std::nullopt)).Get(), "OP_ID"), (std::vector<std::string>{"1"}));
}

TEST_F(FrenchEmployer, IllnessAttestationDataOfTheKindAndSelection)
{
    rtl::Owned<TUniKvQuery> details(AlgCreateQuery(DefaultDatabaseName));
    auto financial = MemoryTable(IllFinancialDetailFields(), "ID");
    auto regularisation = MemoryTable(IllRegularisationFields(), "ILLNESSCASEID");
    // Kind 0, with relations 10 and 11 as the second part of the selection; the call leaves the
    // details query open on the cases.
    LoadIllnessData(DefaultDatabaseName, 0, {std::nullopt, std::string("10,11")}, details.Get(), financial.Get(),
                    regularisation.Get());
    // A single case, 70.
    EXPECT_EQ(Column(details.Get(), "ILLNESSCASEID"), (std::vector<std::string>{"70"}));
    EXPECT_EQ(Column(details.Get(), "SITUATION_DATE_ARRET"), (std::vector<std::string>{"En activite"}));
    // Twelve rows, three of them filled.
    EXPECT_EQ(financial->RecordCount(), 12);
    std::vector<std::string> filled;
    for (financial->First(); !financial->Eof(); financial->Next())
        if (!financial->FieldByName("PERIODE")->IsNull())
            filled.push_back(financial->FieldByName("PERIODE")->AsString() + ":" +
                             financial->FieldByName("MOTIF_ABSENCE")->AsString());
    EXPECT_EQ(filled, (std::vector<std::string>{"12:", "11:", "1:Mal."}));  // periods descending
    // Both regularisations share one row, leaving ten empty rows for a total of 11.
    EXPECT_EQ(regularisation->RecordCount(), 11);
    ASSERT_TRUE(regularisation->Locate("P1_REG_MONTANT", 60.0));
    EXPECT_DOUBLE_EQ(regularisation->FieldByName("P2_REG_MONTANT")->AsFloat(), 40);

    auto accidentFinancial = MemoryTable(IllFinancialDetailFields(), "ID");
    auto accidentRegularisation = MemoryTable(IllRegularisationFields(), "ILLNESSCASEID");
    // Kind 3, with case 71 as the first part of the selection, reusing the same details query.
    LoadIllnessData(DefaultDatabaseName, 3, {std::string("71"), std::nullopt}, details.Get(), accidentFinancial.Get(),
                    accidentRegularisation.Get());
    EXPECT_EQ(Column(details.Get(), "ILLNESSCASEID"), (std::vector<std::string>{"71"}));
    // Case 71 gets twelve rows in each table.
    EXPECT_EQ(accidentFinancial->RecordCount(), 12);
    EXPECT_EQ(accidentRegularisation->RecordCount(), 12);
}

TEST_F(FrenchEmployer, CumulsHoldEvaluatedPeriodsAndTheFirstPeriodOfAnEmployeeWithoutOne)
{
    // No index, so the rows keep the order in which they were loaded.
    auto cumuls = MemoryTable(CumulsFrFields(), "");
    std::vector<std::string> trees;
    // Relations 10 and 11. The evaluator records the data tree of each row it is asked about.
    const bool done = LoadCumulDataFr(
        cumuls.Get(), DefaultDatabaseName, std::string("10,11"),
        [&](db::TDataSet* Row, const std::string& Expression) -> std::optional<double> {
            if (Expression.ends_with("CMontantAquis")) {
                trees.push_back(Row->FieldByName("DATATREE")->AsString());
                return 1.234;
            }
            return std::nullopt;
        },
        nullptr);
    EXPECT_TRUE(done);
    // Only one row, with the tree "tree 501", is evaluated.
    EXPECT_EQ(trees, (std::vector<std::string>{"tree 501"}));
    std::vector<std::string> rows;
    for (cumuls->First(); !cumuls->Eof(); cumuls->Next())
        rows.push_back(cumuls->FieldByName("ID")->AsString() + ":" + cumuls->FieldByName("PERIOD")->AsString() + ":" +
                       cumuls->FieldByName("BASEVACATIONALLOWANCE")->AsString() + ":" +
                       cumuls->FieldByName("ISEVALUATED")->AsString());
    // Relation 10's period 1 is evaluated: 1.234 rounds to 1.23 and ISEVALUATED is T. The period-0
    // rows and relation 11's period 2 are not evaluated and show 0 rather than null.
    EXPECT_EQ(rows, (std::vector<std::string>{"10:0:0:F", "10:1:1.23:T", "11:0:0:F", "11:2:0:F"}));

    auto some = MemoryTable(CumulsFrFields(), "");
    // For relation 11 alone, only its period-0 row and period 2 come back.
    LoadCumulDataFr(some.Get(), DefaultDatabaseName, std::string("11"),
                    [](db::TDataSet*, const std::string&) { return std::optional<double>(); }, nullptr);
    EXPECT_EQ(Column(some.Get(), "PERIOD"), (std::vector<std::string>{"0", "2"}));
}

}  // namespace
