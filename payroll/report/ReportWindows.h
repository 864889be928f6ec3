// The windows that the report data modules and report functions open, reached
// through functions that the report forms (payroll/report/forms) install when
// they start, so that the report core links no widget code.
//
// Every member may be empty: then there is no window and the caller goes on
// without it (a selection answers "cancelled", the properties dialog "not
// confirmed"). A program without the forms, and the PDF export for its whole
// run (TNoReportWindows), leave them empty; a report then never blocks on a
// window nobody sees. The data-loading window of the wage reports and of the
// design report's progress functions is TdmWageReports::LoadDataWindow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TDMKVDesignReport;
namespace db {
class Variant;
}

struct TReportWindows {
    // The selection form registered under SelectionName, shown modally (see
    // ExecuteSelection of the report forms).
    std::function<bool(const std::string& SelectionName, db::Variant& Value, const std::string& InitialValue,
                       std::string& Text, int32_t& Count, int32_t Options)>
        Selection;
    // The catalogue-properties dialog of a design report (Existing: the
    // current catalogue row; otherwise a report saved for the first time).
    std::function<bool(TDMKVDesignReport& Module, bool Existing)> DesignReportProperties;
};

// The process-wide set, filled by the report forms' initialisation.
TReportWindows& ReportWindows();

// Runs the selection window when there is one; false (Value, Text and Count
// unchanged) when there is none or the user cancelled.
bool RunSelection(const std::string& SelectionName, db::Variant& Value, const std::string& InitialValue,
                  std::string& Text, int32_t& Count, int32_t Options);

// For its lifetime no report window opens: the set above, the data-loading
// window (TdmWageReports::LoadDataWindow) and the preview and printer output
// are empty, and what they held comes back at the end. The PDF export runs
// under one.
class TNoReportWindows {
public:
    TNoReportWindows();
    ~TNoReportWindows();
    TNoReportWindows(const TNoReportWindows&) = delete;
    TNoReportWindows& operator=(const TNoReportWindows&) = delete;

private:
    struct TSaved;
    std::unique_ptr<TSaved> FSaved;
};
