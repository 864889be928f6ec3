// The translation-database window driven offscreen through the main
// window's commands, every dialog answered by a script.
#include "TDBForm.h"

#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdQt.h"
#include "EdSettings.h"
#include "MainForm.h"
#include "ProgramFixture.h"
#include "RegionDialogs.h"
#include "TDBDialogs.h"
#include "TDBGridFrame.h"
#include "VerbatixProgram.h"
#include "Widgets.h"
#include "kelScriptedMessageDialogs.h"
#include "kelTranslationDB.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads the file in binary mode so the "\r\n" line ends reach the byte-for-byte comparisons of the
// CSV tests unchanged.
std::string ReadAll(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Selects the item whose text matches exactly. A failed ASSERT in a void helper returns only from
// this helper, so the calling test goes on with the combo box unchanged.
void Choose(QComboBox* Combo, const char* Text)
{
    const int at = Combo->findText(Text);
    ASSERT_GE(at, 0) << Text;
    Combo->setCurrentIndex(at);
}

// Each test runs in its own "verbatix-tdb-<pid>" folder under the temporary folder, and the
// fixture's scripted message and dialog answers must all be used up by TearDown.
class TDBFormTest : public ProgramFixture {
protected:
    TDBFormTest() : ProgramFixture("verbatix-tdb") {}
    // Runs a main-window command the way a user could. UpdateActions refreshes the enabled states
    // first, so the check reflects the current focus and active document. A command that is
    // disabled fails the helper instead of being triggered. processEvents then lets queued work,
    // such as layout or dialog closing, finish before the test looks at the result.
    void Trigger(const char* Name)
    {
        QAction* action = Main()->Action(Name);
        ASSERT_NE(action, nullptr) << Name;
        Main()->UpdateActions();
        ASSERT_TRUE(action->isEnabled()) << Name;
        action->trigger();
        QApplication::processEvents();
    }
    // Refreshes the actions first, because an enabled state read without UpdateActions could still
    // reflect an earlier focus or document.
    bool Enabled(const char* Name)
    {
        Main()->UpdateActions();
        return Main()->Action(Name)->isEnabled();
    }
    // Null when there is no active document or when the active document is not a
    // translation-database window, because dynamic_cast on a pointer returns null in both cases.
    TTDBForm* Active() const { return dynamic_cast<TTDBForm*>(Main()->ActiveDocument()); }
    // Returns whatever window is active after opening. A file that fails to load therefore yields
    // null, which ADamagedCSVTableSaysWhy relies on.
    TTDBForm* Open(const std::string& File)
    {
        Main()->Controller().OpenFile(File);
        QApplication::processEvents();
        return Active();
    }
    // Indexes the grid view's model. In the tests each region takes two columns, its text at 2*r
    // and its status at 2*r+1. For example, (0,2) is the second region's text, (0,3) is its status
    // and 4 is the third region's text.
    static QModelIndex Cell(TTDBForm* Form, int Row, int Column)
    {
        return Form->TDBGridFrame->Site()->model()->index(Row, Column);
    }
    static QString Text(TTDBForm* Form, int Row, int Column) { return Cell(Form, Row, Column).data().toString(); }
};

}  // namespace

