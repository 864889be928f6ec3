/*
 * Keeps the process-wide window hooks in a function-local static, and lets TNoReportWindows swap
 * three sets out for empty ones for its lifetime: these hooks, the wage reports' data-loading
 * window and the report output windows. RunSelection treats a missing selection hook as a
 * cancelled selection.
 */
#include "ReportWindows.h"

#include "ReportOutput.h"
#include "dm_WageReports.h"

#include <utility>

TReportWindows& ReportWindows()
{
    static TReportWindows windows;
    return windows;
}

bool RunSelection(const std::string& SelectionName, db::Variant& Value, const std::string& InitialValue,
                  std::string& Text, int32_t& Count, int32_t Options)
{
    const auto& selection = ReportWindows().Selection;
    return selection && selection(SelectionName, Value, InitialValue, Text, Count, Options);
}

struct TNoReportWindows::TSaved {
    TReportWindows Windows;
    TdmWageReports::TLoadDataWindow LoadData;
    TReportOutputWindows Output;
};

TNoReportWindows::TNoReportWindows()
    : FSaved(std::make_unique<TSaved>(TSaved{std::exchange(ReportWindows(), {}), std::exchange(TdmWageReports::LoadDataWindow(), {}),
                        SetReportOutputWindows({})}))
{
}

TNoReportWindows::~TNoReportWindows()
{
    // Restores in the order they were taken. Nested instances come back right only when destroyed
    // in reverse order of construction, as scoped objects are.
    ReportWindows() = std::move(FSaved->Windows);
    TdmWageReports::LoadDataWindow() = std::move(FSaved->LoadData);
    SetReportOutputWindows(std::move(FSaved->Output));
}
