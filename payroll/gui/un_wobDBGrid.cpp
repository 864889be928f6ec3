/*
 * Shows a dataset in a Qt table without copying its records. TDataSetModel reads cells through the
 * dataset's view text and listens to it through a private data link, turning its notifications
 * into model resets, dataChanged and CurrentRowChanged. TwobDBGrid holds the view, a group panel
 * and an indicator header, and two guarded connections keep the view's current index and the
 * dataset's current record in step, with FFollowing stopping each side from echoing the other.
 * Keyboard, mouse, wheel and scroll-bar moves in the view first ask RowChangeAllowed. Colours
 * reach the view through a style sheet that ApplyColors rebuilds.
 */
#include "un_wobDBGrid.h"

#include "GuiText.h"
#include "SlotGuard.h"

#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "StringList.h"
#include "SysUtils.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- model

class TDataSetModel::TLink : public db::TDataLink {
public:
    // Forwards the data link's notifications: opening, closing or a changed record set resets the
    // model, a scroll moves the current row, and a field change repaints one row.
    explicit TLink(TDataSetModel& Model) : FModel(Model) {}

protected:
    void ActiveChanged() override { FModel.Reset(); }
    void DataSetChanged() override { FModel.Reset(); }
    void DataSetScrolled() override { FModel.CurrentChanged(); }
    void RecordChanged(db::TField*) override { FModel.RecordChanged(); }

private:
    TDataSetModel& FModel;
};

TDataSetModel::TDataSetModel(QObject* Parent) : QAbstractTableModel(Parent), FLink(std::make_unique<TLink>(*this)) {}

TDataSetModel::~TDataSetModel()
{
    // The views are going too: nobody hears the last reset.
    blockSignals(true);
    // Detaching may still notify the link and so reset the model, but the blocked signals keep
    // that from the views.
    FLink->SetDataSource(nullptr);
}

db::TDataSource* TDataSetModel::DataSource() const
{
    return FLink->DataSource();
}

void TDataSetModel::SetDataSource(db::TDataSource* Value)
{
    FLink->SetDataSource(Value);
    // The reset makes the views drop the former dataset's rows and learn the new current row.
    Reset();
}

db::TDataSet* TDataSetModel::DataSet() const
{
    return FLink->DataSet();
}

namespace {

// A missing or closed dataset has no rows, no columns and no current row.
bool Shows(const db::TDataSet* DataSet)
{
    return DataSet && DataSet->Active();
}

}  // namespace

db::TField* TDataSetModel::ColumnField(int Column) const
{
    db::TDataSet* dataSet = DataSet();
    if (!Shows(dataSet) || Column < 0)
        return nullptr;
    // Only visible fields count: with fields A (visible), B (hidden) and C (visible), column 1 is
    // C. Each call walks the fields from the start.
    int visible = 0;
    for (int32_t i = 0; i < dataSet->FieldCount(); ++i) {
        db::TField* field = dataSet->Fields()->Fields(i);
        if (!field->Visible())
            continue;
        if (visible++ == Column)
            return field;
    }
    return nullptr;
}

int TDataSetModel::FieldColumn(const std::string& FieldName) const
{
    // Within columnCount every column has a field, so ColumnField never answers nil here.
    for (int column = 0; column < columnCount(); ++column)
        if (rtl::SameText(ColumnField(column)->FieldName(), FieldName))
            return column;
    return -1;
}

int TDataSetModel::CurrentRow() const
{
    db::TDataSet* dataSet = DataSet();
    // RecNo counts from 1 and rows from 0: record 1 is row 0.
    return Shows(dataSet) ? dataSet->RecNo() - 1 : -1;
}

void TDataSetModel::SetCurrentRow(int Row)
{
    db::TDataSet* dataSet = DataSet();
    // Out-of-range rows and the row already current are ignored, so no scroll event fires for a
    // move that changes nothing.
    if (Shows(dataSet) && Row >= 0 && Row < rowCount() && Row != CurrentRow())
        dataSet->SetRecNo(Row + 1);
}

std::string TDataSetModel::CellText(int Row, int Column) const
{
    db::TDataSet* dataSet = DataSet();
    return Shows(dataSet) ? dataSet->ViewFieldText(Row, ColumnField(Column), true) : std::string();
}

