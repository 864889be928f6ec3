// The report data module of the reports that users design themselves and
// store in the catalogue (TBL_WORKFLOW_DESC, DOCUMENTCLASS
// "TDMKVDesignReport"). It loads the stored definition by ReportId, runs it
// through the run protocol of TDMKVReport, saves definitions from the designer
// back into the catalogue, and offers the report's expressions a library of
// functions (DesignReportFunctions) answered from the overview form's choices,
// the JSON run parameters, the session and the library's services.
//
// Functions that build SQL text (ReportDataFilter, PeriodeSelectionStr, the
// query dates and periods, ModuleScreenSelection, SplitIdsInSmallerChuncks,
// UserCode) may also appear in the SQL macros of the report's queries
// (docs/report-format.md); there they answer SQL built from checked pieces.
#pragma once

#include "DMKVReport.h"
#include "DesignReportInterfaces.h"

class TIdListScope;

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TKvkbmMemTable;
class TUniKvConnection;
namespace reportfn {
class TPreviousYearDatabase;
}
class TUniKvQuery;
namespace db {
class TDataSet;
class Variant;
}  // namespace db

// One entry of the design report's function library: declaration, category
// and description as registered with the report.
struct TDesignReportFunction {
    const char* Declaration;
    const char* Category;
    const char* Description;
};
// The library in registration order (two groups of entries are registered a
// second time; the report keeps one function per name).
const std::vector<TDesignReportFunction>& DesignReportFunctions();

// Asterisk fill: Value with thousands separators and Decimals decimals (at most
// Digits significant digits), right-aligned in Places characters filled with
// "*". Raises rtl::EConvertError "Value %s already contains over %d
// characters" when it does not fit.
std::string CurrencyLeftAlignedWithAsteriks(double Value, int32_t Digits, int32_t Decimals, int32_t Places);
// The overlap condition of the period FromField..UntilField with the dates
// (texts read as dates) as the report scripts expect it: dates written
// "mm/dd/yyyy" in double quotes, every "-" turned into "/". Raises
// rtl::EConvertError for a date text that is no date.
std::string PeriodeSelectionStr(const std::string& FromField, const std::string& UntilField,
                                const std::string& DateFrom, const std::string& DateUntil);

class TDMKVDesignReport : public TDMKVReport {
    RTL_DECLARE_CLASS(TDMKVDesignReport)
public:
    explicit TDMKVDesignReport(rtl::TComponent* AOwner = nullptr);
    ~TDMKVDesignReport() override;

    report::TReport* frxReport() const { return FReport; }
    TUniKvQuery* qryReports() const { return FqryReports; }
    TKvkbmMemTable* kbmReports() const { return FkbmReports; }

    // ---- fields
    int64_t LogStart = 0;
    bool InCatalogue = false;
    int32_t EditedReportId = 0;
    int32_t NewTabId = 0;
    int32_t NewReportOrder = 0;
    std::string NewTitle;
    std::string NewFilter, NewSortOrder, NewParams;
    int32_t ReportRunMode = 0;
    TUniKvConnection* PreviousYearConnection() const;
    bool ReportLoaded() const { return FReportLoaded; }

    // Asks the catalogue properties of the report being designed (Existing:
    // of the current row of kbmReports) and stores them: for a row through
    // SaveCatalogueEntry, for a new report in the New* fields. Answers true
    // when confirmed. By default the report properties dialog that the report
    // forms install (ReportWindows().DesignReportProperties); tests replace
    // it. Without one the answer is false and nothing changes.
    std::function<bool(TDMKVDesignReport& Module, bool Existing)> PropertiesDialog;
    // Shows the progress window of the report's functions ShowMessageScreen,
    // progresmessage, captionmessagescreen and DeleteMessageScreen (called
    // with the upper-cased name and the text). By default the shared
    // data-loading window (TdmWageReports::LoadDataWindow) that the library
    // installs; without that window those functions do nothing.
    std::function<void(const std::string& Name, const std::string& Text)> ProgressWindow;

    // ---- the run protocol
    report::TReport* GetReport() override;
    void SetKind(int32_t AKind) override;
    void Setup() override;
    // Puts back the number separators that floatus/floateu changed.
    void Finish() override;

    // The handler of every call of a registered function: Name upper-cased,
    // arguments in order (var arguments written back). Handled tells whether
    // the name was answered.
    virtual db::Variant frxReportUserFunction(const std::string& Name, std::vector<db::Variant>& Params,
                                              bool& Handled);
    virtual int32_t GetDateKind();
    virtual std::string PeriodeSelectionText(const std::string& FromField, const std::string& UntilField,
                                             const std::string& DateFrom, const std::string& DateUntil);
    virtual void RegisterUserFunctions();
    virtual void LoadStoredReport();
    virtual std::string GetDocumentClass() { return "TDMKVDesignReport"; }

