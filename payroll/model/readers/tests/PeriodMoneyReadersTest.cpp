// The per-period readers of loans, advances, company cars, waged allowances,
// net components and hour wages against a payroll database.
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "ReaderRecords.h"
#include "tests/PayrollTestDatabase.h"
#include "un_PeriodMoneyReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;
using Rows = std::vector<std::string>;

// The period every fixture test reads, with number 5 in its first two fields. The generated SQL
// inlines this as "5 as Period", and the seeded rows below carry 5 in their period columns (6 for
// the rows that must be left out).
const TReaderPeriod May{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};


// Every reader in these tests is constructed with TkelOrderedItem's class info. Keeping it in one
// function makes all tests pass the same one.
const rtl::ClassInfo& Served()
{
    return TkelOrderedItem::StaticClass();
}

// Checks fragments rather than the whole text. The brand description joins on the car's brand
// column, but the model and ownership descriptions both join on the car's own id, and the employee
// filter comes after the join conditions.
TEST(PeriodMoneyReaderTexts, CarsLookModelAndOwnershipUpByTheCarsKey)
{
    const std::string text = SqlText(EmployeeTaxCarSql(May, "101"));
    // SerializationName is built from the employee id and Name from the employee-car row id. For
    // the seeded row 71 of employee 101 this gives Car101 and Car71, as
    // CarsOfThePeriodWithOneIsPrivateUseField expects.
    EXPECT_NE(text.find("  \"Car\" || EC_EMPLOYEE_ID as SerializationName,   \n  EmpCar.EC_ID as ID,\n"
                        "  EmpCar.EC_EMPLOYEE_ID as Employee,\n  \"Car\" || EC_ID as Name,\n5 as Period,\n"),
              std::string::npos);
    EXPECT_NE(text.find("  (Car.CAR_BRAND = BrandDesc.DS_VALUE and \n"), std::string::npos);
    EXPECT_NE(text.find("  (Car.CAR_ID = ModelDesc.DS_VALUE and \n"), std::string::npos);
    EXPECT_NE(text.find("  (Car.CAR_ID = OwnerShipDesc.DS_VALUE and \n"), std::string::npos);
    // The id list is appended verbatim inside "in (...)", joined by " and ", and the rows are
    // ordered by the first column.
    EXPECT_NE(text.find(" and \n(EmpCar.EC_EMPLOYEE_ID in (101))\norder by\n  1\n"), std::string::npos);
}

// CorrectionAllowanceSql takes no period: the period stays a :Period parameter, while the car and
// hour-wage selects inline the period number. Account is a constant -1, EmployeeAllowanceType a
// constant 2, and both CorrectionPeriod and ChargeIntoPeriod come from the same column. The
// employee filter uses an upper-case " AND ".
TEST(PeriodMoneyReaderTexts, CorrectionAllowances)
{
    EXPECT_EQ(SqlText(CorrectionAllowanceSql("101,102")),
              "select\n"
              "  CV_REL_ID as CorrectionAllowances,\n"
              "  CV_ID as SerializationId,\n"
              "  \"CorrectionAllowance\" || CV_ID as SerializationName,\n"
              "  CV_ID as ID,\n"
              "  CV_REL_ID as Employee,\n"
              "  CV_KODE_VERGOEDING as Allowance,\n"
              "  CV_BEDRAG as DistributionValue,\n"
              "  CV_CHARGED_TO_PROJECT as IsChargedToProject,\n"
              "  CV_PROJECt as Project,\n"
              "  CV_TRANSFER_TO_ACCOUNT as IsTransferredToAccount,\n"
              "  -1 as Account,\n"
              "  CV_PERIODENUMMER as Period,\n"
              "  CV_UNITY as Unity,\n"
              "  CV_AMOUNT as Amount,\n"
              "  CV_CORRECTIEPERIODE as CorrectionPeriod,\n"
              "  CV_CORRECTIEPERIODE as ChargeIntoPeriod,\n"
              "  2 as EmployeeAllowanceType,\n"
              "  CV_ID as OriginalID\n"
              "from\n"
              "  TBL_LOONRUN_COR_VERGOEDINGEN\n"
              "where\n"
              "  (CV_PERIODENUMMER = :Period)\n"
              " AND \n"
              "(CV_REL_ID in (101,102))\n"
              "order by\n"
              "  1\n");
}

