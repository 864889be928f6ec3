// The numbered messages of the internationalisation library: scanner and
// database diagnostics, database load reports, translator errors and traces.
//
// The function lives in a namespace named after its unit: the serialisation
// library has a GetMessage of its own, and two global functions of one name in
// two shared libraries would silently resolve to one of them.
#pragma once

#include "SysUtils.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class TkelMessage;

// The arguments of a message, in the order of its template's placeholders.
using TkelMessageArgs = std::initializer_list<rtl::FormatArg>;

namespace kelI18nMessages {

// The message of Code, typed by its kind, with the origin Caller + "()" and its
// text formatted with Args; the caller owns it. An unknown Code gives the error
// 999998 "Message %.6d not found, not able to service caller %s.".
TkelMessage* GetMessage(int32_t Code, const std::string& Caller, TkelMessageArgs Args = {});

}  // namespace kelI18nMessages
