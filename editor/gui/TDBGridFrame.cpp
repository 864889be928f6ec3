/*
 * Presents a TTDBGrid (FGrid) in a banded table. FGrid holds the records, columns, bands, sort and
 * filter. TTDBGridModel shows them as a flat table, TTDBSortProxy sorts and filters by asking
 * FGrid, and the banded view shows the proxy; a footer header view gives each column's count. The
 * frame is FGrid's view: it maps between view rows and records through the proxy, moves the focus
 * and the selection, and refreshes or resets the models when FGrid reports a change. Cells are
 * edited through TTDBCellDelegate, which records the open editor in FEditor and FEditIndex. Long
 * sentences move to TSentencePopup, whose OK writes through FGrid and closes the editor.
 */
#include "TDBGridFrame.h"

#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "EdSettings.h"
#include "GlobalsForm.h"
#include "SlotGuard.h"
#include "Widgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

// ---------------------------------------------------------------- item model

TTDBGridModel::TTDBGridModel(TTDBGrid& Grid, QObject* Parent) : QAbstractTableModel(Parent), FGrid(Grid) {}

int TTDBGridModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat: valid parents have no rows.
    return Parent.isValid() ? 0 : FGrid.RecordCount();
}

int TTDBGridModel::columnCount(const QModelIndex& Parent) const
{
    // Returns the cached count, not FGrid's current one, so the column count changes only through
    // the reset in ColumnsChanged.
    return Parent.isValid() ? 0 : FColumns;
}

QVariant TTDBGridModel::data(const QModelIndex& Index, int Role) const
{
    // A column past FGrid's current count, between a grid change and the model reset, reads as
    // empty.
    if (!Index.isValid() || Index.column() >= FGrid.ColumnCount())
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::EditRole)
        return Q(FGrid.CellText(Index.row(), Index.column()));
    if (Role == Qt::BackgroundRole || Role == Qt::ForegroundRole || Role == Qt::FontRole)
        return Style ? Style(Index.column(), Role) : QVariant();
    return {};
}

bool TTDBGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || Role != Qt::EditRole)
        return false;
    // An edit that leaves the shown text as it was keeps the cell's own bytes:
    // text that is not UTF-8 (an 8-bit sentence) would come back converted.
    const QString text = Value.toString();
    const std::string current = FGrid.CellText(Index.row(), Index.column());
    return FGrid.CommitCellValue(Index.row(), Index.column(), text == Q(current) ? current : S(text));
}

Qt::ItemFlags TTDBGridModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(Index);
    // A cell is editable only when FGrid marks its column as editable.
    if (Index.isValid() && Index.column() < FGrid.ColumnCount() && FGrid.ColumnEditable(Index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TTDBGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < FGrid.ColumnCount())
        return Q(FGrid.ColumnCaption(Section));
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

void TTDBGridModel::RecordChanged(int Record)
{
    // The whole row is reported as changed. With no columns there is no valid range, so nothing is
    // sent.
    if (FColumns > 0)
        Q_EMIT dataChanged(index(Record, 0), index(Record, FColumns - 1));
}

void TTDBGridModel::ColumnsChanged()
{
    const int columns = FGrid.ColumnCount();
    // When the count is unchanged, every cell and header is repainted instead of reset, so the
    // view keeps its selection and current index.
    if (columns == FColumns) {
        if (columns > 0 && rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columns - 1));
        // The max with 0 keeps the range's end from being -1.
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columns - 1));
        return;
    }
    // A changed column count needs a reset, so the views ask for the count again.
    beginResetModel();
    FColumns = columns;
    endResetModel();
}

// ---------------------------------------------------------------- proxy

TTDBSortProxy::TTDBSortProxy(TTDBGrid& Grid, QObject* Parent) : QSortFilterProxyModel(Parent), FGrid(Grid)
{
    // The proxy sorts and filters again whenever the source model reports changes.
    setDynamicSortFilter(true);
}

void TTDBSortProxy::Refresh()
{
    // invalidate runs the filter and the sort again for every row.
    invalidate();
    if (sortColumn() < 0)
        sort(0, Qt::AscendingOrder);
}

bool TTDBSortProxy::lessThan(const QModelIndex& Left, const QModelIndex& Right) const
{
    // The column of the indexes is ignored: the order comes entirely from FGrid's own sort
    // settings.
    return FGrid.RecordLess(Left.row(), Right.row());
}

bool TTDBSortProxy::filterAcceptsRow(int SourceRow, const QModelIndex&) const
{
    // FGrid decides which records are shown, from its per-column filter texts.
    return FGrid.RecordPassesFilter(SourceRow);
}

