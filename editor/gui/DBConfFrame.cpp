/*
 * Shows a TDBConfSelection as a two-level check tree of tables and their columns; the selection
 * holds the states and the tree only mirrors them. ShowTables rebuilds the items in the
 * selection's order, and ShowStates repaints the check marks by index after every change. The
 * event filter stops Qt from toggling checks itself, so every toggle goes through the selection's
 * ToggleNode and its rules. Longer work runs inside Busy, which locks the buttons and reports busy
 * and idle through optional callbacks, even when the work throws.
 */
#include "DBConfFrame.h"

#include "DBConf.h"
#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "RegionDialogs.h"
#include "SlotGuard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Only kNodeChecked is shown as checked; any other value appears unchecked.
Qt::CheckState CheckOf(int32_t State)
{
    return State == kNodeChecked ? Qt::Checked : Qt::Unchecked;
}

std::string SelectionFilter()
{
    return INIFilter + "|" + AllFilter;
}

}  // namespace

TDBConfFrame::TDBConfFrame(TDBConfSelection& Selection, IEditorDialogs& Dialogs, QWidget* Parent)
    : QWidget(Parent),
      lblDBConf(Named(new QLabel(this), "lblDBConf")),
      tvTables(Named(new QTreeWidget(this), "tvTables")),
      btnLoad(NamedButton(this, "&Load selection", "btnLoad")),
      btnSave(NamedButton(this, "&Save selection", "btnSave")),
      btnSelectAll(NamedButton(this, "Select &all", "btnSelectAll")),
      btnSelectNone(NamedButton(this, "Select &none", "btnSelectNone")),
      FSelection(Selection),
      FDialogs(Dialogs)
{
    setObjectName("DBConfFrame");
    lblDBConf->setBuddy(tvTables);
    tvTables->setHeaderHidden(true);
    tvTables->setColumnCount(1);
    // The check marks change only through ToggleNode, never by Qt itself.
    tvTables->viewport()->installEventFilter(this);
    tvTables->installEventFilter(this);

    auto* buttons = new QVBoxLayout();
    for (QPushButton* button : {btnLoad, btnSave, btnSelectAll, btnSelectNone})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* body = new QHBoxLayout();
    body->addWidget(tvTables, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblDBConf);
    layout->addLayout(body, 1);

    gui::GuardedConnect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    gui::GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    gui::GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    gui::GuardedConnect(btnSelectNone, &QPushButton::clicked, this, [this] { btnSelectNoneClick(); });
}

void TDBConfFrame::ResetSelection(const std::string& Caption)
{
    FSelection.ResetSelection();
    SetCaption(Caption);
    tvTables->clear();
}

void TDBConfFrame::SetCaption(const std::string& Caption)
{
    lblDBConf->setText(Q(Caption));
}

// The tree is cleared before reading, so a failed read leaves it empty. OnIdle is still called on
// failure before the exception goes on to the caller.
void TDBConfFrame::ReadTables()
{
    if (OnBusy)
        OnBusy(Tr("Reading tables and columns from database..."));
    try {
        tvTables->clear();
        FSelection.ReadTables();
    } catch (...) {
        if (OnIdle)
            OnIdle();
        throw;
    }
    ShowTables();
    if (OnIdle)
        OnIdle();
}

void TDBConfFrame::ShowTables()
{
    tvTables->clear();
    for (const TDBConfTableNode& table : FSelection.Tables()) {
        auto* node = new QTreeWidgetItem(tvTables, QStringList{Q(table.Name)});
        for (const TDBConfColumnNode& column : table.Columns)
            new QTreeWidgetItem(node, QStringList{Q(column.Name)});
    }
    ShowStates();
}

void TDBConfFrame::ShowStates()
{
    const auto& tables = FSelection.Tables();
    // Tree item t is table t, as ShowTables builds them. Both counts bound the loops, so a tree
    // and a selection of different sizes cannot index out of range.
    for (int t = 0; t < tvTables->topLevelItemCount() && t < static_cast<int>(tables.size()); ++t) {
        QTreeWidgetItem* node = tvTables->topLevelItem(t);
        node->setCheckState(0, CheckOf(tables[t].State));
        const auto& columns = tables[t].Columns;
        for (int c = 0; c < node->childCount() && c < static_cast<int>(columns.size()); ++c)
            node->child(c)->setCheckState(0, CheckOf(columns[c].State));
    }
}

