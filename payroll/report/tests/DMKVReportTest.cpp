// The report data module base: general data, catalogue lookups, catalogue
// entries, the run protocol's output kinds and dataset list, the stored
// catalogue report, and the JSON run parameters.
#include "DMKVReport.h"
#include "ReportOutput.h"

#include "DMKVDesignReport.h"
#include "FbDataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportRender.h"
#include "Streams.h"
#include "StringList.h"
#include "UniKv.h"
#include "frxBDEComponents.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <set>


#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

// Fixture for the tests that need the payroll database: gtest builds a new fixture object for each
// test, so every test starts from its own TPayrollTestDatabase and rows inserted by one test are
// not seen by another.
class ReportModule : public ::testing::Test {
protected:
    // The database that the module's queries reach through DefaultDatabaseName; the general-data
    // tests insert their rows with RunSql before they create the module and read the fields
    // straight after, so the rows must be in place before construction.
    TPayrollTestDatabase database;

    // Returns the first row of a query as text, one string per column; a query with no rows gives
    // an empty vector because the loop stops on Eof at once. NULL columns become "<null>" so that
    // an expectation can tell a NULL column from one holding text, as the catalogue-entry test
    // does for WFD_GROUP and WFD_OWNED_BY.
    std::vector<std::string> Row(const std::string& Sql)
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        query->Open();
        std::vector<std::string> values;
        // Only the current record is read: the index walks the columns, and Eof is tested on each
        // step only so that an empty result stops at once; the cursor never moves on to a second
        // row.
        for (int32_t i = 0; !query->Eof() && i < query->FieldCount(); ++i)
            values.push_back(query->Fields()->Fields(i)->IsNull() ? "<null>" : query->Fields()->Fields(i)->AsString());
        return values;
    }
};

// Reads one field of the module's general dataset from its current record; that dataset holds a
// single record (checked after construction), so no positioning is needed.
std::string General(TDMKVReport& Module, const char* Field)
{
    return Module.kbmGeneralReport()->FieldByName(Field)->AsString();
}

// Only the relation with REL_KIND_ID 19 supplies communication numbers. Relation 2's row carries
// code 1, which fills Urssaf when it belongs to the employer (see the next test), yet Urssaf stays
// empty here. Codes 6, 7 and 12 fill Ape, Siret and OPCA, and the single row of zzz_bijsluittabel
// gives BookYear.
TEST_F(ReportModule, GeneralDataComesFromTheEmployerAndItsCommunicationNumbers)
{
    database.RunSql("insert into zzz_bijsluittabel values (2013);"
                    "insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_ADRES, WG_HUISNUMMER, WG_POSTCODE, WG_PLAATS, "
                    "WG_POSTADRES, WG_POSTHUISNUMMER, WG_POSTPOSTCODE, WG_POSTPLAATS, WG_TELEFOON, WG_TELEFAX) values "
                    "(1, 'Société Générale – Nord', 'Rue de Lille', '4', '59000', 'Lille', 'BP', '12', '59001', "
                    "'Lille Cedex', '03 20', '03 21');"
                    "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (1, 19, 'Werkgever');"
                    "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (2, 3, 'Ander');"
                    "insert into TBL_REL_COMMUNICATION values (1, 1, 22, 6, 'APE-1');"
                    "insert into TBL_REL_COMMUNICATION values (2, 1, 22, 7, 'SIRET-1');"
                    "insert into TBL_REL_COMMUNICATION values (3, 1, 22, 12, 'OPCA-1');"
                    "insert into TBL_REL_COMMUNICATION values (4, 2, 22, 1, 'not the employer');");
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    // Each pair names a general field and its expected text, and the loop streams the field name
    // into any failure so the differing field is shown. Non-ASCII employer text must come through
    // byte for byte.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"EmployerName", "Société Générale – Nord"}, {"Address", "Rue de Lille"}, {"HouseNumber", "4"},
        {"ZipCode", "59000"}, {"City", "Lille"}, {"PostAddress", "BP"}, {"PostHouseNumber", "12"},
        {"PostZipCode", "59001"}, {"PostCity", "Lille Cedex"}, {"Phone", "03 20"}, {"Fax", "03 21"},
        {"BookYear", "2013"}, {"User", ""}, {"Version", "Versie , build , release ."}, {"Ape", "APE-1"},
        {"Siret", "SIRET-1"}, {"Urssaf", ""}, {"OPCA", "OPCA-1"}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(General(*module, field), value) << field;
    // Construction leaves exactly one general record, a ReportId of 0 and Aborted false, and the
    // shared qryKv holds no SQL lines afterwards.
    EXPECT_EQ(module->kbmGeneralReport()->RecordCount(), 1);
    EXPECT_EQ(module->ReportId, 0);
    EXPECT_FALSE(module->Aborted);
    EXPECT_EQ(module->qryKv()->SQL()->Count(), 0);  // the lookup leaves the query empty
}

// Worked cut: Ape has 30 digits and keeps the first 20. Siret's 20th byte starts a two-byte
// letter, so the cut falls before that letter and leaves 19 digits. Urssaf holds exactly 20 bytes
// and is kept whole.
TEST_F(ReportModule, LongCommunicationNumbersAreCutToTheirField)
{
    // COM_NUMBER holds 50 characters, the general fields 20 bytes: the cut
    // never splits a character ("é" spans bytes 20 and 21 of the Siret).
    database.RunSql("insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (1, 19, 'Werkgever');"
                    "insert into TBL_REL_COMMUNICATION values (1, 1, 22, 6, '123456789012345678901234567890');"
                    "insert into TBL_REL_COMMUNICATION values (2, 1, 22, 7, '1234567890123456789é-suffix');"
                    "insert into TBL_REL_COMMUNICATION values (3, 1, 22, 1, '12345678901234567890');");
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    EXPECT_EQ(General(*module, "Ape"), "12345678901234567890");
    EXPECT_EQ(General(*module, "Siret"), "1234567890123456789");
    EXPECT_EQ(General(*module, "Urssaf"), "12345678901234567890");
}

// With an empty database BookYear reads "0" rather than an empty text, so the year is handled as a
// number that falls back to zero, while the employer's text fields come back empty.
TEST_F(ReportModule, GeneralDataWithoutEmployerOrYear)
{
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    EXPECT_EQ(General(*module, "BookYear"), "0");
    EXPECT_EQ(General(*module, "EmployerName"), "");
    EXPECT_EQ(General(*module, "PostCity"), "");
}

