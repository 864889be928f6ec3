// The base report form (header, footer, page total, output), the selection
// launcher and the print data module, on a test database.
#include "DM_Reporting.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "LispSelection.h"
#include "MemDataSet.h"
#include "MessageSeam.h"
#include "QrpKvBase.h"
#include "Report.h"
#include "ReportPreview.h"
#include "ReportRender.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

namespace {

// Records what reaches the output and the message seam.
struct TOutputRecorder {
    // Output kinds in the order they reached the hook.
    std::vector<TReportOutputKind> Kinds;
    // Texts the message seam received, in order.
    std::vector<std::string> Messages;
    std::vector<std::string> Texts;  // every text item of the first page output
    // The hook and handler that were installed before this recorder; the destructor restores them.
    TReportOutputHook Previous;
    rtl::MessageHandler PreviousMessages;

    TOutputRecorder()
    {
        // The hook replaces Texts on every output, so Shows answers for the last report output. A
        // report without pages leaves Texts empty.
        Previous = SetReportOutputHook([this](report::TReport& Report, TReportOutputKind Kind) {
            Kinds.push_back(Kind);
            Texts.clear();
            if (Report.PageCount() > 0)
                for (const report::TPageItem& item : Report.PreparedPages()->Pages[0].Items)
                    for (const std::string& line : item.Lines)
                        Texts.push_back(line);
        });
        PreviousMessages = rtl::SetMessageHandler(
            [this](rtl::TMsgDlgType, const std::string& Text) { Messages.push_back(Text); });
    }
    // Restores the earlier hook and handler so later tests do not write into a destroyed recorder.
    ~TOutputRecorder()
    {
        SetReportOutputHook(std::move(Previous));
        rtl::SetMessageHandler(std::move(PreviousMessages));
    }
    bool Shows(const std::string& Text) const
    {
        return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
    }
};

// A minimal report form whose only data band prints the text "Regel". The base class supplies the
// header and footer that the tests look for.
class TStaffList : public TQrp_KvBase {
public:
    using TQrp_KvBase::TQrp_KvBase;

protected:
    std::string DataBandsXml() const override
    {
        return "<band kind=\"masterdata\" height=\"6\"><text x=\"0\" y=\"0\" width=\"60\" height=\"5\">"
               "Regel</text></band>\n";
    }
};

class ReportForm : public ::testing::Test {
protected:
    TPayrollTestDatabase database;
    TOutputRecorder output;