// ---------------------------------------------------------------- footer

// The footer's model: no rows, one column per grid column, whose header
// shows the number of non-empty cells.
class TFooterModel : public QAbstractTableModel {
public:
    TFooterModel(TTDBGrid& Grid, QObject* Parent) : QAbstractTableModel(Parent), FGrid(Grid) {}
    int rowCount(const QModelIndex&) const override { return 0; }
    int columnCount(const QModelIndex&) const override { return FColumns; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < FGrid.ColumnCount())
            return FGrid.FooterCount(Section);
        return {};
    }
    void Refresh()
    {
        // A reset happens only when the column count changed. The captions are refreshed every
        // time, because counts change with the records.
        if (FColumns != FGrid.ColumnCount()) {
            beginResetModel();
            FColumns = FGrid.ColumnCount();
            endResetModel();
        }
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, FColumns - 1));
    }

private:
    TTDBGrid& FGrid;
    int FColumns = 0;
};

// ---------------------------------------------------------------- editors

TSentencePopup::TSentencePopup(QWidget* Parent) : QFrame(Parent, Qt::Popup)
{
    // A Qt::Popup frame closes when the user clicks outside it.
    setObjectName("pnlPopupEdit");
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    mmoSentence = new QPlainTextEdit(this);
    mmoSentence->setObjectName("mmoSentence");
    mmoSentence->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With this setting, Tab inserts a tab into the sentence instead of moving the focus.
    mmoSentence->setTabChangesFocus(false);
    // The filter below turns Enter and Escape in the memo into the two buttons.
    mmoSentence->installEventFilter(this);
    layout->addWidget(mmoSentence, 1);
    btnOK = new QPushButton(Q(Tr("&OK")), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Q(Tr("&Cancel")), this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(360, 160);
}

// Enter in the memo is the OK button, not a line break.
bool TSentencePopup::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == mmoSentence && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
        // Escape clicks Cancel instead of reaching the memo.
        if (key->key() == Qt::Key_Escape) {
            btnCancel->click();
            return true;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}

// The cell editors: the five statuses in a status column, a line edit with a
// pop-up button in a sentence column.
class TTDBCellDelegate : public QStyledItemDelegate {
public:
    explicit TTDBCellDelegate(TTDBGridFrame* Frame) : QStyledItemDelegate(Frame), FFrame(Frame) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const override
    {
        // Each new edit allows one more automatic pop-up.
        FFrame->AutoPopupDone = false;
        QWidget* editor = nullptr;
        // Status columns get a combo box with the status captions. Every other column gets a line
        // edit.
        if (FFrame->FGrid.Column(Index.column()).IsStatusColumn) {
            auto* combo = new QComboBox(Parent);
            for (const std::string& caption : StatusCaptions)
                combo->addItem(Q(caption));
            editor = combo;
        } else {
            auto* edit = new QLineEdit(Parent);
            // The trailing "..." action opens the sentence pop-up on demand.
            QAction* more = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
            more->setText("...");
            more->setToolTip("...");
            edit->setTextMargins(0, 0, 4, 0);
            QObject::connect(more, &QAction::triggered, FFrame, [this] { FFrame->OpenPopup(); });
            // Once typing makes the text overflow, the pop-up opens, but only once per edit: if
            // the user closes it, further typing does not bring it back.
            QObject::connect(edit, &QLineEdit::textEdited, FFrame, [this, edit] {
                if (!Fits(edit) && !FFrame->pnlPopupEdit->isVisible() && !FFrame->AutoPopupDone) {
                    FFrame->AutoPopupDone = true;
                    FFrame->OpenPopup();
                }
            });
            editor = edit;
        }
        // The frame records the open editor and its cell. The closeEditor handler in the frame's
        // constructor clears both.
        FFrame->FEditor = editor;
        FFrame->FEditIndex = Index;
        return editor;
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        const QString text = Index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(Editor)) {
            // A text that is not among the status captions selects the first status.
            const int at = combo->findText(text);
            combo->setCurrentIndex(at < 0 ? 0 : at);
            return;
        }
        auto* edit = qobject_cast<QLineEdit*>(Editor);
        edit->setText(text);
        // Opens the pop-up at once when the text does not fit.
        QTimer::singleShot(0, edit, [this, edit] {
            // This runs after the current event has been handled. The checks skip it when the edit
            // has ended, the editor changed, or the pop-up is already open.
            if (FFrame->FEditor == edit && !Fits(edit) && !FFrame->pnlPopupEdit->isVisible())
                FFrame->OpenPopup();
        });
    }

    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        // Both kinds of editor write their text through the model's setData with the EditRole.
        if (auto* combo = qobject_cast<QComboBox*>(Editor))
            Model->setData(Index, combo->currentText(), Qt::EditRole);
        else if (auto* edit = qobject_cast<QLineEdit*>(Editor))
            Model->setData(Index, edit->text(), Qt::EditRole);
    }

    // The sentence pop-up takes the focus from the editor without ending
    // the edit.
    bool eventFilter(QObject* Editor, QEvent* Event) override
    {
        // Returning false without the base handling keeps the delegate from committing and closing
        // the editor when the pop-up takes the focus.
        if (Event->type() == QEvent::FocusOut && FFrame->pnlPopupEdit->isVisible())
            return false;
        return QStyledItemDelegate::eventFilter(Editor, Event);
    }

    // The text, measured in the editor's font, and 26 pixels fit in it.
    static bool Fits(QLineEdit* Edit)
    {
        // Example: in an edit 200 pixels wide, a 180-pixel text needs 206, which is not less than
        // 200, so it does not fit.
        return QFontMetrics(Edit->font()).horizontalAdvance(Edit->text()) + 26 < Edit->width();
    }

