/*
 * Builds and runs the selection dialog: a description panel, a collapsible filter panel of check
 * or radio buttons with optional typed editors, the data grid with a tree view for grouped rows,
 * and an Ok/Cancel bar, stacked in one vertical layout. The form does not own its data: the
 * selection component attaches itself, copies its settings onto the form's public fields, and the
 * form calls back into it (SetActive, ApplyColumns) when a filter button or editor changes a
 * filter. Mouse, key and focus events of the grid, header, tree and group panel, and resizes of
 * the button bar, all pass through one eventFilter, which drives the check column, the popup menus
 * and modal Ok. Modal use goes through ShowModal, which runs the dialog through a replaceable
 * runner and keeps the wobMr result set by the buttons, Enter, a double click or closing.
 */
#include "un_wobSelectionForm.h"

#include "DataSet.h"
#include "DateField.h"
#include "DateUtils.h"
#include "Fields.h"
#include "GuiText.h"
#include "kelTranslator.h"
#include "MessageSeam.h"
#include "SlotGuard.h"
#include "SysUtils.h"
#include "un_wobColumnFilter.h"
#include "un_wobDBGrid.h"
#include "un_wobGridGrouping.h"
#include "un_wobHtml.h"
#include "un_wobSelectionLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>
#include <map>

namespace {

TwobDialogRunner& DialogRunner()
{
    // One runner for the whole program, default-made on first use; until SetSelectionDialogRunner
    // sets one, RunDialog falls back to exec.
    static TwobDialogRunner runner;
    return runner;
}

int RunDialog(QDialog* Dialog)
{
    // A set runner replaces the dialog's own event loop and its return passes through unchanged;
    // otherwise exec's Accepted maps to wobMrOk and anything else to wobMrCancel. ShowModal and
    // ShowValueFilter both run their dialogs here.
    if (DialogRunner())
        return DialogRunner()(Dialog);
    return Dialog->exec() == QDialog::Accepted ? wobMrOk : wobMrCancel;
}

// The check column shows a check box for "T" and an empty one otherwise.
class TCheckColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        // The base option is filled first so colours and selection state stay as usual; only the
        // check indicator is added.
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->features |= QStyleOptionViewItem::HasCheckIndicator;
        // Only the exact text "T" ticks the box; "F", empty or any other value shows it unticked.
        Option->checkState = Index.data(Qt::EditRole).toString() == QLatin1String("T") ? Qt::Checked : Qt::Unchecked;
        // The raw field text is cleared so it is not drawn beside the box.
        Option->text.clear();
    }
};

// Drops the characters an editor does not take; Enter applies the value.
class TEditorKeyFilter : public QObject {
public:
    // MakeEditor makes the editor this filter's parent, so the filter goes with it; Apply writes
    // the editor's value into its filter.
    TEditorKeyFilter(QObject* Parent, TwobFilterEditorKind Kind, std::function<void()> Apply)
        : QObject(Parent), FKind(Kind), FApply(std::move(Apply))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter or Return applies the value and the key is eaten, so the editor never sees it.
            gui::Guarded(FApply)();
            return true;
        }
        const QString text = key->text();
        // Keys without printable text, such as arrows, Backspace or Delete, reach the editor
        // unchanged.
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;  // navigation, deletion and the like
        // A printable key is dropped as soon as one of its characters is refused for this editor
        // kind; otherwise it passes on.
        for (char32_t c : text.toUcs4())
            if (!FilterEditorKeyAllowed(FKind, c))
                return true;
        return false;
    }

private:
    TwobFilterEditorKind FKind;
    std::function<void()> FApply;
};

Qt::Alignment ToQtAlignment(TwobAlignment Value)
{
    switch (Value) {
    case TwobAlignment::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TwobAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TwobAlignment::taCenter:
        return Qt::AlignCenter;
    }
    // Any value outside the three cases falls back to left alignment.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Cells of one column aligned as its definition says.
class TAlignedDelegate : public QStyledItemDelegate {
public:
    TAlignedDelegate(QObject* Parent, Qt::Alignment Alignment) : QStyledItemDelegate(Parent), FAlignment(Alignment) {}
    // The alignment is kept so CellAlignmentOf can read it back from the view's delegate.
    Qt::Alignment Alignment() const { return FAlignment; }

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        // Only the alignment changes; the rest of the option comes from the base delegate.
        Option->displayAlignment = FAlignment;
    }

private:
    Qt::Alignment FAlignment;
};

int TextWidth(const QWidget* Widget, const std::string& Text)
{
    // Pixel width of Text in the widget's current font, used as a filter caption's width in the
    // layout.
    return Widget->fontMetrics().horizontalAdvance(QtStr(Text));
}

}  // namespace

// The grid's header with an alignment per section.
class TAlignedHeader : public QHeaderView {
public:
    explicit TAlignedHeader(QWidget* Parent) : QHeaderView(Qt::Horizontal, Parent) {}
    // Keyed by logical section index; sections with no entry keep the style's default alignment.
    std::map<int, Qt::Alignment> Alignments;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* Option, int LogicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(Option, LogicalIndex);
        if (auto it = Alignments.find(LogicalIndex); it != Alignments.end())
            Option->textAlignment = it->second;
    }
};

void SetSelectionDialogRunner(TwobDialogRunner Runner)
{
    // Every later RunDialog call, in any form, uses the new runner; an empty runner brings back
    // exec.
    DialogRunner() = std::move(Runner);
}

QWidget* TwobSelectionFormFilterRecord::Control() const
{
    // BuildFilterControls sets exactly one of the two buttons for each record, so this is the
    // filter's button either way.
    return RadioButton ? static_cast<QWidget*>(RadioButton) : static_cast<QWidget*>(CheckBox);
}

// ---------------------------------------------------------------- making the form

