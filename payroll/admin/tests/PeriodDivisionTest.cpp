// The payroll period division that the calculation module loads from the
// period tables into the shared period state.
#include "AdminDataSets.h"
#include "AdminFixture.h"
#include "AlgCol.h"
#include "DM_Berekening.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PeriodDivision : public TAdminFixture {
protected:
    // Resets the shared period state before seeding, so periods loaded by an earlier test cannot
    // pass the loaded checks here. The version table gets two years, and the tests expect the last
    // one, 2013, as the administration year. The week table gets three seven-day weeks starting
    // 12/31/2012.
    PeriodDivision()
    {
        ResetPeriodState();
        Database.RunSql("insert into ZZZ_BIJSLUITTABEL (JAARTAL) values (2012);"
                        "insert into ZZZ_BIJSLUITTABEL (JAARTAL) values (2013);"
                        "insert into INDL_WEKEN (NUMMER, PI_VAN, PI_TOT) values (1, '12/31/2012', '01/06/2013');"
                        "insert into INDL_WEKEN (NUMMER, PI_VAN, PI_TOT) values (2, '01/07/2013', '01/13/2013');"
                        "insert into INDL_WEKEN (NUMMER, PI_VAN, PI_TOT) values (3, '01/14/2013', '01/20/2013');");
    }
    // Resets the state again so that the periods this test loaded do not leak into the next test.
    ~PeriodDivision() override { ResetPeriodState(); }

    // Rows periods of one day each from 1 January 2013; the holiday round of
    // the last one is Round.
    void AddPeriods(int32_t Rows, int32_t Round = 1)
    {
        std::string sql;
        // Row i begins and ends on 12/31/2012 + i, so row 1 is 1 January 2013. Rows 1 and 2 are
        // marked calculated ('T') and the rest are not. Only the last row takes Round:
        // AddPeriods(13, 3) gives rounds 1 for rows 1–12 and 3 for row 13.
        for (int32_t i = 1; i <= Rows; ++i)
            sql += rtl::Format("insert into TBL_BEREKENING_PERIODE_INDELING (PI_PERIODENUMMER, PI_BEREKEND, "
                               "PI_DATUM_BEGIN_PERIODE, PI_DATUM_EINDE_PERIODE, PI_VAKANTIE_RONDE) values "
                               "(%d, '%s', cast('12/31/2012' as date) + %d, cast('12/31/2012' as date) + %d, %d);",
                               {i, i <= 2 ? "T" : "F", i, i, i == Rows ? Round : 1});
        // All the inserts are sent as one batch.
        Database.RunSql(sql);
    }

    // Each test gets a fresh module. Opening its period table is what fills the shared period
    // state.
    rtl::Owned<TDMBerekening> Module{rtl::New<TDMBerekening>()};
};

// Rows is how many period rows to add; Kind and PeriodsPerYear are what loading them should give.
struct TDivisionCase {
    int32_t Rows;
    int32_t Kind;
    int32_t PeriodsPerYear;
};

class PeriodDivisionByRows : public PeriodDivision, public ::testing::WithParamInterface<TDivisionCase> {};

TEST_P(PeriodDivisionByRows, OpeningThePeriodTableDividesTheYearByItsRows)
{
    const TDivisionCase c = GetParam();
    // Only the last row has round 3, so MaxHolidayRound must be the highest round over all rows,
    // not the round of the first row.
    AddPeriods(c.Rows, 3);
    Module->Tbl_Berekening_Periode_Indeling()->Open();
    const TPeriodState& state = PeriodState();
    EXPECT_EQ(state.PeriodDivisionKind, c.Kind);
    EXPECT_EQ(state.DivisionKindCopy, c.Kind);
    EXPECT_EQ(state.PeriodsPerYear, c.PeriodsPerYear);
    EXPECT_EQ(state.PeriodCount, c.Rows);
    EXPECT_EQ(state.AdministrationYear, 2013);  // the last row of the version table
    EXPECT_EQ(state.MaxHolidayRound, 3);
    ASSERT_NE(state.PayrollPeriods, nullptr);
    ASSERT_EQ(state.PayrollPeriods->Count(), c.Rows);
    // Periods are indexed from zero. With 12 rows, index 11 is number 12 and begins 12/31/2012 +
    // 12, which is 12 January 2013.
    TPeriode* last = state.PayrollPeriods->Periode(c.Rows - 1);
    EXPECT_EQ(last->Number(), c.Rows);
    EXPECT_EQ(last->BeginDate(), rtl::EncodeDate(2012, 12, 31) + c.Rows);
    // Index 1 is row 2, the last 'T' row; index 2 is row 3, the first 'F' row.
    EXPECT_TRUE(state.PayrollPeriods->Periode(1)->Calculated());
    EXPECT_FALSE(state.PayrollPeriods->Periode(2)->Calculated());
    // The weeks load together with the payroll periods, and none of them count as calculated.
    ASSERT_NE(state.WeekPeriods, nullptr);
    ASSERT_EQ(state.WeekPeriods->Count(), 3);
    EXPECT_EQ(state.WeekPeriods->Periode(2)->EndDate(), rtl::EncodeDate(2013, 1, 20));
    EXPECT_FALSE(state.WeekPeriods->Periode(0)->Calculated());
}

