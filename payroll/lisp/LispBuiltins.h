// The built-in keywords of the payroll rule language and their registration.
#pragma once

#include "LispKeyword.h"

#include <string>

// Help texts of a keyword; nil: the base keyword's texts.
struct TKeyWordHelp {
    const char* Parameters;
    const char* Result;
    const char* Description;
};

// A keyword whose work is a plain function. A resolving keyword first replaces
// every string argument that names a variable by the variable's value.
class TBuiltinKeyWord : public TKeyWord {
    RTL_DECLARE_CLASS(TBuiltinKeyWord)
public:
    using THandler = TParam* (*)(TParamList& Arguments, TLispEnvironment& Env);
    using THelp = TKeyWordHelp;

    TBuiltinKeyWord(const std::string& Name, int32_t Kind, THandler Handler, bool Traced, bool Resolving,
                    THelp Help = {nullptr, nullptr, nullptr});

    bool Resolving() const { return FResolving; }
    TParam* Execute(TParamList& Arguments, TLispEnvironment& Env) override;
    std::string ParameterHelp() const override;
    std::string ResultHelp() const override;
    std::string Description() const override;

private:
    THandler FHandler;
    bool FResolving;
    THelp FHelp;
};

// Fill the keyword table: 57 core keywords, 12 database keywords and 3
// variable-definition keywords.
void RegisterCoreKeywords();
void RegisterDbKeywords();
void RegisterVarDefKeywords();

// Shared by the keyword groups: the next argument (resolved when Env is given).
rtl::Owned<TParam> TakeArgument(TParamList& Arguments);
// The type name of an argument that may be missing.
std::string TypeNameOf(const TParam* Value);
