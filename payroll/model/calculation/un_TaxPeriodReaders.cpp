/*
 * Builds the select of employees' tax periods, runs it for one kind of read, and walks the result
 * while decoding stored trees. TaxPeriodsSql assembles the text from column aliases, fixed joins
 * and the conditions the kind and filters ask for. ReadPeriods runs that text through a TReaderRun
 * and binds the period only for an exact read. For a recalculation it either falls back to the
 * periods up to 13 or resets the requested period's rows. TEmployeeDataTreeIterator then steps
 * over the returned item's dataset and decodes the data or report tree blob of the current row on
 * request.
 */
#include "un_TaxPeriodReaders.h"

#include "AlgDatabase.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "Streams.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_TreeBlob.h"
#include "un_WagePeriod.h"

TSqlLines TaxPeriodsSql(const std::string& EmployeeIds, int32_t PeriodId, TTaxPeriodKind Kind, bool EvaluatedOnly,
                        bool Fallback)
{
    TSqlLines lines{"select"};
    // Column 1 is the tax year (alias Periods) and column 6 the wage period (alias Period); the
    // "order by" numbers at the end point at these positions, so moving a column changes the sort.
    AddColumns(lines, "  ", {{"Periods", "periods.TP_TAX_YEAR"},
                             {"SerializationId", "periods.TP_ID"},
                             {"SerializationName", "\"TaxPeriod\" || periods.TP_ID"},
                             {"ID", "periods.TP_ID"},
                             {"TaxYear", "periods.TP_TAX_YEAR"},
                             {"Period", "periods.TP_WAGE_PERIOD"},
                             {"DataTree", "periods.TP_DATA_TREE"},
                             {"ReportTree", "periods.TP_REPORT_TREE"},
                             {"JournalTree", "periods.TP_JOURNAL_TREE"},
                             {"IsEvaluated", "periods.TP_IS_EVALUATED"},
                             {"JournalWritten", "periods.TP_JOURNAL"},
                             {"WageCalculation", "calcs.SWC_ID"},
                             {"Employee", "years.TY_EMPLOYEE"}});
    AddLines(lines, {"from", "  TBL_TAX_PERIODS periods inner join TBL_TAX_YEARS years",
                     "    on (periods.TP_TAX_YEAR = years.TY_ID)", "  inner join TBL_WERKNEMER_LOONTECHNISCH emp",
                     "    on (years.TY_EMPLOYEE = emp.WE_REL_ID)", "  left join TBL_STORED_WAGE_CALCULATION calcs",
                     "    on (periods.TP_WAGE_PERIOD = calcs.SWC_WAGE_PERIOD)",
                     "      and (emp.WE_WAGE_CALCULATION = calcs.SWC_STORED_CALCULATION)"});
    const std::string p = std::to_string(PeriodId);
    // Computed in 64 bits so the lowest int32 PeriodId still has a predecessor; PeriodId 5 gives
    // "4" and the pair "(4,5)".
    const std::string before = std::to_string(int64_t{PeriodId} - 1);
    std::vector<std::string> conditions;
    if (!EmployeeIds.empty())
        conditions.push_back(IdListCondition("years.TY_EMPLOYEE", EmployeeIds));
    bool byPeriod = false;
    switch (Kind) {
    case TTaxPeriodKind::WithPredecessor:
        if (PeriodId != -1)
            conditions.push_back(" (periods.TP_WAGE_PERIOD in (" + before + "," + p + "))");
        else if (!EmployeeIds.empty())
            conditions.push_back(" (periods.TP_WAGE_PERIOD in (" + p + "))");
        break;
    case TTaxPeriodKind::Exact:
        // Only the placeholder goes into the text; ReadPeriods binds the value under the same
        // Exact and not -1 test.
        if (PeriodId != -1)
            conditions.push_back("  (periods.TP_WAGE_PERIOD = :Period)");
        break;
    case TTaxPeriodKind::Recalculation:
        // Fallback is checked before PeriodId, and every recalculation branch sorts by wage
        // period.
        if (Fallback) {
            conditions.push_back("  (periods.TP_WAGE_PERIOD <= (13))");
            byPeriod = true;
        } else if (PeriodId == 0) {
            conditions.push_back("  (periods.TP_WAGE_PERIOD <= 13)");
            byPeriod = true;
        } else if (PeriodId != -1) {
            conditions.push_back("  (periods.TP_WAGE_PERIOD in (" + before + "," + p + "))");
            byPeriod = true;
        }
        break;
    }
    if (EvaluatedOnly)
        conditions.push_back("  (periods.TP_IS_EVALUATED = \"T\")");
    // "where" appears only with at least one condition; an employee list, PeriodId 5 with an exact
    // read and EvaluatedOnly give three conditions separated by two "AND " lines.
    if (!conditions.empty())
        lines.push_back("where");
    for (size_t i = 0; i < conditions.size(); ++i) {
        if (i > 0)
            lines.push_back("AND ");
        lines.push_back(conditions[i]);
    }
    AddLines(lines, {"order by", byPeriod ? "  6" : "  1"});
    return lines;
}

