// The report overview over a catalogue in a database: tabs, items with their
// rights and sub-reports, the period source, the global options, filter panel
// titles, selection lists and a PDF run whose data module reads the item's
// filter condition.
#include "ReportOverview.h"

#include "Frm_KvOverzichten.h"
#include "Frm_ovzSelFilter.h"
#include "QrpKvBase.h"
#include "ReportOutput.h"
#include "ReportDefinitionFile.h"

#include "ClassBuilder.h"
#include "DMKVReport.h"
#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "MessageSeam.h"
#include "Report.h"
#include "StringList.h"
#include "Streams.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/FakeLauncher.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <filesystem>

// A report data module of the tests: prints the names of the employees the
// item's filter "WNM" leaves, and what it read of its overview.
class TOverviewTestReport : public TDMKVReport {
    // Registers the module under its class name, so SetUpTestSuite can look it up and register it,
    // and catalogue rows whose DOCUMENTCLASS is "TOverviewTestReport" can create it by name.
    RTL_DECLARE_CLASS(TOverviewTestReport)
public:
    explicit TOverviewTestReport(rtl::TComponent* AOwner = nullptr) : TDMKVReport(AOwner) {}

    // Static, so a test can still read what the last Setup saw after the overview has run the
    // module and freed it; each Setup overwrites it, and the value carries over between tests.
    static inline std::string LastCondition;
    static inline std::string LastSortOrder;

    // Checks that it runs for an overview item, reads that item's "WNM" condition and sort order,
    // loads the matching names into a memory dataset and binds a one-band layout to it. The
    // ASSERTs end Setup early when they fail, so a module built outside an overview has no dataset
    // and no layout.
    void Setup() override
    {
        TDMKVReport::Setup();
        auto* item = dynamic_cast<TReportItem*>(ReportItem);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->Form(), OverviewForm);
        // With 101 and 103 ticked this is "(PE_WERKNEMERNUMMER in (101,103))"; with every employee
        // ticked it is empty; with none ticked it is "(1 = 0)", as the form test expects.
        LastCondition = item->GetFilterCondition("WNM");
        LastSortOrder = item->GetSortOrder();
        // Owned by this module, so it is freed with it; it has one string column, NAME, 100 wide,
        // that the layout prints.
        FNames = rtl::New<db::TMemDataSet>(this);
        FNames->FieldDefs()->Add("NAME", db::TFieldType::ftString, 100, false);
        FNames->Open();
        // rtl::Owned frees the query when Setup returns, after its rows have been copied into
        // FNames.
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        // An empty condition adds no where clause, so every employee is listed. With 101 and 103
        // ticked the text reads "select PE_NAAM from TBL_WERKNEMER_NAW where (PE_WERKNEMERNUMMER
        // in (101,103)) order by PE_NAAM", which gives Ærøe and Claes.
        query->SQL()->SetText("select PE_NAAM from TBL_WERKNEMER_NAW" +
                              (LastCondition.empty() ? std::string() : " where " + LastCondition) + " order by PE_NAAM");
        query->Open();
        for (; !query->Eof(); query->Next()) {
            FNames->Append();
            FNames->FieldByName("NAME")->SetAsString(query->FieldByName("PE_NAAM")->AsString());
            FNames->Post();
        }
        // The masterdata band repeats once per row of "Names", printing "Naam " and the name; the
        // PDF checks search for lines such as "Naam Claes".
        auto* report = rtl::New<report::TReport>(this);
        report->LoadFromText(
            "<report format=\"1\" name=\"Namen\"><datasets><dataset name=\"Names\"/></datasets><page>"
            "<band kind=\"masterdata\" dataset=\"Names\" height=\"6\">"
            "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Naam [Names.NAME]</text></band></page></report>");
        // Binds the dataset name used in the layout text to FNames; without it the band would have
        // no rows to print.
        report->SetDataSet("Names", FNames);
    }

private:
    // Null until Setup runs; the dataset belongs to the module through its owner argument.
    db::TMemDataSet* FNames = nullptr;
};

// Pairs with the declaration above and names TDMKVReport as the base class.
RTL_IMPLEMENT_CLASS(TOverviewTestReport, TDMKVReport)

// A portrait report form of the tests: one line with the period numbers it
// was handed and the report id it was told.
class TOverviewTestForm : public TQrp_KvBase {
public:
    using TQrp_KvBase::TQrp_KvBase;

protected:
    // Returns one masterdata band whose text holds the period range and IntegerValue. In the form
    // test the checked period is the second month and the catalogue row id is 20, so the PDF holds
    // "Perioden 2 tot 2 rapport 20". The const_cast lets the const method call the two period
    // getters.
    std::string DataBandsXml() const override
    {
        return "<band kind=\"masterdata\" height=\"6\"><text x=\"0\" y=\"0\" width=\"120\" height=\"5\">"
               "Perioden " + std::to_string(const_cast<TOverviewTestForm*>(this)->GetPeriodFrom()) + " tot " +
               std::to_string(const_cast<TOverviewTestForm*>(this)->GetPeriodUntil()) + " rapport " +
               std::to_string(IntegerValue()) + "</text></band>\n";
    }
};

namespace {

// Each test gets a new fixture. Its database member is filled by SetUp with the catalogue of group
// 60 that every TEST_F here reads.
class OverviewCatalogue : public ::testing::Test {
protected:
    // Registers the test data module once for the whole suite. The GetClass check skips a second
    // registration when the class is already known under that name.
    static void SetUpTestSuite()
    {
        if (!rtl::GetClass("TOverviewTestReport"))
            rtl::RegisterClass(TOverviewTestReport::StaticClass());
    }

    // The overview of group 60 on its lists tab, with "Namenlijst" ticked.
    static std::unique_ptr<TFrmKvOverzichten> NameListTicked()
    {
        // The form has only right 21480, so the runs below reach their output; group 60 builds two
        // tabs. Index 1 is tab 5, "Lijsten", because index 0 holds the reports without a tab.
        // Ticking the box of "Namenlijst" shows its filter panels.
        std::unique_ptr<TFrmKvOverzichten> form(CreateForm<TFrmKvOverzichten>());
        form->Overview().Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
        form->SetReportGroup(60);
        // Switching the page also makes that tab's list the overview's CurrentList, as the form
        // test checks.
        form->pcReports->setCurrentIndex(1);
        for (const auto& [key, item] : form->Overview().ReportLists()[1]->Items())
            if (item->Description == "Namenlijst")
                form->ItemBox(key)->setChecked(true);
        return form;
    }