TEST(PeriodMoneyReaderTexts, NettoComponentsFourSelects)
{
    // One select per source: advances, loans, then waged allowances of two kinds, in this order.
    const std::vector<TSqlLines> selects = EmployeeNettoComponentsSql("101");
    ASSERT_EQ(selects.size(), 4u);
    // The advance select gives -1 for both SerializationId and ID, a constant 0 cumulative value,
    // and the constant deduction flag "T".
    EXPECT_EQ(SqlText(selects[0]),
              "select\n"
              "Advance.WL_REL_ID as NettoComponents,\n"
              "-1 as SerializationId,\n"
              "\"NettoComponents\" as SerializationName,\n"
              "Advance.WL_REL_ID as Employee,\n"
              "Advance.WL_PERIODE as Period,\n"
              "-1 as ID,\n"
              "Advance.WL_BEDRAG as NettoValue,\n"
              "0 as NettoCumulativeValue,\n"
              "Advance.WL_OMSCHRIJVING as Description,\n"
              "\"T\" as NettoDeduction\n"
              "from\n"
              "  TBL_LOONRUN_VOORSCHOT Advance \n"
              "where Advance.WL_PERIODE = :Period\n"
              " and \n"
              "(Advance.WL_REL_ID in (101))\n"
              "order by\n"
              "  1\n");
    // Unlike the advance select, the loan select takes SerializationId from WL_ID, puts
    // NettoDeduction before Description and has no NettoCumulativeValue column. That is why loan
    // rows read null there in the fixture test.
    EXPECT_EQ(SqlText(selects[1]),
              "select\n"
              "loan.WL_REL_ID as NettoComponents,\n"
              "loan.WL_ID as SerializationId,\n"
              "\"NettoComponents\"  as SerializationName,\n"
              "loan.WL_REL_ID as Employee,\n"
              "loan.WL_PERIODE as Period,\n"
              "-1 as ID,\n"
              "Loan.WL_LENING_BEDRAG as NettoValue,\n"
              "\"F\" as NettoDeduction,\n"
              "Loan.WL_OMSCHRIJVING as Description\n"
              "from\n"
              "  TBL_LOONRUN_LENING loan \n"
              "where loan.WL_PERIODE = :Period\n"
              " and \n"
              "(loan.WL_REL_ID in (101))\n"
              "order by\n"
              "  1\n");
    // Pairs of (NettoDeduction flag, required VG_IS_VERGOEDING_OF_INHOUDING value) for the third
    // and fourth selects.
    const char* const waged[] = {"F", "1", "T", "2"};
    // i = 0 checks selects[2] with "F" and kind 1; i = 1 checks selects[3] with "T" and kind 2.
    // Both keep only calculation code 6.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SqlText(selects[2 + i]),
                  std::string("select\n"
                              "  hulp.PV_REL_ID as NettoComponents,\n"
                              "  -1 as SerializationId,\n"
                              "  \"NettoComponents\" as SerializationName,\n"
                              "  -1 as ID,\n"
                              "  hulp.PV_REL_ID as Employee,\n"
                              "  hulp.PV_PERIODENUMMER as Period,\n"
                              "  hulp.PV_BEDRAG as NettoValue,\n"
                              "  \"") +
                      waged[2 * i] +
                      "\" as NettoDeduction,\n"
                      "  bao.VG_OMSCHRIJVING as Description\n"
                      "from\n"
                      "  TBL_HULP_VERGOEDINGEN Hulp inner join \n"
                      "  TBL_BAO_VERGOEDINGEN bao on \n"
                      "    (hulp.PV_KODE_VERGOEDING = bao.VG_KODE_VERGOEDING \n"
                      "    and bao.VG_KODE_BEREKENING = 6\n"
                      "    and bao.VG_IS_VERGOEDING_OF_INHOUDING = " +
                      waged[2 * i + 1] +
                      ")\n"
                      "where\n"
                      "  (hulp.PV_PERIODENUMMER = :Period)\n"
                      " and \n"
                      "(hulp.PV_REL_ID in (101))\n"
                      "order by\n"
                      "  1\n");
    }
    // With an empty id list none of the four selects carries an employee filter.
    for (const TSqlLines& lines : EmployeeNettoComponentsSql(""))
        EXPECT_EQ(SqlText(lines).find(" in ("), std::string::npos);
}