TkelClassReaderDataSetItem* TTaxPeriodDataReader::ReadPeriods(const std::string& EmployeeIds, int32_t PeriodId,
                                                             TTaxPeriodKind Kind, bool EvaluatedOnly)
{
    TReaderRun run(TTaxPeriod::StaticClass());
    run.AddLines(TaxPeriodsSql(EmployeeIds, PeriodId, Kind, EvaluatedOnly));
    // This must match the one case in which TaxPeriodsSql writes ":Period"; no other kind has a
    // parameter to bind.
    if (Kind == TTaxPeriodKind::Exact && PeriodId != -1)
        run.BindPeriod(PeriodId);
    run.Select();
    // Periods -1 and 0 are left out: -1 selects no period pair and 0 already reads every period up
    // to 13.
    const bool recalculation = Kind == TTaxPeriodKind::Recalculation && PeriodId != -1 && PeriodId != 0;
    // When the first select is empty, the code selects again with Fallback, and the reset below
    // does not run, so fallback rows keep their trees and evaluated state.
    if (recalculation && run.DataSet()->RecordCount() == 0) {
        run.AddLines(TaxPeriodsSql(EmployeeIds, PeriodId, Kind, EvaluatedOnly, true));
        run.Select();
    } else if (recalculation) {
        // Every row of the period is calculated again.
        db::TDataSet* rows = run.DataSet();
        // Only rows of PeriodId itself are reset; the predecessor's rows, selected alongside, keep
        // their trees and state.
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (rows->FieldByName("Period")->AsInteger() != PeriodId)
                continue;
            rows->Edit();
            for (const char* field : {"DataTree", "ReportTree", "JournalTree", "WageCalculation"})
                rows->FieldByName(field)->Clear();
            rows->FieldByName("IsEvaluated")->SetAsString("F");
            rows->Post();
        }
        // The loop leaves the dataset at Eof, so it is rewound for whoever walks the returned
        // item.
        rows->First();
    }
    return run.Finish();
}

TEmployeeDataTreeIterator::TEmployeeDataTreeIterator(TkelClassReaderDataSetItem* Item) : FDataSet(Item->DataSet())
{
    // An empty dataset starts with FHasNext false, so Tree returns nil at once.
    FDataSet->First();
    FHasNext = !FDataSet->Eof();
}

void TEmployeeDataTreeIterator::Next()
{
    // Once Eof is reached, HasNext stays false and Tree yields nil.
    if (!FDataSet->Eof())
        FDataSet->Next();
    if (FDataSet->Eof())
        FHasNext = false;
}

TkelExpressionTree* TEmployeeDataTreeIterator::Tree(const std::string& Name)
{
    // The evaluated test comes first, so a period that is not evaluated never has its blob read or
    // decoded.
    if (!FHasNext || !FDataSet->FieldByName("IsEvaluated")->AsBoolean())
        return nullptr;
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    auto* blob = dynamic_cast<db::TBlobField*>(FDataSet->FieldByName(Name));
    // A blob field is copied directly; any other field type is written byte for byte from its
    // string value.
    if (blob) {
        blob->SaveToStream(stream.Get());
    } else {
        const std::string bytes = FDataSet->FieldByName(Name)->AsString();
        stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    if (stream->Size() == 0)
        return nullptr;
    // Writing left the position at the end, so it is rewound before TTreeBlob::Read.
    stream->SetPosition(0);
    try {
        return TTreeBlob::Read(stream.Get(), Name, nullptr, true);
    } catch (const rtl::EInvalidCast&) {
        throw;
    } catch (const rtl::Exception& e) {
        throw rtl::EReadError("The " + Name + " of tax period " + FDataSet->FieldByName("ID")->AsString() +
                              " cannot be read: " + e.Message());
    }
}

TkelExpressionTree* TEmployeeDataTreeIterator::GetDataTree()
{
    return Tree("DataTree");
}

TkelExpressionTree* TEmployeeDataTreeIterator::GetReportTree()
{
    return Tree("ReportTree");
}
