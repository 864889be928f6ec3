// The import-translations wizard offscreen, started by the translation
// window's import command: every source up to the sentences page, pruning,
// a conflict chosen pair by pair and applied, and the sentences that were not
// imported collected into a new window.
#include "ImportTranslationsForm.h"

#include "DBConfFrame.h"
#include "EdDialogs.h"
#include "EdQt.h"
#include "FbConnection.h"
#include "MainForm.h"
#include "ProgramFixture.h"
#include "TDBForm.h"
#include "VerbatixProgram.h"
#include "Widgets.h"
#include "kelScriptedMessageDialogs.h"
#include "kelTranslationDB.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Fixture for the import wizard. Each test starts with its own translation database open as the
// active window, and Own points at that window. The helpers write source files into Dir, run a
// script inside the wizard through the main window's import command, and read back the sentences
// grid, the conflict tree and the database's texts.
class ImportTranslationsFormTest : public ProgramFixture {
protected:
    ImportTranslationsFormTest() : ProgramFixture("verbatix-import") {}
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The own database has regions en_US and nl_NL, with "Yes" translated as "Ja" and "Open"
        // left untranslated. Every test compares its end state against this, so an untouched
        // database reads "[Open|][Yes|Ja]" through OwnTexts.
        Main()->Controller().OpenFile(WriteDB("own.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"Yes", "Ja"}, {"Open", ""}}));
        // Lets queued events run so that the window just opened is the active document before it
        // is read.
        QApplication::processEvents();
        // The cast gives null if the active document is not a translation database window, and the
        // assertion then stops the test before Own is used.
        Own = dynamic_cast<TTDBForm*>(Main()->ActiveDocument());
        ASSERT_NE(Own, nullptr);
    }
    std::string WriteText(const std::string& Name, const std::string& Text)
    {
        const std::string file = (Dir / Name).string();
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when its path is returned. Binary mode keeps "\r\n" line ends exactly as
        // written.
        std::ofstream(file, std::ios::binary) << Text;
        return file;
    }
    std::string WriteFirebird()
    {
        // Creates a real database with one table TEXTS of two text columns and two rows. The tests
        // import only column A and expect column B's "Hidden" values never to show.
        const std::string file = (Dir / "texts.fdb").string();
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(file);
        // UTF8 is set before creation so that the non-ASCII text of the second row is stored as
        // written and comes back byte for byte in the sentences grid.
        create->SetCharSet("UTF8");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table TEXTS (A varchar(40), B varchar(40))");
        create->ExecSQL("insert into TEXTS values (:a, :b)", {db::Variant("Print"), db::Variant("Hidden")});
        create->ExecSQL("insert into TEXTS values (:a, :b)", {db::Variant("Caf\xC3\xA9"), db::Variant("Hidden too")});
        return file;
    }
    // Runs Script inside the import wizard started by the import command;
    // answers the wizard's result.
    int Import(const std::function<void(TImportTranslationsForm&)>& Script)
    {
        // Stays -1 if the scripted answer never ran, so a caller comparing against a QDialog
        // result sees that the wizard was not shown.
        int result = -1;
        // The answer is queued before the command fires. The reference cast throws std::bad_cast
        // if some other dialog arrives first, which fails the test. After Script has clicked its
        // buttons, the answer returns the dialog's result.
        Dialogs.ModalAnswers.push_back([&](QDialog& Dialog) {
            auto& form = dynamic_cast<TImportTranslationsForm&>(Dialog);
            Script(form);
            result = Dialog.result();
            return result;
        });
        QAction* action = Main()->Action("actTranslationImport");
        // Enabled states are refreshed before they are checked; without this the action could
        // still show the state it had before the database was opened.
        Main()->UpdateActions();
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        // Lets work posted by the wizard's close finish before the caller inspects the database or
        // the window list.
        QApplication::processEvents();
        return result;
    }
    static std::string Title(TImportTranslationsForm& Form) { return S(Form.lblTitle->text()); }
    // The base-region column of the sentences grid.
    static std::vector<std::string> Sentences(TImportTranslationsForm& Form)
    {
        std::vector<std::string> out;
        // Column 0 is the base region's text. The rows are read in the grid's own order, which the
        // tests expect to be sorted.
        QAbstractItemModel* model = Form.cxgSentences->Site()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(S(model->index(row, 0).data().toString()));
        return out;
    }
    static QTreeWidgetItem* ConflictRow(TImportTranslationsForm& Form, int Group, int Row)
    {
        // Group is a conflict's top-level item; under it, row 0 is the existing translation and
        // row 1 the imported one.
        return Form.cxgConflictsTableView->topLevelItem(Group)->child(Row);
    }
    static void PressDelete(QWidget* Widget, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        // A single press sent synchronously, with no release. Modifiers lets a test check that
        // Shift+Delete is ignored.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Modifiers);
        QApplication::sendEvent(Widget, &press);
    }
    std::string OwnTexts() const
    {
        std::string out;
        // Builds "[base|translation]" for each sentence in set order, taking region 0 as the base
        // and region 1 as the translation. An untranslated sentence gives "[Open|]".
        TkelSentencesSet* set = Own->Model()->Sentences();
        for (int32_t i = 0; i < set->GetSize(); ++i) {
            auto* item = rtl::As<TkelSentencesItem>(set->GetElement(i));
            out += "[" + item->Sentence(0)->Text + "|" + item->Sentence(1)->Text + "]";
        }
        return out;
    }

    TTDBForm* Own = nullptr;
};

}  // namespace

