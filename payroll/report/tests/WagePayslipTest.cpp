// The payslip of the seeded database (tests/data/wage-payslip.sql) run the way
// the report overview runs it: wage period 1, both employees, a PDF into a
// stream; and the payslip's side data read for one employee.
#include "WagePayslipDatabase.h"

#include "AlgFunc.h"

#include "dm_WageReports.h"

#include "Fields.h"
#include "MemDataSet.h"
#include "KvMemTable.h"
#include "MessageSeam.h"
#include "Report.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class WagePayslip : public ::testing::Test {
protected:
    // The positions of Texts in Text (npos when missing).
    static std::vector<size_t> Positions(const std::string& Text, const std::vector<std::string>& Texts)
    {
        std::vector<size_t> positions;
        for (const std::string& text : Texts)
            positions.push_back(Text.find(text));
        return positions;
    }

    static std::string Line(const std::string& Text, const std::string& Start)
    {
        const size_t at = Text.find(Start);
        if (at == std::string::npos)
            return "";
        return Text.substr(at, Text.find('\n', at) - at);
    }

    TWagePayslipDatabase database;
    // What the run would have shown the user (a run shows nothing here).
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope shown{[this](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); }};
};

}  // namespace

// Names, texts in place of the codes and amounts in row order; the invisible
// row and the other period are left out; the sum and the transfers follow.
TEST_F(WagePayslip, PeriodOneOfBothEmployeesAsPdf)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    database.RunSql("update TBL_KORVANE set KV_LNSTRK_OPTIES = 32");  // by employee number
    const std::string text = RunPayslipPdf({1}, "1001,1002");
    size_t from = 0;
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Zwart", "Brutoloon"}, {"Zwart", "Loonbelasting"}, {"Aalders-Ærø", "Brutoloon"}, {"Aalders-Ærø", "Loonbelasting"}};
    const std::vector<std::string> amounts = {"1000", "-300", "2000", "-600"};
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t at = text.find("Regel " + rows[i].first, from);
        ASSERT_NE(at, std::string::npos) << i << "\n" << text;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_NE(line.find(rows[i].second), std::string::npos) << line;
        EXPECT_NE(line.find(amounts[i]), std::string::npos) << line;
        from = at + 1;
    }
    EXPECT_EQ(text.find("Regel", from), std::string::npos) << "the invisible row is printed:\n" << text;
    EXPECT_EQ(text.find("1050"), std::string::npos) << "period 2 is printed:\n" << text;
    EXPECT_NE(Line(text, "Totaal").find("2100"), std::string::npos) << text;
    EXPECT_NE(Line(text, "Overboeking NL01RABO0123456789").find("Rabobank"), std::string::npos) << text;
    EXPECT_NE(text.find("Overboeking NL02RABO0987654321"), std::string::npos) << text;
    EXPECT_EQ(text.find("Loon februari"), std::string::npos) << text;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The overview's district and department selections on the schema's tables:
// a district takes every employee assigned to it during the ticked period
// (January 2026), an open end being null or 12/30/1899 and an assignment
// since 2025 counting; a department takes its employees; both together their
// common employees. A selection of nobody prints no payslip line.
TEST_F(WagePayslip, DistrictAndDepartmentSelections)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    database.RunSql(
        "update TBL_WORKFLOW_DESC set WFD_FILTER = 'WNM=CN_MORE_ID' || ascii_char(13) || ascii_char(10) || "
        "'RAY=WR_RAYON' || ascii_char(13) || ascii_char(10) || 'AFD=WA_AFDELING_ID' where WFD_ID = 70;"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON, WR_WERKNEMER, WR_FROM, WR_UNTIL) "
        "  values (101, 'N', 1001, '03/01/2025', null);"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON, WR_WERKNEMER, WR_FROM, WR_UNTIL) "
        "  values (102, 'N', 1002, '01/15/2026', '12/30/1899');"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON, WR_WERKNEMER, WR_FROM, WR_UNTIL) "
        "  values (102, 'Z', 1002, '01/01/2024', '12/31/2025');"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON, WR_WERKNEMER, WR_FROM, WR_UNTIL) "
        "  values (101, 'O', 1001, '02/01/2026', null);"
        "insert into TBL_WERKNEMER_AFDELING (WA_REL_ID, WA_AFDELING_ID) values (101, 5);"
        "insert into TBL_WERKNEMER_AFDELING (WA_REL_ID, WA_AFDELING_ID) values (102, 6);");
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Filters;
        bool Zwart, Aalders;
    };
    const Case cases[] = {
        {"district N: since 2025 and open ends", {{"RAY", "N"}}, true, true},
        {"district Z ended before the period", {{"RAY", "Z"}}, false, false},
        {"district O starts after the period", {{"RAY", "O"}}, false, false},
        {"department 5", {{"AFD", "5"}}, true, false},
        {"department 6 and district N", {{"AFD", "6"}, {"RAY", "N"}}, false, true},
        {"number 1001 within district N", {{"WNM", "1001"}, {"RAY", "N"}}, true, false},
    };
    for (const Case& c : cases) {
        const std::string text = PdfText(RunPayslipPdfDocument({1}, c.Filters));
        EXPECT_EQ(text.find("Regel Zwart") != std::string::npos, c.Zwart) << c.Name << "\n" << text;
        EXPECT_EQ(text.find("Regel Aalders-Ærø") != std::string::npos, c.Aalders) << c.Name << "\n" << text;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The employer's payslip options order the employees: by number, by name,
// by search name or by zip code; the first option set wins.
TEST_F(WagePayslip, TheOrderOptionsOrderThePdf)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::pair<int32_t, const char*> cases[] = {
        {0x20, "Zwart"}, {0x40, "Aalders-Ærø"}, {0x80000, "Aalders-Ærø"}, {0x80, "Aalders-Ærø"}, {0x20 | 0x40, "Zwart"},
    };
    for (const auto& [options, first] : cases) {
        database.RunSql("update TBL_KORVANE set KV_LNSTRK_OPTIES = " + std::to_string(options));
        const std::string text = RunPayslipPdf({1}, "1001,1002");
        const std::vector<size_t> at = Positions(text, {"Regel Zwart", "Regel Aalders-Ærø"});
        ASSERT_NE(at[0], std::string::npos) << text;
        ASSERT_NE(at[1], std::string::npos) << text;
        EXPECT_EQ(at[0] < at[1], std::string(first) == "Zwart") << "options " << options << "\n" << text;
    }
}

// One employee selected: only that employee's rows, sum and transfer.
TEST_F(WagePayslip, OneSelectedEmployee)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text = RunPayslipPdf({1}, "1002");
    EXPECT_NE(text.find("Regel Aalders-Ærø"), std::string::npos) << text;
    EXPECT_EQ(text.find("Regel Zwart"), std::string::npos) << text;
    EXPECT_NE(Line(text, "Totaal").find("1400"), std::string::npos) << text;
    EXPECT_EQ(text.find("NL01RABO0123456789"), std::string::npos) << text;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

namespace {

class WagePayslipSideData : public ::testing::Test {
protected:
    WagePayslipSideData()
    {
        module->SampleMode = true;  // the hour breakdown without an overview option
    }

    TWagePayslipDatabase database{false};
    rtl::Owned<TdmWageReports> module{rtl::New<TdmWageReports>()};
};

}  // namespace

// The seeded hours: kind 1 summed, kind 12 negative, kind 18 left out.
TEST_F(WagePayslipSideData, HourSpecificationOfThePeriod)
{
    ASSERT_EQ(module->LoadWagehourSpecificationOneEmployee(101, 1), 2);
    std::vector<std::pair<int32_t, double>> hours;
    db::TDataSet* query = module->qryEmployeeHourSpecification();
    for (query->First(); !query->Eof(); query->Next())
        hours.emplace_back(query->FieldByName("WH_KIND")->AsInteger(), query->FieldByName("AANTALUUR")->AsFloat());
    ASSERT_EQ(hours.size(), 2u);
    EXPECT_EQ(hours[0].first, 1);
    EXPECT_NEAR(hours[0].second, 10, 1e-6);
    EXPECT_EQ(hours[1].first, 12);
    EXPECT_NEAR(hours[1].second, -3, 1e-6);
    EXPECT_EQ(module->HourOptions, 0x100);
    EXPECT_EQ(module->LoadWagehourSpecificationOneEmployee(102, 1), 0);  // no specification option
}