TEST_F(TDBFormTest, OpensEditsAndSavesThroughTheModel)
{
    // Three rows in en_US and nl_NL. The Dutch text of "apple" is empty, so two of the three Dutch
    // cells are filled, which matches the footer value 2 for column 2 and the "Empty: 1" panel.
    const std::string file = WriteDB("a.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"Yes", "Ja"}, {"apple", ""}, {"No", "Nee"}});
    TTDBForm* form = Open(file);
    ASSERT_NE(form, nullptr);
    TTDBGridFrame* grid = form->TDBGridFrame;
    // Sorted without regard to case; the first cell focused.
    EXPECT_EQ(Text(form, 0, 0), "apple");
    EXPECT_EQ(Text(form, 1, 0), "No");
    EXPECT_EQ(grid->FocusedRow(), 0);
    EXPECT_EQ(grid->cxgSentencesBandedTableView->BandCaption(0), "en_US - [ Base region ]");
    EXPECT_EQ(grid->Footer->model()->headerData(2, Qt::Horizontal).toInt(), 2);
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(0), "Rows: 3");
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(4), "Empty: 1");
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(5), "");

    // An edit through the view goes to the model.
    QAbstractItemModel* model = grid->Site()->model();
    // Row 0 is "apple" after the case-blind sort (apple, No, Yes). Column 2 is its Dutch text,
    // which is Sentence(1) in the model.
    EXPECT_TRUE(model->setData(Cell(form, 0, 2), "appel", Qt::EditRole));
    EXPECT_EQ(form->Model()->ItemByName("apple")->Sentence(1)->Text, "appel");
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(5), "Changed");
    // A status chosen as "<None>" is the empty status.
    EXPECT_TRUE(model->setData(Cell(form, 0, 3), "Final", Qt::EditRole));
    EXPECT_TRUE(model->setData(Cell(form, 0, 3), "<None>", Qt::EditRole));
    EXPECT_EQ(form->Model()->ItemByName("apple")->Sentence(1)->Status, "");
    // A refused edit shows its message and changes nothing.
    Messages.Expect(100101, mbtnOK);
    EXPECT_FALSE(model->setData(Cell(form, 0, 0), "Yes", Qt::EditRole));
    EXPECT_EQ(Text(form, 0, 0), "apple");

    // Insert: a new row at the top, focused in the base column.
    Trigger("actTranslationInsert");
    // Three rows plus the inserted one make four. The new row's position is read from FocusedRow
    // rather than assumed.
    EXPECT_EQ(grid->Grid().RecordCount(), 4);
    EXPECT_EQ(grid->FocusedColumn(), 0);
    EXPECT_EQ(Text(form, grid->FocusedRow(), 0), "");
    EXPECT_TRUE(model->setData(Cell(form, grid->FocusedRow(), 0), "Maybe", Qt::EditRole));
    EXPECT_NE(form->Model()->ItemByName("Maybe"), nullptr);

    // Saving clears the changed mark and the fifth panel, and leaves the previous file beside it
    // as ".bak". The file is then loaded into a separate database object so the row count is
    // checked on disk, not in the open window.
    Trigger("actFileSave");
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(5), "");
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(0), "Rows: 4");
    EXPECT_TRUE(std::filesystem::exists(file + ".bak"));
    rtl::Owned<TkelTranslationDB> back(rtl::New<TkelTranslationDB>(file, nullptr));
    EXPECT_EQ(back->Sentences()->GetSize(), 4);
}

TEST_F(TDBFormTest, CSVTablesAskForTheirCharactersOnOpenAndSave)
{
    const std::string file = (Dir / "t.csv").string();
    // The header uses ";" while the dialog first offers ",", so the scripted answer has to change
    // the delimiter and the quote character before the rows parse.
    std::ofstream(file, std::ios::binary) << "en_US;nl_NL;Status\r\n'Yes';'Final';'Ja';''\r\n";
    // The CSV dialog refuses an empty delimiter and stays open.
    Messages.Expect(100121, mbtnOK);
    // Clicking OK with an empty delimiter raises the message queued above and leaves the dialog
    // visible. The second click, with ";" and "'", closes it, and result() hands the dialog's
    // outcome back to the modal call.
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        auto& csv = dynamic_cast<TCSVConfigForm&>(Dialog);
        EXPECT_EQ(csv.edtDelimiter->text(), ",");
        csv.edtDelimiter->setText("");
        csv.btnOK->click();
        EXPECT_TRUE(csv.isVisible());
        csv.edtDelimiter->setText(";");
        csv.edtQuoteChar->setText("'");
        csv.btnOK->click();
        return csv.result();
    });
    TTDBForm* form = Open(file);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Model()->ItemByName("Yes")->Sentence(0)->Status, "Final");
    // The save asks again, and the check shows that the characters chosen at opening are offered
    // as its defaults.
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        auto& csv = dynamic_cast<TCSVConfigForm&>(Dialog);
        EXPECT_EQ(csv.edtDelimiter->text(), ";");
        EXPECT_EQ(csv.edtQuoteChar->text(), "'");
        csv.btnOK->click();
        return csv.result();
    });
    // Marked as changed so that the save command has something to write.
    form->Modified = true;
    Trigger("actFileSave");
    EXPECT_FALSE(form->Modified);
    // The written file quotes every field and puts a "Status" column after each region. The
    // one-status header therefore becomes four quoted fields, and the original bytes survive only
    // in ".bak".
    EXPECT_EQ(ReadAll(file), "'en_US';'Status';'nl_NL';'Status'\r\n'Yes';'Final';'Ja';''\r\n");
    EXPECT_EQ(ReadAll(file + ".bak"), "en_US;nl_NL;Status\r\n'Yes';'Final';'Ja';''\r\n");
}