    void SetUp() override
    {
        // Fills group 60: a tab, a sub-group, two departments in group AFD, two selections ("WNM"
        // on employee numbers, "PLAATS" on places), three employees with wage rows, and two
        // months. It also adds a memo whose "Met logo" option is checked, and six catalogue rows.
        // CR LF joins the name=value lines of one column. The place 'Den "Haag"' tests quote
        // doubling in stored values.
        database.RunSql(
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION, DS_PROJECT) values "
            "(1, 'RPGRP', 60, 'Loonrapporten', 0);"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'RPTAB', 5, "
            "'Lijsten');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (3, 'RPSUB', 1, "
            "'Jaaroverzichten');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (4, 'AFD', 10, 'Noord');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (5, 'AFD', 20, 'Zuid');"
            "insert into TBL_DESC_GROUP values (1, 'Afdelingen', 'AFD');"
            "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, "
            "SEL_HEADERQUERY) values (1, 'TBL_WERKNEMER_NAW', 'PE_WERKNEMERNUMMER', 'PE_NAAM', 'WNM', 'Werknemers');"
            "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, "
            "SEL_HEADERQUERY) values (2, 'TBL_WERKNEMER_NAW', 'PE_PLAATS', 'PE_NAAM', 'PLAATS', 'Plaatsen');"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM, PE_PLAATS) values "
            "(1, 101, 'Ærøe', 'Zwolle');"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM, PE_PLAATS) values "
            "(2, 102, 'Bakker', 'Den \"Haag\"');"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM, PE_PLAATS) values "
            "(3, 103, 'Claes', 'Zwolle');"
            // Their wage data, which make them employees that the lists offer.
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (1, 101);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (2, 102);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (3, 103);"
            "insert into INDL_MAANDEN values (1, '2013-01-01', '2013-01-31', 0);"
            "insert into INDL_MAANDEN values (2, '2013-02-01', '2013-02-28', 0);"
            "insert into TBL_MEMO (TM_ID, TM_ORIGIN, TM_MASTER, TM_MEMO) values (1, 2, 60, 'Met logo=TKvRPCheckBox;CHECKED=TRUE');"
            // Tab 5: a plain report, a report with a right, a parent with two
            // sub-reports; no tab: one report.
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
            "WFD_REPORTORDER, WFD_FILTER, WFD_ORDER, WFD_PARAMS) values (1, 'Namenlijst', 60, "
            "'TOverviewTestReport', 5, 1, 'WNM=PE_WERKNEMERNUMMER' || ascii_char(13) || ascii_char(10) || "
            "'AFD=PE_AFDELING', 'Naam=PE_NAAM' || ascii_char(13) || ascii_char(10) || 'Nummer=PE_WERKNEMERNUMMER', "
            "'Per plaats=TKvRPCheckBox' || ascii_char(13) || ascii_char(10) || "
            "'Groeperen=TKvRPRadioGroup;ITEM=Op nummer;ITEM=Op naam;COLUMNS=2;PARENT=Per plaats' || ascii_char(13) || "
            "ascii_char(10) || 'Titel=TKvRPEdit;TEXT=Namenlijst 2013');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
            "WFD_REPORTORDER, WFD_SECURITY) values (2, 'Geheim', 60, 'TOverviewTestReport', 5, 2, 500);"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
            "WFD_REPORTORDER, WFD_SUBCODE) values (3, 'Jaaropgave', 60, 'TAParent', 5, 3, 1);"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
            "WFD_REPORTORDER, WFD_OWNED_BY) values (4, 'Jaaropgave deel 2', 60, 'TSub', 5, 2, 'Jaaropgave');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
            "WFD_REPORTORDER, WFD_OWNED_BY) values (5, 'Jaaropgave deel 1', 60, 'TSub', 5, 1, 'Jaaropgave');"
            "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORTORDER, "
            "WFD_FILTER) values (6, 'Los', 60, 'TOverviewTestReport', 1, 'PSLIPSTYPE=SLIP_KIND');");
    }

    // Flattens a list into item descriptions, each followed by its children indented two spaces,
    // in the order the containers iterate. This lets one vector comparison check both the order
    // and the parent links.
    std::vector<std::string> Descriptions(const TReportList& List)
    {
        std::vector<std::string> out;
        for (const auto& [key, item] : List.Items()) {
            out.push_back(item->Description);
            for (const auto& [cls, child] : item->Children)
                out.push_back("  " + child->Description);
        }
        return out;
    }

    // Constructed anew with each fixture, so each test starts from the rows SetUp inserts;
    // Folder() is where the tests write their PDFs.
    TPayrollTestDatabase database;
};

TEST_F(OverviewCatalogue, TabsItemsRightsAndSubReports)
{
    TReportOverview form;
    form.SetReportGroup(60);
    // Two tabs: one for the rows without WFD_GROUP and one for group 5.
    ASSERT_EQ(form.TabCaptions.size(), 2u);
    // Reports without tab come first, on the tab "Rapporten".
    EXPECT_EQ(form.TabCaptions[0], (std::pair<std::string, std::string>{"NULL", "Rapporten"}));
    EXPECT_EQ(form.TabCaptions[1], (std::pair<std::string, std::string>{"5", "Lijsten"}));
    // One list per tab, in the same order as TabCaptions.
    ASSERT_EQ(form.ReportLists().size(), 2u);
    // "Los" is the only row without a group.
    EXPECT_EQ(Descriptions(*form.ReportLists()[0]), std::vector<std::string>{"Los"});
    // The report with right 500 is hidden; sub-reports hang under their parent.
    EXPECT_EQ(Descriptions(*form.ReportLists()[1]),
              (std::vector<std::string>{"Jaaropgave", "  Jaaropgave deel 1", "  Jaaropgave deel 2", "Namenlijst"}));
    // The parent's WFD_SUBCODE 1 matches the RPSUB description 1, which gives this one sub-group.
    EXPECT_EQ(form.ReportLists()[1]->SubGroups,
              (std::vector<std::pair<int32_t, std::string>>{{1, "Jaaroverzichten"}}));
    // The first list is current right after SetReportGroup, before any tab is chosen.
    EXPECT_EQ(form.CurrentList, form.ReportLists()[0].get());

    // This overview is granted only right 500, which brings in "Geheim" after the others.
    TReportOverview granted;
    granted.Rights.HasUserRight = [](int32_t Right) { return Right == 500; };
    granted.SetReportGroup(60);
    EXPECT_EQ(Descriptions(*granted.ReportLists()[1]),
              (std::vector<std::string>{"Jaaropgave", "  Jaaropgave deel 1", "  Jaaropgave deel 2", "Namenlijst",
                                        "Geheim"}));
}

