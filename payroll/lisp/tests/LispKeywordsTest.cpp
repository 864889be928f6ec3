/*
 * Table-driven tests of the Lisp built-in keywords. Each case runs a keyword through RunKeyword
 * with newly built arguments in a new test environment. It compares a short text of the result,
 * and the error texts captured during the call, with the expected ones. Further tests cover the
 * keyword table, output and input through the host's hooks, and tracing. They also cover error
 * logging with its stacks and fallbacks, variable definitions, the selection registry without the
 * forms, and the scanner's token categories. Hooks and sinks are global, so a test that sets one
 * puts it back before it ends.
 */
#include "Exceptions.h"
#include "KvWindows.h"
#include "LispBuiltins.h"
#include "LispScanner.h"
#include "LispSelection.h"
#include "tests/LispTestSupport.h"

#include <gtest/gtest.h>

using rtl::Owned;

namespace {

// The result as a short text for the tables: "nil", "err", "N:<AsText>",
// "B:T"/"B:F", "S:<text>", "L:<count>".
std::string Show(const TParam* P)
{
    // A null result, as from keywords that give no value, shows as "nil".
    if (!P)
        return "nil";
    switch (P->TypeCode()) {
    case ptError: return "err";
    // Numbers use AsText, which the tables expect with two decimals; for example 7 shows as
    // "N:7.00".
    case ptNumber: return "N:" + P->AsText();
    case ptBoolean: return std::string("B:") + (P->AsBoolean() ? "T" : "F");
    case ptList: return "L:" + std::to_string(P->AsList().Count());
    // A value of any other type that is not a string shows by its numeric type code, so an
    // unexpected type still gives a readable failure.
    default: return P->IsString() ? "S:" + P->AsString() : "type " + std::to_string(P->TypeCode());
    }
}

// One row of a table: the keyword, a maker for its arguments, the expected result text, and the
// exact error texts in order.
struct KeywordCase {
    const char* Name;
    // A plain function, not a stored vector, so that each run builds new argument values that no
    // earlier run has touched.
    std::vector<TParam*> (*Arguments)();
    const char* Result;
    std::vector<std::string> Errors;
};

// Lets the lambdas in the tables, which capture nothing, nest lists as arguments.
TParam* ListOf(std::vector<TParam*> Items)
{
    auto* list = new TParam(ptList);
    for (TParam* p : Items)
        list->AsList().Add(p);
    return list;
}

void RunTable(const std::vector<KeywordCase>& Cases)
{
    for (const KeywordCase& c : Cases) {
        // The capture and the environment are made for each case, so the errors and variables of
        // one case never reach the next.
        TLispCapture capture;
        TLispTestEnvironment t;
        Owned<TParam> result = RunKeyword(c.Name, c.Arguments(), t.Env);
        // The keyword name is printed with a failure because a table holds many rows of the same
        // keyword.
        EXPECT_EQ(Show(result.Get()), c.Result) << c.Name;
        EXPECT_EQ(capture.Errors(), c.Errors) << c.Name;
    }
}

}  // namespace

TEST(LispKeywords, TableHoldsAllBuiltins)
{
    // 72 is the number of keywords that the library's start-up registers, so adding or removing a
    // built-in changes it.
    EXPECT_EQ(LispKeywords().Count(), 72);
    EXPECT_EQ(LispKeywords().Find("SET")->Kind(), kwSet);
    EXPECT_EQ(LispKeywords().Find("IF")->Kind(), kwIf);
    EXPECT_EQ(LispKeywords().Find("WHILE")->Kind(), kwWhile);
    EXPECT_EQ(LispKeywords().Find("CASEINC")->Kind(), kwCaseInc);
    EXPECT_EQ(LispKeywords().Find("EXIST")->Kind(), kwExist);
    EXPECT_EQ(LispKeywords().Find("ABS")->ParameterHelp(), "p1 = getal");
    EXPECT_EQ(LispKeywords().Find("ABS")->ResultHelp(), "absolute waarde p1");
    // ABS has parameter and result help but an empty description.
    EXPECT_EQ(LispKeywords().Find("ABS")->Description(), "");
    EXPECT_EQ(LispKeywords().Find("SHOW")->Description(), "Laat windows messagebox op met p1 als bericht");
    EXPECT_EQ(LispKeywords().Find("PROGN")->Description(), "Hier moet een uitleg komen te staan");
    // A second keyword of a known name is not entered.
    EXPECT_FALSE(LispKeywords().Add(new TKeyWord("SET", kwFunction)));
    EXPECT_EQ(LispKeywords().Find("SET")->Kind(), kwSet);
}

