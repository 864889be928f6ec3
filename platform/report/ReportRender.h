// Drawing the page model: to PDF (QPdfWriter into memory, real text with the
// fonts embedded), to an image (tests, thumbnails), to a printer, and the
// preview widget. None of these shows a dialog.
#pragma once

#include "ReportPages.h"

#include <QWidget>

#include <memory>
#include <string>

class QFont;
class QImage;
class QPainter;
class QPrinter;

namespace report {

struct TFontSpec;

// The font of Spec, its size times PointScale. Text is laid out without
// ligatures, so that every character keeps a glyph of its own: a PDF reader
// finds and copies "fi" as the two letters it is.
QFont ReportFont(const TFontSpec& Spec, double PointScale = 1);

// Draws Page on Painter, whose device is Page-sized at its own resolution.
void DrawPage(QPainter& Painter, const TPreparedPage& Page);

struct TPdfInfo {
    std::string Title;
    std::string Creator;
};

// The pages as a PDF document. Raises EReportError when there are no pages or
// the writer fails.
std::string RenderPdf(const TPreparedPages& Pages, const TPdfInfo& Info = {});

// One page drawn at Dpi on white.
QImage RenderPageImage(const TPreparedPage& Page, double Dpi);

// Prints the pages on Printer as it is set up (no dialog); each page sets the
// printer's page size. Raises EReportError when the printer cannot start.
void PrintPages(const TPreparedPages& Pages, QPrinter& Printer);

// The preview: one page at a time, scaled to the widget's width, with Page Up,
// Page Down, Home and End to move between pages. It shares the pages, so
// preparing the report again does not pull them from under it.
class TPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewWidget(QWidget* Parent = nullptr);

    void SetPages(std::shared_ptr<const TPreparedPages> Pages);
    int PageIndex() const { return FPageIndex; }
    int PageCount() const;
    void SetPageIndex(int Index);

    Q_SIGNAL void PageChanged(int Index);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    std::shared_ptr<const TPreparedPages> FPages;
    int FPageIndex = 0;
};

}  // namespace report
