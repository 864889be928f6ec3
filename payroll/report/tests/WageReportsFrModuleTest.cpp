// The wage reports' data module for a French employer, on a seeded payroll
// database: the payslip run through the report overview into a PDF whose
// contributions pdftotext reads back, the cumulative counters read from the
// stored data trees, the stored contributions, and the illness attestation.
#include "dm_WageReports.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportOverview.h"
#include "Streams.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelExpression.h"
#include "un_TreeBlob.h"
#include "WageReportTestSupport.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

// The progress window of a test, taken away again at its end.
struct TTestWindow {
    TTestWindow(std::function<bool(const std::string&, const std::string&)> Show, std::function<void()> Close = {})
    {
        TdmWageReports::LoadDataWindow() = {std::move(Show), std::move(Close)};
    }
    ~TTestWindow() { TdmWageReports::LoadDataWindow() = {}; }
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;
};

// A "Taxes" row of a report tree: name, order, description code, amount,
// base, employee's rate, employer's rate, employee's and employer's share.
using TTaxRow = std::tuple<const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*, const char*>;

const char* const PayslipDefinition =
    "<report format=\"1\" name=\"Bulletin de paie\"><datasets>"
    "<dataset name=\"Taxes_Horizontal\"/><dataset name=\"TdsCotisations\"/><dataset name=\"UrssafData\"/>"
    "<dataset name=\"NiveauData\"/></datasets><page>"
    "<band kind=\"title\" height=\"6\"><text x=\"0\" y=\"0\" width=\"180\" height=\"5\">"
    "Bulletin [InitTotalCotisations('Taxes_Horizontal')]</text></band>"
    "<band kind=\"masterdata\" dataset=\"Taxes_Horizontal\" height=\"6\"><text x=\"0\" y=\"0\" width=\"180\" "
    "height=\"5\">Ligne [Taxes_Horizontal._TaxYear] [Taxes_Horizontal._OrderId] [Taxes_Horizontal._DescriptionId] "
    "[Taxes_Horizontal.EnPLus]</text></band>"
    "<band kind=\"masterdata\" dataset=\"TdsCotisations\" height=\"6\"><text x=\"0\" y=\"0\" width=\"190\" "
    "height=\"5\">Cotisation [TdsCotisations.COT_ORGDESCRIPTION] [TdsCotisations.COT_CODETYPES] "
    "[TdsCotisations.COT_TAUX] [TdsCotisations.COT_PATTAUX] base [TdsCotisations.COT_BASE] "
    "H[TdsCotisations.COT_MALE] F[TdsCotisations.COT_FEMALE]</text></band>"
    "<band kind=\"masterdata\" dataset=\"UrssafData\" height=\"6\"><text x=\"0\" y=\"0\" width=\"180\" "
    "height=\"5\">Urssaf [UrssafData.NUMBER] [UrssafData.CITY]</text></band>"
    "<band kind=\"masterdata\" dataset=\"NiveauData\" height=\"6\"><text x=\"0\" y=\"0\" width=\"180\" "
    "height=\"5\">Niveau [NiveauData.DESCRIPTION]</text></band>"
    "</page></report>";

class FrenchWageReports : public ::testing::Test {
protected:
    FrenchWageReports()
    {
        // Dupont (female) earns 2000, Martin (male) 3000; the same rates.
        StoreReportTree(601, {{"Salaire", "100", "100", "2000", "", "", "", "", ""},
                              {"Maladie", "1001", "1001", "", "2000", "0.75", "13.1", "15", "262"},
                              {"Chomage", "2001", "2001", "", "2000", "2.4", "4.05", "48", "81"},
                              {"Csg", "22090", "22090", "", "1940", "5.1", "", "98.94", ""}});
        StoreReportTree(611, {{"Salaire", "100", "100", "3000", "", "", "", "", ""},
                              {"Maladie", "1001", "1001", "", "3000", "0.75", "13.1", "22.5", "393"},
                              {"Chomage", "2001", "2001", "", "3000", "2.4", "4.05", "72", "121.5"},
                              {"Csg", "22090", "22090", "", "2910", "5.1", "", "148.41", ""}});
        StoreDataTree(601);
        StoreBlob("update TBL_WORKFLOW_DESC set WFD_REPORT = :B where WFD_ID = 80", PayslipDefinition);
    }