// Three 'Loonstaat' rows (ids 7, 5 and 3) share a description, and two of them are kind 60. Each
// expected id is the lowest matching WFD_ID: kind 60 gives 5 rather than 7, kind -1 applies no
// kind and gives 3, and kind 61 matches nothing and gives 0. Row 9 holds both kinds of quote,
// which shows that the description reaches the database as a value and not as SQL text.
TEST_F(ReportModule, CatalogueLookups)
{
    database.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
                    "values (7, 'Loonstaat', 60, 'TdmWageReports');"
                    "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
                    "values (5, 'Loonstaat', 60, 'TDMKVDesignReport');"
                    "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
                    "values (3, 'Loonstaat', 62, null);"
                    "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) "
                    "values (9, 'Staat \"A\" en ''B''', 1, '');");
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    struct {
        const char* Description;
        int32_t Kind;
        int32_t Id;
    } const cases[] = {
        {"Loonstaat", 60, 5}, {"Loonstaat", -1, 3}, {"Loonstaat", 62, 3}, {"Loonstaat", 61, 0},
        {"Onbekend", -1, 0},  {"Staat \"A\" en 'B'", -1, 9},  // quotes are text, never SQL
    };
    for (const auto& c : cases) {
        // Every lookup also stores its result in ReportId, including 0 when nothing matches.
        EXPECT_EQ(module->GetReportId(c.Description, c.Kind), c.Id) << c.Description << " " << c.Kind;
        EXPECT_EQ(module->ReportId, c.Id);
    }
    // Longer than the column (100): no row, no error.
    for (const size_t length : {101u, 5000u, 70000u}) {
        // ReportId is preset to 12, so the next check proves that a miss resets it to 0 rather
        // than leaving the old value. Descriptions from 101 up to 70000 characters, all past the
        // 100-character column, must give no row and raise no error.
        module->ReportId = 12;
        EXPECT_EQ(module->GetReportId(std::string(length, 'L'), -1), 0) << length;
        EXPECT_EQ(module->ReportId, 0);
    }
    // Kind is set to 44 only to prove that GetReportClass leaves the module's kind alone; it
    // reports the row's WFD_KIND through its out-parameter instead. A NULL or empty DOCUMENTCLASS
    // gives an empty class name together with the row's kind, and an id with no row gives an empty
    // name and kind 0.
    module->Kind = 44;
    int32_t kind = -5;
    EXPECT_EQ(module->GetReportClass(5, kind), "TDMKVDesignReport");
    EXPECT_EQ(kind, 60);
    EXPECT_EQ(module->GetReportClass(3, kind), "");  // NULL class, the row's kind
    EXPECT_EQ(kind, 62);
    EXPECT_EQ(module->GetReportClass(9, kind), "");
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(module->GetReportClass(0, kind), "");
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(module->Kind, 44);
}

// The argument order, as the expectations show, is id, group, report order, description, filter,
// order, params and owner. A group of 0 and an owner given as "" are stored as NULL, replacing the
// row's group 3 and its old owner. The second save writes group 6 and a named owner.
TEST_F(ReportModule, SavingACatalogueEntry)
{
    database.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_GROUP, WFD_OWNED_BY) "
                    "values (4, 'Oud', 3, 'Ouder');");
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    module->SaveCatalogueEntry(4, 0, 2, "Nieuw – één", "Periodes=WP_ID", "Naam=CN_LASTNAME", "Optie=TKvRPEdit", "");
    EXPECT_EQ(Row("select WFD_GROUP, WFD_REPORTORDER, WFD_DESCRIPTION, WFD_FILTER, WFD_ORDER, WFD_PARAMS, "
                  "WFD_OWNED_BY from TBL_WORKFLOW_DESC where WFD_ID = 4"),
              (std::vector<std::string>{"<null>", "2", "Nieuw – één", "Periodes=WP_ID", "Naam=CN_LASTNAME",
                                        "Optie=TKvRPEdit", "<null>"}));
    module->SaveCatalogueEntry(4, 6, 1, "Nieuw", "", "", "", "Hoofdrapport");
    EXPECT_EQ(Row("select WFD_GROUP, WFD_OWNED_BY from TBL_WORKFLOW_DESC where WFD_ID = 4"),
              (std::vector<std::string>{"6", "Hoofdrapport"}));
}

// A report over a memory dataset "Names", held by the module.
class ReportOutput : public ReportModule {
protected:
    // Rebuilt for every test: a fresh module, a report created with the module as its constructor
    // argument and kept here only as a raw pointer that the fixture never deletes, and two records
    // in Names. Of the four datasets the definition lists, only Names and General get a dataset,
    // which leaves Unused and Other for DropUnassignedDataSets.
    void SetUp() override
    {
        module.Reset(rtl::New<TDMKVReport>());
        report = rtl::New<report::TReport>(module.Get());
        // The single masterdata band prints "Naam" followed by the NAME field once for each record
        // of Names; the PDF tests look for exactly these lines in the extracted text.
        report->LoadFromText(
            "<report format=\"1\" name=\"Namen\"><datasets><dataset name=\"Names\"/><dataset name=\"Unused\"/>"
            "<dataset name=\"General\"/><dataset name=\"Other\"/></datasets><page>"
            "<band kind=\"masterdata\" dataset=\"Names\" height=\"6\">"
            "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Naam [Names.NAME]</text></band></page></report>");
        // NAME is a 40-character string field. The dataset must be open before Append, and each
        // Post stores one record: here one name with non-ASCII letters and one plain name.
        names->FieldDefs()->Add("NAME", db::TFieldType::ftString, 40, false);
        names->Open();
        for (const char* name : {"Ærø", "Jansen"}) {
            names->Append();
            names->FieldByName("NAME")->SetAsString(name);
            names->Post();
        }
        report->SetDataSet("Names", names.Get());
        report->SetDataSet("General", module->kbmGeneralReport());
    }

    // Declared empty and filled in SetUp, so each test gets a module whose report is the one built
    // there.
    rtl::Owned<TDMKVReport> module;
    report::TReport* report = nullptr;
    rtl::Owned<db::TMemDataSet> names{rtl::New<db::TMemDataSet>()};
};

// GetReport must give the report built in SetUp before anything is dropped. After
// DropUnassignedDataSets the two assigned entries remain in their original order, Names before
// General.
TEST_F(ReportOutput, UnassignedDataSetEntriesAreDropped)
{
    ASSERT_EQ(module->GetReport(), report);
    module->DropUnassignedDataSets();
    ASSERT_EQ(report->DataSetCount(), 2);
    EXPECT_EQ(report->DataSetName(0), "Names");
    EXPECT_EQ(report->DataSetName(1), "General");
}

// Kind 3 writes a PDF to the stream set on the export. ShowDialog starts true, and Output turns it
// and ShowProgress off. The stream is rewound before reading because writing leaves its position
// at the end. The "%PDF-" header is checked before text extraction, which is skipped when
// PdfTextAvailable() reports no extractor.
TEST_F(ReportOutput, PdfToTheStreamWithoutDialogOrProgress)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    EXPECT_TRUE(module->frxPDFExport1()->ShowDialog);
    module->Output(3);
    EXPECT_FALSE(module->frxPDFExport1()->ShowDialog);  // stays off for later runs
    EXPECT_FALSE(module->frxPDFExport1()->ShowProgress);
    std::string pdf(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->ReadBuffer(pdf.data(), stream->Size());
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Naam Ærø"), std::string::npos) << text;
    EXPECT_NE(text.find("Naam Jansen"), std::string::npos) << text;
}

// Kind 2 writes a PDF to a file chosen through FileNameQuery: the callback receives the name by
// reference and returns whether to go on. Returning false produces no file. The second callback
// fills in the path and returns true, and the export keeps that path in FileName.
TEST_F(ReportOutput, PdfToAFileAsked)
{
    const std::string file = database.Folder() + "/namen.pdf";
    TReportPdfExport* pdf = module->frxPDFExport1();
    pdf->FileNameQuery = [](std::string&) { return false; };
    module->Output(2);
    EXPECT_FALSE(std::filesystem::exists(file));  // cancelled
    pdf->FileNameQuery = [&](std::string& Name) {
        Name = file;
        return true;
    };
    module->Output(2);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(pdf->FileName, file);
}

