// Glue that the payroll forms, reports and the Lisp interpreter share:
// translating texts through the translator registry, showing a user message of
// a dialog type, the employer's country, and the dataset-event kinds of the
// report scripts.
#pragma once

#include "Component.h"
#include "MessageSeam.h"
#include "kelUserMessages.h"

#include <cstdint>
#include <string>
#include <vector>

class TkelUserMessaging;

// Text translated by the default translator when the language setting compares
// greater than "0" and a default translator is set; else Text. Never fails.
std::string TranslateText(const std::string& Text);
// Text translated by the translator of the English or French messages module
// (or the default translator); else Text.
std::string TranslateTextEN(const std::string& Text);
std::string TranslateTextFR(const std::string& Text);

// True when WG_KODE_LAND of the first row of TBL_WERKGEVER_NAW equals
// CountryCode (case-sensitive).
bool IsEmployerCountry(const std::string& CountryCode);

// Shows a warning, an information or a question through Messaging; answers the
// question's button, 0 for the others. Any other type raises rtl::Exception
// "Dialogs of type mtError are not supported." (the type's name); no messaging
// object raises too.
int32_t ShowUserMessage(TkelUserMessaging* Messaging, const std::string& Title, const std::string& Text,
                        rtl::TMsgDlgType DialogType, TkelButtons Buttons, TkelButton DefaultButton, int32_t Code,
                        const std::string& Caller);

// "mtWarning", "mtError", ...
std::string MsgDlgTypeName(rtl::TMsgDlgType Type);

// ---- dataset events of the report scripts

namespace rtl {
template <class E>
struct EnumTraits;
}

enum TKvEventKind : uint8_t { evkBeforeScroll, evkAfterScroll, evkBeforeOpen, evkAfterOpen, evkBeforeClose, evkAfterClose };
template <>
struct rtl::EnumTraits<TKvEventKind> {
    static const rtl::EnumInfo& Info();
};

// A holder of dataset notify events for the report scripts.
class TKvDatasetNotifyEvents : public rtl::TPersistent {
    RTL_DECLARE_CLASS(TKvDatasetNotifyEvents)
public:
    TKvDatasetNotifyEvents() = default;
};

struct TKvScriptEvent {
    std::string Name;
    TKvEventKind Kind;
};
// The events a script may set on TKvDatasetNotifyEvents, in registration order
// ("OnBeforClose" keeps the spelling scripts use; every kind has its event).
const std::vector<TKvScriptEvent>& KvDatasetScriptEvents();
