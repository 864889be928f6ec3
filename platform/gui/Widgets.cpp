/*
 * Builds the widgets declared in Widgets.h from plain Qt parts. A push button follows an action
 * through a hidden TButtonLink child, which is found again by scanning the button's children. Item
 * groups make one button per item through the subclass's CreateButton. A grid's table view keeps
 * its columns in creation order and emits LayoutChanged whenever its model, a column caption, a
 * band index or a band changes. TGrid, connected to its current view, answers that signal with
 * Refresh, which feeds the header proxy and the band header. Bar items copy and trigger the action
 * they follow.
 */
#include "Widgets.h"

#include "ResourceStrings.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace gui {

// ---------------------------------------------------------------- action links

namespace {

// The link of a push button to its action: an unnamed child of the button.
class TButtonLink : public QObject {
public:
    // The link is a child of Button, so it dies with the button, and every connection made here
    // with the link as context ends when the link is deleted. follow runs once at once so the
    // button shows the action's state before any change signal.
    TButtonLink(QAbstractButton* Button, QAction* Action) : QObject(Button), FAction(Action)
    {
        auto follow = [Button, Action] {
            Button->setText(Action->text());
            Button->setToolTip(Action->toolTip());
            Button->setEnabled(Action->isEnabled());
        };
        follow();
        // Action is the sender, so this connection also ends when the action is destroyed. That
        // keeps the raw pointers that follow captures valid for as long as it can run.
        connect(Action, &QAction::changed, this, follow);
        // FAction is a QPointer, so a click after the action has been destroyed finds null and
        // does nothing.
        connect(Button, &QAbstractButton::clicked, this, [this] {
            if (FAction)
                FAction->trigger();
        });
    }
    QAction* Action() const { return FAction; }

private:
    QPointer<QAction> FAction;
};

// Returns the first TButtonLink among Object's direct children, or null. dynamic_cast is needed
// because TButtonLink has no Q_OBJECT, so qobject_cast cannot recognise it.
TButtonLink* LinkOf(const QObject* Object)
{
    for (QObject* child : Object->children())
        if (auto* link = dynamic_cast<TButtonLink*>(child))
            return link;
    return nullptr;
}

}  // namespace

void LinkButtonAction(QAbstractButton* Button, QAction* Action)
{
    // Deleting any earlier link first means one click never triggers two actions after relinking.
    // When there is no link, LinkOf gives null and the delete does nothing.
    delete LinkOf(Button);  // its connections go with it
    if (Action)
        new TButtonLink(Button, Action);
}

// Checked in this order, so a tool button answers with its default action even if it also carries
// a link. An object matching none of the three gives null.
QAction* LinkedAction(const QObject* Object)
{
    if (auto* toolButton = qobject_cast<const QToolButton*>(Object))
        return toolButton->defaultAction();
    if (auto* item = qobject_cast<const TBarItem*>(Object))
        return item->Action();
    TButtonLink* link = LinkOf(Object);
    return link ? link->Action() : nullptr;
}

// ---------------------------------------------------------------- groups

TItemGroupBox::TItemGroupBox(QWidget* Parent) : QGroupBox(Parent), FLayout(new QVBoxLayout(this)) {}

QStringList TItemGroupBox::Items() const
{
    QStringList items;
    for (QAbstractButton* button : FButtons)
        items << button->text();
    return items;
}

// Old buttons are deleted, which also takes them out of the layout, before the new ones are
// appended. FButtons index i is then item i of the latest list, and an empty list leaves an empty
// box.
void TItemGroupBox::SetItems(const QStringList& Items)
{
    qDeleteAll(FButtons);
    FButtons.clear();
    for (const QString& item : Items) {
        QAbstractButton* button = CreateButton();
        button->setText(item);
        FLayout->addWidget(button);
        FButtons << button;
    }
}

// Index must lie in 0..ItemCount()-1, here and in every Index-taking method of the groups.
QString TItemGroupBox::ItemCaption(int Index) const
{
    return FButtons.at(Index)->text();
}

