#include "VantrelExportPdf.h"

#include "DMKVReport.h"
#include "DMVersionManagement.h"
#include "Handles.h"
#include "MessageSeam.h"
#include "Streams.h"
#include "SysUtils.h"
#include "ReportWindows.h"
#include "VantrelLibrary.h"
#include "vantrel.h"
#include "KvConfig.h"

#include <QGuiApplication>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The report engine lays text out with font metrics, which need a GUI
// application object. A host without one gets one at its first export, and it
// stays until the library is unloaded: Qt's application object is made once
// per process (a second one, made from arguments that the first has consumed,
// would look for a display). It draws offscreen, so no window can appear.
class TOffscreenApplication {
public:
    static void Ensure()
    {
        if (QCoreApplication::instance())
            return;
        static TOffscreenApplication application;
    }

private:
    TOffscreenApplication() : FApplication(FArgc, FArgv) {}

    char FName[8] = "vantrel";
    char FOption[10] = "-platform";
    char FPlatform[10] = "offscreen";
    char* FArgv[4] = {FName, FOption, FPlatform, nullptr};
    int FArgc = 3;
    QGuiApplication FApplication;
};

// For the time of an export no window opens: the report's windows (the
// data-loading window that ShowMessageScreen and the wage reports open, the
// selection and properties dialogs, preview and printer) and the update run's
// progress window during the login are left empty.
class TNoWindows {
public:
    TNoWindows()
    {
        TVersionHooks& hooks = VersionHooks();
        FShowProgress = std::exchange(hooks.ShowProgress, [](const std::string&, const std::string&, bool) {});
        FCloseProgress = std::exchange(hooks.CloseProgress, [] {});
    }
    ~TNoWindows()
    {
        TVersionHooks& hooks = VersionHooks();
        hooks.ShowProgress = std::move(FShowProgress);
        hooks.CloseProgress = std::move(FCloseProgress);
    }
    TNoWindows(const TNoWindows&) = delete;
    TNoWindows& operator=(const TNoWindows&) = delete;

private:
    TNoReportWindows FReportWindows;
    std::function<void(const std::string&, const std::string&, bool)> FShowProgress;
    std::function<void()> FCloseProgress;
};

bool InheritsFromName(const rtl::ClassInfo& Class, const char* Name)
{
    for (const rtl::ClassInfo* c = &Class; c; c = c->Parent())
        if (rtl::SameText(c->Name(), Name))
            return true;
    return false;
}

std::string StreamBytes(rtl::TMemoryStream& Stream)
{
    std::string bytes(static_cast<size_t>(Stream.Size()), '\0');
    Stream.SetPosition(0);
    Stream.ReadBuffer(bytes.data(), Stream.Size());
    return bytes;
}

// The report of the class ClassName as PDF; none when the class is not a
// report data module or the report aborted itself, which Log is told.
std::optional<std::string> RunReport(const std::string& ClassName, int32_t ReportId, int32_t Kind,
                                     std::optional<TReportParams> Parameters, const std::vector<std::string>& Duplicates,
                                     const std::function<void(const std::string&)>& Log)
{
    const rtl::ClassInfo& cls = rtl::FindClass(ClassName);
    rtl::Owned<rtl::TObject> instance(cls.CreateWithOwner(nullptr));
    if (InheritsFromName(cls, "TDMReporting") || !cls.InheritsFrom(TDMKVReport::StaticClass())) {
        Log(ClassName + " is no report data module");
        return std::nullopt;
    }
    auto* module = rtl::As<TDMKVReport>(instance.Get());
    module->ReportParams = std::move(Parameters);
    // The parameters skip what they cannot read: a misspelt filter would widen
    // the selection unseen, so what the run did not read is named, whatever
    // became of the run.
    auto logUnread = [&Log, &Duplicates, module] {
        for (const std::string& line : Duplicates)
            Log("parameter not read: " + line);
        for (const std::string& line : module->UnreadReportParams())
            Log("parameter not read: " + line);
    };
    try {
        module->OverviewForm = nullptr;
        module->ReportItem = nullptr;
        module->PeriodNumber = 0;
        module->ReportId = ReportId;
        module->FromValue = ReportId;
        module->ToValue = 1;
        module->SetKind(Kind);
        module->Setup();
        module->LogFileName = ReportSettings().LogFileName;
        module->DropUnassignedDataSets();
        if (module->Aborted) {
            logUnread();
            Log("the report stopped without a document");
            return std::nullopt;
        }
        rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        module->frxPDFExport1()->SetStream(stream.Get());
        module->Output(3);
        module->Finish();
        logUnread();
        return StreamBytes(*stream);
    } catch (...) {
        logUnread();
        throw;
    }
}