TEST(LispKeywords, Arithmetic)
{
    // A non-number argument is skipped with an error naming its position and type, and the rest
    // still compute: 1 + "x" + true gives 1. An empty + gives 0 and an empty * gives 1. / divides
    // the first number by each one after it and skips zero divisors, so 7 / 0 / 2 gives 3.5. DIV
    // truncates toward zero, so -7 DIV 2 gives -3. DIV or MOD by zero gives 1 with an error. -7
    // MOD 4 is the fraction of -1.75, which is -0.75.
    RunTable({
        {"+", [] { return std::vector<TParam*>{}; }, "N:0.00", {}},
        {"+", [] { return std::vector<TParam*>{Num(1), Num(2.5), Num(-4)}; }, "N:-0.50", {}},
        {"+", [] { return std::vector<TParam*>{Num(1), Str("x"), Bool(true)}; }, "N:1.00",
         {"Optellen : geen real2 String", "Optellen : geen real3 Boolean"}},
        {"-", [] { return std::vector<TParam*>{Num(10), Num(3), Num(2)}; }, "N:5.00", {}},
        {"-", [] { return std::vector<TParam*>{Str("a"), Num(3)}; }, "N:0.00", {"Aftrekken : geen realString"}},
        {"-", [] { return std::vector<TParam*>{Num(10), Bool(false)}; }, "N:10.00",
         {"Aftrekken : geen real ,paramnum 2 Boolean"}},
        {"*", [] { return std::vector<TParam*>{}; }, "N:1.00", {}},
        {"*", [] { return std::vector<TParam*>{Num(2), Num(3.5)}; }, "N:7.00", {}},
        {"*", [] { return std::vector<TParam*>{Num(2), Str("q")}; }, "N:2.00",
         {"Vermenigvuldigen : geen real ,paramnum 2 String"}},
        {"/", [] { return std::vector<TParam*>{Num(100), Num(4), Num(5)}; }, "N:5.00", {}},
        {"/", [] { return std::vector<TParam*>{Num(7), Num(0), Num(2)}; }, "N:3.50", {"Delen door : is nul "}},
        {"/", [] { return std::vector<TParam*>{Num(7), Str("2")}; }, "N:7.00", {"Delen door : geen real "}},
        {"DIV", [] { return std::vector<TParam*>{Num(7), Num(2)}; }, "N:3.00", {}},
        {"DIV", [] { return std::vector<TParam*>{Num(-7), Num(2)}; }, "N:-3.00", {}},
        {"DIV", [] { return std::vector<TParam*>{Num(7), Num(0)}; }, "N:1.00", {"Div exception"}},
        {"DIV", [] { return std::vector<TParam*>{Num(7), Str("x")}; }, "N:0.00", {"Divide : geen real"}},
        // MOD is the fraction of the quotient, not a remainder.
        {"MOD", [] { return std::vector<TParam*>{Num(7), Num(2)}; }, "N:0.50", {}},
        {"MOD", [] { return std::vector<TParam*>{Num(10), Num(4)}; }, "N:0.50", {}},
        {"MOD", [] { return std::vector<TParam*>{Num(-7), Num(4)}; }, "N:-0.75", {}},
        {"MOD", [] { return std::vector<TParam*>{Num(6), Num(3)}; }, "N:0.00", {}},
        {"MOD", [] { return std::vector<TParam*>{Num(6), Num(0)}; }, "N:1.00", {"Mod exception"}},
        {"MOD", [] { return std::vector<TParam*>{Bool(true), Num(3)}; }, "N:0.00", {"Modu : geen real"}},
        {"TRUNC", [] { return std::vector<TParam*>{Num(-2.7)}; }, "N:-2.00", {}},
        {"TRUNC", [] { return std::vector<TParam*>{Str("2")}; }, "N:0.00", {"Trunc : geen realString"}},
        {"SQR", [] { return std::vector<TParam*>{Num(-3)}; }, "N:9.00", {}},
        {"SQR", [] { return std::vector<TParam*>{Bool(true)}; }, "N:0.00", {"SQR : geen realBoolean"}},
        {"SQRT", [] { return std::vector<TParam*>{Num(16)}; }, "N:4.00", {}},
        {"SQRT", [] { return std::vector<TParam*>{Num(-1)}; }, "N:0.00", {"SQRT : < als 0"}},
        {"SQRT", [] { return std::vector<TParam*>{Str("4")}; }, "N:0.00", {"SQRT : geen realString"}},
        {"ABS", [] { return std::vector<TParam*>{Num(-5.25)}; }, "N:5.25", {}},
        {"ABS", [] { return std::vector<TParam*>{ListOf({})}; }, "N:0.00", {"Absolute waarde : geen reallijst"}},
        {"NEG", [] { return std::vector<TParam*>{Num(1)}; }, "nil", {}},
    });
}

TEST(LispKeywords, Logic)
{
    // An empty AND is true and an empty OR is false. A non-Boolean counts as false, so true AND
    // "x" is false and 0 OR false is false, each with an error. NOT with two arguments still
    // negates the first and logs the count.
    RunTable({
        {"NOT", [] { return std::vector<TParam*>{Bool(true)}; }, "B:F", {}},
        {"NOT", [] { return std::vector<TParam*>{Num(1)}; }, "B:F", {"NOT: geen booleanGetal"}},
        {"NOT", [] { return std::vector<TParam*>{Bool(true), Bool(false)}; }, "B:F", {"NOT: TO MANY PARAMETERS"}},
        {"AND", [] { return std::vector<TParam*>{}; }, "B:T", {}},
        {"AND", [] { return std::vector<TParam*>{Bool(true), Bool(true)}; }, "B:T", {}},
        {"AND", [] { return std::vector<TParam*>{Bool(true), Bool(false)}; }, "B:F", {}},
        {"AND", [] { return std::vector<TParam*>{Bool(true), Str("x")}; }, "B:F", {"AND : geen booleanString"}},
        {"OR", [] { return std::vector<TParam*>{}; }, "B:F", {}},
        {"OR", [] { return std::vector<TParam*>{Bool(false), Bool(true)}; }, "B:T", {}},
        {"OR", [] { return std::vector<TParam*>{Num(0), Bool(false)}; }, "B:F", {"Or : geen booleanGetal"}},
    });
}

