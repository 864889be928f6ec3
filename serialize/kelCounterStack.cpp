#include "kelCounterStack.h"

#include "ClassBuilder.h"
#include "kelStack.h"

#include <charconv>

RTL_IMPLEMENT_CLASS(TkelCounterStack, rtl::TObject)

TkelCounterStack::TkelCounterStack() : FCounters(rtl::New<TkelStack>()) {}

TkelCounterStack::~TkelCounterStack()
{
    rtl::Free(FCounters);
}

TkelIntegerItem* TkelCounterStack::Top() const
{
    // The top counter is cast once while it stays on top (every element of
    // every list asks for it twice).
    rtl::TObject* last = FCounters->Last();
    if (last != FTopObject) {
        FTop = rtl::As<TkelIntegerItem>(last);
        FTopObject = last;
    }
    return FTop;
}

void TkelCounterStack::NewCounter()
{
    FTopObject = nullptr;
    FCounters->Push(rtl::New<TkelIntegerItem>(0));
}

int32_t TkelCounterStack::TopCounter() const
{
    return Top()->GetValue();
}

std::string TkelCounterStack::TopCounterValue() const
{
    char name[16] = "elt_";
    const auto end = std::to_chars(name + 4, name + sizeof name, TopCounter()).ptr;
    return std::string(name, end);
}

void TkelCounterStack::IncTopCounter()
{
    TkelIntegerItem* top = Top();
    top->SetValue(top->GetValue() + 1);
}

void TkelCounterStack::DeleteCounter()
{
    FTopObject = nullptr;
    // Pop hands the counter over with a reference of ours; the item's Free
    // drops it, and with it the counter.
    rtl::Free(rtl::As<TkelIntegerItem>(FCounters->Pop()));
}
