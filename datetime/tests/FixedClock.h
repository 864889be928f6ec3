// A clock for tests: Now and NowUTC answer fixed values until changed.
#pragma once

#include "DateUtils.h"

class FixedClock : public rtl::IClock {
public:
    FixedClock(rtl::TDateTime local, rtl::TDateTime utc) : FLocal(local), FUTC(utc) {}

    rtl::TDateTime Now() override { return FLocal; }
    rtl::TDateTime NowUTC() override { return FUTC; }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1000; }

    void Set(rtl::TDateTime local) { FLocal = local; }

private:
    rtl::TDateTime FLocal;
    rtl::TDateTime FUTC;
};