// Preview and printer are the program's windows, which the report forms
// install: without them the core prepares the report and then says so.
TEST_F(ReportOutput, PreviewAndPrintWithoutTheProgramsWindowsSaySo)
{
    // Kinds 0 and 1 must each throw EReportError with the listed message; ADD_FAILURE is reached
    // only when Output returns instead of throwing.
    struct {
        int32_t Kind;
        const char* Message;
    } const cases[] = {
        {0, "A report preview needs the program's windows"},
        {1, "Printing a report needs the program's windows"},
    };
    for (const auto& c : cases) {
        try {
            module->Output(c.Kind);
            ADD_FAILURE() << c.Kind << " gave output";
        } catch (const report::EReportError& E) {
            EXPECT_EQ(E.Message(), c.Message);
        }
    }
    EXPECT_EQ(report->PageCount(), 2);  // both prepared, the second without clearing
}

// Kinds -1, 4 and 99 prepare nothing, so no pages exist. The bare module has no report, yet
// Output(7) still returns quietly while Output(3) throws, so the kind is judged before a report is
// needed. Setting CachedReport is enough for GetReport to return that report.
TEST_F(ReportOutput, OtherOutputKindsDoNothingAndAModuleWithoutReportFails)
{
    for (int kind : {-1, 4, 99})
        module->Output(kind);
    EXPECT_EQ(report->PageCount(), 0);
    rtl::Owned<TDMKVReport> bare(rtl::New<TDMKVReport>());
    EXPECT_EQ(bare->GetReport(), nullptr);
    bare->Output(7);
    EXPECT_THROW(bare->Output(3), report::EReportError);
    bare->CachedReport = report;
    EXPECT_EQ(bare->GetReport(), report);
}

// The RTF export throws with its message instead of writing. The XLS export still carries its
// options, PageBreaks among them. The BDE components object the module exposes is the same one
// that BDEComponents() returns, with its default database set.
TEST_F(ReportOutput, ExportsOtherThanPdfSayTheyAreMissing)
{
    try {
        module->frxRTFExport1()->Export(*report);
        ADD_FAILURE() << "RTF exported";
    } catch (const report::EReportError& E) {
        EXPECT_EQ(E.Message(), "The RTF export is not available in this program");
    }
    EXPECT_EQ(module->frxXLSExport1()->Options.at("PageBreaks"), "True");
    EXPECT_EQ(module->frxBDEComponents()->DefaultDatabase(), "korvane");
    EXPECT_EQ(BDEComponents(), module->frxBDEComponents());
}

