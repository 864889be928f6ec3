/*
 * Drives a three-page wizard that exports a catalogue report to a definition file or imports such
 * a file. Setting the action or the file name rereads the file for an import and tests its report
 * name against the database. Next from page 0 loads the report list, and choosing a report loads
 * its groups. Finish calls Export on the last page or Import from page 0, and progress lines
 * collect in Messages.
 */
#include "ImportExportReportWizard.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "ReportDefinitionFile.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <algorithm>
#include <filesystem>

namespace {

void Warn(const std::string& Text)
{
    // Each warning is shown with only an OK button, under the form name TfrmImportExportReport.
    ShowUserMessage(UserMessaging(), "", Text, rtl::TMsgDlgType::mtWarning, TkelButtons{mbtnOK}, mbtnOK, 0,
                    "TfrmImportExportReport");
}

}  // namespace

void TImportExportReportWizard::TFreeStrings::operator()(rtl::TStringList* List) const { rtl::Free(List); }

TImportExportReportWizard::TImportExportReportWizard() : FMessages(new rtl::TStringList()) {}

TImportExportReportWizard::~TImportExportReportWizard() = default;

void TImportExportReportWizard::SetAction(TAction Value)
{
    FAction = Value;
    ReadFile();
}

void TImportExportReportWizard::SetFileName(const std::string& Value)
{
    FFileName = Value;
    FFileName.erase(std::remove(FFileName.begin(), FFileName.end(), '"'), FFileName.end());
    ReadFile();
}

void TImportExportReportWizard::ReadFile()
{
    // All file state is reset first, so an export, an empty name or a failed read never keeps the
    // previous file's name, kind or state.
    FFileReportName.clear();
    FFileKind.clear();
    FNameState = TNameState::None;
    FUnreadableReason.clear();
    if (FAction != TAction::Import || FFileName.empty())
        return;
    if (!ReadReportNameAndKind(FFileName, FFileReportName, FFileKind, &FUnreadableReason)) {
        FNameState = TNameState::Unreadable;
        return;
    }
    TestName();
}

void TImportExportReportWizard::TestName()
{
    // With no kind read there is nothing to test, and the state stays as ReadFile left it.
    if (FNameState == TNameState::Unreadable || FFileKind.empty())
        return;
    int32_t kind = 0;
    rtl::TryStrToInt(FFileKind, kind);
    // An empty new name falls back to the report name from the file; a kind that does not parse is
    // tested as 0.
    const std::string& name = FNewName.empty() ? FFileReportName : FNewName;
    FNameState = ReportExists(name, kind) ? TNameState::Exists : TNameState::DoesNotExist;
}

void TImportExportReportWizard::LoadReports()
{
    FReports.clear();
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS from TBL_WORKFLOW_DESC "
                          "where upper(DOCUMENTCLASS) starting with 'TDM' order by WFD_DESCRIPTION, WFD_ID");
    for (query->Open(); !query->Eof(); query->Next())
        FReports.push_back({query->FieldByName("WFD_ID")->AsInteger(), query->FieldByName("WFD_DESCRIPTION")->AsString(),
                            query->FieldByName("WFD_KIND")->AsInteger(),
                            query->FieldByName("DOCUMENTCLASS")->AsString()});
    SetCurrentReport(FReports.empty() ? -1 : 0);
}

void TImportExportReportWizard::SetCurrentReport(int Index)
{
    // An index out of range, such as -1 or the list size, selects no report and leaves the group
    // list empty.
    FCurrentReport = Index >= 0 && Index < static_cast<int>(FReports.size()) ? Index : -1;
    FGroups.clear();
    if (FCurrentReport < 0)
        return;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS "
                          "where DS_VALUE = :KIND and DS_GROUP = 'RPGRP' order by DS_ID");
    query->ParamByName("KIND")->SetAsInteger(FReports[static_cast<size_t>(FCurrentReport)].Kind);
    for (query->Open(); !query->Eof(); query->Next())
        FGroups.push_back({query->FieldByName("DS_VALUE")->AsString(), query->FieldByName("DS_DESCRIPTION")->AsString()});
}

bool TImportExportReportWizard::CanNext() const
{
    // Only an export goes past page 0, since an import finishes there; page 1 needs a chosen
    // report, and page 2, the last page, has no next step.
    if (FPage == 0)
        return FAction == TAction::Export;
    return FPage == 1 && FCurrentReport >= 0;
}

bool TImportExportReportWizard::Next()
{
    if (!CanNext())
        return false;
    if (FPage == 0) {
        if (FFileName.empty()) {
            Warn(TranslateText("Een bestandsnaam moet worden verstrekt"));
            return false;
        }
        // The list is reloaded each time the wizard steps past page 0, which resets the choice to
        // the first report.
        LoadReports();
    }
    ++FPage;
    return true;
}

void TImportExportReportWizard::Back()
{
    if (FPage > 0)
        --FPage;
}

bool TImportExportReportWizard::CanFinish() const
{
    if (FAction == TAction::Import)
        return FPage == 0 && !FFileName.empty();
    return FPage == PageCount - 1 && FCurrentReport >= 0;
}

bool TImportExportReportWizard::Finish()
{
    if (!CanFinish())
        return false;
    return FAction == TAction::Export ? Export() : Import();
}

bool TImportExportReportWizard::Export()
{
    FMessages->Clear();
    std::error_code error;
    if (std::filesystem::exists(FFileName, error)) {
        if (!AlgConfirm(TranslateText("Het bestand bestaat. Wilt u het bestand overschrijven?"))) {
            // Declining sends the wizard back to page 0 to pick another file and leaves the
            // existing file as it is.
            FPage = 0;
            FMessages->Add("Choose another file for export!");
            return false;
        }
        // The export replaces the file only once the new one is complete.
    }
    // A file that cannot be created appears only as a line in Messages; the answer is still true.
    ExportReportDefinition(FFileName, FReports[static_cast<size_t>(FCurrentReport)].Id, FMessages.get());
    return true;
}

bool TImportExportReportWizard::Import()
{
    TestName();
    // The name is tested again just before the import, because SetNewName alone does not test it;
    // an unreadable file passes this check and is refused by ImportReportDefinition with an
    // exception.
    if (!FOverwrite && FNameState == TNameState::Exists) {
        Warn(TranslateText("Het verslag bestaat in de database. Geef een nieuwe naam of kijk op overschrijven."));
        return false;
    }
    // A ReportOrder of -1 keeps the file's own WFD_REPORTORDER, and an empty FNewName keeps the
    // file's report name.
    ImportReportDefinition(FFileName, FMessages.get(), -1, FOverwrite, FNewName);
    return true;
}