TwobSelectionForm::TwobSelectionForm(QWidget* Parent)
    : QDialog(Parent), FValueFilter(std::make_unique<TwobColumnValueFilter>())
{
    setObjectName("wobSelectionForm");
    // The zero-spacing vertical layout stacks, top to bottom, the description, the filter panel,
    // the grid (the only part that stretches) and the button bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlDescription = new TwobHtmlPanel(this);
    pnlDescription->setObjectName("pnlDescription");
    // Hidden until PrepareForm hands the selection's description to it.
    pnlDescription->hide();
    layout->addWidget(pnlDescription);

    // The filter panel holds a caption row (text plus the toggle button) and pnlGroupBox;
    // pnlGroupBox gets no layout, since LayoutFilterPanel places its group boxes by hand.
    pnlFilter = new QFrame(this);
    pnlFilter->setObjectName("pnlFilter");
    pnlFilter->setFrameShape(QFrame::StyledPanel);
    auto* filterLayout = new QVBoxLayout(pnlFilter);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    filterLayout->setSpacing(0);
    pnlFilterCaption = new QWidget(pnlFilter);
    pnlFilterCaption->setObjectName("pnlFilterCaption");
    // Auto-fill lets UpdateFilterCaption colour the caption row through its palette's Window
    // colour.
    pnlFilterCaption->setAutoFillBackground(true);
    auto* captionLayout = new QHBoxLayout(pnlFilterCaption);
    captionLayout->setContentsMargins(4, 0, 0, 0);
    lblFilterText = new QLabel(pnlFilterCaption);
    lblFilterText->setObjectName("lblFilterText");
    captionLayout->addWidget(lblFilterText, 1);
    btnShowFilter = new QToolButton(pnlFilterCaption);
    btnShowFilter->setObjectName("btnShowFilter");
    captionLayout->addWidget(btnShowFilter);
    filterLayout->addWidget(pnlFilterCaption);
    pnlGroupBox = new QWidget(pnlFilter);
    pnlGroupBox->setObjectName("pnlGroupBox");
    filterLayout->addWidget(pnlGroupBox, 1);
    layout->addWidget(pnlFilter);

    grdSelectionGrid = new TwobDBGrid(this);
    grdSelectionGrid->setObjectName("grdSelectionGrid");
    layout->addWidget(grdSelectionGrid, 1);
    // Grouped rows show in a tree in the grid's place, under its group panel.
    FGrouping = new TwobGroupingProxyModel(this);
    // The proxy groups the grid's own model, so the tree and the table show the same records and
    // tree rows map back to table rows.
    FGrouping->setSourceModel(grdSelectionGrid->Model());
    FGroupedView = new QTreeView(grdSelectionGrid);
    FGroupedView->setModel(FGrouping);
    FGroupedView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGroupedView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGroupedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGroupedView->hide();
    // Placed inside the grid's layout, under its group panel; it stays hidden until grouping swaps
    // it for the table.
    grdSelectionGrid->layout()->addWidget(FGroupedView);
    // The groups are made anew whenever the records change (a filter click):
    // they open again with their rows spanned.
    gui::GuardedConnect(FGrouping, &QAbstractItemModel::modelReset, this, [this] {
        if (!FGrouping->Grouped())
            return;
        FGroupedView->expandAll();
        SpanGroupRows(QModelIndex());
    });

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName("pnlButtons");
    // The bar has a fixed 40 pixel height and no layout; PlaceButtons positions the buttons, and
    // the event filter calls it again on each resize of the bar.
    pnlButtons->setFixedHeight(40);
    btnOk = new QPushButton(QStringLiteral("&Ok"), pnlButtons);
    btnOk->setObjectName("btnOk");
    btnCancel = new QPushButton(QStringLiteral("&Annuleren"), pnlButtons);
    btnCancel->setObjectName("btnCancel");
    for (QPushButton* button : {btnOk, btnCancel}) {
        // Not auto-default, so Enter is not taken by a focused button; keyPressEvent turns Enter
        // into Ok in modal use.
        button->setAutoDefault(false);
        button->resize(75, 25);
    }
    layout->addWidget(pnlButtons);
    pnlButtons->installEventFilter(this);

    // The actions must exist before UpdateActions walks their enable rules.
    BuildActions();
    UpdateActions();

    gui::GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // The grid's current-row changes reach the selection component only through OnNodeChange,
    // which can be detached or cleared at any time.
    gui::GuardedConnect(grdSelectionGrid->Model(), &TDataSetModel::CurrentRowChanged, this, [this] {
        if (OnNodeChange)
            OnNodeChange();
    });
    // A selection made in the tree is copied into the table, which is where the selected values
    // are read.
    gui::GuardedConnect(FGroupedView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                        [this] { MirrorGroupedSelection(); });
    QTableView* view = grdSelectionGrid->View();
    // The aligned header replaces the table's default one so SetColumnAlignment can align each
    // section's caption.
    FHeader = new TAlignedHeader(view);
    FHeader->setHighlightSections(false);
    FHeader->setSectionsClickable(true);
    view->setHorizontalHeader(FHeader);
    // One form-level eventFilter sees presses on the table and tree viewports and on the header,
    // and focus and keys on the table itself.
    view->viewport()->installEventFilter(this);
    view->horizontalHeader()->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    FGroupedView->viewport()->installEventFilter(this);
    // The grid's group panel is the first widget of its layout.
    FGroupPanel = grdSelectionGrid->layout()->itemAt(0)->widget();
    // The grid may have no widget in that place, so the filter is installed only when one is
    // found.
    if (FGroupPanel)
        FGroupPanel->installEventFilter(this);
    // A default size; AttachSelection may replace it with the selection's FormSettings.
    resize(500, 600);
}

TwobSelectionForm::~TwobSelectionForm()
{
    // FormDestroy: the panel closes, the filter controls go, the selection is left.
    FFilterOpen = false;
    FreeFilterControls();
    // The value filter lets go of any dataset before the form and the filter object it owns go
    // away.
    FValueFilter->Attach(nullptr);
    FSelection = nullptr;
}

void TwobSelectionForm::BuildActions()
{
    // The form's actions: name, caption, shortcut, handler, enable rule (none:
    // always enabled; the column actions follow the popup's place instead).
    struct ActionRow {
        QAction** Action;
        const char* Name;
        const char* Caption;
        const char* ShortCut;
        std::function<void()> Handler;
        std::function<bool()> Enabled;
    };
    // Shared rule for the ungroup, collapse and expand actions: enabled only while the proxy is
    // grouped.
    const auto grouped = [this] { return FGrouping->Grouped(); };
    const ActionRow rows[] = {
        {&actShowHideFilter, "actShowHideFilter", "---", "F6",
         [this] {
             if (OnFilterButton)
                 OnFilterButton();
         },
         nullptr},
        {&actOk, "actOk", "&Ok", "", [this] { ActOk(); }, nullptr},
        {&actCancel, "actCancel", "&Cancel", "", [this] { ActCancel(); }, nullptr},
        {&actGroepeerPaneel, "actGroepeerPaneel", "Groepeer paneel", "",
         [this] {
             grdSelectionGrid->SetShowGroupPanel(!grdSelectionGrid->ShowGroupPanel());
             actGroepeerPaneel->setChecked(grdSelectionGrid->ShowGroupPanel());
         },
         nullptr},
        {&actVeldkiezer, "actVeldkiezer", "Veldkiezer", "", [this] { ShowColumnChooser(); }, nullptr},
        {&actGroeperen, "actGroeperen", "Groeperen op deze kolom", "", [this] { GroupColumn(); }, nullptr},
        {&actGroeperenopheffen, "actGroeperenopheffen", "Groeperen opheffen", "", [this] { Ungroup(); }, grouped},
        {&actInklappen, "actInklappen", "Volledig inklappen", "", [this] { FGroupedView->collapseAll(); }, grouped},
        {&actUitklappen, "actUitklappen", "Volledig uitklappen", "", [this] { FGroupedView->expandAll(); }, grouped},
        {&actUitgebreidFilter, "actUitgebreidFilter", "Uitgebreid filter...", "", [this] { ShowValueFilter(); },
         nullptr},
        {&actOplopendSorteren, "actOplopendSorteren", "Oplopend sorteren", "", [this] { SortColumn(false); },
         nullptr},
        {&actAflopendSorteren, "actAflopendSorteren", "Aflopend sorteren", "", [this] { SortColumn(true); },
         nullptr},
    };
    for (const ActionRow& row : rows) {
        // Each action is parented and added to the form, so its shortcut works in the form's
        // window; a shortcut is set only for non-empty text, in this table only F6, which
        // PrepareForm then replaces with FilterShortCut.
        auto* action = new QAction(QString::fromUtf8(row.Caption), this);
        action->setObjectName(row.Name);
        if (*row.ShortCut)
            action->setShortcut(QKeySequence(QString::fromUtf8(row.ShortCut)));
        addAction(action);
        gui::GuardedConnect(action, &QAction::triggered, this, row.Handler);
        // Only rows with a rule are recorded; UpdateActions re-evaluates those, so the other
        // actions keep whatever enabled state PopupFor last gave them.
        if (row.Enabled)
            FEnableRules.emplace_back(action, row.Enabled);
        *row.Action = action;
    }
    // Checkable, so the action mirrors whether the grid's group panel is shown.
    actGroepeerPaneel->setCheckable(true);
    // The caption's tool button runs actShowHideFilter, which calls OnFilterButton when it is set.
    btnShowFilter->setDefaultAction(actShowHideFilter);

    mnSelection = new QMenu(this);
    mnSelection->setObjectName("mnSelection");
    // mnSelection's single item forwards to actGroepeerPaneel and carries its own Ctrl+Alt+G
    // shortcut.
    mniShowgrouppanel = mnSelection->addAction(QStringLiteral("Show/Hide Group Panel"));
    mniShowgrouppanel->setObjectName("mniShowgrouppanel");
    mniShowgrouppanel->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+G")));
    gui::GuardedConnect(mniShowgrouppanel, &QAction::triggered, this, [this] { actGroepeerPaneel->trigger(); });

    pmuGridOpties = new QMenu(this);
    pmuGridOpties->setObjectName("pmuGridOpties");
    pmuGridOpties->addAction(actOplopendSorteren);
    pmuGridOpties->addAction(actAflopendSorteren);
    pmuGridOpties->addSeparator();
    pmuGridOpties->addAction(actGroeperen);
    pmuGridOpties->addAction(actGroeperenopheffen);
    pmuGridOpties->addAction(actGroepeerPaneel);
    pmuGridOpties->addSeparator();
    // The menu gets a new action with a copy of actVeldkiezer's text that triggers it, not the
    // action itself; Uitgebreidfilter1 below works the same way, which is why PopupFor sets both
    // texts.
    mniVeldkiezer = pmuGridOpties->addAction(actVeldkiezer->text());
    mniVeldkiezer->setObjectName("mniVeldkiezer");
    gui::GuardedConnect(mniVeldkiezer, &QAction::triggered, this, [this] { actVeldkiezer->trigger(); });
    pmuGridOpties->addSeparator();
    pmuGridOpties->addAction(actInklappen);
    pmuGridOpties->addAction(actUitklappen);
    pmuGridOpties->addSeparator();
    Uitgebreidfilter1 = pmuGridOpties->addAction(actUitgebreidFilter->text());
    Uitgebreidfilter1->setObjectName("Uitgebreidfilter1");
    gui::GuardedConnect(Uitgebreidfilter1, &QAction::triggered, this, [this] { actUitgebreidFilter->trigger(); });
}

