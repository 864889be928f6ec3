/*
 * Keeps two process-wide slots, the main form and the one status window, as QPointers, so each
 * reads null once its widget is destroyed. LogStatus appends to the window in the slot or creates
 * and shows a new one. Closing the window clears the slot, schedules its deletion and posts
 * WM_STATUSWINDOWCLOSED to the main form. With HideMainForm set, showing the window hides the main
 * form and destroying it shows the form again. The rest is a flow-chart shape widget: KvFlowBox
 * sizes the drawing box, PaintOn draws the shape, and mouse events go to optional callbacks.
 */
#include "KvStatusWindow.h"

#include "SlotGuard.h"
#include "Exceptions.h"
#include "Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<QWidget>& MainFormSlot()
{
    // A function-local static is created on first use, so it does not depend on the order in which
    // statics are initialised across files.
    static QPointer<QWidget> form;
    return form;
}

QPointer<TFrmMessageWindow>& WindowSlot()
{
    static QPointer<TFrmMessageWindow> window;
    return window;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const char* Text)
{
    auto* button = new QPushButton(QString::fromUtf8(Text), Parent);
    button->setObjectName(Name);
    return button;
}

gui::TPanel* NewHeader(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* panel = new gui::TPanel(Parent);
    panel->setObjectName(Name);
    panel->SetCaption(QString::fromUtf8(Caption));
    panel->setFixedHeight(22);
    return panel;
}

QPlainTextEdit* NewMemo(QWidget* Parent, const char* Name)
{
    auto* memo = new QPlainTextEdit(Parent);
    memo->setObjectName(Name);
    memo->setReadOnly(true);
    return memo;
}

}  // namespace

QWidget* ApplicationMainForm() { return MainFormSlot(); }
void SetApplicationMainForm(QWidget* Form) { MainFormSlot() = Form; }

// ---------------------------------------------------------------- TFrmMessageWindow

TFrmMessageWindow::TFrmMessageWindow(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName("FrmMessageWindow");
    setWindowTitle("Status Window");
    auto* layout = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(Splitter, 1);

    // The splitter's two panes are the status lines above and the error lines below, and the user
    // can resize them.
    auto* top = new QWidget(Splitter);
    auto* topLayout = new QVBoxLayout(top);
    StatusHeader = NewHeader(top, "StatusHeader", "Status melding");
    StatusLog = NewMemo(top, "StatusLog");
    topLayout->addWidget(StatusHeader);
    topLayout->addWidget(StatusLog, 1);

    auto* second = new QWidget(Splitter);
    auto* secondLayout = new QVBoxLayout(second);
    ErrorHeader = NewHeader(second, "ErrorHeader", "Fout meldingen");
    ErrorSave = NewButton(ErrorHeader, "ErrorSave", "Opslaan");
    StatusError = NewMemo(second, "StatusError");
    secondLayout->addWidget(ErrorHeader);
    secondLayout->addWidget(StatusError, 1);

    auto* bottom = new QHBoxLayout();
    layout->addLayout(bottom);
    bottom->addStretch(1);
    BtnClose = NewButton(this, "BtnClose", "Sluiten");
    BitBtn2 = NewButton(this, "BitBtn2", "Opslaan");
    BtnCancel = NewButton(this, "BtnCancel", "Annuleren");
    BitBtn1 = NewButton(this, "BitBtn1", "Print");
    for (QPushButton* button : {BtnClose, BitBtn2, BtnCancel, BitBtn1})
        bottom->addWidget(button);

    // One save dialog is kept and reused for every save; DontUseNativeDialog makes Qt draw its
    // own.
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);

    gui::GuardedConnect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    gui::GuardedConnect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    gui::GuardedConnect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    resize(500, 400);
}

TFrmMessageWindow::~TFrmMessageWindow()
{
    // Clears the slot only when it still names this window, so a newer window in the slot is left
    // alone.
    if (WindowSlot() == this)
        WindowSlot() = nullptr;
    // Undoes the hiding done in showEvent.
    if (HideMainForm && ApplicationMainForm())
        ApplicationMainForm()->show();
}

void TFrmMessageWindow::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    if (HideMainForm && ApplicationMainForm())
        ApplicationMainForm()->hide();
}

void TFrmMessageWindow::closeEvent(QCloseEvent* Event)
{
    QWidget::closeEvent(Event);
    // Posted rather than sent, so the main form handles the event after this close has finished.
    if (QWidget* main = ApplicationMainForm())
        QCoreApplication::postEvent(main, new QEvent(static_cast<QEvent::Type>(WM_STATUSWINDOWCLOSED)));
    if (WindowSlot() == this) {
        // A closed window takes no more lines: the next line opens a new one.
        WindowSlot() = nullptr;
        // deleteLater defers destruction until control returns to the event loop. The destructor
        // then runs and shows the main form again when HideMainForm is set. A window that is not
        // in the slot is only closed, not deleted.
        deleteLater();
    }
}

