// The rules of the import/export wizard for report definition files, without
// Qt: its pages, the file and name tests, the report list and the finishing
// step. Questions and messages go through the user-messaging seam; the
// progress lines collect in Messages.
//
// Page 1 chooses export or import and the file; for an import it shows the
// report name and kind the file holds, whether the administration has that
// report, a new name and the overwrite choice. Page 2 lists the catalogue's
// reports that a report data module runs (class "TDM..."); page 3 shows the
// report group's description of the chosen report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rtl {
class TStringList;
}

class TImportExportReportWizard {
public:
    enum class TAction { Export, Import };
    // What page 1 says of the file's report.
    enum class TNameState { None, Exists, DoesNotExist, Unreadable };

    struct TReportRow {
        int32_t Id = 0;
        std::string Description;
        int32_t Kind = 0;
        std::string DocumentClass;
    };
    struct TReportGroup {
        std::string Value;
        std::string Description;
    };

    static constexpr int PageCount = 3;

    TImportExportReportWizard();
    ~TImportExportReportWizard();
    TImportExportReportWizard(const TImportExportReportWizard&) = delete;
    TImportExportReportWizard& operator=(const TImportExportReportWizard&) = delete;

    int Page() const { return FPage; }
    TAction Action() const { return FAction; }
    void SetAction(TAction Value);

    const std::string& FileName() const { return FFileName; }
    // Double quotes are removed from the name; for an import the file's
    // report is read and tested.
    void SetFileName(const std::string& Value);

    // For an import: the report name and kind of the file (both empty when it
    // cannot be read) and whether the name under which it would be imported
    // (the new name, else the file's) exists for that kind.
    const std::string& FileReportName() const { return FFileReportName; }
    const std::string& FileKind() const { return FFileKind; }
    // Why the file cannot be read (the stream and what is wrong with it); empty
    // unless NameState is Unreadable.
    const std::string& UnreadableReason() const { return FUnreadableReason; }
    TNameState NameState() const { return FNameState; }
    const std::string& NewName() const { return FNewName; }
    // Keeps the new name; TestName tests it (the view waits for typing to
    // pause first).
    void SetNewName(const std::string& Value) { FNewName = Value; }
    void TestName();
    bool Overwrite() const { return FOverwrite; }
    void SetOverwrite(bool Value) { FOverwrite = Value; }

    // Page 2: the catalogue's reports of a "TDM" class (in any case), by description.
    void LoadReports();
    const std::vector<TReportRow>& Reports() const { return FReports; }
    int CurrentReport() const { return FCurrentReport; }
    void SetCurrentReport(int Index);
    // Page 3: the "RPGRP" description of the chosen report's kind.
    const std::vector<TReportGroup>& ReportGroups() const { return FGroups; }

    // "&>": page 1 needs a file name (else a message and false); page 2 needs
    // a chosen report. An import finishes from page 1.
    bool CanNext() const;
    bool Next();
    bool CanBack() const { return FPage > 0; }
    void Back();
    bool CanFinish() const;
    // "&Voltooien": the export of the chosen report (asking before an existing
    // file is replaced) or the import of the file. False when nothing was done.
    bool Finish();

    rtl::TStringList* Messages() const { return FMessages.get(); }

private:
    void ReadFile();
    bool Export();
    bool Import();

    int FPage = 0;
    TAction FAction = TAction::Export;
    std::string FFileName;
    std::string FFileReportName;
    std::string FFileKind;
    std::string FUnreadableReason;
    TNameState FNameState = TNameState::None;
    std::string FNewName;
    bool FOverwrite = false;
    std::vector<TReportRow> FReports;
    int FCurrentReport = -1;
    std::vector<TReportGroup> FGroups;
    struct TFreeStrings {
        void operator()(rtl::TStringList* List) const;
    };
    std::unique_ptr<rtl::TStringList, TFreeStrings> FMessages;
};