// ---------------------------------------------------------------- the selection

void TwobSelectionForm::AttachSelection(TwobSelection* Selection)
{
    FSelection = Selection;
    // Embedded, the form keeps the size its host gives it.
    if (isWindow())
        Selection->FormSettings.AssignTo(this);
    // The caption row's height comes from the selection, and the buttons are placed again for the
    // selection's alignment setting.
    pnlFilterCaption->setFixedHeight(Selection->FilterCaptionHeight);
    PlaceButtons();
}

void TwobSelectionForm::DetachSelection()
{
    // Both callbacks and the pointer are dropped, so later signals from the form call nothing in
    // the component and the methods that test FSelection return early.
    OnFilterButton = nullptr;
    OnNodeChange = nullptr;
    FSelection = nullptr;
}

void TwobSelectionForm::PlaceButtons()
{
    // Without a selection the buttons are centred.
    const TwobSelectionOkCancelButtonHorizontalAlign align =
        FSelection ? FSelection->OkCancelButtonHorizontalAlign : TwobSelectionOkCancelButtonHorizontalAlign::bhaCenter;
    const TwobButtonLefts lefts = PlaceOkCancel(align, pnlButtons->width(), btnOk->width(), btnCancel->width());
    // The buttons are centred vertically: a 40 pixel bar with 25 pixel buttons gives a top of 7.
    const int top = (pnlButtons->height() - btnOk->height()) / 2;
    btnOk->move(lefts.Ok, top);
    btnCancel->move(lefts.Cancel, top);
}

// ---------------------------------------------------------------- filter panel

void TwobSelectionForm::FreeFilterControls()
{
    // Each record's editor and button go before the group boxes that parent them, so deleting a
    // box does not reach them again.
    for (const TwobSelectionFormFilterRecord& record : FRecords) {
        delete record.Editor;
        delete record.Control();
    }
    FRecords.clear();
    for (const auto& [name, box] : FGroupBoxes)
        delete box;
    FGroupBoxes.clear();
}

QGroupBox* TwobSelectionForm::GroupBoxOf(const std::string& GroupName) const
{
    // A linear search by name; the first match wins and null means no such box.
    for (const auto& [name, box] : FGroupBoxes)
        if (name == GroupName)
            return box;
    return nullptr;
}

void TwobSelectionForm::BuildFilterControls()
{
    // Old controls go first, so a rebuild never leaves the previous ones behind.
    FreeFilterControls();
    if (!FSelection)
        return;
    const TwobSelectionFilterGroups& groups = *FSelection->FilterGroups();
    const TwobSelectionFilters& filters = *FSelection->Filter();
    for (int32_t g = 0; g < groups.Count(); ++g) {
        // One box per group, in group order; each starts hidden and shows once a visible filter is
        // put in it.
        const TwobSelectionFilterGroup* group = groups.Items(g);
        auto* box = new QGroupBox(QtStr(group->GroupName()), pnlGroupBox);
        box->hide();
        FGroupBoxes.emplace_back(group->GroupName(), box);
        for (int32_t f = 0; f < filters.Count(); ++f) {
            TwobSelectionFilter* filter = filters.Items(f);
            // A filter belongs to a group by equal name and gets a control only when Visible.
            if (filter->FilterGroup != group->GroupName() || !filter->Visible)
                continue;
            TwobSelectionFormFilterRecord record;
            record.Filter = filter;
            record.GroupBox = box;
            QAbstractButton* button;
            // Check groups get check boxes; every other filter type gets radio buttons.
            if (group->FilterType == TwobSelectionFilterType::ftCheck) {
                record.CheckBox = new QCheckBox(QtStr(filter->DisplayName), box);
                button = record.CheckBox;
            } else {
                record.RadioButton = new QRadioButton(QtStr(filter->DisplayName), box);
                button = record.RadioButton;
            }
            // The button starts in the filter's current on state.
            button->setChecked(filter->TurnedOn());
            // A click passes the button and its new state; FilterToggle finds the filter by the
            // button's text.
            gui::GuardedConnect(button, &QAbstractButton::clicked, this,
                                [this, button](bool checked) { FilterToggle(button, checked); });
            box->show();
            // Only custom filters get an editor, and MakeEditor may still return none.
            if (filter->CustomFilter)
                record.Editor = MakeEditor(filter, box);
            FRecords.push_back(record);
        }
    }
    // Layout runs before the panel opens or closes, so LayoutFilterPanel has already dropped the
    // boxes left empty.
    LayoutFilterPanel();
    if (FSelection->HideFilterOnShow)
        HideFilterPanel();
    else
        ShowFilterPanel();
}

