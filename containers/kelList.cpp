/*
 * The list's operations work on the inherited array directly; removal by value or by position
 * keeps the order by moving the later elements down, and removal and swapping count as changes.
 */
#include "kelList.h"

#include "ClassBuilder.h"

#include <string>
#include <utility>

RTL_IMPLEMENT_CLASS(TkelList, TkelBag)
RTL_IMPLEMENT_CLASS(TkelVector, TkelList)

void TkelList::CheckIndex(int32_t index) const
{
    if (index < 0 || index >= FSize)
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

bool TkelList::Remove(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    int32_t index = IndexOfEqual(obj);
    if (index < 0)
        return false;
    RemoveAt(index, true);
    return true;
}

rtl::TObject* TkelList::First() const
{
    CheckIndex(0);
    return FElements[0];
}

rtl::TObject* TkelList::Last() const
{
    CheckIndex(FSize - 1);
    return FElements[FSize - 1];
}

int32_t TkelList::IndexOf(rtl::TObject* obj)
{
    return IndexOfEqual(obj);
}

void TkelList::SetElementAt(int32_t index, rtl::TObject* obj)
{
    if (index < 0 || index >= FSize)
        return;
    TObjectRefBracket bracket(obj);
    // The new element is referenced before the old one is released, so storing the element already
    // at Index never lets its count fall to zero in between.
    TObjectItemAddRef(obj);
    rtl::TObject* old = std::exchange(FElements[index], obj);
    TObjectItemRelease(old);
}

void TkelList::RemoveElementAt(int32_t index)
{
    if (!ElementAt(index))
        return;
    RemoveAt(index, true);
}

void TkelList::Swap(int32_t i, int32_t j)
{
    CheckIndex(i);
    CheckIndex(j);
    std::swap(FElements[i], FElements[j]);
    Changed();
}
