// The dataset grid and its item model on the offscreen platform, over a memory
// dataset.
#include "un_wobDBGrid.h"

#include "DataSet.h"
#include "DbCommon.h"
#include "tests/GuiTestSupport.h"
#include "Handles.h"
#include "MemDataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace {

using db::TFieldType;

// Each test gets a four-record dataset, a data source over it and a 400 by 300 grid bound to that
// source; the second name holds double quotes for the quoting case.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Data.Reset(rtl::New<db::TMemDataSet>());
        Data->FieldDefs()->Add("NR", TFieldType::ftInteger);
        Data->FieldDefs()->Add("NAAM", TFieldType::ftString, 40);
        Data->CreateDataSet();
        const std::pair<int, const char*> rows[] = {
            {1, "Jan de Vries"}, {2, "Piet \"Pietje\" Bos"}, {3, "Klaas"}, {4, "Jan"}};
        for (auto [nr, name] : rows)
            Data->AppendRecord({db::Variant(nr), db::Variant(std::string(name))});
        // The dataset is put on its first record before the grid binds, which is why tests compare
        // RecNo with 1.
        Data->First();
        Source.Reset(rtl::New<db::TDataSource>());
        Source->SetDataSet(Data.Get());
        Grid = std::make_unique<TwobDBGrid>();
        Grid->resize(400, 300);
        Grid->SetDataSource(Source.Get());
    }

    // Key presses go to the grid's table view, where the row guard is tested.
    void Key(int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, KeyCode, Modifiers);
        QApplication::sendEvent(Grid->View(), &press);
    }

    rtl::Owned<db::TMemDataSet> Data;
    rtl::Owned<db::TDataSource> Source;
    std::unique_ptr<TwobDBGrid> Grid;
};

TEST_F(GridFixture, ModelReadsTheDatasetInPlace)
{
    TDataSetModel* model = Grid->Model();
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "NAAM");
    EXPECT_EQ(model->index(2, 1).data().toString(), "Klaas");
    // Reading other rows leaves the current record alone.
    EXPECT_EQ(Data->RecNo(), 1);
    // FieldColumn finds "naam" for field NAAM and returns -1 for an unknown name.
    EXPECT_EQ(model->FieldColumn("naam"), 1);
    EXPECT_EQ(model->FieldColumn("none"), -1);

    // Changes arrive as model signals.
    int reset = 0;
    int changed = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    Data->AppendRecord({db::Variant(5), db::Variant(std::string("Anna"))});
    // Appending a record resets the model; editing a field emits dataChanged.
    EXPECT_GE(reset, 1);
    EXPECT_EQ(model->rowCount(), 5);
    Data->First();
    Data->Edit();
    Data->FieldByName("NAAM")->SetAsString("Johan");
    EXPECT_GE(changed, 1);
    // The record being edited shows its edited value.
    EXPECT_EQ(model->index(0, 1).data().toString(), "Johan");
    // Cancel discards the edit, so the stored name shows again.
    Data->Cancel();
    EXPECT_EQ(model->index(0, 1).data().toString(), "Jan de Vries");

    // A closed dataset gives a model with no rows and no columns.
    Data->Close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
}

TEST_F(GridFixture, FocusedRowAndDatasetFollowEachOther)
{
    // Model rows count from 0 and RecNo from 1, so row 2 is record 3; Last moves the view to row
    // 3.
    Grid->View()->setCurrentIndex(Grid->Model()->index(2, 0));
    EXPECT_EQ(Data->RecNo(), 3);
    Data->Last();
    EXPECT_EQ(Grid->View()->currentIndex().row(), 3);
}

TEST_F(GridFixture, AFreedDataSourceLeavesTheGrid)
{
    // Freeing the data source detaches it from the grid, which then shows no rows.
    Source.Reset();
    EXPECT_EQ(Grid->DataSource(), nullptr);
    EXPECT_EQ(Grid->Model()->rowCount(), 0);
}

TEST_F(GridFixture, ScrollLockRefusesRowChanges)
{
    int locks = 0;
    // OnScrollLock fires once for each refused row change.
    Grid->OnScrollLock = [&](TwobDBGrid*) { ++locks; };
    Grid->SetMultiSelect(true);
    Grid->SetLockScroll(true);
    // Both Down and End are refused while locked: two lock events and the record stays at 1.
    Key(Qt::Key_Down);
    Key(Qt::Key_End);
    EXPECT_EQ(locks, 2);
    EXPECT_EQ(Data->RecNo(), 1);
    // Ctrl+A selects nothing while locked.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Grid->SelectedRows().size() <= 1u);
    // The scroll bar refuses too.
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid->View()->verticalScrollBar(), &wheel);
    EXPECT_EQ(locks, 3);

    // Unlocked, the check event decides; Allow starts true.
    Grid->SetLockScroll(false);
    bool allow = false;
    bool asked = false;
    // The handler records the Allow value it was given (true) and then sets its own; a refusal
    // here counts as a lock as well.
    Grid->OnCheckScroll = [&](TwobDBGrid*, bool& Allow) {
        asked = Allow;
        Allow = allow;
    };
    Key(Qt::Key_Down);
    EXPECT_TRUE(asked);
    EXPECT_EQ(locks, 4);
    EXPECT_EQ(Data->RecNo(), 1);
    allow = true;
    Key(Qt::Key_Down);
    EXPECT_EQ(locks, 4);
    EXPECT_EQ(Data->RecNo(), 2);
    // With multi-select on and scrolling allowed, Ctrl+A selects all four rows.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Grid->SelectedRows().size(), 4u);
}

