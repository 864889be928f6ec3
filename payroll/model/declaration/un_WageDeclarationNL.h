// The registered document class of the Dutch wage declaration.
#pragma once

#include "un_WageDeclarationComplexTypesNL.h"

class TWageDeclarationNL2006 : public TBDLoonaangifte {
    RTL_DECLARE_CLASS(TWageDeclarationNL2006)
public:
    TWageDeclarationNL2006() = default;
};
