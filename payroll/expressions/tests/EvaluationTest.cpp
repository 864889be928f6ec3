/*
 * Checks the expression evaluator through ExpressionFixture. It covers the values and result types
 * of texts evaluated as the expression X, and the warnings and exceptions evaluation raises, with
 * the messages the recording log keeps. It also covers the text a parsed node renders and the free
 * rounding functions up to extreme decimals. The ExpressionEvaluation fixture turns rounding off,
 * so expected doubles are raw results. The rounding tests call RoundValue, RoundDownValue,
 * RoundUpValue and ApplyRounding directly or through Round functions in texts.
 */
#include "ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

class ExpressionEvaluation : public ::testing::Test, public ExpressionFixture {
protected:
    // Both bases are constructed before this body runs, so this overrides the rmRound with 2
    // decimals that ExpressionFixture sets; only the rounding mode changes, the decimals stay 2.
    ExpressionEvaluation() { Evaluator->SetRoundingMode(rmNone); }

    // The operand-type error of Text: operand text, its type, expected type.
    std::string OperandError(const std::string& Text)
    {
        // The four parts are joined by single blanks with the operator last, e.g. "True Boolean
        // double +" for "true + 1". Any other exception propagates out of this helper, and a text
        // that evaluates without error yields "no error".
        try {
            EvalText(Text);
        } catch (const EInvalidOperandType& e) {
            return e.OperandText + " " + e.OperandTypeName + " " + e.ExpectedTypeName + " " + e.OperatorText;
        }
        return "no error";
    }
};

}  // namespace

TEST_F(ExpressionEvaluation, ValuesAndTypes)
{
    // Booleans are expected as 1 and 0 and nil as 0; values are compared with EXPECT_DOUBLE_EQ, so
    // they must match to within a few ULPs.
    struct Case {
        const char* text;
        double value;
        TExpressionType type;
    } cases[] = {
        {"1 + 2 * 3", 7, TDouble},
        {"8 - 2 - 1", 5, TDouble},
        {"2 * (3 + 4)", 14, TDouble},
        {"50 % 200", 100, TDouble},
        {"-2 * 3", -6, TDouble},
        {"+2.5e1", 25, TDouble},
        {"7 / 2", 3.5, TDouble},
        {"true", 1, TBoolean},
        {"false", 0, TBoolean},
        {"not 1 < 2", 0, TBoolean},
        {"not false", 1, TBoolean},
        {"1 = 1", 1, TBoolean},
        {"1 <> 1", 0, TBoolean},
        {"0.1 + 0.2 = 0.3", 0, TBoolean},  // doubles compared exactly
        {"2 >= 2 and 2 <= 2", 1, TBoolean},
        {"false and (1 / 0 > 0)", 0, TBoolean},
        {"true or (1 / 0 > 0)", 1, TBoolean},
        {"true or false and false", 0, TBoolean},  // (true or false) and false
        {"if true then 1 else 2 fi", 1, TDouble},
        {"if false then 1 elseif true then 2 else 3 fi", 2, TDouble},
        {"if false then 1 else true fi", 1, TBoolean},
        {"nil", 0, TNil},
        {"Exists(Tree.X)", 1, TBoolean},
        {"Exists(Tree.Y)", 0, TBoolean},
        {"Round(2.567, 1)", 2.6, TDouble},
    };
    // The cases pin down evaluator rules. 50 % 200 = 100 takes the left operand as a percent of
    // the right. "and" and "or" skip their right operand once the left decides, so 1 / 0 is never
    // reached. A conditional takes the type of the branch it picks.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EvalText(c.text), c.value) << c.text;
        EXPECT_EQ(TypeOf(c.text), c.type) << c.text;
    }
}

