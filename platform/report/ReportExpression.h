// The report engine's expression language. Report texts carry expressions in
// square brackets, bands carry group conditions and detail filters, and report
// variables are expression texts; all of them are parsed once into a tree and
// evaluated against a scope that knows the names and functions of the report.
//
// Values are db::Variant (null, integer, float, Boolean, text, Currency,
// date-time). The language:
//   literals       123  1.5  2e3  'text' ('' is a quote)  True  False  Null
//   names          Variable  Page#  TotalPages#  Line#  Date  Time
//                  DataSet.FIELD  DataSet."Field with spaces"
//   calls          Name(arg, ...): registered report functions first, then the
//                  built-ins IIF (evaluates only the branch it returns),
//                  FormatFloat, FormatDateTime, DateToStr, IntToStr, FloatToStr,
//                  Copy, Length, Trim, UpperCase, LowerCase. A one-part name
//                  that is nothing else calls the function of that name
//                  without arguments ("GetCopyRight" is "GetCopyRight()").
//                  An argument that the function declares var and that is
//                  written as a bare name passes the variable of that name,
//                  which receives what the function writes into it.
//   operators      from weakest to strongest binding:
//                  or;  and;  not;  = <> < <= > >=;  + -;  * / div mod;  unary -
//                  "+" joins texts when either side is text (null joins as '').
// Names and keywords are compared without regard to case. Arithmetic on a null
// gives null; integer arithmetic that would overflow continues in floating
// point; "/" always divides in floating point; division by zero is an error.
// A tree taller than 1000 nodes is refused when it is parsed, and evaluations
// nested deeper than that (across expressions: variables read inside
// variables) raise EReportError.
#pragma once

#include "DbCommon.h"
#include "Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Every error of the report engine: definitions, expressions, data, output.
RTL_DECLARE_EXCEPTION(EReportError, rtl::Exception)

// What an expression can read and call while it is evaluated.
class IExpressionScope {
public:
    virtual ~IExpressionScope() = default;
    // The value of a name: one part ("PerPeriod", "Page#") or two
    // ("Employees", "NAME"). False for a one-part name the scope does not
    // know (it may still name a function); raises EReportError for a
    // two-part name it cannot read.
    virtual bool NameValue(const std::vector<std::string>& Parts, db::Variant& Value) = 0;
    // Calls the function UpperName when the scope has one and answers true;
    // false sends the call on to the built-ins. Site stands for the call as
    // written: the same at every evaluation of that call of a parsed text,
    // another for every other call. Args may be changed by the function (its
    // var arguments).
    virtual bool CallFunction(const std::string& UpperName, const void* Site, std::vector<db::Variant>& Args,
                              db::Variant& Result) = 0;
    // Whether argument Index (from 0) of the function UpperName is declared
    // var: a bare name written there passes that variable's value, and the
    // value the function leaves in the argument goes to AssignVariable.
    virtual bool IsVarArgument(const std::string& /*UpperName*/, size_t /*Index*/) { return false; }
    // Whether argument Index of the function UpperName names an object (a
    // dataset, a report object): a bare name written there for a var argument
    // that is no variable passes as the object's name.
    virtual bool IsObjectArgument(const std::string& /*UpperName*/, size_t /*Index*/) { return false; }
    // Stores what a function wrote into a var argument written as the bare
    // name Name; a name that is no variable receives nothing.
    virtual void AssignVariable(const std::string& /*Name*/, const db::Variant& /*Value*/) {}
};

struct TExprNode;

// Bounds the work of every expression evaluated on this thread while it lives:
// together they may evaluate Steps nodes (a variable read counts the nodes of
// its own expression), and the one that would go beyond raises EReportError.
// Budgets nest; the inner one rules until it ends. Without one, each outermost
// evaluation may take ten million steps.
class TEvaluationBudget {
public:
    explicit TEvaluationBudget(int64_t Steps);
    ~TEvaluationBudget();
    TEvaluationBudget(const TEvaluationBudget&) = delete;
    TEvaluationBudget& operator=(const TEvaluationBudget&) = delete;
    // Steps taken so far.
    int64_t Used() const;

private:
    int64_t FSavedLeft;
    int64_t FSavedGranted;
    bool FSavedInstalled;
};

class TExpression {
public:
    TExpression();
    ~TExpression();
    TExpression(TExpression&&) noexcept;
    TExpression& operator=(TExpression&&) noexcept;

    // Parses Text; raises EReportError "expression '<text>', column N: ..."
    // for a syntax error.
    static TExpression Parse(std::string_view Text);

    const std::string& Text() const { return FText; }
    bool Empty() const { return !FRoot; }
    // Evaluates the tree; an empty expression gives null. Errors raise
    // EReportError naming the expression.
    db::Variant Evaluate(IExpressionScope& Scope) const;
    // Whether the expression reads the one-part name UpperName anywhere.
    bool UsesName(std::string_view UpperName) const;

private:
    std::string FText;
    std::unique_ptr<TExprNode> FRoot;
};

// Built-in functions outside any expression (used for display formats too).
// The text of a value as a report prints it: null is '', Booleans are
// "True"/"False".
std::string ValueText(const db::Variant& Value);
// Value formatted with Format: numbers through FormatFloat, dates through
// FormatDateTime, anything else as ValueText. An empty Format gives ValueText.
std::string FormatValue(const db::Variant& Value, const std::string& Format);

// A text with [expression] parts: "Total: [Sum.AMOUNT]". "[[" stands for a
// literal "[". Parse raises EReportError for an unclosed bracket or a bad
// expression.
class TTextTemplate {
public:
    static TTextTemplate Parse(std::string_view Text);

    // The text with every expression replaced by its value, each formatted
    // with Format.
    std::string Evaluate(IExpressionScope& Scope, const std::string& Format) const;
    bool UsesName(std::string_view UpperName) const;
    bool HasExpressions() const { return FParts.size() > 1 || (FParts.size() == 1 && FParts[0].IsExpression); }
    const std::string& Source() const { return FSource; }

private:
    struct Part {
        bool IsExpression = false;
        std::string Literal;
        TExpression Expression;
    };
    std::string FSource;
    std::vector<Part> FParts;
};

}  // namespace report
