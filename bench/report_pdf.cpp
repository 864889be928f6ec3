// A 50-page report of 2,000 rows from a memory dataset to PDF, beside the
// floor: the same 50 pages of the same texts drawn straight onto QPdfWriter,
// with no engine in between. Both count pages per second; the ratio (engine
// time / floor time) is printed at the end and should stay within 3.
//
//   ReportPdf/50        load the definition, prepare (two passes: the footer
//                    prints "page N of M"), export to PDF in memory
//   ReportPdf_Floor/50  format the same values and draw them with QPainter
//   ReportPdf_Paired/50 both in turn in every iteration (which one first
//                    alternates); its ratio line, with the paired ones, is
//                    the median of the pairs' ratios with their spread
//
// A report of 10,000 rows read from an embedded Firebird database (forced
// writes on, as a payroll database is): two group levels, page x of y, and a
// master-detail pair whose detail query runs for every master row, beside the
// floor of the same rows fetched by one plain query and laid out from memory
// by the same engine and bands. The ratio should stay within 2: the report
// reads in one transaction, so the 10,000 detail queries commit nothing, and
// the second pass (for the page count) reads the rows the first kept rather
// than run the detail queries again.
//
//   ReportDb/10000          the definition's queries on the connection, to PDF
//   ReportDb_Floor/10000    one joined query read into memory, the same bands
//   ReportDb_Paired/10000   both in turn in every iteration (which one first
//                           alternates), so that the load of a shared machine
//                           weighs on both alike; its ratio line, with the
//                           paired ones, is the median of the pairs' ratios
#include "Handles.h"
#include "BenchRatios.h"
#include "DataSet.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "FbScript.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportLibrary.h"
#include "SysUtils.h"
#include "rtlDbLibrary.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// The report to PDF in memory: its page count and its bytes.
std::pair<int, size_t> EnginePdf(db::TMemDataSet* Staff)
{
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    report->LoadFromText(kDefinition);
    report->SetDataSet("Emp", Staff);
    report->PrepareReport();
    const size_t bytes = report->ExportPdf().size();
    return {report->PageCount(), bytes};
}

// The same pages drawn straight onto QPdfWriter: their bytes.
size_t FloorPdf(db::TMemDataSet* staff)
{
    const double dots = 1200 / 25.4;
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
    // The same glyphs as the engine draws: one per character, no ligatures.
    plain.setStyleStrategy(QFont::PreferNoShaping);
    bold.setStyleStrategy(QFont::PreferNoShaping);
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
    return static_cast<size_t>(pdf.size());
}