void TItemGroupBox::SetItemCaption(int Index, const QString& Caption)
{
    FButtons.at(Index)->setText(Caption);
}

QAbstractButton* TItemGroupBox::ItemButton(int Index) const
{
    return FButtons.at(Index);
}

TRadioGroup::TRadioGroup(QWidget* Parent) : TItemGroupBox(Parent), FGroup(new QButtonGroup(this)) {}

QAbstractButton* TRadioGroup::CreateButton()
{
    // Joining the exclusive button group is what makes checking one radio button uncheck the
    // others.
    auto* button = new QRadioButton(this);
    FGroup->addButton(button);
    return button;
}

// Gives the first checked button's index, or -1 when none is checked, as right after SetItems.
int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemButton(i)->isChecked())
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int Index)
{
    if (Index >= 0 && Index < ItemCount()) {
        ItemButton(Index)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off around the
    // loop. Example: items A, B, C with B checked and Index -1. Exclusivity goes off, all three
    // are unchecked, exclusivity comes back on, and ItemIndex() then gives -1.
    FGroup->setExclusive(false);
    for (int i = 0; i < ItemCount(); ++i)
        ItemButton(i)->setChecked(false);
    FGroup->setExclusive(true);
}

TCheckGroup::TCheckGroup(QWidget* Parent) : TItemGroupBox(Parent) {}

QAbstractButton* TCheckGroup::CreateButton()
{
    return new QCheckBox(this);
}

bool TCheckGroup::ItemChecked(int Index) const
{
    return ItemButton(Index)->isChecked();
}

void TCheckGroup::SetItemChecked(int Index, bool Checked)
{
    ItemButton(Index)->setChecked(Checked);
}

// ---------------------------------------------------------------- labelled edit

TBoundLabel::TBoundLabel(QWidget* Parent) : QLabel(Parent)
{
    setObjectName(QStringLiteral("SubLabel"));
}

TLabeledEdit::TLabeledEdit(QWidget* Parent)
    : QWidget(Parent), FLabel(new TBoundLabel(this)), FEdit(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLabel);
    layout->addWidget(FEdit);
    FLabel->setBuddy(FEdit);
}

QString TLabeledEdit::Text() const
{
    return FEdit->text();
}

void TLabeledEdit::SetText(const QString& Text)
{
    FEdit->setText(Text);
}

// ---------------------------------------------------------------- panel

TPanel::TPanel(QWidget* Parent) : QFrame(Parent), FCaption(new QLabel(this))
{
    setFrameShape(QFrame::Panel);
    FCaption->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FCaption);
    FCaption->lower();
}

QString TPanel::Caption() const
{
    return FCaption->text();
}

void TPanel::SetCaption(const QString& Caption)
{
    FCaption->setText(Caption);
}

// ---------------------------------------------------------------- check-box list

TCheckListBox::TCheckListBox(QWidget* Parent) : QFrame(Parent), FList(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FList);
}