int TDataSetModel::rowCount(const QModelIndex& Parent) const
{
    db::TDataSet* dataSet = DataSet();
    // The model is flat: any valid parent has no rows.
    return Parent.isValid() || !Shows(dataSet) ? 0 : dataSet->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& Parent) const
{
    db::TDataSet* dataSet = DataSet();
    if (Parent.isValid() || !Shows(dataSet))
        return 0;
    int visible = 0;
    for (int32_t i = 0; i < dataSet->FieldCount(); ++i)
        visible += dataSet->Fields()->Fields(i)->Visible() ? 1 : 0;
    return visible;
}

QVariant TDataSetModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return {};
    db::TField* field = ColumnField(Index.column());
    if (!field)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        // DisplayRole asks ViewFieldText with true and EditRole with false, so an editor may start
        // from a text other than the one the cell shows.
        return QtStr(DataSet()->ViewFieldText(Index.row(), field, true));
    case Qt::EditRole:
        return QtStr(DataSet()->ViewFieldText(Index.row(), field, false));
    case Qt::TextAlignmentRole:
        // Numeric field types are aligned right, every other type left.
        switch (field->DataType()) {
        case db::TFieldType::ftSmallint:
        case db::TFieldType::ftInteger:
        case db::TFieldType::ftWord:
        case db::TFieldType::ftFloat:
        case db::TFieldType::ftCurrency:
        case db::TFieldType::ftBCD:
        case db::TFieldType::ftAutoInc:
        case db::TFieldType::ftLargeint:
        case db::TFieldType::ftFMTBcd:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

bool TDataSetModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    db::TField* field = ColumnField(Index.column());
    // Refused when the model is not editable, for roles other than EditRole, outside the columns
    // or for a read-only field.
    if (!FEditable || Role != Qt::EditRole || !field || field->ReadOnly())
        return false;
    // The view calls this from a key press or a focus change: a refused edit
    // or a failed post goes to the message seam, and the record is put back.
    db::TDataSet* dataSet = DataSet();
    // Set only after Post returns, so setData answers false whenever the guard caught an error.
    bool posted = false;
    gui::Guarded([&] {
        // The record is moved first, so Edit and Post work on the record of the edited row.
        SetCurrentRow(Index.row());
        dataSet->Edit();
        try {
            field->SetText(StdStr(Value.toString()));
            dataSet->Post();
        } catch (...) {
            // Cancel puts the record back before the error reaches the guard.
            dataSet->Cancel();
            throw;
        }
        posted = true;
    })();
    return posted;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(Index);
    db::TField* field = ColumnField(Index.column());
    // A field is found only while the dataset shows, so DataSet() is not nil here; a dataset that
    // cannot be modified makes no cell editable.
    if (FEditable && field && !field->ReadOnly() && DataSet()->CanModify())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TDataSetModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    db::TField* field = ColumnField(Section);
    return field ? QVariant(QtStr(field->DisplayLabel())) : QVariant();
}

