/*
 * Registers the Dutch 2006 declaration class, adding nothing to its base.
 */
#include "un_WageDeclarationNL.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TWageDeclarationNL2006, TBDLoonaangifte)
