/*
 * Builds the OK/Cancel dialog. The constructor stacks the header panel, the content area and the
 * button strip in a margin-free vertical layout, connects Ok to accept and Cancel to reject, and
 * filters the strip's events. FormCreate runs the base start-up and then places the buttons. From
 * then on, every resize of the strip re-centres them through eventFilter. SetHtml fills the header
 * with the markup of OkCancelHeaderHtml.
 */
#include "Frm_KorVaneOkCancel.h"

#include "GuiText.h"
#include "SlotGuard.h"
#include "un_wobHtml.h"

#include "SysUtils.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

std::string OkCancelHeaderHtml(const std::string& Caption, const std::string& Description)
{
    // Puts the caption in bold at indent 20 and the description at indent 40, each followed by a
    // blank line.
    return rtl::Format("<BR><IND x=\"20\"><B>%s</B><BR><BR><IND x=\"40\">%s<BR><BR>", {Caption, Description});
}

TFrmKorvaneOkCancel::TFrmKorvaneOkCancel(QWidget* Owner)
    : TFrmKorVane(Owner), pnlHeader(new TwobHtmlPanel(this)), pnlButtons(new QFrame(this)),
      bvBottom(new QFrame(pnlButtons)), btnOk(new QPushButton(QStringLiteral("Ok"), pnlButtons)),
      btnCancel(new QPushButton(QStringLiteral("Annuleren"), pnlButtons)), FContent(new QWidget(this))
{
    setObjectName(QStringLiteral("FrmKorvaneOkCancel"));
    // A single border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setFixedHeight(57);
    pnlHeader->SetColor(Qt::white);
    // The header's small font (11 pixels) keeps title and description in its height.
    QFont small = pnlHeader->font();
    small.setPixelSize(11);
    pnlHeader->setFont(small);
    pnlHeader->SetText(QStringLiteral("<B>Nieuw item</B><BR>Nieuwe item omschrijving."));
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(40);
    bvBottom->setObjectName(QStringLiteral("bvBottom"));
    bvBottom->setFrameShape(QFrame::HLine);
    bvBottom->setFrameShadow(QFrame::Sunken);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setFixedSize(75, 25);
    btnCancel->setFixedSize(75, 25);
    btnOk->setDefault(true);
    FContent->setObjectName(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlHeader);
    layout->addWidget(FContent, 1);
    layout->addWidget(pnlButtons);
    gui::GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Lets eventFilter see the strip's resizes; without it the buttons would keep their first
    // places.
    pnlButtons->installEventFilter(this);
    resize(420, 260);
}

void TFrmKorvaneOkCancel::FormCreate()
{
    TFrmKorVane::FormCreate();
    // The first placing; later ones follow the strip's resizes.
    PlaceButtons();
}

void TFrmKorvaneOkCancel::PlaceButtons()
{
    // Example: a width of 420 gives half = 210, so Ok sits at x 129 and Cancel at x 216, 12 pixels
    // apart. The y is (40-25)/2+1 = 8. An odd width rounds up: 421 gives 211.
    const int half = static_cast<int>(std::lround(pnlButtons->width() / 2.0));
    btnOk->move(half - btnOk->width() - 6, (pnlButtons->height() - btnOk->height()) / 2 + 1);
    btnCancel->move(half + 6, (pnlButtons->height() - btnCancel->height()) / 2 + 1);
    bvBottom->setGeometry(0, 0, pnlButtons->width(), 2);
}

bool TFrmKorvaneOkCancel::eventFilter(QObject* Watched, QEvent* Event)
{
    // The buttons stay centred when the dialog changes size.
    if (Watched == pnlButtons && Event->type() == QEvent::Resize)
        PlaceButtons();
    // Passes every event on, the strip's resizes included.
    return TFrmKorVane::eventFilter(Watched, Event);
}

bool TFrmKorvaneOkCancel::ButtonEditKeyDown(QLineEdit* Edit, QKeyEvent* Key)
{
    const bool enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    // A null edit, another key, no Ctrl, or an edit without actions leaves the key untaken.
    if (!Edit || !enter || !(Key->modifiers() & Qt::ControlModifier) || Edit->actions().isEmpty())
        return false;
    Edit->actions().first()->trigger();
    return true;
}

void TFrmKorvaneOkCancel::SetHtml(const std::string& Caption, const std::string& Description)
{
    pnlHeader->SetText(QtStr(OkCancelHeaderHtml(Caption, Description)));
}
