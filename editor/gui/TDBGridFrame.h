// The translation grid: a banded grid over the document model, one band per
// region with a sentence and a status column. The rules live in TTDBGrid
// (core); this frame shows them: an item model that reads the records
// without copying them, a sort and filter proxy that asks the core for the
// row order and the filter, the status editor, the sentence editor with its
// pop-up memo, the footer with the non-empty cells per column, and the band
// header.
#pragma once

#include "TDBGrid.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <functional>
#include <string>

class IEditorDialogs;
class QHeaderView;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TGlobalsForm;
class TTDBGridFrame;
namespace gui {
class TGrid;
class TGridBandedTableView;
}

// The records of the grid as a table: row r is record r, column c the
// grid's column c. Edits go to the grid's commit rule.
class TTDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TTDBGridModel(TTDBGrid& Grid, QObject* Parent);
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // The notifications of the grid, as the item model's signals.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(int Record) { beginInsertRows({}, Record, Record); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int First, int Last) { beginRemoveRows({}, First, Last); }
    void EndRemove() { endRemoveRows(); }
    void RecordChanged(int Record);
    void ColumnsChanged();

    // The look of a column's cells (background, text colour, font).
    std::function<QVariant(int Column, int Role)> Style;

private:
    TTDBGrid& FGrid;
    int FColumns = 0;
};

// The row order and the filter of the core.
class TTDBSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    TTDBSortProxy(TTDBGrid& Grid, QObject* Parent);
    void Refresh();

protected:
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;
    bool filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const override;

private:
    TTDBGrid& FGrid;
};

// The pop-up of the sentence editor: a memo with OK and Cancel.
class TSentencePopup : public QFrame {
    Q_OBJECT
public:
    explicit TSentencePopup(QWidget* Parent);
    QPlainTextEdit* mmoSentence;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

class TTDBGridFrame : public QWidget, public ITDBGridView {
    Q_OBJECT
public:
    explicit TTDBGridFrame(QWidget* Parent = nullptr);
    ~TTDBGridFrame() override;

    // Stores the model, sets the editors up and builds the grid. Globals
    // holds the four band styles (nil: Qt's own look).
    void SetModel(TTDBModel* Model, TGlobalsForm* Globals);
    TTDBGrid& Grid() { return FGrid; }

    // ITDBGridView
    int32_t RowCount() const override;
    int32_t RecordOfRow(int32_t Row) const override;
    int32_t RowOfRecord(int32_t Record) const override;
    int32_t FocusedRow() const override;
    int32_t FocusedColumn() const override;
    void FocusCell(int32_t Row, int32_t Column) override;
    std::vector<std::pair<int32_t, int32_t>> SelectedCells() const override;
    void ClearSelection() override;
    void PostEdit() override;
    bool Editing() const override;
    void BeginResetRecords() override { FModel->BeginReset(); }
    void EndResetRecords() override { FModel->EndReset(); }
    void BeginInsertRecord(int32_t Record) override { FModel->BeginInsert(Record); }
    void EndInsertRecord() override;
    void BeginRemoveRecords(int32_t First, int32_t Last) override { FModel->BeginRemove(First, Last); }
    void EndRemoveRecords() override;
    void RecordChanged(int32_t Record) override;
    void ColumnsChanged() override;
    void SortChanged() override;
    void SetBusy(const std::string& Text) override;
    void SetIdle() override;
    void ProcessMessages() override;
    void CloseFindDialog() override;

    // The window's commands.
    void SetImmediateEditor(bool On);
    void SetFont();
    void SelectAll(bool Select);
    // The region of the band or column under the last band pop-up (or of the
    // focused column).
    TkelSupportedRegion* PopupRegion() const;
    void SetPopupRegion(TkelSupportedRegion* Region) { FPopupRegion = Region; }
    // Shows the field chooser: the bands with check boxes.
    void ShowFieldChooser();
    // The edit commands: "actEditCopy", "actEditCut", "actEditPaste".
    bool EditActionEnabled(const std::string& Action) const;
    void EditActionExecute(const std::string& Action);
    // The sentence editor's pop-up (for tests: the one of the running edit).
    TSentencePopup* Popup() const { return pnlPopupEdit; }
    void OpenPopup();

    // Called while busy and after (the window sets them).
    std::function<void(const std::string&)> OnBusy;
    std::function<void()> OnIdle;
    std::function<void()> OnCloseFindDialog;

    gui::TGrid* cxgSentences;
    gui::TGridBandedTableView* cxgSentencesBandedTableView;
    QHeaderView* Footer;
    QLineEdit* edtFilter;
    QComboBox* cmbFilterColumn;
    TSentencePopup* pnlPopupEdit;

    QTableView* Site() const;
    TTDBGridModel* ItemModel() const { return FModel; }
    TTDBSortProxy* Proxy() const { return FProxy; }
    // The editor of the running edit (nil when none).
    QWidget* CurrentEditor() const;
    bool AutoPopupDone = false;

protected:
    void resizeEvent(QResizeEvent* Event) override;

public:
    // The seam of modal dialogs (the field chooser).
    IEditorDialogs* Dialogs = nullptr;

private:
    void SizeStatusColumns();
    friend class TTDBCellDelegate;
    void LayoutBands();
    void LayoutBandsLater();
    void StyleBands();
    void FillFilterColumns();
    void HeaderContextMenu(const QPoint& At, bool BandHeader);
    void PopupOK();
    void PopupCancel();

    TTDBGrid FGrid;
    TTDBGridModel* FModel;
    TTDBSortProxy* FProxy;
    class TFooterModel* FFooterModel;
    QPointer<TGlobalsForm> FGlobals;  // freed before the main window at the end
    TkelSupportedRegion* FPopupRegion = nullptr;
    QPointer<QWidget> FEditor;  // the running edit's editor
    QPersistentModelIndex FEditIndex;
    int FBusyDepth = 0;
};