TEST_F(OverviewCatalogue, PeriodsOptionsAndPanels)
{
    TReportOverview form;
    form.SetReportGroup(60);
    // Source 0 is the one that reads the INDL_MAANDEN rows inserted by SetUp.
    EXPECT_EQ(form.PeriodSource, 0);
    ASSERT_EQ(form.Periods.size(), 2u);  // monthly, type 4
    EXPECT_TRUE(form.PeriodsOpen);
    EXPECT_TRUE(form.Periods[1].Checked);  // both ended: the last one
    ASSERT_TRUE(form.GlobalOptions);
    // Comes from the memo row with TM_MASTER 60, whose "CHECKED=TRUE" makes the option's value
    // true.
    EXPECT_EQ(form.GlobalOptions->Value("Met logo"), TReportValue(true));
    // Both lists point at the one global options object rather than holding copies.
    EXPECT_EQ(form.ReportLists()[0]->Options, form.GlobalOptions.get());
    EXPECT_EQ(form.ReportLists()[1]->Options, form.GlobalOptions.get());
    // FilterPanels iterates in name order. AFD takes its title from TBL_DESC_GROUP and WNM from
    // SEL_HEADERQUERY. "PLAATS" is missing because no row filters on it.
    std::vector<std::string> panels;
    for (const auto& [name, panel] : form.FilterPanels)
        panels.push_back(name + "=" + panel.Title);
    EXPECT_EQ(panels, (std::vector<std::string>{"AFD=Afdelingen", "Opties=Opties", "Periodes=Periodes",
                                                "WNM=Werknemers"}));
}

TEST_F(OverviewCatalogue, SelectionListsStoreTheirTickedValues)
{
    TReportOverview form;
    form.Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
    form.SetReportGroup(60);
    // No catalogue row uses "PLAATS", so operator[] creates its panel here and the name must be
    // set by hand before the selection can open.
    form.FilterPanels["PLAATS"].Name = "PLAATS";
    // The values each list stores when only the matching rows stay ticked. Numbers are joined by
    // commas, and text is quoted with inner quotes doubled: Den "Haag" is stored as "Den
    // ""Haag""".
    const std::pair<const char*, const char*> cases[] = {
        {"WNM", "101,103"}, {"PLAATS", "\"Den \"\"Haag\"\"\""}, {"AFD", "10"}};
    for (const auto& [name, stored] : cases) {
        form.OpenSelection(name);
        // AFD offers its two departments. PLAATS gives one row per employee, Zwolle twice, so it
        // has three rows like WNM.
        ASSERT_EQ(form.SelectionRows.size(), std::string(name) == "AFD" ? 2u : 3u) << name;
        for (const TSelectionRow& row : form.SelectionRows)
            EXPECT_TRUE(row.Checked) << name;
        form.CloseSelection();
        // When every row is ticked the panel stores nothing, and so adds no condition.
        EXPECT_EQ(form.FilterPanels[name].Values, "") << name;  // all ticked: no restriction
        form.OpenSelection(name);
        // Only one case's values can match each list: 101 and 103 for WNM, Den "Haag" for PLAATS,
        // 10 for AFD.
        for (TSelectionRow& row : form.SelectionRows)
            row.Checked = row.Number == "101" || row.Number == "103" || row.Number == "Den \"Haag\"" || row.Number == "10";
        form.CloseSelection();
        EXPECT_EQ(form.FilterPanels[name].Values, stored) << name;
        EXPECT_TRUE(form.FilterPanels[name].Adjusted) << name;
        // Reopening ticks the stored values again: two numbers for WNM, one row each for the
        // others.
        form.OpenSelection(name);  // the stored values are ticked again
        size_t ticked = 0;
        for (const TSelectionRow& row : form.SelectionRows)
            ticked += row.Checked;
        EXPECT_EQ(ticked, std::string(name) == "WNM" ? 2u : 1u) << name;
        form.CloseSelection();
    }
}

TEST_F(OverviewCatalogue, ATickedReportRunsAsPdfWithTheChosenEmployees)
{
    TReportOverview form;
    form.Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
    form.SetReportGroup(60);
    TReportList& list = *form.ReportLists()[1];
    form.CurrentList = &list;
    TReportItem* item = nullptr;
    for (const auto& [key, entry] : list.Items())
        if (entry->Description == "Namenlijst")
            item = entry.get();
    ASSERT_NE(item, nullptr);
    // Ticks the item, which enables its parameter controls.
    form.ItemClick(*item, true);
    EXPECT_TRUE(item->Params->Enabled());
    // The selection is never closed; the run below still takes the rows as ticked here.
    form.OpenSelection("WNM");
    for (TSelectionRow& row : form.SelectionRows)
        row.Checked = row.Number != "102";
    // Moves the second sort caption, "Nummer", above "Naam", so the sort order reads
    // "PE_WERKNEMERNUMMER,PE_NAAM".
    form.MoveSortCaption(1, 0);
    const std::string file = database.Folder() + "/namen.pdf";
    std::vector<std::string> opened;
    // Stands in for the save dialog: sets the file name and returns true so the run goes on.
    form.PdfFileName = [&](std::string& Name) {
        Name = file;
        return true;
    };
    // Records the file instead of opening it with a desktop program.
    form.OpenDocument = [&](const std::string& Name) { opened.push_back(Name); };
    // Output kind 2 writes the PDF here; it returns true when the run succeeds.
    ASSERT_TRUE(form.Run(2));
    EXPECT_EQ(TOverviewTestReport::LastCondition, "(PE_WERKNEMERNUMMER in (101,103))");
    EXPECT_EQ(TOverviewTestReport::LastSortOrder, "PE_WERKNEMERNUMMER,PE_NAAM");
    EXPECT_EQ(opened, std::vector<std::string>{file});
    ASSERT_TRUE(std::filesystem::exists(file));
    // The checks above need no external tool; only the text checks below depend on pdftotext.
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text = PdfFileText(file);
    EXPECT_NE(text.find("Naam Ærøe"), std::string::npos) << text;
    EXPECT_NE(text.find("Naam Claes"), std::string::npos) << text;
    // Bakker is employee 102, the only one left unticked.
    EXPECT_EQ(text.find("Bakker"), std::string::npos) << text;
}

