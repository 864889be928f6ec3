// The standard wage calculation that the update steps store as the blobs of
// "Standaard schoonmaak berekening": a small calculation of this program's own
// (gross wage from hours and hourly wage, wage tax, net wage) and its journal
// (the ledger headings it books to). The build writes both trees to the
// "scripts" folder (update-data-tool); RefreshStandardWageCalculation loads them.
#pragma once

class TkelExpressionTree;

// New trees "Calculation" and "JournalData"; the caller owns them.
TkelExpressionTree* NewStandardCalculationTree();
TkelExpressionTree* NewStandardJournalTree();
