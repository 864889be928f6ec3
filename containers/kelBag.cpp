/*
 * Implements two bags over the item structures. TkelBag appends at FSize and removes the first
 * IsEqual match by index, while TkelOrderedBag places, finds and removes elements through Search,
 * so equal elements end up next to each other. Every Add and Remove holds a TObjectRefBracket on
 * obj, keeping an interface-counted argument alive for the whole call.
 */
#include "kelBag.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TkelBag, TkelItemStructure)
RTL_IMPLEMENT_CLASS(TkelOrderedBag, TkelOrderedItemStructure)

bool TkelBag::Add(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    InsertAt(FSize, obj);
    return true;
}

bool TkelBag::Remove(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    int32_t index = IndexOfEqual(obj);
    if (index < 0)
        return false;
    RemoveAt(index, false);
    return true;
}

bool TkelOrderedBag::Add(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    InsertAt(Search(obj).index, obj);
    return true;
}

bool TkelOrderedBag::Remove(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    SearchPosition position = Search(obj);
    if (!position.found)
        return false;
    RemoveAt(position.index, true);
    return true;
}

bool TkelOrderedBag::IsElement(rtl::TObject* obj)
{
    return Search(obj).found;
}

rtl::TObject* TkelOrderedBag::Element(rtl::TObject* obj)
{
    SearchPosition position = Search(obj);
    return position.found ? FElements[position.index] : nullptr;
}