    static std::string TreeBytes(TkelExpressionTree* Tree, const char* Name)
    {
        rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        TTreeBlob::Write(stream.Get(), Name, Tree, nullptr, true);
        std::string bytes(static_cast<size_t>(stream->Size()), '\0');
        stream->SetPosition(0);
        stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }

    static void StoreBlob(const std::string& Sql, const std::string& Bytes)
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        query->ParamByName("B")->SetAsBlob(Bytes);
        query->ExecSQL();
    }

    static void StoreReportTree(int32_t TaxPeriod, const std::vector<TTaxRow>& Rows)
    {
        const std::string horizontal = "ReportData.Horizontal";
        const std::string taxes = horizontal + ".Taxes";
        rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("ReportData"));
        tree->Add("Horizontal", nullptr);
        tree->AddByLocation(horizontal, "Taxes", nullptr);
        for (const auto& [name, order, description, amount, base, taux, patTaux, enMinus, cotPatronal] : Rows) {
            tree->AddByLocation(taxes, name, nullptr);
            const std::string row = taxes + "." + name;
            const std::pair<const char*, const char*> columns[] = {
                {"_OrderId", order}, {"_DescriptionId", description}, {"_IsVisible", "true"},
                {"Amount", amount},  {"Base", base},                  {"Taux", taux},
                {"PatTaux", patTaux}, {"EnMinus", enMinus},          {"CotPatronal", cotPatronal},
                {"EnPLus", ""}};
            for (const auto& [column, value] : columns)
                tree->AddExpressionByLocation(row, column, *value ? value : "0");
        }
        StoreBlob("update TBL_TAX_PERIODS set TP_REPORT_TREE = :B where TP_ID = " + std::to_string(TaxPeriod),
                  TreeBytes(tree.Get(), "ReportTree"));
    }

    // The counters of Dupont's tax period; CDiff, CBocal and CHeuresCDD absent.
    static void StoreDataTree(int32_t TaxPeriod)
    {
        rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("DataTree"));
        tree->Add("Calculation", nullptr);
        tree->AddByLocation("DataTree.Calculation", "Cumuls", nullptr);
        const std::pair<const char*, const char*> counters[] = {
            {"CMontantAquis", "123.456"}, {"CJourAquis", "2.5 * 5"}, {"CJourCPPris", "3"},
            {"CJourRest", "9.5"},         {"CMontantRestant", "800.004"}, {"CBasePrecarite", "10"},
            {"CPretTotal", "500"},        {"CPretTotalRetenu", "125"}};
        for (const auto& [name, expression] : counters)
            tree->AddExpressionByLocation("DataTree.Calculation.Cumuls", name, expression);
        StoreBlob("update TBL_TAX_PERIODS set TP_DATA_TREE = :B where TP_ID = " + std::to_string(TaxPeriod),
                  TreeBytes(tree.Get(), "DataTree"));
    }

    static rtl::Owned<TdmWageReports> Run(int32_t ReportId, int32_t Kind, TReportItem* Item = nullptr)
    {
        rtl::Owned<TdmWageReports> module(rtl::New<TdmWageReports>());
        module->ReportId = ReportId;
        module->Kind = Kind;
        module->FromValue = Kind == 62 ? 1 : 0;
        module->PeriodNumber = 3;
        module->ReportItem = Item;
        module->Setup();
        return module;
    }

    // An item of Form whose filter Filter (on Column) has Values selected.
    static TReportItem& SelectingItem(TReportOverview& Form, const std::string& Filter, const std::string& Column,
                                      const std::string& Values)
    {
        Form.FilterPanels[Filter].Values = Values;
        auto& list = *Form.ReportLists().emplace_back(std::make_unique<TReportList>());
        list.Form = &Form;
        auto entry = std::make_unique<TReportItem>();
        entry->Filters = std::make_unique<TNameValueLines>(Filter + "=" + Column);
        return list.Add(std::move(entry));
    }

    static std::vector<std::string> Rows(db::TDataSet* Data, const std::vector<const char*>& Fields)
    {
        std::vector<std::string> rows;
        if (!Data)
            return rows;
        for (Data->First(); !Data->Eof(); Data->Next()) {
            std::string row;
            for (const char* field : Fields)
                row += (row.empty() ? "" : ":") + Data->FieldByName(field)->AsString();
            rows.push_back(row);
        }
        return rows;
    }

    static std::vector<std::string> Column(const std::string& Sql)
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        std::vector<std::string> values;
        for (query->Open(); !query->Eof(); query->Next())
            values.push_back(query->Fields()->Fields(0)->AsString());
        return values;
    }

    TEnglishSeparators Separators;
    TPayrollTestDatabase database{{TPayrollTestDatabase::Schema, "payroll/report/tests/data/french-payslip.sql"}};
};

}  // namespace

