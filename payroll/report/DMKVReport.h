// The base of the data modules that run a report of the report catalogue
// (TBL_WORKFLOW_DESC), and its export components.
//
// A caller runs a report in this order: create the data module of the class
// that the catalogue names (by class name), set the run parameters, SetKind,
// Setup, drop the report's dataset entries that have no dataset
// (DropUnassignedDataSets), then, unless Setup set Aborted, Output and Finish;
// the data module lives for that one run.
//
// On creation the data module fills kbmGeneralReport, one row of employer data
// that every report can print. Nothing here shows a message box: where a
// report must tell something it appends it to the report log (LogFileName).
#pragma once

#include "KvConfig.h"
#include "KvSession.h"
#include "ReportParams.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QPrinter;
class TKvkbmMemTable;
class TfrxBDEComponents;

namespace rtl {
class TStream;
}
namespace report {
class TReport;
}
namespace db {
class TParam;
}

// The three texts of the program's version that the general data shows; empty
// until the program fills them.
struct TProgramVersionTexts {
    std::string Version;
    std::string Build;
    std::string Release;
};
TProgramVersionTexts& ProgramVersionTexts();

// Appends Line, with the date and time, to the report log FileName (its folder
// is made when missing); a line without a word (empty or blank) is left out.
// The line goes through ReportLogText first (at most MaxReportLogLine
// characters): whatever a writer puts in it, a line of the log is one line
// and cannot forge another. A log that cannot be written never stops a
// report, and loses nothing without a word: the line goes to standard error,
// the first one of each log file in a process after a notice that names the
// file and why it cannot be written (passed through the same gate).
void AppendReportLog(const std::string& FileName, const std::string& Line);

// Text as the report log shows it: every character that could break or hide a
// line (C0 and C1 controls with DEL and U+0085, the line and paragraph
// separators U+2028/U+2029, the bidirectional controls and marks (U+061C,
// U+200E, U+200F), bytes that are no UTF-8) becomes "?", and text longer than
// MaxChars characters is cut, "..." marking the cut.
constexpr size_t MaxReportLogLine = 2000;
std::string ReportLogText(const std::string& Text, size_t MaxChars = MaxReportLogLine);
// A text from outside (a parameter, a value, a report or file name) quoted
// for a line of the report log: ReportLogText of at most MaxChars characters
// between double quotes.
std::string ReportLogQuoted(const std::string& Text, size_t MaxChars = 60);

// Writes Lines (one a line) into the file FileName in the folder of the
// report log ReportLog, replacing what the file held. FileName is a plain
// name; the report log itself, a link (symbolic or hard) and anything that is
// not a regular file are refused with rtl::Exception, so a report can neither
// empty the report log nor write outside its folder.
void WriteBesideReportLog(const std::string& ReportLog, const std::string& FileName,
                          const std::vector<std::string>& Lines);

// Binds Value to a text parameter, or NULL (typed as a string) when it is
// empty: catalogue texts that are not given are stored as NULL.
void SetTextOrNull(db::TParam* Param, const std::string& Value);

// An export of prepared pages to a file format. The settings are kept for the
// caller; formats other than PDF have no writer in this program and raise
// report::EReportError when asked to export.
class TReportExport : public rtl::TComponent {
    RTL_DECLARE_CLASS(TReportExport)
public:
    explicit TReportExport(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}

    std::string Format;  // "RTF", "XML", "XLS", "HTML", "TXT", "PDF"
    bool UseFileCache = true;
    bool ShowProgress = true;
    bool OverwritePrompt = false;
    // Ask for the target file (through FileNameQuery) before exporting.
    bool ShowDialog = true;
    std::string FileName;
    // Format-specific settings by name ("Wysiwyg", "PageBreaks", ...).
    std::map<std::string, std::string> Options;
    // Asks the user for the target file; answers false when cancelled. Without
    // one, FileName is used as it stands.
    std::function<bool(std::string& FileName)> FileNameQuery;

    // The target stream (not owned); when set the export writes there and asks
    // for no file.
    rtl::TStream* Stream() const { return FStream; }
    void SetStream(rtl::TStream* Value) { FStream = Value; }

    // Writes Report's prepared pages to the stream or the file. Answers false
    // when the file query was cancelled.
    virtual bool Export(const report::TReport& Report);

private:
    rtl::TStream* FStream = nullptr;
};

class TReportPdfExport : public TReportExport {
    RTL_DECLARE_CLASS(TReportPdfExport)
public:
    explicit TReportPdfExport(rtl::TComponent* AOwner = nullptr);

    bool PrintOptimized = false;
    bool Outline = false;
    bool Background = false;
    bool HTMLTags = true;
    // What a PDF reader may do: print, modify, copy, annotate (kept; the
    // writer produces unencrypted documents).
    bool AllowPrint = true, AllowModify = true, AllowCopy = true, AllowAnnotate = true;

    bool Export(const report::TReport& Report) override;
};

class TDMKVReport : public TDMKorVane {
    RTL_DECLARE_CLASS(TDMKVReport)
public:
    // Creates the components, then reads the employer data into
    // kbmGeneralReport. Database errors pass to the caller.
    explicit TDMKVReport(rtl::TComponent* AOwner = nullptr);

