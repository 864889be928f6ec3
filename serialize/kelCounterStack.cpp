#include "kelCounterStack.h"

#include "ClassBuilder.h"
#include "kelStack.h"

RTL_IMPLEMENT_CLASS(TkelCounterStack, rtl::TObject)

TkelCounterStack::TkelCounterStack() : FCounters(rtl::New<TkelStack>()) {}

TkelCounterStack::~TkelCounterStack()
{
    rtl::Free(FCounters);
}

TkelIntegerItem* TkelCounterStack::Top() const
{
    return rtl::As<TkelIntegerItem>(FCounters->Last());
}

void TkelCounterStack::NewCounter()
{
    FCounters->Push(rtl::New<TkelIntegerItem>(0));
}

int32_t TkelCounterStack::TopCounter() const
{
    return Top()->GetValue();
}

std::string TkelCounterStack::TopCounterValue() const
{
    return "elt_" + std::to_string(TopCounter());
}

void TkelCounterStack::IncTopCounter()
{
    TkelIntegerItem* top = Top();
    top->SetValue(top->GetValue() + 1);
}

void TkelCounterStack::DeleteCounter()
{
    // Pop hands the counter over with a reference of ours; the item's Free
    // drops it, and with it the counter.
    rtl::Free(rtl::As<TkelIntegerItem>(FCounters->Pop()));
}