TEST_F(TDBFormTest, ADamagedCSVTableSaysWhy)
{
    const std::string file = (Dir / "bad.csv").string();
    // The header names en_US twice, which the error text checked below reports.
    std::ofstream(file, std::ios::binary) << "en_US,en_US\r\nYes,Ja\r\n";
    // This answer only accepts the default characters; the failure comes from the header, not from
    // the dialog.
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        dynamic_cast<TCSVConfigForm&>(Dialog).btnOK->click();
        return Dialog.result();
    });
    // The error is checked through its recorded text at Requests().at(0) rather than through a
    // message number.
    Messages.Expect(0);
    EXPECT_EQ(Open(file), nullptr);
    EXPECT_NE(Messages.Requests().at(0).Text.find("names region en_US twice"), std::string::npos);
}

TEST_F(TDBFormTest, LanguagesAreAddedAndRemovedWithTheRegionDialogs)
{
    TTDBForm* form = Open(WriteDB("l.tdb", {{"en", "US"}}, {{"One"}, {"Two"}}));
    ASSERT_NE(form, nullptr);
    // With only the base region present there is nothing the remove command could offer, and it
    // starts disabled.
    EXPECT_FALSE(Enabled("actTranslationRemoveLanguage"));
    // The region dialogs are shared global instances. The answer captures them by reference and
    // first checks that the add dialog edits this window's own region set, compared by pointer.
    TAddRegionForm* add = GRegionDialogs.AddRegion;
    ASSERT_NE(add, nullptr);
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        EXPECT_EQ(add->Regions, form->Model()->SupportedRegions());
        Choose(add->cmbLanguage, "Dutch");
        Choose(add->cmbCountry, "Netherlands");
        add->btnAdd->click();
        return add->result();
    });
    Trigger("actTranslationAddLanguage");
    // Adding nl_NL makes two regions and two bands. Both rows lack Dutch text, hence "Empty: 2".
    EXPECT_EQ(form->Model()->SupportedRegions()->GetSize(), 2);
    EXPECT_EQ(form->TDBGridFrame->Grid().BandCount(), 2);
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(4), "Empty: 2");
    EXPECT_TRUE(Enabled("actTranslationRemoveLanguage"));

    TRemoveRegionForm* remove = GRegionDialogs.RemoveRegion;
    // Only nl_NL is listed, so checking item 0 removes it. Afterwards one band remains and nothing
    // is empty.
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        // The base region is never offered.
        EXPECT_EQ(remove->lvRegions->topLevelItemCount(), 1);
        remove->lvRegions->topLevelItem(0)->setCheckState(0, Qt::Checked);
        remove->btnRemove->click();
        return remove->result();
    });
    Trigger("actTranslationRemoveLanguage");
    EXPECT_EQ(form->Model()->SupportedRegions()->GetSize(), 1);
    EXPECT_EQ(form->TDBGridFrame->Grid().BandCount(), 1);
    EXPECT_EQ(form->TDBStatisticsFrame->PanelText(4), "Empty: 0");
}