// 12 rows give kind 4; 13 and 14 give kind 5 with 13 periods per year; 52 and 53 give kind 7 with
// 52; 365 gives kind 8. Each case is named by its row count.
INSTANTIATE_TEST_SUITE_P(Rows, PeriodDivisionByRows,
                         ::testing::Values(TDivisionCase{12, 4, 12}, TDivisionCase{13, 5, 13}, TDivisionCase{14, 5, 13},
                                           TDivisionCase{52, 7, 52}, TDivisionCase{53, 7, 52},
                                           TDivisionCase{365, 8, 365}),
                         [](const auto& Info) { return std::to_string(Info.param.Rows); });

// Any count up to 14 except 12, including zero, gives kind 5. 15 already gives kind 7. At 54, kind
// 8 has as many periods per year as there are rows.
TEST(PeriodDivisionRule, EdgesOfTheRowCounts)
{
    for (int32_t rows : {0, 1, 11, 14})
        EXPECT_EQ(PeriodDivisionForRows(rows).Kind, 5) << rows;
    EXPECT_EQ(PeriodDivisionForRows(15).Kind, 7);
    EXPECT_EQ(PeriodDivisionForRows(54).Kind, 8);
    EXPECT_EQ(PeriodDivisionForRows(54).PeriodsPerYear, 54);
}

TEST_F(PeriodDivision, ReopeningThePeriodTableKeepsThePeriodsLoaded)
{
    AddPeriods(12);
    TUniKvTable* table = Module->Tbl_Berekening_Periode_Indeling();
    table->Open();
    TPeriodes* loaded = PeriodState().PayrollPeriods;
    table->Close();
    // Rows 11 and 12 go while the table is closed, so the next Open would read only 10.
    Database.RunSql("delete from TBL_BEREKENING_PERIODE_INDELING where PI_PERIODENUMMER > 10;");
    table->Open();
    // The same object, with 12 periods and kind 4: periods already in the shared state are not
    // loaded again.
    EXPECT_EQ(PeriodState().PayrollPeriods, loaded);
    EXPECT_EQ(PeriodState().PayrollPeriods->Count(), 12);
    EXPECT_EQ(PeriodState().PeriodDivisionKind, 4);
    // A second module leaves them too.
    rtl::Owned<TDMBerekening> second(rtl::New<TDMBerekening>());
    second->LoadPeriods();
    EXPECT_EQ(PeriodState().PayrollPeriods, loaded);
    // The handler is back after loading: a fresh state loads again.
    ResetPeriodState();
    table->Close();
    table->Open();
    EXPECT_EQ(PeriodState().PayrollPeriods->Count(), 10);
    EXPECT_EQ(PeriodState().PeriodDivisionKind, 5);
}

TEST_F(PeriodDivision, LoadPeriodsOpensTheTablesItNeeds)
{
    AddPeriods(13);
    Module->LoadPeriods();
    EXPECT_TRUE(Module->Tbl_Berekening_Periode_Indeling()->Active());
    EXPECT_TRUE(Module->Tbl_Admin_Periode_Indeling()->Active());
    EXPECT_EQ(PeriodState().PayrollPeriods->Count(), 13);
    // AddPeriods left every round at its default of 1.
    EXPECT_EQ(PeriodState().MaxHolidayRound, 1);
    Module->CloseTables();
    EXPECT_FALSE(Module->Tbl_Berekening_Periode_Indeling()->Active());
    EXPECT_FALSE(Module->Tbl_Weken()->Active());
}

TEST_F(PeriodDivision, CalculatedTexts)
{
    AddPeriods(3);
    TUniKvTable* table = Module->Tbl_Berekening_Periode_Indeling();
    table->Open();
    std::vector<std::string> texts;
    for (table->First(); !table->Eof(); table->Next())
        texts.push_back(table->FieldByName("Berekend")->AsString());
    // 'T' rows read "Berekend", the 'F' row reads "Niet".
    EXPECT_EQ(texts, (std::vector<std::string>{"Berekend", "Berekend", "Niet"}));

    rtl::Owned<TUniKvTable> premiums(rtl::New<TUniKvTable>());
    premiums->SetDatabaseName(DefaultDatabaseName);
    premiums->SetTableName("TBL_FINANCE_PREMIE_DESC");
    Database.RunSql("insert into TBL_FINANCE_PREMIE_DESC (FD_ID, FD_AFDRACHTINSTANTIE_ID) values (1, 1);"
                    "insert into TBL_FINANCE_PREMIE_DESC (FD_ID, FD_AFDRACHTINSTANTIE_ID) values (2, 2);"
                    "insert into TBL_FINANCE_PREMIE_DESC (FD_ID, FD_AFDRACHTINSTANTIE_ID) values (3, 3);");
    // The calculated field has to exist before Open for the handler to fill it. Institution ids 1
    // and 2 get texts; id 3 stays empty.
    AddCalculatedTextFields(premiums.Get(), {"InstantieOmschrijving"});
    premiums->OnCalcFields = TDMBerekening::QryIncomeTaxCalcFields;
    premiums->Open();
    texts.clear();
    for (premiums->First(); !premiums->Eof(); premiums->Next())
        texts.push_back(premiums->FieldByName("InstantieOmschrijving")->AsString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Uitvoering", "Pensioen", ""}));
}

}  // namespace
