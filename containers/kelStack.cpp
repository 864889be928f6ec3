/*
 * Push appends through Add; Pop (the last element for a stack, the first for a queue) takes an
 * item reference on it before RemoveElementAt, and that reference passes to the caller.
 */
#include "kelStack.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TkelStack, TkelList)
RTL_IMPLEMENT_CLASS(TkelQueue, TkelStack)

void TkelStack::Push(rtl::TObject* obj)
{
    Add(obj);
}

rtl::TObject* TkelStack::Pop()
{
    if (FSize == 0)
        throw rtl::EOverflow("Stack is empty");
    rtl::TObject* element = FElements[FSize - 1];
    TObjectItemAddRef(element);
    RemoveElementAt(FSize - 1);
    return element;
}

rtl::TObject* TkelQueue::Pop()
{
    if (FSize == 0)
        throw rtl::EOverflow("Queue is empty");
    rtl::TObject* element = FElements[0];
    TObjectItemAddRef(element);
    RemoveElementAt(0);
    return element;
}