TEST_F(ExpressionEvaluation, ConditionalWithoutATrueGuardIsNilWithAWarning)
{
    // A conditional with no true guard yields nil, read as 0, and logs warning 100001 exactly once
    // with the expression's path in the text.
    EXPECT_EQ(EvalText("if false then 1 fi"), 0);
    EXPECT_EQ(TypeOf("if false then 1 fi"), TNil);
    EXPECT_EQ(Log->Count(100001), 1);
    EXPECT_EQ(Log->Messages[0].Text,
              "None of the guards of the conditional expression in 'Tree.X' evaluated to True, resulting in a Nil value.");
    EXPECT_EQ(Log->Messages[0].Origin, "TConditionalNode.CalculateValue()");
    // The log is emptied so the next check shows that a guard that holds logs no such warning.
    Log->Messages.clear();
    EXPECT_EQ(EvalText("if true then 1 else 2 fi"), 1);
    EXPECT_FALSE(Log->Has(100001));
}

TEST_F(ExpressionEvaluation, OperandTypesAreCheckedBeforeTheValue)
{
    EXPECT_EQ(OperandError("true + 1"), "True Boolean double +");
    EXPECT_EQ(OperandError("1 = true"), "True Boolean double =");
    EXPECT_EQ(OperandError("1 <> nil"), "nil nil double <>");
    EXPECT_EQ(OperandError("true < 1"), "True Boolean double <");
    EXPECT_EQ(OperandError("1 < 2 < 3"), "1 < 2 Boolean double <");
    EXPECT_EQ(OperandError("not 1"), "1 double Boolean not");
    EXPECT_EQ(OperandError("-true"), "True Boolean double -");
    EXPECT_EQ(OperandError("1 and true"), "1 double Boolean and");
    EXPECT_EQ(OperandError("1 + nil"), "1 double nil +");  // a nil binary node wants nil operands
    // Besides the exception, the nil mismatch is logged as 992020 with the evaluator state's
    // Evaluate as origin.
    ASSERT_TRUE(Log->Has(992020));
    EXPECT_EQ(Log->Messages.back().Text,
              "The '+' operator expects a nil operand, but '1' is a double operand in expression 'Tree.X'.");
    EXPECT_EQ(Log->Messages.back().Origin, "TkelExpressionState.Evaluate()");
    // The left operand is checked before the right one's type is calculated
    // (here the right one refers back to X itself).
    EXPECT_EQ(OperandError("false =< Tree.X + 16 - -18"), "False Boolean double <=");
    EXPECT_EQ(OperandError("true > Tree.X"), "True Boolean double >");
    // An unresolved reference has an unknown type, which passes every check.
    EXPECT_THROW(EvalText("1 <> Tree.Missing"), EInvalidExpressionReference);
    // Function arguments are checked with their own exception, which names the function and the
    // argument's text instead of an operator.
    try {
        EvalText("Round(true)");
        FAIL() << "no error";
    } catch (const EInvalidArgumentType& e) {
        EXPECT_STREQ(e.what(), "Invalid argument type");
        EXPECT_EQ(e.ArgumentText, "True");
        EXPECT_EQ(e.FunctionName, "Round");
        EXPECT_EQ(e.ExpectedTypeName, "double");
    }
}

