/*
 * Registers the TRelationType names for the runtime enum support, and TRelationKind with its
 * published RelationType property.
 */
#include "un_RelationKind.h"

#include "ClassBuilder.h"

const rtl::EnumInfo& rtl::EnumTraits<TRelationType>::Info()
{
    static const rtl::EnumInfo info{"TRelationType", {"rtContactPerson", "rtDebtor", "rtCreditor", "rtEmployee"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TRelationKind, TCategoryItem,
    .Property("RelationType", &TRelationKind::GetRelationType, &TRelationKind::SetRelationType))
