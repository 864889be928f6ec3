/*
 * Start-up and shut-down of the declaration library, counted. Only the first Initialize does the
 * work, and later calls just count. Finalize undoes that work in reverse order once the count
 * returns to zero.
 */
#include "payrollDeclarationLibrary.h"

#include "kelDateTimeLibrary.h"
#include "kelObjectRegistry.h"
#include "payrollPersistenceLibrary.h"
#include "payrollWageLibrary.h"
#include "un_WageDeclarationComplexTypesNL.h"
#include "un_WageDeclarationMapping.h"
#include "un_WageDeclarationNL.h"
#include "un_WageDeclarationSimpleTypesNL.h"

namespace {

int initCount = 0;

std::span<const rtl::ClassInfo* const> DocumentClasses()
{
    static const rtl::ClassInfo* const classes[] = {
        &TWageDeclarationNL2006::StaticClass(),
        &TWageDeclarationMappingNl2006::StaticClass(),
    };
    return classes;
}

}  // namespace

void payrollDeclarationInitialize()
{
    // The post-increment lets only the call that finds 0 go on: after two initializes and one
    // finalize, everything is still registered.
    if (initCount++ > 0)
        return;
    kelDateTimeInitialize();
    payrollPersistenceInitialize();
    payrollWageInitialize();
    CreateWageDeclarationFormatter();
    GetClassRegistry()->RegisterClasses(WageDeclarationSimpleTypeClasses());
    GetClassRegistry()->RegisterClasses(WageDeclarationComplexTypeClasses());
    GetClassRegistry()->RegisterClasses(DocumentClasses());
}

void payrollDeclarationFinalize()
{
    // A finalize without a matching initialize does nothing, so the count never drops below zero.
    // The steps mirror Initialize in reverse, so the classes are unregistered before the formatter
    // is freed and the parts they rely on are finalized.
    if (initCount == 0 || --initCount > 0)
        return;
    GetClassRegistry()->UnregisterClasses(DocumentClasses());
    GetClassRegistry()->UnregisterClasses(WageDeclarationComplexTypeClasses());
    GetClassRegistry()->UnregisterClasses(WageDeclarationSimpleTypeClasses());
    FreeWageDeclarationFormatter();
    payrollWageFinalize();
    payrollPersistenceFinalize();
    kelDateTimeFinalize();
}
