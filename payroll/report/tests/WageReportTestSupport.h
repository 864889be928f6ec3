// What the wage reports' tests share.
#pragma once

#include "AlgFunc.h"
#include "SysUtils.h"

// English separators for the life of a test (amount texts and the database's
// number texts), the previous ones afterwards.
struct TEnglishSeparators {
    rtl::TFormatSettings Saved = rtl::FormatSettings;
    TEnglishSeparators() { AlgSetEnglishSeparators(); }
    ~TEnglishSeparators() { rtl::FormatSettings = Saved; }
    TEnglishSeparators(const TEnglishSeparators&) = delete;
    TEnglishSeparators& operator=(const TEnglishSeparators&) = delete;
};
