// The reader of the rule language's memory image on arbitrary bytes. Whatever
// it reads is written again and read back, and must then read clean and give
// the same image: a damaged input may stop the reader, but what it kept is
// whole. Information messages (the reader's damage reports) are swallowed.
#include "LispImage.h"
#include "LispValues.h"
#include "MessageSeam.h"
#include "payrollLispLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static bool initialised = [] {
        payrollLispInitialize();
        return true;
    }();
    (void)initialised;
    rtl::TMessageHandlerScope quiet([](rtl::TMsgDlgType, const std::string&) {});
    TVar_Col list;
    ReadLispImage(Data, Size, list);
    std::vector<uint8_t> image = WriteLispImage(list);
    TVar_Col again;
    bool clean = ReadLispImage(image, again);
    // Names outside 1 to 255 bytes cannot be in a list that was read; so what
    // was kept always writes an image that reads clean and the same.
    if (!clean || WriteLispImage(again) != image) {
        std::fprintf(stderr, "payroll_lisp: what was read does not read back the same\n");
        std::abort();
    }
    return 0;
}
