/*
 * Checks how TkelPeriodFormat writes a number or a date period in one unit. Unit names start in
 * English, singular and plural, and setters can replace them. A prefix, a suffix, a decimal
 * character and an open text wrap or replace the written value.
 */
#include "kelDate.h"
#include "kelPeriodFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(PeriodFormat, UnitNamesStartInEnglishAndCanBeReplaced)
{
    TkelPeriodFormat* format = new TkelPeriodFormat();
    EXPECT_EQ(format->GetUnitName(puMillisecond), "Millisecond");
    EXPECT_EQ(format->GetPluralUnitName(puCentury), "Centuries");
    EXPECT_EQ(format->GetPluralUnitName(puMillennium), "Millennia");
    // Unit 11 has no name here, so the getter reads empty, while Format with the same unit throws
    // further down.
    EXPECT_EQ(format->GetUnitName(11), "");
    format->SetUnitName(puDay, "dag");
    format->SetPluralUnitName(puDay, "dagen");
    format->SetUnitName(-1, "ignored");
    EXPECT_EQ(format->GetUnitName(puDay), "dag");
    EXPECT_EQ(format->Format(1.0, puDay), "1 dag");
    EXPECT_EQ(format->Format(2.0, puDay), "2 dagen");
    format->Free();
}

TEST(PeriodFormat, LengthsWithTheRegionsTexts)
{
    TkelPeriodFormat* format = new TkelPeriodFormat();
    format->SetDecimalChar(',');
    format->SetPrefix("~");
    format->SetSuffix(".");
    format->SetOpenText("open");
    TkelDatePeriod* period = new TkelDatePeriod(rtl::New<TkelDate>(2021, 1, 1), rtl::New<TkelDate>(2021, 1, 3));
    EXPECT_EQ(format->Format(period, puDay), "~3 Days.");
    // The period 01-01..01-03 counts 3 days, so in weeks it is 3/7 ≈ 0.4286, written as 0,43 with
    // the comma set above.
    EXPECT_EQ(format->Format(period, puWeek), "~0,43 Weeks.");
    EXPECT_EQ(format->Format(-1.0, puYear), "~-1 Year.");
    period->SetUpperBound(nullptr);
    EXPECT_EQ(format->Format(period, puDay), "open");
    EXPECT_THROW(format->Format(1.0, 11), EDTException);
    period->Free();
    format->Free();
}

}  // namespace
