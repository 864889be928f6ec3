/*
 * Builds the stay-on-top progress window and the free functions that keep one shared instance of
 * it. The form owns a panel holding a drawn clock and a rich-text label. The clock widget reads
 * the form's FPicture by reference, so StepClock and ResetClock only change that counter and
 * repaint, and a 150 ms timer calls StepClock(1). ShowLoadData creates the form on first use, sets
 * the title and the text wrapped by WrapLoadDataText, and fixes the height from its break count
 * through LoadDataHeight; CloseLoadData deletes it.
 */
#include "Frm_LoadData.h"

#include "un_wobHtml.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <cmath>

namespace {

TFrmLoadData* SharedForm = nullptr;

// The clock's pictures: a dial whose hand stands at one of five places.
class TClockPicture : public QWidget {
public:
    // Keeps a reference to the form's picture counter and reads it at each paint, so the form
    // never has to pass it the new value.
    TClockPicture(const int& Picture, QWidget* Parent) : QWidget(Parent), FPicture(Picture)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 4-pixel inset turns the fixed 48-pixel square into a 40-pixel dial and leaves room for
        // the 2-pixel pen.
        const QRectF dial = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        painter.drawEllipse(dial);
        // Picture p of 5 lies at 2·pi·p/5, turned back a quarter turn so that 0 points up on Qt's
        // downward y axis: p = 0 gives -90 degrees (up), p = 1 gives -18 degrees. The hand is 0.4
        // of the 40-pixel dial, so 16 pixels.
        const double angle = 2 * M_PI * FPicture / TFrmLoadData::PictureCount - M_PI / 2;
        const QPointF centre = dial.center();
        painter.drawLine(centre, centre + QPointF(std::cos(angle), std::sin(angle)) * dial.width() * 0.4);
    }

private:
    const int& FPicture;
};

}  // namespace

// The clock is parented to FBackground, so FBackground must be declared, and therefore
// initialised, before FClock in the class.
TFrmLoadData::TFrmLoadData(QWidget* Parent)
    : QWidget(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      FBackground(new QWidget(this)), FClock(new TClockPicture(FPicture, FBackground)),
      FExplain(new QLabel(FBackground)), FTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral(" "));
    setAutoFillBackground(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    outer->addWidget(FBackground);
    auto* inner = new QHBoxLayout(FBackground);
    inner->addWidget(FClock, 0, Qt::AlignTop);
    inner->addWidget(FExplain, 1);
    FBackground->setAutoFillBackground(true);
    FExplain->setAutoFillBackground(true);
    FExplain->setTextFormat(Qt::RichText);
    FExplain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FExplain->setFixedWidth(320);
    FExplainWidth = 320;
    FTimer->setInterval(150);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { tmrStepItTimer(); });

    // The defaults go through the setters so that they reach the widgets; each setter returns
    // early on an equal value, and every one of these differs from the field's starting value
    // (empty title, invalid colours, hidden clock, stopped timer).
    SetTitle(QStringLiteral("<IND x=\"20\"><b>Bezig met laden van de benodigde data</b>"));
    SetPanelColor(QApplication::palette().color(QPalette::Button));
    SetFormColor(Qt::black);
    SetTimerEnabled(true);
    SetClockVisible(true);
    FCancelled = false;
    if (Parent)
        move(Parent->geometry().center() - rect().center());
}

TFrmLoadData::~TFrmLoadData()
{
    SetTimerEnabled(false);
}

void TFrmLoadData::Changed()
{
    FExplain->setText(HtmlToRichText(PanelText()));
    update();
}

void TFrmLoadData::SetTitle(const QString& Value)
{
    if (Value == FTitle)
        return;
    FTitle = Value;
    Changed();
}

void TFrmLoadData::SetExplanation(const QString& Value)
{
    if (Value == FExplanation)
        return;
    FExplanation = Value;
    Changed();
}

QString TFrmLoadData::PanelText() const
{
    return QStringLiteral("<br>") + FTitle + QStringLiteral("<br><br>") + FExplanation;
}

void TFrmLoadData::SetPanelColor(const QColor& Value)
{
    if (Value == FPanelColor)
        return;
    FPanelColor = Value;
    for (QWidget* panel : {FBackground, static_cast<QWidget*>(FExplain)}) {
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, Value);
        panel->setPalette(colours);
    }
    update();
}

