/*
 * Shows a plain-text memo in a window that opens above the other windows, with a right-click menu
 * whose one checkable item switches that off and on again. The menu, its item and the memo are
 * built here, and the item's click runs Stayontop1Click, which flips the tick and sets the window
 * flag to match.
 */
#include "frm_profiling.h"

#include "SlotGuard.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

Tfrmprofiling::Tfrmprofiling(QWidget* Owner)
    : TFrmKorVane(Owner), memprofile(new QPlainTextEdit(this)), PopupMenu1(new QMenu(this)),
      Stayontop1(new QAction(QStringLiteral("Stay on top"), PopupMenu1))
{
    setObjectName(QStringLiteral("frmprofiling"));
    setWindowTitle(QStringLiteral("profiling"));
    memprofile->setObjectName(QStringLiteral("memprofile"));
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Stayontop1->setObjectName(QStringLiteral("Stayontop1"));
    Stayontop1->setCheckable(true);
    Stayontop1->setChecked(true);
    PopupMenu1->addAction(Stayontop1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memprofile);
    // Starts on top, to match the item, which is created ticked.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    memprofile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memprofile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenu1->popup(memprofile->mapToGlobal(At)); });
    // The menu ticks the item itself; the click follows the tick.
    gui::GuardedConnect(Stayontop1, &QAction::triggered, this, [this] {
        // Stayontop1Click flips the tick itself, so this step undoes the flip the menu already
        // made; the tick then changes once per click.
        Stayontop1->setChecked(!Stayontop1->isChecked());
        Stayontop1Click();
    });
    resize(400, 300);
}

bool Tfrmprofiling::StayOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void Tfrmprofiling::Stayontop1Click()
{
    Stayontop1->setChecked(!Stayontop1->isChecked());
    // Changing a window flag hides a visible window, so visibility is read first and the window is
    // shown again afterwards.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Stayontop1->isChecked());
    if (visible)
        show();
}

void RegisterProfilingForm()
{
    RegisterFormClass("Tfrmprofiling", [](QWidget* Owner) { return CreateForm<Tfrmprofiling>(Owner); });
}