// The function of the period with its hourly wage and one line per
// supplement (two supplements and one function: not grouped), those of every
// function (-1) first.
TEST_F(WagePayslipSideData, FunctionsAndSupplements)
{
    ASSERT_EQ(module->LoadEmployeeFunctionsAndSupplements(101, 1), 1);
    db::TDataSet* functions = module->qryEmployeeFunctionsPerPeriod();
    EXPECT_EQ(functions->FieldByName("FUNCTIONDESCRIPTION")->AsString(), "Schoonmaker");
    EXPECT_NEAR(functions->FieldByName("HOURWAGE")->AsFloat(), 15.5, 1e-9);
    std::vector<std::tuple<std::string, double, double>> lines;
    db::TMemDataSet* supplements = module->kbmEmployeeSupplements();
    for (supplements->First(); !supplements->Eof(); supplements->Next())
        lines.emplace_back(supplements->FieldByName("DESCRIPTION")->AsString(),
                           supplements->FieldByName("SUPPLEMENTVALUE")->AsFloat(),
                           supplements->FieldByName("HOURWAGE")->AsFloat());
    EXPECT_EQ(lines, (std::vector<std::tuple<std::string, double, double>>{{"Ploegen", 3, 15.5},
                                                                           {"Ervaringsjaren", 1.5, 15.5}}));
    EXPECT_EQ(module->LoadEmployeeFunctionsAndSupplements(101, 2), 1);
    EXPECT_EQ(module->kbmEmployeeSupplements()->RecordCount(), 0);
}