void TFrmLoadData::SetFormColor(const QColor& Value)
{
    if (Value == FFormColor)
        return;
    FFormColor = Value;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Value);
    setPalette(colours);
    update();
}

bool TFrmLoadData::TimerEnabled() const
{
    return FTimer->isActive();
}

void TFrmLoadData::SetTimerEnabled(bool Value)
{
    if (Value == TimerEnabled())
        return;
    if (Value)
        FTimer->start();
    else
        FTimer->stop();
}

void TFrmLoadData::SetClockVisible(bool Value)
{
    if (Value == FClockVisible)
        return;
    FClockVisible = Value;
    FClock->setVisible(Value);
    // Showing the clock restores the width saved when it was hidden; hiding it saves the current
    // width and lifts the fixed width so the label can fill the clock's place.
    if (Value) {
        FExplain->setFixedWidth(FExplainWidth);
    } else {
        FExplainWidth = FExplain->width();
        FExplain->setMinimumWidth(0);
        FExplain->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    update();
}

void TFrmLoadData::ResetClock()
{
    FPicture = 0;
    FClock->repaint();
}

void TFrmLoadData::StepClock(int Steps)
{
    // Wraps with one subtraction only: 4 + 1 = 5 becomes 0 and 3 + 4 = 7 becomes 2. The counter
    // stays within 0..4 for any Steps from 0 to PictureCount.
    FPicture += Steps;
    if (FPicture > PictureCount - 1)
        FPicture -= PictureCount;
    FClock->repaint();
}

void TFrmLoadData::keyPressEvent(QKeyEvent* Event)
{
    // Escape only sets the flag and the window stays open; callers read Cancelled. Every key is
    // accepted, so none reaches the parent.
    if (Event->key() == Qt::Key_Escape)
        FCancelled = true;
    Event->accept();
}

TLoadDataText WrapLoadDataText(const std::string& Text)
{
    // Counted in characters, not in the bytes of their UTF-8 form.
    TLoadDataText result;
    QString explanation;
    QString rest = QString::fromStdString(Text);
    // A text of exactly 40 characters is not cut. For "Data update 2013.6.3 uitvoeren voor de
    // administratie" the last blank within the first 40 is at index 38, so the first piece is 39
    // characters long and ends in that blank; "administratie" remains, giving Breaks = 1.
    while (rest.size() > 40) {
        const qsizetype blank = rest.left(40).lastIndexOf(QLatin1Char(' '));
        const qsizetype cut = blank < 0 ? 40 : blank + 1;
        explanation += QStringLiteral("<IND x=\"40\">") + rest.left(cut) + QStringLiteral("<br>");
        ++result.Breaks;
        rest.remove(0, cut);
    }
    explanation += QStringLiteral("<IND x=\"40\">") + rest;
    result.Explanation = explanation.toStdString();
    return result;
}

int LoadDataHeight(int Breaks)
{
    // One break gives the same 105 as none (15 + 90); each further break adds 15, so 2 breaks give
    // 120.
    return Breaks == 0 ? 105 : 15 * Breaks + 90;
}

TFrmLoadData* ShowLoadData(const std::string& Title, const std::string& Text)
{
    // The parent is the window that is active at the first call only; later calls reuse the form
    // with that parent.
    if (!SharedForm)
        SharedForm = new TFrmLoadData(QApplication::activeWindow());
    SharedForm->SetTitle(QStringLiteral("<IND x=\"20\"><b>") + QString::fromStdString(Title) + QStringLiteral("</b>"));
    const TLoadDataText text = WrapLoadDataText(Text);
    SharedForm->SetExplanation(QString::fromStdString(text.Explanation));
    SharedForm->setFixedHeight(LoadDataHeight(text.Breaks));
    SharedForm->show();
    // repaint and processEvents make the window appear before the caller goes back to work, and
    // they let a pending Escape set Cancelled before the caller reads it.
    SharedForm->repaint();
    QCoreApplication::processEvents();
    return SharedForm;
}

void CloseLoadData()
{
    if (!SharedForm)
        return;
    SharedForm->close();
    delete SharedForm;
    SharedForm = nullptr;
}

TFrmLoadData* LoadDataForm()
{
    return SharedForm;
}
