/*
 * Reference-counted start-up and shut-down of the serialisation library. The first initialise call
 * starts the log, set and date-time libraries and then registers the 32 stream classes with the
 * class registry. The matching last finalise call unregisters them, frees the registry and stops
 * those libraries in the reverse of their start order. Nested initialise/finalise pairs only move
 * the counter.
 */
#include "kelSerializeLibrary.h"

#include "kelBag.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "kelDateTimeLibrary.h"
#include "kelItem.h"
#include "kelList.h"
#include "kelLogLibrary.h"
#include "kelObjectRegistry.h"
#include "kelSerializationHeader.h"
#include "kelSetLibrary.h"
#include "kelSets.h"
#include "kelStack.h"
#include "kelTime.h"
#include "kelTreeSet.h"
#include "kelVersion.h"

#include <iterator>

namespace {

// Number of initialise calls not yet matched by a finalise; only the step from 0 to 1 and back to
// 0 does any work.
int initCount = 0;

using ClassRef = const rtl::ClassInfo& (*)();

// In the order of registration; unregistered in the same order.
const ClassRef kClasses[] = {
    &TkelSerializationHeader::StaticClass,
    &TkelVersion::StaticClass,

    &TkelBag::StaticClass,
    &TkelDoubleItem::StaticClass,
    &TkelIntegerItem::StaticClass,
    &TkelList::StaticClass,
    &TkelOrderedBag::StaticClass,
    &TkelOrderedSet::StaticClass,
    &TkelNameOrderedSet::StaticClass,
    &TkelQueue::StaticClass,
    &TkelSet::StaticClass,
    &TkelStack::StaticClass,
    &TkelStringItem::StaticClass,
    &TkelVector::StaticClass,
    &TkelTreeSet::StaticClass,
    &TkelTreeItem::StaticClass,

    &TkelDate::StaticClass,
    &TkelDatePeriod::StaticClass,
    &TkelDatePeriodSet::StaticClass,
    &TkelDateTime::StaticClass,
    &TkelDateTimePeriod::StaticClass,
    &TkelDateTimePeriodSet::StaticClass,
    &TkelNumberedDatePeriod::StaticClass,
    &TkelNumberedDateTimePeriod::StaticClass,
    &TkelNumberedTimePeriod::StaticClass,
    &TkelTime::StaticClass,
    &TkelTimePeriod::StaticClass,
    &TkelTimePeriodSet::StaticClass,
    &TkelTimeZone::StaticClass,
    &TkelDSTDateTime::StaticClass,
    &TkelDSTPeriod::StaticClass,
    &TkelDSTPeriodSet::StaticClass,
};

// Any class added to or removed from the list without updating this count fails to compile.
static_assert(std::size(kClasses) == 32);

}  // namespace

void kelSerializeInitialize()
{
    // Post-increment: the first call sees 0 and goes on, while a second call sees 1, raises the
    // count to 2 and returns.
    if (initCount++ > 0)
        return;
    kelLogInitialize();  // with kelSet and kelDateTime beneath it
    kelSetInitialize();
    kelDateTimeInitialize();
    TkelObjectRegistry* registry = GetClassRegistry();
    for (ClassRef cls : kClasses)
        registry->RegisterClass(cls());
}

void kelSerializeFinalize()
{
    // A finalise with no matching initialise finds 0 and returns without decrementing, so the
    // count never goes negative.
    if (initCount == 0 || --initCount > 0)
        return;
    TkelObjectRegistry* registry = GetClassRegistry();
    for (ClassRef cls : kClasses)
        registry->UnregisterClass(cls());
    // The registry is freed only after every class is unregistered.
    FreeClassRegistry();
    kelDateTimeFinalize();
    kelSetFinalize();
    kelLogFinalize();
}