QWidget* TwobSelectionForm::MakeEditor(TwobSelectionFilter* Filter, QGroupBox* Box)
{
    // The filter's custom type picks the editor kind; fekNone means the filter gets no editor.
    const TwobFilterEditorKind kind = FilterEditorKind(Filter->CustomFilterType());
    QWidget* editor = nullptr;
    QWidget* typed = nullptr;  // the widget keys go to
    switch (kind) {
    case TwobFilterEditorKind::fekNone:
        return nullptr;
    case TwobFilterEditorKind::fekText: {
        auto* edit = new QLineEdit(Box);
        edit->setText(QtStr(Filter->CustomFilterValue.AsString()));
        // A text editor applies on each change only for a live filter; otherwise Enter, through
        // the key filter, applies it.
        gui::GuardedConnect(edit, &QLineEdit::textChanged, this, [this, edit, Filter] {
            if (Filter->CustomFilterLive)
                ApplyCustomValue(edit, Filter);
        });
        editor = typed = edit;
        break;
    }
    case TwobFilterEditorKind::fekInteger: {
        // The lowest value shows as empty: no condition.
        auto* spin = new QSpinBox(Box);
        // INT_MIN is both the range floor and the start, so the blank special text shows and
        // ApplyCustomValue reads it as no value.
        spin->setRange(INT_MIN, INT_MAX);
        spin->setSpecialValueText(QStringLiteral(" "));
        spin->setValue(INT_MIN);
        // A value chosen with the arrows (the calculator's choice) always
        // applies; typed text only for a live filter.
        spin->setKeyboardTracking(false);
        gui::GuardedConnect(spin, &QSpinBox::valueChanged, this,
                            [this, spin, Filter] { ApplyCustomValue(spin, Filter); });
        // The spin box's inner line edit takes the keys; editing its text applies at once only for
        // a live filter.
        typed = spin->findChild<QLineEdit*>();
        gui::GuardedConnect(static_cast<QLineEdit*>(typed), &QLineEdit::textEdited, this, [this, spin, Filter] {
            if (Filter->CustomFilterLive)
                ApplyCustomValue(spin, Filter);
        });
        editor = spin;
        break;
    }
    case TwobFilterEditorKind::fekFloat: {
        auto* spin = new QDoubleSpinBox(Box);
        // The float editor starts at its minimum, shown as the blank special text, and unlike the
        // integer editor applies on valueChanged only for a live filter.
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(4);
        spin->setSpecialValueText(QStringLiteral(" "));
        spin->setValue(spin->minimum());
        spin->setKeyboardTracking(false);
        gui::GuardedConnect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin, Filter] {
            if (Filter->CustomFilterLive)
                ApplyCustomValue(spin, Filter);
        });
        editor = spin;
        typed = spin->findChild<QLineEdit*>();
        break;
    }
    case TwobFilterEditorKind::fekDate:
    case TwobFilterEditorKind::fekDateTime: {
        // Empty (no condition) until a date is typed or chosen; the value
        // applies when the clerk leaves the field, presses Enter or picks a day.
        auto* date = new gui::TDateField(Box);
        date->SetDisplayFormat(kind == TwobFilterEditorKind::fekDate ? QStringLiteral("dd-MM-yyyy")
                                                                      : QStringLiteral("dd-MM-yyyy HH:mm:ss"));
        // A stored date-time is split and put back into the field to the second; any other stored
        // kind leaves the field empty.
        if (Filter->CustomFilterValue.Kind() == db::TVarKind::DateTime) {
            int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, ms = 0;
            const rtl::TDateTime stamp = Filter->CustomFilterValue.AsDateTime();
            rtl::DecodeDate(stamp, y, m, d);
            rtl::DecodeTime(stamp, hh, mm, ss, ms);
            date->SetDateTime(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
        }
        // The field's Edited signal applies the value whether the filter is live or not.
        gui::GuardedConnect(date, &gui::TDateField::Edited, this, [this, date, Filter] { ApplyCustomValue(date, Filter); });
        editor = date;
        typed = date->LineEdit();
        break;
    }
    case TwobFilterEditorKind::fekTime: {
        auto* time = new QTimeEdit(Box);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        // The time editor applies on each change only for a live filter.
        gui::GuardedConnect(time, &QTimeEdit::timeChanged, this, [this, time, Filter] {
            if (Filter->CustomFilterLive)
                ApplyCustomValue(time, Filter);
        });
        editor = typed = time;
        break;
    }
    }
    // The editor is named "edt" followed by the filter's DisplayName.
    editor->setObjectName(QtStr("edt" + Filter->DisplayName));
    // The key filter goes on the widget that receives typing when there is one, else on the editor
    // itself; each filter is a child of the editor and is deleted with it.
    QObject* keys = typed ? static_cast<QObject*>(typed) : editor;
    keys->installEventFilter(
        new TEditorKeyFilter(editor, kind, [this, editor, Filter] { ApplyCustomValue(editor, Filter); }));
    // When typing goes to an inner widget, the outer editor gets a second filter, so Enter on
    // either applies.
    if (typed != editor)
        editor->installEventFilter(
            new TEditorKeyFilter(editor, kind, [this, editor, Filter] { ApplyCustomValue(editor, Filter); }));
    return editor;
}

void TwobSelectionForm::ApplyCustomValue(QWidget* Editor, TwobSelectionFilter* Filter)
{
    // A typed date that is no date is refused (the field says so) before the
    // filter changes.
    std::optional<QDateTime> typedDate;
    // Only the date field fills typedDate; other editors leave it empty and fall to the cases
    // below.
    if (auto* date = qobject_cast<gui::TDateField*>(Editor))
        typedDate = date->DateTime();
    try {
        if (typedDate) {
            // An empty field is no condition.
            if (typedDate->isValid()) {
                const QDate d = typedDate->date();
                const QTime t = typedDate->time();
                // Date and time are encoded separately and added, with milliseconds set to 0.
                Filter->CustomFilterValue = db::Variant::FromDateTime(rtl::EncodeDate(d.year(), d.month(), d.day()) +
                                                                      rtl::EncodeTime(t.hour(), t.minute(), t.second(), 0));
            } else {
                // An invalid or empty date clears the condition with an empty Variant.
                Filter->CustomFilterValue = db::Variant();
            }
        } else if (auto* time = qobject_cast<QTimeEdit*>(Editor)) {
            // QTimeEdit is tested before QAbstractSpinBox because it is one; the time becomes a
            // date-time with no date part.
            const QTime t = time->time();
            Filter->CustomFilterValue = db::Variant::FromDateTime(rtl::EncodeTime(t.hour(), t.minute(), t.second(), 0));
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(Editor)) {
            // The special value (the lowest) is no value.
            const QString text = spin->specialValueText() == spin->text() ? QString() : spin->text();
            // The value is kept as trimmed text, not as a number: a spin box showing 42 stores the
            // string "42", and the special text stores an empty string.
            Filter->CustomFilterValue = db::Variant(StdStr(text.trimmed()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(Editor)) {
            // Line edit text is stored untrimmed.
            Filter->CustomFilterValue = db::Variant(StdStr(edit->text()));
        }
        // Reactivate reopens the records with the new value; a std::exception there becomes a
        // warning, and the new value stays in the filter.
        Reactivate();
    } catch (const std::exception&) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning, "Error trying to reactivate the filter.");
    }
}

void TwobSelectionForm::Reactivate()
{
    if (!FSelection)
        return;
    // Off then on reopens the records so the changed filters take effect.
    FSelection->SetActive(false);
    FSelection->SetActive(true);
    // The query made its fields anew: they take the column definitions again.
    FSelection->ApplyColumns();
    // The caption is refreshed last so it lists the filters now turned on.
    UpdateFilterCaption();
}

