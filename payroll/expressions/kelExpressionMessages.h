// The numbered messages of the expression language and the one reporting step
// every layer of it uses (scanner, parser, parse tree, states).
//
// Codes 1 and 2 show the evaluated value with the message precision: a
// process-wide number of decimals, 2 at start-up, that the evaluator sets to its
// own number of decimals.
#pragma once

#include "SysUtils.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class TkelLog;
class TkelMessage;

using TkelExpressionMessageArgs = std::initializer_list<rtl::FormatArg>;

namespace kelExpressionMessages {

// The message of Code (kind, caption and text from the table, the text filled
// with Args) with the origin Caller + "()"; the caller owns it. An unknown code
// gives the error 999998 "Message '%.6d' not found, not able to service caller
// '%s'." from the origin "GetMessage()".
TkelMessage* GetMessage(int32_t Code, const std::string& Caller, TkelExpressionMessageArgs Args = {});

}  // namespace kelExpressionMessages

// The text of Code filled with Args, without building a message; "Message
// '%.6d' not found." for an unknown code.
std::string GetExpressionMessageText(int32_t Code, TkelExpressionMessageArgs Args = {});

// The number of decimals the messages of codes 1 and 2 show the value with.
void SetExpressionPrecision(int32_t Decimals);
int32_t GetExpressionPrecision();

// With a log: the message of Code from ClassName.Routine goes to the log and Text
// becomes its text. Without one: Text is the message text. The exception that
// usually follows carries Text.
void ReportExpressionMessage(TkelLog* Log, int32_t Code, const std::string& ClassName, std::string& Text,
                             TkelExpressionMessageArgs Args, const std::string& Routine);