    TReportPdfExport* frxPDFExport1() const { return FPdfExport; }
    TReportExport* frxRTFExport1() const { return FRtfExport; }
    TReportExport* frxXMLExport1() const { return FXmlExport; }
    TReportExport* frxXLSExport1() const { return FXlsExport; }
    TReportExport* frxHTMLExport1() const { return FHtmlExport; }
    TReportExport* frxTXTExport1() const { return FTxtExport; }
    TKvkbmMemTable* kbmGeneralReport() const { return FGeneralReport; }
    // The newest report component set while the module lives: report tables
    // and queries made meanwhile without a database name take its
    // DefaultDatabase ("korvane"), and the definition's own queries run on the
    // connection registered under it.
    TfrxBDEComponents* frxBDEComponents() const { return FDatabaseComponents; }

    // ---- run parameters
    report::TReport* CachedReport = nullptr;  // not owned
    rtl::TComponent* OverviewForm = nullptr;   // not owned
    rtl::TObject* ReportItem = nullptr;        // not owned
    int32_t ReportId = 0;
    int32_t FromValue = 0;
    int32_t ToValue = 0;
    double DateFrom = 0;  // TDateTime; 0: not read yet
    double DateUntil = 0;
    int32_t PeriodFrom = 0;
    int32_t PeriodUntil = 0;
    int32_t Kind = 0;
    bool Aborted = false;
    int32_t PeriodNumber = 0;
    // The caller's parameters; none when not handed in.
    std::optional<TReportParams> ReportParams;
    std::string LogFileName;

    // Where printing goes: called with the printer before each print (a
    // program sets the printer up; without it the system's default printer).
    std::function<void(QPrinter& Printer)> PrinterSetup;

    // ---- the run protocol
    // CachedReport when set; else the last report component the module owns.
    virtual report::TReport* GetReport();
    virtual void SetKind(int32_t AKind) { Kind = AKind; }
    virtual void SaveCatalogueEntry(int32_t Id, int32_t TabId, int32_t ReportOrder, const std::string& Description,
                                    const std::string& Filter, const std::string& SortOrder,
                                    const std::string& Params, const std::string& Owner);
    // Sets LogFileName to the configured report log; descendants prepare
    // their report here.
    virtual void Setup();
    virtual void Finish() {}
    // Print: prints the pages prepared before; else prepares afresh and shows
    // the preview.
    virtual void ShowOrPrint(bool Print);
    // 0 preview, 1 prepare (keeping earlier pages) and print, 2 prepare and
    // export to PDF, 3 the same without dialog and progress window; any other
    // value does nothing.
    virtual void Output(int32_t OutputKind);

    // The values the JSON parameters give the filter FilterName
    // (ReportParamFilterValues); the name counts as read for
    // UnreadReportParams. A value that selects no key, or a part of the
    // wrong shape (ReportParamsRefused), raises report::EReportError naming it.
    std::optional<std::vector<std::string>> ParamFilterValues(const std::string& FilterName) const;
    // What of ReportParams the run has not read, and why, one line each
    // (ReportParamsNotRead with the filters asked for so far).
    std::vector<std::string> UnreadReportParams() const;
    // Says in the report log, once per run and filter, that the employee
    // filter FilterName ("WNM", "PERS") selects no employee: Numbers names no
    // employee number of the administration. Why, when not empty, says why
    // (the user's own limits), in brackets.
    void LogEmptyEmployeeSelection(const std::string& FilterName, const std::vector<std::string>& Numbers,
                                   const std::string& Why = "") const;
    // The catalogue description of ReportId, as the report log names the
    // report; "report <id>" without catalogue row.
    std::string ReportDescription() const;

    // Removes the entries of the report's dataset list that have no dataset.
    void DropUnassignedDataSets();
    // Appends Line to LogFileName.
    void Log(const std::string& Line) const;

    // The lowest WFD_ID of the rows named Description (of kind AKind, or any
    // kind for -1); 0 when none. Stored in ReportId as well.
    int32_t GetReportId(const std::string& Description, int32_t AKind);
    // DOCUMENTCLASS of the row Id ('' when there is no row or no class) and its
    // WFD_KIND in AKind (0 when there is no row). Kind is not touched.
    std::string GetReportClass(int32_t Id, int32_t& AKind);

protected:
    // COM_NUMBER of the relation kind's communication number; '' when none.
    std::string CommunicationNumber(int32_t RelationKind, int32_t CommunicationKind, int32_t MoreId);

    // Loads the definition stored in the catalogue row Id into Report and
    // hands it the general data (the dataset "General"). A row that is
    // missing or holds no definition loads nothing and Report keeps what it
    // held: Output then refuses with report::EReportError saying which, rather
    // than print an empty page, until a later load finds a definition.
    // Answers whether a definition was loaded.
    bool LoadCatalogueDefinition(report::TReport& Report, int32_t Id);
    // The same refusal for a report the module could not find (Why says
    // where it looked); an empty Why withdraws it.
    void SetMissingDefinition(std::string Why) { FMissingDefinition = std::move(Why); }

private:
    void DataModuleCreate();
    void FillGeneralReport();
    report::TReport& RequireReport();
    void Prepare(report::TReport& Report, bool ClearLastReport);
    void Preview(report::TReport& Report);
    void PrintPrepared(report::TReport& Report);

    TReportPdfExport* FPdfExport;
    TReportExport* FRtfExport;
    TReportExport* FXmlExport;
    TReportExport* FXlsExport;
    TReportExport* FHtmlExport;
    TReportExport* FTxtExport;
    TKvkbmMemTable* FGeneralReport;
    TfrxBDEComponents* FDatabaseComponents;
    // Why the last load of a catalogue definition found none; empty when it
    // found one.
    std::string FMissingDefinition;
    // The filter names the run asked the JSON parameters for.
    mutable std::set<std::string> FReadParamFilters;
    // The employee filters whose selection was checked for employees.
    mutable std::set<std::string> FCheckedEmployeeSelections;
};