// Save-as-you-earn hours: earlier periods make the start, the period's own
// rows the plus and the minus; rows on a project are not counted.
TEST_F(WagePayslipSideData, SaveYouEarnHours)
{
    const struct {
        int32_t Employee, Period, Printed;
        double Start, Plus, Min, End;
    } cases[] = {
        {101, 1, 1, 0, 6, -2, 4},
        {101, 2, 1, 4, 4, 0, 8},
        {102, 1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(module->LoadSaveYouEarnData(c.Employee, c.Period), c.Printed) << c.Employee << "/" << c.Period;
        db::TMemDataSet* hours = module->kbmSaveYouEarn();
        ASSERT_EQ(hours->RecordCount(), 1);
        hours->First();
        EXPECT_EQ(hours->FieldByName("EMPLOYEE")->AsInteger(), c.Employee);
        EXPECT_DOUBLE_EQ(hours->FieldByName("SaveYouEarnStart")->AsFloat(), c.Start) << c.Period;
        EXPECT_DOUBLE_EQ(hours->FieldByName("SaveYouEarnPlus")->AsFloat(), c.Plus) << c.Period;
        EXPECT_DOUBLE_EQ(hours->FieldByName("SaveYouEarnMin")->AsFloat(), c.Min) << c.Period;
        EXPECT_DOUBLE_EQ(hours->FieldByName("SaveYouEarnEnd")->AsFloat(), c.End) << c.Period;
    }
}

// A payslip whose bands load each employee's side data through the report
// functions: per tax period the hour breakdown, the functions with their
// supplements and the save-as-you-earn hours, printed by detail bands. 102
// gets a general supplement and one on a project, so its supplements are
// grouped ("Incl. toeslagen", then the project).
TEST_F(WagePayslip, BandsLoadEachEmployeesSideDataThroughTheFunctions)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TSeparatorScope separators;
    AlgSetEnglishSeparators();
    database.RunSql(
        "insert into TBL_PROJECTEN (PR_NUMMER, PR_NAAM) values (900, 'Brug Zuid');"
        "insert into TBL_HULP_TOESLAGEN (ID, WT_REL_ID, WT_PERIODENUMMER, WT_FUNCTIE, WT_KODE_TOESLAG, WT_BEDRAG, "
        "  WT_GEBOUWNUMMER) values (3, 102, 1, 42, 2, 1, 0);"
        "insert into TBL_HULP_TOESLAGEN (ID, WT_REL_ID, WT_PERIODENUMMER, WT_FUNCTIE, WT_KODE_TOESLAG, WT_BEDRAG, "
        "  WT_GEBOUWNUMMER) values (4, 102, 1, 42, 4, 2.25, 900);");
    const std::string definition =
        "<report format=\"1\" name=\"Loonstrook\"><datasets><dataset name=\"TTaxPeriod\"/>"
        "<dataset name=\"EmployeeHourSpecification\"/><dataset name=\"EmployeeSupplementsPerPeriod\"/>"
        "<dataset name=\"SaveYouEarnHours\"/></datasets><page>"
        "<band kind=\"masterdata\" dataset=\"TTaxPeriod\" height=\"6\"><text x=\"0\" y=\"0\" width=\"190\" "
        "height=\"5\">Werknemer [TTaxPeriod.Employee] uren [LoadWagehourSpecificationOneEmployee(TTaxPeriod.Employee, "
        "TTaxPeriod.Period)] functies [LoadEmployeeFunctionsAndSupplements(TTaxPeriod.Employee, TTaxPeriod.Period)] "
        "sparen [LoadSaveYouEarnData(TTaxPeriod.Employee, TTaxPeriod.Period)]</text></band>"
        // An employee without a breakdown leaves the previous one's rows: the filter keeps them out.
        "<band kind=\"detaildata\" dataset=\"EmployeeHourSpecification\" height=\"6\" "
        "filter=\"EmployeeHourSpecification.WH_EMPLOYEE = TTaxPeriod.Employee\"><text x=\"0\" y=\"0\" width=\"190\" "
        "height=\"5\">Uren [TTaxPeriod.Employee] [EmployeeHourSpecification.HOURDESCRIPTION] "
        "[FormatFloat('0.00', EmployeeHourSpecification.AANTALUUR)]</text></band>"
        "<band kind=\"detaildata\" dataset=\"EmployeeSupplementsPerPeriod\" height=\"6\"><text x=\"0\" y=\"0\" "
        "width=\"190\" height=\"5\">Toeslag [EmployeeSupplementsPerPeriod.EMPLOYEE] "
        "[EmployeeSupplementsPerPeriod.DESCRIPTION] uurloon [FormatFloat('0.00', EmployeeSupplementsPerPeriod.HOURWAGE)] bedrag "
        "[FormatFloat('0.00', EmployeeSupplementsPerPeriod.SUPPLEMENTVALUE)]</text></band>"
        "<band kind=\"detaildata\" dataset=\"SaveYouEarnHours\" height=\"6\"><text x=\"0\" y=\"0\" width=\"190\" "
        "height=\"5\">Spaaruren [SaveYouEarnHours.EMPLOYEE] begin [FormatFloat('0.00', SaveYouEarnHours.SaveYouEarnStart)] "
        "plus [FormatFloat('0.00', SaveYouEarnHours.SaveYouEarnPlus)] min [FormatFloat('0.00', SaveYouEarnHours.SaveYouEarnMin)] eind "
        "[FormatFloat('0.00', SaveYouEarnHours.SaveYouEarnEnd)]</text></band>"
        "</page></report>";
    rtl::Owned<TUniKvQuery> update(AlgCreateQuery(DefaultDatabaseName));
    update->SQL()->SetText("update TBL_WORKFLOW_DESC set WFD_REPORT = :R, WFD_PARAMS = :P where WFD_ID = 70");
    update->ParamByName("R")->SetAsBlob(definition);
    update->ParamByName("P")->SetAsMemo("Urenspecificatie afdrukken=TKvRPCheckBox;CHECKED=TRUE");
    update->ExecSQL();

    const std::string text = RunPayslipPdf({1}, "1001,1002");
    // In print order: each employee's line, then its hours, supplements and
    // savings (a group of lines in any order among themselves).
    const std::vector<std::vector<std::string>> expected = {
        {"Werknemer 101 uren 2 functies 1 sparen 1"},
        {"Uren 101 Gewerkt 10.00"},
        {"Uren 101 Opgenomen -3.00"},
        {"Toeslag 101 Ervaringsjaren uurloon 15.50 bedrag 1.50", "Toeslag 101 Ploegen uurloon 15.50 bedrag 3.00"},
        {"Spaaruren 101 begin 0.00 plus 6.00 min -2.00 eind 4.00"},
        {"Werknemer 102 uren 0 functies 1 sparen 0"},
        {"Toeslag 102 Incl. toeslagen uurloon 15.00 bedrag 1.00"},
        {"Toeslag 102 Brug Zuid uurloon 17.25 bedrag 2.25"},
        {"Spaaruren 102 begin 0.00 plus 0.00 min 0.00 eind 0.00"},
    };
    size_t from = 0;
    for (const std::vector<std::string>& group : expected) {
        size_t end = from;
        for (const std::string& line : group) {
            const size_t at = text.find(line, from);
            ASSERT_NE(at, std::string::npos) << line << " after " << from << " in\n" << text;
            end = std::max(end, at + line.size());
        }
        from = end;
    }
    EXPECT_EQ(text.find("Uren 102"), std::string::npos) << text;
}