void TDataSetModel::Reset()
{
    // Nothing is cached, so an empty begin/end pair is enough for the views to read everything
    // again.
    beginResetModel();
    endResetModel();
    // After a reset the grid is told the current row, so its focus follows the dataset again.
    Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::CurrentChanged()
{
    Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::RecordChanged()
{
    const int row = CurrentRow();
    // The whole row of the current record is repainted, from column 0 to the last.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------- view

// The table inside the grid: every row change passes the grid's guard.
class TwobGridView : public QTableView {
public:
    TwobGridView(TwobDBGrid* Grid) : QTableView(Grid), FGrid(Grid) {}

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        // These four keys pass the grid's guard; a refused move is accepted and dropped so the
        // view does not act on it.
        switch (Event->key()) {
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!FGrid->RowChangeAllowed()) {
                Event->accept();
                return;
            }
            break;
        default:
            break;
        }
        // Ctrl+A is always consumed: it selects nothing in single-select mode or while LockScroll
        // is set.
        if (Event->key() == Qt::Key_A && (Event->modifiers() & Qt::ControlModifier)) {
            // Ctrl+A selects every record, unless the row is locked.
            if (!FGrid->LockScroll() && FGrid->MultiSelect())
                selectAll();
            Event->accept();
            return;
        }
        QTableView::keyPressEvent(Event);
    }

    void keyboardSearch(const QString& Search) override
    {
        // Type-ahead search runs only with AutoSearch.
        if (FGrid->AutoSearch())
            QTableView::keyboardSearch(Search);
    }

    void mousePressEvent(QMouseEvent* Event) override
    {
        const QModelIndex at = indexAt(Event->position().toPoint());
        // Only a click on another row asks the guard; clicks in the focused row and in the empty
        // area pass.
        if (at.isValid() && at.row() != currentIndex().row() && !FGrid->RowChangeAllowed()) {
            Event->accept();
            return;
        }
        QTableView::mousePressEvent(Event);
    }

    void wheelEvent(QWheelEvent* Event) override
    {
        // With MouseScroll off the wheel only scrolls the view, and the guard is not asked.
        if (!FGrid->MouseScroll()) {
            QTableView::wheelEvent(Event);
            return;
        }
        if (!FGrid->RowChangeAllowed())
            return;
        // Each wheel event moves one row whatever its delta: on row 0, a wheel up gives clamp(-1,
        // 0, n-1) = 0. With no rows the index asked is invalid.
        const int step = Event->angleDelta().y() > 0 ? -1 : 1;
        const int row = std::clamp(currentIndex().row() + step, 0, std::max(0, model()->rowCount() - 1));
        setCurrentIndex(model()->index(row, std::max(0, currentIndex().column())));
        Event->accept();
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The vertical scroll bar: pressed or wheeled only while the row may change.
        if (Watched == verticalScrollBar() &&
            (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::Wheel ||
             Event->type() == QEvent::MouseButtonDblClick) &&
            !FGrid->RowChangeAllowed())
            return true;
        return QTableView::eventFilter(Watched, Event);
    }

private:
    TwobDBGrid* FGrid;
};

namespace {

// The group panel: a band above the table that shows the grid's text.
class TGroupPanel : public QWidget {
public:
    // The band keeps a fixed height of 28 pixels.
    explicit TGroupPanel(TwobDBGrid* Grid) : QWidget(Grid), FGrid(Grid) { setFixedHeight(28); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(FGrid->Colors().GroupPanelColor));
        painter.setPen(ToQColor(FGrid->Colors().GroupPanelFontColor));
        // The text keeps 8 pixels from each side and is cut with an ellipsis when it does not fit.
        painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(QtStr(FGrid->GroupPanelText()), Qt::ElideRight, width() - 16));
    }

private:
    TwobDBGrid* FGrid;
};

// The indicator column left of the rows: a triangle in the header's font
// colour points at the focused row.
class TIndicatorHeader : public QHeaderView {
public:
    explicit TIndicatorHeader(TwobDBGrid* Grid) : QHeaderView(Qt::Vertical), FGrid(Grid) {}

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override
    {
        Painter->save();
        Painter->fillRect(Rect, ToQColor(FGrid->Colors().HeaderColor));
        Painter->setPen(QColor(0xA0, 0xA0, 0xA0));
        Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());
        Painter->drawLine(Rect.topRight(), Rect.bottomRight());
        // The arrow marks the dataset's current row; the grid repaints this header whenever that
        // row changes.
        if (LogicalIndex == FGrid->Model()->CurrentRow()) {
            const QPoint c = Rect.center();
            const QPolygon arrow({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)});
            Painter->setPen(ToQColor(FGrid->Colors().HeaderFontColor));
            Painter->setBrush(ToQColor(FGrid->Colors().HeaderFontColor));
            Painter->drawPolygon(arrow);
        }
        Painter->restore();
    }

private:
    TwobDBGrid* FGrid;
};

// Decides whether GetSelectedValues quotes a value: string and memo types count as text.
bool IsTextField(const db::TField* Field)
{
    switch (Field->DataType()) {
    case db::TFieldType::ftString:
    case db::TFieldType::ftFixedChar:
    case db::TFieldType::ftWideString:
    case db::TFieldType::ftMemo:
    case db::TFieldType::ftFmtMemo:
        return true;
    default:
        return false;
    }
}