TEST(LispKeywords, Comparisons)
{
    // Arguments of different types compare as false with an error, except for <>, which answers
    // true and logs nothing. Strings compare by case, so "a" = "A" is false, and "B" > "a" is
    // false because uppercase letters come before lowercase ones. Booleans can be equal but have
    // no order: true > false and true >= true are both false. = with a single argument gives
    // false.
    RunTable({
        {"=", [] { return std::vector<TParam*>{Num(2), Num(2)}; }, "B:T", {}},
        {"=", [] { return std::vector<TParam*>{Num(2), Str("2")}; }, "B:F",
         {"= : niet van hetzelfde typeGetal <->String"}},
        {"<>", [] { return std::vector<TParam*>{Num(2), Str("2")}; }, "B:T", {}},
        {"<>", [] { return std::vector<TParam*>{Str("a"), Str("a")}; }, "B:F", {}},
        {"=", [] { return std::vector<TParam*>{Bool(true), Bool(true)}; }, "B:T", {}},
        {"=", [] { return std::vector<TParam*>{Str("a"), Str("A")}; }, "B:F", {}},
        {"=", [] { return std::vector<TParam*>{Num(1)}; }, "B:F", {}},
        {">", [] { return std::vector<TParam*>{Num(3), Num(2)}; }, "B:T", {}},
        {">", [] { return std::vector<TParam*>{Str("b"), Str("a")}; }, "B:T", {}},
        {">", [] { return std::vector<TParam*>{Str("B"), Str("a")}; }, "B:F", {}},
        {">", [] { return std::vector<TParam*>{Bool(true), Bool(false)}; }, "B:F", {}},
        {">", [] { return std::vector<TParam*>{Num(3), Bool(false)}; }, "B:F",
         {"> : niet van hetzelfde typeGetal <->Boolean"}},
        {"<", [] { return std::vector<TParam*>{Num(1), Num(2)}; }, "B:T", {}},
        {"<", [] { return std::vector<TParam*>{Str("x"), Num(2)}; }, "B:F", {"< : niet van hetzelfde typeString <->Getal"}},
        {">=", [] { return std::vector<TParam*>{Num(2), Num(2)}; }, "B:T", {}},
        {">=", [] { return std::vector<TParam*>{Bool(true), Bool(true)}; }, "B:F", {}},
        {">=", [] { return std::vector<TParam*>{Num(2), Str("2")}; }, "B:F",
         {">= : niet van hetzelfde typeGetal <->String"}},
        {"<=", [] { return std::vector<TParam*>{Num(3), Num(2)}; }, "B:F", {}},
        {"<=", [] { return std::vector<TParam*>{Str("a"), Str("a")}; }, "B:T", {}},
        {"<=", [] { return std::vector<TParam*>{Str("a"), Bool(true)}; }, "B:F",
         {"<= : niet van hetzelfde typeString <->Boolean"}},
    });
}