// The overview runs the payslip of period 3 into a PDF: the "Taxes" rows with
// the meal allowance merged in before the first contribution of Dupont's
// year, one contribution row per institution, code and rates for both
// employees (the salary has no institution), the institution's number and
// the code tables.
TEST_F(FrenchWageReports, PayslipPdfShowsTheContributionsPerInstitutionCodeAndRates)
{
    TReportOverview form;
    form.ReportGroup = 60;
    form.Periods = {{true, 3, 0, 0}};
    auto& list = *form.ReportLists().emplace_back(std::make_unique<TReportList>());
    list.Form = &form;
    list.Kind = 60;
    auto entry = std::make_unique<TReportItem>();
    entry->DocumentClass = "TdmWageReports";
    entry->Description = "Bulletin de paie";
    entry->ReportId = 80;
    TReportItem& item = list.Add(std::move(entry));
    rtl::Owned<rtl::TMemoryStream> pdf(rtl::New<rtl::TMemoryStream>());
    form.PdfStream = pdf.Get();
    form.RunItem(item, 3);
    ASSERT_GT(pdf->Size(), 0);
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::string bytes(static_cast<size_t>(pdf->Size()), '\0');
    pdf->SetPosition(0);
    pdf->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    const std::string text = PdfText(bytes);
    const char* const expected[] = {
        "Ligne 60 100 Salaire de base",
        "Ligne 60 401 Prime de panier 20",
        "Ligne 61 2001 Chomage",
        "Cotisation Urssaf MAL 0.75 13.1 base 5000 H1 F1",
        "Cotisation Assedic CHO 2.4 4.05 base 5000 H1 F1",
        "Cotisation Urssaf CSG 0 0 base 4850 H1 F1",
        "Urssaf 117 000 001 Paris",
        "Niveau Niveau II",
    };
    for (const char* line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The salary's rubric names no institution; the allowance is merged once.
    EXPECT_EQ(text.find("Cotisation  "), std::string::npos) << text;
    EXPECT_EQ(text.find("Ligne 61 401"), std::string::npos) << text;
}

// The run of period 3 merges the allowance of period 3 only, before the
// first row of its year whose order is not smaller.
TEST_F(FrenchWageReports, TheRunsPeriodsAllowancesMergeIntoTaxes)
{
    auto module = Run(80, 60);
    EXPECT_EQ(Rows(module->DataSetNamed("Taxes_Horizontal"), {"_TaxYear", "_OrderId", "EnPLus"}),
              (std::vector<std::string>{"60:100:0", "60:401:20", "60:1001:0", "60:2001:0", "60:22090:0", "61:100:0",
                                        "61:1001:0", "61:2001:0", "61:22090:0"}));
    module->Finish();
}

// The contributions of one period are stored for that period; a selection of
// several periods shows the stored ones summed.
TEST_F(FrenchWageReports, ContributionsAreStoredAndSummedOverPeriods)
{
    auto module = Run(80, 60);
    ASSERT_TRUE(module->InitTotalCotisations("Taxes_Horizontal"));
    EXPECT_FALSE(module->InitTotalCotisations("NoSuchData"));
    EXPECT_EQ(Rows(module->Cotisations(), {"COT_CODETYPES", "COT_TOTAL", "COT_MALE", "COT_FEMALE", "COT_PERIODE"}),
              (std::vector<std::string>{"CSG:247.35:1:1:3", "MAL:692.5:1:1:3", "CHO:322.5:1:1:3"}));
    module->SaveCotisations();
    EXPECT_EQ(Column("select count(*) from TBL_COTISATION where COT_PERIODE = 3"), std::vector<std::string>{"3"});

    // Without rows one period has nothing to sum: the table stays.
    module->TotalCotisations(nullptr);
    EXPECT_EQ(module->Cotisations()->RecordCount(), 3);
    module->PeriodFrom = 2;
    module->TotalCotisations(nullptr);
    EXPECT_EQ(Rows(module->Cotisations(), {"COT_CODETYPES", "COT_BASE"}),
              (std::vector<std::string>{"CSG:4850", "MAL:5000", "CHO:5000"}));
    module->Finish();
}

// The counters come from the stored data tree, rounded to 2 decimals; the
// reader datasets published before stay usable.
TEST_F(FrenchWageReports, CumulativeCountersComeFromTheDataTrees)
{
    auto module = Run(80, 60);
    db::TDataSet* periods = module->frxReport()->FindDataSet("TTaxPeriod");
    ASSERT_NE(periods, nullptr);
    std::vector<std::string> shown;
    bool loaded = false;
    {
        TTestWindow window([&](const std::string&, const std::string& Text) {
            shown.push_back(Text);
            return false;
        });
        loaded = module->LoadCumulDataFr();
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(shown, (std::vector<std::string>{"Processing report data 50%.. for 31 Dupont",
                                               "Processing report data 100%.. for 32 Martin"}));
    EXPECT_EQ(module->frxReport()->FindDataSet("CumulsDataSetFR"), module->kbmCumulsFR());
    EXPECT_EQ(Rows(module->kbmCumulsFR(), {"ID", "PERIOD", "BASEVACATIONALLOWANCE", "TOTALVFT", "TOTALSAVINGHOURS",
                                           "TOTALREDEMPTIONOFLOAN", "DIFF", "HOURSCDD"}),
              (std::vector<std::string>{"201:3:123.46:12.5:800:125:0:0", "202:3:0:0:0:0:0:0"}));
    // The earlier reader set lives on with the module.
    EXPECT_EQ(module->DataSetNamed("TTaxPeriod"), nullptr);
    EXPECT_EQ(Rows(periods, {"ID"}), (std::vector<std::string>{"601", "611"}));
}

TEST_F(FrenchWageReports, EscapeStopsTheCountersWithoutPublishingThem)
{
    auto module = Run(80, 60);
    int32_t closed = 0;
    TTestWindow window([](const std::string&, const std::string&) { return true; }, [&] { ++closed; });
    const bool loaded = module->LoadCumulDataFr();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(module->frxReport()->FindDataSet("CumulsDataSetFR"), nullptr);
}

// The leaving employees the overview selected: their notice; Finish closes
// the leaving-employee data and forgets the selection.
TEST_F(FrenchWageReports, LeavingEmployeeDataOfTheSelection)
{
    TReportOverview form;
    for (const char* selected : {"32", "31"}) {
        auto module = Run(80, 60, &SelectingItem(form, "OUTOFSERV", "EMPLOYEENBR", selected));
        db::TDataSet* notice = module->frxReport()->FindDataSet("PreavisData");
        EXPECT_EQ(Rows(notice, {"EMPLOYEENBR", "FRP_AMOUNT"}),
                  std::string(selected) == "32" ? std::vector<std::string>{"32:3000"} : std::vector<std::string>{})
            << selected;
        EXPECT_NE(module->frxReport()->FindDataSet("The13MonthData"), nullptr);
        EXPECT_NE(module->frxReport()->FindDataSet("Last12MonthsData"), nullptr);
        EXPECT_EQ(module->OutOfServiceEmployees, std::vector<std::string>{selected});
        module->Finish();
        EXPECT_FALSE(notice->Active());
        EXPECT_FALSE(module->OutOfServiceEmployees);
    }
}

// The illness attestation of the case the overview selected: the case, the
// three reference months before March (padded to 12 rows), the
// regularisations of 2025 (P1) and 2024 (P2) in one row (padded to 12), and
// the institutions.
TEST_F(FrenchWageReports, IllnessAttestationPublishesItsData)
{
    TReportOverview form;
    auto module = Run(81, 62, &SelectingItem(form, "ILLCASES", "ZG_ID", "80"));
    report::TReport* report = module->frxReport();
    ASSERT_EQ(module->IllnessCases, (std::vector<std::string>{"80"}));
    EXPECT_EQ(Rows(report->FindDataSet("IllDetailsData"), {"ILLNESSCASEID", "EMPLOYEEID", "SITUATION_DATE_ARRET"}),
              (std::vector<std::string>{"80:201:En activite"}));
    db::TDataSet* financial = report->FindDataSet("TdsIllFinancialDetails");
    ASSERT_EQ(financial, module->IllFinancialDetails());
    EXPECT_EQ(financial->RecordCount(), 12);
    std::vector<std::string> months;
    for (financial->First(); !financial->Eof(); financial->Next())
        if (!financial->FieldByName("PERIODE")->IsNull())
            months.push_back(financial->FieldByName("PERIODE")->AsString() + ":" +
                             financial->FieldByName("MONTANT_SALAIRE")->AsString());
    EXPECT_EQ(months, (std::vector<std::string>{"12:2050", "2:2100", "1:2000"}));
    db::TDataSet* regularisation = report->FindDataSet("TdsIllRegularisation");
    ASSERT_EQ(regularisation, module->IllRegularisation());
    // Both regularisations count as handled rows: one row and ten empty ones.
    EXPECT_EQ(regularisation->RecordCount(), 11);
    ASSERT_TRUE(regularisation->Locate("P1_REG_MONTANT", 65.0));
    EXPECT_DOUBLE_EQ(regularisation->FieldByName("P2_REG_MONTANT")->AsFloat(), 45);
    EXPECT_EQ(Rows(report->FindDataSet("AssedicCentreData"), {"NUMBER", "CITY"}),
              (std::vector<std::string>{"A-69-42:Lyon"}));
    EXPECT_NE(report->FindDataSet("OpcaData"), nullptr);
    module->Finish();
    EXPECT_FALSE(module->IllnessCases);
}

// A selected case that does not exist reads no case and no reference months.
TEST_F(FrenchWageReports, IllnessAttestationOfAnEmptySelection)
{
    TReportOverview form;
    auto module = Run(81, 62, &SelectingItem(form, "ILLCASES", "ZG_ID", "81"));
    EXPECT_TRUE(module->frxReport()->FindDataSet("IllDetailsData")->Eof());
    EXPECT_EQ(module->IllFinancialDetails()->RecordCount(), 0);
}

// The designer's sample of a French payslip has the French data of a run:
// the contribution table, the institutions and the code tables; preparing it
// again replaces the contribution table the report shows.
TEST_F(FrenchWageReports, SampleDataHasTheFrenchPayslipData)
{
    rtl::Owned<TdmWageReports> module(rtl::New<TdmWageReports>());
    module->ReportId = 80;
    module->SetKind(60);
    module->PrepareSampleData();
    report::TReport* report = module->frxReport();
    ASSERT_NE(module->Cotisations(), nullptr);
    EXPECT_EQ(report->FindDataSet("TdsCotisations"), module->Cotisations());
    for (const char* name : {"Taxes_Horizontal", "UrssafData", "GrilleData", "NiveauData", "QualificationData"})
        EXPECT_NE(report->FindDataSet(name), nullptr) << name;
    EXPECT_EQ(Rows(report->FindDataSet("UrssafData"), {"NUMBER"}), (std::vector<std::string>{"117 000 001"}));
    module->PrepareSampleData();
    EXPECT_EQ(report->FindDataSet("TdsCotisations"), module->Cotisations());
}