namespace {

// The data module on the seeded database, without an overview.
class WageReportsModuleParts : public ::testing::Test {
protected:
    std::vector<std::string> Column(db::TDataSet* Set, const std::string& Field)
    {
        std::vector<std::string> values;
        for (Set->First(); !Set->Eof(); Set->Next())
            values.push_back(Set->FieldByName(Field)->AsString());
        return values;
    }

    TWagePayslipDatabase database;
    rtl::Owned<TdmWageReports> module{rtl::New<TdmWageReports>()};
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope shown{[this](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); }};
};

}  // namespace

TEST_F(WageReportsModuleParts, ReportListOfAKind)
{
    module->OpenReportList(60);
    EXPECT_EQ(module->Kind, 60);
    EXPECT_EQ(Column(module->qryReports(), "ID"), std::vector<std::string>{"70"});
    EXPECT_EQ(Column(module->qryReports(), "DESCRIPTION"), std::vector<std::string>{"Loonstrook"});
    EXPECT_EQ(Column(module->qryReports(), "DOCUMENTCLASS"), std::vector<std::string>{"TdmWageReports"});
    EXPECT_EQ(Column(module->qryReports(), "RFILTER"), std::vector<std::string>{"WNM=CN_MORE_ID"});
    module->OpenReportList(62);
    EXPECT_TRUE(module->qryReports()->IsEmpty());
}

// The first save of a run inserts a new catalogue row, also after an existing
// report was loaded; later saves update that row.
TEST_F(WageReportsModuleParts, DesignerSaveInsertsOnceThenUpdates)
{
    module->LoadReportDefinition(70);
    const std::string first = "<report format=\"1\" name=\"Loonstrook kopie\"><page/></report>";
    ASSERT_TRUE(module->frxDesignerSaveReport(first, false));
    EXPECT_TRUE(module->ReportSaved);
    const std::string id = std::to_string(module->SavedReportId);
    EXPECT_NE(id, "70");
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_PARAMS, WFD_FILTER, WFD_ORDER, "
                            "WFD_REPORT from TBL_WORKFLOW_DESC where WFD_ID = " + id),
              std::vector<std::string>{"Loonstrook kopie|60|TdmWageReports|Inclusief uit dienst=TkvRpCheckBox;|"
                                       "WGKND=TBL_WERKNEMER_LOONTECHNISCH.WE_KODE_SOORT_LONER|"
                                       "Werknemernummer=CN_MORE_ID\r\nWerknemernaam=CN_LASTNAME|" + first});
    const std::string second = "<report format=\"1\"><page/></report>";  // no name: no title
    ASSERT_TRUE(module->frxDesignerSaveReport(second, true));
    EXPECT_EQ(std::to_string(module->SavedReportId), id);
    EXPECT_EQ(database.Rows("select count(*) from TBL_WORKFLOW_DESC"), std::vector<std::string>{"2"});
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, WFD_REPORT from TBL_WORKFLOW_DESC where WFD_ID = " + id),
              std::vector<std::string>{"|" + second});
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION from TBL_WORKFLOW_DESC where WFD_ID = 70"),
              std::vector<std::string>{"Loonstrook"});
    // A text that is no definition is not stored.
    EXPECT_ANY_THROW(module->frxDesignerSaveReport("<report>", true));
    EXPECT_EQ(database.Rows("select WFD_REPORT from TBL_WORKFLOW_DESC where WFD_ID = " + id),
              std::vector<std::string>{second});
}

