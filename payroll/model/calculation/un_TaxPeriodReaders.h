// The tax periods of employees with their stored trees, and a walk over them
// that decodes the stored data and report trees.
#pragma once

#include "un_DataReaders.h"

#include <cstdint>
#include <string>

class TkelClassReaderDataSetItem;
class TkelExpressionTree;
namespace db {
class TDataSet;
}

// The kinds of tax periods read: the period and the one before it (1),
// exactly the period (2), the periods of a recalculation of the period (3;
// the period itself reset to not evaluated, without trees).
enum class TTaxPeriodKind : int32_t { WithPredecessor = 1, Exact = 2, Recalculation = 3 };

// The select of the tax periods (TTaxPeriod) of the employees (all for an
// empty list) in period PeriodId (-1: any), only evaluated ones when
// EvaluatedOnly. Every condition present is joined to the next by one "AND";
// a recalculation orders by the period (column 6). Fallback is the
// recalculation's second select: the periods up to 13. Ids and periods reach
// the text only as integers; the exact period is the parameter ":Period".
TSqlLines TaxPeriodsSql(const std::string& EmployeeIds, int32_t PeriodId, TTaxPeriodKind Kind, bool EvaluatedOnly,
                        bool Fallback = false);

class TTaxPeriodDataReader {
public:
    // A new item (the caller's) of the tax periods TaxPeriodsSql selects. A
    // recalculation (PeriodId above 0) that finds nothing reads the periods up
    // to 13 instead; otherwise every row of PeriodId is reset: no data,
    // report or journal tree, no stored calculation, not evaluated.
    static TkelClassReaderDataSetItem* ReadPeriods(const std::string& EmployeeIds, int32_t PeriodId,
                                                   TTaxPeriodKind Kind, bool EvaluatedOnly);
};

// Walks a tax-period dataset (not owned) from its first record.
class TEmployeeDataTreeIterator {
public:
    explicit TEmployeeDataTreeIterator(TkelClassReaderDataSetItem* Item);

    bool HasNext() const { return FHasNext; }
    void Next();
    // The stored tree of the current record (the caller's); nil for a period
    // not evaluated (the blob is not touched) or an empty blob. A damaged or
    // oversized blob raises EReadError naming the tax period.
    TkelExpressionTree* GetDataTree();
    TkelExpressionTree* GetReportTree();

private:
    TkelExpressionTree* Tree(const std::string& Name);

    db::TDataSet* FDataSet;
    bool FHasNext;
};
