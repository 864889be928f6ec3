/*
 * Counts initialisations: only the first call brings up persistence and then personnel. Only the
 * finalize that matches the first call clears the employer country code and shuts the two parts
 * down in reverse order.
 */
#include "payrollReadersLibrary.h"

#include "payrollPersistenceLibrary.h"
#include "payrollPersonnelLibrary.h"
#include "un_RelationData.h"

namespace {

int initCount = 0;

}  // namespace

void payrollReadersInitialize()
{
    if (initCount++ > 0)
        return;
    payrollPersistenceInitialize();
    payrollPersonnelInitialize();
}

void payrollReadersFinalize()
{
    // A finalize with no initialize before it does nothing, so the count never drops below zero.
    if (initCount == 0 || --initCount > 0)
        return;
    TAccountDataReader::ForgetEmployerCountryCode();
    payrollPersonnelFinalize();
    payrollPersistenceFinalize();
}