void TwobSelectionForm::FilterToggle(QWidget* Control, bool Checked)
{
    if (!FSelection)
        return;
    // The filter is found by the button's text, which is the filter's DisplayName; no match does
    // nothing.
    auto* button = qobject_cast<QAbstractButton*>(Control);
    TwobSelectionFilter* filter = FindFilterByCaption(*FSelection->Filter(), StdStr(button->text()));
    if (!filter)
        return;
    filter->SetTurnedOn(Checked);
    // A radio group turned its other filters off: their buttons follow.
    for (const TwobSelectionFormFilterRecord& record : FRecords)
        if (auto* other = qobject_cast<QAbstractButton*>(record.Control()); other && other != button)
            other->setChecked(record.Filter->TurnedOn());
    // The records are reopened once, after every button agrees with its filter.
    Reactivate();
}

void TwobSelectionForm::LayoutFilterPanel()
{
    if (!FSelection)
        return;
    // Boxes without a filter control go.
    for (auto it = FGroupBoxes.begin(); it != FGroupBoxes.end();) {
        const bool used = std::any_of(FRecords.begin(), FRecords.end(),
                                      [box = it->second](const auto& r) { return r.GroupBox == box; });
        if (used) {
            ++it;
        } else {
            delete it->second;
            it = FGroupBoxes.erase(it);
        }
    }
    TwobFilterPanelMetrics metrics;
    // Metrics come from the selection's settings and the panel's current width, so each resize can
    // change the layout.
    metrics.Mode = FSelection->FilterBoxMode;
    metrics.PanelWidth = pnlFilter->width();
    metrics.FilterColumnCount = FSelection->FilterColumnCount;
    metrics.SpacingAbove = FSelection->SpacingAbove;
    metrics.SpacingBelow = FSelection->SpacingBelow;
    for (const auto& [name, box] : FGroupBoxes) {
        const TwobSelectionFilterGroup* group = FSelection->FilterGroups()->Find(name);
        // A box whose group is no longer found is laid out with 2 visual columns.
        metrics.VisualColumnCounts.push_back(group ? group->VisualColumnCount : 2);
    }
    std::vector<TwobFilterControlSpec> specs;
    for (const TwobSelectionFormFilterRecord& record : FRecords) {
        TwobFilterControlSpec spec;
        // spec.Box is the record's box index after pruning, matching the order of BoxHeights and
        // BoxWidths.
        for (size_t b = 0; b < FGroupBoxes.size(); ++b)
            if (FGroupBoxes[b].second == record.GroupBox)
                spec.Box = static_cast<int32_t>(b);
        spec.ControlHeight = record.Control()->sizeHint().height();
        spec.TextWidth = TextWidth(this, record.Filter->DisplayName);
        spec.HasEditor = record.Editor != nullptr;
        specs.push_back(spec);
    }
    const TwobFilterPanelLayout layout =
        LayoutFilterControls(metrics, static_cast<int32_t>(FGroupBoxes.size()), specs);
    for (size_t i = 0; i < FRecords.size(); ++i) {
        const TwobFilterControlPlace& place = layout.Controls[i];
        QWidget* control = FRecords[i].Control();
        // A caption is never cut: the control is at least as wide as it asks.
        control->setGeometry(place.Left, place.Top, std::max(place.Width, control->sizeHint().width()),
                             control->sizeHint().height());
        control->show();
        if (QWidget* editor = FRecords[i].Editor) {
            // An editor starts at least 4 pixels right of its button and loses that shift from its
            // width, down to 40: EditorLeft 120, a button right edge of 130 and EditorWidth 100
            // give left 134 and width 86.
            const int left = std::max(place.EditorLeft, control->geometry().right() + 4);
            editor->setGeometry(left, place.EditorTop, std::max(40, place.EditorWidth - (left - place.EditorLeft)),
                                editor->sizeHint().height());
            editor->show();
        }
    }
    // The boxes: stacked (top to bottom) or side by side, the last filling the rest.
    int y = 0;
    int x = 0;
    const int groupBoxWidth = pnlGroupBox->width();
    for (size_t b = 0; b < FGroupBoxes.size(); ++b) {
        QGroupBox* box = FGroupBoxes[b].second;
        const int height = layout.BoxHeights[b];
        if (FSelection->FilterBoxMode == TwobSelectionFilterBoxMode::fbmTopToBottom) {
            box->setGeometry(0, y, groupBoxWidth, height);
            y += height;
        } else {
            const bool last = b + 1 == FGroupBoxes.size();
            // Side by side, the last box takes the rest of the panel's width (600 wide with
            // earlier boxes of 200 and 250 leaves 150), and every box is at least as tall as the
            // layout's panel height.
            const int width = last ? std::max(0, groupBoxWidth - x) : layout.BoxWidths[b];
            box->setGeometry(x, 0, width, std::max(height, layout.GroupBoxPanelHeight));
            x += width;
        }
    }
    // The layout decides whether the panel shows at all; heights and caption then follow the open
    // state.
    pnlFilter->setVisible(layout.PanelVisible);
    ApplyPanelHeights();
    UpdateFilterCaption();
}

void TwobSelectionForm::UpdateFilterCaption()
{
    if (!FSelection)
        return;
    QPalette palette = pnlFilterCaption->palette();
    if (FFilterOpen) {
        // Open, the caption shows the toggle action's tool tip, which PrepareForm sets from
        // FilterHint, on the button face colour.
        lblFilterText->setText(actShowHideFilter->toolTip());
        palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    } else {
        // Closed, it lists the DisplayName of each turned-on filter that has a control, on
        // FilteredColor.
        std::vector<std::string> names;
        for (const TwobSelectionFormFilterRecord& record : FRecords)
            if (record.Filter->TurnedOn())
                names.push_back(record.Filter->DisplayName);
        lblFilterText->setText(
            QtStr(FilterCaptionText(FSelection->FilteredCaption, FSelection->NotFilteredCaption, names)));
        palette.setColor(QPalette::Window, ToQColor(FSelection->FilteredColor));
    }
    pnlFilterCaption->setPalette(palette);
}

void TwobSelectionForm::ApplyPanelHeights()
{
    // Without a selection the caption height is 16.
    const int caption = FSelection ? FSelection->FilterCaptionHeight : 16;
    if (FSelection && FSelection->FilterBoxMode == TwobSelectionFilterBoxMode::fbmTopToBottom) {
        // Stacked boxes add their heights; side by side, the tallest box sets the height.
        int sum = 0;
        for (const auto& [name, box] : FGroupBoxes)
            sum += box->height();
        pnlGroupBox->setFixedHeight(sum);
    } else {
        int height = 0;
        for (const auto& [name, box] : FGroupBoxes)
            height = std::max(height, box->height());
        pnlGroupBox->setFixedHeight(height);
    }
    pnlGroupBox->setVisible(FFilterOpen);
    // Open, the panel holds caption, boxes and 4 pixels; closed, caption and 4: a 16 pixel caption
    // over stacked boxes of 60 and 40 gives 120 open and 20 closed.
    pnlFilter->setFixedHeight(FFilterOpen ? caption + pnlGroupBox->height() + 4 : caption + 4);
}

void TwobSelectionForm::ShowFilterPanel()
{
    // The flag is set first because ApplyPanelHeights and UpdateFilterCaption both read it;
    // HideFilterPanel keeps the same order.
    FFilterOpen = true;
    ApplyPanelHeights();
    UpdateFilterCaption();
}