void TDBConfFrame::ToggleNode(QTreeWidgetItem* Node)
{
    // The current item may be null, for example when Space is pressed in an empty tree.
    if (!Node)
        return;
    QTreeWidgetItem* parent = Node->parent();
    // A column node is addressed by its table's top-level index and its own index under that
    // table.
    if (parent)
        FSelection.ToggleNode(tvTables->indexOfTopLevelItem(parent), parent->indexOfChild(Node));
    else
        FSelection.ToggleNode(tvTables->indexOfTopLevelItem(Node));
    ShowStates();
}

void TDBConfFrame::EnableButtons(bool Enabled)
{
    for (QPushButton* button : {btnLoad, btnSave, btnSelectAll, btnSelectNone})
        button->setEnabled(Enabled);
    // Lets the hosting wizard lock its own buttons while the work runs.
    if (OnEnableWizard)
        OnEnableWizard(Enabled);
}

void TDBConfFrame::Busy(const std::string& Text, const std::function<void()>& Work)
{
    EnableButtons(false);
    if (OnBusy)
        OnBusy(Text);
    // Reports idle first, then re-enables the buttons.
    auto restore = [this] {
        if (OnIdle)
            OnIdle();
        EnableButtons(true);
    };
    try {
        Work();
    } catch (...) {
        // The work may have changed part of the selection before throwing, so the marks are
        // repainted before the exception goes on.
        ShowStates();
        restore();
        throw;
    }
    ShowStates();
    restore();
}

void TDBConfFrame::SelectAll(bool Select, const char* Text)
{
    Busy(Tr(Text), [&] { FSelection.SelectAllNodes(Select); });
}

void TDBConfFrame::btnSelectAllClick()
{
    SelectAll(true, "Selecting all tables and columns...");
}

void TDBConfFrame::btnSelectNoneClick()
{
    SelectAll(false, "Deselecting all tables and columns...");
}

void TDBConfFrame::btnSaveClick()
{
    IDocumentHost::TSaveDialog dialog;
    dialog.Filter = SelectionFilter();
    dialog.FilterIndex = 1;
    // Cancelling the dialog, or choosing an empty name, does nothing.
    if (!FDialogs.SaveFile(this, dialog) || dialog.FileName.empty())
        return;
    const std::string fileName = SelectionFileName(dialog.FileName);
    Busy(Tr("Saving tables and columns that must be translated..."),
         [&] { FSelection.SaveSelection(fileName, [] { QCoreApplication::processEvents(); }); });
}

void TDBConfFrame::btnLoadClick()
{
    const std::vector<std::string> files = FDialogs.OpenFiles(this, SelectionFilter(), 1);
    // Only the first chosen file is loaded.
    if (files.empty())
        return;
    Busy(Tr("Loading tables and columns that must be translated..."),
         [&] { FSelection.LoadSelection(files.front(), [] { QCoreApplication::processEvents(); }); });
}

bool TDBConfFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    // Space toggles the current node and is consumed, so Qt does not toggle it too.
    if (Watched == tvTables && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space) {
        ToggleNode(tvTables->currentItem());
        return true;
    }
    if (Watched != tvTables->viewport())
        return QWidget::eventFilter(Watched, Event);
    const QEvent::Type type = Event->type();
    // Other viewport events, such as wheel and move, pass through unchanged.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const QPoint at = static_cast<QMouseEvent*>(Event)->pos();
    QTreeWidgetItem* node = tvTables->itemAt(at);
    if (!node)
        return false;
    // A click on the check box toggles its node (on release); Qt's own
    // toggling is kept out so that the selection's rules decide.
    QStyleOptionViewItem option;
    option.initFrom(tvTables);
    option.rect = tvTables->visualItemRect(node);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tvTables->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tvTables);
    // Clicks beside the box still select and expand items as usual.
    if (!box.contains(at))
        return false;
    // Press and double-click on the box are swallowed, and only the release toggles, so one click
    // toggles exactly once.
    if (type == QEvent::MouseButtonRelease)
        ToggleNode(node);
    return true;
}
