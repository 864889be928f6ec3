// The per-period readers of loans, advances, company cars and waged
// allowances against a payroll database.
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

#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;
using Rows = std::vector<std::string>;

const TReaderPeriod May{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};


const rtl::ClassInfo& Served()
{
    return TkelOrderedItem::StaticClass();
}

TEST(PeriodMoneyReaderTexts, CarsLookModelAndOwnershipUpByTheCarsKey)
{
    const TSqlLines lines = EmployeeTaxCarSql(May, "101");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    EXPECT_NE(text.find("  \"Car\" || EC_EMPLOYEE_ID as SerializationName,   \n  EmpCar.EC_ID as ID,\n"
                        "  \"Car\" || EC_ID as Name,\n5 as Period,\n"),
              std::string::npos);
    EXPECT_NE(text.find("  (Car.CAR_BRAND = BrandDesc.DS_VALUE and \n"), std::string::npos);
    EXPECT_NE(text.find("  (Car.CAR_ID = ModelDesc.DS_VALUE and \n"), std::string::npos);
    EXPECT_NE(text.find("  (Car.CAR_ID = OwnerShipDesc.DS_VALUE and \n"), std::string::npos);
    EXPECT_NE(text.find(" and \n(EmpCar.EC_EMPLOYEE_ID in (101))\norder by\n  1\n"), std::string::npos);
}

TEST(PeriodMoneyReaderTexts, CorrectionAllowances)
{
    std::string text;
    for (const std::string& line : CorrectionAllowanceSql("101,102"))
        text += line + "\n";
    EXPECT_EQ(text,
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

class PeriodMoneyReaders : public ::testing::Test {
protected:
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
            "  values (83, 102, 6, 2, 15);");
    }

    TPayrollTestDatabase FDatabase;
};

TEST_F(PeriodMoneyReaders, TwoLoansOfOneEmployeeAreBothKept)
{
    Owned<TkelClassReaderDataSetItem> loans(TEmployeeLoanDataReader(Served()).ReadPeriod(May, "101,102"));
    EXPECT_EQ(ReaderRecords(loans->DataSet(), {"Loans", "SerializationId", "SerializationName", "Name", "LoanValue"}),
              (Rows{"101|1|Loan1|Loan1|250", "101|2|Loan2|Loan2|100"}));
    Owned<TkelClassReaderDataSetItem> advances(TEmployeeAdvanceDataReader(Served()).ReadPeriod(May, ""));
    EXPECT_EQ(ReaderRecords(advances->DataSet(), {"Advances", "SerializationName", "ID", "Name", "AdvanceValue",
                                            "WageRoundToAdvance"}),
              (Rows{"102|Advance102|7|Advance7|300|T"}));
}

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
    for (db::TField* field : *data->Fields())
        privateUse += rtl::SameText(field->FieldName(), "IsPrivateUse") ? 1 : 0;
    // The query layer names the second column of the same name apart
    // (ISPRIVATEUSE_1, no property); IsPrivateUse holds the first one's value.
    EXPECT_EQ(privateUse, 1);
    EXPECT_NE(data->FindField("ISPRIVATEUSE_1"), nullptr);
    EXPECT_EQ(ReaderRecords(data, {"Cars", "SerializationName", "Name", "Period", "IsPrivateUse", "Brand", "Model",
                             "OwnerShip"}),
              (Rows{"101|Car101|Car71|5|T|Merk|Kombi|Lease", "102|Car102|Car72|5|F|Merk|Sedan|null"}));
}

TEST_F(PeriodMoneyReaders, WagedAllowancesOfKindTwoAreDeductions)
{
    Owned<TkelClassReaderDataSetItem> waged(TEmployeeWagedAllowancesDataReader(Served()).ReadPeriod(May, "101"));
    EXPECT_EQ(ReaderRecords(waged->DataSet(), {"WagedAllowances", "SerializationName", "AllowanceKind",
                                         "AllowanceDeduction", "Description"}),
              (Rows{"101|WagedAllowances81|1|F|Reiskosten", "101|WagedAllowances82|2|T|Inhouding"}));
}

}  // namespace