void TwobSelectionForm::HideFilterPanel()
{
    FFilterOpen = false;
    ApplyPanelHeights();
    UpdateFilterCaption();
}

// ---------------------------------------------------------------- check column

void TwobSelectionForm::SetColumnAlignment(int Column, TwobAlignment Cells, TwobAlignment Header)
{
    QTableView* view = grdSelectionGrid->View();
    QAbstractItemDelegate* old = view->itemDelegateForColumn(Column);
    // A new delegate is made on each call.
    view->setItemDelegateForColumn(Column, new TAlignedDelegate(view, ToQtAlignment(Cells)));
    // The replaced delegate is deleted later, since the view may still be using it in the current
    // event; the shared check delegate belongs to the form and is never deleted here.
    if (old && old != FCheckDelegate)
        old->deleteLater();
    // The header alignment is stored by logical column and the header repainted to use it.
    FHeader->Alignments[Column] = ToQtAlignment(Header);
    FHeader->viewport()->update();
}

int TwobSelectionForm::HeaderAlignmentOf(int Column) const
{
    auto it = FHeader->Alignments.find(Column);
    // 0 means no header alignment has been set for the column.
    return it == FHeader->Alignments.end() ? 0 : static_cast<int>(it->second);
}

int TwobSelectionForm::CellAlignmentOf(int Column) const
{
    const auto* delegate = dynamic_cast<const TAlignedDelegate*>(grdSelectionGrid->View()->itemDelegateForColumn(Column));
    // 0 when the column has no TAlignedDelegate, such as the check column.
    return delegate ? static_cast<int>(delegate->Alignment()) : 0;
}

void TwobSelectionForm::ShowCheckColumn()
{
    const int column = grdSelectionGrid->Model()->FieldColumn(wobSelectionColumnName);
    // Without the field in the model nothing changes.
    if (column < 0)
        return;
    QTableView* view = grdSelectionGrid->View();
    // The check delegate is made once and owned by the form, so later calls reuse it.
    if (!FCheckDelegate)
        FCheckDelegate = new TCheckColumnDelegate(this);
    view->setItemDelegateForColumn(column, FCheckDelegate);
    QHeaderView* header = view->horizontalHeader();
    // The check column moves to visual position 0 and gets a 25 pixel width.
    header->moveSection(header->visualIndex(column), 0);
    header->resizeSection(column, 25);
}

void TwobSelectionForm::ToggleRowCheck(int Row)
{
    db::TDataSet* data = grdSelectionGrid->Model()->DataSet();
    db::TField* check = data && data->Active() ? data->FindField(wobSelectionColumnName) : nullptr;
    // Needs an active dataset with the check field and a row inside the record count; anything
    // else does nothing.
    if (!check || Row < 0 || Row >= data->RecordCount())
        return;
    const std::string value = data->ViewFieldText(Row, check, false);
    bool allow = true;
    // OnSelectItem sees the row and whether it is ticked now, and can veto the change by clearing
    // allow.
    if (OnSelectItem)
        OnSelectItem(Row, value == "T", allow);
    if (!allow)
        return;
    // The cursor goes to the row's record for the edit and returns to where it was, when there was
    // a position to keep.
    const db::TBookmark position = data->GetBookmark();
    data->GotoBookmark(data->ViewBookmark(Row));
    data->Edit();
    // ToggledCheck turns the current text into the new one, which is written and posted at once.
    check->SetAsString(ToggledCheck(value));
    data->Post();
    if (position)
        data->GotoBookmark(position);
}

void TwobSelectionForm::CheckSelectedRows()
{
    db::TDataSet* data = grdSelectionGrid->Model()->DataSet();
    if (!data || !data->Active())
        return;
    const db::TBookmark position = data->GetBookmark();
    // The rows are held as bookmarks and looked up again one by one, since each post may move
    // records in the view and change their row numbers.
    std::vector<db::TBookmark> rows;
    for (int row : grdSelectionGrid->SelectedRows())
        rows.push_back(data->ViewBookmark(row));
    // Controls stay disabled during the changes and are enabled again on the exception path too.
    data->DisableControls();
    try {
        for (db::TBookmark row : rows)
            ToggleRowCheck(data->ViewIndexOfBookmark(row));
    } catch (...) {
        data->EnableControls();
        throw;
    }
    // The old position returns only if its bookmark is still valid.
    if (position && data->BookmarkValid(position))
        data->GotoBookmark(position);
    data->EnableControls();
}

void TwobSelectionForm::ClearRowChecks()
{
    db::TDataSet* data = grdSelectionGrid->Model()->DataSet();
    db::TField* check = data && data->Active() ? data->FindField(wobSelectionColumnName) : nullptr;
    if (!check)
        return;
    data->DisableControls();
    const db::TBookmark position = data->GetBookmark();
    // Every record, not just the selected ones, is set to "F" by walking the dataset from First to
    // Eof.
    for (data->First(); !data->Eof(); data->Next()) {
        data->Edit();
        check->SetAsString("F");
        data->Post();
    }
    if (position && data->BookmarkValid(position))
        data->GotoBookmark(position);
    data->EnableControls();
}

void TwobSelectionForm::CheckColumnClick(const QPoint& At)
{
    const QModelIndex index = grdSelectionGrid->View()->indexAt(At);
    if (!index.isValid())
        return;
    const db::TField* field = grdSelectionGrid->Model()->ColumnField(index.column());
    // Only a press on a check-column cell toggles; the viewport is repainted to show the new box.
    if (field && field->FieldName() == wobSelectionColumnName) {
        ToggleRowCheck(index.row());
        grdSelectionGrid->View()->viewport()->update();
    }
}

// ---------------------------------------------------------------- grid actions

std::string TwobSelectionForm::MouseDownFieldName() const
{
    const db::TField* field = grdSelectionGrid->Model()->ColumnField(FMouseDownColumn);
    // Empty when the remembered column has no field.
    return field ? field->FieldName() : std::string();
}

QMenu* TwobSelectionForm::PopupFor(bool OnHeader, bool OnGroupPanel, int Column)
{
    // Enable rules are refreshed before any menu is chosen.
    UpdateActions();
    // With the column menu off, the caller's PopupMenu is used everywhere, and a null one means no
    // menu.
    if (!EnableColumnMenu)
        return PopupMenu;
    if (OnHeader) {
        // The header column is remembered for the sort, group and value-filter actions.
        FMouseDownColumn = Column;
        for (QAction* a : {actUitgebreidFilter, actOplopendSorteren, actAflopendSorteren, actGroeperen})
            a->setEnabled(true);
        const QString caption = grdSelectionGrid->Model()->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
        const std::string format = "Uitgebreid filter voor: %s";
        // The caption pattern is translated when a translator is set, then its %s takes the header
        // caption, and both the action and its menu copy get the text.
        const QString text =
            QtStr(rtl::Format(Translator ? Translator->Translate(format) : format, {StdStr(caption)}));
        actUitgebreidFilter->setText(text);
        Uitgebreidfilter1->setText(text);
        return pmuGridOpties;
    }
    if (OnGroupPanel) {
        // On the group panel the column actions are disabled, since no column was pressed.
        for (QAction* a : {actUitgebreidFilter, actOplopendSorteren, actAflopendSorteren, actGroeperen})
            a->setEnabled(false);
        Uitgebreidfilter1->setEnabled(false);
        return pmuGridOpties;
    }
    // Anywhere else the caller's menu is used.
    return PopupMenu;
}

