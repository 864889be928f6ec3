#include "ReportOutput.h"

#include "Report.h"
#include "ReportRender.h"

#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace {
TReportOutputHook& Hook()
{
    static TReportOutputHook hook;
    return hook;
}
}  // namespace

TReportOutputHook SetReportOutputHook(TReportOutputHook Hook_)
{
    return std::exchange(Hook(), std::move(Hook_));
}

void OutputPreparedReport(report::TReport& Report, TReportOutputKind Kind,
                          const std::function<void(QPrinter& Printer)>& PrinterSetup)
{
    if (Hook()) {
        Hook()(Report, Kind);
        return;
    }
    if (Kind == TReportOutputKind::Print) {
        QPrinter printer;
        if (PrinterSetup)
            PrinterSetup(printer);
        Report.Print(printer);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw report::EReportError("A report preview needs the program's windows");
    const QString title = QString::fromStdString(Report.ReportName());
    if (Kind == TReportOutputKind::Preview) {
        report::TPreviewWidget* preview = Report.CreatePreview(nullptr);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->setWindowTitle(title);
        preview->show();
        return;
    }
    QDialog dialog;
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Report.CreatePreview(&dialog));
    dialog.resize(900, 700);
    dialog.exec();
}
