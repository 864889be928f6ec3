#include "payrollLibraryFormsLibrary.h"

#include "Frm_LoadData.h"
#include "KvWindows.h"
#include "dm_WageReports.h"
#include "payrollGuiLibrary.h"
#include "payrollReportFormsLibrary.h"

#include <QApplication>

namespace {

int initCount = 0;

// A window needs a QApplication: under a bare QGuiApplication (a host that
// only exports) nothing is shown and the run is not cancellable.
bool HasWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

void payrollLibraryFormsInitialize()
{
    if (initCount++ > 0)
        return;
    payrollGuiInitialize();
    payrollReportFormsInitialize();
    // Escape in the window cancels the run.
    TdmWageReports::LoadDataWindow().Show = [](const std::string& Title, const std::string& Text) {
        if (!HasWindows())
            return false;
        TFrmLoadData* window = ShowLoadData(Title, Text);
        return window && window->Cancelled();
    };
    TdmWageReports::LoadDataWindow().Close = [] { CloseLoadData(); };
    // The update run's progress: the clock starts again or moves on a picture.
    KvWindows().ShowProgress = [](const std::string& Title, const std::string& Text, bool Reset) {
        if (!HasWindows())
            return;
        TFrmLoadData* window = ShowLoadData(Title, Text);
        if (Reset)
            window->ResetClock();
        else
            window->StepClock(1);
    };
    KvWindows().CloseProgress = [] { CloseLoadData(); };
}

void payrollLibraryFormsFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    CloseLoadData();
    TdmWageReports::LoadDataWindow() = {};
    KvWindows().ShowProgress = nullptr;
    KvWindows().CloseProgress = nullptr;
    payrollReportFormsFinalize();
    payrollGuiFinalize();
}