void TCheckListBox::AddItem(const QString& Text, bool Checked)
{
    auto* item = new QListWidgetItem(Text, FList);
    // QListWidget items are not user-checkable by default. The flag lets the user toggle the box,
    // and setting a check state makes the box appear.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

int TCheckListBox::ItemCount() const
{
    return FList->count();
}

QString TCheckListBox::ItemText(int Index) const
{
    return FList->item(Index)->text();
}

void TCheckListBox::SetItemText(int Index, const QString& Text)
{
    FList->item(Index)->setText(Text);
}

bool TCheckListBox::ItemChecked(int Index) const
{
    // A partially checked item counts as unchecked.
    return FList->item(Index)->checkState() == Qt::Checked;
}

// ---------------------------------------------------------------- grid

TGridColumn::TGridColumn(TGridTableView* View) : QObject(View)
{
    View->FColumns << this;
}

TGridColumn::~TGridColumn()
{
    // Keeps Column() and ColumnCount() from ever reaching a deleted column. Removal emits no
    // LayoutChanged, so a grid's captions stay as they were until its next Refresh.
    View()->FColumns.removeOne(this);
}

void TGridColumn::SetCaption(const QString& Caption)
{
    FCaption = Caption;
    // Each setter emits the view's LayoutChanged, which a TGrid showing this view answers with
    // Refresh, so its headers update at once.
    Q_EMIT View()->LayoutChanged();
}

void TGridColumn::SetBandIndex(int Index)
{
    FBandIndex = Index;
    Q_EMIT View()->LayoutChanged();
}

TGridTableView* TGridColumn::View() const
{
    // Relies on the parent set in the constructor being the view; the column must not be
    // reparented elsewhere.
    return static_cast<TGridTableView*>(parent());
}

TGridTableView::TGridTableView(QObject* Owner) : QObject(Owner) {}

TGridTableView::~TGridTableView()
{
    // The columns leave the list as they go; free them while it still exists.
    QList<TGridColumn*> columns = std::exchange(FColumns, {});
    // Exchange empties FColumns first, so each column's removeOne finds nothing and the loop runs
    // over a local list that nobody changes.
    qDeleteAll(columns);
}

void TGridTableView::SetModel(QAbstractItemModel* Model)
{
    // FModel is a QPointer, so a model deleted elsewhere reads back as null, and the next Refresh
    // then shows no model.
    FModel = Model;
    Q_EMIT LayoutChanged();
}

TGridBandedTableView::TGridBandedTableView(QObject* Owner) : TGridTableView(Owner) {}

void TGridBandedTableView::AddBand(const QString& Caption)
{
    FBands << Caption;
    Q_EMIT LayoutChanged();
}

void TGridBandedTableView::SetBandCaption(int Index, const QString& Caption)
{
    // Index must name an existing band, 0..BandCount()-1.
    FBands[Index] = Caption;
    Q_EMIT LayoutChanged();
}

// The grid's model as the table shows it: the data as it is, the column
// captions from the grid's view.
class THeaderModel : public QIdentityProxyModel {
public:
    explicit THeaderModel(TGrid* Grid) : QIdentityProxyModel(Grid), FGrid(Grid) {}
    // Only horizontal display text is replaced. The vertical header and all other roles come from
    // the source model unchanged.
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
            return FGrid->HeaderCaption(Section);
        return QIdentityProxyModel::headerData(Section, Orientation, Role);
    }
    // Asks the table to reread every horizontal caption. std::max keeps the range valid without
    // columns: 3 columns signal 0..2, and 0 columns signal 0..0.
    void CaptionsChanged() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }

private:
    TGrid* FGrid;
};

// The band header's model: no rows, one column per band.
class TBandModel : public QAbstractTableModel {
public:
    explicit TBandModel(QObject* Owner) : QAbstractTableModel(Owner) {}
    int rowCount(const QModelIndex&) const override { return 0; }
    int columnCount(const QModelIndex&) const override { return static_cast<int>(FCaptions.size()); }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < FCaptions.size())
            return FCaptions.at(Section);
        return {};
    }
    void SetCaptions(const QStringList& Captions)
    {
        // A reset rather than headerDataChanged, because the band count can change and the header
        // must reread how many sections it has.
        beginResetModel();
        FCaptions = Captions;
        endResetModel();
    }

private:
    QStringList FCaptions;
};

namespace {

// The grid's table: paints the no-data text over an empty model.
class TGridSite : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // The table paints first and the text goes on top of it, on the viewport. This happens only
    // when there is no model or its top level has no rows.
    void paintEvent(QPaintEvent* Event) override
    {
        QTableView::paintEvent(Event);
        if (model() && model()->rowCount() > 0)
            return;
        QPainter painter(viewport());
        painter.drawText(viewport()->rect(), Qt::AlignCenter, TGrid::NoDataText());
    }
};

}  // namespace