    void SetUp() override
    {
        // Seed data: the year 2013 from zzz_bijsluittabel appears in the header. The employer name
        // holds an ampersand and brackets, and a single user makes the administration single-user.
        database.RunSql("insert into zzz_bijsluittabel values (2013);"
                        "insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM) values (1, 'Bakkerij Van Dijk & Zn [Noord]');"
                        "insert into TBL_USERS (US_ID, US_IDENT) values (1, 'SYSDBA');");
    }
};

TEST_F(ReportForm, SeveralUsersNeedsASecondRow)
{
    std::unique_ptr<TStaffList, void (*)(TFrmKorVane*)> form(CreateForm<TStaffList>(), DestroyForm);
    // With only SYSDBA present, the administration counts as single-user; one more user makes
    // HasSeveralUsers true.
    EXPECT_FALSE(form->HasSeveralUsers());
    database.RunSql("insert into TBL_USERS (US_ID, US_IDENT) values (2, 'PIET');");
    EXPECT_TRUE(form->HasSeveralUsers());
}

TEST_F(ReportForm, UserLineShowsOnlyInMultiUserAdministrations)
{
    std::unique_ptr<TStaffList, void (*)(TFrmKorVane*)> form(CreateForm<TStaffList>(), DestroyForm);
    form->ReportTitle = "Personeelslijst";
    form->lblAfgedruktDoor.Caption = "PIET";
    // The report is built and prepared before its first page's text items are collected.
    form->BuildReport();
    form->QrpKorVane()->PrepareReport();
    std::vector<std::string> texts;
    for (const report::TPageItem& item : form->QrpKorVane()->PreparedPages()->Pages.at(0).Items)
        texts.insert(texts.end(), item.Lines.begin(), item.Lines.end());
    const auto has = [&texts](const std::string& Text) {
        return std::find(texts.begin(), texts.end(), Text) != texts.end();
    };
    EXPECT_TRUE(has("Bakkerij Van Dijk & Zn [Noord]"));  // brackets and ampersand of the data stay data
    EXPECT_TRUE(has("Personeelslijst"));
    EXPECT_TRUE(has("2013"));
    EXPECT_TRUE(has("Regel"));
    EXPECT_TRUE(has("Pagina 1"));
    // In a single-user administration neither the user caption nor the printing user's name
    // appears.
    EXPECT_FALSE(has("Gebruiker:"));
    EXPECT_FALSE(has("PIET"));

    database.RunSql("insert into TBL_USERS (US_ID, US_IDENT) values (2, 'PIET');");
    // The report is built again after the second user is inserted, so the user line is added.
    form->BuildReport();
    form->QrpKorVane()->PrepareReport();
    texts.clear();
    for (const report::TPageItem& item : form->QrpKorVane()->PreparedPages()->Pages.at(0).Items)
        texts.insert(texts.end(), item.Lines.begin(), item.Lines.end());
    EXPECT_TRUE(has("Gebruiker:"));
    EXPECT_TRUE(has("PIET"));
}

TEST_F(ReportForm, PageTotalAndOutput)
{
    std::unique_ptr<TStaffList, void (*)(TFrmKorVane*)> form(CreateForm<TStaffList>(), DestroyForm);
    form->ReportTitle = "Personeelslijst";
    EXPECT_EQ(form->LblVanTotaal.Caption, "");
    // SetPageTotal fills the "van" caption from the prepared page count, 1 for this one-band
    // report.
    form->SetPageTotal();
    EXPECT_EQ(form->LblVanTotaal.Caption, "van 1");
    // rfind with start 0 returning 0 checks that the caption starts with "Versie ".
    EXPECT_EQ(form->LblVersie.Caption.rfind("Versie ", 0), 0u);

    // OutputReport(true) prints and OutputReport(false) previews. With PreviewModal set, the
    // preview is modal, giving the three kinds in order.
    form->OutputReport(true);
    form->OutputReport(false);
    form->PreviewModal = true;
    form->OutputReport(false);
    EXPECT_EQ(output.Kinds, (std::vector<TReportOutputKind>{TReportOutputKind::Print, TReportOutputKind::Preview,
                                                            TReportOutputKind::ModalPreview}));
    EXPECT_TRUE(output.Shows("van 1"));  // the total set before stays on the pages

    QDir().mkpath(QStringLiteral("payrollReport_png"));
    const QImage page = report::RenderPageImage(form->QrpKorVane()->PreparedPages()->Pages.at(0), 90);
    EXPECT_TRUE(page.save(QStringLiteral("payrollReport_png/Qrp_KvBase_page1.png")));
}

TEST_F(ReportForm, LandscapeVariantIsWider)
{
    // The landscape variant uses a landscape page with a shape wider than 1000. The Boekjaar label
    // sits 165 to the left of the shape's right edge.
    std::unique_ptr<TQrpKvBaseLnd, void (*)(TFrmKorVane*)> form(CreateForm<TQrpKvBaseLnd>(), DestroyForm);
    form->BuildReport();
    EXPECT_TRUE(form->QrpKorVane()->Definition().Page.Landscape);
    EXPECT_GT(form->QRShape1.Width, 1000);
    EXPECT_DOUBLE_EQ(form->QRLabelBoekjaar.Left, form->QRShape1.Width - 165);
}

// ---------------------------------------------------------------- selection launcher

// A selection form that answers as scripted.
class TScriptedSelection : public TSelectionForm {
public:
    // Static members, because the launcher makes and frees the forms through the registered
    // factory and the test never holds an instance.
    static inline int Made = 0;
    static inline int Freed = 0;
    static inline int Answer = 1;
    static inline db::Variant Chosen;
    static inline std::string LastInitial;
    static inline std::string LastName;

