// The log messages of the GUI kit and the kit's log. Nothing is written while
// no log is set (the library sets none; a program or a test may).
#pragma once

#include "SysUtils.h"

#include <cstdint>
#include <string>

class TkelLog;
class TkelMessage;

// Code 0: error "Windows Function Error" (error code, function name, system
// text); code 10: warning "Caption Abbreviated" (caption, component name,
// class name); any other code: error 999998 "No such message" from
// "GetMessage()". Source is the caller's "Class.Method()". The caller frees
// the message.
TkelMessage* CreateGuiMessage(int32_t Code, const std::string& Source, std::initializer_list<rtl::FormatArg> Args);

// The kit's log (not owned); nil when none.
TkelLog* GuiLog();
void SetGuiLog(TkelLog* Log);
// Writes the message of Code to the kit's log, when one is set.
void LogGuiMessage(int32_t Code, const std::string& Source, std::initializer_list<rtl::FormatArg> Args);