private:
    TTDBGridFrame* FFrame;
};

// ---------------------------------------------------------------- frame

TTDBGridFrame::TTDBGridFrame(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("TDBGridFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The filter row: a column chooser and the filter text for that column.
    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(Q(Tr("Filter:")), this);
    filterLabel->setObjectName("lblFilter");
    cmbFilterColumn = new QComboBox(this);
    cmbFilterColumn->setObjectName("cmbFilterColumn");
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName("edtFilter");
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(cmbFilterColumn);
    filterRow->addWidget(edtFilter, 1);
    layout->addLayout(filterRow);

    cxgSentences = new gui::TGrid(this);
    cxgSentences->setObjectName("cxgSentences");
    cxgSentencesBandedTableView = new gui::TGridBandedTableView(this);
    cxgSentencesBandedTableView->setObjectName("cxgSentencesBandedTableView");
    layout->addWidget(cxgSentences, 1);
    // The footer is a header view under the grid. LayoutBands lines its sections up with the
    // columns.
    Footer = new QHeaderView(Qt::Horizontal, this);
    Footer->setObjectName("Footer");
    Footer->setSectionsClickable(false);
    layout->addWidget(Footer);

    // Data path: FGrid to FModel to FProxy to the banded view. The footer model reads FGrid
    // directly.
    FModel = new TTDBGridModel(FGrid, this);
    FProxy = new TTDBSortProxy(FGrid, this);
    FProxy->setSourceModel(FModel);
    FFooterModel = new TFooterModel(FGrid, this);
    Footer->setModel(FFooterModel);
    cxgSentencesBandedTableView->SetModel(FProxy);
    cxgSentences->SetView(cxgSentencesBandedTableView);

    QTableView* site = Site();
    auto* delegate = new TTDBCellDelegate(this);
    site->setItemDelegate(delegate);
    // The edit ends when its editor closes (it is deleted later).
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* Editor) {
        if (FEditor == Editor) {
            FEditor = nullptr;
            FEditIndex = QPersistentModelIndex();
            pnlPopupEdit->hide();
        }
    });
    // Selection works by single cells, and several ranges can be selected at once.
    site->setSelectionMode(QAbstractItemView::ExtendedSelection);
    site->setSelectionBehavior(QAbstractItemView::SelectItems);
    site->setTabKeyNavigation(true);
    // The row header has a fixed width of 24, and rows are 4 pixels taller than the header's
    // minimum section size.
    site->verticalHeader()->setFixedWidth(24);
    site->verticalHeader()->setDefaultSectionSize(site->verticalHeader()->minimumSectionSize() + 4);
    // Columns stretch by default. SizeStatusColumns later gives the status columns fixed widths.
    site->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Sections cannot be moved, because LayoutBands puts columns 2b and 2b+1 under band b.
    site->horizontalHeader()->setSectionsMovable(false);
    site->horizontalHeader()->setSortIndicatorShown(true);
    site->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    cxgSentences->BandHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    site->setContextMenuPolicy(Qt::CustomContextMenu);
    // The footer's section widths are set by hand in LayoutBands, copied from the column header.
    Footer->setSectionResizeMode(QHeaderView::Fixed);

    // Resizing any column lays out the bands and the footer again later.
    gui::GuardedConnect(site->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { LayoutBandsLater(); });
    gui::GuardedConnect(site->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Section) {
        // Clicking the current sort column reverses its direction; clicking any other column sorts
        // it ascending.
        const bool ascending = FGrid.SortColumn() == Section ? !FGrid.SortAscending() : true;
        FGrid.SortBy(Section, ascending);
    });
    // The flag tells the shared handler which header was clicked: false for the column header,
    // true for the band header.
    gui::GuardedConnect(site->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
                        [this](const QPoint& At) { HeaderContextMenu(At, false); });
    gui::GuardedConnect(cxgSentences->BandHeader(), &QHeaderView::customContextMenuRequested, this,
                        [this](const QPoint& At) { HeaderContextMenu(At, true); });
    gui::GuardedConnect(site, &QWidget::customContextMenuRequested, this, [this, site](const QPoint& At) {
        // The cell menu is the top-level window's menu named "dxBarPopupTDBGrid". When there is
        // none, nothing is shown.
        if (auto* menu = window()->findChild<QMenu*>("dxBarPopupTDBGrid"))
            menu->exec(site->viewport()->mapToGlobal(At));
    });
    gui::GuardedConnect(edtFilter, &QLineEdit::textChanged, this, [this] {
        // The filter text applies to the column chosen in the combo box.
        FGrid.SetFilter(cmbFilterColumn->currentIndex(), S(edtFilter->text()));
    });
    gui::GuardedConnect(cmbFilterColumn, &QComboBox::currentIndexChanged, this, [this](int Column) {
        // The blocker keeps the stored filter text, put back into the edit, from being applied
        // again through textChanged.
        const QSignalBlocker block(edtFilter);
        edtFilter->setText(Q(FGrid.FilterText(Column)));
    });

    // The pop-up is a child of the frame and stays hidden until OpenPopup.
    pnlPopupEdit = new TSentencePopup(this);
    pnlPopupEdit->hide();
    gui::GuardedConnect(pnlPopupEdit->btnOK, &QPushButton::clicked, this, [this] { PopupOK(); });
    gui::GuardedConnect(pnlPopupEdit->btnCancel, &QPushButton::clicked, this, [this] { PopupCancel(); });
}

