// Grouping a grid's rows into a tree, and the value filter of its columns.
#include "un_wobColumnFilter.h"
#include "un_wobGridGrouping.h"

#include "Handles.h"
#include "MemDataSet.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Department, name, grade; in that order of columns.
void FillModel(QStandardItemModel& Model)
{
    // Six rows in which "Sales" and "sales" differ only in case, and grades "2" and "10" order
    // differently as text than as numbers.
    const std::vector<std::vector<const char*>> rows = {
        {"Sales", "Anna", "10"}, {"IT", "Bert", "2"},   {"Sales", "Carla", "2"},
        {"IT", "Dirk", "10"},    {"Admin", "Eva", "2"}, {"sales", "Fons", "10"},
    };
    Model.setColumnCount(3);
    Model.setHorizontalHeaderLabels({"Afdeling", "Naam", "Schaal"});
    for (const auto& row : rows) {
        QList<QStandardItem*> items;
        for (const char* cell : row)
            items.append(new QStandardItem(QString::fromUtf8(cell)));
        Model.appendRow(items);
    }
}

// The tree as text: a line per row, indented by level, "Group text" or the
// leaf's name column.
void Dump(const TwobGroupingProxyModel& Proxy, const QModelIndex& Parent, int Level, std::vector<std::string>& Out)
{
    // Recurses into every row, so each group prints its caption and each leaf prints its name, two
    // spaces per level of depth.
    for (int r = 0; r < Proxy.rowCount(Parent); ++r) {
        const QModelIndex index = Proxy.index(r, 0, Parent);
        // Group rows hold data only in column 0, as the test below checks, so leaves are read from
        // column 1, the name.
        const QModelIndex shown = Proxy.IsGroup(index) ? index : Proxy.index(r, 1, Parent);
        Out.push_back(std::string(static_cast<size_t>(Level) * 2, ' ') + shown.data().toString().toStdString());
        Dump(Proxy, index, Level + 1, Out);
    }
}

// Starts from the invalid root index at level 0 and returns the whole tree as lines.
std::vector<std::string> Dump(const TwobGroupingProxyModel& Proxy)
{
    std::vector<std::string> out;
    Dump(Proxy, {}, 0, out);
    return out;
}

}  // namespace

TEST(GridGrouping, GroupsNestInColumnOrder)
{
    QStandardItemModel source;
    FillModel(source);
    TwobGroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    // Ungrouped, the proxy shows the six source rows flat.
    EXPECT_EQ(proxy.rowCount(), 6);
    EXPECT_FALSE(proxy.Grouped());

    // Grouping by grade first and department second nests department groups under grade groups;
    // each caption ends with its leaf count.
    proxy.GroupBy(2);
    proxy.GroupBy(0);
    proxy.GroupBy(2);  // grouped already
    // Numbers by value (2 before 10), texts each as they are written.
    EXPECT_EQ(Dump(proxy), (std::vector<std::string>{
                               "Schaal: 2 (3)", "  Afdeling: Admin (1)", "    Eva", "  Afdeling: IT (1)", "    Bert",
                               "  Afdeling: Sales (1)", "    Carla", "Schaal: 10 (3)", "  Afdeling: IT (1)",
                               "    Dirk", "  Afdeling: Sales (1)", "    Anna", "  Afdeling: sales (1)", "    Fons"}));
    // Group rows have no cells beyond the first and cannot be selected.
    const QModelIndex group = proxy.index(0, 0);
    EXPECT_TRUE(proxy.IsGroup(group));
    // LeafCount counts leaves through nested levels: 3 under "Schaal: 2" (Eva, Bert, Carla),
    // though only one sits directly under each department.
    EXPECT_EQ(proxy.LeafCount(group), 3);
    EXPECT_FALSE(proxy.index(0, 1).data().isValid());
    EXPECT_FALSE(proxy.flags(group) & Qt::ItemIsSelectable);
    // A group row has no source row, so mapToSource gives an invalid index, while header data
    // still comes from the source.
    EXPECT_FALSE(proxy.mapToSource(group).isValid());
    EXPECT_EQ(proxy.headerData(1, Qt::Horizontal).toString(), "Naam");

    // Ungroup restores the flat source order, with Fons last at row 5.
    proxy.Ungroup();
    EXPECT_EQ(proxy.rowCount(), 6);
    EXPECT_EQ(proxy.index(5, 1).data().toString(), "Fons");
}

TEST(GridGrouping, LeavesMapBothWays)
{
    QStandardItemModel source;
    FillModel(source);
    TwobGroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.GroupBy(0);
    for (int row = 0; row < source.rowCount(); ++row) {
        const QModelIndex sourceIndex = source.index(row, 1);
        // Every source cell maps to a leaf and back to the same source index, with the same data
        // and a department group as parent.
        const QModelIndex leaf = proxy.mapFromSource(sourceIndex);
        ASSERT_TRUE(leaf.isValid()) << row;
        EXPECT_FALSE(proxy.IsGroup(leaf));
        EXPECT_EQ(proxy.mapToSource(leaf), sourceIndex);
        EXPECT_EQ(leaf.data(), sourceIndex.data());
        EXPECT_EQ(proxy.parent(leaf).data().toString().startsWith("Afdeling: "), true);
    }
}

