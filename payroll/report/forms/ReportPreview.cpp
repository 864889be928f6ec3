/*
 * Shows prepared report pages in a preview window or prints them. ShowOrPrintPreparedReport
 * chooses by kind: printing on a QPrinter, a modeless preview owned by the active modal window, or
 * a modal preview. The preview window shares the prepared pages and wires its tool row and keys to
 * SetPageIndex, SetZoom, FindText, PrintPages and ExportPdf. Those keep FPageIndex, the zoom mode
 * and factor, and the found mark. ShowPage draws the current page from that state, and
 * SyncControls copies the state into the controls with their signals blocked. A printer that
 * cannot start produces a translated warning rather than the report engine's error.
 */
#include "ReportPreview.h"

#include "KvMessages.h"
#include "MessageSeam.h"
#include "PdfSaveDialog.h"
#include "Report.h"
#include "ReportRender.h"
#include "ReportWidgets.h"
#include "SlotGuard.h"
#include "SysUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Turns a translated text into a QString for widget captions and tooltips.
QString Tr(const char* Text)
{
    return QString::fromStdString(TranslateText(Text));
}

// The zoom choices: two fits, then percentages of the printed size.
constexpr int FitChoices = 2;
// Must stay ascending: ZoomIn and ZoomOut scan it in order, and the clamps take its first and last
// entries. Combo index = FitChoices + position, so index 4 is ZoomFactors[2] = 1 (100%).
constexpr double ZoomFactors[] = {0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};
// The pixels of a printed millimetre at 100%.
constexpr double PixelsPerMm = 96 / 25.4;
// The grey border around the page.
constexpr int PageBorder = 8;

// Folds each byte with std::tolower, so only letters that fold as single bytes in the current C
// locale are matched without regard to case.
std::string Lower(std::string Text)
{
    for (char& c : Text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}

// Only text items match, each line on its own, so a text split over two lines is not found;
// LowerText must already be lowered.
bool ItemContains(const report::TPageItem& Item, const std::string& LowerText)
{
    if (Item.Kind != report::TObjectKind::Text)
        return false;
    for (const std::string& line : Item.Lines)
        if (Lower(line).find(LowerText) != std::string::npos)
            return true;
    return false;
}

// The printer (its name, or the file it writes) could not begin printing Name.
void TellPrinterCannotStart(const QPrinter& Printer, const std::string& Name)
{
    // A native printer is named by its printer name, any other output format (such as a PDF file)
    // by its output file name.
    const QString where =
        Printer.outputFormat() == QPrinter::NativeFormat ? Printer.printerName() : Printer.outputFileName();
    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning,
                           rtl::Format(TranslateText("De printer \"%s\" kan niet afdrukken: \"%s\" is niet "
                                                     "afgedrukt. Het afdrukvoorbeeld en de knop PDF bewaren het "
                                                     "overzicht als PDF-bestand."),
                                       {where.toStdString(), Name}));
}

}  // namespace

void ShowOrPrintPreparedReport(report::TReport& Report, TReportOutputKind Kind, const TPrinterSetup& PrinterSetup)
{
    if (Kind == TReportOutputKind::Print) {
        // A default QPrinter unless PrinterSetup changes it.
        QPrinter printer;
        if (PrinterSetup)
            PrinterSetup(printer);
        // Without a printer (none installed, no default chosen; Qt then falls
        // back to a PDF file without a name) there is nothing to print on: the
        // clerk is told so instead of getting the report engine's error.
        const bool noPrinter = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName().isEmpty()
                                                                                : printer.outputFileName().isEmpty();
        if (noPrinter) {
            rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning,
                                   rtl::Format(TranslateText("Er is geen printer beschikbaar: \"%s\" is niet "
                                                             "afgedrukt. Het afdrukvoorbeeld en de knop PDF bewaren "
                                                             "het overzicht als PDF-bestand."),
                                               {Report.ReportName()}));
            return;
        }
        // A printer that is there but cannot begin (a stopped queue, an
        // output file that cannot be written) is said in the same words,
        // not in the report engine's.
        try {
            // Only EReportOutputError becomes the warning; any other error still propagates to the
            // caller.
            Report.Print(printer);
        } catch (const report::EReportOutputError&) {
            TellPrinterCannotStart(printer, Report.ReportName());
        }
        return;
    }
    // Checked after the print branch, so only the two preview kinds require a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw report::EReportError("A report preview needs the program's windows");
    if (Kind == TReportOutputKind::Preview) {
        // Started from a modal window (a report overview shown modally), the
        // preview is that window's child: a window of its own would stay blocked
        // behind the modal one. It keeps its pages, so it may outlive the report,
        // and it goes when that window goes.
        auto* preview = new TReportPreviewWindow(Report.PreparedPages(), Report.ReportName(),
                                                 QApplication::activeModalWidget());
        // Nothing else keeps the pointer, so the window frees itself when closed.
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->show();
        return;
    }
    // Any other kind gets a modal preview on the stack; exec blocks until it closes.
    TReportPreviewWindow preview(Report.PreparedPages(), Report.ReportName());
    preview.exec();
}

