// The wage reports' data module on a seeded payroll database: an NL employer,
// two employees with evaluated tax periods of wage period 5 whose report trees
// hold a listed group "Taxes" and a simple group "Person".
#include "dm_WageReports.h"
#include "WagePayslipDatabase.h"

#include "AlgDatabase.h"
#include "FbDataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "Report.h"
#include "UniKv.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class WageReportsModule : public ::testing::Test {
protected:
    WageReportsModule()
    {
        database.RunSql(
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_SOORT_LONER) "
            "  values (102, 1002, 1);"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (101, 1001, 'Zwart');"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (102, 1002, 'Aalders');"
            "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (20, 101, 2026);"
            "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (21, 102, 2026);"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (1, 20, 5, 101, 'T');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (2, 21, 5, 102, 'T');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'RDD', 5, 'Brutoloon');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'RDD', 6, 'Loonheffing');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
            "  values (70, 'Loonstrook', 60, 'TdmWageReports');"
            "insert into TBL_KORVANE (KV_ID, KV_LNSTRK_OPTIES) values (1, 0);"
            "update TBL_RELATIONS set REL_NAME_ID = 501 where REL_ID = 101;"
            "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, REL_NAME_ID) values (102, 13, 502);"
            "insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_FIRSTNAME, CN_MORE_ID) values (501, 'Zwart', 'A', 1001);"
            "insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_FIRSTNAME, CN_MORE_ID) values (502, 'Aalders', 'B', 1002);"
            "insert into TBL_ADR_CITY (AW_ID, AW_ZIPCODE) values (601, '9999');"
            "insert into TBL_ADR_CITY (AW_ID, AW_ZIPCODE) values (602, '1000');"
            "insert into TBL_ADRES_CONTACT (AC_ID, AC_AW_ID, AC_NAME_ID, AC_KIND_ID) values (701, 601, 101, 1);"
            "insert into TBL_ADRES_CONTACT (AC_ID, AC_AW_ID, AC_NAME_ID, AC_KIND_ID) values (702, 602, 102, 1);");
        StoreReportTree(1, PayslipReportTree("1000", "-300", 1001).Get());
        StoreReportTree(2, PayslipReportTree("2000", "-600", 1002).Get());
    }

    static rtl::Owned<TdmWageReports> Module(int32_t ToValue)
    {
        rtl::Owned<TdmWageReports> module(rtl::New<TdmWageReports>());
        module->ReportId = 70;
        module->Kind = 60;
        module->ToValue = ToValue;
        module->PeriodNumber = 5;
        return module;
    }
    rtl::Owned<TdmWageReports> Run(int32_t ToValue = 0)
    {
        auto module = Module(ToValue);
        module->Setup();
        return module;
    }

    static std::vector<std::string> Column(TdmWageReports& Module, const std::string& DataSet,
                                           const std::string& Field)
    {
        db::TDataSet* set = Module.DataSetNamed(DataSet);
        std::vector<std::string> values;
        if (!set)
            return values;
        for (set->First(); !set->Eof(); set->Next())
            values.push_back(set->FieldByName(Field)->AsString());
        return values;
    }

    TPayrollTestDatabase database{
        {TPayrollTestDatabase::Schema, "payroll/model/calculation/tests/data/tax-options.sql"}};
};

}  // namespace

// The listed group in tree order by tax year and order id, invisible rows
// left out, codes replaced by their texts, the aggregate over both employees;
// the simple group one row per tax period.
TEST_F(WageReportsModule, ListedAndSimpleGroupsOfTwoEmployees)
{
    auto module = Run();
    EXPECT_FALSE(module->Aborted);
    EXPECT_EQ(module->FilterPeriod, 5);
    EXPECT_EQ(module->PeriodFrom, 5);
    EXPECT_NE(module->DataSetNamed("TTaxPeriod"), nullptr);
    EXPECT_EQ(Column(*module, "Taxes_Horizontal", "Amount"),
              (std::vector<std::string>{"1000", "-300", "2000", "-600"}));
    EXPECT_EQ(Column(*module, "Taxes_Horizontal", "_DescriptionId"),
              (std::vector<std::string>{"Brutoloon", "Loonheffing", "Brutoloon", "Loonheffing"}));
    EXPECT_EQ(Column(*module, "Taxes_Horizontal_Aggregates", "Amount"), (std::vector<std::string>{"2100"}));
    EXPECT_EQ(Column(*module, "Person_Horizontal", "Number"), (std::vector<std::string>{"1001", "1002"}));
    // The report sees the datasets under their names.
    report::TReport* report = module->frxReport();
    std::vector<std::string> published;
    for (int32_t i = 0; i < report->DataSetCount(); ++i)
        if (report->DataSet(i))
            published.push_back(report->DataSetName(i));
    for (const char* name : {"TTaxPeriod", "Taxes_Horizontal", "Taxes_Horizontal_Aggregates", "Person_Horizontal",
                             "EmployeeHourSpecification", "BankAccountsData", "WageHystoricData"})
        EXPECT_NE(std::find(published.begin(), published.end(), name), published.end()) << name;
    module->Finish();
}