    TScriptedSelection() { ++Made; SetCaption("Kies"); }
    ~TScriptedSelection() override { ++Freed; }
    void LoadValue(const TLispField&) override {}
    void StoreValue(TLispField&) override {}
    void Setup() override {}
    // Answer 1 means confirmed, and ShowModal returns the same value. Any other answer acts as a
    // cancel.
    bool Confirmed() const override { return Answer == 1; }
    // Records the initial value and the selection name the launcher passed, so the test can check
    // them.
    void Prepare(const db::Variant&, const TSelectionObject&, const db::Variant& Initial, int32_t) override
    {
        LastInitial = Initial.AsString();
        LastName = SelectionName();
    }
    int32_t ShowModal() override { return Answer; }
    // Hands back the scripted value with a fixed text and a count of 1.
    void GetResult(db::Variant& Value, std::string& Text, int32_t& Count) override
    {
        Value = Chosen;
        Text = "Loonstroken";
        Count = 1;
    }
};

class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        TScriptedSelection::Made = TScriptedSelection::Freed = 0;
        TScriptedSelection::Answer = 1;
        TScriptedSelection::Chosen = 7;
        // Registers the scripted form under the name "DG" as a number selection. TearDown clears
        // the registry and restores the default forms.
        SelectionForms().Add("DG", {"TScriptedSelection", [](rtl::TComponent*) -> TSelectionForm* {
                                        return new TScriptedSelection;
                                    }, ptNumber});
    }
    void TearDown() override
    {
        SelectionForms().Clear();
        RegisterSelectionForms();
    }
};

TEST_F(Selection, UnknownNameAndCancelKeepTheCallersValue)
{
    struct Case {
        const char* Name;
        int Answer;
        bool Result;
        int Made;
    };
    // Three cases. An unknown name makes no form and fails. A cancel makes and frees one form and
    // fails. A confirm makes and frees one form and succeeds.
    for (const Case& c : {Case{"NOSUCH", 1, false, 0}, Case{"DG", 2, false, 1}, Case{"DG", 1, true, 1}}) {
        TScriptedSelection::Made = TScriptedSelection::Freed = 0;
        TScriptedSelection::Answer = c.Answer;
        db::Variant value = -1;
        std::string text = "before";
        int32_t count = 0;
        EXPECT_EQ(ExecuteSelection(c.Name, value, "3", text, count, -1), c.Result) << c.Name << c.Answer;
        EXPECT_EQ(TScriptedSelection::Made, c.Made);
        // The launcher frees every form it made, whatever the answer.
        EXPECT_EQ(TScriptedSelection::Freed, c.Made);
        if (c.Result) {
            EXPECT_EQ(value, db::Variant(7));
            EXPECT_EQ(text, "Loonstroken");
            EXPECT_EQ(count, 1);
            EXPECT_EQ(TScriptedSelection::LastInitial, "3");
            EXPECT_EQ(TScriptedSelection::LastName, "DG");
        } else {
            // On failure, the caller's value, text and count stay as they were.
            EXPECT_EQ(value, db::Variant(-1));
            EXPECT_EQ(text, "before");
            EXPECT_EQ(count, 0);
        }
    }
}

// ---------------------------------------------------------------- print data module

class Reporting : public Selection {
protected:
    TPayrollTestDatabase database;
    TOutputRecorder output;

    // Inheriting Selection keeps "DG" answered by the scripted form. The seed data adds DG values
    // 3 (Lijsten) and 7 (Loonstroken), a valid definition as row 11 and a damaged one as row 12.
    void SetUp() override
    {
        Selection::SetUp();
        database.RunSql(
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'DG', 3, 'Lijsten');"
            "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'DG', 7, 'Loonstroken');"
            "insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_TELEFAX) values (1, 'Bakkerij', '010');");
        InsertReport(11, 3, "<report format=\"1\" name=\"Lijst\"><page><band kind=\"title\" height=\"10\">"
                            "<text x=\"0\" y=\"0\" width=\"50\" height=\"5\">Catalogus</text></band></page></report>");
        InsertReport(12, 3, "no definition");
    }

    void InsertReport(int32_t Id, int32_t Kind, const std::string& Definition)
    {
        // Parameters carry the definition, so its quotes never become part of the SQL text. Each
        // row is named "Rapport <id>".
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_REPORT) "
                              "values (:ID, :NAME, :KIND, :REPORT)");
        query->ParamByName("ID")->SetValue(Id);
        query->ParamByName("NAME")->SetValue("Rapport " + std::to_string(Id));
        query->ParamByName("KIND")->SetValue(Kind);
        query->ParamByName("REPORT")->SetValue(Definition);
        query->ExecSQL();
    }
};

