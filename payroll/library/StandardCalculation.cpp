/*
 * Builds the standard calculation tree and its journal tree from fixed name and expression-text
 * pairs, through one helper that adds the expressions in the order given and hands each finished
 * tree to the caller.
 */
#include "StandardCalculation.h"

#include "Handles.h"
#include "kelExpression.h"

#include <utility>

namespace {

TkelExpressionTree* NewTree(const char* Name, std::initializer_list<std::pair<const char*, const char*>> Expressions)
{
    // The tree stays in rtl::Owned until every expression is added; Release then hands it to the
    // caller.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(Name));
    for (const auto& [name, text] : Expressions)
        tree->AddExpression(name, text);
    return tree.Release();
}

}  // namespace

TkelExpressionTree* NewStandardCalculationTree()
{
    // Later expressions use earlier names: with 10 hours, GrossWage would be 10 * 12.5 = 125,
    // WageTax 37.5 and NetWage 87.5.
    return NewTree("Calculation", {{"Hours", "0"},
                                   {"HourlyWage", "12.5"},
                                   {"GrossWage", "Hours * HourlyWage"},
                                   {"WageTaxRate", "0.3"},
                                   {"WageTax", "GrossWage * WageTaxRate"},
                                   {"NetWage", "GrossWage - WageTax"}});
}

TkelExpressionTree* NewStandardJournalTree()
{
    return NewTree("JournalData", {{"Ledger4000", "GrossWage"}, {"Ledger1600", "WageTax"}, {"Ledger1700", "NetWage"}});
}