void BM_ReportPdf(benchmark::State& state)
{
    auto staff = Staff();
    size_t bytes = 0;
    for (auto _ : state) {
        const auto [pages, size] = EnginePdf(staff.Get());
        if (pages != kPages)
            state.SkipWithError("unexpected page count");
        bytes = size;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pdf_kB"] = double(bytes) / 1024;
}

void BM_ReportPdf_Floor(benchmark::State& state)
{
    auto staff = Staff();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = FloorPdf(staff.Get());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pdf_kB"] = double(bytes) / 1024;
}

// Both in turn in every iteration; the ratio line is the median of the pairs'.
void BM_ReportPdf_Paired(benchmark::State& state)
{
    auto staff = Staff();
    EnginePdf(staff.Get());  // one untimed pair first: the first run pays for its heap
    FloorPdf(staff.Get());
    benchratios::TPairedTimer timer;
    for (auto _ : state) {
        int pages = 0;
        timer.Time([&] { pages = EnginePdf(staff.Get()).first; },
                   [&] { benchmark::DoNotOptimize(FloorPdf(staff.Get())); });
        if (pages != kPages)
            state.SkipWithError("unexpected page count");
    }
    timer.Report("ReportPdf/50", "ReportPdf_Floor/50");
}

// ---------------------------------------------------------------- from the database

constexpr int kDbRows = 10000;

// The bands both database reports share; DETAIL is the detail band's dataset
// and the expression of its text.
std::string DbDefinition(const std::string& DataSets, const std::string& Detail, const std::string& DetailText)
{
    return R"(<report format="1" name="Lines"><datasets>)" + DataSets + R"(</datasets>
  <page paper="A4" margins="10 10 10 10">
    <band kind="pageheader" height="8"><text x="0" y="0" width="190" height="6" bold="true">Payroll lines</text></band>
    <band kind="groupheader" condition="Emp.DEPT" height="7"><text x="0" y="0" width="190" height="6" bold="true">Department [Emp.DEPT]</text></band>
    <band kind="groupheader" condition="Emp.TEAM" height="6"><text x="5" y="0" width="185" height="5">Team [Emp.TEAM]</text></band>
    <band kind="masterdata" dataset="Emp" height="5">
      <text x="10" y="0" width="20" height="5" align="right">[Emp.ID]</text>
      <text x="35" y="0" width="100" height="5">[Emp.NAME]</text>
      <text x="140" y="0" width="50" height="5" align="right" format="#,##0.00">[Emp.SALARY]</text>
    </band>
    <band kind="detaildata" dataset=")" + Detail + R"(" height="5">
      <text x="40" y="0" width="150" height="5">)" + DetailText + R"(</text>
    </band>
    <band kind="groupfooter" height="5"><text x="5" y="0" width="185" height="5">End of team [Emp.TEAM]</text></band>
    <band kind="groupfooter" height="6"><text x="0" y="0" width="190" height="5">End of department [Emp.DEPT]</text></band>
    <band kind="pagefooter" height="8"><text x="0" y="2" width="190" height="5" align="right">Page [Page#] of [TotalPages#]</text></band>
  </page>
</report>)";
}

// A scratch database with kDbRows employees in 10 departments of 10 teams, and
// one payroll line for each.
class LinesDatabase {
public:
    static LinesDatabase& Get()
    {
        static LinesDatabase database;
        return database;
    }
    db::TFbConnection* Connection() const { return FConnection.Get(); }

private:
    LinesDatabase()
    {
        char pattern[] = "/tmp/kel-bench-report-XXXXXX";
        FFolder = mkdtemp(pattern);
        FConnection.Reset(rtl::New<db::TFbConnection>());
        FConnection->SetDatabase(FFolder + "/lines.fdb");
        FConnection->CreateDatabase(1, 8192, true);
        db::ExecuteSqlScript(FConnection.Get(),
                             "create table EMP (ID integer not null primary key, DEPT integer, TEAM integer, "
                             "NAME varchar(40), SALARY double precision);"
                             "create table LINES (EMP_ID integer not null, TEXT varchar(60), AMOUNT double precision);"
                             "create index LINES_EMP on LINES (EMP_ID);");
        rtl::Owned<db::TFbQuery> emp(rtl::New<db::TFbQuery>());
        emp->SetConnection(FConnection.Get());
        emp->SetSQL("insert into EMP values (:ID, :DEPT, :TEAM, :NAME, :SALARY)");
        rtl::Owned<db::TFbQuery> line(rtl::New<db::TFbQuery>());
        line->SetConnection(FConnection.Get());
        line->SetSQL("insert into LINES values (:EMP, :TEXT, :AMOUNT)");
        FConnection->StartTransaction();
        emp->Prepare();
        line->Prepare();
        for (int i = 1; i <= kDbRows; ++i) {
            emp->ParamByName("ID")->SetAsInteger(i);
            emp->ParamByName("DEPT")->SetAsInteger(1 + (i - 1) * 10 / kDbRows);
            emp->ParamByName("TEAM")->SetAsInteger(1 + (i - 1) * 100 / kDbRows % 10);
            emp->ParamByName("NAME")->SetAsString("Werknemer Ødegård " + std::to_string(i));
            emp->ParamByName("SALARY")->SetAsFloat(2000.0 + i * 0.25);
            emp->ExecSQL();
            line->ParamByName("EMP")->SetAsInteger(i);
            line->ParamByName("TEXT")->SetAsString("Periodeloon " + std::to_string(i % 12 + 1));
            line->ParamByName("AMOUNT")->SetAsFloat(1234.5 + i % 100);
            line->ExecSQL();
        }
        FConnection->Commit();
    }
    ~LinesDatabase()
    {
        FConnection.Reset();
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    std::string FFolder;
    rtl::Owned<db::TFbConnection> FConnection;
};

// The master-detail report: the definition's queries on the connection, to
// PDF; answers its page count.
int MasterDetailPdf()
{
    static const std::string definition = DbDefinition(
        R"(<query name="Emp"><sql>select ID, DEPT, TEAM, NAME, SALARY from EMP order by DEPT, TEAM, ID</sql></query>)"
        R"(<query name="Lines"><sql>select TEXT, AMOUNT from LINES where EMP_ID = :EMP</sql><param name="EMP" expr="Emp.ID"/></query>)",
        "Lines", "[Lines.TEXT] [FormatFloat('#,##0.00', Lines.AMOUNT)]");
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    report->SetConnection(LinesDatabase::Get().Connection());
    report->LoadFromText(definition);
    report->PrepareReport();
    benchmark::DoNotOptimize(report->ExportPdf().size());
    return report->PageCount();
}

// The floor: one joined query read into memory, the same bands; answers its
// page count.
int PlainQueryPdf()
{
    static const std::string definition = DbDefinition(R"(<dataset name="Emp"/><dataset name="One"/>)", "One",
                                                       "[Emp.TEXT] [FormatFloat('#,##0.00', Emp.AMOUNT)]");
    // The detail band prints once for each master row.
    rtl::Owned<db::TMemDataSet> one(rtl::New<db::TMemDataSet>());
    one->FieldDefs()->Add("X", db::TFieldType::ftInteger);
    one->CreateDataSet();
    one->AppendRecord({1});
    rtl::Owned<db::TFbQuery> rows(rtl::New<db::TFbQuery>());
    rows->SetConnection(LinesDatabase::Get().Connection());
    rows->SetSQL("select e.ID, e.DEPT, e.TEAM, e.NAME, e.SALARY, l.TEXT, l.AMOUNT from EMP e "
                 "join LINES l on l.EMP_ID = e.ID order by e.DEPT, e.TEAM, e.ID");
    rows->Open();
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    report->LoadFromText(definition);
    report->SetDataSet("Emp", rows.Get());
    report->SetDataSet("One", one.Get());
    report->PrepareReport();
    benchmark::DoNotOptimize(report->ExportPdf().size());
    return report->PageCount();
}

void BM_ReportDb(benchmark::State& state)
{
    LinesDatabase::Get();  // made before the timing starts
    int pages = 0;
    for (auto _ : state)
        pages = MasterDetailPdf();
    state.counters["pages"] = pages;
}

void BM_ReportDb_Floor(benchmark::State& state)
{
    LinesDatabase::Get();  // made before the timing starts
    int pages = 0;
    for (auto _ : state)
        pages = PlainQueryPdf();
    state.counters["pages"] = pages;
}

void BM_ReportDb_Paired(benchmark::State& state)
{
    LinesDatabase::Get();  // made before the timing starts
    MasterDetailPdf();     // one untimed pair first: the first run pays for its heap
    PlainQueryPdf();
    benchratios::TPairedTimer timer;
    for (auto _ : state) {
        int masterDetail = 0;
        int plain = 0;
        timer.Time([&] { masterDetail = MasterDetailPdf(); }, [&] { plain = PlainQueryPdf(); });
        if (masterDetail != plain)
            state.SkipWithError("the two reports differ in pages");
    }
    timer.Report("ReportDb/10000", "ReportDb_Floor/10000");
}

}  // namespace

BENCHMARK(BM_ReportPdf)->Arg(kPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdf_Floor)->Arg(kPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDb)->Arg(kDbRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDb_Floor)->Arg(kDbRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdf_Paired)->Arg(kPages)->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDb_Paired)->Arg(kDbRows)->MinTime(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    rtlDbInitialize();
    rtlReportInitialize();
    benchmark::Initialize(&argc, argv);
    benchratios::RatioReporter reporter(
        "ratio to the floor (ReportPdf: QPdfWriter, within 3; ReportDb: one plain query and the layout from memory, within 2)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rtlReportFinalize();
    rtlDbFinalize();
    return 0;
}