// An employer whose country code the library does not know gets neither
// country's datasets and the run goes on; an employer row that cannot be read
// is a database error that reaches the caller, never a payslip without the
// country's datasets.
TEST_F(WageReportsModule, TheEmployersCountryDecidesAndAFailedReadReachesTheCaller)
{
    auto published = [](TdmWageReports& Module, const char* Name) {
        report::TReport* report = Module.frxReport();
        for (int32_t i = 0; i < report->DataSetCount(); ++i)
            if (report->DataSet(i) && report->DataSetName(i) == Name)
                return true;
        return false;
    };
    {
        auto module = Run();
        EXPECT_TRUE(published(*module, "EmployeeHourSpecification"));
        module->Finish();
    }
    database.RunSql("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'DE'");
    {
        auto module = Run();
        EXPECT_FALSE(published(*module, "EmployeeHourSpecification"));
        EXPECT_EQ(Column(*module, "Taxes_Horizontal", "Amount"),
                  (std::vector<std::string>{"1000", "-300", "2000", "-600"}));
        module->Finish();
    }
    // The hour specification reads no wage data: the employer's country is the
    // first thing it reads of the employer.
    database.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
                    "  values (71, 'Urenspecificatie per werknemer', 60, 'TdmWageReports');"
                    "alter table TBL_WERKGEVER_NAW drop WG_KODE_LAND");
    for (int call = 0; call < 2; ++call) {
        auto module = Module(0);
        module->ReportId = 71;
        EXPECT_THROW(module->Setup(), db::EDatabaseError) << call;
    }
}

// The employer's order options decide the order of the employees' rows.
TEST_F(WageReportsModule, TheOrderOptionsOrderTheEmployees)
{
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {0x20, {"1000", "-300", "2000", "-600"}},
        {0x40, {"2000", "-600", "1000", "-300"}},
        {0x80, {"2000", "-600", "1000", "-300"}},
    };
    for (const auto& [options, amounts] : cases) {
        database.RunSql("update TBL_KORVANE set KV_LNSTRK_OPTIES = " + std::to_string(options));
        auto module = Run();
        EXPECT_EQ(Column(*module, "Taxes_Horizontal", "Amount"), amounts) << options;
    }
}

// Escape in the progress window cancels the run: no result datasets.
TEST_F(WageReportsModule, EscapeCancelsTheRun)
{
    TdmWageReports::LoadDataWindow().Show = [](const std::string&, const std::string&) { return true; };
    auto module = Run();
    TdmWageReports::LoadDataWindow().Show = nullptr;
    EXPECT_TRUE(module->Aborted);
    EXPECT_EQ(module->DataSetNamed("Taxes_Horizontal"), nullptr);
}

// Whatever the catalogue's WFD_TO hands over as ToValue (0 from most rows,
// 1 from the PDF export, anything a row holds), the run prepares the data.
TEST_F(WageReportsModule, EveryToValuePreparesTheData)
{
    for (int32_t toValue : {0, 1, 2, -1}) {
        auto module = Run(toValue);
        EXPECT_EQ(module->CachedReport, module->frxReport()) << toValue;
        EXPECT_EQ(Column(*module, "Taxes_Horizontal", "Amount"),
                  (std::vector<std::string>{"1000", "-300", "2000", "-600"}))
            << toValue;
        module->Finish();
    }
}
