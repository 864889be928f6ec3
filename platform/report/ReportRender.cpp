/*
 * Draws the page model with a QPainter whose units are dots of 1/1200 inch. Item positions in
 * millimetres are multiplied by kDotsPerMm, and DrawZoomed scales the painter from dots to the
 * device's logical resolution times the zoom. Fonts are enlarged by 1200 over the device
 * resolution, so that scaling brings them back to their point size. DrawPages sizes and starts
 * each page on a paged device; RenderPdf runs it into an in-memory QPdfWriter, and RenderPageImage
 * draws one page into a white image.
 */
#include "ReportRender.h"

#include "ClassBuilder.h"
#include "ReportExpression.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <unordered_map>

RTL_IMPLEMENT_CLASS(report::EReportOutputError, report::EReportError)

namespace report {

namespace {

// Drawing works in dots of 1/1200 inch, the PDF writer's resolution; the font
// sizes are scaled so that a point stays a point on devices of other
// resolutions.
constexpr double kDotsPerInch = 1200;
// One millimetre is 1200 / 25.4 ≈ 47.24 dots, so an item at X = 10 mm starts at about 472.4 dots.
constexpr double kDotsPerMm = kDotsPerInch / 25.4;

QColor Colour(uint32_t Argb)
{
    return QColor::fromRgba(Argb);
}

QRectF Dots(double X, double Y, double W, double H)
{
    return QRectF(X * kDotsPerMm, Y * kDotsPerMm, W * kDotsPerMm, H * kDotsPerMm);
}

QPen Pen(double WidthMm, uint32_t Colour)
{
    if (WidthMm <= 0)
        return Qt::NoPen;
    return QPen(report::Colour(Colour), WidthMm * kDotsPerMm);
}

}  // namespace

QFont ReportFont(const TFontSpec& Spec, double PointScale)
{
    QFont font(QString::fromStdString(Spec.Family));
    font.setPointSizeF(Spec.Size * PointScale);
    font.setBold(Spec.Bold);
    font.setItalic(Spec.Italic);
    font.setUnderline(Spec.Underline);
    // Latin text needs no shaping; without it the font's ligatures stay off.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

namespace {

class FontCache {
public:
    // On a 96 dpi screen the scale is 12.5: a 10 pt font is set to 125 pt, and the painter's
    // 96/1200 scale shrinks it back to 10 pt.
    explicit FontCache(double DeviceDpi) : FScale(kDotsPerInch / DeviceDpi) {}

    const QFont& Get(const TFontSpec* Spec)
    {
        // Fonts are keyed by the TFontSpec's address, so items sharing one spec share one QFont
        // for the length of one drawing.
        auto it = FFonts.find(Spec);
        if (it != FFonts.end())
            return it->second;
        return FFonts.emplace(Spec, ReportFont(*Spec, FScale)).first->second;
    }

private:
    double FScale;
    std::unordered_map<const TFontSpec*, QFont> FFonts;
};

void DrawText(QPainter& Painter, const TPageItem& Item, FontCache& Fonts)
{
    if (Item.Lines.empty() || !Item.Font)
        return;
    Painter.setFont(Fonts.Get(Item.Font));
    Painter.setPen(Colour(Item.Font->Color));
    // The lines form one block of LineHeight each: with Height 10, LineHeight 4 and two lines the
    // block is 8, so Center starts 1 mm lower and Bottom 2 mm lower.
    double block = Item.LineHeight * static_cast<double>(Item.Lines.size());
    double y = Item.Y;
    if (Item.VAlign == TVAlign::Center)
        y += (Item.Height - block) / 2;
    else if (Item.VAlign == TVAlign::Bottom)
        y += Item.Height - block;
    int flags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignTop;
    flags |= Item.HAlign == THAlign::Center ? Qt::AlignHCenter : Item.HAlign == THAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
    for (const std::string& line : Item.Lines) {
        Painter.drawText(Dots(Item.X, y, Item.Width, Item.LineHeight), flags, QString::fromStdString(line));
        y += Item.LineHeight;
    }
}

void DrawItem(QPainter& Painter, const TPageItem& Item, FontCache& Fonts)
{
    switch (Item.Kind) {
    case TObjectKind::Text: DrawText(Painter, Item, Fonts); return;
    case TObjectKind::Line:
        Painter.setPen(Pen(Item.PenWidth, Item.PenColor));
        Painter.drawLine(QPointF(Item.X * kDotsPerMm, Item.Y * kDotsPerMm),
                         QPointF(Item.X2 * kDotsPerMm, Item.Y2 * kDotsPerMm));
        return;
    case TObjectKind::Rect:
        Painter.setPen(Pen(Item.PenWidth, Item.PenColor));
        // A FillColor of 0 has alpha 0, so it sets no brush; the brush is reset afterwards so no
        // later drawing on this painter inherits the fill.
        Painter.setBrush(Item.FillColor ? QBrush(Colour(Item.FillColor)) : QBrush(Qt::NoBrush));
        Painter.drawRect(Dots(Item.X, Item.Y, Item.Width, Item.Height));
        Painter.setBrush(Qt::NoBrush);
        return;
    case TObjectKind::Picture:
        if (Item.Image)
            Painter.drawImage(Dots(Item.X, Item.Y, Item.Width, Item.Height), *Item.Image);
        return;
    }
}

// Draws Page with Zoom on top of the device's own resolution.
void DrawZoomed(QPainter& Painter, const TPreparedPage& Page, double Zoom)
{
    double dpi = Painter.device()->logicalDpiY();
    // Save and restore hand the painter back with its transform, font, pen and brush unchanged; X
    // and Y are scaled separately, and the fonts follow the vertical resolution.
    Painter.save();
    Painter.scale(Painter.device()->logicalDpiX() / kDotsPerInch * Zoom, dpi / kDotsPerInch * Zoom);
    FontCache fonts(dpi);
    for (const TPageItem& item : Page.Items)
        DrawItem(Painter, item, fonts);
    Painter.restore();
}

QPageSize PageSize(const TPreparedPage& Page)
{
    return QPageSize(QSizeF(Page.Width, Page.Height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

void DrawPage(QPainter& Painter, const TPreparedPage& Page, double Zoom)
{
    DrawZoomed(Painter, Page, Zoom);
}

void DrawPages(QPagedPaintDevice& Target, const TPreparedPages& Pages, const char* What)
{
    // The first page's size must be set before the painter begins, because beginning starts that
    // page; Pages must hold at least one page.
    Target.setPageSize(PageSize(Pages.Pages.front()));
    QPainter painter;
    if (!painter.begin(&Target))
        throw EReportOutputError(std::string(What) + ": the output could not be started");
    for (size_t i = 0; i < Pages.Pages.size(); ++i) {
        if (i > 0) {
            Target.setPageSize(PageSize(Pages.Pages[i]));
            if (!Target.newPage())
                throw EReportOutputError(std::string(What) + ": a new page could not be started");
        }
        DrawZoomed(painter, Pages.Pages[i], 1.0);
    }
    painter.end();
}

std::string RenderPdf(const TPreparedPages& Pages, const TPdfInfo& Info)
{
    if (Pages.Pages.empty())
        throw EReportError("PDF export: the report has no pages");
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 1200 dpi the writer's resolution equals kDotsPerInch, so DrawZoomed scales by exactly
        // 1; zero margins put page coordinates at the paper's corner.
        writer.setResolution(static_cast<int>(kDotsPerInch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QString::fromStdString(Info.Title));
        writer.setCreator(QString::fromStdString(Info.Creator));
        DrawPages(writer, Pages, "PDF export");
    }
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QImage RenderPageImage(const TPreparedPage& Page, double Dpi)
{
    // Pixel sizes round to the nearest: A4 at 96 dpi is 210 / 25.4 × 96 ≈ 793.7 → 794 by 297 /
    // 25.4 × 96 ≈ 1122.5 → 1123.
    QImage image(static_cast<int>(Page.Width / 25.4 * Dpi + 0.5), static_cast<int>(Page.Height / 25.4 * Dpi + 0.5),
                 QImage::Format_RGB32);
    // Recording Dpi in the image (96 dpi is about 3780 dots per metre) gives it that logical
    // resolution, so DrawPage fits the page exactly to the image.
    int dotsPerMeter = static_cast<int>(Dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawPage(painter, Page);
    return image;
}

}  // namespace report