// A design report whose catalogue row had no definition when the overview
// ran it is printed by the next run in the same overview once its definition
// is imported.
TEST_F(OverviewCatalogue, ADesignReportIsPrintedOnceItsDefinitionIsImported)
{
    // A design report row with no stored definition yet.
    database.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
                    "WFD_REPORTORDER) values (7, 'Zelfgemaakt', 60, 'TDMKVDesignReport', 5, 7);");
    TReportOverview form;
    form.Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
    form.SetReportGroup(60);
    TReportList& list = *form.ReportLists()[1];
    form.CurrentList = &list;
    TReportItem* item = nullptr;
    for (const auto& [key, entry] : list.Items())
        if (entry->Description == "Zelfgemaakt")
            item = entry.get();
    ASSERT_NE(item, nullptr);
    form.ItemClick(*item, true);
    rtl::Owned<rtl::TMemoryStream> pdf(rtl::New<rtl::TMemoryStream>());
    // The PDF goes into this stream instead of a file, so the size checks show whether anything
    // was written.
    form.PdfStream = pdf.Get();
    // Without a definition the run throws and leaves the stream empty.
    EXPECT_THROW(form.Run(3), report::EReportError);
    EXPECT_EQ(pdf->Size(), 0);

    // The Catalogue rows carry the same kind, description, class, group and order as row 7.
    TReportDefinition definition;
    definition.Version = "1.1";
    definition.Kind = 60;
    definition.Description = "Zelfgemaakt";
    definition.TabCaption = "Lijsten";
    definition.Catalogue = {{"WFD_KIND", "WFD_DESCRIPTION", "DOCUMENTCLASS", "WFD_GROUP", "WFD_REPORTORDER"},
                            {"60", "Zelfgemaakt", "TDMKVDesignReport", "5", "7"}};
    definition.Report = "<report format=\"1\" name=\"Zelfgemaakt\"><page><band kind=\"title\" height=\"8\">"
                        "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Zelfgemaakt</text></band></page></report>";
    // Imports into the database while the overview made above stays open, without a new
    // SetReportGroup.
    ImportReportDefinition(definition, nullptr, -1, true, "");
    // The same overview now prints, so the definition is read at run time and not when the
    // catalogue is loaded.
    ASSERT_TRUE(form.Run(3));
    EXPECT_GT(pdf->Size(), 0);
}

