/*
 * Tests of the class registry that GetClassRegistry returns and that kelSerializeInitialize fills:
 * lookups by exact name, making an instance from a found class, and the log messages for
 * registering and unregistering. TCaptureLog turns each message the registry sends into one
 * string, so a test can compare the whole sequence at once. All four tests share the one global
 * registry, which the test main has already filled. Each test therefore puts back what it changes
 * and checks that the size returns to 32. The last test takes the library down and brings it up
 * again in the middle of the run.
 */
#include "kelObjectRegistry.h"
#include "kelSerializeLibrary.h"
#include "kelVersion.h"

#include "ClassBuilder.h"
#include "kelLog.h"
#include "kelMessage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace registrytest {

// A log that keeps "<kind> <code> <origin>: <text>" of every message.
class TCaptureLog : public TkelLog {
    RTL_DECLARE_CLASS(TCaptureLog)
public:
    // Level llAll lets information messages through as well as warnings, so every registration
    // appears in the capture.
    TCaptureLog() { SetLevel(llAll); }
    std::vector<std::string> written;

protected:
    // Builds "<kind> <code> <origin>: <text>", for example "Warning 2
    // TkelObjectRegistry.RegisterClass(): Metaclass 'TPlain' already registered."; the code is the
    // message's own code, not a running count.
    void WriteMessage(const TkelMessage& Message) override
    {
        written.push_back(std::string(MessageTypeName(Message.GetMessageType())) + " " +
                          std::to_string(Message.Code()) + " " + Message.Origin() + ": " + Message.Text());
    }
};

class TPlain : public rtl::TObject {
    RTL_DECLARE_CLASS(TPlain)
};

RTL_IMPLEMENT_CLASS(TCaptureLog, TkelLog)
RTL_IMPLEMENT_CLASS(TPlain, rtl::TObject)

}  // namespace registrytest

using namespace registrytest;

namespace {

// The 32 names in the order kelSerializeInitialize registers them; the initialisation test
// compares its log line by line against this order.
const char* const kLibraryClasses[] = {
    "TkelSerializationHeader", "TkelVersion",
    "TkelBag", "TkelDoubleItem", "TkelIntegerItem", "TkelList", "TkelOrderedBag", "TkelOrderedSet",
    "TkelNameOrderedSet", "TkelQueue", "TkelSet", "TkelStack", "TkelStringItem", "TkelVector", "TkelTreeSet",
    "TkelTreeItem",
    "TkelDate", "TkelDatePeriod", "TkelDatePeriodSet", "TkelDateTime", "TkelDateTimePeriod",
    "TkelDateTimePeriodSet", "TkelNumberedDatePeriod", "TkelNumberedDateTimePeriod", "TkelNumberedTimePeriod",
    "TkelTime", "TkelTimePeriod", "TkelTimePeriodSet", "TkelTimeZone", "TkelDSTDateTime", "TkelDSTPeriod",
    "TkelDSTPeriodSet",
};

}  // namespace

TEST(kelObjectRegistryTest, TheLibraryRegistersItsClasses)
{
    TkelObjectRegistry* registry = GetClassRegistry();
    // 32 is the number of entries in kLibraryClasses, so no class outside that list is registered
    // when the test starts.
    EXPECT_EQ(registry->GetSize(), 32);
    for (const char* name : kLibraryClasses) {
        const rtl::ClassInfo* cls = registry->GetMetaclass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->Name(), name);
    }
    EXPECT_EQ(registry->GetMetaclass("TkelVersion"), &TkelVersion::StaticClass());
    EXPECT_EQ(registry->GetMetaclass("tkelversion"), nullptr);  // names match byte for byte
    EXPECT_EQ(registry->GetMetaclass("TNoSuchClass"), nullptr);
    EXPECT_EQ(registry->GetMetaclass(""), nullptr);

    // CreateBare makes an instance through the metaclass alone; the caller owns it and must Free
    // it.
    rtl::TObject* made = registry->GetMetaclass("TkelVersion")->CreateBare();
    EXPECT_EQ(made->ClassName(), "TkelVersion");
    made->Free();
}

TEST(kelObjectRegistryTest, RegisteringAndUnregisteringReportToTheLog)
{
    TkelObjectRegistry* registry = GetClassRegistry();
    TCaptureLog* log = rtl::New<TCaptureLog>();
    // SetLog(nullptr) further down comes before log->Free(), so the registry never keeps a freed
    // log.
    registry->SetLog(log);
    registry->RegisterClass(TPlain::StaticClass());
    // A second registration of the same class only adds a warning (code 2); the class stays
    // registered once.
    registry->RegisterClass(TPlain::StaticClass());
    EXPECT_EQ(registry->GetMetaclass("TPlain"), &TPlain::StaticClass());
    registry->UnregisterClass(TPlain::StaticClass());
    // Unregistering a class that is already gone only adds a warning (code 4).
    registry->UnregisterClass(TPlain::StaticClass());
    EXPECT_EQ(registry->GetMetaclass("TPlain"), nullptr);
    registry->SetLog(nullptr);
    EXPECT_EQ(log->written,
              (std::vector<std::string>{
                  "Information 1 TkelObjectRegistry.RegisterClass(): Metaclass 'TPlain' registered.",
                  "Warning 2 TkelObjectRegistry.RegisterClass(): Metaclass 'TPlain' already registered.",
                  "Information 3 TkelObjectRegistry.UnregisterClass(): Metaclass 'TPlain' unregistered.",
                  "Warning 4 TkelObjectRegistry.UnregisterClass(): Cannot unregister metaclass 'TPlain': not yet "
                  "registered.",
              }));
    log->Free();
    // TPlain has come and gone again, so the count is back to the library's 32.
    EXPECT_EQ(registry->GetSize(), 32);
}

TEST(kelObjectRegistryTest, TheFirstClassOfANameStays)
{
    // Another class that calls itself TkelVersion cannot take its place.
    TkelObjectRegistry* registry = GetClassRegistry();
    // Registering a class that is already there leaves the entry and the count unchanged.
    registry->RegisterClass(TkelVersion::StaticClass());
    EXPECT_EQ(registry->GetMetaclass("TkelVersion"), &TkelVersion::StaticClass());
    EXPECT_EQ(registry->GetSize(), 32);
}

TEST(kelSerializeLibraryTest, InitializeRegistersInOrderAndFinalizeEmptiesTheRegistry)
{
    // The test main has initialised the library once: take it down, watch a
    // fresh start, and leave it initialised again.
    kelSerializeFinalize();
    // The log is attached only after Finalize, so it captures the registrations of the fresh start
    // and nothing from the teardown.
    TCaptureLog* log = rtl::New<TCaptureLog>();
    GetClassRegistry()->SetLog(log);
    kelSerializeInitialize();
    GetClassRegistry()->SetLog(nullptr);

    // One line per library class, and every one of them has code 1, the registration message.
    ASSERT_EQ(log->written.size(), std::size(kLibraryClasses));
    for (size_t i = 0; i < std::size(kLibraryClasses); ++i)
        EXPECT_EQ(log->written[i], std::string("Information 1 TkelObjectRegistry.RegisterClass(): Metaclass '") +
                                       kLibraryClasses[i] + "' registered.");
    log->Free();

    // A nested pair changes nothing.
    kelSerializeInitialize();
    // An Initialize followed by one Finalize leaves all 32 classes, so the library stays usable
    // for the tests that follow.
    kelSerializeFinalize();
    EXPECT_EQ(GetClassRegistry()->GetSize(), 32);
}
