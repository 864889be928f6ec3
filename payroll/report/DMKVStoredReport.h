// The report data module that runs the definition stored in its catalogue row
// (WFD_REPORT of TBL_WORKFLOW_DESC, docs/report-format.md). The definition may
// read the dataset "General" (the employer data of kbmGeneralReport) and run
// its own queries on the library's connection.
#pragma once

#include "DMKVReport.h"

class TDMKVStoredReport : public TDMKVReport {
    RTL_DECLARE_CLASS(TDMKVStoredReport)
public:
    explicit TDMKVStoredReport(rtl::TComponent* AOwner = nullptr);

    report::TReport* frxReport() const { return FReport; }

    // Loads the definition of ReportId and hands the report its datasets.
    // A row without a definition raises report::EReportError.
    void Setup() override;

private:
    report::TReport* FReport;
};
