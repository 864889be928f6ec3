// Test support for the rule language: captures what the language writes to the
// status window and the information messages it shows, and runs keywords.
#pragma once

#include "LispKeyword.h"
#include "LispValues.h"
#include "MessageSeam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Collects status lines and information messages while it lives; the errors
// written through LispError are the status lines without their leading CR LF.
class TLispCapture {
public:
    TLispCapture()
        : FMessages([this](rtl::TMsgDlgType, const std::string& Text) { Messages.push_back(Text); })
    {
        FPrevious = SetLispStatusSink([this](const std::string& Line) { Lines.push_back(Line); });
    }
    ~TLispCapture() { SetLispStatusSink(std::move(FPrevious)); }
    TLispCapture(const TLispCapture&) = delete;
    TLispCapture& operator=(const TLispCapture&) = delete;

    // The errors written, one per LispError call (stacks not set).
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const std::string& line : Lines)
            errors.push_back(line.rfind("\r\n", 0) == 0 ? line.substr(2) : line);
        return errors;
    }

    std::vector<std::string> Lines;
    std::vector<std::string> Messages;

private:
    rtl::TMessageHandlerScope FMessages;
    TLispLineSink FPrevious;
};

// An environment with one scope that it owns.
class TLispTestEnvironment {
public:
    TLispTestEnvironment() : Env({&Scope}) {}
    TVar_Col Scope;
    TLispEnvironment Env;
};

// Runs the keyword Name on Arguments (taken over) and answers its result.
inline rtl::Owned<TParam> RunKeyword(const std::string& Name, std::vector<TParam*> Arguments,
                                     TLispEnvironment& Env)
{
    TParamList args;
    for (TParam* p : Arguments)
        args.Add(p);
    TKeyWord* keyword = LispKeywords().Find(Name);
    if (!keyword) {
        ADD_FAILURE() << "no keyword " << Name;
        return rtl::Owned<TParam>();
    }
    return rtl::Owned<TParam>(keyword->Execute(args, Env));
}

inline TParam* Num(double V)
{
    return TParam::NewNumber(V);
}

inline TParam* Str(const std::string& V)
{
    return TParam::NewString(V);
}

inline TParam* Bool(bool V)
{
    return TParam::NewBoolean(V);
}