// The supplement join matches the period through :Period but the Period column is inlined. A
// supplement applies when it names the function's id or -1. "order by 1,4,11" sorts by the
// relation id, the Employee column (the same value) and then SupplementFunctionId. The left join
// keeps functions without supplements, and since no where precedes the filter, it opens with "
// WHERE ".
TEST(PeriodMoneyReaderTexts, HourWages)
{
    EXPECT_EQ(SqlText(EmployeeHourWagesSql(May, "101,102")),
              "select\n"
              "  func.FC_REL_ID as WageHours,\n"
              "  -1 as SerializationId,\n"
              "  \"WageHours\" as SerializationName,\n"
              "  func.FC_REL_ID as Employee,\n"
              "  func.FC_ID as FunctionId,\n"
              "  func.FC_FUNCTIEKODE as FunctionCode,\n"
              "  func.FL_LOON as HourWage,\n"
              "  funcoms.FO_OMSCHRIJVING as FunctionDescription,\n"
              "  supp.WT_KODE_TOESLAG as SupplementId,\n"
              "  supp.WT_BEDRAG as SupplementValue,\n"
              "  supp.WT_FUNCTIE as SupplementFunctionId,\n"
              "  supp.WT_GEBOUWNUMMER as SupplementProjectId,\n"
              "  suppoms.TU_OMSCHRIJVING as SupplementDescription,\n"
              "  proj.CN_LASTNAME as ProjectDescription,\n"
              "5 as Period,\n"
              "  -1 as ID\n"
              "from\n"
              "  TBL_WERKNEMER_FUNCTIES func inner join \n"
              "   TBL_CAO_FUNKTIE_OMSCHRIJVINGEN funcoms \n"
              "  on func.FC_FUNCTIEKODE = Cast(funcoms.FO_KODE_FUNCTIE as Integer)\n"
              "  left join TBL_HULP_TOESLAGEN supp\n"
              "    inner join TBL_BAO_TOESLAGEN suppoms\n"
              "      on (supp.WT_KODE_TOESLAG = suppoms.TU_KODE_TOESLAG)\n"
              "   on (func.FC_REL_ID = supp.WT_REL_ID and \n"
              "        supp.WT_PERIODENUMMER = :Period and\n"
              "       (func.FC_ID = SUPP.WT_FUNCTIE or SUPP.WT_FUNCTIE = -1))\n"
              "  left join  VW_PROJECTEN proj\n"
              "    on (supp.WT_GEBOUWNUMMER = proj.CN_MORE_ID)\n"
              " WHERE \n"
              "(func.FC_REL_ID in (101,102))\n"
              "order by\n"
              "  1,4,11\n");
}

