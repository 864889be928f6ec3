/*
 * Registers the five employee category classes with the class system, each derived from
 * TCategoryItem.
 */
#include "un_EmployeeCategories.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(THealthInsurance, TCategoryItem)
RTL_IMPLEMENT_CLASS(THealthService, TCategoryItem)
RTL_IMPLEMENT_CLASS(TLabourRelation, TCategoryItem)
RTL_IMPLEMENT_CLASS(TWageGroup, TCategoryItem)
RTL_IMPLEMENT_CLASS(TWageKind, TCategoryItem)
