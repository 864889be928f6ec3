// Small helpers shared by the dialog library's tests.
#pragma once

#include "kelTranslate.h"

#include <string>

namespace wobtest {

// A translator that marks what it translates ("Text" becomes "<Text>", the
// empty text stays) and translates components with the component rules.
// Create it with rtl::New.
class TMarkTranslate : public TkelCustomTranslate {
    RTL_DECLARE_CLASS(TMarkTranslate)
public:
    TMarkTranslate();

    using TkelCustomTranslate::Translate;
    std::string Translate(const std::string& Text) override;
};

}  // namespace wobtest