TEST_F(TDBFormTest, FindAndReplaceThroughTheDialog)
{
    TTDBForm* form = Open(WriteDB("f.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"A cat", "Een kat"}, {"Dog", "Hond"}}));
    ASSERT_NE(form, nullptr);
    Trigger("actEditFind");
    TFindReplaceForm* find = FindReplaceForm();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    // The find mode hides the replacement field. The options button grows the dialog from 218 to
    // 412 pixels and lists both regions.
    EXPECT_FALSE(find->edtReplaceText->isVisible());
    EXPECT_EQ(find->lvRegions->count(), 2);
    EXPECT_EQ(find->height(), 218);
    find->btnOptions->click();
    EXPECT_EQ(find->height(), 412);
    // Search-again stays disabled until a first search has been made.
    EXPECT_FALSE(Enabled("actEditSearchAgain"));
    // The lowercase "hond" still lands on the "Hond" cell, so this search does not match case.
    find->edtFindText->setText("hond");
    find->btnFindNext->click();
    QApplication::processEvents();
    EXPECT_EQ(Text(form, form->TDBGridFrame->FocusedRow(), form->TDBGridFrame->FocusedColumn()), "Hond");
    // "hond" matches only once, so searching again raises this message, which is answered with OK.
    Messages.Expect(100111, mbtnOK);
    Trigger("actEditSearchAgain");

    Trigger("actEditReplace");
    EXPECT_TRUE(find->edtReplaceText->isVisible());
    find->edtFindText->setText("cat");
    find->edtReplaceText->setText("bird");
    // Focusing (0,0) starts the replacement at the top. The message raised by Replace All is
    // answered with "All", and the changed base text makes "A bird" the row's new key.
    form->TDBGridFrame->FocusCell(0, 0);
    Messages.Expect(100113, mbtnAll);
    find->btnReplaceAll->click();
    QApplication::processEvents();
    EXPECT_NE(form->Model()->ItemByName("A bird"), nullptr);
    EXPECT_FALSE(find->isVisible());  // closed by the replacement
}

TEST_F(TDBFormTest, TheSimilarSentencesWizardMergesAndMarksTheWindow)
{
    // "Open..." and "Open" differ only by the "..." ending, which the wizard treats as one
    // sentence.
    TTDBForm* form = Open(WriteDB("s.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"Open...", "Openen..."}, {"Open", ""}}));
    ASSERT_NE(form, nullptr);
    // The wizard starts on its first page with Back disabled. It lists two endings, and adding "!"
    // makes three. On the overview page Next reads "&OK", and its third click finishes the wizard.
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        auto& wizard = dynamic_cast<TSimilarForm&>(Dialog);
        EXPECT_FALSE(wizard.btnBack->isEnabled());
        wizard.btnNext->click();
        EXPECT_EQ(wizard.lbSuffixes->count(), 2);
        wizard.edtAddSuffix->setText("!");
        wizard.btnAdd->click();
        EXPECT_EQ(wizard.lbSuffixes->count(), 3);
        wizard.btnNext->click();
        EXPECT_EQ(wizard.pcSteps->currentWidget(), wizard.tsOverview);
        EXPECT_EQ(wizard.btnNext->text(), "&OK");
        wizard.btnNext->click();
        return wizard.result();
    });
    Trigger("actTranslationSimilar");
    // The merge leaves one row, "Open", whose Dutch text has also lost its "..." ("Openen..."
    // becomes "Openen"). The window is marked as changed.
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(form->Model()->Sentences()->GetSize(), 1);
    EXPECT_EQ(form->TDBGridFrame->Grid().RecordCount(), 1);
    EXPECT_EQ(form->Model()->ItemByName("Open")->Sentence(1)->Text, "Openen");
}

TEST_F(TDBFormTest, AnUnchangedEditKeepsEightBitText)
{
    // The texts hold single-byte "\xE9" and "\xE8" characters, not UTF-8.
    TTDBForm* form = Open(WriteDB("latin.tdb", {{"en", "US"}, {"fr", "FR"}}, {{"Caf\xE9", "Caf\xE9 cr\xE8me"}}));
    ASSERT_NE(form, nullptr);
    // Opens and posts the editor on the base text (column 0) and the French text (column 2)
    // without typing. Neither text may change and the window must not be marked as changed.
    for (int column : {0, 2}) {
        form->TDBGridFrame->FocusCell(0, column);
        form->TDBGridFrame->Site()->edit(Cell(form, 0, column));
        QApplication::processEvents();
        ASSERT_TRUE(form->TDBGridFrame->Editing());
        form->TDBGridFrame->PostEdit();
    }
    ASSERT_NE(form->Model()->ItemByName("Caf\xE9"), nullptr);
    EXPECT_EQ(form->Model()->ItemByName("Caf\xE9")->Sentence(1)->Text, "Caf\xE9 cr\xE8me");
    EXPECT_FALSE(form->Modified);
}

TEST_F(TDBFormTest, TheSentencePopupOpensForLongTextsAndCommits)
{
    // A 200-character Dutch text; editing its cell opens the sentence popup rather than an in-cell
    // edit.
    const std::string longText(200, 'x');
    TTDBForm* form = Open(WriteDB("p.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"Key", longText}}));
    ASSERT_NE(form, nullptr);
    form->resize(600, 300);
    QTableView* site = form->TDBGridFrame->Site();
    form->TDBGridFrame->FocusCell(0, 2);
    site->edit(Cell(form, 0, 2));
    QApplication::processEvents();
    ASSERT_NE(form->TDBGridFrame->CurrentEditor(), nullptr);
    TSentencePopup* popup = form->TDBGridFrame->Popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->mmoSentence->toPlainText().size(), 200);
    // OK writes the popup's text to the model, hides the popup and ends the grid's edit, so
    // CurrentEditor is null again.
    popup->mmoSentence->setPlainText("kort");
    popup->btnOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(form->Model()->ItemByName("Key")->Sentence(1)->Text, "kort");
    EXPECT_EQ(form->TDBGridFrame->CurrentEditor(), nullptr);
}

TEST_F(TDBFormTest, StatusCommandsAndBandPopupCommands)
{
    TTDBForm* form = Open(WriteDB("b.tdb", {{"en", "US"}, {"nl", "NL"}, {"fr", "FR"}}, {{"Yes", "Ja", "Oui"}}));
    ASSERT_NE(form, nullptr);
    TTDBGridFrame* grid = form->TDBGridFrame;
    // Column 3 is the Dutch status. Both the status command and the "SetSpecificStatus:Final"
    // command act on the focused cell.
    grid->FocusCell(0, 3);
    EXPECT_TRUE(Enabled("actTDBPopupStatus"));
    form->ExecuteCommand("actTDBPopupSetSpecificStatus:Final");
    EXPECT_EQ(form->Model()->ItemByName("Yes")->Sentence(1)->Status, "Final");
    // The band commands act on the region set with SetPopupRegion. fr_FR's text is column 4, which
    // becomes read-only and is then hidden.
    auto* fr = rtl::As<TkelSupportedRegion>(form->Model()->SupportedRegions()->GetByName("fr_FR"));
    grid->SetPopupRegion(fr);
    form->ExecuteCommand("actTDBPopupRegionReadOnly");
    EXPECT_FALSE(grid->Site()->model()->flags(Cell(form, 0, 4)) & Qt::ItemIsEditable);
    form->ExecuteCommand("actTDBPopupRegionHide");
    EXPECT_TRUE(grid->Site()->isColumnHidden(4));
    grid->SetPopupRegion(fr);
    form->ExecuteCommand("actTDBPopupSetAsBaseRegion");
    EXPECT_EQ(form->Model()->SupportedRegions()->GetBaseRegion(), fr);
    // Clears the chosen region before the test ends.
    grid->SetPopupRegion(nullptr);
}

TEST_F(TDBFormTest, WritesTheTranslationWindowToPNG)
{
    TTDBForm* form = Open(WriteDB("png.tdb", {{"en", "US"}, {"nl", "NL"}, {"de", "DE"}, {"fr", "FR"}},
                                  {{"Open", "Openen", "Öffnen", "Ouvrir"},
                                   {"Save", "Opslaan", "Speichern", ""},
                                   {"Close", "Sluiten", "", "Fermer"},
                                   {"Print...", "", "Drucken...", "Imprimer..."}}));
    ASSERT_NE(form, nullptr);
    // The pictures are written below the working directory, and mkpath creates "verbatix_png" when
    // it is missing. The form's parent, when it has one, is its subwindow and sets the picture's
    // size.
    Main()->resize(1100, 500);
    if (QWidget* sub = form->parentWidget())
        sub->resize(1000, 360);
    QApplication::processEvents();
    QDir().mkpath("verbatix_png");
    EXPECT_TRUE(form->grab().save("verbatix_png/TDBForm.png"));
}

TEST_F(TDBFormTest, TheFindDialogFollowsRegionsRemovedFromTheGrid)
{
    TTDBForm* form = Open(WriteDB("r.tdb", {{"en", "US"}, {"nl", "NL"}, {"fr", "FR"}}, {{"Yes", "Ja", "Oui"}}));
    ASSERT_NE(form, nullptr);
    Trigger("actEditFind");
    TFindReplaceForm* find = FindReplaceForm();
    ASSERT_EQ(find->lvRegions->count(), 3);
    // Index 2 is fr_FR because the list follows the region set's order. Searching is limited to
    // the checked regions.
    find->lvRegions->item(2)->setCheckState(Qt::Checked);  // fr_FR, by the set's order
    find->rbSelectedRegions->setChecked(true);
    form->TDBGridFrame->SetPopupRegion(
        rtl::As<TkelSupportedRegion>(form->Model()->SupportedRegions()->GetByName("fr_FR")));
    // Removing a region asks for confirmation, which is answered with Yes. The find dialog then
    // drops fr_FR from its list, and since that was the only checked region, no search region is
    // left.
    Messages.Expect(100115, mbtnYes);
    form->ExecuteCommand("actTDBPopupRegionRemove");
    form->TDBGridFrame->SetPopupRegion(nullptr);
    EXPECT_EQ(find->lvRegions->count(), 2);
    EXPECT_EQ(find->GetOptions()->SearchRegions->GetSize(), 0);
}

namespace {

// Whether Text, drawn in Font with Margins, fits in Width.
bool Fits(const QFont& Font, const QString& Text, int Margins, int Width)
{
    // The text's pixel width plus the margins must not exceed Width. For example, 80 px of text
    // with 8 px of margins fits in 88 px but not in 87 px.
    return QFontMetrics(Font).horizontalAdvance(Text) + Margins <= Width;
}

}  // namespace

TEST_F(TDBFormTest, AtItsOpeningSizeEveryHeaderAndStatisticShowsWhole)
{
    TTDBForm* form = Open(WriteDB("fit.tdb", {{"en", "US"}, {"nl", "NL"}},
                                  {{"Open", "Openen"}, {"Save", "Opslaan"}, {"Close", ""}}));
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();  // the bands are laid out after the grid
    QTableView* site = form->TDBGridFrame->Site();
    QHeaderView* header = site->horizontalHeader();
    // Twice the style's header margin, one margin on each side of the caption.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
        const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
        ASSERT_FALSE(header->isSectionHidden(c)) << caption.toStdString();
        EXPECT_TRUE(Fits(header->font(), caption, margins, header->sectionSize(c)))
            << caption.toStdString() << " in " << header->sectionSize(c);
    }
    QHeaderView* bands = form->TDBGridFrame->cxgSentences->BandHeader();
    // Empty band captions are skipped because they have nothing to cut off.
    for (int b = 0; b < bands->count(); ++b) {
        const QString caption = bands->model()->headerData(b, Qt::Horizontal).toString();
        if (caption.isEmpty())
            continue;
        EXPECT_TRUE(Fits(bands->font(), caption, margins, bands->sectionSize(b)))
            << caption.toStdString() << " in " << bands->sectionSize(b);
    }
    // The statistics (the last panel is empty until the database changes):
    // each text whole in its label, the labels side by side inside the bar.
    QStatusBar* bar = form->TDBStatisticsFrame->dxStatusBar;
    QList<QLabel*> labels = bar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 6);
    // Each label must start right of the previous label's right edge, so -1 lets the first label
    // start at x = 0. Together the checks require no overlap, order as found by findChildren and
    // room inside the bar.
    int right = -1;
    for (QLabel* label : labels) {
        EXPECT_TRUE(Fits(label->font(), label->text(), 0, label->contentsRect().width()))
            << label->text().toStdString() << " in " << label->contentsRect().width();
        EXPECT_GT(label->geometry().left(), right) << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), bar->width()) << label->text().toStdString();
        // A label lower than one line of its font would clip its text vertically.
        EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
        right = label->geometry().right();
    }
    QDir().mkpath("verbatix_png");
    EXPECT_TRUE(Main()->grab().save("verbatix_png/MainFormTDB.png"));
}

