// The translate-database wizard offscreen, started by the Tools command: a
// Firebird database made by the test is copied and translated, page by page,
// with a column switched off in the frame and an existing destination
// replaced after the question.
#include "TranslateIBDBForm.h"

#include "DBConfFrame.h"
#include "EdDialogs.h"
#include "EdQt.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "MainForm.h"
#include "ProgramFixture.h"
#include "VerbatixProgram.h"
#include "kelScriptedMessageDialogs.h"
#include "kelTranslationDB.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

// Each test starts from two files that SetUp writes into Dir: a Firebird source database with
// table TEXTS (columns A and B, two rows), and a translation database with regions en_US and
// nl_NL. The helpers name those paths and read a table back as text, so the tests can compare
// whole tables.
class TranslateIBDBFormTest : public ProgramFixture {
protected:
    TranslateIBDBFormTest() : ProgramFixture("verbatix-tibdb") {}
    void SetUp() override
    {
        ProgramFixture::SetUp();
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(Source());
        create->SetCharSet("UTF8");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table TEXTS (A varchar(40), B varchar(40))");
        // The second row's A has a trailing space and its B equals the first sentence exactly;
        // this row shows that only an exact text is translated.
        create->ExecSQL("insert into TEXTS values (:a, :b)", {db::Variant("Open file"), db::Variant("Yes")});
        create->ExecSQL("insert into TEXTS values (:a, :b)", {db::Variant("Open file "), db::Variant("Open file")});
        // The connection is released here, before the translation database is written and the
        // tests open the source.
        create.Reset();

        // The translation database maps "Open file" and "Yes" from en_US to nl_NL. That makes
        // nl_NL the language the wizard offers in the first test.
        WriteDB("texts.tdb", {{"en", "US"}, {"nl", "NL"}}, {{"Open file", "Bestand openen"}, {"Yes", "Ja"}});
    }
    std::string Source() const { return (Dir / "source.fdb").string(); }
    std::string Tdb() const { return (Dir / "texts.tdb").string(); }
    // Rows are sorted by B, then A, and joined as "[A|B]". For the source this gives "[Open file
    // |Open file][Open file|Yes]", because "Open file" sorts before "Yes".
    std::string Values(const std::string& File) const
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(File);
        c->SetCharSet("UTF8");
        rtl::Owned<db::TFbQuery> q(rtl::New<db::TFbQuery>());
        q->SetConnection(c.Get());
        q->SetSQL("select A, B from TEXTS order by B, A");
        q->Open();
        std::string out;
        for (; !q->Eof(); q->Next())
            out += "[" + q->Fields()->Fields(0)->AsString() + "|" + q->Fields()->Fields(1)->AsString() + "]";
        return out;
    }
    static std::string Title(TTranslateIBDBForm& Form) { return S(Form.lblTitle->text()); }
};

}  // namespace

