/*
 * Running totals kept by name: Add finds the summary of that name, creating one at zero when
 * absent, adds to it and answers the running total.
 */
#include "un_ItemSummarizer.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TItemSummary, TkelNameOrderedItem,
    .Property("Value", &TItemSummary::GetValue, &TItemSummary::SetValue))
RTL_IMPLEMENT_CLASS(TItemSummarizer, TkelNameOrderedSet)

double TItemSummary::Add(double X)
{
    FValue += X;
    return FValue;
}

TItemSummary* TItemSummarizer::Find(const std::string& Name)
{
    return rtl::As<TItemSummary>(GetByName(Name));
}

TItemSummary* TItemSummarizer::FindOrCreate(const std::string& Name)
{
    // Reusing a found summary lets totals accumulate: adding 10 then 5 under "Tax" answers 10,
    // then 15.
    if (TItemSummary* summary = Find(Name))
        return summary;
    auto* summary = new TItemSummary(Name);
    TkelNameOrderedSet::Add(summary);
    return summary;
}

double TItemSummarizer::Add(const std::string& Name, double X)
{
    return FindOrCreate(Name)->Add(X);
}