// The sample: the latest evaluated period (2), all employees read, the first
// employee's tree evaluated; the payslip options and datasets for the
// designer.
TEST_F(WageReportsModuleParts, SampleDataOfTheLatestPeriod)
{
    module->SetKind(60);
    module->PrepareSampleData();
    EXPECT_TRUE(module->SampleMode);
    EXPECT_EQ(module->frxReport()->Functions().size(), 55u);  // the report functions, for the designer
    EXPECT_EQ(module->WagePeriod, nullptr);  // released after reading
    db::TDataSet* taxes = module->DataSetNamed("Taxes_Horizontal");
    ASSERT_NE(taxes, nullptr);
    EXPECT_EQ(Column(taxes, "Amount"), (std::vector<std::string>{"1050", "-350"}));
    EXPECT_EQ(Column(taxes, "_DescriptionId"), (std::vector<std::string>{"Brutoloon", "Loonbelasting"}));
    report::TReport* report = module->frxReport();
    for (const char* name : {"TTaxPeriod", "Taxes_Horizontal", "EmployeeHourSpecification", "SaveYouEarnHours",
                             "CourseOfLifeData", "SaveAsYoEarnData", "BankAccountsData", "WageHystoricData",
                             "EmployeeJournal", "GeneralWageSlipOptions", "EmployerExtraData"})
        EXPECT_NE(report->FindDataSet(name), nullptr) << name;
    db::TDataSet* options = module->kbmGeneralWageslipOptions();
    ASSERT_EQ(options->RecordCount(), 1);
    EXPECT_EQ(options->FieldByName("CommonOptions")->AsInteger(), 0);
    EXPECT_EQ(options->FieldByName("MoveAdresLeftHorizontalBy")->AsInteger(), 12);
    EXPECT_EQ(options->FieldByName("MoveAdresRightHorizontalBy")->AsInteger(), 12);  // the left offsets
    EXPECT_EQ(options->FieldByName("MoveAdresRightVerticalBy")->AsInteger(), 7);
    EXPECT_EQ(options->FieldByName("SpecificationHourOptions")->AsInteger(), 256);
    EXPECT_EQ(options->FieldByName("WgOptions")->AsInteger(), 3);
    EXPECT_EQ(options->FieldByName("DisplayBoardData")->AsString(), "F");
    EXPECT_EQ(options->FieldByName("DisplayListNameEmployee")->AsString(), "T");
    // In the sample the hour breakdown needs no overview option.
    EXPECT_EQ(module->LoadWagehourSpecificationOneEmployee(101, 1), 2);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// CalcAantalUur negates the hours of kind 12, in the query and as a rule.
TEST_F(WageReportsModuleParts, CalculatedHourCount)
{
    EXPECT_EQ(TdmWageReports::CalcAantalUur(12, 3), -3);
    EXPECT_EQ(TdmWageReports::CalcAantalUur(1, 3), 3);
    module->SampleMode = true;
    ASSERT_EQ(module->LoadWagehourSpecificationOneEmployee(101, 1), 2);
    db::TDataSet* hours = module->qryEmployeeHourSpecification();
    std::vector<std::pair<double, double>> values;
    for (hours->First(); !hours->Eof(); hours->Next())
        values.emplace_back(hours->FieldByName("AantalUur")->AsFloat(), hours->FieldByName("CalcAantalUur")->AsFloat());
    // The breakdown's statement counts kind 12 negatively already.
    EXPECT_EQ(values, (std::vector<std::pair<double, double>>{{10, 10}, {-3, 3}}));
    // A second employee's statement (other options) opens with the same fields.
    database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_SPECIFICATIE_UREN_OPTIES = 256 + 8192 "
                    "where WE_REL_ID = 101");
    EXPECT_EQ(module->LoadWagehourSpecificationOneEmployee(101, 1), 2);
    EXPECT_NE(hours->FindField("CalcAantalUur"), nullptr);
}

