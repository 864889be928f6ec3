// Test support for the two roads a catalogue report is printed on: the
// report overview (a user's choices in the lists of its report group) and the
// PDF export (no overview; the JSON parameters select). Each answers the PDF.
//
//   std::string pdf = RunOverviewPdfDocument(1, "Werkgever en werknemers", [](TReportOverview& Form) {
//       Form.FilterPanels["WNM"].Values = "1001";
//   });
//   rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
//   std::string exported = RunExportRoadPdfDocument(*module, "Werkgever en werknemers", "{}");
#pragma once

#include "DMKVReport.h"
#include "Handles.h"
#include "ReportOverview.h"
#include "Streams.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// The bytes of Stream, from its start.
inline std::string MemoryStreamBytes(rtl::TMemoryStream& Stream)
{
    std::string bytes(static_cast<size_t>(Stream.Size()), '\0');
    Stream.SetPosition(0);
    Stream.ReadBuffer(bytes.data(), Stream.Size());
    return bytes;
}

// Shows the overview of report group Group, ticks the catalogue report
// Description (its list becomes the current one), lets Choose make the
// user's choices (periods, the filters' lists, the user's rights) and runs
// output 3 into a stream. Answers the PDF document.
inline std::string RunOverviewPdfDocument(int32_t Group, const std::string& Description,
                                          const std::function<void(TReportOverview& Form)>& Choose = nullptr)
{
    TReportOverview form;
    form.SetReportGroup(Group);
    TReportItem* report = nullptr;
    for (auto& list : form.ReportLists())
        for (const auto& [key, item] : list->Items())
            if (item->Description == Description) {
                report = item.get();
                form.CurrentList = list.get();
            }
    if (!report)
        throw std::runtime_error("no " + Description + " in the catalogue");
    form.ItemClick(*report, true);
    report->Checked = true;
    if (Choose)
        Choose(form);
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    form.PdfStream = stream.Get();
    if (!form.Run(3))
        throw std::runtime_error("the overview refused the run");
    std::string pdf = MemoryStreamBytes(*stream);
    if (pdf.substr(0, 5) != "%PDF-")
        throw std::runtime_error("no PDF was written");
    return pdf;
}

// Runs the catalogue report Description in Module, a report data module of
// its class, as the PDF export runs it: no overview, ToValue 1, the JSON
// parameters Parameters. Answers the PDF document.
inline std::string RunExportRoadPdfDocument(TDMKVReport& Module, const std::string& Description,
                                            const std::string& Parameters)
{
    const int32_t id = Module.GetReportId(Description, -1);
    int32_t kind = 0;
    Module.GetReportClass(id, kind);
    Module.ReportParams = ParseReportParams(Parameters);
    Module.ReportId = id;
    Module.FromValue = id;
    Module.ToValue = 1;
    Module.SetKind(kind);
    Module.Setup();
    Module.DropUnassignedDataSets();
    if (Module.Aborted)
        throw std::runtime_error(Description + " stopped without a document");
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Module.frxPDFExport1()->SetStream(stream.Get());
    Module.Output(3);
    Module.Finish();
    return MemoryStreamBytes(*stream);
}