TEST(LispKeywords, Texts)
{
    // ATOF and FTOA answer false on bad input and log nothing. FTOA pads 3.14159 to width 8 with 3
    // decimals. STRDEL takes start, count and text with a start counted from 1, and rounds both
    // numbers: 1.6 and 0.6 become 2 and 1, which deletes "b" from "abc". STRCOPY clips the count
    // to the text, and a start that is not a number returns the whole text. MASK keeps the mask's
    // X and takes the value's character at each other position, stopping when the value runs out.
    // LOL pads on the right and LOR on the left. Both cut from the end, so LOR to 2.6, which
    // rounds to 3, keeps "abc". A length of 0 or less gives one blank.
    RunTable({
        {"ATOF", [] { return std::vector<TParam*>{Str("12.5")}; }, "N:12.50", {}},
        {"ATOF", [] { return std::vector<TParam*>{Str("twelve")}; }, "B:F", {}},
        {"ATOF", [] { return std::vector<TParam*>{Str("1"), Str("2")}; }, "B:F", {}},
        {"FTOA", [] { return std::vector<TParam*>{Num(3.14159), Num(8), Num(3)}; }, "S:   3.142", {}},
        {"FTOA", [] { return std::vector<TParam*>{Str("x"), Num(8), Num(3)}; }, "B:F", {}},
        {"TRIMLEFT", [] { return std::vector<TParam*>{Str("  ab  ")}; }, "S:ab  ", {}},
        {"TRIMRIGHT", [] { return std::vector<TParam*>{Str("  ab  ")}; }, "S:  ab", {}},
        {"TRIMLEFT", [] { return std::vector<TParam*>{Num(1)}; }, "nil", {"Trimleft : Real detected"}},
        {"TRIMRIGHT", [] { return std::vector<TParam*>{Num(1)}; }, "nil", {"TrimRight : Real detected"}},
        {"STRCAT", [] { return std::vector<TParam*>{Str("ab"), Num(1), Str("cd")}; }, "S:abcd",
         {"Strcat : Real detected"}},
        {"STRDEL", [] { return std::vector<TParam*>{Num(2), Num(2), Str("abcdef")}; }, "S:adef", {}},
        {"STRDEL", [] { return std::vector<TParam*>{Num(1.6), Num(0.6), Str("abc")}; }, "S:ac", {}},
        {"STRDEL", [] { return std::vector<TParam*>{Num(3), Num(5), Str("abcd")}; }, "S:abcd",
         {"Kan gedeelte van string niet verwijderen -> string niet lang genoeg"}},
        {"STRCOPY", [] { return std::vector<TParam*>{Str("abcdef"), Num(2), Num(3)}; }, "S:bcd", {}},
        {"STRCOPY", [] { return std::vector<TParam*>{Str("abc"), Num(2), Num(10)}; }, "S:bc", {}},
        {"STRCOPY", [] { return std::vector<TParam*>{Str("abc"), Str("2"), Num(1)}; }, "S:abc", {}},
        {"MASK", [] { return std::vector<TParam*>{Str("XX-X"), Str("1234")}; }, "S:XX3X", {}},
        {"MASK", [] { return std::vector<TParam*>{Str("XX-X-X"), Str("12")}; }, "S:XX", {}},
        {"MASK", [] { return std::vector<TParam*>{Num(1), Str("12")}; }, "nil", {"Exception in mask"}},
        {"LOL", [] { return std::vector<TParam*>{Str("7"), Num(3), Str("0")}; }, "S:700", {}},
        {"LOR", [] { return std::vector<TParam*>{Str("7"), Num(3), Str("0")}; }, "S:007", {}},
        {"LOL", [] { return std::vector<TParam*>{Str("abcdef"), Num(3), Str(" ")}; }, "S:abc", {}},
        {"LOL", [] { return std::vector<TParam*>{Str("abc"), Num(0), Str("-")}; }, "S: ", {}},
        {"LOR", [] { return std::vector<TParam*>{Str("abc"), Num(-4), Str("-")}; }, "S: ", {}},
        {"LOR", [] { return std::vector<TParam*>{Str("abcdef"), Num(2.6), Str("-")}; }, "S:abc", {}},
        {"LOL", [] { return std::vector<TParam*>{Num(1), Num(3), Str("0")}; }, "nil",
         {"Line out left : verkeerde parameters"}},
        {"LOR", [] { return std::vector<TParam*>{Str("1"), Str("3"), Str("0")}; }, "nil",
         {"Lineout right : verkeerde parameters"}},
    });
}

// Text keywords count characters: UTF-8 text by its characters, other 8-bit
// text (Windows-1252) one byte per character; no result holds half a
// character.
TEST(LispKeywords, TextsCountCharacters)
{
// Zoë and € in UTF-8, Zoë in Windows-1252.
#define ZOE "Zo" "\xc3\xab"
#define EURO "\xe2\x82\xac"
#define ZOE1252 "Zo" "\xeb"
    // STRCOPY of ZOE from position 3 for 1 gives its last character whole. From position 4 it
    // gives one blank, as an empty result does elsewhere. ZOE1252 is not valid UTF-8, so each of
    // its bytes counts as one character. LOL to 2 keeps "Zo", and LOR pads a single euro with two
    // zeros to reach 3.
    RunTable({
        {"STRCOPY", [] { return std::vector<TParam*>{Str(ZOE), Num(3), Num(1)}; }, "S:" "\xc3\xab", {}},
        {"STRCOPY", [] { return std::vector<TParam*>{Str(ZOE "s"), Num(1), Num(3)}; }, "S:" ZOE, {}},
        {"STRCOPY", [] { return std::vector<TParam*>{Str(ZOE), Num(4), Num(1)}; }, "S: ", {}},
        {"STRCOPY", [] { return std::vector<TParam*>{Str(ZOE1252), Num(3), Num(1)}; }, "S:" "\xeb", {}},
        {"STRDEL", [] { return std::vector<TParam*>{Num(3), Num(1), Str(ZOE "s")}; }, "S:Zos", {}},
        {"STRDEL", [] { return std::vector<TParam*>{Num(2), Num(3), Str(ZOE)}; }, "S:" ZOE,
         {"Kan gedeelte van string niet verwijderen -> string niet lang genoeg"}},
        {"STRDEL", [] { return std::vector<TParam*>{Num(1), Num(2), Str(ZOE1252)}; }, "S:" "\xeb", {}},
        {"MASK", [] { return std::vector<TParam*>{Str("X-X"), Str(EURO EURO EURO)}; }, "S:X" EURO "X", {}},
        {"MASK", [] { return std::vector<TParam*>{Str(EURO "XX"), Str("123")}; }, "S:1XX", {}},
        {"LOR", [] { return std::vector<TParam*>{Str(EURO), Num(3), Str("0")}; }, "S:00" EURO, {}},
        {"LOL", [] { return std::vector<TParam*>{Str("a"), Num(3), Str(EURO)}; }, "S:a" EURO EURO, {}},
        {"LOL", [] { return std::vector<TParam*>{Str(ZOE), Num(2), Str(" ")}; }, "S:Zo", {}},
        {"LOL", [] { return std::vector<TParam*>{Str(EURO EURO), Num(1), Str(" ")}; }, "S:" EURO, {}},
        {"LOR", [] { return std::vector<TParam*>{Str(ZOE1252), Num(4), Str("\xa0")}; }, "S:" "\xa0" ZOE1252, {}},
    });
#undef ZOE
#undef EURO
#undef ZOE1252
}