TTDBGridFrame::~TTDBGridFrame()
{
    // The views go before the grid that they read.
    Site()->setModel(nullptr);
    // The footer is detached too, because its model reads FGrid.
    Footer->setModel(nullptr);
}

QTableView* TTDBGridFrame::Site() const
{
    return cxgSentences->Site();
}

QWidget* TTDBGridFrame::CurrentEditor() const
{
    return FEditor;
}

void TTDBGridFrame::SetModel(TTDBModel* Model, TGlobalsForm* Globals)
{
    FGlobals = Globals;
    FModel->Style = [this](int Column, int Role) -> QVariant {
        // Without the globals form, or for a column past the grid's count, cells use the view's
        // defaults.
        if (!FGlobals || Column >= FGrid.ColumnCount())
            return {};
        const int32_t band = TTDBGrid::BandOfColumn(Column);
        const bool base = FGrid.IsBaseBand(band);
        const bool readOnly = FGrid.BandReadOnly(band);
        // One of four styles, chosen by whether the column's band is the base band and whether it
        // is read-only.
        TGridStyle* style = base ? (readOnly ? FGlobals->cxStyleBaseRegionColumnReadOnly : FGlobals->cxStyleBaseRegionColumn)
                                 : (readOnly ? FGlobals->cxStyleNormalRegionColumnReadOnly
                                             : FGlobals->cxStyleNormalRegionColumn);
        if (Role == Qt::BackgroundRole)
            return style->Color.isValid() ? QVariant(style->Color) : QVariant();
        if (Role == Qt::ForegroundRole)
            return style->TextColor.isValid() ? QVariant(style->TextColor) : QVariant();
        // Any other role the model sends here is the FontRole, which gets the style's font.
        return style->Font;
    };
    // The pop-up's memo takes the family of the translations font when the settings name one.
    if (GSettings) {
        QFont font = pnlPopupEdit->mmoSentence->font();
        if (!GSettings->TranslationsFont.Name.empty())
            font.setFamily(Q(GSettings->TranslationsFont.Name));
        pnlPopupEdit->mmoSentence->setFont(font);
    }
    // FGrid gets the document's model and this frame as its view. Status columns default to shown
    // when there are no settings.
    FGrid.SetModel(Model, this, GSettings ? GSettings->ShowStatusColumns : true);
    SetImmediateEditor(GSettings ? GSettings->ImmediateEditor : false);
}

// ---------------------------------------------------------------- ITDBGridView

