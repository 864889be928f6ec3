// The report definition reader and the layout on arbitrary bytes. A definition
// either reads or raises EReportError; any other exception, a crash, a
// sanitizer report or a leak is a fault. A definition that reads is checked for
// what the reader promises (bands in sections that point inside the band list,
// sizes inside their bounds), then laid out over a small memory dataset under
// every dataset name it declares: that ends with pages or with EReportError,
// within the report's bounds on pages and expression work, whatever the
// definition nests, chains or repeats.
#include "Handles.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportDefinition.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "report_definition: %s\n", What);
    std::abort();
}

void Check(const report::TReportDefinition& Def)
{
    for (const report::TBandSection& s : Def.Sections) {
        if (s.Master >= Def.Bands.size() || s.GroupFooters.size() > s.GroupHeaders.size())
            Fail("a section points outside the bands");
        for (size_t i : s.GroupHeaders)
            if (i >= Def.Bands.size() || Def.Bands[i].Kind != report::TBandKind::GroupHeader)
                Fail("a group header index is wrong");
    }
    for (const report::TReportBand& band : Def.Bands)
        if (band.Height < 0 || band.Height > 10000)
            Fail("a band height is out of bounds");
    if (Def.Page.MarginLeft + Def.Page.MarginRight >= Def.Page.Width)
        Fail("margins wider than the page");
}

// The layout measures text: one offscreen application for the whole run.
void EnsureApplication()
{
    if (QGuiApplication::instance())
        return;
    static int argc = 3;
    static char name[] = "fuzz", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

// ID (1 to 30), NAME ("Name 1"...) and GROUP (ID div 4): what corpus inputs read.
rtl::Owned<db::TMemDataSet> Rows()
{
    rtl::Owned<db::TMemDataSet> rows(rtl::New<db::TMemDataSet>());
    rows->FieldDefs()->Add("ID", db::TFieldType::ftInteger);
    rows->FieldDefs()->Add("NAME", db::TFieldType::ftString, 40);
    rows->FieldDefs()->Add("GROUP", db::TFieldType::ftInteger);
    rows->CreateDataSet();
    for (int i = 1; i <= 30; ++i)
        rows->AppendRecord({i, "Name " + std::to_string(i), i / 4});
    return rows;
}

void LayOut(std::string_view Xml)
{
    EnsureApplication();
    rtl::Owned<report::TReport> report(rtl::New<report::TReport>());
    report->SetMaxPages(200);
    report->SetMaxEvaluationSteps(1'000'000);
    report->LoadFromText(Xml);
    std::vector<rtl::Owned<db::TMemDataSet>> rows;
    for (int32_t i = 0; i < report->DataSetCount(); ++i)
        if (!report->DataSet(i)) {
            rows.push_back(Rows());
            report->SetDataSet(report->DataSetName(i), rows.back().Get());
        }
    report->PrepareReport();
    if (report->PageCount() < 1 || report->PageCount() > 200)
        Fail("a page count outside the bounds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view xml(reinterpret_cast<const char*>(Data), Size);
    try {
        Check(report::ReadReportDefinition(xml));
    } catch (const report::EReportError&) {
        return 0;
    }
    try {
        LayOut(xml);
    } catch (const report::EReportError&) {
    }
    return 0;
}