// Each fixture test starts from the rows inserted in the constructor, since gtest builds a new
// fixture per test.
class PeriodMoneyReaders : public ::testing::Test {
protected:
    // Seeds: loans 1 and 2 of employee 101 in period 5 and loan 3 of 102 in period 6. Correction
    // allowances 91 (period 5) and 92 (period 6) of 102. Advance 7 of 102. Cars 61 and 62, both of
    // brand 3, with descriptions for the brand, both models and ownership of car 61 only. Three
    // employee cars. Allowance codes 1 and 2 of calculation 6 with kinds 1 and 2, and code 3 of
    // calculation 1, with matching TBL_HULP_VERGOEDINGEN rows.
    PeriodMoneyReaders()
    {
        FDatabase.RunSql(
            "insert into TBL_LOONRUN_LENING values (1, 101, 5, 250, 'Fiets');"
            "insert into TBL_LOONRUN_LENING values (2, 101, 5, 100, 'Studie');"
            "insert into TBL_LOONRUN_LENING values (3, 102, 6, 75, 'Later');"
            "insert into TBL_LOONRUN_COR_VERGOEDINGEN (CV_ID, CV_REL_ID, CV_KODE_VERGOEDING, CV_BEDRAG, "
            "  CV_PERIODENUMMER, CV_CORRECTIEPERIODE) values (91, 102, 1, -12.5, 5, 3);"
            "insert into TBL_LOONRUN_COR_VERGOEDINGEN (CV_ID, CV_REL_ID, CV_KODE_VERGOEDING, CV_BEDRAG, "
            "  CV_PERIODENUMMER, CV_CORRECTIEPERIODE) values (92, 102, 1, 10, 6, 5);"
            "insert into TBL_LOONRUN_VOORSCHOT values (7, 102, 5, 300, 'Voorschot', 'T');"
            "insert into TBL_CARS values (61, 3, 35000, 'AB-12-CD', 22);"
            "insert into TBL_CARS values (62, 3, 28000, 'EF-34-GH', 16);"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'CBRAND', 3, 'Merk');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) "
            "  values (2, 'CMODEL', 61, 'Kombi');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) "
            "  values (3, 'CMODEL', 62, 'Sedan');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) "
            "  values (4, 'COWNERSHIP', 61, 'Lease');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) "
            "  values (5, 'COWNERSHIP', 3, 'Eigendom');"
            "insert into TBL_EMPLOYEE_CARS values (71, 101, 61, 'T', 'T', '01/01/2026', null);"
            "insert into TBL_EMPLOYEE_CARS values (72, 102, 62, 'F', 'F', '03/01/2026', '12/30/1899');"
            "insert into TBL_EMPLOYEE_CARS values (73, 103, 62, 'F', 'T', '01/01/2026', '04/30/2026');"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (1, 'Reiskosten', 1, 6, 1);"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (2, 'Inhouding', 2, 6, 1);"
            "insert into TBL_HULP_VERGOEDINGEN (ID, PV_REL_ID, PV_PERIODENUMMER, PV_KODE_VERGOEDING, PV_BEDRAG) "
            "  values (81, 101, 5, 1, 40);"
            "insert into TBL_HULP_VERGOEDINGEN (ID, PV_REL_ID, PV_PERIODENUMMER, PV_KODE_VERGOEDING, PV_BEDRAG) "
            "  values (82, 101, 5, 2, 15);"
            "insert into TBL_HULP_VERGOEDINGEN (ID, PV_REL_ID, PV_PERIODENUMMER, PV_KODE_VERGOEDING, PV_BEDRAG) "
            "  values (83, 102, 6, 2, 15);"
            "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING, VG_OMSCHRIJVING, VG_IS_VERGOEDING_OF_INHOUDING, "
            "  VG_KODE_BEREKENING, VG_KODE_VERMENIGVULDIG) values (3, 'Bruto', 1, 1, 1);"
            "insert into TBL_HULP_VERGOEDINGEN (ID, PV_REL_ID, PV_PERIODENUMMER, PV_KODE_VERGOEDING, PV_BEDRAG) "
            "  values (84, 103, 5, 3, 60);");
    }

    TPayrollTestDatabase FDatabase;
};

// Loans 1 and 2 both belong to 101 and are both kept, named from the loan id. Loan 3 is of period
// 6 and drops out.
TEST_F(PeriodMoneyReaders, TwoLoansOfOneEmployeeAreBothKept)
{
    Owned<TkelClassReaderDataSetItem> loans(TEmployeeLoanDataReader(Served()).ReadPeriod(May, "101,102"));
    EXPECT_EQ(ReaderRecords(loans->DataSet(),
                            {"Loans", "SerializationId", "SerializationName", "ID", "Name", "LoanValue"}),
              (Rows{"101|1|Loan1|1|Loan1|250", "101|2|Loan2|2|Loan2|100"}));
    // An empty id list reads every employee of the period, which is only advance 7.
    // SerializationName is built from the employee (Advance102), Name from the row id (Advance7).
    Owned<TkelClassReaderDataSetItem> advances(TEmployeeAdvanceDataReader(Served()).ReadPeriod(May, ""));
    EXPECT_EQ(ReaderRecords(advances->DataSet(), {"Advances", "SerializationName", "ID", "Name", "AdvanceValue",
                                            "WageRoundToAdvance"}),
              (Rows{"102|Advance102|7|Advance7|300|T"}));
}

// Only 91 is read, since 92 is of period 6. The -1 account and allowance type 2 are the select's
// constants, and 3 comes from CV_CORRECTIEPERIODE.
TEST_F(PeriodMoneyReaders, CorrectionAllowancesOfThePeriod)
{
    Owned<TkelClassReaderDataSetItem> read(TCorrectionAllowanceDataReader(Served()).ReadPeriod(May, "102"));
    EXPECT_EQ(ReaderRecords(read->DataSet(), {"CorrectionAllowances", "SerializationName", "DistributionValue",
                                              "Account", "CorrectionPeriod", "EmployeeAllowanceType"}),
              (Rows{"102|CorrectionAllowance91|-12.5|-1|3|2"}));
}

