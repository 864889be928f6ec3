// Named running totals of the wage engine.
#pragma once

#include "kelItem.h"
#include "kelSets.h"

#include <string>

// A named total, 0 at creation. Published: Value.
class TItemSummary : public TkelNameOrderedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TItemSummary)
public:
    explicit TItemSummary(std::string Name = {}) : FName(std::move(Name)) {}

    std::string GetName() final { return FName; }
    std::string_view NameView() final { return FName; }

    double GetValue() const { return FValue; }
    void SetValue(double Value) { FValue = Value; }
    // Adds X and answers the new value.
    double Add(double X);

private:
    std::string FName;
    double FValue = 0;
};

// Summaries by name.
class TItemSummarizer : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TItemSummarizer)
public:
    using TkelNameOrderedSet::TkelNameOrderedSet;
    using TkelNameOrderedSet::Add;

    // The summary of that name, or nil.
    TItemSummary* Find(const std::string& Name);
    // The summary of that name, added when absent.
    TItemSummary* FindOrCreate(const std::string& Name);
    // FindOrCreate(Name).Add(X): the new total.
    double Add(const std::string& Name, double X);

protected:
    bool NamesFixed() const override { return true; }
};