// Each double quote is doubled: ab"c becomes "ab""c".
std::string Quoted(const std::string& Value)
{
    std::string text = "\"";
    for (char c : Value) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

}  // namespace

TwobDBGrid::TwobDBGrid(QWidget* Parent)
    : QFrame(Parent), FModel(new TDataSetModel(this)), FView(new TwobGridView(this)), FGroupPanel(new TGroupPanel(this)),
      FColors{clWhite, 0x0000FF, clBtnFace, clBlack, clBtnFace, clBlack, clBtnFace, clBlack,
              clBtnFace, clBlack, clBtnFace, clBlack}
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FGroupPanel);
    layout->addWidget(FView, 1);
    FGroupPanel->hide();
    FView->setVerticalHeader(new TIndicatorHeader(this));
    FView->setModel(FModel);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells start read-only; SetEditing turns the edit triggers on.
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 6);
    // The vertical header is only the narrow indicator column.
    FView->verticalHeader()->setFixedWidth(14);
    FView->horizontalHeader()->setHighlightSections(false);
    // The scroll bar's events go to the view's eventFilter, which asks the guard.
    FView->verticalScrollBar()->installEventFilter(FView);
    // Focus given to the grid goes to the table.
    setFocusProxy(FView);
    ApplySelectionMode();
    ApplyColors();

    // The dataset follows the focused row, and the focused row the dataset.
    gui::GuardedConnect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                        [this](const QModelIndex& Current) {
                            // FFollowing is set while the dataset moves, so the CurrentRowChanged
                            // raised by that move does not set the view's index back; it is
                            // cleared on an error too.
                            if (FFollowing || !Current.isValid())
                                return;
                            FFollowing = true;
                            try {
                                FModel->SetCurrentRow(Current.row());
                            } catch (...) {
                                FFollowing = false;
                                throw;
                            }
                            FFollowing = false;
                        });
    gui::GuardedConnect(FModel, &TDataSetModel::CurrentRowChanged, this, [this](int Row) {
        if (FFollowing)
            return;
        FFollowing = true;
        const int column = std::max(0, FView->currentIndex().column());
        // In multi-select mode NoUpdate moves the focus and leaves the selection; otherwise the
        // selection becomes that row. Row -1 leaves the view's index alone.
        if (Row >= 0)
            FView->selectionModel()->setCurrentIndex(FModel->index(Row, column),
                                                     FMultiSelect ? QItemSelectionModel::NoUpdate
                                                                  : QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
        FFollowing = false;
        // The indicator header is repainted so its arrow follows the new row.
        FView->verticalHeader()->viewport()->update();
    });
}

TwobDBGrid::~TwobDBGrid() = default;

void TwobDBGrid::SetGroupPanelText(const std::string& Value)
{
    FGroupPanelText = Value;
    FGroupPanel->update();
    update();
}

bool TwobDBGrid::ShowGroupPanel() const
{
    // isHidden answers the panel's own flag, which holds even while the grid itself is not shown.
    return !FGroupPanel->isHidden();
}

void TwobDBGrid::SetShowGroupPanel(bool Value)
{
    FGroupPanel->setVisible(Value);
}

bool TwobDBGrid::CheckScroll()
{
    bool allow = true;
    if (OnCheckScroll)
        OnCheckScroll(this, allow);
    return allow;
}

void TwobDBGrid::DoScrollLock()
{
    if (OnScrollLock)
        OnScrollLock(this);
}

bool TwobDBGrid::RowChangeAllowed()
{
    // Asked from key presses and mouse clicks: a handler that raises refuses
    // the row change and its error goes to the message seam.
    bool allowed = false;
    gui::Guarded([&] {
        // Each refusal tells OnScrollLock; a handler that raises leaves allowed false.
        if (FLockScroll || !CheckScroll()) {
            DoScrollLock();
            return;
        }
        allowed = true;
    })();
    return allowed;
}

