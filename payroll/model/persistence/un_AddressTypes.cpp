/*
 * Gives address kinds the group "AT" and countries "LND", each after the base setup has built the
 * structure whose where clause takes the group filter.
 */
#include "un_AddressTypes.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TAddressKind, TCoreDataItem)
RTL_IMPLEMENT_CLASS(TCountry, TCoreDataItem)

void TAddressKind::Initialize()
{
    TCoreDataItem::Initialize();
    SetTypeGroup("AT");
}

void TCountry::Initialize()
{
    TCoreDataItem::Initialize();
    SetTypeGroup("LND");
}
