/*
 * Implements the item classes: the global reference helpers, TkelItem's own item count, and the
 * comparisons that sorted containers call. Plain items keep their count in FRefCount and answer -1
 * to interface counting, while interfaced items forward item counting to interface counting.
 * Comparisons rest on small helpers: CompareOrdinals for integers and addresses, CompareDoubles,
 * and CompareNames over GetName, with OrderedIsEqual defining equality as CompareTo answering
 * cmpEqual. Several routines that take an outside object bracket it with TObjectRefBracket, so an
 * interface-counted argument cannot die during the call.
 */
#include "kelItem.h"

#include "ClassBuilder.h"

#include <cstdint>

RTL_IMPLEMENT_CLASS(ERefCountException, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelNonReferenceCountedInterfacedObject, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelItem, TkelNonReferenceCountedInterfacedObject)
RTL_IMPLEMENT_CLASS(TkelOrderedItem, TkelItem)
RTL_IMPLEMENT_CLASS(TkelNameOrderedItem, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TkelNonReferenceCountedItem, TkelItem)
RTL_IMPLEMENT_CLASS(TkelNonReferenceCountedOrderedItem, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TkelNonReferenceCountedNameOrderedItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelStringItem, TkelNameOrderedItem,
    .Property("Value", &TkelStringItem::GetValue, &TkelStringItem::SetValue))
RTL_IMPLEMENT_CLASS(TkelIntegerItem, TkelOrderedItem,
    .Property("Value", &TkelIntegerItem::GetValue, &TkelIntegerItem::SetValue))
RTL_IMPLEMENT_CLASS(TkelDoubleItem, TkelOrderedItem,
    .Property("Value", &TkelDoubleItem::GetValue, &TkelDoubleItem::SetValue))
RTL_IMPLEMENT_CLASS(TkelReferenceOrderedItem, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TkelInterfacedItem, rtl::TInterfacedObject)
RTL_IMPLEMENT_CLASS(TkelOrderedInterfacedItem, TkelInterfacedItem)
RTL_IMPLEMENT_CLASS(TkelNameOrderedInterfacedItem, TkelOrderedInterfacedItem)
RTL_IMPLEMENT_CLASS(TkelInterfacedStringItem, TkelNameOrderedInterfacedItem)
RTL_IMPLEMENT_CLASS(TkelInterfacedIntegerItem, TkelOrderedInterfacedItem)
RTL_IMPLEMENT_CLASS(TkelInterfacedDoubleItem, TkelOrderedInterfacedItem)

