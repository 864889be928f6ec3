// Small helpers shared by the dialog library's tests.
#pragma once

#include "kelTranslator.h"

#include <string>

namespace wobtest {

// A translator that marks what it translates: "Text" becomes "<Text>".
class TMarkTranslator : public virtual IkelTranslator {
public:
    std::string Translate(const std::string& Text) override { return "<" + Text + ">"; }
    void Translate(TkelComponent) override {}
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
};

}  // namespace wobtest
