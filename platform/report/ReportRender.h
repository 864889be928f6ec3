// Drawing the page model: to PDF (QPdfWriter into memory, real text with the
// fonts embedded), to an image (tests, thumbnails) and to any paged device.
// None of these needs a widget; printing and the preview widget are in the
// report engine's widget library (ReportWidgets.h).
#pragma once

#include "ReportExpression.h"
#include "ReportPages.h"

#include <memory>
#include <string>

class QFont;
class QImage;
class QPagedPaintDevice;
class QPainter;

namespace report {

struct TFontSpec;

// The font of Spec, its size times PointScale. Text is laid out without
// ligatures, so that every character keeps a glyph of its own: a PDF reader
// finds and copies "fi" as the two letters it is.
QFont ReportFont(const TFontSpec& Spec, double PointScale = 1);

// Draws Page on Painter, whose device is Page-sized at its own resolution
// (times Zoom).
void DrawPage(QPainter& Painter, const TPreparedPage& Page, double Zoom = 1);

// The output device could not start (a printer that cannot begin a job, a
// file that cannot be written) or start a page.
RTL_DECLARE_EXCEPTION(EReportOutputError, EReportError)

// Begins a painter on Target and draws every page, starting a new device page
// (of the page's size) for each page after the first. Raises
// EReportOutputError, naming What, when the device cannot start a page.
void DrawPages(QPagedPaintDevice& Target, const TPreparedPages& Pages, const char* What);

struct TPdfInfo {
    std::string Title;
    std::string Creator;
};

// The pages as a PDF document. Raises EReportError when there are no pages or
// the writer fails.
std::string RenderPdf(const TPreparedPages& Pages, const TPdfInfo& Info = {});

// One page drawn at Dpi on white.
QImage RenderPageImage(const TPreparedPage& Page, double Dpi);

}  // namespace report