TEST_F(ExpressionEvaluation, DivisionByZeroAndNaN)
{
    try {
        EvalText("1 / 0");
        FAIL() << "no error";
    } catch (const EDivisionByZero& e) {
        EXPECT_STREQ(e.what(), "A division by zero was encountered when evaluating expression 'Tree.X'.");
    }
    EXPECT_EQ(Log->Messages.back().Code, 3);
    EXPECT_EQ(Log->Messages.back().Origin, "TDivideNode.CalculateValue()");
    // A node that failed is not calculated: every evaluation fails the same way.
    for (const char* text : {"1 / 0", "1 + 1 / 0", "if 1 / 0 > 0 then 1 else 2 fi", "Round(1 / 0) * 2"}) {
        // A successful evaluation between the texts makes each failing text start from a state
        // that last succeeded.
        EvalText("2");
        for (int i = 0; i < 3; ++i)
            EXPECT_THROW(EvalText(text), EDivisionByZero) << text << " #" << i;
    }
    // Overflow to infinity and back to NaN is an invalid number.
    try {
        // 1e308 * 10 overflows to +inf on both sides of the minus, and inf - inf is NaN.
        EvalText("1e308 * 10 - 1e308 * 10");
        FAIL() << "no error";
    } catch (const EInvalidNumber& e) {
        EXPECT_STREQ(e.what(), "The value of the current expression 'Tree.X' equals NaN preventing a proper to be "
                               "performed with it.");
    }
    EXPECT_EQ(Log->Messages.back().Origin, "TExpressionNode.GetValue()");
    // Evaluating X again without a new text still raises, so the NaN is not kept as an answer.
    EXPECT_THROW(Evaluator->Evaluate(Get("X")), EInvalidNumber);
    // Inside a chain as well: "1 + inf - inf" fails at the subtraction.
    EXPECT_THROW(EvalText("1 + 1e308 * 10 - 1e308 * 10 + 1"), EInvalidNumber);
}

TEST_F(ExpressionEvaluation, TextsOfNodes)
{
    // Parses Text into X through Shape and renders its root. The expected strings show blanks
    // inside parentheses and capitalised Booleans. Round gets the evaluator's 2 decimals written
    // in as its second argument.
    auto textOf = [&](const std::string& Text, bool Multiline = false) {
        Shape(Text);
        return Get("X")->CurrentState()->Root()->Text(Multiline);
    };
    EXPECT_EQ(textOf("(a + b) * c"), "( a + b ) * c");
    EXPECT_EQ(textOf("Round(x)"), "Round( x, 2 )");
    EXPECT_EQ(textOf("not (true)"), "not ( True )");
    EXPECT_EQ(textOf("-(1)"), "- ( 1 )");
    EXPECT_EQ(textOf("Exists(Self.a)"), "Exists( Self.a )");
    EXPECT_EQ(textOf("nil = false"), "nil = False");
    EXPECT_EQ(textOf("if a then 1 elseif b then 2 else 3 fi"), "if a then 1 elseifb 2 else 3 fi");
    // Multiline rendering breaks lines with CR LF and indents branch lines with a tab.
    EXPECT_EQ(textOf("if a then 1 fi", true), "if a then\r\n\t1\r\n\tfi");
}

namespace {

// A rounding function under test with its arguments and the exact result it must return.
struct TRoundingCase {
    double (*round)(double, int32_t);
    double x;
    int32_t decimals;
    double expected;
};

}  // namespace

TEST(ExpressionRounding, ExtendedPrecisionRules)
{
    const TRoundingCase cases[] = {
        {RoundValue, 2.34499995, 2, 2.35},  // the 0.50001 addend
        {RoundValue, 2.344, 2, 2.34},
        {RoundValue, -2.345, 2, -2.35},
        {RoundValue, 1.005, 2, 1.01},
        {RoundValue, 0.125, 2, 0.13},
        {RoundValue, -0.004, 2, -0.0},
        {RoundValue, 1234.5, 0, 1235},
        {RoundValue, 1234.5, -2, 1200},
        {RoundDownValue, 2.9999999999999, 0, 3},
        {RoundDownValue, 2.99, 1, 2.9},
        {RoundDownValue, -2.99, 1, -2.9},
        {RoundDownValue, 2.9, 1, 2.9},  // 2.9 is stored just below: within the tolerance
        {RoundDownValue, 0.07, 2, 0.07},
        {RoundUpValue, 2.3000000000001, 1, 2.3},
        {RoundUpValue, 2.31, 1, 2.4},
        {RoundUpValue, 2.0, 0, 2},
        {RoundUpValue, 2.3, 1, 2.3},
        {RoundUpValue, 0.0, 2, 0},
        // Negative values round away from zero, mirroring RoundValue.
        {RoundUpValue, -2.31, 1, -2.4},
        {RoundUpValue, -2.3000000000001, 1, -2.3},
        {RoundUpValue, -2.0, 0, -2},
    };
    // EXPECT_EQ demands the exact double nearest each written expectation, not merely a close one.
    for (const TRoundingCase& c : cases)
        EXPECT_EQ(c.round(c.x, c.decimals), c.expected) << c.x << " " << c.decimals;
    // ApplyRounding takes decimals, mode and value; rmNone and a mode outside the known ones, such
    // as 9, return the value unchanged.
    EXPECT_EQ(ApplyRounding(2, rmNone, 1.23456), 1.23456);
    EXPECT_EQ(ApplyRounding(2, rmRound, 1.235), 1.24);
    EXPECT_EQ(ApplyRounding(2, rmRoundUp, 1.231), 1.24);
    EXPECT_EQ(ApplyRounding(2, rmRoundDown, 1.239), 1.23);
    EXPECT_EQ(ApplyRounding(2, 9, 1.239), 1.239);
}