// LOL and LOR never give more than 255 bytes. A request for 300 pads "ab" with 253 fill
// characters, and a 300-character text is cut to 255 whatever length is asked. A length of exactly
// 255 pads normally.
TEST(LispKeywords, LinesOutAreAtMost255Bytes)
{
    TLispTestEnvironment t;
    const std::string longText(300, 'x');
    struct Case {
        const char* Name;
        std::string Text;
        double Length;
        std::string Expected;
    } cases[] = {
        {"LOL", "ab", 300, "ab" + std::string(253, '*')},
        {"LOR", "ab", 300, std::string(253, '*') + "ab"},
        {"LOL", longText, 300, std::string(255, 'x')},
        {"LOR", longText, 256, std::string(255, 'x')},
        {"LOR", "ab", 255, std::string(253, '*') + "ab"},
    };
    for (const Case& c : cases) {
        TLispCapture capture;
        Owned<TParam> result = RunKeyword(c.Name, {Str(c.Text), Num(c.Length), Str("*")}, t.Env);
        ASSERT_TRUE(result && result->IsString()) << c.Name;
        EXPECT_EQ(result->AsString(), c.Expected) << c.Name << " " << c.Length;
        EXPECT_TRUE(capture.Errors().empty());
    }
}

TEST(LispKeywords, Lists)
{
    // NTH counts from 0. LENGTH's error texts begin with a line break. ASSOC gives the value of
    // the named atom in a list. A missing name gives false, an empty list gives nil, and a wrong
    // argument type logs which parameter is wrong.
    RunTable({
        {"LIST", [] { return std::vector<TParam*>{Num(1), Str("a")}; }, "L:2", {}},
        {"NTH", [] { return std::vector<TParam*>{Num(0), ListOf({Str("first"), Str("second")})}; }, "S:first", {}},
        {"NTH", [] { return std::vector<TParam*>{Num(1), ListOf({Str("first"), Str("second")})}; }, "S:second", {}},
        {"NTH", [] { return std::vector<TParam*>{Num(0), Str("x")}; }, "err", {"Nth : par 2 is geen lijst"}},
        {"NTH", [] { return std::vector<TParam*>{Str("0"), ListOf({})}; }, "err", {"Nth : par 1 is geen nummer"}},
        {"NTH", [] { return std::vector<TParam*>{Num(0)}; }, "err", {"Nth : Wrong number of parameters"}},
        {"LENGTH", [] { return std::vector<TParam*>{ListOf({Num(1), Num(2), Num(3)})}; }, "N:3.00", {}},
        {"LENGTH", [] { return std::vector<TParam*>{Num(1)}; }, "err", {"\r\nLength : parameter is geen lijst"}},
        {"LENGTH", [] { return std::vector<TParam*>{}; }, "err", {"\r\nLength : wrong number of parameters"}},
        {"TYPEOF", [] { return std::vector<TParam*>{Str("a"), Num(-13)}; }, "B:T", {}},
        {"TYPEOF", [] { return std::vector<TParam*>{Str("a"), Num(-12)}; }, "B:F", {}},
        {"ASSOC", [] { return std::vector<TParam*>{Str("b"), ListOf({TAtom::CreateFrom("a", Num(1)),
                                                                      TAtom::CreateFrom("b", Num(2))})}; },
         "N:2.00", {}},
        {"ASSOC", [] { return std::vector<TParam*>{Str("z"), ListOf({TAtom::CreateFrom("a", Num(1))})}; }, "B:F", {}},
        {"ASSOC", [] { return std::vector<TParam*>{Str("z"), ListOf({})}; }, "nil", {}},
        {"ASSOC", [] { return std::vector<TParam*>{Str("z"), Num(1)}; }, "N:1.00", {"Assoc p2 is geen lijst"}},
        {"ASSOC", [] { return std::vector<TParam*>{Num(1), ListOf({})}; }, "N:1.00", {"Assoc p1 is geen string"}},
    });
    // An index outside the list raises the list-index error (nothing leaks).
    TLispTestEnvironment t;
    // RunKeyword lets this exception pass to the caller instead of turning it into an error value.
    EXPECT_THROW(RunKeyword("NTH", {Num(5), ListOf({Num(1)})}, t.Env), rtl::EListError);
}