TEST_F(Reporting, PrintRunsTheStoredDefinitionBetweenTheEvents)
{
    rtl::Owned<TDMReporting> module(rtl::New<TDMReporting>());
    module->SetReportGroup(3);
    std::vector<std::string> events;
    module->OnBeforePrint = [&](int32_t Id, int32_t Reserved, bool&, report::TReport*) {
        events.push_back("before " + std::to_string(Id) + " " + std::to_string(Reserved));
    };
    module->OnAfterPrint = [&](int32_t Kind, int32_t, report::TReport*) { events.push_back("after " + std::to_string(Kind)); };
    module->Print(true, 11);
    // The before event gets the report id and 0; the after event gets the report's kind, 3.
    EXPECT_EQ(events, (std::vector<std::string>{"before 11 0", "after 3"}));
    EXPECT_EQ(output.Kinds, std::vector<TReportOutputKind>{TReportOutputKind::Preview});
    EXPECT_TRUE(output.Shows("Catalogus"));
    // After printing, the catalogue query is closed again, and ReportNumber keeps the printed id.
    EXPECT_FALSE(module->QryReports()->Active());
    EXPECT_EQ(module->ReportNumber, 11);
}

TEST_F(Reporting, CancelledOrFailedPrintStillRunsTheAfterPrintEvent)
{
    rtl::Owned<TDMReporting> module(rtl::New<TDMReporting>());
    module->SetReportGroup(3);
    int after = 0;
    // A before event that cancels stops all output, yet the after event still runs once.
    module->OnBeforePrint = [](int32_t, int32_t, bool& Cancel, report::TReport*) { Cancel = true; };
    module->OnAfterPrint = [&](int32_t, int32_t, report::TReport*) { ++after; };
    module->Print(false, 11);
    EXPECT_TRUE(output.Kinds.empty());
    EXPECT_EQ(after, 1);

    module->OnBeforePrint = nullptr;
    // The damaged row 12 fails while printing. The failure reaches the message seam with a "Fout"
    // prefix, and the after event still runs.
    module->Print(false, 12);  // a damaged definition
    EXPECT_TRUE(output.Kinds.empty());
    EXPECT_EQ(after, 2);
    ASSERT_EQ(output.Messages.size(), 1u);
    EXPECT_EQ(output.Messages[0].rfind("Fout report printing failed: ", 0), 0u);

    // With SuppressPrint set nothing reaches the output. An exception thrown by the after event is
    // caught and shown as a message instead of escaping Print.
    module->OnAfterPrint = [](int32_t, int32_t, report::TReport*) { throw std::runtime_error("kapot"); };
    module->SuppressPrint = true;
    module->Print(false, 11);
    EXPECT_TRUE(output.Kinds.empty());
    EXPECT_EQ(output.Messages.back(), "Fout tijdens after print event: kapot");
}

TEST_F(Reporting, UnknownNumberIsReported)
{
    rtl::Owned<TDMReporting> module(rtl::New<TDMReporting>());
    module->SetReportGroup(3);
    bool before = false;
    module->OnBeforePrint = [&](int32_t, int32_t, bool&, report::TReport*) { before = true; };
    // An unknown number is reported before any event runs, so OnBeforePrint is never called.
    module->Print(true, 99);
    EXPECT_FALSE(before);
    ASSERT_EQ(output.Messages.size(), 1u);
    EXPECT_NE(output.Messages[0].find("Rapport (TDMReporting nummer 99) is niet in de database aanwezig. Bel Korvane."),
              std::string::npos);
}

TEST_F(Reporting, DocumentGroupLookupSelectionAndNewKey)
{
    rtl::Owned<TDMReporting> module(rtl::New<TDMReporting>());
    EXPECT_EQ(module->Name(), "DMReporting");
    // The module registers itself under its name, so FindDataModule returns this instance.
    EXPECT_EQ(FindDataModule("DMReporting"), module.Get());
    module->SetReportGroup(3);
    module->QryReports()->Open();
    ASSERT_TRUE(module->QryReports()->Locate("WFD_ID", db::Variant(11)));
    // The DocumentGroup lookup turns WFD_KIND 3 into its DG description, Lijsten.
    EXPECT_EQ(module->QryReports()->FieldByName("DocumentGroup")->AsString(), "Lijsten");

    TScriptedSelection::Answer = 2;
    // A cancelled selection answers -1 and leaves the row as it was. A confirmed one writes the
    // chosen 7 into WFD_KIND, and the lookup follows it.
    EXPECT_EQ(module->SelectDocumentGroup(), -1);
    TScriptedSelection::Answer = 1;
    EXPECT_EQ(module->SelectDocumentGroup(), 7);
    EXPECT_EQ(module->QryReports()->FieldByName("WFD_KIND")->AsInteger(), 7);
    EXPECT_EQ(module->QryReports()->FieldByName("DocumentGroup")->AsString(), "Loonstroken");

    // Append fills WFD_ID with a new key, 13 here while rows 11 and 12 exist. Cancel drops the
    // unsaved row.
    module->QryReports()->Append();
    EXPECT_EQ(module->QryReports()->FieldByName("WFD_ID")->AsInteger(), 13);
    module->QryReports()->Cancel();

    module->Bedrijfsgegevens()->Open();
    // The company query shows display labels for its fields instead of the column names.
    EXPECT_EQ(module->Bedrijfsgegevens()->FieldByName("WG_NAAM")->DisplayLabel(), "Naam");
    EXPECT_EQ(module->Bedrijfsgegevens()->FieldByName("WG_TELEFAX")->DisplayLabel(), "Fax");
}

