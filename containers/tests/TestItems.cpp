/*
 * Defines the test items' constructors and destructors, each adjusting the shared gAlive count so
 * a test can check for leaks or early destruction. TNumber also counts every comparison it makes
 * in gComparisons.
 */
#include "TestItems.h"

#include "ClassBuilder.h"

namespace testitems {

int gAlive = 0;
int gComparisons = 0;

TNamed::TNamed(std::string name, bool refCountEnabled) : TkelNameOrderedItem(refCountEnabled), FName(std::move(name))
{
    ++gAlive;
}

TNamed::~TNamed()
{
    --gAlive;
}

TNumber::TNumber(int32_t value) : TkelIntegerItem(value)
{
    ++gAlive;
}

TNumber::~TNumber()
{
    --gAlive;
}

TkelCompare TNumber::CompareTo(rtl::TObject* obj)
{
    // Counted before delegating, so a test can see how many comparisons an insert or search
    // needed.
    ++gComparisons;
    return TkelIntegerItem::CompareTo(obj);
}

TCountedNumber::TCountedNumber(int32_t value) : TkelInterfacedIntegerItem(value)
{
    ++gAlive;
}

TCountedNumber::~TCountedNumber()
{
    --gAlive;
}

}  // namespace testitems

using namespace testitems;

RTL_IMPLEMENT_CLASS(TNamed, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TNumber, TkelIntegerItem)
RTL_IMPLEMENT_CLASS(TCountedNumber, TkelInterfacedIntegerItem)