TEST(LispKeywords, OutputAndStubs)
{
    // DELAY answers true. OPEN answers nil with a mode and false without one. CLOSE answers true
    // with a name and false without one. BEEP gives an error value and logs nothing. IF with one
    // argument answers that argument and with two answers nil.
    RunTable({
        {"DELAY", [] { return std::vector<TParam*>{Num(100)}; }, "B:T", {}},
        {"OPEN", [] { return std::vector<TParam*>{Str("f"), Num(1)}; }, "nil", {}},
        {"OPEN", [] { return std::vector<TParam*>{Str("f")}; }, "B:F", {}},
        {"CLOSE", [] { return std::vector<TParam*>{Str("f")}; }, "B:T", {}},
        {"CLOSE", [] { return std::vector<TParam*>{}; }, "B:F", {}},
        {"BEEP", [] { return std::vector<TParam*>{}; }, "err", {}},
        {"VARLISTFIRST", [] { return std::vector<TParam*>{Num(1), Num(2), Num(3)}; }, "B:F", {}},
        {"VARLISTNEXT", [] { return std::vector<TParam*>{TParam::NewDataSet(nullptr), Num(2), Num(3)}; }, "nil", {}},
        {"PROGN", [] { return std::vector<TParam*>{Num(1)}; }, "nil", {}},
        {"WHILE", [] { return std::vector<TParam*>{Num(1)}; }, "nil", {}},
        {"IF", [] { return std::vector<TParam*>{Str("v")}; }, "S:v", {}},
        {"IF", [] { return std::vector<TParam*>{Str("v"), Str("w")}; }, "nil", {}},
    });

    // Records every text written, so that the handle's target can be told apart from the default
    // output.
    struct TRecorder : ILispOutput {
        void Write(const std::string& Text) override { Written += Text; }
        std::string Written;
    } target, fallback;
    TLispTestEnvironment t;
    SetLispDefaultOutput(&fallback);
    // The handle argument picks the target, and without one PRINC writes to the default output.
    // True prints as T and false as nil, numbers print padded with two decimals, and lists print
    // in parentheses. A line ends with CR LF.
    Owned<TParam> r = RunKeyword("PRINC", {Str("a"), Num(1.5), Bool(true), Bool(false), ListOf({Num(2), Str("b")}),
                                           TParam::NewHandle(&target)},
                                 t.Env);
    EXPECT_TRUE(r->AsBoolean());
    EXPECT_EQ(target.Written, "a  1.50 T  nil (  2.00 b)\r\n");
    RunKeyword("PRINC", {Str("x")}, t.Env);
    EXPECT_EQ(fallback.Written, "x\r\n");
    // Reset so that later tests do not write to this recorder, which goes out of scope.
    SetLispDefaultOutput(nullptr);

    TLispCapture capture;
    // SHOW puts its text among the captured messages and answers true. A number is refused with an
    // error.
    EXPECT_TRUE(RunKeyword("SHOW", {Str("hallo")}, t.Env)->AsBoolean());
    EXPECT_EQ(capture.Messages, std::vector<std::string>{"hallo"});
    EXPECT_FALSE(RunKeyword("SHOW", {Num(1)}, t.Env)->AsBoolean());
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"error showmessage"});
}

TEST(LispKeywords, ReadLnReadsFromTheHostsSource)
{
    TLispTestEnvironment t;
    {
        TLispCapture capture;
        // With no input source, READLN gives one blank and logs an error.
        Owned<TParam> none = RunKeyword("READLN", {}, t.Env);
        EXPECT_EQ(none->AsString(), " ");
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{"READLN : geen invoer"});
    }
    // The source fills Line and answers true when it has a line.
    SetLispInputSource([](std::string& Line) {
        Line = "invoer";
        return true;
    });
    EXPECT_EQ(RunKeyword("READLN", {}, t.Env)->AsString(), "invoer");
    // Cleared so that later tests again have no input source.
    SetLispInputSource({});
}

TEST(LispKeywords, SetSetgExistCond)
{
    TVar_Col inner, outer;
    // SET writes into inner. SETG writes into whichever collection already holds the name.
    TLispEnvironment env({&inner, &outer});
    TLispCapture capture;
    // SET takes name and value pairs and answers the last value set, here the "t" given to "b".
    Owned<TParam> r = RunKeyword("SET", {Str("a"), Num(1), Str("b"), Str("t")}, env);
    EXPECT_EQ(r->AsString(), "t");
    EXPECT_EQ(inner.FindAtom("a")->AsNumber(), 1);
    // An odd argument count answers null and logs a count error. SET's errors are labelled SETQ.
    EXPECT_EQ(RunKeyword("SET", {Str("a"), Num(1), Str("b")}, env), nullptr);
    EXPECT_EQ(RunKeyword("SETG", {Str("a")}, env), nullptr);
    // A name that is not a string logs a name error for SET and for SETG.
    RunKeyword("SET", {Num(1), Num(2)}, env);
    RunKeyword("SETG", {Num(1), Num(2)}, env);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{
                                    "SETQ : aantal parameters klopt niet", "SETG : aantal parameters klopt niet",
                                    "SETQ : variable naam is geen string", "SETG : variable naam is geen string"}));
    // HVH and AANT multiply with the value they already hold.
    RunKeyword("SET", {Str("HVH"), Num(3)}, env);
    RunKeyword("SET", {Str("HVH"), Num(4)}, env);
    EXPECT_EQ(inner.FindAtom("HVH")->AsNumber(), 12);
    RunKeyword("SET", {Str("X"), Num(3)}, env);
    RunKeyword("SET", {Str("X"), Num(4)}, env);
    // Other names are simply overwritten, so X ends at 4, while HVH became 3 × 4 = 12.
    EXPECT_EQ(inner.FindAtom("X")->AsNumber(), 4);
    // SETG writes where the name lives.
    outer.SetValue("g", Num(1));
    RunKeyword("SETG", {Str("g"), Num(5)}, env);
    EXPECT_EQ(outer.FindAtom("g")->AsNumber(), 5);
    EXPECT_EQ(inner.FindAtom("g"), nullptr);

    EXPECT_TRUE(RunKeyword("EXIST", {Str("g")}, env)->AsBoolean());
    EXPECT_FALSE(RunKeyword("EXIST", {Str("nope")}, env)->AsBoolean());
    TLispCapture capture2;
    EXPECT_FALSE(RunKeyword("EXIST", {}, env)->AsBoolean());
    EXPECT_EQ(capture2.Errors(), std::vector<std::string>{"EXIST : aantal parameters klopt niet"});

    // COND also stores its result in a variable named COND. A number counts as true unless it is
    // 0.
    EXPECT_TRUE(RunKeyword("COND", {Bool(true)}, env)->AsBoolean());
    EXPECT_TRUE(inner.FindAtom("COND")->AsBoolean());
    EXPECT_FALSE(RunKeyword("COND", {Num(0)}, env)->AsBoolean());
    EXPECT_TRUE(RunKeyword("COND", {Num(1)}, env)->AsBoolean());
}

