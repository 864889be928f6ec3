// Relation kinds: the description group "RS" of TBL_DESCRIPTIONS.
#pragma once

#include "Object.h"
#include "un_CategoryItem.h"

#include <cstdint>

// The values 0 to 3 are the positions of the names registered in un_RelationKind.cpp, so a change
// here needs the same change there.
enum TRelationType : uint8_t { rtContactPerson = 0, rtDebtor = 1, rtCreditor = 2, rtEmployee = 3 };
namespace rtl {
template <class E>
struct EnumTraits;
}
// Lets the runtime find this enum's names; Info is defined in un_RelationKind.cpp.
template <>
struct rtl::EnumTraits<TRelationType> {
    static const rtl::EnumInfo& Info();
};

// Published in addition: RelationType.
class TRelationKind : public TCategoryItem {
    RTL_DECLARE_CLASS(TRelationKind)
public:
    TRelationType GetRelationType() const { return FRelationType; }
    void SetRelationType(TRelationType Value) { FRelationType = Value; }

private:
    // A new kind starts as the first value.
    TRelationType FRelationType = rtContactPerson;
};
