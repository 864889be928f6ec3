/*
 * Registers the four person categories, all derived from TCategoryItem; only TFunction publishes
 * an extra property, FunctionNiveau.
 */
#include "un_RelationCategories.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TCivilStatus, TCategoryItem)
RTL_IMPLEMENT_CLASS(TFunction, TCategoryItem,
    .Property("FunctionNiveau", &TFunction::GetFunctionNiveau, &TFunction::SetFunctionNiveau))
RTL_IMPLEMENT_CLASS(TProfession, TCategoryItem)
RTL_IMPLEMENT_CLASS(TTitle, TCategoryItem)
