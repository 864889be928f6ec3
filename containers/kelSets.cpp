#include "kelSets.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TkelSet, TkelBag)
RTL_IMPLEMENT_CLASS(TkelOrderedSet, TkelOrderedBag)
RTL_IMPLEMENT_CLASS(TkelNameOrderedSet, TkelOrderedSet)

bool TkelSet::Add(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    if (IsElement(obj))
        return false;
    return TkelBag::Add(obj);
}

bool TkelOrderedSet::Add(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    SearchPosition position = Search(obj);
    if (position.found)
        return false;
    InsertAt(position.index, obj);
    return true;
}

std::string TkelNameOrderedSet::ToString()
{
    std::string result;
    for (int32_t i = 0; i < FSize; ++i) {
        if (i > 0)
            result += ", ";
        result += TObjectToIkelNameOrderedItem(FElements[i])->GetName();
    }
    return result;
}

rtl::TObject* TkelNameOrderedSet::GetByName(const std::string& name)
{
    TkelStringItem* probe = rtl::New<TkelStringItem>(name);
    rtl::TObject* result = nullptr;
    try {
        SearchPosition position = Search(probe);
        if (position.found)
            result = FElements[position.index];
    } catch (...) {
        probe->Free();
        throw;
    }
    probe->Free();
    return result;
}