// A short-lived module finds the demo row's id and class and is freed. The module is then created
// by class name from the catalogue's class, and the lowercase name still finding it shows that the
// class lookup ignores case. The calls follow the run order: ReportId, SetKind, Setup,
// DropUnassignedDataSets, Output and Finish.
TEST_F(ReportModule, StoredCatalogueReportRunsFromItsRow)
{
    database.RunScript("examples/payroll/demo.sql");
    rtl::Owned<TDMKVReport> lookup(rtl::New<TDMKVReport>());
    int32_t kind = 0;
    const int32_t id = lookup->GetReportId("Werkgever en werknemers", -1);
    ASSERT_EQ(lookup->GetReportClass(id, kind), "TDMKVDesignReport");
    lookup.Reset();

    rtl::Owned<rtl::TObject> instance(rtl::FindClass("tdmkvdesignreport").CreateWithOwner(nullptr));
    auto* module = rtl::As<TDMKVReport>(instance.Get());
    module->ReportId = id;
    module->SetKind(kind);
    module->Setup();
    module->DropUnassignedDataSets();
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    module->Output(3);
    module->Finish();
    // The kind read from the catalogue row and passed in through SetKind is 1 for this demo
    // report. More than 1000 bytes of PDF are required before any text is extracted.
    EXPECT_EQ(module->Kind, 1);
    EXPECT_GT(stream->Size(), 1000);
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::string pdf(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->ReadBuffer(pdf.data(), stream->Size());
    const std::string text = PdfText(pdf);
    // The expected texts come from the demo script: the employer, the book year, employee rows
    // with a birth date, and a footer showing that the report fits on one page.
    for (const char* expected : {"Schoonmaakbedrijf De Vlijt B.V.", "Boekjaar 2013", "Özdemir, A.", "02-09-1988",
                                 "Bakker-Müller", "Pagina 1 van 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST_F(ReportModule, StoredReportQueriesWithoutDatabaseNameUseTheLibrarysConnection)
{
    // A query component that names no database takes the module's default.
    database.RunSql("insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM) values (1, 'Bakkerij Ünal');");
    const std::string definition =
        "<report format=\"1\" name=\"Werkgevers\"><datasets>"
        "<component class=\"TfrxBDEQuery\" name=\"Employers\">"
        "<property name=\"SQL\">select WG_NAAM from TBL_WERKGEVER_NAW</property></component></datasets><page>"
        "<band kind=\"masterdata\" dataset=\"Employers\" height=\"6\">"
        "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Employers.WG_NAAM]</text></band></page></report>";
    // The definition goes into WFD_REPORT as a blob parameter, so its quotes and markup need no
    // SQL escaping. Setup then loads row 3 through ReportId and kind 1.
    rtl::Owned<TUniKvQuery> insert(AlgCreateQuery(DefaultDatabaseName));
    insert->SQL()->SetText("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORT) "
                           "values (3, 'Werkgevers', 1, 'TDMKVDesignReport', :R)");
    insert->ParamByName("R")->SetAsBlob(definition);
    insert->ExecSQL();
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->ReportId = 3;
    module->SetKind(1);
    module->Setup();
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    module->Output(3);
    // One page whose first item has the employer name as its first line shows that the component's
    // query ran on the test database without naming one.
    ASSERT_EQ(module->GetReport()->PageCount(), 1);
    EXPECT_EQ(module->GetReport()->PreparedPages()->Pages[0].Items.at(0).Lines.at(0), "Bakkerij Ünal");
}

// The report reads in one transaction: the detail query that runs again for
// every employee commits nothing; what a report function writes goes through
// its own statements and stays.
// A report's own statements run in a read-only transaction: one that writes
// fails the report, and nothing changes.
TEST_F(ReportModule, AReportStatementThatWritesFailsTheReport)
{
    // The activity's name is the baseline. After the failed Output it must be unchanged, and the
    // connection must hold no open transaction, so the failure leaves nothing pending for the
    // statements that follow.
    database.RunSql("insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (1, 'as it was');");
    const std::string definition =
        "<report format=\"1\" name=\"Schrijven\"><datasets>"
        "<query name=\"Change\"><sql>execute block returns (N integer) as begin "
        "update TBL_ACTIVITIES set ACT_NAME = 'changed by the report'; N = 1; suspend; end</sql></query>"
        "</datasets><page>"
        "<band kind=\"masterdata\" dataset=\"Change\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Change.N]</text></band>"
        "</page></report>";
    // The report is created with the module as its constructor argument, which makes it the report
    // that Output uses. Its only dataset is the writing query, so no SetDataSet call is needed.
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    auto* report = rtl::New<report::TReport>(module.Get());
    report->LoadFromText(definition);
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    EXPECT_ANY_THROW(module->Output(3));
    EXPECT_EQ(Row("select ACT_NAME from TBL_ACTIVITIES where ACT_ID = 1"), std::vector<std::string>{"as it was"});
    EXPECT_FALSE(FindKvConnection(DefaultDatabaseName)->InTransaction());
}

TEST_F(ReportModule, AReportReadsInOneTransactionAndItsFunctionsWriteInTheirOwn)
{
    // Forty employees make the detail query run forty times under the Emp master band, giving more
    // than one page, enough to show that repeated runs still share one transaction. Activity 1 is
    // the baseline that the report must not change.
    std::string employees;
    for (int i = 1; i <= 40; ++i)
        employees += "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_NAAM) values (" + std::to_string(i) + ", 'Ödön " +
                     std::to_string(i) + "');";
    database.RunSql(employees + "insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (1, 'as it was');");
    const std::string definition =
        "<report format=\"1\" name=\"Lezen\"><datasets>"
        "<query name=\"Head\"><sql>select 1 as N from rdb$database</sql></query>"
        "<query name=\"Emp\"><sql>select PE_REL_ID from TBL_WERKNEMER_NAW order by PE_REL_ID</sql></query>"
        "<query name=\"Name\"><sql>select PE_NAAM from TBL_WERKNEMER_NAW where PE_REL_ID = :ID</sql>"
        "<param name=\"ID\" expr=\"Emp.PE_REL_ID\"/></query>"
        "</datasets><page>"
        "<band kind=\"masterdata\" dataset=\"Head\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Head.N]</text></band>"
        "<band kind=\"masterdata\" dataset=\"Emp\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "[Emp.PE_REL_ID]</text></band>"
        "<band kind=\"detaildata\" dataset=\"Name\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "[Remember(Name.PE_NAAM)]</text></band></page></report>";
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    auto* report = rtl::New<report::TReport>(module.Get());
    report->LoadFromText(definition);
    // Writes one activity through its own query. The calibration write and the report function
    // both use it, so both cost the same number of transactions.
    auto insertActivity = [](int32_t Id, const std::string& Name) {
        rtl::Owned<TUniKvQuery> insert(AlgCreateQuery(DefaultDatabaseName));
        insert->SQL()->SetText("insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (:ID, :NAME)");
        insert->ParamByName("ID")->SetAsInteger(Id);
        insert->ParamByName("NAME")->SetAsString(Name);
        insert->ExecSQL();
    };
    int32_t remembered = 0;
    // Remember can be called from the report text. It records its argument as activity 100 plus a
    // running count, so the first call writes id 101 and the fortieth writes 140. It then returns
    // the argument, so the band still prints the name.
    report->AddFunction("function Remember(Name: String): String", "Test", "", [&](const std::string&, std::vector<db::Variant>& Args) {
        insertActivity(100 + ++remembered, Args[0].AsString());
        return Args[0];
    });
    // What counting transactions and one write of a function cost by themselves.
    auto transactionNumber = [this] { return std::stoll(Row("select current_transaction from rdb$database").at(0)); };
    const int64_t t0 = transactionNumber();
    const int64_t counting = transactionNumber() - t0;
    const int64_t t1 = transactionNumber();
    insertActivity(100, "once");
    const int64_t perWrite = transactionNumber() - t1 - counting;

    const int64_t before = transactionNumber();
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    module->Output(3);
    const int64_t after = transactionNumber();
    EXPECT_GT(report->PageCount(), 1);
    // The report's one transaction beside the functions' writes.
    EXPECT_EQ(after - before - counting - remembered * perWrite, 1);
    EXPECT_EQ(remembered, 40);
    EXPECT_EQ(Row("select ACT_NAME from TBL_ACTIVITIES where ACT_ID = 1"), std::vector<std::string>{"as it was"});
    // A count of 40 and the lowest name show that each call wrote its own row and that those
    // writes stayed after the report's read transaction ended. Activity 100 from the calibration
    // lies outside the ACT_ID > 100 range.
    EXPECT_EQ(Row("select count(*), min(ACT_NAME) from TBL_ACTIVITIES where ACT_ID > 100"),
              (std::vector<std::string>{"40", "Ödön 1"}));
    // After the run the connection holds no transaction, and each report query has its Transaction
    // back at null, the default of its connection.
    EXPECT_FALSE(FindKvConnection(DefaultDatabaseName)->InTransaction());
    // The datasets are back on their connection's default.
    for (int32_t i = 0; i < report->DataSetCount(); ++i)
        EXPECT_EQ(rtl::As<db::TFbQuery>(report->DataSet(i))->Transaction(), nullptr) << report->DataSetName(i);
}

// A report id without its catalogue row (of the module's kind), or a row
// without definition, leaves the empty report: the output refuses with the
// reason instead of printing an empty page, and the next call tries again.
TEST_F(ReportModule, DesignReportWithoutItsDefinitionRefusesToPrint)
{
    // Row 2 exists with kind 7 and a class but no WFD_REPORT, while id 4 has no row at all. The
    // two cases give the two refusal messages: one names the id and group 7, the other names the
    // row and its description.
    database.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) values (2, 'Leeg', "
                    "7, 'TDMKVDesignReport')");
    struct Case {
        int32_t Id;
        const char* Why;
    } const cases[] = {
        {4, "Rapport 4 staat niet in de rapportcatalogus van groep 7: er is niets af te drukken."},
        {2, "Regel 2 van de rapportcatalogus bevat geen rapportdefinitie: \"Leeg\" heeft niets om af te drukken."},
    };
    // Each case uses a fresh module, runs the ReportId, SetKind and Setup order, and must throw
    // before writing anything: the loaded definition has no bands and the PDF stream stays empty.
    for (const Case& c : cases) {
        rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
        module->ReportId = c.Id;
        module->SetKind(7);
        module->Setup();
        rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        module->frxPDFExport1()->SetStream(stream.Get());
        try {
            module->Output(3);
            ADD_FAILURE() << c.Id << ": printed " << stream->Size() << " bytes";
        } catch (const report::EReportError& E) {
            EXPECT_EQ(E.Message(), c.Why);
        }
        EXPECT_EQ(module->GetReport()->Definition().Bands.size(), 0u);
        EXPECT_EQ(stream->Size(), 0);
    }
    // The row appears: the same module loads and prints it.
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    // The same module first refuses, and then the row for id 4 is inserted with a one-band
    // definition. The test closes qryReports before the second Output, which must then load the
    // definition, set ReportLoaded and write PDF bytes.
    module->ReportId = 4;
    module->SetKind(7);
    module->Setup();
    EXPECT_THROW(module->Output(3), report::EReportError);
    rtl::Owned<TUniKvQuery> insert(AlgCreateQuery(DefaultDatabaseName));
    insert->SQL()->SetText("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORT) "
                           "values (4, 'Vier', 7, 'TDMKVDesignReport', :R)");
    insert->ParamByName("R")->SetAsBlob("<report format=\"1\" name=\"Vier\"><page><band kind=\"title\" height=\"8\">"
                                        "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Vier</text></band></page></report>");
    insert->ExecSQL();
    module->qryReports()->Close();
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    module->Output(3);
    EXPECT_TRUE(module->ReportLoaded());
    EXPECT_GT(stream->Size(), 0);
}

// A catalogue row that had no definition when the module first looked, and
// gets one (the import wizard's update): the same module reads the row again
// and prints it, rather than keep refusing.
TEST_F(ReportModule, ADesignReportRowThatGetsItsDefinitionIsPrinted)
{
    // Row 2 exists from the start but has no definition. The first Output fails and ReportLoaded
    // stays false. The update then fills WFD_REPORT, and the second Output on the same module
    // loads and prints the row with no query closed in between.
    database.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) values (2, 'Leeg', "
                    "7, 'TDMKVDesignReport')");
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->ReportId = 2;
    module->SetKind(7);
    module->Setup();
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    EXPECT_THROW(module->Output(3), report::EReportError);
    EXPECT_FALSE(module->ReportLoaded());
    rtl::Owned<TUniKvQuery> update(AlgCreateQuery(DefaultDatabaseName));
    update->SQL()->SetText("update TBL_WORKFLOW_DESC set WFD_REPORT = :R where WFD_ID = 2");
    update->ParamByName("R")->SetAsBlob("<report format=\"1\" name=\"Leeg\"><page><band kind=\"title\" height=\"8\">"
                                        "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Gevuld</text></band></page>"
                                        "</report>");
    update->ExecSQL();
    module->Output(3);
    EXPECT_TRUE(module->ReportLoaded());
    EXPECT_GT(stream->Size(), 0);
}

// ParseReportParams gives a value only for a whole document that is a JSON object. Member looks a
// name up exactly, so "naam" does not find "Naam". Numbers are read as numbers, so 2.5e1 gives 25.
TEST(ReportParams, OnlyAJsonObjectGivesParameters)
{
    const auto object = ParseReportParams(R"({"Periode": 3, "Naam": "Çelik", "Lijst": [1, 2.5e1, true, null]})");
    ASSERT_TRUE(object.has_value());
    ASSERT_NE(object->Member("Periode"), nullptr);
    EXPECT_EQ(object->Member("Periode")->Number, 3);
    EXPECT_EQ(object->Member("Naam")->Text, "Çelik");
    const TReportParamValue& list = *object->Member("Lijst");
    ASSERT_EQ(list.Elements.size(), 4u);
    EXPECT_EQ(list.Elements[1].Number, 25);
    EXPECT_TRUE(list.Elements[2].Bool);
    EXPECT_EQ(list.Elements[3].Kind, TReportParamValue::TKind::Null);
    EXPECT_EQ(object->Member("naam"), nullptr);
    for (const char* text : {"", "{", "{\"a\":}", "[1, 2]", "42", "null", "{\"a\": 1} trailing", "{\"a\": 01}",
                             "{\"a\": 1.}", "{\"a\": 1e400}", "{\"a\": \"\\x\"}", "{\"a\": \"x\ty\"}", "{\"a\": [1,]}",
                             "{\"a\": 1,}", "{'a': 1}", "{\"a\": tru}", "{\"a\" 1}", "{\"a\": \"\\u12\"}"})
        EXPECT_FALSE(ParseReportParams(text).has_value()) << text;
    std::string error;
    // The optional error argument receives a message with a byte position. In {"a": [1 2]} the "2"
    // is the tenth byte counting from 1, at the place where a comma or ']' was expected.
    EXPECT_FALSE(ParseReportParams("{\"a\": [1 2]}", &error).has_value());
    EXPECT_EQ(error, "syntax error while parsing array - unexpected number literal; expected ']' at byte 10");
    // As deep as Qt's reader reads, no deeper.
    const auto nested = [](int Depth) {
        const size_t inner = static_cast<size_t>(Depth - 1);
        return "{\"a\":" + std::string(inner, '[') + std::string(inner, ']') + "}";
    };
    EXPECT_TRUE(ParseReportParams(nested(1024)).has_value());
    EXPECT_FALSE(ParseReportParams(nested(1025)).has_value());
    // Bytes that are no UTF-8 become replacement characters, not a failure;
    // half a surrogate pair in an escape is no character: no document. A mark
    // before the text is dropped, one inside a name is kept.
    EXPECT_FALSE(ParseReportParams("{\"s\": \"\\ud800\\u0041\"}").has_value());
    // The leading mark is dropped from the document, and the invalid byte becomes the replacement
    // character. An escaped surrogate pair joins into one four-byte character. Members keeps the
    // members in the order they appear, so index 2 is the name that starts with the mark and index
    // 3 is the escaped accented name with its tab.
    const auto damaged = ParseReportParams("\xEF\xBB\xBF{\"n\": \"a\xff\", \"s\": \"\\u0041\\ud83d\\ude00\", "
                                           "\"\xEF\xBB\xBFn\": 1, \"\\u00e9\\t\": 2}");
    ASSERT_TRUE(damaged.has_value());
    EXPECT_EQ(damaged->Member("n")->Text, "a\xef\xbf\xbd");
    EXPECT_EQ(damaged->Member("s")->Text, "A\xF0\x9F\x98\x80");
    ASSERT_EQ(damaged->Members.size(), 4u);
    EXPECT_EQ(damaged->Members[2].Name, "\xEF\xBB\xBFn");
    EXPECT_EQ(damaged->Members[3].Name, "\xC3\xA9\t");
}

// Every name shows in the report log as JSON writes it, with what does not
// show escaped: two names never look alike there, and a line stays a line.
TEST(ReportParams, NamesNeverLookAlikeInTheReportLog)
{
    const std::string names[] = {
        "WNM", "\xEF\xBB\xBFWNM", "WNM\xEF\xBB\xBF", "W\xE2\x80\x8BNM", "WNM ", "WNM\xC2\xA0", "WNM\xE3\x80\x80",
        "WNM\t", "WNM\n", "WNM?", "WNM\\n", "\"WNM\"", "W\xE2\x80\xAENM", "W\xCC\x81NM", "\xC3\xA9", "e\xCC\x81",
        "\xE3\x85\xA4", "\xE2\xA0\x80", std::string("\0", 1), "\xF3\xA0\x80\x81", "\xEF\xBF\xBF", "",
    };
    std::set<std::string> shown;
    for (const std::string& name : names) {
        const std::string text = ReportLogName(name);
        EXPECT_TRUE(shown.insert(text).second) << text;
        EXPECT_EQ(ReportLogText(text), text) << text;
    }
    EXPECT_EQ(ReportLogName("\xEF\xBB\xBFWNM"), "\"\\uFEFFWNM\"");
    EXPECT_EQ(ReportLogName("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
    EXPECT_EQ(ReportLogName("\xF3\xA0\x80\x81x"), "\"\\uDB40\\uDC01x\"");
    EXPECT_EQ(ReportLogName("Çelik – Özdemir"), "\"Çelik – Özdemir\"");
    EXPECT_EQ(ReportLogName(std::string(70, 'x')), "\"" + std::string(60, 'x') + "...\"");
}

// Every part of the parameters that a run did not read is named with its
// place and why; what was read gives no line, nor what has the wrong shape
// (refused before the run).
TEST(ReportParams, WhatIsNotReadIsNamed)
{
    const std::set<std::string> read{"Periodes", "WNM"};
    struct Case {
        const char* Json;
        std::vector<std::string> Lines;
    } const cases[] = {
        {R"({})", {}},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1}]},{"Periodes":[{"p":1}]}]}]})", {}},
        {R"({"reportparams":"x"})", {}},
        {R"({"reportparams":null,"Periode":3})",
         {"\"Periode\" is no parameter of a report: not read (reports read \"reportparams\")"}},
        {R"({"reportparams":[7,{"filter":null},{"filter":{"WNM":[]}},{"filter":["WNM"]}]})", {}},
        {R"({"reportparams":[{"reportparam":1,"filter":[{"wnm":[{"nr":1}],"RAY":[{"r":2}]}]}]})",
         {"reportparams[0].\"reportparam\" is no parameter of a report: not read (reports read \"filter\")",
          "the filter \"wnm\" (reportparams[0].filter[0]) was not read: the report reads \"WNM\"; names are "
          "matched exactly",
          "the filter \"RAY\" (reportparams[0].filter[0]) was not read: the report reads \"Periodes\", \"WNM\""}},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1}]}]},{"filter":[{"WNM":[{"nr":2}]}]}]})",
         {"the filter \"WNM\" (reportparams[0].filter[0]) was not read: the one at reportparams[1].filter[0] "
          "replaces it"}},
        {R"({"reportparams":[{"filter":[{"WNM":1001},{"Periodes":[1,{"p":2}]}]}]})", {}},
        {"{\"a\\nb\":1}", {"\"a\\nb\" is no parameter of a report: not read (reports read \"reportparams\")"}},
        // A byte-order mark (or another character that does not show) in
        // front makes another name, at every level: named, never read.
        {"{\"\xEF\xBB\xBFreportparams\":[{\"filter\":[{\"WNM\":[{\"nr\":1}]}]}]}",
         {"\"\\uFEFFreportparams\" is no parameter of a report: not read (reports read \"reportparams\"; names are "
          "matched exactly)"}},
        {"{\"\\uFEFFreportparams\":[],\"reportparams\":[],\"Reportparams\":[]}",
         {"\"\\uFEFFreportparams\" is no parameter of a report: not read (reports read \"reportparams\"; names are "
          "matched exactly)",
          "\"Reportparams\" is no parameter of a report: not read (reports read \"reportparams\"; names are matched "
          "exactly)"}},
        {"{\"reportparams\":[{\"\xEF\xBB\xBF" "filter\":[{\"WNM\":[{\"nr\":1}]}]}]}",
         {"reportparams[0].\"\\uFEFFfilter\" is no parameter of a report: not read (reports read \"filter\"; names "
          "are matched exactly)"}},
        {"{\"reportparams\":[{\"filter\":[{\"WNM\xE2\x80\x8B\":[{\"nr\":1}],\"WNM\":[{\"nr\":2}]}]}]}",
         {"the filter \"WNM\\u200B\" (reportparams[0].filter[0]) was not read: the report reads \"WNM\"; names are "
          "matched exactly"}},
    };
    for (const Case& c : cases) {
        const auto params = ParseReportParams(c.Json);
        ASSERT_TRUE(params.has_value()) << c.Json;
        EXPECT_EQ(ReportParamsNotRead(*params, read), c.Lines) << c.Json;
    }
    // With an empty read set, the line says that the report reads no filter instead of listing
    // names.
    EXPECT_EQ(ReportParamsNotRead(*ParseReportParams(R"({"reportparams":[{"filter":[{"WNM":[]}]}]})"), {}),
              std::vector<std::string>{
                  "the filter \"WNM\" (reportparams[0].filter[0]) was not read: the report reads no filter"});
    // Many unknown keys: a bounded number of lines, the last counting the rest.
    std::string many = "{";
    for (int i = 0; i < 500; ++i)
        many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    // 500 unknown keys give MaxUnreadParamLines lines, and the last line counts the rest. Since
    // 451 is 500 minus the 49 keys named before it, the limit is 50 lines.
    const std::vector<std::string> lines = ReportParamsNotRead(*ParseReportParams(many + "}"), read);
    ASSERT_EQ(lines.size(), MaxUnreadParamLines);
    EXPECT_EQ(lines.back(), "and 451 more parameters that were not read");
}

