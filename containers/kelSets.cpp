#include "kelSets.h"

#include "ClassBuilder.h"
#include "DateUtils.h"
#include "StringList.h"

RTL_IMPLEMENT_CLASS(TkelSet, TkelBag)
RTL_IMPLEMENT_CLASS(TkelOrderedSet, TkelOrderedBag)
RTL_IMPLEMENT_CLASS(TkelNameOrderedSet, TkelOrderedSet)
RTL_IMPLEMENT_CLASS(TSetLog, rtl::TObject)

namespace {

// How the name Self stands to Other: the ordinal order of the bytes, a proper
// prefix first (std::string_view compares its chars as unsigned bytes).
TkelCompare CompareNames(std::string_view self, std::string_view other)
{
    int result = self.compare(other);
    if (result < 0)
        return cmpSmaller;
    if (result > 0)
        return cmpGreater;
    return cmpEqual;
}

// A string item holding Name, made when first asked for and freed with the probe.
class TNameProbe {
public:
    explicit TNameProbe(const std::string& name) : FName(name) {}
    ~TNameProbe()
    {
        if (FItem)
            FItem->Free();
    }
    TNameProbe(const TNameProbe&) = delete;
    TNameProbe& operator=(const TNameProbe&) = delete;

    rtl::TObject* Item()
    {
        if (!FItem)
            FItem = rtl::New<TkelStringItem>(FName);
        return FItem;
    }

private:
    const std::string& FName;
    TkelStringItem* FItem = nullptr;
};

}  // namespace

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

// The search of BinarySearch with a string item of that name as the probe, but
// without making one: a name-ordered element's CompareTo is the byte order of
// the names, so the element's name is compared with Name directly (read without
// a copy where the element offers IkelNameView). Only an element that is not
// name-ordered is handed the string item (made on first need), so that it
// answers, or fails, exactly as its CompareTo does.
rtl::TObject* TkelNameOrderedSet::GetByName(const std::string& name)
{
    TNameProbe probe(name);
    SearchPosition position = SearchBy([this, &name, &probe](int32_t i) {
        rtl::TObject* element = FElements[i];
        IkelNameOrderedItem* named = rtl::Query<IkelNameOrderedItem>(element);
        if (!named)
            return TObjectToIkelOrderedItem(element)->CompareTo(probe.Item());
        if (IkelNameView* view = rtl::Query<IkelNameView>(element))
            return CompareNames(view->NameView(), name);
        return CompareNames(named->GetName(), name);
    });
    return position.found ? FElements[position.index] : nullptr;
}

// ---------------------------------------------------------------- TSetLog

TSetLog::TSetLog() : FLines(rtl::New<rtl::TStringList>())
{
    rtl::QueryPerformanceFrequency(FFrequency);
}

TSetLog::~TSetLog()
{
    rtl::Free(FLines);
}