// A desktop launcher that starts but finds no program for the file (it ends
// with an error) leaves the clerk told where the file is, as when there is no
// launcher at all.
TEST_F(OverviewCatalogue, APdfThatNoProgramOpensIsSaidWhereItIs)
{
    std::vector<std::string> messages;
    // The scope sends every message dialog into the vector, so no dialog blocks the test.
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
    std::unique_ptr<TFrmKvOverzichten> form = NameListTicked();
    const std::string file = database.Folder() + "/namen.pdf";
    form->AskPdfFileName = [&](std::string& Name) {
        Name = file;
        return true;
    };
    // A fake desktop launcher in the test folder which, per the comment above, starts but ends
    // with an error.
    TFakeLauncher launcher(database.Folder(), 3);
    form->btnPdf->click();
    EXPECT_TRUE(std::filesystem::exists(file));
    // The launcher's failure is reported after the click returns, so the test runs the event loop
    // until a message has arrived.
    ASSERT_TRUE(RunEventsUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(launcher.Opened(), file);
    EXPECT_EQ(messages, std::vector<std::string>{"Het PDF-bestand is opgeslagen als " + file +
                                                 ". Er is geen programma gevonden dat het opent."});
    // release() hands the form to DestroyForm, so the unique_ptr does not delete it a second time.
    DestroyForm(form.release());
}

// A PDF file that cannot be written (its folder is not there) is said in the
// clerk's language, naming the file.
TEST_F(OverviewCatalogue, APdfThatCannotBeWrittenIsSaidInDutch)
{
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
    std::unique_ptr<TFrmKvOverzichten> form = NameListTicked();
    // The folder "geen map" is never made, so writing the file fails.
    const std::string file = database.Folder() + "/geen map/namen.pdf";
    form->AskPdfFileName = [&](std::string& Name) {
        Name = file;
        return true;
    };
    // Opening is made to succeed, so the only message is the one about writing.
    form->OpenPdf = [](const std::string&) { return true; };
    form->btnPdf->click();
    EXPECT_EQ(messages, std::vector<std::string>{"Het PDF-bestand \"" + file + "\" kan niet worden geschreven. "
                                                 "Kies een andere map of bestandsnaam."});
    DestroyForm(form.release());
}

// The PDF's save dialog proposes the report's description as the file name,
// as the preview's does.
TEST_F(OverviewCatalogue, ThePdfDialogProposesTheReportsName)
{
    std::unique_ptr<TFrmKvOverzichten> form = NameListTicked();
    std::vector<std::string> proposed;
    form->AskPdfFileName = [&](std::string& Name) {
        proposed.push_back(Name);
        // Returning false acts as Cancel, so nothing is written and only the proposed name is
        // kept.
        return false;
    };
    form->btnPdf->click();
    EXPECT_EQ(proposed, std::vector<std::string>{"Namenlijst.pdf"});
    // Spaces at both ends are trimmed, "/" becomes "_" and ".pdf" is appended.
    EXPECT_EQ(ProposedPdfFileName(" Loon/staat 2013 "), "Loon_staat 2013.pdf");
    // An empty description falls back to "Overzicht.pdf".
    EXPECT_EQ(ProposedPdfFileName(""), "Overzicht.pdf");
    DestroyForm(form.release());
}

// The form over the same catalogue: the tabs, a report's parameter controls,
// the filter panels with the period grid (pictured), then a PDF run through
// the PDF button with one employee left out in the selection grid.
TEST_F(OverviewCatalogue, FormShowsTheCatalogueAndRunsTheTickedReport)
{
    std::unique_ptr<TFrmKvOverzichten> form(CreateForm<TFrmKvOverzichten>());
    form->Overview().Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
    form->SetReportGroup(60);
    // The report group is also stored as the widget property REPORTCLASS.
    EXPECT_EQ(form->property("REPORTCLASS").toInt(), 60);
    ASSERT_EQ(form->pcReports->count(), 2);
    EXPECT_EQ(form->pcReports->tabText(0), QStringLiteral("Rapporten"));
    EXPECT_EQ(form->pcReports->tabText(1), QStringLiteral("Lijsten"));
    // Each tab page is named "tbs" followed by its group value.
    EXPECT_EQ(form->pcReports->widget(1)->objectName(), QStringLiteral("tbs5"));
    form->pcReports->setCurrentIndex(1);
    TReportList& list = *form->Overview().ReportLists()[1];
    ASSERT_EQ(form->Overview().CurrentList, &list);
    TReportItem* names = nullptr;
    for (const auto& [key, item] : list.Items())
        if (item->Description == "Namenlijst")
            names = item.get();
    ASSERT_NE(names, nullptr);
    QCheckBox* box = form->ItemBox(names->Key);
    ASSERT_NE(box, nullptr);
    // The sub-group "Jaaroverzichten" of this tab has a widget named by its index.
    EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("SubGroupBevel0")), nullptr);
    QWidget* perPlace = form->ParamControl(names->Params->Find("Per plaats"));
    QWidget* grouping = form->ParamControl(names->Params->Find("Groeperen"));
    QWidget* title = form->ParamControl(names->Params->Find("Titel"));
    ASSERT_TRUE(perPlace && grouping && title);
    // While the report is unticked its parameter controls stay disabled.
    EXPECT_FALSE(perPlace->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(names->Checked);
    EXPECT_TRUE(perPlace->isEnabled());
    // "Groeperen" names "Per plaats" as its PARENT, so it follows that check box and not only the
    // report's tick.
    EXPECT_FALSE(grouping->isEnabled());  // follows the unticked box
    EXPECT_TRUE(title->isEnabled());
    qobject_cast<QCheckBox*>(perPlace)->setChecked(true);
    EXPECT_TRUE(grouping->isEnabled());
    // One row for each line of WFD_ORDER: "Naam" and "Nummer".
    EXPECT_EQ(form->dxTrLstSorteerVolgorde->topLevelItemCount(), 2);
    form->show();
    // Lets the shown form lay out its panels before their visibility is checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->Panels.count("WNM") && form->Panels.count("AFD") && form->Panels.count("Periodes"));
    EXPECT_TRUE(form->Panels["WNM"]->isVisible());
    EXPECT_TRUE(form->Panels["AFD"]->isVisible());
    const int closedWidth = form->width();
    form->Panels["Periodes"]->BtnSelectieClick();
    // Opening a selection widens the form by 230 pixels for the selection pane; closing it gives
    // the width back.
    EXPECT_EQ(form->width(), closedWidth + 230);
    EXPECT_EQ(form->SelectionPages->currentWidget(), form->wobDBGPeriode);
    EXPECT_EQ(form->wobDBGPeriode->rowCount(), 2);
    QDir().mkpath(QStringLiteral("payrollReport_png"));
    // Saves a picture of the form with the period grid open.
    EXPECT_TRUE(form->grab().save(QStringLiteral("payrollReport_png/Frm_KvOverzichten.png")));
    form->Panels["Periodes"]->BtnSelectieClick();
    EXPECT_EQ(form->width(), closedWidth);

    form->Panels["WNM"]->BtnSelectieClick();
    ASSERT_EQ(form->dxDBGSelFilter->rowCount(), 3);
    // Column 1 holds the employee number and column 0 the tick box.
    for (int row = 0; row < 3; ++row)
        if (form->dxDBGSelFilter->item(row, 1)->text() == QStringLiteral("102"))
            form->dxDBGSelFilter->item(row, 0)->setCheckState(Qt::Unchecked);
    const std::string file = database.Folder() + "/form.pdf";
    std::vector<std::string> opened;
    form->AskPdfFileName = [&](std::string& Name) {
        Name = file;
        return true;
    };
    form->OpenPdf = [&](const std::string& Name) {
        opened.push_back(Name);
        return true;
    };
    form->btnPdf->click();
    EXPECT_EQ(TOverviewTestReport::LastCondition, "(PE_WERKNEMERNUMMER in (101,103))");
    EXPECT_EQ(opened, std::vector<std::string>{file});
    {
        // Without a program that opens it, the clerk is told where the file is.
        std::vector<std::string> messages;
        rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
        // A false result means no program opened the file, so the clerk is told where it was
        // saved.
        form->OpenPdf = [](const std::string&) { return false; };
        form->btnPdf->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Het PDF-bestand is opgeslagen als " + file +
                                   ". Er is geen programma gevonden dat het opent.");
    }
    // The panel still counts as adjusted after the two runs.
    EXPECT_TRUE(form->Panels["WNM"]->Adjusted());
    ASSERT_TRUE(std::filesystem::exists(file));
    if (PdfTextAvailable()) {
        const std::string text = PdfFileText(file);
        EXPECT_NE(text.find("Naam Claes"), std::string::npos) << text;
        EXPECT_EQ(text.find("Bakker"), std::string::npos) << text;
    }

    // "Geen selectie" unticks every employee: the run selects nobody, where
    // every row ticked would select everyone.
    form->OpenPdf = [](const std::string&) { return true; };
    // Opens the employee selection again for the "Geen selectie" case.
    form->Panels["WNM"]->BtnSelectieClick();
    QPushButton* none = nullptr;
    // Finds the button by its text, ampersand included, among the selection pane's buttons.
    for (QPushButton* button : form->pnlSelection->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Geen selectie"))
            none = button;
    ASSERT_NE(none, nullptr);
    none->click();
    form->btnPdf->click();
    // Every employee unticked yields a condition that matches no row; the layout's band then
    // prints no "Naam" line.
    EXPECT_EQ(TOverviewTestReport::LastCondition, "(1 = 0)");
    EXPECT_TRUE(form->Panels["WNM"]->Adjusted());
    if (PdfTextAvailable()) {
        EXPECT_EQ(PdfFileText(file).find("Naam"), std::string::npos) << PdfFileText(file);
    }
    DestroyForm(form.release());
}

// The captions of the form that are not shown whole: a label's text wider
// than its room, a radio button or check box narrower than its indicator and
// text, a button narrower than its text and margins.
std::vector<std::string> CutCaptions(const QWidget& Form)
{
    // Lists each visible caption that needs more width than it has, as "text (needed in room)". A
    // label that needs 120 pixels in 100 is reported as "… (120 in 100)".
    std::vector<std::string> cut;
    for (const QWidget* widget : Form.findChildren<QWidget*>()) {
        // isVisibleTo skips widgets that are hidden themselves or inside a hidden parent.
        if (!widget->isVisibleTo(&Form))
            continue;
        const QStyle* style = widget->style();
        int needed = 0, room = widget->width();
        QString text;
        // A label's room is its contents rectangle minus the margin on both sides, and the
        // mnemonic ampersand is not counted in the text width.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
            needed = label->fontMetrics().size(Qt::TextShowMnemonic, text).width();
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            text = button->text();
            needed = button->fontMetrics().size(Qt::TextShowMnemonic, text).width() +
                     style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        } else if (const auto* box = qobject_cast<const QAbstractButton*>(widget)) {
            text = box->text();
            needed = box->sizeHint().width();
        }
        // Widgets of other types keep an empty text and are never reported.
        if (!text.isEmpty() && needed > room)
            cut.push_back(text.toStdString() + " (" + std::to_string(needed) + " in " + std::to_string(room) + ")");
    }
    return cut;
}