void TwobSelectionForm::UpdateActions()
{
    // Only actions with a rule change here.
    for (const auto& [action, enabled] : FEnableRules)
        action->setEnabled(enabled());
}

void TwobSelectionForm::SortColumn(bool Descending)
{
    db::TDataSet* data = grdSelectionGrid->Model()->DataSet();
    const std::string field = MouseDownFieldName();
    if (!data || field.empty())
        return;
    // Descending appends " DESC" to the field name, so a field Name sorts by "Name DESC";
    // ascending uses the name alone.
    data->SetIndexFieldNames(field + (Descending ? " DESC" : ""));
}

void TwobSelectionForm::GroupColumn()
{
    // Needs a pressed column.
    if (FMouseDownColumn < 0)
        return;
    if (!FGrouping->Grouped())
        FUserGroupPanelText = grdSelectionGrid->GroupPanelText();
    FGrouping->GroupBy(FMouseDownColumn);
    ShowGrouped(true);
    grdSelectionGrid->SetShowGroupPanel(true);
    actGroepeerPaneel->setChecked(true);
    // Enables the ungroup, collapse and expand actions now that the proxy is grouped.
    UpdateActions();
}

void TwobSelectionForm::Ungroup()
{
    // Undoes GroupColumn: the panel action unchecked, the proxy ungrouped, the table shown again
    // with the saved panel text, and the group panel hidden.
    actGroepeerPaneel->setChecked(false);
    FGrouping->Ungroup();
    ShowGrouped(false);
    grdSelectionGrid->SetShowGroupPanel(false);
    UpdateActions();
}

void TwobSelectionForm::ShowGrouped(bool Grouped)
{
    grdSelectionGrid->View()->setVisible(!Grouped);
    FGroupedView->setVisible(Grouped);
    if (!Grouped) {
        // Ungrouped, the table shows again with the group panel text saved by GroupColumn.
        grdSelectionGrid->SetGroupPanelText(FUserGroupPanelText);
        return;
    }
    // The group panel names the grouped columns, outermost first.
    QStringList names;
    for (int column : FGrouping->GroupColumns())
        names << grdSelectionGrid->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // Two grouped columns captioned A and B give the text "A > B".
    grdSelectionGrid->SetGroupPanelText(StdStr(names.join(QStringLiteral(" > "))));
    // A group row shows its column's caption and value in the first shown
    // column, spanned across the row, so that a hidden key column (often the
    // first) does not hide it.
    // The columns keep the grid's widths and order (a selection's defined
    // widths), not the tree's default ones.
    int textColumn = -1;
    const QHeaderView* gridHeader = grdSelectionGrid->View()->horizontalHeader();
    QHeaderView* treeHeader = FGroupedView->header();
    // Each tree column copies the table's hidden state and, where the table has that section, its
    // size and visual position.
    for (int c = 0; c < FGrouping->columnCount(); ++c) {
        const bool hidden = grdSelectionGrid->View()->isColumnHidden(c);
        FGroupedView->setColumnHidden(c, hidden);
        if (c < gridHeader->count()) {
            treeHeader->resizeSection(c, gridHeader->sectionSize(c));
            treeHeader->moveSection(treeHeader->visualIndex(c), gridHeader->visualIndex(c));
        }
        if (!hidden && textColumn < 0)
            textColumn = c;
    }
    // The first shown column carries the group text, or column 0 when every column is hidden.
    FGrouping->SetTextColumn(std::max(0, textColumn));
    FGroupedView->expandAll();
    SpanGroupRows(QModelIndex());
}

void TwobSelectionForm::SpanGroupRows(const QModelIndex& Parent)
{
    // Walks the tree from Parent down, spanning each group row and recursing into it; data rows
    // are left alone.
    for (int row = 0; row < FGrouping->rowCount(Parent); ++row) {
        const QModelIndex index = FGrouping->index(row, 0, Parent);
        if (!FGrouping->IsGroup(index))
            continue;
        FGroupedView->setFirstColumnSpanned(row, Parent, true);
        SpanGroupRows(index);
    }
}

void TwobSelectionForm::MirrorGroupedSelection()
{
    // The grid keeps the selection: its values are read from there.
    QItemSelection rows;
    const int columns = std::max(1, grdSelectionGrid->Model()->columnCount());
    for (const QModelIndex& index : FGroupedView->selectionModel()->selectedRows()) {
        // Group rows have no source row and map to an invalid index, so they are skipped.
        const QModelIndex source = FGrouping->mapToSource(index);
        if (source.isValid())
            rows.select(grdSelectionGrid->Model()->index(source.row(), 0),
                        grdSelectionGrid->Model()->index(source.row(), columns - 1));
    }
    // ClearAndSelect makes the table's selection exactly the mirrored rows.
    grdSelectionGrid->View()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
    // The tree's current record becomes the table's current row.
    const QModelIndex current = FGrouping->mapToSource(FGroupedView->currentIndex());
    if (current.isValid())
        grdSelectionGrid->Model()->SetCurrentRow(current.row());
}

void TwobSelectionForm::ShowValueFilter()
{
    db::TDataSet* data = grdSelectionGrid->Model()->DataSet();
    const std::string field = MouseDownFieldName();
    // Needs a dataset and a pressed column with a field.
    if (!data || field.empty())
        return;
    // The value filter is attached to the grid's dataset before its values are read.
    FValueFilter->Attach(data);
    // The dialog lives on the stack with its widgets parented to it, so all of them go when the
    // method returns.
    QDialog dialog(this);
    dialog.setObjectName("dlgValueFilter");
    dialog.setWindowTitle(actUitgebreidFilter->text());
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("lstValues");
    const std::vector<std::string> accepted = FValueFilter->Values(field);
    for (const std::string& value : FValueFilter->DistinctValues(field)) {
        auto* item = new QListWidgetItem(QtStr(value), list);
        // A value is ticked when the field has no accepted list yet (no filter) or the value is in
        // it.
        const bool on = accepted.empty() || std::find(accepted.begin(), accepted.end(), value) != accepted.end();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Any result but wobMrOk leaves the filter unchanged.
    if (RunDialog(&dialog) != wobMrOk)
        return;
    std::vector<std::string> values;
    bool all = true;
    // With values A, B and C and only B unticked, the filter becomes A and C.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            values.push_back(StdStr(list->item(i)->text()));
        else
            all = false;
    }
    // Every value ticked is no filter.
    FValueFilter->SetValues(field, all ? std::vector<std::string>{} : values);
}

