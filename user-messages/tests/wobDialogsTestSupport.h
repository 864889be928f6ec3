// Small helpers shared by the dialog library's tests.
#pragma once

#include "Object.h"
#include "kelTranslator.h"

#include <string>

namespace wobtest {

// Frees the object (rtl::Free, chosen by static type) when the scope ends.
template <class T>
struct Owned {
    T* p;
    ~Owned() { rtl::Free(p); }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// A translator that marks what it translates: "Text" becomes "<Text>".
class TMarkTranslator : public virtual IkelTranslator {
public:
    std::string Translate(const std::string& Text) override { return "<" + Text + ">"; }
    void Translate(TkelComponent) override {}
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
};

}  // namespace wobtest
