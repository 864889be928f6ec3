// The catalogue-properties road of the design report through the report
// properties dialog (TfrmReportProperties); TDMKVDesignReport's default
// PropertiesDialog.
#pragma once

class TDMKVDesignReport;

// Existing: shows the current row of Module.kbmReports() and, when confirmed,
// saves it through SaveCatalogueEntry and updates the row. Otherwise shows the
// New* fields of a report being saved for the first time and, when confirmed,
// stores the answers there. A tab typed with "New" ticked is stored in group
// "RPTAB" first (StoreNewTab). Answers false when cancelled (or, Existing,
// when there is no current row); nothing changes then.
bool RunDesignReportProperties(TDMKVDesignReport& Module, bool Existing);
