// IkelTranslator: what every library and program that shows text is handed to
// translate it. The translator's owner frees it; the interface counts no
// references, so holders never keep it alive (nor free it).
#pragma once

#include "Interfaces.h"
#include "kelComponent.h"

#include <string>

class IkelTranslator : public virtual rtl::IInterface {
public:
    // The translation of Text for the selected region (Text itself when there is
    // none). Texts come and go as real text, not in the databases' escaped form.
    virtual std::string Translate(const std::string& Text) = 0;
    // Translates the texts of Component and of everything it owns (an
    // rtl::TComponent converts to the handle).
    virtual void Translate(TkelComponent Component) = 0;
};