TEST(LispKeywords, ResolvingKeywordsReadVariables)
{
    TLispTestEnvironment t;
    t.Scope.SetValue("n", Num(4));
    t.Scope.SetValue("lst.m", Num(6));
    // Arithmetic arguments that are strings are looked up as variable names, dotted names
    // included: n + lst.m is 4 + 6, which gives 10.
    EXPECT_EQ(RunKeyword("+", {Str("n"), Str("lst.m")}, t.Env)->AsNumber(), 10);
    // Comparisons do not resolve.
    EXPECT_FALSE(RunKeyword("=", {Str("n"), Num(4)}, t.Env)->AsBoolean());
    // Comparing does not change the variable.
    EXPECT_EQ(t.Scope.FindAtom("n")->AsNumber(), 4);
}

TEST(LispKeywords, TraceLines)
{
    std::vector<std::string> trace;
    // Lines reach the sink only while tracing is on. The first call is made with tracing off to
    // show that.
    SetLispTraceSink([&](const std::string& Line) { trace.push_back(Line); });
    TLispTestEnvironment t;
    RunKeyword("+", {Num(1.5), Str("s"), Bool(true)}, t.Env);
    EXPECT_TRUE(trace.empty());
    SetLispTracing(true);
    {
        TLispCapture capture;
        RunKeyword("+", {Num(1.5), Str("s"), Bool(true)}, t.Env);
    }
    // STRCOPY writes no trace line, while + and PROGN do. Each traced line starts with CR LF and
    // lists the keyword and its arguments.
    RunKeyword("STRCOPY", {Str("abc"), Num(1), Num(1)}, t.Env);
    RunKeyword("PROGN", {}, t.Env);
    SetLispTracing(false);
    SetLispTraceSink({});
    EXPECT_EQ(trace, (std::vector<std::string>{"\r\n+       1.50 s True ", "\r\nPROGN "}));
}

TEST(LispKeywords, ErrorsWriteTheStacks)
{
    // While both stacks are set, each one is written under its heading before the error line.
    std::vector<std::string> components{"Form1", "Button1"};
    std::vector<std::string> functions{"BEREKEN"};
    SetLispComponentStack(&components);
    SetLispFunctionStack(&functions);
    TLispCapture capture;
    LispError("fout");
    SetLispComponentStack(nullptr);
    SetLispFunctionStack(nullptr);
    EXPECT_EQ(capture.Lines, (std::vector<std::string>{"Component Stack", "Form1", "Button1", "Function Stack",
                                                       "BEREKEN", "\r\nfout"}));
    int calls = 0;
    std::vector<std::string> lines;
    // The sink throws on its first line. LispError then logs "Error logging" through the same sink
    // instead of failing, and the original line is lost.
    TLispLineSink previous = SetLispStatusSink([&](const std::string& Line) {
        if (++calls == 1)
            throw std::runtime_error("window gone");
        lines.push_back(Line);
    });
    LispError("x");
    // SetLispStatusSink returns the sink it replaces, which is put back here.
    SetLispStatusSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"\r\nError logging"});
}

// Without a sink the lines go to the status window that the forms install;
// where there is none (no forms, or a program without windows) to standard
// error.
TEST(LispKeywords, ErrorsGoToTheStatusWindowWithoutASink)
{
    // KvWindows is global, so it is saved whole and restored at the end.
    const TKvWindows saved = KvWindows();
    std::vector<std::string> lines;
    bool haveWindow = true;
    // StatusLine answers whether a window took the line. False makes the logger fall back to
    // standard error.
    KvWindows().StatusLine = [&](const std::string& Line) {
        if (haveWindow)
            lines.push_back(Line);
        return haveWindow;
    };
    LispError("Deling door nul");
    LispLogStatus("klaar");
    EXPECT_EQ(lines, (std::vector<std::string>{"\r\nDeling door nul", "klaar"}));

    haveWindow = false;
    testing::internal::CaptureStderr();
    LispLogStatus("geen venster");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "geen venster\n");
    // With no StatusLine at all, the line also goes to standard error.
    KvWindows().StatusLine = nullptr;
    testing::internal::CaptureStderr();
    LispLogStatus("geen forms");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "geen forms\n");
    KvWindows() = saved;
    // Only the two lines written while the window was there reached it.
    EXPECT_EQ(lines.size(), 2u);
}

