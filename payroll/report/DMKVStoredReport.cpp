/*
 * Loads a report definition stored as text in the catalogue. Setup runs the base setup, then reads
 * WFD_REPORT of the row ReportId through the inherited qryKv, loads that text into the owned
 * report, and gives the report kbmGeneralReport as "General".
 */
#include "DMKVStoredReport.h"

#include "ClassBuilder.h"
#include "Fields.h"
#include "KvMemTable.h"
#include "Report.h"
#include "StringList.h"
#include "UniKv.h"

RTL_IMPLEMENT_CLASS(TDMKVStoredReport, TDMKVReport)

TDMKVStoredReport::TDMKVStoredReport(rtl::TComponent* AOwner)
    : TDMKVReport(AOwner), FReport(rtl::New<report::TReport>(this))
{
    FReport->SetName("frxReport");
}

void TDMKVStoredReport::Setup()
{
    TDMKVReport::Setup();
    TUniKvQuery* query = qryKv();
    query->Close();
    query->SQL()->SetText("select WFD_REPORT from TBL_WORKFLOW_DESC where WFD_ID = " + std::to_string(ReportId));
    query->Open();
    // A missing row gives an empty text, so it raises the same error as a row without a
    // definition.
    const std::string definition = query->Eof() ? std::string() : query->FieldByName("WFD_REPORT")->AsString();
    query->Close();
    if (definition.empty())
        throw report::EReportError("The report " + std::to_string(ReportId) + " has no stored definition");
    FReport->LoadFromText(definition);
    FReport->SetDataSet("General", kbmGeneralReport());
}