int32_t TTDBGridFrame::RowCount() const
{
    // The row count is the proxy's, so records that are filtered out are not counted.
    return FProxy->rowCount();
}

int32_t TTDBGridFrame::RecordOfRow(int32_t Row) const
{
    // Maps a view row to a record through column 0 of the proxy.
    return FProxy->mapToSource(FProxy->index(Row, 0)).row();
}

int32_t TTDBGridFrame::RowOfRecord(int32_t Record) const
{
    // Records out of range give -1. A record that the filter hides maps to an invalid index, whose
    // row is also -1.
    if (Record < 0 || Record >= FModel->rowCount())
        return -1;
    return FProxy->mapFromSource(FModel->index(Record, 0)).row();
}

int32_t TTDBGridFrame::FocusedRow() const
{
    const QModelIndex current = Site()->currentIndex();
    // Rows here are view rows, not records; -1 when no cell is current.
    return current.isValid() ? current.row() : -1;
}

int32_t TTDBGridFrame::FocusedColumn() const
{
    const QModelIndex current = Site()->currentIndex();
    return current.isValid() ? current.column() : -1;
}

void TTDBGridFrame::FocusCell(int32_t Row, int32_t Column)
{
    // Negative coordinates are ignored.
    if (Row < 0 || Column < 0)
        return;
    QAbstractItemModel* model = Site()->model();
    const QModelIndex index = model->index(Row, Column);
    // A cell outside the view's model is ignored.
    if (!index.isValid())
        return;
    // The cell becomes the current one and the only selected one.
    Site()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    Site()->scrollTo(index);
}

std::vector<std::pair<int32_t, int32_t>> TTDBGridFrame::SelectedCells() const
{
    std::vector<std::pair<int32_t, int32_t>> cells;
    // Gives one record and column pair per selected cell, so a record appears once for each
    // selected cell in its row.
    for (const QModelIndex& index : Site()->selectionModel()->selectedIndexes())
        cells.emplace_back(RecordOfRow(index.row()), index.column());
    return cells;
}

void TTDBGridFrame::ClearSelection()
{
    Site()->selectionModel()->clearSelection();
}

void TTDBGridFrame::PostEdit()
{
    // The pointer is copied because the closeEditor handler sets FEditor to null.
    QWidget* editor = FEditor;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = Site()->itemDelegate();
    // Commit comes before close. Once the editor is closed, the view no longer ties it to its
    // cell.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TTDBGridFrame::Editing() const
{
    return FEditor != nullptr;
}

void TTDBGridFrame::EndInsertRecord()
{
    // Ends the model's insert notification and refreshes the footer counts.
    FModel->EndInsert();
    FFooterModel->Refresh();
}

void TTDBGridFrame::EndRemoveRecords()
{
    // Ends the removal notification; the footer counts change with it.
    FModel->EndRemove();
    FFooterModel->Refresh();
}

void TTDBGridFrame::RecordChanged(int32_t Record)
{
    // The record's row is repainted, and the footer counts follow its new texts.
    FModel->RecordChanged(Record);
    FFooterModel->Refresh();
}

void TTDBGridFrame::ColumnsChanged()
{
    // The item model goes first, so the view has the new column count before the band columns are
    // matched to it.
    FModel->ColumnsChanged();
    FFooterModel->Refresh();
    // The grid's columns under their bands.
    while (cxgSentencesBandedTableView->ColumnCount() > FGrid.ColumnCount())
        delete cxgSentencesBandedTableView->Column(cxgSentencesBandedTableView->ColumnCount() - 1);
    while (cxgSentencesBandedTableView->ColumnCount() < FGrid.ColumnCount())
        new gui::TGridColumn(cxgSentencesBandedTableView);
    for (int32_t c = 0; c < FGrid.ColumnCount(); ++c) {
        gui::TGridColumn* column = cxgSentencesBandedTableView->Column(c);
        column->setObjectName(QString("cxgSentencesColumn%1").arg(c));
        column->SetBandIndex(TTDBGrid::BandOfColumn(c));
        column->SetCaption(Q(FGrid.ColumnCaption(c)));
        Site()->setColumnHidden(c, !FGrid.ColumnVisible(c));
    }
    // After the columns: band captions, then status widths, then the filter choices, and finally
    // the band layout, which is deferred.
    StyleBands();
    SizeStatusColumns();
    FillFilterColumns();
    LayoutBandsLater();
}

// The status columns as wide as their header and the status names, in the
// fonts they are drawn with; the sentence columns share the rest.
void TTDBGridFrame::SizeStatusColumns()
{
    QHeaderView* header = Site()->horizontalHeader();
    const QFontMetrics headerMetrics(header->font());
    QFont cellFont = Site()->font();
    // Cell text is measured in the normal-region style's font when there is a globals form, or
    // else in the view's font.
    if (FGlobals)
        cellFont = FGlobals->cxStyleNormalRegionColumn->Font;
    const QFontMetrics cellMetrics(cellFont);
    // Header room: a header margin on each side plus the size of the sort mark.
    const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                              header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    // Cell room: the focus frame's horizontal margin plus 1, on each side.
    const int cellMargins = 2 * (Site()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Site()) + 1);
    int statuses = 0;
    for (const std::string& status : StatusCaptions)
        statuses = std::max(statuses, cellMetrics.horizontalAdvance(Q(status)) + cellMargins);
    for (int32_t c = 0; c < FGrid.ColumnCount() && c < header->count(); ++c) {
        if (!FGrid.Column(c).IsStatusColumn) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        const int caption = headerMetrics.horizontalAdvance(Q(FGrid.ColumnCaption(c))) + headerMargins;
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        // Example: a caption needing 60, statuses needing 70 and an average character width of 7
        // give a width of 77.
        header->resizeSection(c, std::max(caption, statuses) + headerMetrics.averageCharWidth());
    }
}