TEST_F(TDBFormTest, TilingGivesEachDocumentAtLeastWhatItsContentNeeds)
{
    // A translation database (statistics along its foot) and a region
    // database (frames side by side) in a 1024x768 window: tiled, each
    // document keeps the size its content needs and the area scrolls.
    Main()->resize(1024, 768);
    // Opens the two example databases the fixture copied into the folder.
    Main()->Controller().OpenFile((Dir / "translations.tdb").string());
    Main()->Controller().OpenFile((Dir / "regions.rdb").string());
    QApplication::processEvents();
    std::vector<TMDIChildForm*> forms;
    for (TDocumentController* document : Main()->Documents())
        forms.push_back(dynamic_cast<TMDIChildForm*>(document));
    ASSERT_EQ(forms.size(), 2u);
    // Each tiling is checked, then saved as its own picture.
    for (const auto& [command, picture] : {std::pair{"actWindowTileHorizontal", "MainFormTiledHorizontally.png"},
                                           std::pair{"actWindowTileVertical", "MainFormTiledVertically.png"}}) {
        SCOPED_TRACE(command);
        Trigger(command);
        QApplication::processEvents();
        // Starts as an empty rectangle, which intersects nothing, so the first window passes the
        // overlap check.
        QRect previous;
        for (TMDIChildForm* form : forms) {
            ASSERT_NE(form, nullptr);
            QMdiSubWindow* window = form->SubWindow();
            const QSize needed = window->minimumSizeHint();
            EXPECT_GE(window->width(), needed.width()) << form->objectName().toStdString();
            EXPECT_GE(window->height(), needed.height()) << form->objectName().toStdString();
            EXPECT_GE(form->width(), form->minimumSizeHint().width()) << form->objectName().toStdString();
            EXPECT_GE(form->height(), form->minimumSizeHint().height()) << form->objectName().toStdString();
            EXPECT_FALSE(window->geometry().intersects(previous)) << "windows overlap";
            previous = window->geometry();
        }
        // The statistics: each text whole in its label, side by side in the bar.
        auto* tdb = dynamic_cast<TTDBForm*>(forms[0]) ? dynamic_cast<TTDBForm*>(forms[0])
                                                      : dynamic_cast<TTDBForm*>(forms[1]);
        ASSERT_NE(tdb, nullptr);
        QStatusBar* bar = tdb->TDBStatisticsFrame->dxStatusBar;
        int right = -1;
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            // Compares the pixel width of the unmargined text with the label's contents width, the
            // same condition as Fits with no margins.
            const int text = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_GE(label->contentsRect().width(), text) << label->text().toStdString();
            EXPECT_GT(label->geometry().left(), right) << label->text().toStdString();
            EXPECT_LE(label->geometry().right(), bar->width()) << label->text().toStdString();
            right = label->geometry().right();
        }
        QDir().mkpath("verbatix_png");
        EXPECT_TRUE(Main()->grab().save(QString("verbatix_png/") + picture));
    }
    // Closes both windows inside the test. Any message this raised would need a scripted answer,
    // or TearDown's check for unused answers would fail.
    Trigger("actFileCloseAll");
}