// ---------------------------------------------------------------- the preview window

TReportPreviewWindow::TReportPreviewWindow(std::shared_ptr<const report::TPreparedPages> Pages,
                                           const std::string& Title, QWidget* Parent)
    : QDialog(Parent), FPages(std::move(Pages)), FTitle(Title)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QString::fromStdString(Title));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // autoDefault is off so that Enter in the find field runs returnPressed rather than pressing a
    // dialog button.
    const auto button = [this](const char* Name, const QString& Caption, const QString& Hint) {
        auto* made = new QPushButton(Caption, this);
        made->setObjectName(QLatin1String(Name));
        made->setToolTip(Hint);
        made->setAutoDefault(false);
        return made;
    };
    btnFirst = button("btnFirst", QStringLiteral("|<"), Tr("Eerste pagina"));
    btnPrior = button("btnPrior", QStringLiteral("<"), Tr("Vorige pagina"));
    edtPage = new QSpinBox(this);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setToolTip(Tr("Pagina"));
    lblPageCount = new QLabel(this);
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    btnNext = button("btnNext", QStringLiteral(">"), Tr("Volgende pagina"));
    btnLast = button("btnLast", QStringLiteral(">|"), Tr("Laatste pagina"));
    btnZoomOut = button("btnZoomOut", QStringLiteral("-"), Tr("Verkleinen"));
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(Tr("Zoom"));
    cbZoom->addItem(Tr("Paginabreedte"));
    cbZoom->addItem(Tr("Hele pagina"));
    // lround keeps products such as 0.75 * 100 from truncating, giving "75%".
    for (double factor : ZoomFactors)
        cbZoom->addItem(QStringLiteral("%1%").arg(std::lround(factor * 100)));
    btnZoomIn = button("btnZoomIn", QStringLiteral("+"), Tr("Vergroten"));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(Tr("Zoeken"));
    edtFind->setClearButtonEnabled(true);
    btnFind = button("btnFind", Tr("Zoeken"), Tr("Zoek de tekst (F3: volgende)"));
    btnPrint = button("btnPrint", Tr("Afdrukken"), Tr("Druk het overzicht af"));
    btnPdf = button("btnPdf", Tr("PDF"), Tr("Bewaar het overzicht als PDF-bestand"));
    btnClose = button("btnClose", Tr("Sluiten"), Tr("Sluit het afdrukvoorbeeld"));
    // Keeps the arrow and zoom buttons about square: their height plus 4, at least 30 pixels.
    for (QPushButton* narrow : {btnFirst, btnPrior, btnNext, btnLast, btnZoomOut, btnZoomIn})
        narrow->setFixedWidth(std::max(30, narrow->sizeHint().height() + 4));
    edtFind->setMinimumWidth(110);
    edtPage->setMinimumWidth(56);

    auto* tools = new QHBoxLayout();
    tools->setSpacing(4);
    for (QWidget* w : std::initializer_list<QWidget*>{btnFirst, btnPrior, edtPage, lblPageCount, btnNext, btnLast})
        tools->addWidget(w);
    tools->addSpacing(10);
    for (QWidget* w : std::initializer_list<QWidget*>{btnZoomOut, cbZoom, btnZoomIn})
        tools->addWidget(w);
    tools->addSpacing(10);
    tools->addWidget(edtFind, 1);
    tools->addWidget(btnFind);
    tools->addSpacing(10);
    for (QWidget* w : std::initializer_list<QWidget*>{btnPrint, btnPdf, btnClose})
        tools->addWidget(w);

    scrPage = new QScrollArea(this);
    scrPage->setObjectName(QStringLiteral("scrPage"));
    scrPage->setBackgroundRole(QPalette::Dark);
    scrPage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblPage = new QLabel(scrPage);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setAlignment(Qt::AlignCenter);
    lblPage->setMargin(PageBorder);
    scrPage->setWidget(lblPage);
    // Viewport resizes arrive in eventFilter, which redraws a fitted zoom.
    scrPage->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(tools);
    layout->addWidget(scrPage, 1);

    // Keys: pages, find next, print; Escape closes as in every dialog.
    const auto key = [this](QKeySequence Sequence, auto Do) {
        auto* action = new QAction(this);
        action->setShortcut(Sequence);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        gui::GuardedConnect(action, &QAction::triggered, this, Do);
    };
    // SetPageIndex clamps, so PageDown on the last page and PageUp on the first do nothing.
    key(QKeySequence(Qt::Key_PageDown), [this] { SetPageIndex(FPageIndex + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { SetPageIndex(FPageIndex - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { SetPageIndex(0); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { SetPageIndex(PageCount() - 1); });
    key(QKeySequence::ZoomIn, [this] { ZoomIn(); });
    key(QKeySequence::ZoomOut, [this] { ZoomOut(); });
    key(QKeySequence::Find, [this] { edtFind->setFocus(); edtFind->selectAll(); });
    key(QKeySequence(Qt::Key_F3), [this] { FindText(edtFind->text().toStdString()); });
    key(QKeySequence::Print, [this] { PrintPages(); });

    gui::GuardedConnect(btnFirst, &QPushButton::clicked, this, [this] { SetPageIndex(0); });
    gui::GuardedConnect(btnPrior, &QPushButton::clicked, this, [this] { SetPageIndex(FPageIndex - 1); });
    gui::GuardedConnect(btnNext, &QPushButton::clicked, this, [this] { SetPageIndex(FPageIndex + 1); });
    gui::GuardedConnect(btnLast, &QPushButton::clicked, this, [this] { SetPageIndex(PageCount() - 1); });
    // The spin box counts from 1 and the index from 0; SyncControls blocks its signals, so setting
    // it from code does not call back here.
    gui::GuardedConnect(edtPage, qOverload<int>(&QSpinBox::valueChanged), this,
                        [this](int Number) { SetPageIndex(Number - 1); });
    gui::GuardedConnect(btnZoomOut, &QPushButton::clicked, this, [this] { ZoomOut(); });
    gui::GuardedConnect(btnZoomIn, &QPushButton::clicked, this, [this] { ZoomIn(); });
    // activated fires only on a user choice, not on SyncControls' setCurrentIndex. Index 0 fits
    // the width, 1 the whole page; e.g. index 3 gives ZoomFactors[1] = 0.75.
    gui::GuardedConnect(cbZoom, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        if (Index == 0)
            SetZoom(TZoomMode::PageWidth);
        else if (Index == 1)
            SetZoom(TZoomMode::WholePage);
        else
            SetZoom(TZoomMode::Factor, ZoomFactors[Index - FitChoices]);
    });
    gui::GuardedConnect(btnFind, &QPushButton::clicked, this, [this] { FindText(edtFind->text().toStdString()); });
    gui::GuardedConnect(edtFind, &QLineEdit::returnPressed, this,
                        [this] { FindText(edtFind->text().toStdString()); });
    gui::GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { PrintPages(); });
    gui::GuardedConnect(btnPdf, &QPushButton::clicked, this, [this] { ExportPdf(); });
    gui::GuardedConnect(btnClose, &QPushButton::clicked, this, [this] { close(); });

    // The opening size: an A4 page's width at its printed size, within the screen.
    QSize size(880, 700);
    if (QScreen* screen = QApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(20, 40));
    resize(size.expandedTo(minimumSizeHint()));
    // Controls first, then the page; the page is drawn at the width fit the window starts with.
    SyncControls();
    ShowPage();
}

TReportPreviewWindow::~TReportPreviewWindow() = default;

int TReportPreviewWindow::PageCount() const
{
    // Missing pages count as zero pages.
    return FPages ? static_cast<int>(FPages->Pages.size()) : 0;
}

void TReportPreviewWindow::SetPageIndex(int Index)
{
    // With no pages the range is 0..0. An unchanged index returns without a redraw, so the scroll
    // position is kept.
    Index = std::clamp(Index, 0, std::max(PageCount() - 1, 0));
    if (Index == FPageIndex)
        return;
    FPageIndex = Index;
    SyncControls();
    ShowPage();
    // A newly shown page starts at its top.
    scrPage->verticalScrollBar()->setValue(0);
}

void TReportPreviewWindow::SetZoom(TZoomMode Mode, double Factor)
{
    FZoomMode = Mode;
    // The factor is stored clamped to 0.5..4 even for a fit, where ShowPage ignores it.
    FFactor = std::clamp(Factor, ZoomFactors[0], ZoomFactors[std::size(ZoomFactors) - 1]);
    SyncControls();
    ShowPage();
}

// Steps from FShownFactor, the factor actually drawn, so a width fit of 0.9 goes to 1. The 1e-6
// margin skips the current factor itself; at 4 nothing happens.
void TReportPreviewWindow::ZoomIn()
{
    for (double factor : ZoomFactors)
        if (factor > FShownFactor + 1e-6) {
            SetZoom(TZoomMode::Factor, factor);
            return;
        }
}

void TReportPreviewWindow::ZoomOut()
{
    // Runs backwards over the unsigned index: the i-- > 0 test stops after index 0.
    for (size_t i = std::size(ZoomFactors); i-- > 0;)
        if (ZoomFactors[i] < FShownFactor - 1e-6) {
            SetZoom(TZoomMode::Factor, ZoomFactors[i]);
            return;
        }
}

QSize TReportPreviewWindow::PageImageSize() const
{
    // deviceIndependentSize gives logical pixels, so the size does not grow with a high device
    // pixel ratio.
    const QPixmap shown = lblPage->pixmap();
    return shown.isNull() ? QSize() : shown.deviceIndependentSize().toSize();
}

void TReportPreviewWindow::SyncControls()
{
    const int count = PageCount();
    {
        // Blocked so that setRange and setValue do not reach SetPageIndex through valueChanged.
        const QSignalBlocker block(edtPage);
        edtPage->setRange(count > 0 ? 1 : 0, std::max(count, 0));
        edtPage->setValue(count > 0 ? FPageIndex + 1 : 0);
    }
    lblPageCount->setText(QString::fromStdString(rtl::Format(TranslateText("van %d"), {count})));
    btnFirst->setEnabled(FPageIndex > 0);
    btnPrior->setEnabled(FPageIndex > 0);
    btnNext->setEnabled(FPageIndex + 1 < count);
    btnLast->setEnabled(FPageIndex + 1 < count);
    btnPrint->setEnabled(count > 0);
    btnPdf->setEnabled(count > 0);
    const QSignalBlocker block(cbZoom);
    switch (FZoomMode) {
    case TZoomMode::PageWidth: cbZoom->setCurrentIndex(0); break;
    case TZoomMode::WholePage: cbZoom->setCurrentIndex(1); break;
    // A factor that is not among the choices, such as SetZoom(Factor, 0.6), leaves the combo with
    // no current item (index -1).
    case TZoomMode::Factor: {
        const auto at = std::find_if(std::begin(ZoomFactors), std::end(ZoomFactors),
                                     [this](double f) { return std::abs(f - FFactor) < 1e-6; });
        cbZoom->setCurrentIndex(at == std::end(ZoomFactors) ? -1
                                                            : FitChoices + static_cast<int>(at - std::begin(ZoomFactors)));
        break;
    }
    }
}

void TReportPreviewWindow::ShowPage()
{
    if (PageCount() == 0) {
        lblPage->setText(Tr("Het overzicht heeft geen pagina's."));
        lblPage->adjustSize();
        return;
    }
    const report::TPreparedPage& page = FPages->Pages[static_cast<size_t>(FPageIndex)];
    const QSize view = scrPage->viewport()->size();
    // Available view minus the border on both sides and 2 more pixels, over the page in pixels at
    // 100%. A 864-pixel view and a 210 mm page give (864 - 16 - 2) / 793.7 = 1.066.
    const double widthFactor = (view.width() - 2.0 * PageBorder - 2) / (page.Width * PixelsPerMm);
    const double heightFactor = (view.height() - 2.0 * PageBorder - 2) / (page.Height * PixelsPerMm);
    switch (FZoomMode) {
    case TZoomMode::PageWidth: FShownFactor = widthFactor; break;
    case TZoomMode::WholePage: FShownFactor = std::min(widthFactor, heightFactor); break;
    case TZoomMode::Factor: FShownFactor = FFactor; break;
    }
    // Keeps a tiny view from giving a factor near zero or below it, and a fit from going past
    // 400%.
    FShownFactor = std::clamp(FShownFactor, 0.1, ZoomFactors[std::size(ZoomFactors) - 1]);
    const double ratio = devicePixelRatioF();
    // Renders at device resolution: at 100% on a device pixel ratio of 2 that is 192 dots per
    // inch.
    QImage image = report::RenderPageImage(page, 96 * FShownFactor * ratio);
    // The mark is drawn only on its own page and only while its item index is inside that page.
    if (FFoundPage == FPageIndex && FFoundItem < page.Items.size()) {
        // The found text's box, marked in yellow under a thin frame.
        const report::TPageItem& item = page.Items[FFoundItem];
        // Item positions are in millimetres, scaled to device pixels like the rendered image.
        const double scale = PixelsPerMm * FShownFactor * ratio;
        QPainter painter(&image);
        const QRectF box(item.X * scale, item.Y * scale, item.Width * scale, item.Height * scale);
        painter.fillRect(box, QColor(255, 230, 0, 90));
        painter.setPen(QPen(QColor(220, 120, 0), 1.5 * ratio));
        painter.drawRect(box);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio makes the pixmap show at its logical size, sharp on high-density screens.
    pixmap.setDevicePixelRatio(ratio);
    lblPage->setPixmap(pixmap);
    lblPage->adjustSize();
}

bool TReportPreviewWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only a resize of the page's viewport, and only for a fitted zoom; a fixed factor keeps its
    // size.
    if (Watched == scrPage->viewport() && Event->type() == QEvent::Resize && FZoomMode != TZoomMode::Factor)
        gui::Guarded([this] { ShowPage(); })();
    return QDialog::eventFilter(Watched, Event);
}

bool TReportPreviewWindow::FindText(const std::string& Text)
{
    // Empty text or no pages answers false without a message.
    if (Text.empty() || PageCount() == 0)
        return false;
    const std::string lower = Lower(Text);
    // From the place after the last find of the same text, else from the
    // current page's start; round to the first page.
    size_t page = static_cast<size_t>(FPageIndex);
    size_t item = 0;
    // Repeating the same text while its mark is on the current page continues after the marked
    // item; any other text starts at the current page's first item.
    if (FFoundText == lower && FFoundPage == FPageIndex)
        item = FFoundItem + 1;
    const size_t pages = FPages->Pages.size();
    // pages + 1 passes reach the start page again from item 0, catching matches before the start
    // item: on 3 pages from page 1, item 5, the order is page 1 (from 5), 2, 0, 1.
    for (size_t step = 0; step <= pages; ++step) {
        const auto& items = FPages->Pages[page].Items;
        for (; item < items.size(); ++item) {
            if (!ItemContains(items[item], lower))
                continue;
            FFoundText = lower;
            FFoundPage = static_cast<int>(page);
            FFoundItem = item;
            if (static_cast<int>(page) != FPageIndex) {
                FPageIndex = static_cast<int>(page);
                SyncControls();
            }
            ShowPage();
            // The found text in sight.
            const double scale = PixelsPerMm * FShownFactor;
            scrPage->ensureVisible(static_cast<int>(items[item].X * scale) + PageBorder,
                                   static_cast<int>(items[item].Y * scale) + PageBorder, 40, 60);
            return true;
        }
        page = (page + 1) % pages;
        item = 0;
    }
    // Clears the mark so that ShowPage draws no old highlight.
    FFoundPage = -1;
    ShowPage();
    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation,
                           rtl::Format(TranslateText("De tekst \"%s\" is niet gevonden."), {Text}));
    return false;
}

void TReportPreviewWindow::PrintPages()
{
    if (PageCount() == 0)
        return;
    QPrinter printer;
    printer.setDocName(QString::fromStdString(FTitle));
    // A PrinterDialog set on the window replaces the print dialog; false from either leaves the
    // printout undone.
    const bool chosen = PrinterDialog ? PrinterDialog(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    if (!chosen)
        return;
    try {
        // Prints the kept pages, so the report itself need not exist any more.
        report::PrintPages(*FPages, printer);
    } catch (const report::EReportOutputError&) {
        TellPrinterCannotStart(printer, FTitle);
    }
}

void TReportPreviewWindow::ExportPdf()
{
    if (PageCount() == 0)
        return;
    std::string fileName;
    // A PdfFileName set on the window replaces the save dialog; false or an empty name writes
    // nothing.
    if (PdfFileName) {
        if (!PdfFileName(fileName))
            return;
    } else {
        fileName = FTitle + ".pdf";
        if (!AskPdfSaveFileName(this, fileName))
            return;
    }
    if (fileName.empty())
        return;
    const std::string pdf = report::RenderPdf(*FPages, {FTitle, "Vantrel"});
    // Nothing replaces an older file unless the whole PDF was written.
    QSaveFile file(QString::fromStdString(fileName));
    // A failed open, short write or commit throws EReportError with a translated message instead
    // of returning.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(pdf.data(), static_cast<qint64>(pdf.size())) != static_cast<qint64>(pdf.size()) || !file.commit())
        throw report::EReportError(rtl::Format(TranslateText("Het PDF-bestand \"%s\" kan niet worden geschreven. "
                                                             "Kies een andere map of bestandsnaam."),
                                               {fileName}));
}
