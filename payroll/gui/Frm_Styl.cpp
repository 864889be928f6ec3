/*
 * Builds a small tool window that lists the grid style names above a coloured bar holding Ok and
 * Cancel panels: Ok calls accept() and Cancel calls reject(). FormCreate fills the list from
 * GridStyleNames(). Call it before SelectStyle, which only searches rows that are already in the
 * list. SelectedStyle then reads whichever row is current when the window closes.
 */
#include "Frm_Styl.h"

#include "GuiText.h"
#include "SlotGuard.h"
#include "un_dxdbgridstyle.h"

#include "SysUtils.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A flat push button that looks like a panel: its style sheet paints the fill and a grey one-pixel
// border. Auto-fill and a 75 x 25 minimum keep it from shrinking to the text.
QPushButton* ClickablePanel(const char* Name, const char* Caption, QWidget* Parent)
{
    auto* panel = new QPushButton(QString::fromLatin1(Caption), Parent);
    panel->setObjectName(QString::fromLatin1(Name));
    panel->setFlat(true);
    panel->setAutoFillBackground(true);
    panel->setMinimumSize(75, 25);
    panel->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #8c8c8c; padding: 3px 12px; }")
                             .arg(ToQColor(0xDACFC2).name()));
    return panel;
}

}  // namespace

// Members are initialised in their declaration order, so Panel1 must stay declared before PnlOk
// and PnlCancel, which are created as its children.
TFrmStyl::TFrmStyl(QWidget* Owner)
    : TFrmKorVane(Owner), Stylnames(new QListWidget(this)), Panel1(new QFrame(this)),
      PnlOk(ClickablePanel("PnlOk", "Ok", Panel1)), PnlCancel(ClickablePanel("PnlCancel", "Cancel", Panel1))
{
    setObjectName(QStringLiteral("FrmStyl"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Selecteer een style"));
    Stylnames->setObjectName(QStringLiteral("Stylnames"));
    Stylnames->setStyleSheet(QStringLiteral("QListWidget { background-color: %1; }").arg(ToQColor(clInfoBk).name()));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background-color: %1; }").arg(ToQColor(0xB9A38A).name()));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 6, 8, 6);
    // The stretch takes the spare width, so both panels sit at the right end of the bar.
    buttons->addStretch(1);
    buttons->addWidget(PnlOk);
    buttons->addWidget(PnlCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1 gives the list all spare height, while the bar keeps its hinted height.
    layout->addWidget(Stylnames, 1);
    layout->addWidget(Panel1);
    resize(240, 220);
    gui::GuardedConnect(PnlOk, &QPushButton::clicked, this, [this] { accept(); });
    gui::GuardedConnect(PnlCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmStyl::FormCreate()
{
    TFrmKorVane::FormCreate();
    // Clearing first means a repeated FormCreate does not list the names twice.
    Stylnames->clear();
    for (const std::string& name : GridStyleNames())
        Stylnames->addItem(QtStr(name));
}

std::string TFrmStyl::SelectedStyle() const
{
    const QListWidgetItem* item = Stylnames->currentItem();
    // With no current row the result is an empty string, not an error.
    return item ? StdStr(item->text()) : std::string();
}

void TFrmStyl::SelectStyle(const std::string& Name)
{
    // Each row that matches under rtl::SameText is made current in turn, so the last match wins;
    // with no match the current row stays as it was.
    for (int i = 0; i < Stylnames->count(); ++i)
        if (rtl::SameText(StdStr(Stylnames->item(i)->text()), Name))
            Stylnames->setCurrentRow(i);
}
