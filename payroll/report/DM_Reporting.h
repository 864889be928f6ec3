// The print data module of the catalogue reports whose class derives from it:
// the catalogue rows of one report group (QryReports), the report groups
// (qryZLReportclass), the employer data (Bedrijfsgegevens) and Print, which
// previews or prints the definition stored in a row's WFD_REPORT through the
// report engine, between the module's before-print and after-print events.
//
// The overview hands Print the catalogue row's WFD_ID and sets the report
// group (SetReportGroup) that QryReports reads. Messages go through the
// message seam; the end-user designer of the old program has no counterpart,
// so "the designer" handed to the events is the report component that prints.
#pragma once

#include "KvSession.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QObject;
class TUniKvQuery;
class TUniKvTable;
class TfrxBDEComponents;
namespace db {
class TDataSource;
}
namespace report {
class TReport;
}

// Before printing: the row's WFD_ID, a reserved 0, Cancel (false; true stops
// the print) and the report component.
using TReportingBeforePrintEvent =
    std::function<void(int32_t ReportId, int32_t Reserved, bool& Cancel, report::TReport* Designer)>;
// After printing (also when the print was cancelled or failed): the row's WFD_KIND.
using TReportingAfterPrintEvent = std::function<void(int32_t ReportKind, int32_t Reserved, report::TReport* Designer)>;

class TDMReporting : public TDMKorVane {
    RTL_DECLARE_CLASS(TDMReporting)
public:
    explicit TDMReporting(rtl::TComponent* AOwner = nullptr);

    TUniKvQuery* QryReports() const { return FQryReports; }
    db::TDataSource* DsReports() const { return FDsReports; }
    TUniKvQuery* qryZLReportclass() const { return FqryZLReportclass; }
    TUniKvQuery* QrySource() const { return FQrySource; }
    TUniKvTable* Table1() const { return FTable1; }
    TUniKvQuery* Qry() const { return FQry; }
    TUniKvQuery* Bedrijfsgegevens() const { return FBedrijfsgegevens; }
    db::TDataSource* DsBedrijfs() const { return FDsBedrijfs; }
    report::TReport* ReportDesignerDia() const { return FReportDesignerDia; }

    // The report group QryReports reads (its parameter KIND); closes it.
    void SetReportGroup(int32_t Kind);

    // Lets the user pick a report group (selection "DG"); a chosen group is
    // written into WFD_KIND of the current QryReports row and posted. Answers
    // the group, -1 when none was chosen.
    int32_t SelectDocumentGroup();
    // Previews (Preview) or prints the catalogue row whose WFD_ID is Number.
    void Print(bool Preview, int32_t Number);
    // The same road, with the prepared report handed to Output instead of the
    // preview or the printer (the overview's PDF button writes it as a PDF).
    void PrintTo(int32_t Number, const std::function<void(report::TReport& Report)>& Output);
    // Copies the current row of QrySource into TBL_WORKFLOW_DESC under a new
    // WFD_ID (GN_WORKFLOW_DESC); answers the new key.
    int32_t CopyCatalogueRow();

    // Room for descendants; nothing here.
    virtual void ReportingHook1() {}
    virtual void ReportingHook2() {}

    QPointer<QObject> OverviewForm;
    int32_t ReportItem = 0;
    int32_t ReportNumber = 0;
    // Set: Print runs the events but neither previews nor prints.
    bool SuppressPrint = false;
    // Handed to the report before it prints (the old designer's "modify
    // prepared" option; kept for callers).
    bool DesignerOption = false;
    std::string DesignerText;
    TReportingBeforePrintEvent OnBeforePrint;
    TReportingAfterPrintEvent OnAfterPrint;

private:
    void CreateReportFields(db::TDataSet* DataSet);

    TfrxBDEComponents* FDatabaseComponents;
    report::TReport* FReportDesignerDia;
    TUniKvQuery* FQryReports;
    db::TDataSource* FDsReports;
    TUniKvQuery* FqryZLReportclass;
    TUniKvQuery* FQrySource;
    TUniKvTable* FTable1;
    TUniKvQuery* FQry;
    TUniKvQuery* FBedrijfsgegevens;
    db::TDataSource* FDsBedrijfs;
};