// The band header is a separate header above the table, and Refresh decides whether it is shown.
// The table shows the header proxy, never the raw model, so its captions come from the view.
TGrid::TGrid(QWidget* Parent)
    : QFrame(Parent),
      FSite(new TGridSite(this)),
      FBandHeader(new QHeaderView(Qt::Horizontal, this)),
      FHeaderModel(new THeaderModel(this)),
      FBandModel(new TBandModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FBandHeader);
    layout->addWidget(FSite);
    FBandHeader->setModel(FBandModel);
    FBandHeader->hide();
    FSite->setModel(FHeaderModel);
}

void TGrid::SetView(TGridTableView* View)
{
    // Drops every connection from the old view to this grid, so the old view's later layout
    // changes no longer refresh it.
    if (FView)
        disconnect(FView, nullptr, this, nullptr);
    FView = View;
    if (View)
        connect(View, &TGridTableView::LayoutChanged, this, &TGrid::Refresh);
    // Runs at once so the grid shows the new view, or no model and no bands for a null view.
    Refresh();
}

QString TGrid::HeaderCaption(int Index) const
{
    // A model column without a matching view column gets an empty caption. With 5 model columns
    // and 3 view columns, sections 3 and 4 show blank.
    if (!FView || Index < 0 || Index >= FView->ColumnCount())
        return {};
    return FView->Column(Index)->Caption();
}

QString TGrid::NoDataText()
{
    return QString::fromStdString(ResourceString("scxGridNoDataInfoText"));
}

void TGrid::Refresh()
{
    QAbstractItemModel* model = FView ? FView->Model() : nullptr;
    // Setting a source resets the proxy and with it the table's selection and scroll position, so
    // this is done only when the model really changed.
    if (FHeaderModel->sourceModel() != model)
        FHeaderModel->setSourceModel(model);
    FHeaderModel->CaptionsChanged();
    // Null for a plain table view or no view, which leaves the band list empty and hides the band
    // header.
    auto* banded = qobject_cast<TGridBandedTableView*>(FView.data());
    QStringList bands;
    for (int i = 0; banded && i < banded->BandCount(); ++i)
        bands << banded->BandCaption(i);
    FBandModel->SetCaptions(bands);
    FBandHeader->setVisible(banded != nullptr);
    // Each band is as wide as its columns' table sections at this moment. Example: columns 0 and 1
    // in band 0 at 100 and 80 pixels and column 2 in band 1 at 120 give bands of 180 and 120. A
    // column whose BandIndex names no band widens none.
    for (int band = 0; banded && band < banded->BandCount(); ++band) {
        int width = 0;
        for (int column = 0; column < banded->ColumnCount(); ++column)
            if (banded->Column(column)->BandIndex() == band)
                width += FSite->horizontalHeader()->sectionSize(column);
        FBandHeader->resizeSection(band, width);
    }
}

// ---------------------------------------------------------------- bars

TBarManager::TBarManager(QObject* Owner) : QObject(Owner) {}

void TBarManager::AddBar(QWidget* Bar)
{
    // Held as QPointer, so a bar destroyed later stays in the list as null and is still counted by
    // BarCount.
    FBars << Bar;
}

TBarItem::TBarItem(QObject* Owner) : QAction(Owner)
{
    // Triggering the item triggers the action it follows. With none, only the item's own triggered
    // signal goes out.
    connect(this, &QAction::triggered, this, [this] {
        if (FAction)
            FAction->trigger();
    });
}

void TBarItem::SetAction(QAction* Action)
{
    // Only the change connection to the previous action is cut, and disconnecting an empty
    // connection does nothing. A null Action keeps the text, tool tip and enabled state last
    // copied.
    disconnect(FChanged);
    FAction = Action;
    if (!Action)
        return;
    FChanged = connect(Action, &QAction::changed, this, &TBarItem::Follow);
    Follow();
}

void TBarItem::Follow()
{
    if (!FAction)
        return;
    setText(FAction->text());
    setToolTip(FAction->toolTip());
    setEnabled(FAction->isEnabled());
}

}  // namespace gui
