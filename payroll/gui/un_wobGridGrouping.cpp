/*
 * Shows a flat source model as a tree of group rows, with one level for each grouped column and
 * the source rows as leaves. Every change to the source, to the grouped columns or to the text
 * column goes through a model reset. For the grouping changes, Rebuild throws away the whole node
 * tree and Build makes it again recursively, so no index or node pointer outlives a reset. Each
 * proxy index carries its own Node, and FLeafOfRow maps source rows back to leaves for
 * mapFromSource.
 */
#include "un_wobGridGrouping.h"

#include <QFont>

#include <algorithm>
#include <map>

// A group row (Row < 0) or a leaf (Row = the source row).
struct TwobGroupingProxyModel::Node {
    Node* Parent = nullptr;
    // The node's row under its parent, used by parent() and mapFromSource to make an index without
    // searching.
    int IndexInParent = 0;
    int Row = -1;
    int Column = -1;  // the grouped source column of a group row
    QString Value;
    // The number of source rows beneath this node: 1 for a leaf, and all source rows for the root.
    int Leaves = 0;
    // Owns the children, so replacing FRoot frees the whole tree.
    std::vector<std::unique_ptr<Node>> Children;
};

namespace {

// Numbers by value, other texts without regard to case, so that 2 comes before 10.
bool GroupValueLess(const QString& A, const QString& B)
{
    bool aNumber = false;
    bool bNumber = false;
    const double a = A.toDouble(&aNumber);
    const double b = B.toDouble(&bNumber);
    // When both texts are numbers, they compare numerically, so "2" < "10". An empty text is not a
    // number.
    if (aNumber && bNumber)
        return a < b;
    // When only one text is a number, the number sorts first. For example, "5" comes before "abc".
    if (aNumber != bNumber)
        return aNumber;
    return A.compare(B, Qt::CaseInsensitive) < 0;
}

}  // namespace

TwobGroupingProxyModel::TwobGroupingProxyModel(QObject* Parent)
    : QAbstractProxyModel(Parent), FRoot(std::make_unique<Node>())
{
}

TwobGroupingProxyModel::~TwobGroupingProxyModel() = default;

void TwobGroupingProxyModel::setSourceModel(QAbstractItemModel* Source)
{
    // Drops the old source's connections first, so the old source can no longer trigger a rebuild.
    for (const auto& connection : FConnections)
        disconnect(connection);
    FConnections.clear();
    beginResetModel();
    QAbstractProxyModel::setSourceModel(Source);
    if (Source) {
        // Any structural or data change rebuilds the tree under a full reset, because indexes hold
        // pointers to nodes that Rebuild frees.
        auto rebuild = [this] {
            beginResetModel();
            Rebuild();
            endResetModel();
        };
        FConnections = {
            connect(Source, &QAbstractItemModel::modelReset, this, rebuild),
            connect(Source, &QAbstractItemModel::rowsInserted, this, rebuild),
            connect(Source, &QAbstractItemModel::rowsRemoved, this, rebuild),
            connect(Source, &QAbstractItemModel::columnsInserted, this, rebuild),
            connect(Source, &QAbstractItemModel::columnsRemoved, this, rebuild),
            connect(Source, &QAbstractItemModel::layoutChanged, this, rebuild),
            connect(Source, &QAbstractItemModel::dataChanged, this, rebuild),
            connect(Source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged),
        };
    }
    Rebuild();
    endResetModel();
}

void TwobGroupingProxyModel::SetGroupColumns(const std::vector<int>& Columns)
{
    beginResetModel();
    FGroupColumns = Columns;
    Rebuild();
    endResetModel();
}

void TwobGroupingProxyModel::SetTextColumn(int Column)
{
    // The tree does not depend on the text column, so only a reset is needed here, with no
    // rebuild. Negative columns become 0.
    if (Column == FTextColumn)
        return;
    beginResetModel();
    FTextColumn = std::max(0, Column);
    endResetModel();
}

void TwobGroupingProxyModel::GroupBy(int Column)
{
    // A column already grouped is ignored; otherwise it is appended as the innermost level.
    if (std::find(FGroupColumns.begin(), FGroupColumns.end(), Column) != FGroupColumns.end())
        return;
    std::vector<int> columns = FGroupColumns;
    columns.push_back(Column);
    SetGroupColumns(columns);
}

