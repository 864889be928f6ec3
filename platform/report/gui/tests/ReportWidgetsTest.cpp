// Printing and the preview widget over the report engine's page model.
#include "Report.h"
#include "ReportWidgets.h"

#include "Handles.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using report::TReport;

// A report of Rows employee rows (NAME), one text line each, on a page
// 100 mm high.
struct ReportWidgetsFixture : ::testing::Test {
    rtl::Owned<TReport> Report{rtl::New<TReport>()};
    rtl::Owned<db::TMemDataSet> Data{rtl::New<db::TMemDataSet>()};

    void Prepare(int Rows)
    {
        Data->FieldDefs()->Add("NAME", db::TFieldType::ftString, 40);
        Data->CreateDataSet();
        for (int i = 0; i < Rows; ++i)
            Data->AppendRecord({"Employee " + std::to_string(i + 1)});
        Report->LoadFromText("<report format=\"1\" name=\"Test\"><datasets><dataset name=\"Emp\"/></datasets>"
                             "<page width=\"100\" height=\"100\" margins=\"10 10 10 10\">"
                             "<band kind=\"masterdata\" dataset=\"Emp\" height=\"10\">"
                             "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp.NAME]</text></band></page></report>");
        Report->SetDataSet("Emp", Data.Get());
        Report->PrepareReport();
    }
};

TEST_F(ReportWidgetsFixture, PreviewSharesThePagesAndMovesBetweenThem)
{
    Prepare(20);  // eight rows a page: three pages
    std::unique_ptr<report::TPreviewWidget> preview(Report->CreatePreview(nullptr));
    // The widget shares the pages: preparing again does not pull them away.
    Report->PrepareReport();
    preview->resize(300, 400);
    ASSERT_EQ(preview->PageCount(), 3);
    QImage shot = preview->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    int changes = 0;
    QObject::connect(preview.get(), &report::TPreviewWidget::PageChanged, [&changes](int) { ++changes; });
    preview->SetPageIndex(5);  // past the end: the last page
    EXPECT_EQ(preview->PageIndex(), 2);
    preview->SetPageIndex(2);  // no change, no signal
    preview->SetPageIndex(-1);
    EXPECT_EQ(preview->PageIndex(), 0);
    EXPECT_EQ(changes, 2);
}

TEST_F(ReportWidgetsFixture, PrintsToAPdfPrinterWithoutDialog)
{
    Prepare(3);
    auto file = std::filesystem::temp_directory_path() / ("report_print_" + std::to_string(::getpid()) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    Report->Print(printer);
    EXPECT_GT(std::filesystem::file_size(file), 500u);
    std::filesystem::remove(file);
}

TEST(ReportWidgets, PrintingAReportNotPreparedRaises)
{
    rtl::Owned<TReport> report(rtl::New<TReport>());
    QPrinter printer(QPrinter::HighResolution);
    EXPECT_THROW(report->Print(printer), report::EReportError);
}

}  // namespace