// The JSON reader keeps the last of two members of one name: the others are
// named, wherever they stand, escapes read as the reader reads them.
TEST(ReportParams, MembersGivenTwiceInOneObjectAreNamed)
{
    struct Case {
        const char* Json;
        std::vector<std::string> Lines;
    } const cases[] = {
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1}]},{"WNM":[{"nr":2}]}]}]})", {}},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1}],"WNM":[{"nr":2}]}]}]})",
         {"\"WNM\" is given more than once in reportparams[0].filter[0]: only the last was read"}},
        {R"({"reportparams":[],"x":"reportparams","reportparams":[]})",
         {"\"reportparams\" is given more than once in the parameters: only the last was read"}},
        {R"({"reportparams":[{"filter":[],"filter":[], "filter" : []}]})",
         {"\"filter\" is given more than once in reportparams[0]: only the last was read",
          "\"filter\" is given more than once in reportparams[0]: only the last was read"}},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1,"n\u0072":2}]}]}]})",
         {"\"nr\" is given more than once in reportparams[0].filter[0].WNM[0]: only the last was read"}},
        {R"({"a":{"b\"":1,"b\"":[1,2,{"c":1}]},"a":2})",
         {"\"b\\\"\" is given more than once in a: only the last was read",
          "\"a\" is given more than once in the parameters: only the last was read"}},
        {"{\"x\\ny\":1,\"x\\ny\":1}",
         {"\"x\\ny\" is given more than once in the parameters: only the last was read"}},
        // A name with a byte-order mark in front is another name.
        {"{\"reportparams\":[{\"filter\":[{\"\xEF\xBB\xBFWNM\":[{\"nr\":1}],\"WNM\":[{\"nr\":2}]}]}]}", {}},
        {"{\"a\":{\"\xEF\xBB\xBF\":{\"b\":1,\"b\":2}}}",
         {"\"b\" is given more than once in a.\\uFEFF: only the last was read"}},
    };
    for (const Case& c : cases) {
        const auto params = ParseReportParams(c.Json);
        ASSERT_TRUE(params.has_value()) << c.Json;
        EXPECT_EQ(ReportParamsDuplicates(*params), c.Lines) << c.Json;
    }
    // All 500 members are named "k", giving 499 earlier occurrences, and the lines stop at
    // MaxUnreadParamLines.
    std::string many = "{";
    for (int i = 0; i < 500; ++i)
        many += (i ? ",\"k\":" : "\"k\":") + std::to_string(i);
    const auto params = ParseReportParams(many + "}");
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(ReportParamsDuplicates(*params).size(), MaxUnreadParamLines);
    // What is read is the last, and what the lines say was not read is what
    // the reading passed by.
    const auto twice = ParseReportParams(
        "{\"reportparams\":[{\"filter\":[{\"WNM\":[{\"nr\":1}],\"\xEF\xBB\xBFWNM\":[{\"nr\":3}],"
        "\"WNM\":[{\"nr\":2,\"nr\":4}]}]}]}");
    // In filter[0] the name WNM appears twice, around a third member whose name starts with the
    // mark. The last WNM holds nr twice, so the value read is 4, and the mark-prefixed filter
    // keeps its own value 3. Nothing is refused, while both duplicates and the unread
    // mark-prefixed filter are named.
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(ReportParamFilterValues(twice, "WNM"), std::vector<std::string>{"4"});
    EXPECT_EQ(ReportParamFilterValues(twice, "\xEF\xBB\xBFWNM"), std::vector<std::string>{"3"});
    EXPECT_EQ(ReportParamsRefused(*twice), std::vector<std::string>{});
    EXPECT_EQ(ReportParamsDuplicates(*twice),
              (std::vector<std::string>{
                  "\"WNM\" is given more than once in reportparams[0].filter[0]: only the last was read",
                  "\"nr\" is given more than once in reportparams[0].filter[0].WNM[0]: only the last was read"}));
    EXPECT_EQ(ReportParamsNotRead(*twice, {"WNM"}),
              std::vector<std::string>{"the filter \"\\uFEFFWNM\" (reportparams[0].filter[0]) was not read: the "
                                       "report reads \"WNM\"; names are matched exactly"});
}