TEST_F(TranslateIBDBFormTest, ToolsCommandCopiesAndTranslatesPageByPage)
{
    // Because copy.gdb already exists, the final step asks the ConfirmOverwrite question, which
    // the second queued answer handles.
    std::filesystem::copy_file(Tdb(), Dir / "copy.gdb");  // an existing destination, replaced after the question
    std::vector<std::string> seen;
    // The answers are used in the order they are pushed: first the wizard itself, then the
    // overwrite question raised inside its final Next.
    Dialogs.ModalAnswers.push_back([&](QDialog& Dialog) {
        auto& form = dynamic_cast<TTranslateIBDBForm&>(Dialog);
        seen.push_back(Title(form));
        EXPECT_FALSE(form.btnBack->isEnabled());
        form.btnNext->click();
        seen.push_back(Title(form));
        EXPECT_FALSE(form.btnNext->isEnabled()) << "no source yet";
        form.edtSourceIBDB->setText(Q(Source()));
        EXPECT_TRUE(form.btnNext->isEnabled());
        form.btnNext->click();
        seen.push_back(Title(form));
        // The destination is given without an extension; the check after Next expects ".gdb" to be
        // appended when the page is left.
        form.edtDestinationIBDB->setText(Q((Dir / "copy").string()));
        form.btnNext->click();
        EXPECT_EQ(S(form.edtDestinationIBDB->text()), (Dir / "copy.gdb").string()) << "the extension .gdb is added";
        seen.push_back(Title(form));
        form.edtFilenameTDB->setText(Q(Tdb()));
        form.btnNext->click();
        seen.push_back(Title(form));
        EXPECT_EQ(form.cmbLanguage->currentText(), "nl_NL");
        // Back and forth without another file keeps the regions loaded.
        form.btnBack->click();
        form.btnNext->click();
        EXPECT_EQ(form.pcSteps->currentWidget(), form.tsSelectLanguage);
        form.btnNext->click();
        seen.push_back(Title(form));
        // The source has one table whose two children are columns A and B. Toggling child 1
        // switches B off, so only A is translated.
        QTreeWidget* tree = form.DBConfFrame->tvTables;
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
        form.DBConfFrame->ToggleNode(tree->topLevelItem(0)->child(1));  // B switched off
        form.btnNext->click();
        seen.push_back(Title(form));
        EXPECT_EQ(form.btnNext->text(), "&OK");
        EXPECT_FALSE(form.btnCancel->isEnabled());
        // This click on OK closes the wizard; its result becomes this answer's return value.
        form.btnNext->click();
        return Dialog.result();
    });
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        EXPECT_EQ(Dialog.objectName(), "ConfirmOverwrite");
        return int(QMessageBox::Yes);
    });
    QAction* action = Program->MainForm()->Action("actToolsTranslateDB");
    ASSERT_NE(action, nullptr);
    // UpdateActions runs before the trigger so that the action's state is current when it fires.
    Program->MainForm()->UpdateActions();
    action->trigger();
    QApplication::processEvents();

    // These titles must match character for character, including the final page's text as the form
    // spells it.
    EXPECT_EQ(seen, (std::vector<std::string>{"Translate InterBase database", "Select source", "Select destination",
                                              "Select translation database", "Select language",
                                              "Select tables and columns that must be translated",
                                              "Database succesfully translated"}));
    // Row ("Open file ", "Open file") keeps both values: B is off, and A with its trailing space
    // matches no sentence. Row ("Open file", "Yes") gets A translated to "Bestand openen", while B
    // stays "Yes".
    EXPECT_EQ(Values((Dir / "copy.gdb").string()), "[Open file |Open file][Bestand openen|Yes]")
        << "B was switched off; a value with a trailing space is no sentence";
    EXPECT_EQ(Values(Source()), "[Open file |Open file][Open file|Yes]") << "the source is never changed";
}

TEST_F(TranslateIBDBFormTest, MissingSourceStaysOnItsPage)
{
    // One message, answered with OK, is expected when Next finds no file at the source path.
    Messages.Expect(100003, mbtnOK);
    Dialogs.ModalAnswers.push_back([&](QDialog& Dialog) {
        auto& form = dynamic_cast<TTranslateIBDBForm&>(Dialog);
        form.btnNext->click();
        form.edtSourceIBDB->setText(Q((Dir / "none.fdb").string()));
        form.btnNext->click();
        EXPECT_EQ(form.pcSteps->currentWidget(), form.tsSelectSource);
        form.btnCancel->click();
        return Dialog.result();
    });
    Program->MainForm()->Action("actToolsTranslateDB")->trigger();
    QApplication::processEvents();
}

TEST_F(TranslateIBDBFormTest, ASingleRegionDatabaseGoesNoFurtherThanTheLanguagePage)
{
    // This database has only en_US, and its one sentence has a single text, so the language page
    // has nothing to offer.
    const std::string single = WriteDB("single.tdb", {{"en", "US"}}, {{"Yes"}});
    Dialogs.ModalAnswers.push_back([&](QDialog& Dialog) {
        auto& form = dynamic_cast<TTranslateIBDBForm&>(Dialog);
        form.btnNext->click();
        form.edtSourceIBDB->setText(Q(Source()));
        form.btnNext->click();
        form.edtDestinationIBDB->setText(Q((Dir / "copy.gdb").string()));
        form.btnNext->click();
        form.edtFilenameTDB->setText(Q(single));
        form.btnNext->click();
        EXPECT_EQ(form.pcSteps->currentWidget(), form.tsSelectLanguage);
        EXPECT_EQ(form.cmbLanguage->currentIndex(), -1) << "no language to choose";
        EXPECT_FALSE(form.btnNext->isEnabled());
        // The handler is called directly, because the disabled button would ignore a click; the
        // check confirms the handler itself refuses.
        form.btnNextClick();
        EXPECT_EQ(form.pcSteps->currentWidget(), form.tsSelectLanguage) << "Next is refused without a language";
        form.btnCancel->click();
        return Dialog.result();
    });
    Program->MainForm()->Action("actToolsTranslateDB")->trigger();
    QApplication::processEvents();
    // Cancelling before the last page leaves no destination file.
    EXPECT_FALSE(std::filesystem::exists(Dir / "copy.gdb"));
}