TEST(LispKeywords, VariableDefinitions)
{
    TLispTestEnvironment t;
    TLispCapture capture;
    // VARDEF takes triples of name, value and selection code, and it answers false here. A number
    // stays a number, "12" under an empty code becomes a number, and "E" keeps a string. The
    // unknown code "Q" only gives a message: four definitions still result.
    EXPECT_FALSE(RunKeyword("VARDEF", {Str("uren"), Num(38), Str("0"), Str("naam"), Str("Jan"), Str("E"),
                                       Str("code"), Str("12"), Str(""), Str("soort"), Str("x"), Str("Q")},
                            t.Env)
                     ->AsBoolean());
    // The definitions go into a list named VARDEF, which is found through the environment.
    TVar_Col* defs = LookupList(t.Env, "VARDEF");
    ASSERT_NE(defs, nullptr);
    ASSERT_EQ(defs->Count(), 4);
    EXPECT_EQ(defs->FindAtom("uren")->TypeCode(), ptNumber);
    EXPECT_EQ(defs->FindAtom("uren")->AsNumber(), 38);
    EXPECT_EQ(defs->FindAtom("naam")->AsString(), "Jan");
    EXPECT_EQ(defs->FindAtom("code")->AsNumber(), 12);
    // The selection code is kept as the field's Reference.
    EXPECT_EQ(dynamic_cast<TLispField*>(defs->FindAtom("naam"))->Reference(), "E");
    EXPECT_EQ(capture.Messages, std::vector<std::string>{"Lijst not found Q"});

    // LLVARDEF adds to the same VARDEF list.
    RunKeyword("LLVARDEF", {Str("extra"), Num(1), Str("1")}, t.Env);
    EXPECT_EQ(defs->FindAtom("extra")->AsNumber(), 1);
    // ADDVARDEF names its target list first and does nothing while no list of that name exists.
    // Once a variable-list value named ANDERS exists, it adds there.
    RunKeyword("ADDVARDEF", {Str("ANDERS"), Str("a"), Num(1), Str("0")}, t.Env);
    EXPECT_EQ(LookupList(t.Env, "ANDERS"), nullptr);
    t.Scope.SetValue("ANDERS", new TParam(ptVarList));
    RunKeyword("ADDVARDEF", {Str("ANDERS"), Str("a"), Str("tekst met blank"), Str("0")}, t.Env);
    EXPECT_EQ(LookupList(t.Env, "ANDERS")->FindAtom("a")->AsString(), "tekst met blank");
}

TEST(LispSelection, RegistryAndFieldKinds)
{
    ASSERT_NE(SelectionForms().Find("DATE"), nullptr);
    EXPECT_EQ(SelectionForms().Find("0")->ValueKind, ptNumber);
    EXPECT_EQ(SelectionForms().Find("1")->ValueKind, ptNumber);
    EXPECT_EQ(SelectionForms().Find("E")->ValueKind, ptString);
    EXPECT_EQ(SelectionForms().Find("DATE")->FormClassName, "TFrmInputlineEditor");
    // Code C is not registered.
    EXPECT_EQ(SelectionForms().Find("C"), nullptr);
    // The form is a widget of the Lisp forms, which this program lacks.
    EXPECT_FALSE(InputlineEditorClass());
    EXPECT_FALSE(SelectionForms().Find("E")->FormClass);

    TLispCapture capture;
    // CreateVariableField types a value by its code. Under "0" a text that is not a plain number
    // stays a string. Under an empty code "2.5" becomes a number, and under "E" it stays text.
    Owned<TLispField> a(CreateVariableField("a", "12,5x", "0"));
    EXPECT_EQ(a->TypeCode(), ptString);
    Owned<TLispField> b(CreateVariableField("b", "2.5", ""));
    EXPECT_EQ(b->AsNumber(), 2.5);
    Owned<TLispField> c(CreateVariableField("c", "2.5", "E"));
    EXPECT_EQ(c->AsString(), "2.5");
    Owned<TLispField> d(CreateVariableField("d", "x", "L"));
    // The message for the code L names list C.
    EXPECT_EQ(capture.Messages, std::vector<std::string>{"Lijst not found C"});
}

TEST(LispScanner, TokensAndCategories)
{
    std::vector<std::pair<std::string, int32_t>> tokens;
    TLisp_Scanner* scanner = LispScanner();
    ASSERT_NE(scanner, nullptr);
    ASSERT_NE(LispInputScanner(), nullptr);
    // The callback gets each token with a category number. It is cleared after scanning so that
    // the vector captured by reference is not used later.
    scanner->SetCallback([&](void*, const std::string& Token, int32_t Category) { tokens.emplace_back(Token, Category); },
                         nullptr);
    // Doubled quotes inside a string stay in one token, and a comment runs to the end of the line.
    // ">=" and "x.y" share SET's category. "@" yields no token at all.
    scanner->Scan("(SET \"a \"\"b\"\"\" 12.5) ; note\n'(>= x.y) [1,2] # @");
    scanner->SetCallback({}, nullptr);
    std::vector<std::pair<std::string, int32_t>> expected{
        {"(", 4},   {"SET", 1}, {"\"a \"\"b\"\"\"", 3}, {"12.5", 2}, {")", 5}, {"; note", 8}, {"'", 6},
        {"(", 4},   {">=", 1},  {"x.y", 1},              {")", 5},    {"[", 6}, {"1", 2},      {",", 6},
        {"2", 2},   {"]", 6},   {"#", 6},
    };
    EXPECT_EQ(tokens, expected);
}