void TwobSelectionForm::ShowColumnChooser()
{
    // The chooser is made once, as a non-modal tool window, and refilled on every call.
    if (!FColumnChooser) {
        FColumnChooser = new QDialog(this, Qt::Tool);
        FColumnChooser->setObjectName("dlgVeldkiezer");
        FColumnChooser->setWindowTitle(QStringLiteral("Veldkiezer"));
        auto* layout = new QVBoxLayout(FColumnChooser);
        auto* list = new QListWidget(FColumnChooser);
        list->setObjectName("lstColumns");
        layout->addWidget(list);
        gui::GuardedConnect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) {
            db::TDataSet* data = grdSelectionGrid->Model()->DataSet();
            // Each item carries its field name in UserRole, so the field is found by name and not
            // by its label.
            db::TField* field = data ? data->FindField(StdStr(Item->data(Qt::UserRole).toString())) : nullptr;
            if (field)
                field->SetVisible(Item->checkState() == Qt::Checked);
            // Setting the same data source again makes the model rebuild its columns with the new
            // visibility.
            grdSelectionGrid->Model()->SetDataSource(grdSelectionGrid->DataSource());
        });
    }
    auto* list = FColumnChooser->findChild<QListWidget*>("lstColumns");
    // Signals are blocked while the list is refilled, so adding items does not run the visibility
    // handler.
    const QSignalBlocker block(list);
    list->clear();
    db::TDataSet* data = grdSelectionGrid->Model()->DataSet();
    if (data)
        for (int32_t i = 0; i < data->FieldCount(); ++i) {
            const db::TField* field = data->Fields()->Fields(i);
            // The check column is never offered.
            if (field->FieldName() == wobSelectionColumnName)
                continue;
            auto* item = new QListWidgetItem(QtStr(field->DisplayLabel()), list);
            item->setData(Qt::UserRole, QtStr(field->FieldName()));
            item->setCheckState(field->Visible() ? Qt::Checked : Qt::Unchecked);
        }
    FColumnChooser->show();
}

// ---------------------------------------------------------------- modal use

void TwobSelectionForm::SetModalResult(int Value)
{
    FModalResult = Value;
    // Outside modal use only the value is kept.
    if (!FModal)
        return;
    // FormClose: OK without a focused row is a Cancel.
    if (FModalResult == wobMrOk && grdSelectionGrid->Model()->CurrentRow() < 0)
        FModalResult = wobMrCancel;
    // done ends the modal loop; only wobMrOk maps to Accepted.
    done(FModalResult == wobMrOk ? QDialog::Accepted : QDialog::Rejected);
}

int TwobSelectionForm::ShowModal()
{
    // wobMrNone marks that nothing has set a result yet.
    FModalResult = wobMrNone;
    FModal = true;
    try {
        const int result = RunDialog(this);
        FModal = false;
        // A result set by SetModalResult during the loop wins, so an Ok without a current row
        // stays Cancel; otherwise the runner's or exec's result is used.
        if (FModalResult == wobMrNone)
            FModalResult = result;
    } catch (...) {
        // FModal is reset on the exception path as well, before the exception goes on.
        FModal = false;
        throw;
    }
    return FModalResult;
}

void TwobSelectionForm::OkClick()
{
    // The button's modal result, then its action.
    if (FModal)
        SetModalResult(wobMrOk);
    // In modal use the result is already set and ActOk does nothing; otherwise ActOk closes the
    // form.
    ActOk();
}

void TwobSelectionForm::CancelClick()
{
    if (FModal)
        SetModalResult(wobMrCancel);
    // Same order as OkClick, with the Cancel result.
    ActCancel();
}

void TwobSelectionForm::ActOk()
{
    // Only a form not shown modally closes here; a modal one ends through SetModalResult.
    if (!FModal)
        close();
}

void TwobSelectionForm::ActCancel()
{
    if (!FModal)
        close();
}

void TwobSelectionForm::reject()
{
    // Escape and the window's close button: the Cancel button.
    if (FModal)
        SetModalResult(wobMrCancel);
    else
        QDialog::reject();
}

void TwobSelectionForm::closeEvent(QCloseEvent* Event)
{
    // A modal, visible form that is closed ends as Cancel and the event is accepted; otherwise the
    // default close runs.
    if (FModal && isVisible()) {
        SetModalResult(wobMrCancel);
        Event->accept();
        return;
    }
    QDialog::closeEvent(Event);
}

void TwobSelectionForm::keyPressEvent(QKeyEvent* Event)
{
    // Enter in modal use acts as Ok, still under the current-row rule in SetModalResult.
    if (FModal && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        gui::Guarded([this] {
            SetModalResult(wobMrOk);
            ActOk();
        })();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TwobSelectionForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The filter panel depends on the width, so it is laid out again on each resize.
    gui::Guarded([this] { LayoutFilterPanel(); })();
}

void TwobSelectionForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The header starts in its unfocused colour; a modal form gives focus to the grid.
    grdSelectionGrid->SetHeaderColor(HeaderColorExit);
    if (FModal)
        grdSelectionGrid->setFocus();
    gui::Guarded([this] { LayoutFilterPanel(); })();
}

bool TwobSelectionForm::eventFilter(QObject* Watched, QEvent* Event)
{
    QTableView* view = grdSelectionGrid->View();
    // The button bar's resize only places the buttons again; the event goes on.
    if (Watched == pnlButtons && Event->type() == QEvent::Resize) {
        PlaceButtons();
        return false;
    }
    // Focus on the table switches the header between the enter and exit colours.
    if (Watched == view) {
        if (Event->type() == QEvent::FocusIn)
            grdSelectionGrid->SetHeaderColor(HeaderColorEnter);
        else if (Event->type() == QEvent::FocusOut)
            grdSelectionGrid->SetHeaderColor(HeaderColorExit);
        else if (Event->type() == QEvent::KeyPress && EnableSelectionField && !SelectKey.empty()) {
            auto* key = static_cast<QKeyEvent*>(Event);
            // The select key is compared as a key sequence, so a SelectKey of "Space" matches a
            // plain space press; it toggles the checks of the selected rows, clears the highlight
            // and is eaten.
            if (QKeySequence(key->keyCombination()) == QKeySequence(QtStr(SelectKey))) {
                gui::Guarded([this] {
                    CheckSelectedRows();
                    grdSelectionGrid->View()->clearSelection();
                })();
                return true;
            }
        }
        return false;
    }
    const bool onGrid = Watched == view->viewport() || Watched == FGroupedView->viewport();
    const bool onHeader = Watched == view->horizontalHeader()->viewport();
    // A right press on the group panel opens the column menu with the column actions disabled.
    if (Event->type() == QEvent::MouseButtonPress && Watched == FGroupPanel && FGroupPanel) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::RightButton) {
            QMenu* menu = nullptr;
            gui::Guarded([&] { menu = PopupFor(false, true, -1); })();
            if (menu)
                menu->popup(mouse->globalPosition().toPoint());
            // The press is eaten only when a menu was shown.
            return menu != nullptr;
        }
    }
    // A double click on the table or tree acts as Ok in modal use.
    if (Event->type() == QEvent::MouseButtonDblClick && onGrid && FModal) {
        gui::Guarded([this] {
            SetModalResult(wobMrOk);
            ActOk();
        })();
        return true;
    }
    if (Event->type() == QEvent::MouseButtonPress && (onGrid || onHeader)) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        const QPoint at = mouse->position().toPoint();
        // The pressed column is remembered for the menu actions: the header gives a logical index
        // by position, the table by x.
        const int column = onHeader ? view->horizontalHeader()->logicalIndexAt(at) : view->columnAt(at.x());
        FMouseDownColumn = column;
        if (mouse->button() == Qt::RightButton) {
            QMenu* menu = nullptr;
            gui::Guarded([&] { menu = PopupFor(onHeader, false, column); })();
            if (menu)
                menu->popup(mouse->globalPosition().toPoint());
            return menu != nullptr;
        }
        // A left press in check mode toggles a check cell on the table; the event still goes on to
        // the view, which handles the press as usual.
        if (mouse->button() == Qt::LeftButton && EnableSelectionField && Watched == view->viewport())
            gui::Guarded([this, at] { CheckColumnClick(at); })();
    }
    return QDialog::eventFilter(Watched, Event);
}