TEST_F(GridFixture, MouseClicksOnOtherRowsPassTheGuard)
{
    // Showing the grid and processing events lays out the view, so visualRect gives real click
    // positions.
    Grid->show();
    QApplication::processEvents();
    int locks = 0;
    Grid->OnScrollLock = [&](TwobDBGrid*) { ++locks; };
    Grid->SetLockScroll(true);
    QTableView* view = Grid->View();
    const QPoint third = view->visualRect(Grid->Model()->index(2, 1)).center();
    const QPoint first = view->visualRect(Grid->Model()->index(0, 1)).center();
    // Sends press and release to the viewport, as a real click would.
    const auto click = [&](QPoint At) {
        QMouseEvent press(QEvent::MouseButtonPress, At, view->viewport()->mapToGlobal(At), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, At, view->viewport()->mapToGlobal(At), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
    };
    click(third);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(Data->RecNo(), 1);
    // Clicking the focused row does not count as a row change, so no lock fires.
    click(first);  // the focused row itself
    EXPECT_EQ(locks, 1);
    Grid->SetLockScroll(false);
    click(third);
    EXPECT_EQ(Data->RecNo(), 3);
}

TEST_F(GridFixture, SelectedValuesOutAndBackIn)
{
    Grid->SetMultiSelect(true);
    struct Case {
        const char* Field;
        bool ForceQuotes;
        std::vector<int> Rows;
        std::string Values;
    };
    // Numbers stay unquoted unless quotes are forced, strings are always quoted, and values join
    // with ", "; SetSelectedValues must parse the same text back to the same rows.
    const Case cases[] = {
        {"NR", false, {0, 2}, "1, 3"},
        {"NR", true, {0, 2}, "\"1\", \"3\""},
        {"NAAM", false, {0, 3}, "\"Jan de Vries\", \"Jan\""},
        // A quote inside a value is doubled.
        {"NAAM", false, {1}, "\"Piet \"\"Pietje\"\" Bos\""},
    };
    for (const Case& c : cases) {
        Grid->SetSelectedStringField(c.Field);
        Grid->SetForceQuotes(c.ForceQuotes);
        Grid->View()->clearSelection();
        for (int row : c.Rows)
            Grid->View()->selectionModel()->select(Grid->Model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(Grid->SelectedValues(), c.Values) << c.Field;
        Grid->SetSelectedValues(c.Values);
        EXPECT_EQ(Grid->SelectedRows(), c.Rows) << c.Values;
    }
    // Without a selection the focused row's value; a name of three words stays whole.
    Grid->View()->clearSelection();
    Grid->SetSelectedStringField("NAAM");
    // Record 3 is Klaas, the focused row whose value is returned when nothing is selected.
    Data->SetRecNo(3);
    EXPECT_EQ(Grid->SelectedValues(), "\"Klaas\"");
    // Unquoted "Jan de Vries" selects only row 0, not row 3 "Jan", so the space does not split the
    // value.
    Grid->SetSelectedValues("Jan de Vries");
    EXPECT_EQ(Grid->SelectedRows(), std::vector<int>{0});
    // An empty value list clears the selection.
    Grid->SetSelectedValues("");
    EXPECT_TRUE(Grid->SelectedRows().empty());
}

// What the view asks of the grid from a key press or a committed cell edit
// never raises: a refused edit, a failed post and a row check that raises go to
// the message seam, and the record stays as it was.
TEST_F(GridFixture, ErrorsOfEditsAndRowChecksReachTheMessageSeam)
{
    TMessageRecorder recorder;
    Grid->SetEditing(true);
    TDataSetModel* model = Grid->Model();
    const QModelIndex name = model->index(0, 1);
    struct Case {
        const char* What;
        std::function<void()> Arm;
        std::string Message;
    };
    // Each case arms one dataset hook to throw when setData tries to edit or post.
    const Case cases[] = {
        {"refused edit", [&] { Data->BeforeEdit = [](db::TDataSet*) { throw db::EDatabaseError("Record locked"); }; },
         "Record locked"},
        {"failed post",
         [&] { Data->BeforePost = [](db::TDataSet*) { throw db::EDatabaseError("Key violation"); }; },
         "Key violation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Both hooks are cleared before arming, so only the current case's hook can throw.
        recorder.Messages.clear();
        Data->BeforeEdit = nullptr;
        Data->BeforePost = nullptr;
        c.Arm();
        // setData returns false, the message reaches the recorder, and the dataset is back in
        // browse state with the old name.
        EXPECT_FALSE(model->setData(name, QStringLiteral("Anna"), Qt::EditRole));
        EXPECT_EQ(recorder.Messages, std::vector<std::string>{c.Message});
        EXPECT_EQ(Data->State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(name.data().toString(), QStringLiteral("Jan de Vries"));
    }
    Data->BeforeEdit = nullptr;
    Data->BeforePost = nullptr;
    // With no hooks armed, the same setData succeeds and the new name shows.
    EXPECT_TRUE(model->setData(name, QStringLiteral("Anna"), Qt::EditRole));
    EXPECT_EQ(name.data().toString(), QStringLiteral("Anna"));

    recorder.Messages.clear();
    // A row check that throws is reported as a message and the record stays at 1.
    Grid->OnCheckScroll = [](TwobDBGrid*, bool&) { throw db::EDatabaseError("No connection"); };
    Key(Qt::Key_Down);
    EXPECT_EQ(recorder.Messages, std::vector<std::string>{"No connection"});
    EXPECT_EQ(Data->RecNo(), 1);
}

TEST_F(GridFixture, GroupPanelText)
{
    // Turning the group panel on keeps the text set for it, as the getters show.
    Grid->SetShowGroupPanel(true);
    Grid->SetGroupPanelText("Sleep een kolom hierheen");
    EXPECT_TRUE(Grid->ShowGroupPanel());
    EXPECT_EQ(Grid->GroupPanelText(), "Sleep een kolom hierheen");
}

}  // namespace
