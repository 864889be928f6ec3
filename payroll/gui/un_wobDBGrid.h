// The payroll forms' grid: TwobDBGrid shows a dataset through TDataSetModel, an
// item model that reads the dataset's records in place (no copy) and turns the
// dataset's notifications into model signals. The grid can refuse to leave the
// focused row (LockScroll, OnCheckScroll; a refused change is told through
// OnScrollLock), hands out the selected rows' values of one field as a value
// list and selects rows again from such a list, shows a text in its empty group
// panel and carries the colours of a grid style.
#pragma once

#include <QAbstractTableModel>
#include <QFrame>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTableView;
class QHeaderView;

namespace db {
class TDataSet;
class TDataSource;
class TField;
}  // namespace db

// A control bound to a data source (RebindDataSources re-points it).
class IDataSourceControl {
public:
    virtual ~IDataSourceControl() = default;
    virtual db::TDataSource* DataSource() const = 0;
    virtual void SetDataSource(db::TDataSource* Value) = 0;
};
#define IDataSourceControl_iid "kel.payroll.IDataSourceControl"
Q_DECLARE_INTERFACE(IDataSourceControl, IDataSourceControl_iid)

// Row r is the dataset's record r in its view (filter and sort applied), column
// c its c-th visible field; the header shows the fields' display labels. The
// dataset's current record stays where it is while the model is read. A
// dataset that opens, closes, changes its records or its layout resets the
// model; a change of the current record's fields gives dataChanged for its row.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* Parent = nullptr);
    ~TDataSetModel() override;

    // The data source read (not owned: a freed data source leaves the model).
    db::TDataSource* DataSource() const;
    void SetDataSource(db::TDataSource* Value);
    // The data source's dataset; nil without one.
    db::TDataSet* DataSet() const;

    // The field shown in Column; nil outside the columns.
    db::TField* ColumnField(int Column) const;
    // The column that shows the field named FieldName (case-insensitive); -1 when none.
    int FieldColumn(const std::string& FieldName) const;
    // The row of the dataset's current record; -1 without one.
    int CurrentRow() const;
    // Moves the dataset's current record to Row (its scroll events run).
    void SetCurrentRow(int Row);
    // The display text of a cell.
    std::string CellText(int Row, int Column) const;
    // Cells may be edited (the dataset's record is edited and posted).
    bool Editable() const { return FEditable; }
    void SetEditable(bool Value) { FEditable = Value; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // The dataset moved to another record (Row, -1 for none).
    Q_SIGNAL void CurrentRowChanged(int Row);

private:
    class TLink;
    friend class TLink;
    void Reset();
    void CurrentChanged();
    void RecordChanged();

    std::unique_ptr<TLink> FLink;
    bool FEditable = false;
};

// The colours of a grid (see un_dxdbgridstyle.h); values are platform colours
// (0x00BBGGRR or system colours).
struct TwobGridColors {
    int32_t Color;
    int32_t ArrowsColor;
    int32_t BandColor;
    int32_t BandFontColor;
    int32_t HeaderColor;
    int32_t HeaderFontColor;
    int32_t GroupPanelColor;
    int32_t GroupPanelFontColor;
    int32_t GroupNodeColor;
    int32_t GroupNodeTextColor;
    int32_t RowFooterColor;
    int32_t FontColor;
};

class TwobDBGrid;
using TwobOnScrollLockEvent = std::function<void(TwobDBGrid* Sender)>;
using TwobOnCheckScrollEvent = std::function<void(TwobDBGrid* Sender, bool& Allow)>;

class TwobDBGrid : public QFrame, public IDataSourceControl {
    Q_OBJECT
    Q_INTERFACES(IDataSourceControl)
public:
    explicit TwobDBGrid(QWidget* Parent = nullptr);
    ~TwobDBGrid() override;

    TDataSetModel* Model() const { return FModel; }
    QTableView* View() const { return FView; }
    db::TDataSource* DataSource() const override { return FModel->DataSource(); }
    void SetDataSource(db::TDataSource* Value) override { FModel->SetDataSource(Value); }

    // GetSelectedValues quotes every value, not only texts.
    bool ForceQuotes() const { return FForceQuotes; }
    void SetForceQuotes(bool Value) { FForceQuotes = Value; }
    // The field whose values GetSelectedValues and SetSelectedValues use.
    const std::string& SelectedStringField() const { return FSelectedStringField; }
    void SetSelectedStringField(const std::string& Value) { FSelectedStringField = Value; }
    // The focused row may not change by keyboard, scroll bar or mouse.
    bool LockScroll() const { return FLockScroll; }
    void SetLockScroll(bool Value) { FLockScroll = Value; }
    // The text shown in the empty group panel; setting it repaints.
    const std::string& GroupPanelText() const { return FGroupPanelText; }
    void SetGroupPanelText(const std::string& Value);
    bool ShowGroupPanel() const;
    void SetShowGroupPanel(bool Value);

    TwobOnScrollLockEvent OnScrollLock;
    TwobOnCheckScrollEvent OnCheckScroll;

    // Asks OnCheckScroll (Allow starts true); answers Allow.
    bool CheckScroll();
    // Tells OnScrollLock, when set.
    void DoScrollLock();
    // The guard of every row change: false (after DoScrollLock) when LockScroll
    // is set or CheckScroll refuses.
    bool RowChangeAllowed();

    // The values of SelectedStringField in the selected rows (in row order), else
    // in the focused row: ", " between them; texts (every value with
    // ForceQuotes) in double quotes, a double quote inside doubled.
    void GetSelectedValues(std::string& Text) const;
    std::string SelectedValues() const
    {
        std::string text;
        GetSelectedValues(text);
        return text;
    }
    // Clears the selection and selects every row whose SelectedStringField text
    // equals one of Values (a comma text; without quotes and commas the whole
    // text is one value).
    void SetSelectedValues(const std::string& Values);
    // Rows of the selection, ascending.
    std::vector<int> SelectedRows() const;

    // ---- options (the multi-select and editing modes of the base form)
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool Editing() const { return FModel->Editable(); }
    void SetEditing(bool Value);
    // The selected rows are painted inverted (the highlight colours).
    bool InvertSelect() const { return FInvertSelect; }
    void SetInvertSelect(bool Value);
    // Typing a text moves to the first row whose focused column starts with it.
    bool AutoSearch() const { return FAutoSearch; }
    void SetAutoSearch(bool Value);
    // The mouse wheel moves the focused row (off: it scrolls the view only).
    bool MouseScroll() const { return FMouseScroll; }
    void SetMouseScroll(bool Value) { FMouseScroll = Value; }

    // ---- colours
    const TwobGridColors& Colors() const { return FColors; }
    void SetColors(const TwobGridColors& Value);
    int32_t HeaderColor() const { return FColors.HeaderColor; }
    void SetHeaderColor(int32_t Value);

private:
    friend class TwobGridView;
    void ApplyColors();
    void ApplySelectionMode();

    TDataSetModel* FModel;
    QTableView* FView;
    QWidget* FGroupPanel;
    bool FForceQuotes = false;
    bool FLockScroll = false;
    bool FMultiSelect = false;
    bool FInvertSelect = false;
    bool FAutoSearch = false;
    bool FMouseScroll = true;
    bool FFollowing = false;
    std::string FSelectedStringField;
    std::string FGroupPanelText;
    TwobGridColors FColors;
};