void TFrmMessageWindow::SaveStatusLog(const std::string& FileName) const
{
    QFile file(QString::fromStdString(FileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rtl::EFCreateError("Cannot create the file \"" + FileName + "\"");
    // A trailing newline is added only to non-empty text: "a\nb" is written as "a\nb\n", and an
    // empty log gives an empty file.
    QByteArray text = StatusLog->toPlainText().toUtf8();
    if (!text.isEmpty())
        text += '\n';
    // A short write raises EWriteError; a file that cannot be opened has already raised
    // EFCreateError.
    if (file.write(text) != text.size())
        throw rtl::EWriteError("Cannot write the file \"" + FileName + "\"");
}

void TFrmMessageWindow::BitBtn2Click()
{
    SaveDialog1->selectFile(QString::fromStdString(DefaultFileName));
    // Nothing is written when the dialog is cancelled or returns no file.
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    SaveStatusLog(SaveDialog1->selectedFiles().first().toStdString());
}

void TFrmMessageWindow::BtnCancelClick()
{
    if (!CancelEnabled)
        return;
    if (OnCancel)
        OnCancel(this);
    // After a cancel, Close replaces Cancel so the user can dismiss the window.
    BtnCancel->hide();
    BtnClose->show();
}

TFrmMessageWindow* StatusWindow() { return WindowSlot(); }

void LogStatus(const std::string& Line)
{
    TFrmMessageWindow* window = WindowSlot();
    if (window) {
        window->StatusLog->setFocus();
        window->StatusLog->appendPlainText(QString::fromStdString(Line));
    } else {
        // The new window has no parent, so it is a top-level window. It is stored in the slot
        // before it is shown, so later lines go to it.
        window = new TFrmMessageWindow();
        WindowSlot() = window;
        window->StatusLog->appendPlainText(QString::fromStdString(Line));
        window->show();
        window->StatusLog->setFocus();
    }
    // repaint paints at once instead of scheduling a paint, so the line appears even while the
    // caller keeps the event loop busy.
    window->StatusLog->repaint();
}

// Deleting a null pointer does nothing; the destructor clears the slot.
void FreeStatusWindow() { delete WindowSlot().data(); }

// ---------------------------------------------------------------- TKvFlowElement

TKvFlowBox KvFlowBox(TKvFlowType Shape, int PenWidth, int Width, int Height)
{
    // The box is inset by half the pen. For example, pen 4 on a 100 x 60 control gives X = Y = 2,
    // W = 97, H = 57, S = 57. A square shape is then centred: X = 2 + (97 - 57) / 2 = 22, and W =
    // H = 57.
    TKvFlowBox box{PenWidth / 2, PenWidth / 2, Width - PenWidth + 1, Height - PenWidth + 1, 0};
    // With a zero pen, one more pixel comes off: 65 x 65 gives W = H = 64.
    if (PenWidth == 0) {
        --box.W;
        --box.H;
    }
    box.S = std::min(box.W, box.H);
    if (Shape == stSquare || Shape == stRoundSquare || Shape == stCircle) {
        box.X += (box.W - box.S) / 2;
        box.Y += (box.H - box.S) / 2;
        box.W = box.H = box.S;
    }
    return box;
}

std::vector<QPoint> KvRuitPoints(const TKvFlowBox& Box)
{
    // The first point is repeated at the end so the polyline closes the diamond.
    return {{Box.X, Box.Y + Box.H / 2},
            {Box.X + Box.W / 2, Box.Y},
            {Box.X + Box.W, Box.Y + Box.H / 2},
            {Box.X + Box.W / 2, Box.Y + Box.H},
            {Box.X, Box.Y + Box.H / 2}};
}

TKvFlowElement::TKvFlowElement(QWidget* Parent) : QWidget(Parent), FPen(Qt::black, 1), FBrush(Qt::white)
{
    resize(65, 65);
}

void TKvFlowElement::SetPen(const QPen& Value)
{
    FPen = Value;
    StyleChanged();
}

void TKvFlowElement::SetBrush(const QBrush& Value)
{
    FBrush = Value;
    StyleChanged();
}

void TKvFlowElement::SetShape(TKvFlowType Value)
{
    // An unchanged shape skips the repaint, while SetPen and SetBrush always repaint.
    if (FShape == Value)
        return;
    FShape = Value;
    update();
}

void TKvFlowElement::StyleChanged() { update(); }

void TKvFlowElement::PaintOn(QPainter& Painter) const
{
    Painter.setPen(FPen);
    Painter.setBrush(FBrush);
    TKvFlowBox box = KvFlowBox(FShape, FPen.width(), width(), height());
    // Rectangles span (X, Y) to (X + W, Y + H) with the far edges excluded, as
    // the shapes are measured.
    QRect rect(box.X, box.Y, box.W - 1, box.H - 1);
    switch (FShape) {
    case stRectangle:
    case stSquare: Painter.drawRect(rect); break;
    case stRoundRect:
    // The corner radius is S / 8 after integer division: S = 65 gives 65 / 4 = 16, so a radius of
    // 8.0.
    case stRoundSquare: Painter.drawRoundedRect(rect, box.S / 4 / 2.0, box.S / 4 / 2.0); break;
    case stEllipse:
    case stCircle: Painter.drawEllipse(rect); break;
    case stRuit: {
        std::vector<QPoint> points = KvRuitPoints(box);
        // drawPolyline does not fill, so the diamond shows only its outline and the brush is not
        // used.
        Painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        break;
    }
    }
}

void TKvFlowElement::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintOn(painter);
}

void TKvFlowElement::mousePressEvent(QMouseEvent* Event)
{
    // The callbacks run only when they are set.
    if (OnMouseDown)
        gui::Guarded([&] { OnMouseDown(this, Event); })();
}

void TKvFlowElement::mouseMoveEvent(QMouseEvent* Event)
{
    if (OnMouseMove)
        gui::Guarded([&] { OnMouseMove(this, Event); })();
}

void TKvFlowElement::mouseReleaseEvent(QMouseEvent* Event)
{
    if (OnMouseUp)
        gui::Guarded([&] { OnMouseUp(this, Event); })();
}

void TKvFlowElement::contextMenuEvent(QContextMenuEvent* Event)
{
    bool handled = false;
    if (OnContextPopup)
        gui::Guarded([&] { OnContextPopup(this, Event->pos(), handled); })();
    // The event is accepted only when the callback set Handled; otherwise it stays ignored and Qt
    // passes it on to the parent.
    Event->setAccepted(handled);
}