TEST(GridGrouping, SourceChangesRebuildTheTree)
{
    QStandardItemModel source;
    FillModel(source);
    TwobGroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.GroupBy(0);
    // Four departments because "sales" is kept apart from "Sales"; renaming it merges them into
    // three, so an edit in the source rebuilds the tree.
    EXPECT_EQ(proxy.rowCount(), 4);
    source.item(5, 0)->setText("Sales");
    EXPECT_EQ(proxy.rowCount(), 3);
    source.removeRows(0, 6);
    EXPECT_EQ(proxy.rowCount(), 0);
    // A source without the column (a query that runs again closes its
    // dataset first) groups nothing, and groups again when the column is back.
    source.setColumnCount(0);
    // The grouping column stays recorded even while the source has no columns, which lets grouping
    // come back once the rows return.
    EXPECT_EQ(proxy.GroupColumns(), std::vector<int>{0});
    EXPECT_EQ(proxy.rowCount(), 0);
    FillModel(source);
    EXPECT_EQ(proxy.rowCount(), 4);
    EXPECT_TRUE(proxy.IsGroup(proxy.index(0, 0)));
}

// ---------------------------------------------------------------- value filter

namespace {

// Memory dataset of four records with fields AFD and NAAM; the caller owns it through rtl::Owned.
rtl::Owned<db::TMemDataSet> People()
{
    rtl::Owned<db::TMemDataSet> data(rtl::New<db::TMemDataSet>());
    data->FieldDefs()->Add("AFD", db::TFieldType::ftString, 20);
    data->FieldDefs()->Add("NAAM", db::TFieldType::ftString, 20);
    data->CreateDataSet();
    for (const auto& [afd, naam] : std::vector<std::pair<const char*, const char*>>{
             {"Sales", "Anna"}, {"IT", "Bert"}, {"Sales", "Carla"}, {"Admin", "Dirk"}})
        data->AppendRecord({db::Variant(afd), db::Variant(naam)});
    return data;
}

std::vector<std::string> Names(db::TDataSet* Data)
{
    std::vector<std::string> names;
    // Walks from First to Eof, so only records passing the filter are collected and the cursor
    // ends past the last record.
    for (Data->First(); !Data->Eof(); Data->Next())
        names.push_back(Data->FieldByName("NAAM")->AsString());
    return names;
}

}  // namespace

TEST(GridValueFilter, KeepsTheRecordsWithAcceptedValues)
{
    auto data = People();
    TwobColumnValueFilter filter;
    filter.Attach(data.Get());
    // DistinctValues comes back sorted and without duplicates: "Sales" occurs twice but is listed
    // once.
    EXPECT_EQ(filter.DistinctValues("AFD"), (std::vector<std::string>{"Admin", "IT", "Sales"}));

    filter.SetValues("AFD", {"Sales", "IT"});
    EXPECT_EQ(Names(data.Get()), (std::vector<std::string>{"Anna", "Bert", "Carla"}));
    EXPECT_TRUE(filter.Filtering("AFD"));
    // Filters of different fields combine: AFD in {Sales, IT} and NAAM in {Bert, Carla, Dirk}
    // leave Bert and Carla.
    filter.SetValues("NAAM", {"Bert", "Carla", "Dirk"});
    EXPECT_EQ(Names(data.Get()), (std::vector<std::string>{"Bert", "Carla"}));
    // A field's list leaves out its own filter but not the others'.
    EXPECT_EQ(filter.DistinctValues("AFD"), (std::vector<std::string>{"Admin", "IT", "Sales"}));
    // The NAAM list reflects the AFD filter (Dirk is gone) but not NAAM's own, so accepted values
    // can be widened again.
    EXPECT_EQ(filter.DistinctValues("NAAM"), (std::vector<std::string>{"Anna", "Bert", "Carla"}));
    EXPECT_EQ(Names(data.Get()), (std::vector<std::string>{"Bert", "Carla"}));

    // ClearField lifts only the AFD filter; Clear lifts all and turns the dataset's filtering off.
    filter.ClearField("AFD");
    EXPECT_EQ(Names(data.Get()), (std::vector<std::string>{"Bert", "Carla", "Dirk"}));
    filter.Clear();
    EXPECT_FALSE(data->Filtered());
    EXPECT_EQ(Names(data.Get()).size(), 4u);

    // Detached, the dataset shows everything again.
    filter.SetValues("AFD", {"IT"});
    // Detaching with nullptr after a filter is set leaves all four records visible.
    filter.Attach(nullptr);
    EXPECT_EQ(Names(data.Get()).size(), 4u);
}

TEST(GridValueFilter, ReadingTheValuesKeepsTheCurrentRecord)
{
    auto data = People();
    TwobColumnValueFilter filter;
    filter.Attach(data.Get());
    // Locate makes Carla current; DistinctValues must scan every record and come back to her, and
    // an unknown field yields an empty list.
    data->Locate("NAAM", db::Variant("Carla"));
    filter.DistinctValues("NAAM");
    EXPECT_EQ(data->FieldByName("NAAM")->AsString(), "Carla");
    EXPECT_TRUE(filter.DistinctValues("UNKNOWN").empty());
}