// The journal's header follows the journal's page; module tables are handed
// to the report as "Tds" and their name.
TEST_F(WageReportsModuleParts, JournalHeaderFollowsThePageAndMemoryTables)
{
    db::TMemDataSet* header = module->kbmEmployeeWageJournalHeader();
    db::TMemDataSet* journal = module->kbmEmployeeWageJournal();
    header->Open();
    for (int32_t page : {1, 2}) {
        header->Append();
        header->FieldByName("PageNbr")->SetAsInteger(page);
        header->FieldByName("Col1")->SetAsString("Pagina " + std::to_string(page));
        header->Post();
    }
    journal->Open();
    for (const auto& [page, row] : {std::pair{2, 1}, std::pair{1, 1}, std::pair{1, 2}}) {
        journal->Append();
        journal->FieldByName("PageNbr")->SetAsInteger(page);
        journal->FieldByName("Rownbr")->SetAsInteger(row);
        journal->Post();
    }
    journal->First();  // index PageNbr;Rownbr: page 1 first
    EXPECT_EQ(journal->FieldByName("PageNbr")->AsInteger(), 1);
    EXPECT_EQ(header->FieldByName("Col1")->AsString(), "Pagina 1");
    journal->Last();
    EXPECT_EQ(header->FieldByName("Col1")->AsString(), "Pagina 2");

    TKvkbmMemTable* table = module->CreateMemoryTable("Totals");
    EXPECT_EQ(table->Owner(), module.Get());
    EXPECT_EQ(table->Databasename, DefaultDatabaseName);
    module->PublishMemoryTable(table);
    EXPECT_EQ(module->frxReport()->FindDataSet("TdsTotals"), static_cast<db::TDataSet*>(table));
}

// The overview's ticked periods decide the single-period run; its numbers
// range selects by employee number.
TEST_F(WageReportsModuleParts, PeriodsAndRangeFromTheOverview)
{
    TReportOverview form;
    form.SetReportGroup(60);
    TReportItem* payslip = nullptr;
    for (auto& list : form.ReportLists())
        for (const auto& [key, item] : list->Items())
            payslip = item.get();
    ASSERT_NE(payslip, nullptr);
    module->OverviewForm = &form;
    module->ReportItem = payslip;
    const struct {
        std::vector<int32_t> Ticked;
        bool Single;
        const char* Description;
        int32_t From, Until;
    } cases[] = {{{1}, true, "Januari", 1, 1}, {{1, 2}, false, "Periode 1,2", 1, 2}, {{2}, true, "Februari", 2, 2}};
    for (const auto& c : cases) {
        for (TPeriodRow& row : form.Periods)
            row.Checked = std::find(c.Ticked.begin(), c.Ticked.end(), row.Number) != c.Ticked.end();
        module->PeriodDescription.clear();
        module->ReadPeriodSelection();
        EXPECT_EQ(module->SinglePeriod, c.Single) << c.Description;
        EXPECT_EQ(module->PeriodDescription, c.Description);
        EXPECT_EQ(module->PeriodFrom, c.From) << c.Description;
        EXPECT_EQ(module->PeriodUntil, c.Until) << c.Description;
    }
    form.PrintRange = TPrintRange::Numbers;
    form.NumbersText = "1001";
    bool closed = false;
    TdmWageReports::LoadDataWindow().Close = [&closed] { closed = true; };
    module->ReportId = 70;
    module->SetKind(60);
    module->Setup();
    TdmWageReports::LoadDataWindow().Close = nullptr;
    EXPECT_EQ(form.NumbersFieldName, "CN_MORE_ID");
    EXPECT_TRUE(closed);
    // The payslip options and the employer's extra data go to the report.
    db::TDataSet* options = module->frxReport()->FindDataSet("GeneralWageSlipOptions");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->FieldByName("MoveAdresLeftVerticalBy")->AsInteger(), 7);
    db::TDataSet* extra = module->frxReport()->FindDataSet("EmployerExtraData");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(Column(extra, "USEEMPLOYEELISTNAME"), std::vector<std::string>{"T"});
    module->Finish();
    EXPECT_FALSE(extra->Active());
}