std::vector<int> TwobDBGrid::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : FView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model answers in the order the selection was built, so the rows are sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TwobDBGrid::GetSelectedValues(std::string& Text) const
{
    Text.clear();
    db::TDataSet* dataSet = FModel->DataSet();
    db::TField* field = dataSet && dataSet->Active() ? dataSet->FindField(FSelectedStringField) : nullptr;
    if (!field)
        return;
    std::vector<int> rows = SelectedRows();
    // Without a selection the current row stands in; with no current row Text stays empty.
    if (rows.empty() && FModel->CurrentRow() >= 0)
        rows.push_back(FModel->CurrentRow());
    const bool quote = FForceQuotes || IsTextField(field);
    for (int row : rows) {
        const std::string value = dataSet->ViewFieldText(row, field, false);
        // Text rows "A" and "B" give "A", "B" in double quotes; numbers 1 and 2 give 1, 2. The
        // leading ", " of the first value is cut below.
        Text += ", " + (quote ? Quoted(value) : value);
    }
    if (!Text.empty())
        Text.erase(0, 2);
}

void TwobDBGrid::SetSelectedValues(const std::string& Values)
{
    QItemSelectionModel* selection = FView->selectionModel();
    selection->clearSelection();
    db::TDataSet* dataSet = FModel->DataSet();
    db::TField* field = dataSet && dataSet->Active() ? dataSet->FindField(FSelectedStringField) : nullptr;
    if (Values.empty() || !field)
        return;
    rtl::Owned<rtl::TStringList> list(rtl::New<rtl::TStringList>());
    // One value with blanks stays one value.
    const bool single = Values.find('"') == std::string::npos && Values.find(',') == std::string::npos;
    list->SetCommaText(single ? "\"" + Values + "\"" : Values);
    QItemSelection rows;
    // At least one column, so each selected range spans the full row.
    const int columns = std::max(1, FModel->columnCount());
    // Each row is tested against the list with the same text GetSelectedValues uses, so a list it
    // produced selects those rows again.
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (list->IndexOf(dataSet->ViewFieldText(row, field, false)) >= 0)
            rows.select(FModel->index(row, 0), FModel->index(row, columns - 1));
    // Select adds the rows to the selection cleared above.
    selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TwobDBGrid::ApplySelectionMode()
{
    // Extended selection allows Shift and Ctrl ranges; single selection keeps one row.
    FView->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
}

void TwobDBGrid::SetMultiSelect(bool Value)
{
    FMultiSelect = Value;
    ApplySelectionMode();
}

void TwobDBGrid::SetEditing(bool Value)
{
    FModel->SetEditable(Value);
    // Editing starts on a double click, the edit key or any typed key.
    FView->setEditTriggers(Value ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
}

void TwobDBGrid::SetInvertSelect(bool Value)
{
    FInvertSelect = Value;
    // The selection colours live in the style sheet, so it is rebuilt.
    ApplyColors();
}

void TwobDBGrid::SetAutoSearch(bool Value)
{
    FAutoSearch = Value;
}

void TwobDBGrid::SetColors(const TwobGridColors& Value)
{
    FColors = Value;
    // Every colour change rebuilds the style sheet.
    ApplyColors();
}

void TwobDBGrid::SetHeaderColor(int32_t Value)
{
    FColors.HeaderColor = Value;
    ApplyColors();
}

void TwobDBGrid::ApplyColors()
{
    // ToQColor turns the platform colour values into QColor for the style sheet.
    const QString background = ToQColor(FColors.Color).name();
    const QString font = ToQColor(FColors.FontColor).name();
    const QString header = ToQColor(FColors.HeaderColor).name();
    const QString headerFont = ToQColor(FColors.HeaderFontColor).name();
    // Without inverted selection the selected rows keep the grid's text colour
    // on a darker shade of its background.
    const QString selection = FInvertSelect ? QStringLiteral("")
                                            : QStringLiteral("selection-background-color: %1; selection-color: %2;")
                                                  .arg(ToQColor(FColors.Color).darker(125).name(), font);
    // %4 is used twice, for the header sections and the corner button.
    FView->setStyleSheet(QStringLiteral("QTableView { background-color: %1; color: %2; gridline-color: #c0c0c0; %3 }"
                                        "QHeaderView::section { background-color: %4; color: %5; "
                                        "border: 0px; border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0;"
                                        " padding: 2px 4px; }"
                                        "QTableCornerButton::section { background-color: %4; border: 0px; }")
                             .arg(background, font, selection, header, headerFont));
    // The group panel reads its colours when it paints, so it only needs a repaint.
    FGroupPanel->update();
}
