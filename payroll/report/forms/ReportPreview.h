// The program's preview window and printer for prepared report pages, which
// the report forms install as the report core's output (SetReportOutputWindows).
#pragma once

#include "ReportOutput.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
namespace report {
struct TPreparedPages;
}  // namespace report

// Preview: a modeless preview window, freed when closed (the child of the
// active modal window when there is one, so that it takes input), or modal;
// both need a QApplication (EReportError otherwise). Print: the system's
// default printer after PrinterSetup; without a printer a message says that
// nothing was printed.
void ShowOrPrintPreparedReport(report::TReport& Report, TReportOutputKind Kind, const TPrinterSetup& PrinterSetup);

// The preview window: a tool row with page navigation (first, previous, the
// page number, next, last), zoom (out, a choice of page width, whole page and
// percentages, in), find with find-next, print, export to PDF and close; below
// it the page, scrolled. It keeps the pages it shows, so the report may be
// freed while it is open. It opens at the page's width, which shows a page's
// text at its printed size on a 1024 x 768 screen.
class TReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    TReportPreviewWindow(std::shared_ptr<const report::TPreparedPages> Pages, const std::string& Title,
                         QWidget* Parent = nullptr);
    ~TReportPreviewWindow() override;

    int PageIndex() const { return FPageIndex; }
    int PageCount() const;
    void SetPageIndex(int Index);

    // Zoom: a factor of the printed size (1 = 100%), or a fit to the view.
    enum class TZoomMode { Factor, PageWidth, WholePage };
    void SetZoom(TZoomMode Mode, double Factor = 1);
    void ZoomIn();
    void ZoomOut();
    // The factor the page is drawn at now (for a fit, what the fit gave).
    double ZoomFactor() const { return FShownFactor; }
    // The shown page's size in pixels.
    QSize PageImageSize() const;

    // Goes to the next place (from the current page on, then from the first)
    // where a text of the pages contains Text, without regard to case, and
    // marks it; says so through the message seam when there is none.
    bool FindText(const std::string& Text);

    // Prints the pages after PrinterDialog (a print dialog by default; false:
    // not printed).
    void PrintPages();
    // Writes the pages as a PDF file to the name PdfFileName answers (a save
    // dialog by default; false: nothing written).
    void ExportPdf();
    std::function<bool(QPrinter& Printer)> PrinterDialog;
    std::function<bool(std::string& FileName)> PdfFileName;

    QPushButton* btnFirst;
    QPushButton* btnPrior;
    QSpinBox* edtPage;
    QLabel* lblPageCount;
    QPushButton* btnNext;
    QPushButton* btnLast;
    QPushButton* btnZoomOut;
    QComboBox* cbZoom;
    QPushButton* btnZoomIn;
    QLineEdit* edtFind;
    QPushButton* btnFind;
    QPushButton* btnPrint;
    QPushButton* btnPdf;
    QPushButton* btnClose;
    QScrollArea* scrPage;
    QLabel* lblPage;

protected:
    // A fitted zoom follows the size of the page's view.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowPage();
    void SyncControls();

    std::shared_ptr<const report::TPreparedPages> FPages;
    std::string FTitle;
    int FPageIndex = 0;
    TZoomMode FZoomMode = TZoomMode::PageWidth;
    double FFactor = 1;
    double FShownFactor = 1;
    // The marked find: page, item and text.
    int FFoundPage = -1;
    size_t FFoundItem = 0;
    std::string FFoundText;
};
