// The tables-and-columns frame offscreen: the tree follows the selection's
// rules through clicks, the Space key and the four buttons, and the choice is
// saved and loaded through the scripted file dialogs.
#include "DBConfFrame.h"

#include "DBConf.h"
#include "EdDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Each test gets a fresh frame over three tables: ARTICLES with two columns, EMPTY with none and
// ORDERS with one. A scripted dialog seam answers file prompts, and Log records the frame's
// callbacks in the order they happen.
class DBConfFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps the folders of runs in parallel apart, and the remove clears
        // anything left by an earlier run with the same id.
        Dir = std::filesystem::temp_directory_path() / ("verbatix-dbconf-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Frame = std::make_unique<TDBConfFrame>(Selection, Dialogs);
        Frame->OnBusy = [this](const std::string& Text) { Log += "busy:" + Text + ";"; };
        Frame->OnIdle = [this] { Log += "idle;"; };
        Frame->OnEnableWizard = [this](bool Enabled) { Log += Enabled ? "wizard on;" : "wizard off;"; };
        Frame->ResetSelection("&Select the tables and columns to translate:");
        // The tables are set after ResetSelection and before ShowTables, so the tree is built from
        // this list with everything checked.
        Selection.SetTables({{"ARTICLES", {"NAME", "CODE"}}, {"EMPTY", {}}, {"ORDERS", {"NOTE"}}});
        Frame->ShowTables();
        Frame->resize(500, 400);
        Frame->show();
    }
    void TearDown() override
    {
        Frame.reset();
        // Every scripted answer must have been used; otherwise the first recorded failure, or
        // "answers left", is reported.
        EXPECT_TRUE(Dialogs.Done()) << (Dialogs.Failures.empty() ? "answers left" : Dialogs.Failures.front());
        std::filesystem::remove_all(Dir);
    }
    // The check marks of the tree: "ARTICLES+(NAME+CODE-) ...".
    std::string Marks() const
    {
        // For example, ARTICLES with NAME checked and CODE unchecked gives
        // "ARTICLES+(NAME+CODE-)", with tables separated by spaces.
        std::string text;
        for (int t = 0; t < Frame->tvTables->topLevelItemCount(); ++t) {
            QTreeWidgetItem* table = Frame->tvTables->topLevelItem(t);
            text += (t ? " " : "") + table->text(0).toStdString() + Mark(table) + "(";
            for (int c = 0; c < table->childCount(); ++c)
                text += table->child(c)->text(0).toStdString() + Mark(table->child(c));
            text += ")";
        }
        return text;
    }
    static const char* Mark(QTreeWidgetItem* Node) { return Node->checkState(0) == Qt::Checked ? "+" : "-"; }
    // A negative Column returns the table row itself, so Node(2) is ORDERS and Node(0, 1) is
    // ARTICLES's CODE.
    QTreeWidgetItem* Node(int Table, int Column = -1) const
    {
        QTreeWidgetItem* table = Frame->tvTables->topLevelItem(Table);
        return Column < 0 ? table : table->child(Column);
    }
    // Clicks a node's check box with the mouse.
    void ClickCheckBox(QTreeWidgetItem* Item)
    {
        QTreeWidget* tree = Frame->tvTables;
        // Expanded so that child rows have a visible rectangle to click.
        tree->expandAll();
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualItemRect(Item);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        // The box is located through the tree's own style, so the click lands on the check
        // indicator whatever the platform style is.
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        Click(box.center());
    }
    // A left click (press and release) at At of the tree's viewport.
    void Click(QPoint At)
    {
        QWidget* viewport = Frame->tvTables->viewport();
        const QPointF global = viewport->mapToGlobal(At);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press carries the left button in its button state and the release carries none,
            // as a real click does.
            QMouseEvent event(type, QPointF(At), global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    std::string ReadFile(const std::filesystem::path& File) const
    {
        std::ifstream in(File);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path Dir;
    TDBConfSelection Selection;
    TScriptedEditorDialogs Dialogs;
    std::unique_ptr<TDBConfFrame> Frame;
    std::string Log;
};

}  // namespace

TEST_F(DBConfFrameTest, ToggleFollowsTheTableAndColumnRules)
{
    EXPECT_EQ(Frame->lblDBConf->text(), "&Select the tables and columns to translate:");
    EXPECT_EQ(Marks(), "ARTICLES+(NAME+CODE+) EMPTY+() ORDERS+(NOTE+)");
    // Unchecking CODE leaves NAME checked, so ARTICLES stays checked.
    Frame->ToggleNode(Node(0, 1));
    EXPECT_EQ(Marks(), "ARTICLES+(NAME+CODE-) EMPTY+() ORDERS+(NOTE+)");
    Frame->ToggleNode(Node(0, 0));
    // Unchecking NAME as well leaves ARTICLES with no checked column, so the table itself is
    // unchecked.
    EXPECT_EQ(Marks(), "ARTICLES-(NAME-CODE-) EMPTY+() ORDERS+(NOTE+)") << "the last column unchecks its table";
    Frame->ToggleNode(Node(0, 1));
    EXPECT_EQ(Marks(), "ARTICLES+(NAME-CODE+) EMPTY+() ORDERS+(NOTE+)") << "one column checks its table again";
    // Toggling a table node carries its state down to all its columns.
    Frame->ToggleNode(Node(2));
    EXPECT_EQ(Marks(), "ARTICLES+(NAME-CODE+) EMPTY+() ORDERS-(NOTE-)");
    EXPECT_TRUE(Selection.IsDeselected("ORDERS", "NOTE"));
    EXPECT_TRUE(Selection.IsDeselected("ARTICLES", "NAME"));
    EXPECT_FALSE(Selection.IsDeselected("ARTICLES", "CODE"));
}

TEST_F(DBConfFrameTest, MouseOnTheCheckBoxAndSpaceToggle)
{
    ClickCheckBox(Node(0, 0));
    EXPECT_EQ(Marks(), "ARTICLES+(NAME-CODE+) EMPTY+() ORDERS+(NOTE+)");
    ClickCheckBox(Node(2));
    EXPECT_EQ(Marks(), "ARTICLES+(NAME-CODE+) EMPTY+() ORDERS-(NOTE-)");
    // A click beside the check box only selects.
    const QRect row = Frame->tvTables->visualItemRect(Node(0, 1));
    // A quarter of the row's width to the right of its centre lands on the text, not on the check
    // box.
    Click(row.center() + QPoint(row.width() / 4, 0));
    EXPECT_EQ(Frame->tvTables->currentItem(), Node(0, 1));
    EXPECT_EQ(Marks(), "ARTICLES+(NAME-CODE+) EMPTY+() ORDERS-(NOTE-)");
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // Space toggles the current item, CODE; it was the last checked column of ARTICLES, so the
    // table is unchecked too.
    QApplication::sendEvent(Frame->tvTables, &space);
    EXPECT_EQ(Marks(), "ARTICLES-(NAME-CODE-) EMPTY+() ORDERS-(NOTE-)");
}

TEST_F(DBConfFrameTest, SelectAllAndNoneRunBusyWithButtonsOff)
{
    Frame->btnSelectNone->click();
    // EMPTY stays checked because it has no columns for Select None to clear.
    EXPECT_EQ(Marks(), "ARTICLES-(NAME-CODE-) EMPTY+() ORDERS-(NOTE-)") << "a table without columns keeps its state";
    // The wizard is turned off before the busy text and turned back on after idle.
    EXPECT_EQ(Log, "wizard off;busy:Deselecting all tables and columns...;idle;wizard on;");
    EXPECT_TRUE(Frame->btnSelectAll->isEnabled());
    Frame->btnSelectAll->click();
    EXPECT_EQ(Marks(), "ARTICLES+(NAME+CODE+) EMPTY+() ORDERS+(NOTE+)");
    // Select All leaves no deselected column in the selection.
    EXPECT_EQ(Selection.Deselected()->GetSize(), 0);
}

TEST_F(DBConfFrameTest, SavesUnderIniAndLoadsTheChoice)
{
    Frame->ToggleNode(Node(0, 1));
    Dialogs.SaveAnswers.push_back([this](IDocumentHost::TSaveDialog& Dialog) {
        Dialog.FileName = (Dir / "choice.txt").string();
        return true;
    });
    // Although the name picked ends in .txt, the checks below find the file under .ini.
    Frame->btnSaveClick();
    EXPECT_FALSE(std::filesystem::exists(Dir / "choice.txt"));
    const std::string saved = ReadFile(Dir / "choice.ini");
    // The saved file lists CODE as 0 and the checked columns as 1.
    EXPECT_NE(saved.find("CODE=0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("NAME=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("NOTE=1"), std::string::npos) << saved;

    Frame->btnSelectNone->click();
    // Loading over the cleared tree brings back exactly the saved marks.
    Dialogs.OpenAnswers.push_back({(Dir / "choice.ini").string()});
    Frame->btnLoadClick();
    EXPECT_EQ(Marks(), "ARTICLES+(NAME+CODE-) EMPTY+() ORDERS+(NOTE+)");

    // Cancelled dialogs change nothing.
    Dialogs.OpenAnswers.push_back({});
    Frame->btnLoadClick();
    Dialogs.SaveAnswers.push_back([](IDocumentHost::TSaveDialog&) { return false; });
    Frame->btnSaveClick();
    EXPECT_EQ(Marks(), "ARTICLES+(NAME+CODE-) EMPTY+() ORDERS+(NOTE+)");
}

TEST_F(DBConfFrameTest, AFileThatCannotBeWrittenRestoresTheButtons)
{
    Dialogs.SaveAnswers.push_back([this](IDocumentHost::TSaveDialog& Dialog) {
        // The folder "missing" is never created, so the file cannot be written.
        Dialog.FileName = (Dir / "missing" / "choice.ini").string();
        return true;
    });
    Log.clear();
    EXPECT_ANY_THROW(Frame->btnSaveClick());
    // The busy cycle ends completely even though the save throws: idle and wizard on still follow
    // the busy text.
    EXPECT_EQ(Log, "wizard off;busy:Saving tables and columns that must be translated...;idle;wizard on;");
    EXPECT_TRUE(Frame->btnSave->isEnabled());
}