TEST_F(Reporting, CopiedRowGetsANewKey)
{
    rtl::Owned<TDMReporting> module(rtl::New<TDMReporting>());
    module->QrySource()->Open();
    ASSERT_TRUE(module->QrySource()->Locate("WFD_ID", db::Variant(11)));
    // CopyCatalogueRow copies the current QrySource row under a new key. Reopening QryReports for
    // group 3 finds the copy with the same description and definition.
    const int32_t id = module->CopyCatalogueRow();
    EXPECT_NE(id, 11);
    module->QryReports()->Close();
    module->SetReportGroup(3);
    module->QryReports()->Open();
    ASSERT_TRUE(module->QryReports()->Locate("WFD_ID", db::Variant(id)));
    EXPECT_EQ(module->QryReports()->FieldByName("WFD_DESCRIPTION")->AsString(), "Rapport 11");
    EXPECT_NE(module->QryReports()->FieldByName("WFD_REPORT")->AsString().find("Catalogus"), std::string::npos);
}

// The preview window over three pages of a memory list: page navigation,
// zoom (the opening size shows a page at its printed size and fits a 1024 x 768
// screen), find, print, export to PDF and close.
TEST(ReportPreview, NavigatesZoomsFindsPrintsExportsAndCloses)
{
    rtl::Owned<db::TMemDataSet> names(rtl::New<db::TMemDataSet>());
    names->FieldDefs()->Add("NAME", db::TFieldType::ftString, 40);
    names->CreateDataSet();
    // 120 rows of one band each spread over several pages; the assertion below needs at least
    // three.
    for (int i = 1; i <= 120; ++i)
        names->AppendRecord({db::Variant("Werknemer " + std::to_string(i))});
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    report->LoadFromText(
        "<report format=\"1\" name=\"Werknemers\"><datasets><dataset name=\"Names\"/></datasets><page>"
        "<band kind=\"masterdata\" dataset=\"Names\" height=\"6\">"
        "<text x=\"10\" y=\"0\" width=\"80\" height=\"5\">[Names.NAME]</text></band></page></report>");
    report->SetDataSet("Names", names.Get());
    report->PrepareReport();
    ASSERT_GE(report->PageCount(), 3);
    std::vector<std::string> messages;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { messages.push_back(Text); });

    TReportPreviewWindow preview(report->PreparedPages(), report->ReportName());
    // The window holds the prepared pages itself, so it keeps working after the report is
    // destroyed.
    report.Reset();  // the window keeps its pages
    preview.show();
    QCoreApplication::processEvents();
    EXPECT_LE(preview.frameGeometry().width(), 1024);
    EXPECT_LE(preview.frameGeometry().height(), 768);
    // Readable at its opening size: the page at (about) its printed size.
    EXPECT_GE(preview.ZoomFactor(), 0.9);
    EXPECT_EQ(preview.cbZoom->currentText(), QStringLiteral("Paginabreedte"));
    QDir().mkpath(QStringLiteral("payrollReport_png"));
    EXPECT_TRUE(preview.grab().save(QStringLiteral("payrollReport_png/ReportPreview.png")));

    const int pages = preview.PageCount();
    EXPECT_EQ(preview.lblPageCount->text(), QStringLiteral("van %1").arg(pages));
    EXPECT_FALSE(preview.btnPrior->isEnabled());
    struct Step {
        QPushButton* Button;
        int Page;
    };
    // Trace: Next goes from page 0 to 1, Last to the final page, Prior to the one before it, and
    // First back to 0. The page box always shows the index plus one.
    for (const Step& step : {Step{preview.btnNext, 1}, Step{preview.btnLast, pages - 1}, Step{preview.btnPrior, pages - 2},
                             Step{preview.btnFirst, 0}}) {
        step.Button->click();
        EXPECT_EQ(preview.PageIndex(), step.Page);
        EXPECT_EQ(preview.edtPage->value(), step.Page + 1);
    }
    // The page box counts from 1, so the value 3 selects index 2.
    preview.edtPage->setValue(3);
    EXPECT_EQ(preview.PageIndex(), 2);

    // Zoom: a percentage, in and out by steps, the whole page.
    const int width100 = [&] {
        preview.SetZoom(TReportPreviewWindow::TZoomMode::Factor, 1);
        return preview.PageImageSize().width();
    }();
    preview.btnZoomIn->click();
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 1.25);
    EXPECT_NEAR(preview.PageImageSize().width(), width100 * 1.25, 2);
    preview.btnZoomOut->click();
    preview.btnZoomOut->click();
    // Zoom moves in steps of 0.25: 1 goes to 1.25 on the way in, then to 1.0 and 0.75 on the way
    // out, which the combo shows as "75%".
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 0.75);
    EXPECT_EQ(preview.cbZoom->currentText(), QStringLiteral("75%"));
    preview.SetZoom(TReportPreviewWindow::TZoomMode::WholePage);
    // The whole-page mode fits the page's height within the scroll area's viewport.
    EXPECT_LE(preview.PageImageSize().height(), preview.scrPage->viewport()->height());

    // Find: the next place, from the current page on and round; a text that
    // is nowhere is said so.
    preview.btnFirst->click();
    // The lowercase search text still finds its entry, so find ignores case. A hit adds no
    // message.
    preview.edtFind->setText(QStringLiteral("werknemer 100"));
    preview.btnFind->click();
    const int found = preview.PageIndex();
    EXPECT_GT(found, 0);
    EXPECT_TRUE(messages.empty());
    preview.edtFind->setText(QStringLiteral("Werknemer 1"));
    // The search goes on from the current place. "Werknemer 1" also matches "Werknemer 10.."
    // further on the found page, so the page stays the same.
    preview.btnFind->click();
    EXPECT_EQ(preview.PageIndex(), found);  // "Werknemer 10.." further on this page
    preview.edtFind->setText(QStringLiteral("Directeur"));
    preview.btnFind->click();
    // A text found nowhere produces exactly one message.
    EXPECT_EQ(messages.size(), 1u);

    // Print and PDF go where their dialogs say; a cancelled dialog writes nothing.
    const QString folder = QDir::temp().filePath(QStringLiteral("preview-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    const std::string pdfFile = (folder + QStringLiteral("/werknemers.pdf")).toStdString();
    const QString printed = folder + QStringLiteral("/afgedrukt.pdf");
    // A PdfFileName that answers false acts as a cancelled dialog, and no file is written.
    preview.PdfFileName = [](std::string&) { return false; };
    preview.btnPdf->click();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdfFile)));
    preview.PdfFileName = [&](std::string& Name) {
        Name = pdfFile;
        return true;
    };
    preview.btnPdf->click();
    QFile pdf(QString::fromStdString(pdfFile));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The written file begins with the PDF signature.
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    // A file that cannot be written is said in the clerk's language.
    const std::string nowhere = (folder + QStringLiteral("/geen map/werknemers.pdf")).toStdString();
    preview.PdfFileName = [&](std::string& Name) {
        Name = nowhere;
        return true;
    };
    // A path inside a missing folder cannot be written, and the message names the file in Dutch.
    preview.btnPdf->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Het PDF-bestand \"" + nowhere +
                               "\" kan niet worden geschreven. Kies een andere map of bestandsnaam.");
    // The message is removed so the final count shows that printing and closing added none.
    messages.pop_back();
    // The printer dialog stub sends the output to a PDF file, so printing can be checked without a
    // real printer.
    preview.PrinterDialog = [&](QPrinter& Printer) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(printed);
        return true;
    };
    preview.btnPrint->click();
    EXPECT_TRUE(QFile::exists(printed));
    QDir(folder).removeRecursively();

    // Close hides the window without adding a message.
    preview.btnClose->click();
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