TEST_F(PeriodMoneyReaders, CarsOfThePeriodWithOneIsPrivateUseField)
{
    Owned<TkelClassReaderDataSetItem> cars(TEmployeeTaxCarDataReader(Served()).ReadPeriod(May, ""));
    db::TDataSet* data = cars->DataSet();
    int32_t privateUse = 0;
    // Counts fields named IsPrivateUse case-insensitively.
    for (db::TField* field : *data->Fields())
        privateUse += rtl::SameText(field->FieldName(), "IsPrivateUse") ? 1 : 0;
    // The query layer names the second column of the same name apart
    // (ISPRIVATEUSE_1, no property); IsPrivateUse holds the first one's value.
    EXPECT_EQ(privateUse, 1);
    EXPECT_NE(data->FindField("ISPRIVATEUSE_1"), nullptr);
    // The model and ownership descriptions are found by car id: 61 has both, while 62 has a model
    // but no COWNERSHIP row, hence null. Employee car 73 of employee 103 does not appear in this
    // period.
    EXPECT_EQ(ReaderRecords(data, {"Cars", "SerializationName", "Employee", "Name", "Period", "IsPrivateUse", "Brand",
                             "Model", "OwnerShip"}),
              (Rows{"101|Car101|101|Car71|5|T|Merk|Kombi|Lease", "102|Car102|102|Car72|5|F|Merk|Sedan|null"}));
}

// Row 81 (code 1, kind 1) reads deduction "F" and row 82 (code 2, kind 2) reads "T". The
// description comes from the allowance code's table.
TEST_F(PeriodMoneyReaders, WagedAllowancesOfKindTwoAreDeductions)
{
    Owned<TkelClassReaderDataSetItem> waged(TEmployeeWagedAllowancesDataReader(Served()).ReadPeriod(May, "101"));
    EXPECT_EQ(ReaderRecords(waged->DataSet(), {"WagedAllowances", "SerializationName", "AllowanceKind",
                                         "AllowanceDeduction", "Description"}),
              (Rows{"101|WagedAllowances81|1|F|Reiskosten", "101|WagedAllowances82|2|T|Inhouding"}));
}

TEST_F(PeriodMoneyReaders, NettoComponentsOfAdvancesLoansAndNetAllowancesNumberedInSelectOrder)
{
    // The empty id list reads all employees of period 5.
    Owned<TkelClassReaderDataSetItem> read(TEmployeeNettoComponentsDataReader(Served()).ReadPeriod(May, ""));
    db::TDataSet* data = read->DataSet();
    // The selects give -1 or the loan id, yet the combined rows are renumbered 1 to 5 in
    // SerializationId, SerializationName and ID, in select order.
    EXPECT_EQ(ReaderRecords(data, {"SerializationId", "SerializationName", "ID"}),
              (Rows{"1|NettoComponents1|1", "2|NettoComponents2|2", "3|NettoComponents3|3", "4|NettoComponents4|4",
                    "5|NettoComponents5|5"}));
    // The advance, the two loans (in either order), the net allowance and
    // the net deduction; the gross allowance of employee 103 and the
    // allowances of period 6 are left out. Only the advance has a cumulative
    // value.
    Rows rows = ReaderRecords(data, {"NettoComponents", "Employee", "Period", "NettoValue", "NettoDeduction",
                                     "Description", "NettoCumulativeValue"});
    ASSERT_EQ(rows.size(), 5u);
    // Only the two loan rows (positions 1 and 2) have no fixed order. Sorting them as text puts
    // "…|100|…" before "…|250|…".
    std::sort(rows.begin() + 1, rows.begin() + 3);
    EXPECT_EQ(rows, (Rows{"102|102|5|300|T|Voorschot|0", "101|101|5|100|F|Studie|null", "101|101|5|250|F|Fiets|null",
                          "101|101|5|40|F|Reiskosten|null", "101|101|5|15|T|Inhouding|null"}));

    // With id 102 only its advance is read, and numbering starts again at 1.
    Owned<TkelClassReaderDataSetItem> one(TEmployeeNettoComponentsDataReader(Served()).ReadPeriod(May, "102"));
    EXPECT_EQ(ReaderRecords(one->DataSet(), {"SerializationName", "NettoValue", "NettoDeduction"}),
              (Rows{"NettoComponents1|300|T"}));
}

// The third of the four selects fails: the rows of the first two are freed
// with the error.
TEST_F(PeriodMoneyReaders, NettoComponentsFailWholeWhenALaterSelectFails)
{
    FDatabase.RunSql("drop table TBL_HULP_VERGOEDINGEN;");
    // The failure is expected to escape ReadPeriod itself, so no half-filled item is returned.
    EXPECT_ANY_THROW(TEmployeeNettoComponentsDataReader(Served()).ReadPeriod(May, ""));
}