// Walks each file source up to the sentences page and cancels. Read is in grid order: the
// database's "New" comes before "Yes" although it is written second, and the log's repeated "Open
// file" shows once.
TEST_F(ImportTranslationsFormTest, EverySourceLeadsToItsSentences)
{
    struct Case {
        const char* Radio;
        const char* PageTitle;
        std::string File;
        std::vector<std::string> Read;
    } cases[] = {
        {"rbTranslationDatabase", "Select translation database",
         WriteDB("s.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"Yes", "Jawel"}, {"New", "Nieuw"}}), {"New", "Yes"}},
        {"rbCSVFile", "Select CSV file", WriteText("s.csv", "en_US,nl_NL\r\nSave,Opslaan\r\n"), {"Save"}},
        {"rbLogFile", "Select log file",
         WriteText("v.log", "Translation 'Open file' not found.\n"
                            "Sentence not translated: No such sentence 'Close' in translation database.\n"
                            "Translation 'Open file' not found.\n"),
         {"Close", "Open file"}},
    };
    for (const Case& c : cases) {
        const int result = Import([&](TImportTranslationsForm& Form) {
            EXPECT_EQ(Title(Form), "Select source");
            EXPECT_FALSE(Form.btnBack->isEnabled());
            Form.findChild<QRadioButton*>(c.Radio)->setChecked(true);
            Form.btnNext->click();
            EXPECT_EQ(Title(Form), c.PageTitle);
            // The edits are cleared because the same wizard is reused from case to case and may
            // still hold the previous case's file, which would enable Next.
            for (QLineEdit* edit : {Form.edtTDB, Form.edtCSV, Form.edtLogFile})
                edit->clear();
            EXPECT_FALSE(Form.btnNext->isEnabled()) << "no file yet";
            // Exactly one queued open answer, consumed by whichever select button the loop below
            // clicks.
            Dialogs.OpenAnswers.push_back({c.File});
            // Only the button on the visible page is clicked, so a single open-dialog request
            // takes the queued file.
            for (QPushButton* button : {Form.btnSelectTDB, Form.btnSelectCSV, Form.btnSelectLogFile})
                if (button->parentWidget() == Form.pcSteps->currentWidget())
                    button->click();
            EXPECT_TRUE(Form.btnNext->isEnabled());
            Form.btnNext->click();
            EXPECT_EQ(Title(Form), "Sentences to import");
            EXPECT_EQ(Sentences(Form), c.Read);
            // The first band names the base region as "language_COUNTRY - [ Base region ]", here
            // en_US from the source's first region.
            EXPECT_EQ(Form.cxgSentencesBandedTableView->BandCaption(0).toStdString(), "en_US - [ Base region ]");
            Form.btnCancel->click();
        });
        // Cancel rejects the modal dialog, and the message names the radio button of the failing
        // case.
        EXPECT_EQ(result, QDialog::Rejected) << c.Radio;
        EXPECT_EQ(GImportTranslationsForm->Session()->ReadSentences()->GetSize(), 0) << "cancel drops what was read";
    }
    // Three cancelled imports leave the own database exactly as SetUp wrote it.
    EXPECT_EQ(OwnTexts(), "[Open|][Yes|Ja]");
}

// Firebird source: the frame lists table TEXTS with its two columns. Switching column B off leaves
// only A's values, sorted, "Café" (first byte C) before "Print".
TEST_F(ImportTranslationsFormTest, AFirebirdDatabaseIsReadThroughTheFrame)
{
    const std::string file = WriteFirebird();
    Import([&](TImportTranslationsForm& Form) {
        Form.rbInterBaseDatabase->setChecked(true);
        Form.btnNext->click();
        EXPECT_EQ(Title(Form), "Select InterBase database file");
        Form.edtIBDatabase->setText(Q(file));
        Form.btnNext->click();
        EXPECT_EQ(Title(Form), "Select tables and columns to import");
        QTreeWidget* tree = Form.DBConfFrame->tvTables;
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
        Form.DBConfFrame->ToggleNode(tree->topLevelItem(0)->child(1));  // B switched off
        Form.btnNext->click();
        EXPECT_EQ(Title(Form), "Sentences to import");
        EXPECT_EQ(Sentences(Form), (std::vector<std::string>{"Caf\xC3\xA9", "Print"}));
        Form.btnCancel->click();
    });
}

// A text file offered as a Firebird database: one message, answered OK. The wizard falls back to
// its first page with the log-file source chosen, Back disabled and the progress bar reset.
TEST_F(ImportTranslationsFormTest, AFileThatIsNoDatabaseReturnsToTheLogSource)
{
    const std::string file = WriteText("bad.fdb", "not a database");
    Messages.Expect(100302, mbtnOK);
    Import([&](TImportTranslationsForm& Form) {
        Form.rbInterBaseDatabase->setChecked(true);
        Form.btnNext->click();
        Form.edtIBDatabase->setText(Q(file));
        Form.btnNext->click();
        EXPECT_EQ(Form.pcSteps->currentWidget(), Form.tsSelectSource);
        EXPECT_TRUE(Form.rbLogFile->isChecked());
        EXPECT_FALSE(Form.btnBack->isEnabled());
        EXPECT_EQ(Form.pbProgress->value(), Form.pbProgress->minimum());
        Form.btnCancel->click();
    });
    // The failed read does not leave the controller marked busy, which would otherwise block later
    // commands.
    EXPECT_FALSE(Program->MainForm()->Controller().Busy());
}

// Full path through pruning and a conflict. The source has Yes/Jawel, New/Nieuw and Open/Openen
// against the own Yes/Ja and an empty Open.
TEST_F(ImportTranslationsFormTest, PrunedAndChosenSentencesAreImported)
{
    const std::string source =
        WriteDB("s.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"Yes", "Jawel"}, {"New", "Nieuw"}, {"Open", "Openen"}});
    const int result = Import([&](TImportTranslationsForm& Form) {
        Form.rbTranslationDatabase->setChecked(true);
        Form.btnNext->click();
        // A refused Next keeps the page; Back then shows it once more.
        Messages.Expect(100003, mbtnOK);
        Form.edtTDB->setText(Q((Dir / "missing.tdb").string()));
        Form.btnNext->click();
        EXPECT_EQ(Form.pcSteps->currentWidget(), Form.tsTDB);
        Form.btnBack->click();
        EXPECT_EQ(Form.pcSteps->currentWidget(), Form.tsTDB);
        Form.btnBack->click();
        EXPECT_EQ(Form.pcSteps->currentWidget(), Form.tsSelectSource);
        Form.btnNext->click();
        Form.edtTDB->setText(Q(source));
        Form.btnNext->click();
        ASSERT_EQ(Form.pcSteps->currentWidget(), Form.tsSentences);

        // The list's commands are the main window's, enabled while the wizard shows.
        Main()->UpdateActions();
        // The action is read from the main window, not the wizard. Triggering it flips column 1's
        // visibility and sets the action's check to the opposite of what was shown before.
        QAction* status = Main()->Action("actImportTranslationsPopupSentencesShowStatusColumns");
        EXPECT_TRUE(status->isEnabled());
        const bool shown = Form.StatusColumnsShown();
        status->trigger();
        EXPECT_EQ(Form.cxgSentences->Site()->isColumnHidden(1), shown);
        EXPECT_EQ(status->isChecked(), !shown);

        // Delete with a modifier does nothing; without one it removes "New".
        QTableView* site = Form.cxgSentences->Site();
        // Row 0 is "New" in the sorted grid. The row and the current index are both set so that
        // Delete acts on it.
        site->selectRow(0);
        site->setCurrentIndex(site->model()->index(0, 0));
        PressDelete(site, Qt::ShiftModifier);
        // Shift+Delete leaves all three rows.
        EXPECT_EQ(Sentences(Form).size(), 3u);
        PressDelete(site);
        EXPECT_EQ(Sentences(Form), (std::vector<std::string>{"Open", "Yes"}));

        Form.btnNext->click();
        ASSERT_EQ(Form.pcSteps->currentWidget(), Form.tsConflicts);
        // Only "Yes" forms a conflict group. Open's own translation is empty, and it ends up as
        // "Openen" without being asked about.
        ASSERT_EQ(Form.cxgConflictsTableView->topLevelItemCount(), 1);
        EXPECT_EQ(S(Form.cxgConflictsTableView->topLevelItem(0)->text(0)), "[nl_NL] Yes");
        QTreeWidgetItem* existing = ConflictRow(Form, 0, 0);
        QTreeWidgetItem* imported = ConflictRow(Form, 0, 1);
        EXPECT_EQ(S(existing->text(1)), "Ja");
        // The two rows of a group behave like a pair of radio buttons. The final choice below is
        // the existing row, so "Ja" is kept.
        EXPECT_EQ(imported->checkState(0), Qt::Checked) << "the imported row starts checked";
        existing->setCheckState(0, Qt::Checked);
        EXPECT_EQ(imported->checkState(0), Qt::Unchecked) << "checking one side unchecks the other";
        imported->setCheckState(0, Qt::Checked);
        EXPECT_EQ(existing->checkState(0), Qt::Unchecked);
        existing->setCheckState(0, Qt::Checked);
        // From conflicts, Next reaches the last page, where Next becomes Finish and Cancel can no
        // longer be used.
        Form.btnNext->click();
        EXPECT_EQ(Title(Form), "Import finished");
        EXPECT_EQ(S(Form.btnNext->text()), "&Finish");
        EXPECT_FALSE(Form.btnCancel->isEnabled());
        Form.btnNext->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(OwnTexts(), "[Open|Openen][Yes|Ja]") << "the database's Ja was kept, New was pruned";
    // Unimported sentences were not collected here, so no second window opens.
    EXPECT_EQ(Main()->Documents().size(), 1u);
    Main()->UpdateActions();
    // The wizard's popup command is disabled once the wizard is gone.
    EXPECT_FALSE(Main()->Action("actImportTranslationsPopupSentencesRemoveSentences")->isEnabled());
}

// Row 0 holds the Windows-1252 bytes; deleting it leaves only "Save". The three Nexts then pass
// conflicts, finish the import and close the wizard.
TEST_F(ImportTranslationsFormTest, APrunedSentenceWithEightBitTextIsNotImported)
{
    // A CSV table keeps its bytes: "Caf\xE9" is Windows-1252, no UTF-8.
    const std::string source = WriteText("s.csv", "en_US,nl_NL\r\nCaf\xE9,Caf\xE9tje\r\nSave,Opslaan\r\n");
    Import([&](TImportTranslationsForm& Form) {
        Form.rbCSVFile->setChecked(true);
        Form.btnNext->click();
        Form.edtCSV->setText(Q(source));
        Form.btnNext->click();
        ASSERT_EQ(Form.pcSteps->currentWidget(), Form.tsSentences);
        QTableView* site = Form.cxgSentences->Site();
        site->selectRow(0);
        site->setCurrentIndex(site->model()->index(0, 0));
        PressDelete(site);
        ASSERT_EQ(Sentences(Form), (std::vector<std::string>{"Save"}));
        Form.btnNext->click();
        Form.btnNext->click();
        Form.btnNext->click();
    });
    // Only Save/Opslaan is added, sorted between the existing sentences.
    EXPECT_EQ(OwnTexts(), "[Open|][Save|Opslaan][Yes|Ja]") << "the pruned row stays out of the database";
}

// The source adds a de_DE region. "New" is not in the own database, so with only translations
// imported it is left out and collected instead.
TEST_F(ImportTranslationsFormTest, UnimportedSentencesAreCollectedIntoANewWindow)
{
    const std::string source = WriteDB("s.tdb", {{"en", "US"}, {"de", "DE"}, {"nl", "NL"}},
                                       {{"Yes", "Ja", "Ja"}, {"New", "Neu", "Nieuw"}});
    Import([&](TImportTranslationsForm& Form) {
        // The field is filled on the first page. The two Nexts rely on the translation-database
        // source being chosen when the wizard opens, and read the file.
        Form.edtTDB->setText(Q(source));
        Form.btnNext->click();
        Form.btnNext->click();
        ASSERT_EQ(Form.pcSteps->currentWidget(), Form.tsSentences);
        // Collecting is enabled only while only-translations is checked, and becomes checked along
        // with it.
        EXPECT_FALSE(Form.cbCollectUnimported->isEnabled());
        Form.cbOnlyTranslations->setChecked(true);
        EXPECT_TRUE(Form.cbCollectUnimported->isEnabled());
        EXPECT_TRUE(Form.cbCollectUnimported->isChecked());
        Form.btnNext->click();
        // "Yes" is "Ja" on both sides, so there is nothing to choose.
        EXPECT_EQ(Title(Form), "No conflicts");
        Form.btnNext->click();
        Form.btnNext->click();
    });
    EXPECT_EQ(OwnTexts(), "[Open|][Yes|Ja]");
    ASSERT_EQ(Main()->Documents().size(), 2u);
    auto* collected = dynamic_cast<TTDBForm*>(Main()->ActiveDocument());
    ASSERT_NE(collected, nullptr);
    EXPECT_NE(collected, Own);
    // The collected sentences go to a new untitled database window, which becomes active.
    EXPECT_EQ(collected->Caption(), "Untitled1.tdb");
    EXPECT_EQ(collected->Model()->SupportedRegions()->ToString(), "de_DE, en_US, nl_NL");
    TkelSentencesItem* item = collected->Model()->ItemByName("New");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(collected->Model()->Sentences()->GetSize(), 1);
    // The Dutch text is found through the region's Index in the collected database rather than by
    // a fixed position, since that database holds three regions.
    auto* dutch = rtl::As<TkelSupportedRegion>(collected->Model()->SupportedRegions()->GetByName("nl_NL"));
    EXPECT_EQ(item->Sentence(dutch->Index)->Text, "Nieuw");
    // Importing also added the source's de_DE region to the own database, though no sentence was
    // added.
    EXPECT_EQ(Own->Model()->SupportedRegions()->ToString(), "de_DE, en_US, nl_NL") << "the source's region was added";
}

// Saves pictures of the sentences page and the conflicts page into verbatix_png under the working
// directory. The French column has an empty translation.
TEST_F(ImportTranslationsFormTest, PagesAsPictures)
{
    const std::string source =
        WriteDB("s.tdb", {{"en", "US"}, {"nl", "NL"}, {"fr", "FR"}}, {{"Yes", "Jawel", "Oui"}, {"New", "Nieuw", ""}});
    Import([&](TImportTranslationsForm& Form) {
        Form.edtTDB->setText(Q(source));
        Form.btnNext->click();
        Form.btnNext->click();
        QDir().mkpath("verbatix_png");
        QApplication::processEvents();
        EXPECT_TRUE(Form.grab().save("verbatix_png/ImportTranslationsForm.png"));
        Form.btnNext->click();
        QApplication::processEvents();
        EXPECT_TRUE(Form.grab().save("verbatix_png/ImportTranslationsFormConflicts.png"));
        Form.btnCancel->click();
    });
}
