// The editor's message catalogue: every dialog and log entry that the editor
// raises itself is named by its number here. A caller passes its own name (for
// the log) and the values of the placeholders; the catalogue builds the typed
// user message, translates and formats its title and text, and shows it
// through the user messaging or writes it to the log.
#pragma once

#include "Object.h"
#include "kelI18nMessages.h"
#include "kelUserMessages.h"

#include <cstdint>
#include <string>

class TkelMessage;
class TkelUserMessageInfoSet;

// The code of the message that stands in for a number the catalogue lacks.
constexpr int32_t NoSuchMessageCode = 999998;

class TMessages : public rtl::TObject {
    RTL_DECLARE_CLASS(TMessages)
public:
    // Takes the remembered-answer set of GUserMessaging (which must exist) and
    // registers the messages that offer "never show again", in the order
    // 100123, 100120, 100004, 100109, 100115.
    TMessages();

    // The typed message Number (owned by the caller), untranslated and
    // unformatted, its caller Caller + "()". A number the catalogue lacks
    // gives the "No such message" error (code 999998) that keeps Number and
    // Caller for its text.
    TkelMessage* GetMessage(int32_t Number, const std::string& Caller) const;
    // Translates title and text and formats both with Args (the "No such
    // message" text with its number and caller instead). Raises the format
    // error when Args do not fit the placeholders.
    void FormatMessage(TkelMessage* Message, TkelMessageArgs Args) const;
    // Shows message Number; answers the button of a question, mbtnOK otherwise.
    TkelButton ShowMessage(int32_t Number, const std::string& Caller, TkelMessageArgs Args = {}) const;
    // Writes message Number to GLog; nothing without a log.
    void LogMessage(int32_t Number, const std::string& Caller, TkelMessageArgs Args = {}) const;
    // Writes Text as a debug message to GLog; nothing without a log.
    void LogMessage(const std::string& Text) const;

    // The untranslated catalogue text of Number (the "No such message" text
    // for an unknown number).
    std::string CatalogueText(int32_t Number, const std::string& Caller) const;

    TkelUserMessageInfoSet* UserMessageInfos() const { return FUserMessageInfos; }

private:
    TkelUserMessageInfoSet* FUserMessageInfos;  // not owned
};

// The translation of Text through GTranslator; Text itself without one.
std::string Tr(const std::string& Text);