// The start of the report log's lines of one export: the report's
// description, quoted and cut.
std::string ExportLogStart(const std::string& Description)
{
    return "Exportpdf " + ReportLogQuoted(Description, 200) + ": ";
}

// The most characters of unreadable parameters that the report log repeats.
constexpr size_t MaxLoggedParameters = 200;

bool IsBlank(const std::string& Text)
{
    return Text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::optional<std::string> ExportLoggedIn(const std::string& Description, const std::string& Parameters)
{
    // Why no document comes goes to the report log; the host only sees none.
    auto logWhy = [&Description](const std::string& Why) {
        AppendReportLog(ReportSettings().LogFileName, ExportLogStart(Description) + Why);
    };
    // Parameters that cannot be read select nothing: a report run without
    // them would print every employee. No parameters at all is no filter.
    std::optional<TReportParams> parameters;
    std::vector<std::string> duplicates;
    if (!IsBlank(Parameters)) {
        std::string error;
        parameters = ParseReportParams(Parameters, &error);
        if (!parameters) {
            logWhy("unreadable parameters (" + error + "): " + ReportLogQuoted(Parameters, MaxLoggedParameters));
            return std::nullopt;
        }
        // A value that can be no key is refused whatever the report (the
        // database would round it to a neighbouring key or fail on it), and
        // so is a part of the wrong shape (the reading would pass it by and
        // select everyone, or nobody unseen).
        if (const std::vector<std::string> refused = ReportParamsRefused(*parameters); !refused.empty()) {
            for (const std::string& line : refused)
                logWhy("parameter refused: " + line);
            logWhy("no document: the parameters select no key or have the wrong shape");
            return std::nullopt;
        }
        duplicates = ReportParamsDuplicates(*parameters);
    }
    int32_t kind = 0;
    std::string className;
    int32_t reportId = 0;
    {
        rtl::Owned<TDMKVReport> lookup(rtl::New<TDMKVReport>());
        reportId = lookup->GetReportId(Description, -1);
        className = lookup->GetReportClass(reportId, kind);
    }
    if (className.empty()) {
        // GetReportId answers 0 for a description no row has.
        logWhy(reportId == 0 ? std::string("no report of the catalogue has this description")
                             : "the catalogue row " + std::to_string(reportId) + " names no report class");
        return std::nullopt;
    }
    // Qt's own messages (a warning about the environment, a font not found)
    // are the program's, not the report's: they stay with the host's message
    // handler (standard error by default) and never reach the report log.
    TOffscreenApplication::Ensure();
    return RunReport(className, reportId, kind, std::move(parameters), duplicates, logWhy);
}

}  // namespace

std::optional<std::string> VantrelExportPdf(const std::string& Description, const std::string& Parameters)
{
    // Read afresh, so that a failed login is written where the configuration
    // says now; the login reads them again with the rest of the configuration.
    ReadReportSettings();
    const std::string logFile = ReportSettings().LogFileName;
    // Nobody watches a dialog on this road: messages go to the report log.
    rtl::TMessageHandlerScope messages(
        [logFile](rtl::TMsgDlgType, const std::string& Text) { AppendReportLog(logFile, Text); });
    TNoWindows noWindows;
    const std::string database = ReportSettings().ExportDatabase;
    const std::string loginFailed = ExportLogStart(Description) + "login to " + database + " failed: ";
    std::string outcome;
    try {
        outcome = VantrelLoginMessage(database);
    } catch (const std::exception& E) {
        AppendReportLog(logFile, loginFailed + E.what());
        VantrelLogout();
        throw;
    }
    if (!VantrelLoggedIn()) {
        AppendReportLog(logFile, loginFailed + outcome);
        VantrelLogout();
        throw TVantrelError(loginFailed + outcome);
    }
    std::optional<std::string> pdf;
    try {
        pdf = ExportLoggedIn(Description, Parameters);
    } catch (const std::exception& E) {
        AppendReportLog(logFile, ExportLogStart(Description) + E.what());
        VantrelLogout();
        throw;
    }
    VantrelLogout();
    return pdf;
}
