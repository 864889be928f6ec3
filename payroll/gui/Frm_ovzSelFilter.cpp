/*
 * A frameless strip for one selection filter: a label plus two buttons with the same text, of
 * which only one is shown (the bold one when the selection is adjusted). SetAdjusted swaps the
 * visible button and re-runs SetFilterName with the stored name so the label follows. A click on
 * either button walks up to the nearest TFrmKorVane ancestor and asks it to open or close the
 * selection panel. FToggle records that state, and the owner can reset it with SetOpen.
 */
#include "Frm_ovzSelFilter.h"

#include "GuiText.h"

#include "KvMessages.h"
#include "SlotGuard.h"
#include "SysUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TFrmovzSelFilter::TFrmovzSelFilter(QWidget* Owner)
    : TFrmKorVane(Owner), lblSelFilter(new QLabel(this)), BtnSelectie(new QPushButton(QStringLiteral("&Selectie"), this)),
      BtnSelectieAangepast(new QPushButton(QStringLiteral("&Selectie"), this))
{
    setObjectName(QStringLiteral("FrmovzSelFilter"));
    setWindowFlags(Qt::FramelessWindowHint);
    lblSelFilter->setObjectName(QStringLiteral("lblSelFilter"));
    BtnSelectie->setObjectName(QStringLiteral("BtnSelectie"));
    BtnSelectieAangepast->setObjectName(QStringLiteral("BtnSelectieAangepast"));
    // The adjusted selection's button stands out.
    QFont bold = BtnSelectieAangepast->font();
    bold.setBold(true);
    BtnSelectieAangepast->setFont(bold);
    // Hidden at start because FAdjusted starts false, which shows the plain button.
    BtnSelectieAangepast->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lblSelFilter, 1);
    layout->addWidget(BtnSelectie);
    layout->addWidget(BtnSelectieAangepast);
    // The fixed vertical policy keeps the strip at its hinted height inside a vertical layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gui::GuardedConnect(BtnSelectie, &QPushButton::clicked, this, [this] { BtnSelectieClick(); });
    gui::GuardedConnect(BtnSelectieAangepast, &QPushButton::clicked, this, [this] { BtnSelectieClick(); });
}

void TFrmovzSelFilter::SetFilterName(const std::string& Name)
{
    FFilterName = Name;
    // For example, Name "Werknemers" when not adjusted gives TranslateText("Alle %s") formatted
    // with the translated name. Once adjusted, the label no longer shows the name, though the
    // buttons still do.
    lblSelFilter->setText(QtStr(FAdjusted ? TranslateText("Selectie aangepast")
                                          : rtl::Format(TranslateText("Alle %s"), {TranslateText(Name)})));
    BtnSelectie->setText(QtStr(TranslateText(Name)));
    BtnSelectieAangepast->setText(QtStr(TranslateText(Name)));
}

void TFrmovzSelFilter::SetAdjusted(bool Value)
{
    FAdjusted = Value;
    BtnSelectie->setVisible(!Value);
    BtnSelectieAangepast->setVisible(Value);
    // Re-applies the stored name so the label text matches the new state.
    SetFilterName(FFilterName);
}

void TFrmovzSelFilter::BtnSelectieClick()
{
    TFrmKorVane* owner = nullptr;
    // The search starts at parent(), so the filter itself is never taken as its own owner. It
    // stops at the first TFrmKorVane found. With none, no request is made, but FToggle still
    // changes.
    for (QObject* p = parent(); p && !owner; p = p->parent())
        owner = qobject_cast<TFrmKorVane*>(p);
    // The owner receives the window title to tell which filter sent the request.
    const std::string caption = StdStr(windowTitle());
    if (FToggle == 2) {
        // While the close request runs, FToggle reads 1, so the owner can see through ToggleState
        // that a close is in progress.
        FToggle = 1;
        if (owner)
            owner->SelectionPanelRequest(true, caption);
        FToggle = 0;
    } else {
        // Set before the call, so the owner already sees the panel as open during the request.
        FToggle = 2;
        try {
            if (owner)
                owner->SelectionPanelRequest(false, caption);
        } catch (...) {
            FToggle = 0;  // not opened: the next click tries again
            throw;
        }
    }
}

void TFrmovzSelFilter::SetButtonsEnabled(bool Enabled)
{
    // Both buttons are set regardless of which one is visible, so a later SetAdjusted swap keeps
    // the enabled state.
    BtnSelectie->setEnabled(Enabled);
    BtnSelectieAangepast->setEnabled(Enabled);
}
