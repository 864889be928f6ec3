/*
 * Starts and stops the services part under a call count: only the first initialize does the work
 * and only the matching last finalize undoes it. Start-up brings up the database, report,
 * expressions and dialogs libraries first, then registers the UniKv classes, creates the
 * registries and state, and registers the report components last. Shut-down runs the same steps in
 * reverse.
 */
#include "payrollServicesLibrary.h"

#include "AlgCol.h"
#include "KvConfig.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "frxBDEComponents.h"
#include "payrollExpressionsLibrary.h"
#include "ReportLibrary.h"
#include "rtlDbLibrary.h"
#include "wobDialogsLibrary.h"

namespace {

// Outstanding initialize calls; after two initializes and one finalize it is 1 and nothing is
// freed.
int initCount = 0;

// Null-terminated, so both loops below stop at nullptr without a count.
const rtl::ClassInfo* const* Classes()
{
    static const rtl::ClassInfo* const classes[] = {
        &TUniKvConnection::StaticClass(),
        &TUniKvQuery::StaticClass(),
        &TUniKvTable::StaticClass(),
        &TKvDatasetNotifyEvents::StaticClass(),
        nullptr,
    };
    return classes;
}

}  // namespace

void payrollServicesInitialize()
{
    if (initCount++ > 0)
        return;
    rtlDbInitialize();
    rtlReportInitialize();
    payrollExpressionsInitialize();
    wobDialogsInitialize();
    for (auto* cls = Classes(); *cls; ++cls)
        rtl::RegisterClass(**cls);
    CreateKvRegistries();
    // Amounts of this library show no currency symbol.
    rtl::FormatSettings.CurrencyString = "";
    ResetPeriodState();
    RegisterSettingsClasses();
    RegisterDefaultServices();
    RegisterSessionHolder();
    RegisterBDEComponents();
}

void payrollServicesFinalize()
{
    // With the count already 0, an extra finalize returns instead of driving the count negative
    // and freeing twice.
    if (initCount == 0 || --initCount > 0)
        return;
    UnregisterBDEComponents();
    FreeSessionHolder();
    FreeSettingsRegistries();
    UnregisterSettingsClasses();
    FreeConfigurationSnapshots();
    FreePeriodState();
    FreeKvRegistries();
    for (auto* cls = Classes(); *cls; ++cls)
        rtl::UnRegisterClass(**cls);
    wobDialogsFinalize();
    payrollExpressionsFinalize();
    rtlReportFinalize();
    rtlDbFinalize();
}
