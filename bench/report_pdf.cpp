// A 50-page report of 2,000 rows from a memory dataset to PDF, beside the
// floor: the same 50 pages of the same texts drawn straight onto QPdfWriter,
// with no engine in between. Both count pages per second; the ratio (engine
// time / floor time) is printed at the end and should stay within 3.
//
//   ReportPdf/50        load the definition, prepare (two passes: the footer
//                    prints "page N of M"), export to PDF in memory
//   ReportPdf_Floor/50  format the same values and draw them with QPainter
#include "Handles.h"
#include "BenchRatios.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportLibrary.h"
#include "SysUtils.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <string>

namespace {

constexpr int kRows = 2000;
constexpr int kRowsPerPage = 40;
constexpr int kPages = kRows / kRowsPerPage;
constexpr double kRowHeight = 6.4;  // 40 rows fill the 257 mm between header and footer

const char* const kDefinition = R"(<report format="1" name="Staff">
  <datasets><dataset name="Emp"/></datasets>
  <page paper="A4" margins="10 10 10 10">
    <band kind="pageheader" height="10"><text x="0" y="0" width="190" height="6" bold="true">Staff list</text></band>
    <band kind="masterdata" dataset="Emp" height="6.4">
      <text x="0" y="0" width="20" height="5" align="right">[Emp.ID]</text>
      <text x="25" y="0" width="100" height="5">[Emp.NAME]</text>
      <text x="130" y="0" width="60" height="5" align="right" format="#,##0.00">[Emp.SALARY]</text>
    </band>
    <band kind="pagefooter" height="10"><text x="0" y="2" width="190" height="6" align="right">Page [Page#] of [TotalPages#]</text></band>
  </page>
</report>)";

rtl::Owned<db::TMemDataSet> Staff()
{
    rtl::Owned<db::TMemDataSet> ds(rtl::New<db::TMemDataSet>());
    ds->FieldDefs()->Add("ID", db::TFieldType::ftInteger);
    ds->FieldDefs()->Add("NAME", db::TFieldType::ftString, 40);
    ds->FieldDefs()->Add("SALARY", db::TFieldType::ftFloat);
    ds->CreateDataSet();
    for (int i = 1; i <= kRows; ++i)
        ds->AppendRecord({i, "Employee Ødegård " + std::to_string(i), 1000.0 + i * 1.25});
    return ds;
}

void BM_ReportPdf(benchmark::State& state)
{
    auto staff = Staff();
    size_t bytes = 0;
    for (auto _ : state) {
        rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
        report->LoadFromText(kDefinition);
        report->SetDataSet("Emp", staff.Get());
        report->PrepareReport();
        if (report->PageCount() != kPages)
            state.SkipWithError("unexpected page count");
        bytes = report->ExportPdf().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pdf_kB"] = double(bytes) / 1024;
}

void BM_ReportPdf_Floor(benchmark::State& state)
{
    auto staff = Staff();
    const double dots = 1200 / 25.4;
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont plain("DejaVu Sans"), bold("DejaVu Sans");
        plain.setPointSizeF(10);
        bold.setPointSizeF(10);
        bold.setBold(true);
        auto text = [&](double X, double Y, double W, int Align, const std::string& S) {
            painter.drawText(QRectF(X * dots, Y * dots, W * dots, 5 * dots), Align | Qt::AlignTop | Qt::TextSingleLine,
                             QString::fromStdString(S));
        };
        staff->First();
        for (int page = 1; page <= kPages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.setFont(bold);
            text(10, 10, 190, Qt::AlignLeft, "Staff list");
            painter.setFont(plain);
            for (int row = 0; row < kRowsPerPage; ++row, staff->Next()) {
                double y = 20 + row * kRowHeight;
                text(10, y, 20, Qt::AlignRight, staff->FieldByName("ID")->AsString());
                text(35, y, 100, Qt::AlignLeft, staff->FieldByName("NAME")->AsString());
                text(140, y, 60, Qt::AlignRight, rtl::FormatFloat("#,##0.00", staff->FieldByName("SALARY")->AsFloat()));
            }
            text(10, 279, 190, Qt::AlignRight, "Page " + std::to_string(page) + " of " + std::to_string(kPages));
        }
        painter.end();
        bytes = static_cast<size_t>(pdf.size());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pdf_kB"] = double(bytes) / 1024;
}

}  // namespace

BENCHMARK(BM_ReportPdf)->Arg(kPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdf_Floor)->Arg(kPages)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    rtlReportInitialize();
    benchmark::Initialize(&argc, argv);
    benchratios::RatioReporter reporter("ratio to the QPdfWriter floor (the engine must stay within 3)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rtlReportFinalize();
    return 0;
}