    // ---- services of the functions
    // The values of the filter Name: the item's, then the JSON parameters'
    // (the last matching element wins); for "WNM" and "PERS" without values
    // the employee numbers the user may see. Another filter without a value
    // is said in the report log (LogSelectionWithoutValue).
    std::vector<std::string> ReportDataFilter(const std::string& FilterName);
    std::string GetDatabaseNamePreviousYear();
    // A connection to the previous year's database; nil when one is open
    // already (or the open failed).
    TUniKvConnection* OpenDatabasePreviousYear();
    void CloseDataBasePreviousYear();

    // ---- the designer
    // Saves Definition (checked by loading it into a scratch report first):
    // the catalogue row EditedReportId when InCatalogue, else a new row after
    // PropertiesDialog confirms. Answers false when the dialog was cancelled.
    bool SaveDesignedReport(const std::string& Definition);
    // The properties road for the current row of kbmReports (Existing) or a
    // new report; a new tab typed in the dialog is stored in group "RPTAB".
    bool EditProperties(bool Existing) { return PropertiesDialog && PropertiesDialog(*this, Existing); }
    // Stores a new tab caption (at most 255 characters) in group "RPTAB" under
    // the next number and answers the number.
    int32_t StoreNewTab(const std::string& Caption);
    // The stored definition of the catalogue row Id; empty when none.
    std::string StoredDefinition(int32_t Id);
    // Fills kbmReports from qryReports (the rows of Kind).
    void LoadReportList();

protected:
    IDesignReportItem* Item() const;
    IDesignReportOverview* Overview() const;
    // The dataset of that name: a data-set component of the module, or of the
    // report's list; nil when none. ModuleOwned tells which.
    db::TDataSet* NamedDataSet(const std::string& Name, bool* ModuleOwned = nullptr) const;

private:
    void EnsureReportLoaded();
    db::Variant SqlFunction(const std::string& Name, std::vector<db::Variant>& Params);
    db::Variant DataSetFunction(const std::string& Name, std::vector<db::Variant>& Params, bool& Handled);
    db::Variant DateFunction(const std::string& Name, std::vector<db::Variant>& Params, bool& Handled);
    db::Variant DebugFunction(const std::string& Name, std::vector<db::Variant>& Params, bool& Handled);
    void RestoreSeparators();
    // Where the values of a filter came from: chosen (the overview, the JSON
    // parameters), or, for an employee filter without a choice, the
    // employees the user may see, or every employee.
    enum class TValuesFrom : uint8_t { Choice, UsersLimits, Everyone };
    // Notes the values the report read of an employee filter ("WNM", "PERS")
    // or of a department or district choice ("AFD", "RAY"), and says in the
    // report log, once, when the employees and a choice have no employee in
    // common: the report then prints nobody of them.
    void NoteEmployeeChoice(const std::string& FilterName, const std::vector<std::string>& Values, TValuesFrom From);
    // Says in the report log, once per run and filter, that a filter other
    // than the employees' (whose selection then selects nothing) holds no
    // value; what Why answers, when not empty, says why, in brackets.
    void LogSelectionWithoutValue(const std::string& FilterName, const std::function<std::string()>& Why);

    report::TReport* FReport;
    // The id lists of ReportDataFilter's SQL (reportfn::FilterValueListSql),
    // until Finish or the module's end.
    std::unique_ptr<TIdListScope> FIdLists;
    // NoteEmployeeChoice's notes: by upper-cased filter name, the values and
    // their source.
    std::map<std::string, std::pair<std::vector<std::string>, TValuesFrom>> FEmployeeChoices;
    // The filters LogSelectionWithoutValue has said, by name.
    std::set<std::string> FValuelessSelections;
    // The employee lists whose left-out numbers the report log named.
    std::set<std::string> FLeftOutSaid;
    TUniKvQuery* FqryReports;
    TKvkbmMemTable* FkbmReports;
    reportfn::TPreviousYearDatabase* FPreviousYear;
    bool FReportLoaded = false;
    std::vector<std::string> FTimingLog;
    std::string FProgressCaption;
    std::string FProgressText;
    bool FProgressShown = false;
    bool FSeparatorsChanged = false;
    char FSavedThousand = 0, FSavedDecimal = 0;
};
