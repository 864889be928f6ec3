#include "ReportPreview.h"

#include "Report.h"
#include "ReportRender.h"

#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <QVBoxLayout>

void ShowOrPrintPreparedReport(report::TReport& Report, TReportOutputKind Kind, const TPrinterSetup& PrinterSetup)
{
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
