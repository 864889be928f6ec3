// Grouping of a grid's rows by the values of some of its columns, for a tree
// view that collapses and expands the groups.
//
// TwobGroupingProxyModel shows a table model as a tree: one level of group
// rows per grouped column (a group per distinct display text, in ascending
// order, then the rows in the source's order). A group row shows
// "Caption: value (count)" in its text column (column 0 unless the view hides
// it); the source's rows are its leaves,
// mapped to and from the source. The tree is made again whenever the source
// changes (reset, rows, data, layout).
#pragma once

#include <QAbstractProxyModel>

#include <memory>
#include <vector>

class TwobGroupingProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit TwobGroupingProxyModel(QObject* Parent = nullptr);
    ~TwobGroupingProxyModel() override;

    void setSourceModel(QAbstractItemModel* Source) override;

    // The source columns grouped, outermost first.
    const std::vector<int>& GroupColumns() const { return FGroupColumns; }
    void SetGroupColumns(const std::vector<int>& Columns);
    // Adds Column as the innermost grouping (nothing when it is grouped already).
    void GroupBy(int Column);
    void Ungroup() { SetGroupColumns({}); }
    bool Grouped() const { return !FGroupColumns.empty(); }
    // The column in which a group row shows its text: the view's first shown
    // column (a group row is spanned from there across the row).
    int TextColumn() const { return FTextColumn; }
    void SetTextColumn(int Column);

    // True for a group row.
    bool IsGroup(const QModelIndex& Index) const;
    // The number of source rows under a group row (1 for a leaf).
    int LeafCount(const QModelIndex& Index) const;

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& ProxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& SourceIndex) const override;

private:
    struct Node;
    void Rebuild();
    void Build(Node* Parent, const std::vector<int>& Rows, size_t Level);
    const Node* NodeOf(const QModelIndex& Index) const;

    std::vector<int> FGroupColumns;
    // The grouped columns the source has at the last rebuild.
    std::vector<int> FBuiltColumns;
    int FTextColumn = 0;
    std::unique_ptr<Node> FRoot;
    // Source row -> its leaf node.
    std::vector<Node*> FLeafOfRow;
    std::vector<QMetaObject::Connection> FConnections;
};
