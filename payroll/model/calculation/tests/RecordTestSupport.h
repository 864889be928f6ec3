// Shared pieces of the period records' tests: wage periods, the values of a
// tree by location, and objects through the relational dataset writer and
// reader.
#pragma once

#include "CalculationTestSupport.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_WagePeriod.h"

#include <string>
#include <vector>

namespace recordtest {

// Month Month of 2026 as wage period Id (number Month).
inline TWagePeriod* NewMonth(int32_t Id, int32_t Month)
{
    auto* upper = rtl::New<TkelDate>(2026, Month, 1);
    upper->AddMonths(1);
    upper->SubDays(1);
    auto* period = new TWagePeriod();
    period->SetID(Id);
    period->SetNr(Month);
    period->SetLowerBound(rtl::New<TkelDate>(2026, Month, 1));
    period->SetUpperBound(upper);
    return period;
}

// A new date; the null date 0001-01-01 for year 1.
inline TkelDate* Date(int32_t Year, int32_t Month, int32_t Day)
{
    return Year == 1 ? rtl::New<TkelDate>(rtl::BareTag{}) : rtl::New<TkelDate>(Year, Month, Day);
}

// Every item of the tree below its root as "<path>=<text>", depth first.
inline std::vector<std::string> Entries(TkelTreeItem* Tree)
{
    std::vector<std::string> entries;
    rtl::Owned<TkelTreeItemIterator> it(Tree->ItemIterator(tiDepthFirst));
    while (it->HasNext()) {
        auto* item = rtl::As<TkelTreeItem>(it->Next());
        auto* expression = dynamic_cast<TkelExpression*>(item->GetObject());
        if (item != Tree)
            entries.push_back(item->GetLocation().substr(Tree->GetName().size() + 1) +
                              (expression ? "=" + expression->ExpressionText() : ""));
    }
    return entries;
}

// The text of the expression at Path below the root; "<none>" without one.
inline std::string Text(TkelTreeItem* Tree, const std::string& Path)
{
    auto* expression = dynamic_cast<TkelExpression*>(Tree->GetByLocation(Tree->GetName() + "." + Path));
    return expression ? expression->ExpressionText() : "<none>";
}

// Objects written by the memory dataset writer and read back.
using calculationtest::TStore;

}  // namespace recordtest
