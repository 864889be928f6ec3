// The numbered messages of the wage engine.
#pragma once

#include "SysUtils.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// The English texts by code.
class TWageMessageTexts {
public:
    // The text of Code; false (Text untouched) for a code without one.
    static bool Find(int32_t Code, std::string& Text);
    // Whether the text of Code goes through the translator (all but 3001 and 3002,
    // the method trace).
    static bool Translated(int32_t Code);
};

class TWageMessages {
public:
    // The message of Code, translated by the translator of the English messages
    // module (or the default translator), then formatted with Args. A code
    // without a text gives "Message %.6d not found, not able to service caller.".
    // When translating or formatting fails, the failure is logged under the
    // WageCalculation module (when it has a log) and Text says that the message
    // could not be made: it never keeps an earlier text.
    static void GetMessage(int32_t Code, std::initializer_list<rtl::FormatArg> Args, std::string& Text);
};
