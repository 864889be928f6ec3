// The numbered messages of the serialisation library: class registry reports,
// writer and reader traces and problems, XML loading errors. The library never
// shows them; its writers, readers and registry hand them to their log.
//
// The function lives in a namespace named after its unit: the internationalisation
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

namespace kelSerializeMessages {

// The message of Code, of its row's kind, with the origin Caller + "()", the
// row's title as caption and its template formatted with Args; the caller owns
// it. An unknown Code gives the error 999998 "Message '%.6d' not found, not
// able to service caller '%s'." from the origin "GetMessage()".
TkelMessage* GetMessage(int32_t Code, const std::string& Caller, TkelMessageArgs Args = {});

// The debug traces of the writers and readers: without a log there is nothing
// to do for them. Every other code is built even without a log, to learn
// whether it is of the error kind.
constexpr bool IsTraceCode(int32_t Code)
{
    return Code < 1330 || (Code >= 3001 && Code < 3500) || (Code >= 3900 && Code < 4000);
}

}  // namespace kelSerializeMessages
