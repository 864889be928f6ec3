/*
 * Registers the personnel, income-tax and illness model classes with the class registry under a
 * call count, so that several users can initialise and finalise this part on their own. The first
 * initialise call brings up the engine and persistence parts and then registers the classes. The
 * finalise call that matches the last initialise unregisters them and shuts the other parts down
 * in reverse order.
 */
#include "payrollPersonnelLibrary.h"

#include "kelObjectRegistry.h"
#include "payrollEngineLibrary.h"
#include "payrollPersistenceLibrary.h"
#include "un_Account.h"
#include "un_Address.h"
#include "un_CategoryItem.h"
#include "un_Employee.h"
#include "un_EmployeeCategories.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxTemplate.h"
#include "un_Illness.h"
#include "un_IllnessCourse.h"
#include "un_IllnessReduction.h"
#include "un_PersonFunction.h"
#include "un_PersonProfession.h"
#include "un_PersonalData.h"
#include "un_RelationCategories.h"
#include "un_RelationKind.h"

namespace {

// Outstanding initialise calls; work is done only when the count goes from 0 to 1 or from 1 to 0.
int initCount = 0;

std::span<const rtl::ClassInfo* const> Classes()
{
    // The array is a function-local static, so it is built once and the same span goes to both
    // RegisterClasses and UnregisterClasses.
    static const rtl::ClassInfo* const classes[] = {
        &TIncomeTax::StaticClass(),
        &TIncomeTaxTemplate::StaticClass(),
        &TEmployeeIncomeTaxTemplate::StaticClass(),
        // The personnel model; persons are read as employees only.
        &TCategoryItem::StaticClass(),
        &TCivilStatus::StaticClass(),
        &TFunction::StaticClass(),
        &TProfession::StaticClass(),
        &TTitle::StaticClass(),
        &TRelationKind::StaticClass(),
        &TPersonalData::StaticClass(),
        &TAddress::StaticClass(),
        &TAccount::StaticClass(),
        &TBank::StaticClass(),
        &THealthInsurance::StaticClass(),
        &THealthService::StaticClass(),
        &TLabourRelation::StaticClass(),
        &TWageGroup::StaticClass(),
        &TWageKind::StaticClass(),
        &TRelation::StaticClass(),
        &TPersonProfession::StaticClass(),
        &TPersonFunction::StaticClass(),
        &TEmployee::StaticClass(),
        &TEmployeeFunction::StaticClass(),
        // Illness cases with their course and reduced-pay days.
        &TIllnessReductedDay::StaticClass(),
        &TIllnessCourseItem::StaticClass(),
        &TIllnessItem::StaticClass(),
    };
    return classes;
}

}  // namespace

void payrollPersonnelInitialize()
{
    // Post-increment: the first call sees 0 and goes on, and later calls only count. Two calls
    // leave initCount at 2 with a single registration.
    if (initCount++ > 0)
        return;
    // The engine and persistence parts come up before this part's classes are registered; finalise
    // undoes these steps in reverse order.
    payrollEngineInitialize();
    payrollPersistenceInitialize();
    GetClassRegistry()->RegisterClasses(Classes());
}

void payrollPersonnelFinalize()
{
    // A finalise without a matching initialise stops at zero instead of going negative. With a
    // count of 2, the first finalise leaves 1 and returns, and the second reaches 0 and tears
    // down.
    if (initCount == 0 || --initCount > 0)
        return;
    // The classes are unregistered before the parts they were initialised after are finalised.
    GetClassRegistry()->UnregisterClasses(Classes());
    payrollPersistenceFinalize();
    payrollEngineFinalize();
}
