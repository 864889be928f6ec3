// The categories of employees: health insurances and services, labour
// relations, wage groups and wage kinds.
#pragma once

#include "un_CategoryItem.h"

class THealthInsurance : public TCategoryItem {
    RTL_DECLARE_CLASS(THealthInsurance)
};

class THealthService : public TCategoryItem {
    RTL_DECLARE_CLASS(THealthService)
};

class TLabourRelation : public TCategoryItem {
    RTL_DECLARE_CLASS(TLabourRelation)
};

class TWageGroup : public TCategoryItem {
    RTL_DECLARE_CLASS(TWageGroup)
};

class TWageKind : public TCategoryItem {
    RTL_DECLARE_CLASS(TWageKind)
};
