// Shared pieces of the wage part's tests: months of a year as wage periods,
// tax periods over them, and the dotted paths of a tree.
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "un_WagePeriod.h"

#include <string>
#include <vector>

namespace wagetest {

// Month Nr of Year as wage period ID 100 + Nr, paid on the 25th.
inline TWagePeriod* NewMonth(int32_t Nr, int32_t Year = 2013)
{
    auto* upper = rtl::New<TkelDate>(Year, Nr, 1);
    upper->AddMonths(1);
    upper->SubDays(1);
    auto* period = new TWagePeriod();
    period->SetNr(Nr);
    period->SetID(100 + Nr);
    period->SetLowerBound(rtl::New<TkelDate>(Year, Nr, 1));
    period->SetUpperBound(upper);
    period->SetPayDate(rtl::New<TkelDate>(Year, Nr, 25));
    return period;
}

// Tax period Id of employee 7 in tax year 20 over Month.
inline TTaxPeriod* NewTaxPeriod(int32_t Id, TWagePeriod* Month, bool Evaluated)
{
    auto* period = new TTaxPeriod();
    period->SetID(Id);
    period->SetTaxYear(20);
    period->SetEmployee(7);
    period->SetPeriod(Month);
    period->SetIsEvaluated(Evaluated);
    return period;
}

// Every dotted path of the tree, with "=" and the expression text where there is one.
inline std::vector<std::string> TreePaths(TkelTreeItem* Tree)
{
    std::vector<std::string> paths;
    rtl::Owned<TkelTreeItemIterator> it(Tree->ItemIterator(tiDepthFirst));
    while (it->HasNext()) {
        auto* item = rtl::As<TkelTreeItem>(it->Next());
        auto* expression = dynamic_cast<TkelExpression*>(item->GetObject());
        paths.push_back(item->GetLocation() + (expression ? "=" + expression->ExpressionText() : ""));
    }
    return paths;
}

}  // namespace wagetest