// Every caption of the overview shows whole, within a 1024x768 screen: as it
// opens, with the selection pane open, with the print range named after the
// selection ("Geselecteerde werknemers") and with an adjusted selection.
TEST_F(OverviewCatalogue, EveryCaptionShowsWhole)
{
    std::unique_ptr<TFrmKvOverzichten> form = NameListTicked();
    // The captions of the print range radio buttons are taken from these values.
    form->Overview().SelectionCaption = "werknemers";
    form->Overview().NumbersCaption = "Personeelsnummers";
    form->show();
    QCoreApplication::processEvents();
    const auto check = [&](const char* State) {
        SCOPED_TRACE(State);
        // Brings sizes up to date after each change, before the widths are measured.
        form->layout()->activate();
        EXPECT_EQ(CutCaptions(*form), std::vector<std::string>{});
        EXPECT_LE(form->width(), 1024);
        EXPECT_LE(form->height(), 768);
    };
    check("opened");
    // Choosing a date range shows its controls, which must fit as well.
    form->rbDateFrom->setChecked(true);
    check("a date range");
    TFrmovzSelFilter* employees = form->Panels.at("WNM");
    employees->BtnSelectieClick();
    // Unticking one employee makes the selection adjusted once it is closed.
    form->dxDBGSelFilter->item(0, 0)->setCheckState(Qt::Unchecked);
    check("the selection pane open");
    employees->BtnSelectieClick();
    ASSERT_TRUE(employees->Adjusted());
    check("an adjusted selection");
    DestroyForm(form.release());
}

// The radio button "Alle items in ..." names the period type chosen in the
// combo, as the form opens and after every other type is chosen, and shows
// whole with each.
TEST_F(OverviewCatalogue, AllItemsNamesTheChosenPeriodType)
{
    std::unique_ptr<TFrmKvOverzichten> form = NameListTicked();
    form->show();
    QCoreApplication::processEvents();
    // The form opens on period type 4, whose name is "Maand".
    EXPECT_EQ(form->rbAllItems->text().toStdString(), "Alle items in Maand");
    const std::pair<int, std::string> choices[] = {
        {3, "Kwartaal"}, {6, "2 weken"}, {1, "Jaar"}, {2, "Halfjaar"}, {5, "4 weken"}, {7, "Week"}, {4, "Maand"},
    };
    for (const auto& [type, name] : choices) {
        SCOPED_TRACE(name);
        // The combo stores each period type as item data.
        const int index = form->DBLCPeriode->findData(type);
        ASSERT_GE(index, 0);
        // Choosing a type must move the choice back to "Alle items", so the date range radio is
        // ticked first.
        form->rbDateFrom->setChecked(true);
        form->DBLCPeriode->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user choice
        // would send it.
        Q_EMIT form->DBLCPeriode->activated(index);
        EXPECT_EQ(form->Overview().PeriodType, type);
        EXPECT_TRUE(form->rbAllItems->isChecked());
        EXPECT_EQ(form->rbAllItems->text().toStdString(), "Alle items in " + name);
        form->layout()->activate();
        EXPECT_EQ(CutCaptions(*form), std::vector<std::string>{});
    }
    DestroyForm(form.release());
}

// The filter panels follow the selection's state: a run closes the open
// selection and the next click opens it again; unticking the last report that
// uses the open selection closes it and gives the other panels their buttons
// back; a selection whose query fails stays closed with every button usable,
// its error going to the message seam.
TEST_F(OverviewCatalogue, FilterPanelsFollowRunsUnticksAndFailedSelections)
{
    // Selection 3 reads a table that does not exist, so its query fails; row 7 filters on it.
    database.RunSql(
        "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, SEL_HEADERQUERY) "
        "values (3, 'TBL_BESTAAT_NIET', 'NR', 'NAAM', 'KAPOT', 'Kapot');"
        "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, "
        "WFD_REPORTORDER, WFD_FILTER) values (7, 'Kapotte lijst', 60, 'TOverviewTestReport', 5, 7, 'KAPOT=NR');");
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
    std::unique_ptr<TFrmKvOverzichten> form(CreateForm<TFrmKvOverzichten>());
    form->Overview().Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
    form->SetReportGroup(60);
    form->pcReports->setCurrentIndex(1);
    TReportList& list = *form->Overview().ReportLists()[1];
    // Returns null when no row has that description.
    const auto box = [&](const char* Description) -> QCheckBox* {
        for (const auto& [key, item] : list.Items())
            if (item->Description == Description)
                return form->ItemBox(key);
        return nullptr;
    };
    ASSERT_TRUE(box("Namenlijst") && box("Kapotte lijst"));
    const std::string file = database.Folder() + "/namen.pdf";
    form->AskPdfFileName = [&](std::string& Name) {
        Name = file;
        return true;
    };
    form->OpenPdf = [](const std::string&) { return true; };
    form->show();
    box("Namenlijst")->setChecked(true);
    TFrmovzSelFilter* employees = form->Panels.at("WNM");
    TFrmovzSelFilter* departments = form->Panels.at("AFD");
    // The selection pane is one shared panel, whichever filter opened it.
    const auto selectionShown = [&] { return form->pnlSelection->isVisible(); };

    // A run closes the open selection; the next click opens it.
    employees->BtnSelectie->click();
    ASSERT_TRUE(selectionShown());
    // While one selection is open, the buttons of the other panels are disabled.
    EXPECT_FALSE(departments->BtnSelectie->isEnabled());
    form->btnPdf->click();
    EXPECT_FALSE(selectionShown());
    EXPECT_TRUE(departments->BtnSelectie->isEnabled());
    employees->BtnSelectie->click();
    EXPECT_TRUE(selectionShown());
    EXPECT_EQ(form->SelectionPages->currentWidget(), form->dxDBGSelFilter);
    EXPECT_EQ(form->dxDBGSelFilter->rowCount(), 3);
    // The panel's toggle state is 2 while its selection is open and 0 when it is closed.
    EXPECT_EQ(employees->ToggleState(), 2);
    employees->BtnSelectie->click();  // and the click after closes it
    EXPECT_FALSE(selectionShown());

    // Unticking the last report that uses the open selection closes it.
    departments->BtnSelectie->click();
    ASSERT_TRUE(selectionShown());
    EXPECT_FALSE(employees->BtnSelectie->isEnabled());
    // "Namenlijst" is the only ticked report that filters on AFD, so unticking it closes the
    // selection and hides the AFD panel.
    box("Namenlijst")->setChecked(false);
    EXPECT_FALSE(selectionShown());
    EXPECT_FALSE(form->Overview().SelectionOpen);
    EXPECT_FALSE(departments->isVisible());
    EXPECT_EQ(departments->ToggleState(), 0);
    // Ticking it again brings the panels back with their buttons usable.
    box("Namenlijst")->setChecked(true);
    EXPECT_TRUE(employees->BtnSelectie->isEnabled());
    EXPECT_TRUE(departments->BtnSelectie->isEnabled());

    // A selection whose query fails leaves the pane closed and the buttons usable.
    box("Kapotte lijst")->setChecked(true);
    // The panel for KAPOT appears once the broken report is ticked.
    TFrmovzSelFilter* broken = form->Panels.at("KAPOT");
    messages.clear();
    broken->BtnSelectie->click();
    // The failed query gives exactly one message, and the pane stays closed.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(selectionShown());
    EXPECT_EQ(broken->ToggleState(), 0);
    for (const auto& [name, panel] : form->Panels)
        EXPECT_TRUE(panel->BtnSelectie->isEnabled()) << name;
    // The failure leaves nothing behind, so another selection still opens.
    employees->BtnSelectie->click();
    EXPECT_TRUE(selectionShown());
    EXPECT_EQ(form->dxDBGSelFilter->rowCount(), 3);
    DestroyForm(form.release());
}