void TwobGroupingProxyModel::Rebuild()
{
    FRoot = std::make_unique<Node>();
    FLeafOfRow.clear();
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    const int rows = source->rowCount();
    const int columns = source->columnCount();
    // A grouped column the source does not have now (a closed dataset while
    // its query runs again has none) groups nothing, but stays asked for.
    FBuiltColumns.clear();
    // FGroupColumns is kept unchanged, so a column missing now is grouped again once the source
    // has it.
    for (int column : FGroupColumns)
        if (column >= 0 && column < columns)
            FBuiltColumns.push_back(column);
    // Every slot starts null and is filled by Build as each leaf is made.
    FLeafOfRow.assign(static_cast<size_t>(rows), nullptr);
    std::vector<int> all(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        all[static_cast<size_t>(r)] = r;
    Build(FRoot.get(), all, 0);
}

void TwobGroupingProxyModel::Build(Node* Parent, const std::vector<int>& Rows, size_t Level)
{
    // A group's count is set here by the recursive call, before its own children exist.
    Parent->Leaves = static_cast<int>(Rows.size());
    if (Level >= FBuiltColumns.size()) {
        for (int row : Rows) {
            auto leaf = std::make_unique<Node>();
            leaf->Parent = Parent;
            leaf->IndexInParent = static_cast<int>(Parent->Children.size());
            leaf->Row = row;
            leaf->Leaves = 1;
            FLeafOfRow[static_cast<size_t>(row)] = leaf.get();
            Parent->Children.push_back(std::move(leaf));
        }
        return;
    }
    const int column = FBuiltColumns[Level];
    // Distinct texts in ascending order, each with its rows in source order.
    std::vector<std::pair<QString, std::vector<int>>> groups;
    // Groups are keyed by the exact text, so "a" and "A" (or "2" and "2.0") form separate groups.
    // The stable sort keeps them in first-seen order because the comparison finds them equal. For
    // example, values B, A, B, 10, 2 in rows 0 to 4 give the groups 2, 10, A and B, with B holding
    // rows 0 and 2.
    std::map<QString, size_t> position;
    for (int row : Rows) {
        const QString value = sourceModel()->index(row, column).data(Qt::DisplayRole).toString();
        auto [it, added] = position.emplace(value, groups.size());
        if (added)
            groups.push_back({value, {}});
        groups[it->second].second.push_back(row);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return GroupValueLess(a.first, b.first); });
    for (auto& [value, rows] : groups) {
        auto group = std::make_unique<Node>();
        group->Parent = Parent;
        group->IndexInParent = static_cast<int>(Parent->Children.size());
        group->Column = column;
        group->Value = value;
        Build(group.get(), rows, Level + 1);
        Parent->Children.push_back(std::move(group));
    }
}

const TwobGroupingProxyModel::Node* TwobGroupingProxyModel::NodeOf(const QModelIndex& Index) const
{
    // The internal pointer is the node of the index itself, not its parent. An invalid index
    // stands for the root.
    return Index.isValid() ? static_cast<const Node*>(Index.internalPointer()) : FRoot.get();
}

bool TwobGroupingProxyModel::IsGroup(const QModelIndex& Index) const
{
    // The root is not a group, because an invalid index returns false.
    return Index.isValid() && NodeOf(Index)->Row < 0;
}

int TwobGroupingProxyModel::LeafCount(const QModelIndex& Index) const
{
    return NodeOf(Index)->Leaves;
}

QModelIndex TwobGroupingProxyModel::index(int Row, int Column, const QModelIndex& Parent) const
{
    const Node* parent = NodeOf(Parent);
    // Columns are bounded by the source's column count. Every column of a row shares the same
    // node.
    if (Row < 0 || Column < 0 || Row >= static_cast<int>(parent->Children.size()) || Column >= columnCount())
        return {};
    return createIndex(Row, Column, parent->Children[static_cast<size_t>(Row)].get());
}

QModelIndex TwobGroupingProxyModel::parent(const QModelIndex& Child) const
{
    if (!Child.isValid())
        return {};
    const Node* parent = NodeOf(Child)->Parent;
    // Children of the root have no parent index.
    if (!parent || parent == FRoot.get())
        return {};
    return createIndex(parent->IndexInParent, 0, const_cast<Node*>(parent));
}

int TwobGroupingProxyModel::rowCount(const QModelIndex& Parent) const
{
    // Only column 0 has children, so the tree expands from the first column.
    if (Parent.isValid() && Parent.column() != 0)
        return 0;
    return static_cast<int>(NodeOf(Parent)->Children.size());
}

int TwobGroupingProxyModel::columnCount(const QModelIndex&) const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

QVariant TwobGroupingProxyModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return {};
    const Node* node = NodeOf(Index);
    // A leaf's data comes from the source through mapToSource.
    if (node->Row >= 0)
        return QAbstractProxyModel::data(Index, Role);
    // A group row shows text only in the text column. For example, caption "Dept", value "Sales"
    // and 3 leaves give "Dept: Sales (3)".
    if (Index.column() != FTextColumn)
        return {};
    if (Role == Qt::DisplayRole) {
        const QString caption = sourceModel()->headerData(node->Column, Qt::Horizontal, Qt::DisplayRole).toString();
        return QStringLiteral("%1: %2 (%3)").arg(caption, node->Value).arg(node->Leaves);
    }
    if (Role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

Qt::ItemFlags TwobGroupingProxyModel::flags(const QModelIndex& Index) const
{
    // Group rows are enabled but not selectable or editable.
    if (IsGroup(Index))
        return Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(Index);
}

QVariant TwobGroupingProxyModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // Rows have no header of their own; columns are the source's.
    if (!sourceModel() || Orientation != Qt::Horizontal)
        return {};
    return sourceModel()->headerData(Section, Orientation, Role);
}

QModelIndex TwobGroupingProxyModel::mapToSource(const QModelIndex& ProxyIndex) const
{
    if (!ProxyIndex.isValid() || !sourceModel())
        return {};
    const Node* node = NodeOf(ProxyIndex);
    // A group row has no source index.
    if (node->Row < 0)
        return {};
    return sourceModel()->index(node->Row, ProxyIndex.column());
}

QModelIndex TwobGroupingProxyModel::mapFromSource(const QModelIndex& SourceIndex) const
{
    // Source rows added since the last rebuild map to an invalid index.
    if (!SourceIndex.isValid() || SourceIndex.row() >= static_cast<int>(FLeafOfRow.size()))
        return {};
    const Node* leaf = FLeafOfRow[static_cast<size_t>(SourceIndex.row())];
    if (!leaf)
        return {};
    return createIndex(leaf->IndexInParent, SourceIndex.column(), const_cast<Node*>(leaf));
}