// A value that can be no key is named: the filter, the value and why.
TEST(ReportParams, ValuesThatSelectNoKeyAreRefused)
{
    // The prefix shared by the refusal lines, naming the filter, its path, the value's index and
    // the value's member name.
    const std::string at = "the filter \"WNM\" (reportparams[0].filter[0]) value 0 \"nr\" is ";
    // WNM takes whole numbers from -2147483648 to 2147483647, given as numbers or as texts with
    // surrounding spaces. 1e3 counts as 1000, but 1001.5 and 2147483648, one past the top, are
    // refused. RAY takes texts as they stand and accepts true, but refuses a bare number with a
    // fraction. A filter of unknown kind refuses a fraction or exponent in either form and takes
    // plain text. null is refused for every filter.
    struct Case {
        const char* Filter;
        const char* Value;
        std::string Line;  // empty: the value selects its key
    } const cases[] = {
        {"WNM", "1001", ""},
        {"WNM", "\" 1001 \"", ""},
        {"WNM", "-2147483648", ""},
        {"WNM", "1e3", ""},  // the number 1000
        {"RAY", "\"Noord\"", ""},
        {"RAY", "\"1001\"", ""},
        {"RAY", "true", ""},
        {"WNM", "1001.5", at + "1001.5: a number with a fraction is no key"},
        {"WNM", "2147483648", at + "2147483648: a number past -2147483648 to 2147483647 is no key"},
        {"WNM", "\"1001.5\"",
         at + "\"1001.5\": the filter \"WNM\" selects by whole numbers from -2147483648 to 2147483647"},
        {"WNM", "\"abc\"", at + "\"abc\": the filter \"WNM\" selects by whole numbers from -2147483648 to 2147483647"},
        {"WNM", "\"99999999999\"",
         at + "\"99999999999\": the filter \"WNM\" selects by whole numbers from -2147483648 to 2147483647"},
        {"WNM", "true", at + "true or false: the filter \"WNM\" selects by whole numbers"},
        {"WNM", "null", at + "null: it gives no value"},
        {"WNM", "[1001]", at + "an array: it gives no value"},
        {"WNM", "{\"a\":1}", at + "an object: it gives no value"},
        {"Periodes", "null", "the filter \"Periodes\" (reportparams[0].filter[0]) value 0 \"nr\" is null: it gives "
                             "no value"},
        // A district is a text code, taken as it stands; a number with a
        // fraction would lose how it was written.
        {"RAY", "\"1.5\"", ""},
        {"RAY", "\"007\"", ""},
        {"RAY", "\"1e3\"", ""},
        {"RAY", "1.5", "the filter \"RAY\" (reportparams[0].filter[0]) value 0 \"nr\" is 1.5: the filter \"RAY\" "
                       "selects by text codes: give the code as a text"},
        // Of a filter of unknown kind the column may be a number key.
        {"CODE", "\"1.5\"", "the filter \"CODE\" (reportparams[0].filter[0]) value 0 \"nr\" is \"1.5\": a number "
                            "with a fraction or an exponent is no key"},
        {"CODE", "1.5", "the filter \"CODE\" (reportparams[0].filter[0]) value 0 \"nr\" is 1.5: a number with a "
                        "fraction is no key"},
        {"CODE", "\"Noord\"", ""},
    };
    // Each case goes into one template with one entry, one filter and one value object with member
    // "nr", so every expected line has the same path.
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"reportparams":[{"filter":[{")") + c.Filter + R"(":[{"nr":)" +
                                 c.Value + "}]}]}]}";
        const auto params = ParseReportParams(json);
        ASSERT_TRUE(params.has_value()) << json;
        EXPECT_EQ(ReportParamsRefused(*params),
                  c.Line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Line})
            << json;
    }
}

// A part of the wrong shape is refused with its place, whatever filter a
// module asks for: the reading would pass it by (every employee) or read
// nobody unseen. An array of no values is a selection of nobody.
TEST(ReportParams, PartsOfTheWrongShapeAreRefused)
{
    const std::string wnm = "the filter \"WNM\" (reportparams[0].filter[0])";
    // An empty value array, an empty entry, and a filter given as [] or null give no line. A value
    // object with more than three members lists three names followed by "...".
    struct Case {
        const char* Json;
        std::vector<std::string> Lines;
    } const cases[] = {
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1001}]}]}]})", {}},
        {R"({"reportparams":[{"filter":[{"WNM":[]}]},{},{"filter":[]},{"filter":null}]})", {}},
        {R"({"reportparams":{"filter":[]}})", {"\"reportparams\" is an object, not an array of report parameters"}},
        {R"({"reportparams":null})", {"\"reportparams\" is null, not an array of report parameters"}},
        {R"({"reportparams":[7,{"filter":null},{"filter":{"WNM":[]}},{"filter":["WNM"]}]})",
         {"reportparams[0] is a number, not an object", "reportparams[2].filter is an object, not an array of filters",
          "reportparams[3].filter[0] is a text, not an object"}},
        {R"({"reportparams":[{"filter":[{"WNM":{"nr":1001}}]}]})", {wnm + " is an object, not an array of values"}},
        {R"({"reportparams":[{"filter":[{"WNM":[1001,"1002",{}]}]}]})",
         {wnm + " value 0 is a number, not an object of one member",
          wnm + " value 1 is a text, not an object of one member", wnm + " value 2 is an empty object: it gives no value"}},
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1001,"x":1003}]}]}]})",
         {wnm + " value 0 holds 2 members (\"nr\", \"x\"): a value is an object of one member"}},
        {R"({"reportparams":[{"filter":[{"WNM":[{"a":1,"b":2,"c":3,"d":4}]}]}]})",
         {wnm + " value 0 holds 4 members (\"a\", \"b\", \"c\", ...): a value is an object of one member"}},
    };
    // ReportParamsRefused with a filter name narrows the value checks to that filter. Lines about
    // WNM's values must disappear, while wrong shapes above the filters remain, so forOther is
    // empty exactly when there were no lines at all or the first line concerns WNM.
    const std::string other = "Periodes";
    for (const Case& c : cases) {
        const auto params = ParseReportParams(c.Json);
        ASSERT_TRUE(params.has_value()) << c.Json;
        EXPECT_EQ(ReportParamsRefused(*params), c.Lines) << c.Json;
        // A module asking for another filter meets the shapes of the whole.
        const std::vector<std::string> forOther = ReportParamsRefused(*params, &other);
        for (const std::string& line : forOther)
            EXPECT_EQ(line.find(wnm), std::string::npos) << line;
        EXPECT_EQ(forOther.empty(), c.Lines.empty() || c.Lines.front().find(wnm) == 0) << c.Json;
    }
}