// Needs no catalogue, so it runs without the fixture's database.
TEST(OverviewForm, PrintRangeCaptionsSelectedIdsAndRegisteredObjects)
{
    std::unique_ptr<TFrmKvOverzichten> form(CreateForm<TFrmKvOverzichten>());
    form->Overview().SelectionCaption = "werknemers";
    form->Overview().NumbersCaption = "Personeelsnummers";
    // Without selected ids the "selected" choice cannot be taken.
    EXPECT_FALSE(form->rbSelected->isEnabled());
    // Ids make "selected" the choice and hide the filter panel.
    form->SetSelectedIds("4,5");
    form->show();
    EXPECT_EQ(form->rbAdvanced->text(), QStringLiteral("Alle werknemers"));
    EXPECT_EQ(form->rbSelected->text(), QStringLiteral("Geselecteerde werknemers"));
    EXPECT_EQ(form->rbNumbers->text(), QStringLiteral("Personeelsnummers"));
    EXPECT_TRUE(form->rbSelected->isChecked());
    EXPECT_FALSE(form->pnlFilter->isVisible());
    // Clearing the ids falls back to "all" and shows the filter panel again.
    form->SetSelectedIds("");
    EXPECT_FALSE(form->rbSelected->isEnabled());
    EXPECT_TRUE(form->rbAdvanced->isChecked());
    EXPECT_TRUE(form->pnlFilter->isVisible());

    // Created without an owner; the form takes them over through RegisterObject.
    auto* first = rtl::New<rtl::TStringList>();
    auto* second = rtl::New<rtl::TStringList>();
    form->RegisterObject(first);
    form->RegisterObject(second);  // replaces (and frees) the first
    EXPECT_EQ(form->CurrentObject(), second);
    DestroyForm(form.release());
}

// The period sources and the tax-period check run against the schema (the
// sources of the building costs and the journal read tables of other parts).
TEST_F(OverviewCatalogue, PeriodSourcesAndTheTaxPeriodCheckRun)
{
    std::vector<std::string> statements;
    // Every period type from 1 to 8 with source 0, then each listed source with type 0.
    for (int32_t type = 1; type <= 8; ++type)
        statements.push_back(PeriodSql(0, type));
    for (int32_t source : {1, 2, 3, 4, 5, 6, 8, 9, 11})
        statements.push_back(PeriodSql(source, 0));
    TReportOverview form;
    // With employee numbers, and with an empty list.
    statements.push_back(form.TaxPeriodCheckSql({"101", "102"}, "1,2"));
    statements.push_back(form.TaxPeriodCheckSql({}, "1"));
    for (const std::string& sql : statements) {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(sql);
        // Each statement must open against the schema; the failing SQL is printed with the error.
        EXPECT_NO_THROW(query->Open()) << sql;
    }
    rtl::Owned<TUniKvQuery> months(AlgCreateQuery(DefaultDatabaseName));
    months->SQL()->SetText(PeriodSql(0, 4));
    months->Open();
    // The first month row has period number 1.
    EXPECT_EQ(months->FieldByName("PNUM")->AsInteger(), 1);
}

TEST_F(OverviewCatalogue, PayslipTypeFilterOnlyWithItsActivity)
{
    for (bool shown : {false, true}) {
        TReportOverview form;
        form.ShowPayslipTypeFilter = shown;
        form.SetReportGroup(60);
        // "Los" is the only item of the first list, so begin() reaches it.
        const TReportItem& item = *form.ReportLists()[0]->Items().begin()->second;
        ASSERT_EQ(item.Description, "Los");
        // The PSLIPSTYPE filter of the row is kept only while ShowPayslipTypeFilter is set, and
        // its panel follows.
        EXPECT_EQ(item.Filters->IndexOfName("PSLIPSTYPE") >= 0, shown);
        EXPECT_EQ(form.FilterPanels.count("PSLIPSTYPE"), shown ? 1u : 0u);
    }
}