void TTDBGridFrame::LayoutBandsLater()
{
    // The layout runs from the event loop, after the pending header changes. Every call queues its
    // own run.
    QTimer::singleShot(0, this, [this] { LayoutBands(); });
}

void TTDBGridFrame::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    LayoutBandsLater();
}

void TTDBGridFrame::SortChanged()
{
    // The proxy sorts again with FGrid's order.
    FProxy->Refresh();
    const int32_t column = FGrid.SortColumn();
    // The header's indicator shows FGrid's sort column and direction.
    Site()->horizontalHeader()->setSortIndicator(column, FGrid.SortAscending() ? Qt::AscendingOrder
                                                                               : Qt::DescendingOrder);
}

void TTDBGridFrame::SetBusy(const std::string& Text)
{
    // Busy calls nest; each SetBusy is matched by one SetIdle.
    ++FBusyDepth;
    if (OnBusy)
        OnBusy(Text);
}

void TTDBGridFrame::SetIdle()
{
    // The depth never drops below 0, even after an unmatched SetIdle.
    FBusyDepth = std::max(0, FBusyDepth - 1);
    if (OnIdle)
        OnIdle();
}

void TTDBGridFrame::ProcessMessages()
{
    // Handles pending events here and now, so slots and timers can run in the middle of the
    // caller's work.
    QApplication::processEvents();
}

void TTDBGridFrame::CloseFindDialog()
{
    if (OnCloseFindDialog)
        OnCloseFindDialog();
}

// ---------------------------------------------------------------- look

// The band captions (the base region marked) and the bands' widths: the sum
// of their visible columns.
void TTDBGridFrame::StyleBands()
{
    while (cxgSentencesBandedTableView->BandCount() < FGrid.BandCount())
        cxgSentencesBandedTableView->AddBand({});
    for (int32_t b = 0; b < FGrid.BandCount(); ++b)
        cxgSentencesBandedTableView->SetBandCaption(b, Q(FGrid.BandCaption(b)));
    for (int32_t b = FGrid.BandCount(); b < cxgSentencesBandedTableView->BandCount(); ++b)
        cxgSentencesBandedTableView->SetBandCaption(b, {});
}

void TTDBGridFrame::LayoutBands()
{
    QHeaderView* header = Site()->horizontalHeader();
    QHeaderView* bands = cxgSentences->BandHeader();
    // The band header and the footer are given the height of the column header.
    const int height = header->sizeHint().height();
    bands->setFixedHeight(height);
    Footer->setFixedHeight(height);
    // A minimum section size of 0 stops Qt from widening narrow bands and footer sections.
    bands->setMinimumSectionSize(0);
    Footer->setMinimumSectionSize(0);
    for (int32_t b = 0; b < bands->count(); ++b) {
        int width = 0;
        // Band b covers columns 2b and 2b+1. Example: band 1 has columns 2 and 3; with column 3
        // hidden and column 2 at 120 pixels, the band is 120 pixels wide.
        for (int32_t c = 2 * b; c < 2 * b + 2 && c < FGrid.ColumnCount(); ++c)
            width += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
        // A band whose columns are all hidden is hidden itself.
        bands->setSectionHidden(b, width == 0);
        if (width > 0)
            bands->resizeSection(b, width);
    }
    // Both headers are shifted by the row header's width and the frame, so their sections line up
    // with the cells.
    const int offset = Site()->verticalHeader()->width() + Site()->frameWidth();
    bands->setOffset(-offset);
    Footer->setOffset(-offset);
    // Each footer section copies its column's visibility and width.
    for (int32_t c = 0; c < Footer->count(); ++c) {
        Footer->setSectionHidden(c, header->isSectionHidden(c));
        Footer->resizeSection(c, header->sectionSize(c));
    }
}

