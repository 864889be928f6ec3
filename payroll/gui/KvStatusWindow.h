// The status window in which long-running operations and the Lisp interpreter
// write their progress and errors, and the flow-chart shape control of the
// payroll forms and scripts.
#pragma once

#include <QBrush>
#include <QPen>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QFileDialog;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
namespace gui {
class TPanel;
}

// The event the main form receives when the status window closes.
constexpr int WM_STATUSWINDOWCLOSED = 0x8000 + 500;  // WM_APP + 500 = 33268

// The host's main form (hidden while a status window that asks for it is
// shown, told when the status window closes); nil when there is none.
QWidget* ApplicationMainForm();
void SetApplicationMainForm(QWidget* Form);

class TFrmMessageWindow : public QWidget {
public:
    explicit TFrmMessageWindow(QWidget* Parent = nullptr);
    ~TFrmMessageWindow() override;

    gui::TPanel* StatusHeader;  // "Status melding"
    QPlainTextEdit* StatusLog;
    QSplitter* Splitter;
    gui::TPanel* ErrorHeader;  // "Fout meldingen"
    QPushButton* ErrorSave;    // "Opslaan", no action
    QPlainTextEdit* StatusError;
    QPushButton* BtnClose;
    QPushButton* BitBtn2;  // "Opslaan": saves the status lines
    QPushButton* BtnCancel;
    QPushButton* BitBtn1;  // "Print", no action
    QFileDialog* SaveDialog1;

    bool HideMainForm = false;
    std::function<void(QObject* Sender)> OnCancel;
    bool CancelEnabled = false;
    std::string DefaultFileName;

    // Offers the save dialog with DefaultFileName and writes the status lines
    // to the chosen file (a file that cannot be written raises).
    void BitBtn2Click();
    // When CancelEnabled: calls OnCancel, hides BtnCancel and shows BtnClose.
    void BtnCancelClick();
    // Writes the status lines to FileName, one per line.
    void SaveStatusLog(const std::string& FileName) const;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    QPlainTextEdit* FStatusMemo = nullptr;
};

// The open status window; nil when none is open.
TFrmMessageWindow* StatusWindow();
// Adds Line to the status window, opening (and showing) one when none is open.
// A window the user has closed is never written to: the next line opens a new
// one.
void LogStatus(const std::string& Line);
// Frees the open status window, if any (the library's unload).
void FreeStatusWindow();

// ---- flow element

enum TKvFlowType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle, stRuit };

// The box a flow element draws its shape in, for a pen width and control size.
struct TKvFlowBox {
    int X, Y, W, H, S;
};
TKvFlowBox KvFlowBox(TKvFlowType Shape, int PenWidth, int Width, int Height);
// The corners of the diamond in Box: left, top, right, bottom, and left again.
std::vector<QPoint> KvRuitPoints(const TKvFlowBox& Box);

class TKvFlowElement : public QWidget {
public:
    // 65 x 65, a rectangle with the default pen and brush.
    explicit TKvFlowElement(QWidget* Parent = nullptr);

    const QPen& Pen() const { return FPen; }
    void SetPen(const QPen& Value);
    const QBrush& Brush() const { return FBrush; }
    void SetBrush(const QBrush& Value);
    TKvFlowType Shape() const { return FShape; }
    void SetShape(TKvFlowType Value);

    std::function<void(QWidget* Sender, QMouseEvent* Event)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void(QWidget* Sender, const QPoint& MousePos, bool& Handled)> OnContextPopup;

    // Repaints (the pen or brush changed).
    void StyleChanged();
    // Draws the shape with the element's pen and brush.
    void PaintOn(QPainter& Painter) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    QPen FPen;
    QBrush FBrush;
    TKvFlowType FShape = stRectangle;
};
