/*
 * Prints prepared pages on a QPrinter and shows them one page at a time in a preview widget. The
 * preview holds a shared pointer to the pages and an index kept within their range. Setting the
 * pages, or changing the index, repaints and emits PageChanged. TReport::Print refuses a report
 * that has not been prepared, while CreatePreview hands over whatever pages it holds.
 */
#include "ReportWidgets.h"

#include "Report.h"
#include "ReportRender.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace report {

void PrintPages(const TPreparedPages& Pages, QPrinter& Printer)
{
    if (Pages.Pages.empty())
        throw EReportError("print: the report has no pages");
    // Full page puts the origin at the paper's corner rather than at the corner of the printable
    // area.
    Printer.setFullPage(true);
    DrawPages(Printer, Pages, "print");
}

TPreviewWidget::TPreviewWidget(QWidget* Parent) : QWidget(Parent)
{
    // Strong focus lets the widget take focus by click or tab, so the page keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 280);
}

void TPreviewWidget::SetPages(std::shared_ptr<const TPreparedPages> Pages)
{
    FPages = std::move(Pages);
    // New pages always restart at the first page and signal, even when the index was already 0.
    FPageIndex = 0;
    update();
    Q_EMIT PageChanged(FPageIndex);
}

int TPreviewWidget::PageCount() const
{
    return FPages ? static_cast<int>(FPages->Pages.size()) : 0;
}

void TPreviewWidget::SetPageIndex(int Index)
{
    // With 3 pages, 5 becomes 2 and -1 becomes 0; with no pages the range is [0, 0], so End's -1
    // also lands on 0.
    Index = std::clamp(Index, 0, std::max(PageCount() - 1, 0));
    if (Index == FPageIndex)
        return;
    FPageIndex = Index;
    update();
    Q_EMIT PageChanged(FPageIndex);
}

void TPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    if (PageCount() == 0)
        return;
    const TPreparedPage& page = FPages->Pages[static_cast<size_t>(FPageIndex)];
    double pixelsPerMm = logicalDpiX() / 25.4;
    const double border = 8;
    // The smaller ratio fits the whole page. At 96 dpi, a 100 mm page in a 300x400 widget gives
    // min(284/378, 384/378) = 0.75. A widget narrower than both borders gives a zoom of 0 or
    // below, and nothing is drawn.
    double zoom = std::min((width() - 2 * border) / (page.Width * pixelsPerMm),
                           (height() - 2 * border) / (page.Height * pixelsPerMm));
    if (zoom <= 0)
        return;
    QRectF sheet(border, border, page.Width * pixelsPerMm * zoom, page.Height * pixelsPerMm * zoom);
    painter.fillRect(sheet, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(sheet.topLeft());
    DrawPage(painter, page, zoom);
}

void TPreviewWidget::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_PageDown: SetPageIndex(FPageIndex + 1); return;
    case Qt::Key_PageUp: SetPageIndex(FPageIndex - 1); return;
    case Qt::Key_Home: SetPageIndex(0); return;
    case Qt::Key_End: SetPageIndex(PageCount() - 1); return;
    default: QWidget::keyPressEvent(Event);
    }
}

void TReport::Print(QPrinter& Printer) const
{
    // FPages stays null until PrepareReport has run.
    if (!FPages)
        throw EReportError("report '" + FDefinition->Name + "': printing before the report was prepared");
    PrintPages(*FPages, Printer);
}

TPreviewWidget* TReport::CreatePreview(QWidget* Parent) const
{
    auto* preview = new TPreviewWidget(Parent);
    // The pages may be null here; the preview then paints only its grey background.
    preview->SetPages(FPages);
    return preview;
}

}  // namespace report