// Decimals far beyond what a double holds round as the farthest a double can
// tell apart: to the value itself, or to zero; the extremes of the type too.
TEST(ExpressionRounding, ExtremeDecimalsGiveDefinedResults)
{
    // Besides the int32_t extremes, least + 1 and ±5000 check that large decimals short of the
    // extremes give the same defined results.
    constexpr int32_t most = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
    const TRoundingCase cases[] = {
        {RoundValue, 1234.5, least, 0},       {RoundValue, 1234.5, least + 1, 0},
        {RoundValue, -1234.5, -5000, 0},      {RoundValue, 1.5, most, 1.5},
        {RoundValue, 1.5, 5000, 1.5},         {RoundValue, 5e-324, most, 5e-324},
        {RoundDownValue, 2.99, least, 0},     {RoundDownValue, 2.99, most, 2.99},
        {RoundDownValue, -2.99, most, -2.99}, {RoundUpValue, 2.31, least, 0},
        {RoundUpValue, 2.31, most, 2.31},     {RoundUpValue, -2.31, most, -2.31},
        {RoundUpValue, 0.0, least, 0},        {RoundValue, 0.0, most, 0},
    };
    for (const TRoundingCase& c : cases)
        EXPECT_EQ(c.round(c.x, c.decimals), c.expected) << c.x << " " << c.decimals;
    // int(mode) is needed because streaming a uint8_t prints it as a character, not a number.
    for (const uint8_t mode : {rmRound, rmRoundUp, rmRoundDown}) {
        EXPECT_EQ(ApplyRounding(least, mode, 7.25), 0) << int(mode);
        EXPECT_EQ(ApplyRounding(most, mode, 7.25), 7.25) << int(mode);
    }
}

TEST_F(ExpressionEvaluation, RoundFunctionsUseTheEvaluatorsDecimals)
{
    // Round without a second argument takes the evaluator's decimals, 2 from the base fixture, so
    // this matches RoundValue(2.34499995, 2) = 2.35.
    EXPECT_EQ(EvalText("Round(2.34499995)"), 2.35);
    EXPECT_EQ(EvalText("Round(2.344, 2)"), 2.34);
    EXPECT_EQ(EvalText("Round(-2.345, 2)"), -2.35);
    EXPECT_EQ(EvalText("RoundDown(2.99, 1)"), 2.9);
    EXPECT_EQ(EvalText("RoundUp(2.31, 1)"), 2.4);
    EXPECT_EQ(EvalText("RoundUp(-2.31, 1)"), -2.4);
    // 1e300 decimals lies far outside int32_t; the result still comes back as 1.5.
    EXPECT_EQ(EvalText("Round(1.5, 1e300)"), 1.5);  // absurd decimals stay defined
    // After the change, Round(2.567) gives 3, so the default decimals are read when the expression
    // is evaluated, not fixed when it was first parsed.
    Evaluator->SetDecimals(0);
    EXPECT_EQ(EvalText("Round(2.567)"), 3);
}