// The two other roads of a run: a report form of the form registry (here to
// PDF) and the print data module, which prints the item's stored definition.
TEST_F(OverviewCatalogue, ReportFormsAndThePrintDataModuleRunFromTheOverview)
{
    // Registered by name, so a catalogue row whose DOCUMENTCLASS is "TOverviewTestForm" builds
    // this form.
    RegisterFormClass("TOverviewTestForm", [](QWidget* Owner) { return CreateForm<TOverviewTestForm>(Owner); });
    rtl::Owned<TUniKvQuery> insert(AlgCreateQuery(DefaultDatabaseName));
    // One parameterised insert is reused for both rows. They have no WFD_GROUP, so they land on
    // the first tab, and each one's report order equals its id.
    insert->SQL()->SetText("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, "
                           "WFD_REPORTORDER, WFD_REPORT) values (:ID, :NAME, 60, :CLS, :ORD, :R)");
    const std::pair<const char*, const char*> rows[] = {{"Formulierrapport", "TOverviewTestForm"},
                                                        {"Ontworpen rapport", "TDMReporting"}};
    int32_t id = 20;
    for (const auto& [name, cls] : rows) {
        insert->ParamByName("ID")->SetAsInteger(id);
        insert->ParamByName("NAME")->SetAsString(name);
        insert->ParamByName("CLS")->SetAsString(cls);
        insert->ParamByName("ORD")->SetAsInteger(id++);
        insert->ParamByName("R")->SetAsBlob(
            "<report format=\"1\" name=\"Ontwerp\"><page><band kind=\"title\" height=\"6\">"
            "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Ontworpen inhoud</text></band></page></report>");
        insert->ExecSQL();
    }
    std::vector<TReportOutputKind> kinds;
    std::vector<std::string> texts;
    // Records each output kind and the lines of the first page. The previous hook is kept and put
    // back when the test ends.
    TReportOutputHook previous = SetReportOutputHook([&](report::TReport& Report, TReportOutputKind Kind) {
        kinds.push_back(Kind);
        for (const report::TPageItem& item : Report.PreparedPages()->Pages.at(0).Items)
            for (const std::string& line : item.Lines)
                texts.push_back(line);
    });
    {
        std::unique_ptr<TFrmKvOverzichten> form(CreateForm<TFrmKvOverzichten>());
        form->SetReportGroup(60);
        TReportList& list = *form->Overview().ReportLists()[0];
        form->Overview().CurrentList = &list;
        const std::string file = database.Folder() + "/formulier.pdf";
        form->AskPdfFileName = [&](std::string& Name) {
            Name = file;
            return true;
        };
        std::vector<std::string> opened;
        form->OpenPdf = [&](const std::string& Name) {
            opened.push_back(Name);
            return true;
        };
        auto tick = [&](const char* Description, bool On) {
            for (const auto& [key, item] : list.Items())
                if (item->Description == Description)
                    form->ItemBox(key)->setChecked(On);
        };
        tick("Formulierrapport", true);
        // The PDF run of the form report goes past the hook, as the kinds check below shows.
        form->Run(2);
        EXPECT_EQ(opened, std::vector<std::string>{file});
        ASSERT_TRUE(std::filesystem::exists(file));
        if (PdfTextAvailable()) {
            const std::string text = PdfFileText(file);
            EXPECT_NE(text.find("Formulierrapport"), std::string::npos) << text;  // the title
            // The checked period is month 2, and the row id is 20.
            EXPECT_NE(text.find("Perioden 2 tot 2 rapport 20"), std::string::npos) << text;
        }
        // Only the designed report stays ticked for the next run.
        tick("Formulierrapport", false);
        tick("Ontworpen rapport", true);
        // Kind 0 sends the report to the preview, which is the one output the hook records.
        form->Run(0);
        EXPECT_EQ(kinds, std::vector<TReportOutputKind>{TReportOutputKind::Preview});
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Ontworpen inhoud"), texts.end());
        DestroyForm(form.release());
    }
    SetReportOutputHook(std::move(previous));
    // Unregistering keeps the test form out of later tests.
    UnregisterFormClass("TOverviewTestForm");
}

// The PDF button on a print data module's row writes the stored definition as
// a PDF through the save dialog, as on every other row, and opens it: nothing
// goes to the printer (which would tell the clerk there is none), and a save
// dialog left with Cancel writes nothing.
TEST_F(OverviewCatalogue, ThePdfButtonWritesAPrintDataModulesReportAsPdf)
{
    rtl::Owned<TUniKvQuery> insert(AlgCreateQuery(DefaultDatabaseName));
    insert->SQL()->SetText("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, "
                           "WFD_REPORTORDER, WFD_REPORT) values (21, 'Ontworpen rapport', 60, 'TDMReporting', 21, :R)");
    insert->ParamByName("R")->SetAsBlob(
        "<report format=\"1\" name=\"Ontwerp\"><page><band kind=\"title\" height=\"6\">"
        "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Ontworpen inhoud</text></band></page></report>");
    insert->ExecSQL();
    std::vector<TReportOutputKind> kinds;
    // Records any output kind that reaches the hook; the test expects none.
    TReportOutputHook previous =
        SetReportOutputHook([&](report::TReport&, TReportOutputKind Kind) { kinds.push_back(Kind); });
    std::vector<std::string> messages;
    // Catches every message, and keeps the previous handler to put back at the end.
    rtl::MessageHandler previousMessages =
        rtl::SetMessageHandler([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });
    {
        std::unique_ptr<TFrmKvOverzichten> form(CreateForm<TFrmKvOverzichten>());
        form->SetReportGroup(60);
        TReportList& list = *form->Overview().ReportLists()[0];
        form->Overview().CurrentList = &list;
        const std::string file = database.Folder() + "/ontworpen.pdf";
        std::vector<std::string> proposed;
        bool save = false;
        form->AskPdfFileName = [&](std::string& Name) {
            proposed.push_back(Name);
            Name = file;
            return save;
        };
        std::vector<std::string> opened;
        form->OpenPdf = [&](const std::string& Name) {
            opened.push_back(Name);
            return true;
        };
        for (const auto& [key, item] : list.Items())
            if (item->Description == "Ontworpen rapport")
                form->ItemBox(key)->setChecked(true);
        // Output kind 2 asks for a PDF; the cancelled dialog still proposes the name that
        // ProposedPdfFileName gives.
        form->Run(2);  // the dialog left with Cancel
        EXPECT_EQ(proposed, std::vector<std::string>{ProposedPdfFileName("Ontworpen rapport")});
        EXPECT_FALSE(std::filesystem::exists(file));
        save = true;
        // Now the dialog returns the file, so the PDF is written.
        form->Run(2);
        // Only the second run opened a file.
        EXPECT_EQ(opened, std::vector<std::string>{file});
        ASSERT_TRUE(std::filesystem::exists(file));
        if (PdfTextAvailable()) {
            const std::string text = PdfFileText(file);
            EXPECT_NE(text.find("Ontworpen inhoud"), std::string::npos) << text;
        }
        DestroyForm(form.release());
    }
    // Handlers go back only after the form is destroyed, so messages raised while it is torn down
    // are still caught.
    rtl::SetMessageHandler(std::move(previousMessages));
    SetReportOutputHook(std::move(previous));
    // No preview and no print output went through the hook.
    EXPECT_EQ(kinds, std::vector<TReportOutputKind>{});
    // No message was shown, such as one saying there is no printer.
    EXPECT_EQ(messages, std::vector<std::string>{});
}

}  // namespace