namespace {

// obj as T through the cached query (a plain dynamic_cast on every comparison
// would dominate the cost of sorted containers); nil or another class raises
// EInvalidCast.
template <class T>
T* CheckedCast(rtl::TObject* obj)
{
    T* result = rtl::Query<T>(obj);
    if (!result)
        rtl::RaiseInvalidCast();
    return result;
}

// Used for int32_t values and for uintptr_t addresses; for instance (3, 5) answers cmpSmaller and
// (5, 5) answers cmpEqual.
TkelCompare CompareOrdinals(auto self, auto other)
{
    if (self < other)
        return cmpSmaller;
    if (self == other)
        return cmpEqual;
    return cmpGreater;
}

// Obj greater than self: smaller; else obj greater or equal: equal; else greater.
// A NaN on either side fails both tests and answers cmpGreater.
TkelCompare CompareDoubles(double self, double other)
{
    // Example: self 2.0 and other 1.0 fail both tests and answer cmpGreater.
    if (other > self)
        return cmpSmaller;
    if (other >= self)
        return cmpEqual;
    return cmpGreater;
}

int32_t IntegerValueOf(rtl::TObject* obj)
{
    // The interfaced class is tried first, so an interfaced integer item accepts both kinds;
    // anything else goes to CheckedCast, which raises EInvalidCast.
    if (auto* item = rtl::Query<TkelInterfacedIntegerItem>(obj))
        return item->GetValue();
    return CheckedCast<TkelIntegerItem>(obj)->GetValue();
}

double DoubleValueOf(rtl::TObject* obj)
{
    if (auto* item = rtl::Query<TkelInterfacedDoubleItem>(obj))
        return item->GetValue();
    return CheckedCast<TkelDoubleItem>(obj)->GetValue();
}

TkelCompare CompareNames(IkelNameOrderedItem* self, rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    IkelNameOrderedItem* other = TObjectToIkelNameOrderedItem(obj);
    // Example: "ab" against "abc" gives a negative result, so the shorter prefix answers
    // cmpSmaller.
    int result = self->GetName().compare(other->GetName());  // bytes as unsigned char
    if (result < 0)
        return cmpSmaller;
    if (result > 0)
        return cmpGreater;
    return cmpEqual;
}

bool OrderedIsEqual(IkelOrderedItem* self, rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    return self->CompareTo(obj) == cmpEqual;
}

constexpr rtl::TGUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace

// ---------------------------------------------------------------- global routines

TObjectRefBracket::TObjectRefBracket(rtl::TObject* obj)
{
    // Only an object that really counts, with _AddRef not answering -1, is stored, so the
    // destructor releases exactly what was added; a TkelItem answers -1 and leaves FCounted nil.
    rtl::IInterface* intf = rtl::Query<rtl::IInterface>(obj);
    if (intf && intf->_AddRef() != -1)
        FCounted = intf;
}

TObjectRefBracket::~TObjectRefBracket()
{
    if (FCounted)
        FCounted->_Release();
}

void TObjectItemAddRef(rtl::TObject* obj)
{
    // An interface-counted item's count only rises here, so the call needs no
    // bracket of its own to stay alive.
    if (IkelItem* item = rtl::Query<IkelItem>(obj))
        item->_ItemAddRef();
}

bool TObjectItemRelease(rtl::TObject* obj)
{
    IkelItem* item = rtl::Query<IkelItem>(obj);
    if (!item)
        return false;
    // The interface reference of the call is dropped only when the item survived.
    rtl::IInterface* counted = item;
    // Tracing an interfaced item at count 2: _AddRef gives 3, _ItemRelease gives 2, _Release gives
    // 1, and the call returns false; at count 1 the final _Release reaches 0 and destroys it.
    if (counted->_AddRef() == -1)
        counted = nullptr;
    // At 0 the item is already destroyed, so counted must not be touched.
    if (item->_ItemRelease() == 0)
        return true;
    if (counted)
        counted->_Release();
    return false;
}

void TObjectAddRef(rtl::TObject* obj)
{
    rtl::ObjectAddRef(obj);
}

void TObjectRelease(rtl::TObject* obj)
{
    rtl::ObjectRelease(obj);
}

IkelItem* TObjectToIkelItem(rtl::TObject* obj)
{
    IkelItem* item = rtl::Query<IkelItem>(obj);
    // Raising instead of returning nil lets callers dereference the result without a check.
    if (!item)
        throw rtl::EIntfCastError("Interface IkelItem not supported");
    return item;
}

IkelOrderedItem* TObjectToIkelOrderedItem(rtl::TObject* obj)
{
    IkelOrderedItem* item = rtl::Query<IkelOrderedItem>(obj);
    if (!item)
        throw rtl::EIntfCastError("IkelOrderedItem interface not supported");
    return item;
}

IkelNameOrderedItem* TObjectToIkelNameOrderedItem(rtl::TObject* obj)
{
    IkelNameOrderedItem* item = rtl::Query<IkelNameOrderedItem>(obj);
    if (!item)
        throw rtl::EIntfCastError("IkelNameOrderedItem interface not supported");
    return item;
}

// ---------------------------------------------------------------- TkelNonReferenceCountedInterfacedObject

int32_t TkelNonReferenceCountedInterfacedObject::QueryInterface(const rtl::TGUID& iid, void** intf)
{
    // intf is written on every path: nil, with E_NOINTERFACE, for an unknown identifier or for an
    // object that lacks the queried item interface.
    void* result = nullptr;
    if (iid == IID_IUnknown)
        result = static_cast<rtl::IInterface*>(this);
    else if (iid == IkelItem::IID)
        result = rtl::Query<IkelItem>(this);
    else if (iid == IkelOrderedItem::IID)
        result = rtl::Query<IkelOrderedItem>(this);
    else if (iid == IkelNameOrderedItem::IID)
        result = rtl::Query<IkelNameOrderedItem>(this);
    *intf = result;
    return result ? rtl::S_OK : rtl::E_NOINTERFACE;
}

// ---------------------------------------------------------------- TkelItem

int32_t TkelItem::_ItemAddRef()
{
    if (FRefCountDisabled)
        return -1;
    return ++FRefCount;
}

int32_t TkelItem::_ItemRelease()
{
    if (FRefCountDisabled)
        return -1;
    // The guard keeps the count from going negative, so releasing a new item at 0 destroys it; a
    // count of 2 answers 1, and a count of 1 destroys.
    if (FRefCount > 0)
        --FRefCount;
    if (FRefCount > 0)
        return FRefCount;
    rtl::Destroy(this);
    return 0;
}

void TkelItem::Free()
{
    // With counting off, nothing else would ever destroy the item, so Free does it directly.
    if (FRefCountDisabled) {
        rtl::Destroy(this);
        return;
    }
    _ItemRelease();
}

void TkelItem::BeforeDestruction()
{
    // _ItemRelease calls Destroy only at count 0, so its own path passes this check.
    if (FRefCount > 0)
        throw ERefCountException(
            "Destroy called with a reference count > 0. Make sure that the item that is being destroyed is casted "
            "to the right type.");
    TkelNonReferenceCountedInterfacedObject::BeforeDestruction();
}

// ---------------------------------------------------------------- ordered items

bool TkelOrderedItem::IsEqual(rtl::TObject* obj)
{
    return OrderedIsEqual(this, obj);
}

TkelCompare TkelNameOrderedItem::CompareTo(rtl::TObject* obj)
{
    return CompareNames(this, obj);
}

TkelCompare TkelIntegerItem::CompareTo(rtl::TObject* obj)
{
    // CheckedCast accepts only TkelIntegerItem here, so comparing with an interfaced integer item
    // raises EInvalidCast.
    return CompareOrdinals(FValue, CheckedCast<TkelIntegerItem>(obj)->GetValue());
}

TkelCompare TkelDoubleItem::CompareTo(rtl::TObject* obj)
{
    return CompareDoubles(FValue, CheckedCast<TkelDoubleItem>(obj)->GetValue());
}

TkelCompare TkelReferenceOrderedItem::CompareTo(rtl::TObject* obj)
{
    // Casting to TObject* first gives the same kind of pointer as obj; under multiple inheritance,
    // another base's address could differ.
    auto self = reinterpret_cast<uintptr_t>(static_cast<rtl::TObject*>(this));
    return CompareOrdinals(self, reinterpret_cast<uintptr_t>(obj));
}

// ---------------------------------------------------------------- interface-counted items

bool TkelOrderedInterfacedItem::IsEqual(rtl::TObject* obj)
{
    return OrderedIsEqual(this, obj);
}

TkelCompare TkelNameOrderedInterfacedItem::CompareTo(rtl::TObject* obj)
{
    return CompareNames(this, obj);
}

TkelCompare TkelInterfacedIntegerItem::CompareTo(rtl::TObject* obj)
{
    // IntegerValueOf holds no reference of its own, so the bracket keeps an interface-counted obj
    // alive while its value is read.
    TObjectRefBracket bracket(obj);
    return CompareOrdinals(FValue, IntegerValueOf(obj));
}

TkelCompare TkelInterfacedDoubleItem::CompareTo(rtl::TObject* obj)
{
    TObjectRefBracket bracket(obj);
    return CompareDoubles(FValue, DoubleValueOf(obj));
}