// Employee 101 has functions 31 and 32, employee 102 function 33. Supplements
// of period 5: one for function -1 (every function of 101, on project 900),
// one for function 32; a supplement of period 6 and one naming another
// employee's function do not apply.
TEST(HourWagesReader, SupplementsOfThePeriodOnTheirFunctions)
{
    // A database of its own, without the fixture's seed rows.
    TPayrollTestDatabase database;
    // Function descriptions are keyed by text codes '10' and '20' and are reached through the
    // select's integer cast. A supplement row gives id, employee, period, function, supplement
    // code, value and project, as the expected rows show. Supplement 1, for example, is employee
    // 101, period 5, function -1, code 1, value 2.5, project 900.
    database.RunSql(
        "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FL_LOON) values (31, 101, 10, 15.5);"
        "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FL_LOON) values (32, 101, 20, 18);"
        "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE, FL_LOON) values (33, 102, 10, 14);"
        "insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING) values ('10', 'Timmerman');"
        "insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING) values ('20', 'Metselaar');"
        "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_OMSCHRIJVING) values (1, 'Vuil werk');"
        "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG, TU_OMSCHRIJVING) values (2, 'Hoogte');"
        "insert into TBL_PROJECTEN values (900, 'Br\xfc" "cke');"
        "insert into TBL_HULP_TOESLAGEN values (1, 101, 5, -1, 1, 2.5, 900);"
        "insert into TBL_HULP_TOESLAGEN values (2, 101, 5, 32, 2, 1.25, null);"
        "insert into TBL_HULP_TOESLAGEN values (3, 101, 6, -1, 2, 9, null);"
        "insert into TBL_HULP_TOESLAGEN values (4, 102, 5, 31, 2, 3, null);");
    Owned<TkelClassReaderDataSetItem> read(TEmployeeHourWagesDataReader(Served()).ReadPeriod(May, ""));
    db::TDataSet* data = read->DataSet();
    // As with the net components, the rows are renumbered 1 to 4 in result order.
    EXPECT_EQ(ReaderRecords(data, {"SerializationId", "SerializationName", "ID"}),
              (Rows{"1|WageHours1|1", "2|WageHours2|2", "3|WageHours3|3", "4|WageHours4|4"}));
    // Supplement 1 (function -1) joins both functions of 101, and supplement 2 joins only function
    // 32, giving three rows for 101. Supplement 4 names function 31, which is not 102's, so
    // function 33 keeps a single row with null supplement columns through the left join.
    EXPECT_EQ(Sorted(ReaderRecords(data, {"WageHours", "Employee", "FunctionId", "FunctionCode", "HourWage",
                                          "FunctionDescription", "SupplementId", "SupplementValue",
                                          "SupplementFunctionId", "SupplementProjectId", "SupplementDescription",
                                          "ProjectDescription", "Period"})),
              (Rows{"101|101|31|10|15.5|Timmerman|1|2.5|-1|900|Vuil werk|Br\xfc" "cke|5",
                    "101|101|32|20|18|Metselaar|1|2.5|-1|900|Vuil werk|Br\xfc" "cke|5",
                    "101|101|32|20|18|Metselaar|2|1.25|32|null|Hoogte|null|5",
                    "102|102|33|10|14|Timmerman|null|null|null|null|null|null|5"}));
    // Ordered by employee and then the supplement's function (-1 first).
    EXPECT_EQ(ReaderRecords(data, {"Employee", "SupplementFunctionId"}),
              (Rows{"101|-1", "101|-1", "101|32", "102|null"}));

    // In period 6 only supplement 3 applies. Its function is -1, so both functions of 101 get
    // value 9, and the inlined Period column reads 6.
    const TReaderPeriod june{6, 6, rtl::EncodeDate(2026, 6, 1), rtl::EncodeDate(2026, 6, 30)};
    Owned<TkelClassReaderDataSetItem> juneRead(TEmployeeHourWagesDataReader(Served()).ReadPeriod(june, "101"));
    EXPECT_EQ(Sorted(ReaderRecords(juneRead->DataSet(), {"FunctionId", "SupplementValue", "Period"})),
              (Rows{"31|9|6", "32|9|6"}));
}

}  // namespace
