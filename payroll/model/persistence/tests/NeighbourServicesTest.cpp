// What the payroll model relies on of the container, date, log and
// serialisation libraries, checked where a mistake would silently change the
// model's data.
#include "Handles.h"
#include "StringList.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelLog.h"
#include "kelObjectReference.h"
#include "kelSets.h"
#include "kelStack.h"

#include <gtest/gtest.h>

namespace {

TEST(NeighbourServices, DatesBelowOneAreTheNullDate)
{
    for (double value : {0.0, 0.5, -3.0}) {
        rtl::Owned<TkelDate> date(rtl::New<TkelDate>(value));
        EXPECT_EQ(date->GetYear(), 1) << value;
        EXPECT_EQ(date->AsDateTime(), 0.0) << value;
    }
    rtl::Owned<TkelDate> leap(rtl::New<TkelDate>(2020, 2, 29));
    rtl::Owned<TkelDate> back(rtl::New<TkelDate>(leap->AsDateTime()));
    EXPECT_EQ(back->CompareTo(leap.Get()), cmpEqual);
    TkelYear year = back->GetYear();
    EXPECT_EQ(year, 2020);
}

TEST(NeighbourServices, StacksAndNameLookups)
{
    rtl::Owned<TkelStack> stack(rtl::New<TkelStack>());
    try {
        stack->Pop();
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Stack is empty");
    }
    // An item whose last reference the stack holds lives until it is dropped.
    stack->Push(rtl::New<TkelStringItem>("top"));
    EXPECT_EQ(rtl::As<TkelStringItem>(stack->Last())->GetValue(), "top");
    rtl::TObject* top = stack->Pop();
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(rtl::As<TkelStringItem>(top)->GetValue(), "top");
    TObjectItemRelease(top);

    rtl::Owned<TkelObjectReferenceTable> table(rtl::New<TkelWriterObjectReferenceTable>());
    try {
        TObjectToIkelNameOrderedItem(table.Get());
        FAIL();
    } catch (const rtl::EIntfCastError& e) {
        EXPECT_STREQ(e.what(), "IkelNameOrderedItem interface not supported");
    }
}

TEST(NeighbourServices, TimingLogLines)
{
    rtl::Owned<TLogClass> timing(rtl::New<TLogClass>());
    // 1.5 hours after midnight, lasting 2.25 seconds.
    double start = 1.5 / 24;
    timing->LogTiming("read", start, start + 2.25 / 86400);
    EXPECT_EQ(timing->Lines()->Strings(0), "1 : 01:30:00:000 : 00:00:02:250 read");
}

}  // namespace
