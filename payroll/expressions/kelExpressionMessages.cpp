/*
 * Turns a numbered expression message into a kind, caption and format text through a table sorted
 * by code, and builds either a message object or only its filled text. FindRow looks up the row,
 * and Template gives its format; for codes 1 and 2 it builds the format from the shared precision
 * each time. NewMessage picks the message class from the row's kind. ReportExpressionMessage sends
 * the message to a log when there is one, and otherwise returns only the text. An unknown code
 * gives a "not found" text in place of a failure.
 */
#include "kelExpressionMessages.h"

#include "kelLog.h"
#include "kelMessage.h"

#include <algorithm>
#include <iterator>

namespace {

enum TMessageKind : uint8_t { mkDebug, mkWarning, mkError };

struct TMessageRow {
    int32_t code;
    TMessageKind kind;
    const char* caption;
    const char* text;  // nullptr: built at call time with the message precision
};

// Sorted by code. 992002 and 992004 belong to the table; no layer raises them.
const TMessageRow kMessages[] = {
    {1, mkDebug, "Expression evaluated", nullptr},
    {2, mkDebug, "Expression evaluated", nullptr},
    {3, mkError, "Expression evaluated", "A division by zero was encountered when evaluating expression '%s'."},
    {100001, mkWarning, "Expression evaluation warning",
     "None of the guards of the conditional expression in '%s' evaluated to True, resulting in a Nil value."},
    {100002, mkWarning, "Expression evaluation warning", "The expression '%s' evaluated to Nil."},
    {991001, mkError, "Scanner error", "Error in expression '%s(%d)', comment not terminated."},
    {992001, mkError, "Expression parse error", "Syntax error in expression '%s(%d)': '%s' expected, but '%s' found."},
    {992002, mkError, "Parser error", "Error in expression '%s(%d): %s': Identifier expected."},
    {992003, mkError, "Invalid expression reference",
     "The referenced expression '%s' was found in the context of '%s' but is not a valid TkelExpression instance."},
    {992004, mkError, "Invalid expression type", "The expression '%s: %s' has an invalid type."},
    {992010, mkError, "Invalid expression value",
     "The value of the current expression '%s' equals NaN preventing a proper to be performed with it."},
    {992020, mkError, "Invalid operand type",
     "The '%s' operator expects a %s operand, but '%s' is a %s operand in expression '%s'."},
    {992027, mkError, "Expression reference not found",
     "The referenced expression '%s' was not found in the context of '%s'."},
    {992029, mkError, "Circular reference encountered", "A circular reference to expression '%s' was encountered."},
};

// The code that GetMessage gives its own error when a code has no row in the table.
constexpr int32_t kNoSuchMessage = 999998;

// Shared by every caller and clamped only in Template, so GetExpressionPrecision returns exactly
// what was set, even a negative number.
int32_t precision = 2;

const TMessageRow* FindRow(int32_t Code)
{
    // lower_bound needs the rows in ascending code order, so a row added out of order may never be
    // found. For example, Code 5 lands on row 100001, the codes differ, and the result is nullptr.
    auto row = std::lower_bound(std::begin(kMessages), std::end(kMessages), Code,
                                [](const TMessageRow& r, int32_t c) { return r.code < c; });
    if (row == std::end(kMessages) || row->code != Code)
        return nullptr;
    return row;
}

// The template of a row; codes 1 and 2 carry the current precision.
std::string Template(const TMessageRow& Row)
{
    if (Row.text)
        return Row.text;
    // Format takes 0 to 18 decimals; a negative evaluator setting shows none.
    std::string text = "Expression '%s' evaluated to %." + rtl::IntToStr(std::clamp(precision, 0, 18));
    // With precision 3, code 1 gives "Expression '%s' evaluated to %.3f (%s)" and code 2 adds "
    // using the cache."; a precision of 25 gives %.18f.
    return text + (Row.code == 1 ? "f (%s)" : "f (%s) using the cache.");
}

TkelMessage* NewMessage(TMessageKind Kind, std::string Origin, int32_t Code, std::string Text, std::string Caption)
{
    switch (Kind) {
    case mkDebug: return rtl::New<TkelDGMessage>(std::move(Origin), Code, std::move(Text), std::move(Caption));
    case mkWarning: return rtl::New<TkelWAMessage>(std::move(Origin), Code, std::move(Text), std::move(Caption));
    case mkError: return rtl::New<TkelERMessage>(std::move(Origin), Code, std::move(Text), std::move(Caption));
    }
    return nullptr;
}

}  // namespace

namespace kelExpressionMessages {

TkelMessage* GetMessage(int32_t Code, const std::string& Caller, TkelExpressionMessageArgs Args)
{
    // For an unknown code this origin appears only inside the text, because the message itself
    // comes from "GetMessage()".
    std::string origin = Caller + "()";
    const TMessageRow* row = FindRow(Code);
    if (!row)
        return NewMessage(mkError, "GetMessage()", kNoSuchMessage,
                          rtl::Format("Message '%.6d' not found, not able to service caller '%s'.", {Code, origin}),
                          "No such message");
    return NewMessage(row->kind, std::move(origin), Code, rtl::Format(Template(*row), Args), row->caption);
}

}  // namespace kelExpressionMessages

std::string GetExpressionMessageText(int32_t Code, TkelExpressionMessageArgs Args)
{
    const TMessageRow* row = FindRow(Code);
    if (!row)
        return rtl::Format("Message '%.6d' not found.", {Code});
    return rtl::Format(Template(*row), Args);
}

void SetExpressionPrecision(int32_t Decimals)
{
    precision = Decimals;
}

int32_t GetExpressionPrecision()
{
    return precision;
}

void ReportExpressionMessage(TkelLog* Log, int32_t Code, const std::string& ClassName, std::string& Text,
                             TkelExpressionMessageArgs Args, const std::string& Routine)
{
    // Without a log no message object is built; only the text is formatted.
    if (!Log) {
        Text = GetExpressionMessageText(Code, Args);
        return;
    }
    // The caller becomes for example "TDivideNode.CalculateValue", which GetMessage turns into the
    // origin "TDivideNode.CalculateValue()".
    TkelMessage* message = kelExpressionMessages::GetMessage(Code, ClassName + "." + Routine, Args);
    // The text is copied before the message is handed to LogAndFree.
    Text = message->Text();
    LogAndFree(Log, message);
}