// A module refuses them whoever set its parameters; an array of no values
// reads as no value.
TEST_F(ReportModule, AModuleRefusesPartsOfTheWrongShape)
{
    // ReportParams is set directly on the module here, and ParamFilterValues still throws on a
    // filter given as an object. An empty value array gives an empty list rather than an error.
    rtl::Owned<TDMKVReport> module(rtl::New<TDMKVReport>());
    module->ReportParams = ParseReportParams(R"({"reportparams":[{"filter":{"WNM":[{"nr":1001}]}}]})");
    EXPECT_THROW(module->ParamFilterValues("WNM"), report::EReportError);
    module->ReportParams = ParseReportParams(R"({"reportparams":[{"filter":[{"WNM":[]}]}]})");
    EXPECT_EQ(module->ParamFilterValues("WNM"), std::vector<std::string>{});
}

// Whatever a text holds, in the report log it stays on its line and is cut.
TEST(ReportLog, OutsideTextStaysOnItsLine)
{
    // ReportLogText replaces with a single '?' each character that could break or disguise a line:
    // controls, DEL, separators, direction controls, the listed marks, invalid or truncated bytes,
    // and NUL. A multi-byte character counts once, so a three-byte separator becomes one '?'. The
    // "not marks" case shows that other characters pass unchanged.
    struct Case {
        std::string Text;
        std::string Shown;
    } const cases[] = {
        {"plain – é ü", "plain – é ü"},
        {"a\nb\rc\td", "a?b?c?d"},
        {"esc\x1b[31mred\x7f", "esc?[31mred?"},
        {"next\xC2\x85line", "next?line"},
        {"line\xE2\x80\xA8para\xE2\x80\xA9", "line?para?"},
        {"bidi\xE2\x80\xAEtxt\xE2\x81\xA6", "bidi?txt?"},
        {"marks \xE2\x80\x8Frtl\xE2\x80\x8E \xD8\x9C" "alm", "marks ?rtl? ?alm"},
        {"not marks \xE2\x80\x8D\xD8\x9B\xE2\x80\x90", "not marks \xE2\x80\x8D\xD8\x9B\xE2\x80\x90"},
        {"stray\x85 byte \xFF\xC3", "stray? byte ??"},
        {std::string("nul\0x", 5), "nul?x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportLogText(c.Text), c.Shown) << c.Text;
    // Cutting counts characters, not bytes: five two-byte letters cut at 3 keep three whole
    // letters before "...". ReportLogQuoted masks, then quotes, and cuts past 60 characters.
    EXPECT_EQ(ReportLogText(std::string(10, 'x'), 4), "xxxx...");
    EXPECT_EQ(ReportLogText("ééééé", 3), "ééé...");
    EXPECT_EQ(ReportLogQuoted("a\nb"), "\"a?b\"");
    EXPECT_EQ(ReportLogQuoted(std::string(61, 'q')), "\"" + std::string(60, 'q') + "...\"");

    // The folder is removed before and after, so no file from an earlier run can add lines to what
    // is read back.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/kel-reportlog-forge";
    std::filesystem::remove_all(folder);
    const std::string file = folder + "/reportlog.txt";
    // The text starts with a newline followed by what looks like a new log line. When masked, the
    // newline and the trailing separator each become '?', so the written prefix is 34 characters,
    // and the x filler fills the line up to MaxReportLogLine before "...".
    const std::string forged = "a\n2026-01-01 00:00:00 forged line\xE2\x80\xA8";  // 34 characters
    AppendReportLog(file, forged + std::string(200000, 'x'));
    std::ifstream in(file, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(folder);
    // One line: the writer's date and time, then the text masked and cut.
    // The forged date stays inside it and starts no line of its own.
    const std::string stamp = "dddd-dd-dd dd:dd:dd ";
    // stamp is a pattern: each 'd' must be a digit in the log and every other character must
    // match, so any date and time that the writer puts first is accepted.
    ASSERT_GT(log.size(), stamp.size()) << log;
    for (size_t i = 0; i < stamp.size(); ++i)
        EXPECT_TRUE(stamp[i] == 'd' ? std::isdigit(static_cast<unsigned char>(log[i])) != 0 : log[i] == stamp[i])
            << log.substr(0, 40);
    // After the stamp comes the masked text as a single line: 34 characters, then MaxReportLogLine
    // - 34 x's, then "..." and one newline. The text therefore counts MaxReportLogLine characters,
    // and the rest of the 200000 x's is dropped.
    EXPECT_EQ(log.substr(stamp.size()),
              "a?2026-01-01 00:00:00 forged line?" + std::string(MaxReportLogLine - 34, 'x') + "...\n");
}

// AppendReportLog creates the missing sub folder and writes each line after its stamp, hence the
// space before the text. It writes nothing for an empty or whitespace-only text, and passes by an
// empty file name.
TEST(ReportLog, LinesAreAppendedAndTheFolderIsMade)
{
    const std::string folder = std::filesystem::temp_directory_path().string() + "/kel-reportlog-test";
    std::filesystem::remove_all(folder);
    const std::string file = folder + "/sub/reportlog.txt";
    AppendReportLog(file, "eerste");
    AppendReportLog(file, "tweede – é");
    // The reader is opened after the first two writes. The final getline must find nothing after
    // those two lines, showing that the empty and blank texts added none.
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_NE(first.find(" eerste"), std::string::npos);
    EXPECT_NE(second.find(" tweede – é"), std::string::npos);
    // A line without a word is no line.
    AppendReportLog(file, "");
    AppendReportLog(file, " \t ");
    std::string rest;
    EXPECT_FALSE(std::getline(in, rest)) << rest;
    AppendReportLog("", "nowhere");  // no log configured: passed by
    std::filesystem::remove_all(folder);
}

// Text with its digits as "d": the date and time of a log line.
std::string Undated(std::string Text)
{
    for (char& c : Text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            c = 'd';
    return Text;
}

// A report log that cannot be written loses no line without a word: each
// line goes to standard error, the first of each file in a process after a
// notice that names the file and why. Names and lines pass the log's gate.
TEST(ReportLog, ALogThatCannotBeWrittenIsSaidOnceAndItsLinesGoToStandardError)
{
    // The folder name carries the process id, so parallel runs do not share it. underFile lies
    // below a regular file, so opening it fails with "Not a directory"; aFolder is an existing
    // directory and fails with "Is a directory".
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kel-reportlog-unwritable-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "map");
    std::ofstream((folder / "bestand").string()) << "geen map\n";
    // The escape byte in the file name is masked to '?' in the notice, as shownUnderFile expects.
    const std::string underFile = (folder / "bestand" / "log\x1b[2J.txt").string();
    const std::string aFolder = (folder / "map").string();
    const std::string shownUnderFile = (folder / "bestand" / "log?[2J.txt").string();

    // Everything written to standard error between CaptureStderr and GetCapturedStderr is compared
    // as one text. The notice for underFile appears once, before its first line, and not again
    // before "vierde", even though another file's notice came in between. Each line keeps its
    // stamp and its masked text, and the empty text writes nothing.
    testing::internal::CaptureStderr();
    AppendReportLog(underFile, "eerste");
    AppendReportLog(underFile, "tweede\x1b[31m\nrood");
    AppendReportLog(underFile, "");  // nothing to say: no line
    AppendReportLog(aFolder, "derde");
    AppendReportLog(underFile, "vierde");
    const std::string said = testing::internal::GetCapturedStderr();
    std::filesystem::remove_all(folder);

    EXPECT_EQ(Undated(said), Undated("Het rapportlog \"" + shownUnderFile +
                                     "\" kan niet worden geschreven (Not a directory); zijn regels volgen hier.\n"
                                     "Rapportlog: 2000-01-01 00:00:00 eerste\n"
                                     "Rapportlog: 2000-01-01 00:00:00 tweede?[31m?rood\n"
                                     "Het rapportlog \"" + aFolder +
                                     "\" kan niet worden geschreven (Is a directory); zijn regels volgen hier.\n"
                                     "Rapportlog: 2000-01-01 00:00:00 derde\n"
                                     "Rapportlog: 2000-01-01 00:00:00 vierde\n"));
}

}  // namespace
