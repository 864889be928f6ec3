// The expression language: a table of texts and their values, errors with
// their place, and text templates.
#include "ReportExpression.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using report::EReportError;
using report::TExpression;

// A test scope with fixed values, looked up without regard to case by joining the parts with dots
// and upper-casing them. An unknown one-part name answers false, which evaluation turns into
// "unknown name" (see 'Missing' below). An unknown qualified name raises at once.
class Scope : public report::IExpressionScope {
public:
    std::map<std::string, db::Variant> Names{{"A", int64_t{7}},      {"NAME", "Jürgen"}, {"EMP.SALARY", 1500.5},
                                             {"EMP.LAST NAME", "Ødegård"}, {"NOTHING", db::Variant()},
                                             {"FLAG", true}};
    int Calls = 0;

    bool NameValue(const std::vector<std::string>& Parts, db::Variant& Value) override
    {
        std::string key = Parts[0];
        for (size_t i = 1; i < Parts.size(); ++i)
            key += "." + Parts[i];
        // Upper-casing works byte by byte, so only ASCII letters change: Emp."Last Name" becomes
        // the key "EMP.LAST NAME".
        for (auto& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto it = Names.find(key);
        if (it == Names.end()) {
            if (Parts.size() > 1)
                throw EReportError("unknown name '" + key + "'");
            return false;
        }
        Value = it->second;
        return true;
    }

    // Answers only TWICE; any other name gets false, which the expression reports as an unknown
    // function (see 'Nope(1)').
    bool CallFunction(const std::string& UpperName, const void*, std::vector<db::Variant>& Args,
                      db::Variant& Result) override
    {
        if (UpperName != "TWICE")
            return false;
        ++Calls;
        Result = Args.at(0).AsInt64() * 2;
        return true;
    }
};

// Tags each kind so the table tells 7 apart from 7.0 and from '7'; texts go through ValueText.
std::string Show(const db::Variant& V)
{
    if (V.IsNull())
        return "null";
    switch (V.Kind()) {
    case db::TVarKind::Integer: return "i:" + V.AsString();
    case db::TVarKind::Float: return "f:" + V.AsString();
    case db::TVarKind::Boolean: return V.AsBoolean() ? "true" : "false";
    default: return "s:" + report::ValueText(V);
    }
}

TEST(ReportExpression, EvaluatesTheTable)
{
    // Notable rows: mod takes the sign of the dividend (-7 mod 3 = -1). An integer overflow turns
    // into a float. IIF evaluates only the chosen branch, so 1 div 0 never raises. Null spreads
    // through arithmetic, yet appending it to a text leaves the text unchanged. Copy and Length
    // count characters, not UTF-8 bytes.
    struct Case {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"1 + 2 * 3", "i:7"},
        {"(1 + 2) * 3", "i:9"},
        {"7 div 2", "i:3"},
        {"-7 mod 3", "i:-1"},
        {"7 / 2", "f:3.5"},
        {"2e3", "f:2000"},
        {"-A + 1", "i:-6"},
        {"9223372036854775807 + 1", "f:9.22337203685478E18"},
        {"'a''b' + 'c'", "s:a'bc"},
        {"'n=' + A", "s:n=7"},
        {"Name + '!'", "s:Jürgen!"},
        {"Emp.\"Last Name\"", "s:Ødegård"},
        {"emp.salary * 2", "f:3001"},
        {"1 < 2", "true"},
        {"2 <= 1", "false"},
        {"'abc' < 'abd'", "true"},
        {"1 = 1.0", "true"},
        {"1 <> 2 and not (3 > 4)", "true"},
        {"1 = 2 or A = 7", "true"},
        {"not Flag", "false"},
        {"Nothing + 1", "null"},
        {"Nothing = Null", "true"},
        {"Nothing = 0", "false"},
        {"'x' + Nothing", "s:x"},
        {"IIF(A > 5, 'big', 1 div 0)", "s:big"},
        {"Twice(A) + 1", "i:15"},
        {"FormatFloat('0.00', 2.5)", "s:2.50"},
        {"IntToStr(42)", "s:42"},
        {"Copy('Ødegård', 2, 3)", "s:deg"},
        {"Copy('Ødegård', 1, 1)", "s:Ø"},
        {"Length('Ødegård')", "i:7"},
        {"UpperCase('äbc')", "s:ÄBC"},
        {"Trim('  x ')", "s:x"},
        {"true and FALSE", "false"},
        {"", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // A fresh scope for each case keeps the results independent of one another.
        Scope scope;
        EXPECT_EQ(Show(TExpression::Parse(c.Text).Evaluate(scope)), c.Expected);
    }
}

// Columns count from 1. An error at the end names the column just past the last character: "1 +"
// gives column 4.
TEST(ReportExpression, SyntaxErrorsNameTheColumn)
{
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"1 +", "expression '1 +', column 4: value expected at the end"},
        {"(1 + 2", "expression '(1 + 2', column 7: ')' expected"},
        {"'open", "expression ''open', column 1: text not closed"},
        {"1 2", "expression '1 2', column 3: unexpected '2'"},
        {"Emp.", "expression 'Emp.', column 5: field name expected after '.'"},
        {"F(1 2)", "expression 'F(1 2)', column 5: ')' or ',' expected"},
        {"99999999999999999999e999", "expression '99999999999999999999e999', column 1: number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            TExpression::Parse(c.Text);
            // Reached only when Parse accepts the text, so a missing error fails the case rather
            // than passing silently.
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

// Evaluation errors quote the whole expression and name no column.
TEST(ReportExpression, EvaluationErrorsNameTheExpression)
{
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"1 div 0", "expression '1 div 0': division by zero"},
        {"1 / 0", "expression '1 / 0': division by zero"},
        {"'a' < 1", "expression ''a' < 1': cannot compare text with a number"},
        {"'a' * 2", "expression ''a' * 2': operator * needs numbers"},
        {"Missing", "expression 'Missing': unknown name 'Missing'"},
        {"Nope(1)", "expression 'Nope(1)': unknown function NOPE"},
        {"Copy('a')", "expression 'Copy('a')': COPY expects 3 arguments, found 1"},
        {"IIF(Name, 1, 2)", "expression 'IIF(Name, 1, 2)': a Boolean expected, found text 'Jürgen'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Scope scope;
        try {
            TExpression::Parse(c.Text).Evaluate(scope);
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

// 5000 brackets or 5000 negations must raise EReportError, not exhaust the stack; 60 brackets
// still evaluate.
TEST(ReportExpression, DeepNestingIsRefusedNotOverflowed)
{
    std::string deep(5000, '(');
    EXPECT_THROW(TExpression::Parse(deep + "1" + std::string(5000, ')')), EReportError);
    std::string nots;
    for (int i = 0; i < 5000; ++i)
        nots += "not ";
    EXPECT_THROW(TExpression::Parse(nots + "True"), EReportError);
    // Nesting of ordinary depth works.
    Scope scope;
    EXPECT_EQ(Show(TExpression::Parse(std::string(60, '(') + "1" + std::string(60, ')')).Evaluate(scope)), "i:1");
}

// Chains without brackets make trees as tall as they are long: refused when
// parsed, before anything recurses over them.
TEST(ReportExpression, LongChainsAreRefusedNotOverflowed)
{
    // chain("1", " + ", 3) gives "1 + 1 + 1": First, then Joint and First once more for each
    // further term.
    auto chain = [](const std::string& First, const std::string& Joint, int Terms) {
        std::string text = First;
        for (int i = 1; i < Terms; ++i)
            text += Joint + First;
        return text;
    };
    // Every case must fail at parse time with "nested too deeply": the flat chains of 300000 terms
    // as well as 5000 nested calls.
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"sum", chain("1", " + ", 300000)},
        {"product", chain("A", "*", 300000)},
        {"or", chain("Flag", " or ", 300000)},
        {"negations", std::string(300000, '-') + "1"},
        {"calls", chain("Twice(", "", 5000) + "1" + std::string(5000, ')')},
    };
    for (const auto& c : cases) {
        try {
            TExpression::Parse(c.Text);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EReportError& e) {
            EXPECT_NE(e.Message().find("nested too deeply"), std::string::npos) << c.Name << ": " << e.Message().substr(0, 200);
        }
    }
    // A long sum of ordinary length works.
    Scope scope;
    // 900 terms are accepted and sum to 900, so the depth limit lies above an ordinary chain.
    EXPECT_EQ(Show(TExpression::Parse(chain("1", " + ", 900)).Evaluate(scope)), "i:900");
}

// Evaluations nest across expressions (a name whose value is evaluated by
// another expression), and a budget bounds their steps.
TEST(ReportExpression, NestingAcrossExpressionsAndWorkAreBounded)
{
    // Each name is another expression that reads the next name twice.
    class Chain : public Scope {
    public:
        // Link n is the expression that the name V<n> evaluates; a name past the last link reads
        // 1.
        std::vector<TExpression> Links;
        bool NameValue(const std::vector<std::string>& Parts, db::Variant& Value) override
        {
            // Drops the leading V and reads the rest as the link's index.
            const size_t next = std::stoul(Parts[0].substr(1));
            Value = next < Links.size() ? Links[next].Evaluate(*this) : db::Variant(int64_t{1});
            return true;
        }
    };
    // 30000 links, each reading the next: evaluation nests 30000 deep across expressions and must
    // be refused as nested too deeply.
    Chain deep;
    for (int i = 0; i < 30000; ++i)
        deep.Links.push_back(TExpression::Parse("V" + std::to_string(i + 1) + " + 1"));
    try {
        deep.Links[0].Evaluate(deep);
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_NE(e.Message().find("nested too deeply"), std::string::npos) << e.Message().substr(0, 200);
    }

    // Each link reads the next link twice, so link i is worth 2^(60-i). Link 0 would take about
    // 2^60 steps without a budget.
    Chain wide;
    for (int i = 0; i < 60; ++i)
        wide.Links.push_back(TExpression::Parse("V" + std::to_string(i + 1) + " + V" + std::to_string(i + 1)));
    {
        // The budget lives for this block and bounds the evaluations inside it. When it runs out,
        // Used reports exactly the limit.
        report::TEvaluationBudget budget(100000);
        try {
            wide.Links[0].Evaluate(wide);
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            EXPECT_NE(e.Message().find("more than 100000 evaluation steps"), std::string::npos) << e.Message().substr(0, 200);
        }
        EXPECT_EQ(budget.Used(), 100000);
    }
    // Within the budget the value is right: 2^10 ones summed.
    report::TEvaluationBudget budget(100000);
    EXPECT_EQ(Show(wide.Links[50].Evaluate(wide)), "i:1024");
}

TEST(ReportExpression, UsesNameFindsOnePartNames)
{
    // Only a one-part name counts as used; a quoted text and the field of a dataset do not.
    EXPECT_TRUE(TExpression::Parse("IIF(Page# = TotalPages#, 'last', '')").UsesName("TOTALPAGES#"));
    EXPECT_FALSE(TExpression::Parse("'TotalPages#'").UsesName("TOTALPAGES#"));
    EXPECT_FALSE(TExpression::Parse("Emp.TotalPages#").UsesName("TOTALPAGES#"));
}

TEST(ReportTextTemplate, ReplacesBracketedParts)
{
    Scope scope;
    // "[[" writes a literal '['. A ']' inside a quoted text does not close the part, so ['a]b']
    // yields a]b.
    auto text = report::TTextTemplate::Parse("Dear [Name], [[not an expression] total [Emp.Salary] ['a]b']");
    EXPECT_EQ(text.Evaluate(scope, ""), "Dear Jürgen, [not an expression] total 1500.5 a]b");
    // The format applies to the value of a bracketed part: 1500.5 with "#,##0.00" becomes
    // "1,500.50".
    EXPECT_EQ(report::TTextTemplate::Parse("[Emp.Salary]").Evaluate(scope, "#,##0.00"), "1,500.50");
    EXPECT_FALSE(report::TTextTemplate::Parse("plain").HasExpressions());
    try {
        report::TTextTemplate::Parse("Sum [1 + ");
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        // The column is that of the unclosed '[', counted from 1: "Sum [" puts it at 5.
        EXPECT_EQ(e.Message(), "text 'Sum [1 + ': '[' at column 5 is not closed");
    }
}

}  // namespace
