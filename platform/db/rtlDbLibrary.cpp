/*
 * Registers the data layer's field, dataset, index and Firebird classes with the runtime class
 * registry, and counts nested calls so that only the outermost initialise and finalise pair does
 * the work. Initialising brings the runtime layer up before registering; finalising unregisters
 * first and shuts the runtime layer down last.
 */
#include "rtlDbLibrary.h"

#include "DataSet.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Fields.h"
#include "IndexDefs.h"
#include "MemDataSet.h"
#include "RtlLibrary.h"

namespace {

// Initialise calls not yet matched by a finalise; only the 0-to-1 and 1-to-0 steps act.
int initCount = 0;

const rtl::ClassInfo* const* Classes()
{
    // The nullptr ends the list and both loops stop on it, so new classes go before it.
    static const rtl::ClassInfo* const classes[] = {
        &db::TField::StaticClass(),          &db::TStringField::StaticClass(),
        &db::TIntegerField::StaticClass(),   &db::TSmallintField::StaticClass(),
        &db::TWordField::StaticClass(),      &db::TAutoIncField::StaticClass(),
        &db::TLargeintField::StaticClass(),  &db::TFloatField::StaticClass(),
        &db::TCurrencyField::StaticClass(),  &db::TBCDField::StaticClass(),
        &db::TBooleanField::StaticClass(),   &db::TDateTimeField::StaticClass(),
        &db::TDateField::StaticClass(),      &db::TTimeField::StaticClass(),
        &db::TBlobField::StaticClass(),      &db::TMemoField::StaticClass(),
        &db::TDataSet::StaticClass(),        &db::TDataSource::StaticClass(),
        &db::TMemDataSet::StaticClass(),     &db::TFbConnection::StaticClass(),
        &db::TFbTransaction::StaticClass(),  &db::TFbQuery::StaticClass(),
        &db::TFbTable::StaticClass(),        &db::TIndexDef::StaticClass(),
        &db::TIndexDefs::StaticClass(),      &db::TFMTBCDField::StaticClass(),
        nullptr,
    };
    return classes;
}

}  // namespace

void rtlDbInitialize()
{
    // Post-increment: the first call sees 0 and proceeds; later calls only count.
    if (initCount++ > 0)
        return;
    rtlInitialize();
    for (auto* cls = Classes(); *cls; ++cls)
        rtl::RegisterClass(**cls);
}

void rtlDbFinalize()
{
    // A finalise with no matching initialise returns at once, so the count never goes below zero.
    if (initCount == 0 || --initCount > 0)
        return;
    for (auto* cls = Classes(); *cls; ++cls)
        rtl::UnRegisterClass(**cls);
    rtlFinalize();
}