void TTDBGridFrame::FillFilterColumns()
{
    // The blocker keeps the rebuild from firing currentIndexChanged, which would overwrite the
    // filter edit.
    const QSignalBlocker block(cmbFilterColumn);
    const int current = cmbFilterColumn->currentIndex();
    cmbFilterColumn->clear();
    for (int32_t c = 0; c < FGrid.ColumnCount(); ++c)
        cmbFilterColumn->addItem(Q(FGrid.Column(c).Region->GetName() + " " + FGrid.ColumnCaption(c)));
    // The previous choice is kept within the new range. A previous index of 5 with four entries
    // gives 3, -1 gives 0, and an empty combo box stays at -1.
    cmbFilterColumn->setCurrentIndex(std::min(std::max(current, 0), cmbFilterColumn->count() - 1));
}

void TTDBGridFrame::SetImmediateEditor(bool On)
{
    // Without the immediate editor, typing searches the focused column
    // (the table's keyboard search) instead of starting an edit.
    Site()->setEditTriggers(On ? QAbstractItemView::AllEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void TTDBGridFrame::SetFont()
{
    // The globals form applies the translations font to the grid styles first. The memo then takes
    // the normal-region style's font.
    if (FGlobals)
        FGlobals->ApplyTranslationsFont();
    if (FGlobals)
        pnlPopupEdit->mmoSentence->setFont(FGlobals->cxStyleNormalRegionColumn->Font);
    // With an unchanged column count, this repaints every cell and header, so the new fonts are
    // used.
    FModel->ColumnsChanged();
    // The status widths are measured in these fonts, so they are measured again.
    SizeStatusColumns();
    Site()->viewport()->update();
}

void TTDBGridFrame::SelectAll(bool Select)
{
    if (Select)
        Site()->selectAll();
    else
        Site()->clearSelection();
}

TkelSupportedRegion* TTDBGridFrame::PopupRegion() const
{
    // FPopupRegion is set only while a band menu is open; otherwise the focused column decides.
    if (FPopupRegion)
        return FPopupRegion;
    const int32_t column = FocusedColumn();
    return column >= 0 && column < FGrid.ColumnCount() ? FGrid.Column(column).Region : nullptr;
}

void TTDBGridFrame::HeaderContextMenu(const QPoint& At, bool BandHeader)
{
    QHeaderView* header = BandHeader ? cxgSentences->BandHeader() : Site()->horizontalHeader();
    const int section = header->logicalIndexAt(At);
    // On the column header, the section is turned into its band.
    const int32_t band = BandHeader ? section : TTDBGrid::BandOfColumn(section);
    // A click outside any section, or on a band past the grid's bands, shows no menu.
    if (section < 0 || band >= FGrid.BandCount())
        return;
    // The region stays set while the menu runs, so the band commands triggered from it act on this
    // region.
    FPopupRegion = FGrid.BandRegion(band);
    if (QAction* readOnly = window()->findChild<QAction*>("actTDBPopupRegionReadOnly")) {
        readOnly->setCheckable(true);
        // The read-only action is checkable, and its check mark shows the region's current state.
        readOnly->setChecked(FGrid.RegionReadOnly(FPopupRegion));
    }
    for (const char* name : {"actTDBPopupSetAsBaseRegion", "actTDBPopupRegionRemove", "actTDBPopupRegionHide"})
        if (QAction* action = window()->findChild<QAction*>(name))
            action->setEnabled(FGrid.RegionCommandsEnabled(FPopupRegion));
    if (auto* menu = window()->findChild<QMenu*>("dxBarPopupTDBBand"))
        menu->exec(header->mapToGlobal(At));
    FPopupRegion = nullptr;
}

// The field chooser: every band with a check box; unchecked bands are hidden.
void TTDBGridFrame::ShowFieldChooser()
{
    QDialog dialog(this);
    dialog.setObjectName("FieldChooser");
    dialog.setWindowTitle(Q(Tr("Customize")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (int32_t b = 0; b < FGrid.BandCount(); ++b) {
        auto* item = new QListWidgetItem(Q(FGrid.BandCaption(b)), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FGrid.BandHidden(b) ? Qt::Unchecked : Qt::Checked);
        // The base band's entry is disabled, so it cannot be unchecked.
        if (FGrid.IsBaseBand(b))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Without a dialog service, the chooser is never shown and nothing changes.
    if (!Dialogs || Dialogs->ExecModal(dialog) != QDialog::Accepted)
        return;
    // List rows match band indexes. Each checked band is shown and each unchecked band is hidden.
    for (int32_t b = 0; b < FGrid.BandCount() && b < list->count(); ++b) {
        if (list->item(b)->checkState() == Qt::Checked)
            FGrid.ShowRegion(FGrid.BandRegion(b));
        else
            FGrid.HideRegion(FGrid.BandRegion(b));
    }
}

// ---------------------------------------------------------------- edit commands

bool TTDBGridFrame::EditActionEnabled(const std::string& Action) const
{
    // While a cell editor is open, these commands belong to it, so the grid reports them as
    // disabled.
    if (Editing())
        return false;
    if (Action == "actEditPaste")
        return !QApplication::clipboard()->text().isEmpty();
    return !FGrid.FocusedText().empty();
}

void TTDBGridFrame::EditActionExecute(const std::string& Action)
{
    if (Action == "actEditCopy") {
        QApplication::clipboard()->setText(Q(FGrid.FocusedText()));
    } else if (Action == "actEditCut") {
        std::string old;
        // The clipboard is set only when FGrid reports that the cut took place, with the text that
        // was removed.
        if (FGrid.CutFocused(old))
            QApplication::clipboard()->setText(Q(old));
    } else if (Action == "actEditPaste") {
        FGrid.PasteFocused(S(QApplication::clipboard()->text()));
    }
}

// ---------------------------------------------------------------- sentence pop-up

void TTDBGridFrame::OpenPopup()
{
    auto* edit = qobject_cast<QLineEdit*>(FEditor);
    // Only the sentence line edit has a pop-up; status combo boxes are ignored.
    if (!edit)
        return;
    QPlainTextEdit* memo = pnlPopupEdit->mmoSentence;
    memo->setPlainText(edit->text());
    QTextCursor cursor = memo->textCursor();
    // The line edit's selection, or else its caret, is copied into the memo. The caret is kept
    // within the memo's text.
    if (edit->hasSelectedText()) {
        cursor.setPosition(edit->selectionStart());
        cursor.setPosition(edit->selectionEnd(), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(std::min(edit->cursorPosition(), static_cast<int>(memo->toPlainText().size())));
    }
    memo->setTextCursor(cursor);
    // The pop-up is as wide as the editor but at least 360 pixels, 160 pixels high, and placed
    // just below the editor.
    pnlPopupEdit->resize(std::max(edit->width(), 360), 160);
    pnlPopupEdit->move(edit->mapToGlobal(QPoint(0, edit->height())));
    pnlPopupEdit->show();
    // Moving the focus to the memo does not end the edit, because of the delegate's FocusOut
    // handling.
    memo->setFocus();
}

void TTDBGridFrame::PopupOK()
{
    auto* edit = qobject_cast<QLineEdit*>(FEditor);
    // With no line editor open, the pop-up is simply hidden.
    if (!edit) {
        pnlPopupEdit->hide();
        return;
    }
    const QString text = pnlPopupEdit->mmoSentence->toPlainText();
    QAbstractItemDelegate* delegate = Site()->itemDelegate();
    // An unchanged text closes the editor with RevertModelCache and writes nothing.
    if (text == FEditIndex.data(Qt::EditRole).toString()) {
        pnlPopupEdit->hide();
        Q_EMIT delegate->closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
        return;
    }
    const int32_t record = RecordOfRow(FEditIndex.row());
    // The text is written through FGrid. If FGrid refuses it, the pop-up stays open with the
    // user's text.
    if (!FGrid.ControllerChangeCellText(record, FEditIndex.column(), S(text)))
        return;
    pnlPopupEdit->hide();
    edit->setText(text);
    // The grid already holds the new text, so the editor is closed without another commit.
    Q_EMIT delegate->closeEditor(edit, QAbstractItemDelegate::NoHint);
}

void TTDBGridFrame::PopupCancel()
{
    pnlPopupEdit->hide();
    // RevertModelCache discards whatever is in the line edit; the cell keeps its stored text.
    if (FEditor)
        Q_EMIT Site()->itemDelegate()->closeEditor(FEditor, QAbstractItemDelegate::RevertModelCache);
}
