#include "ExpressionTestSupport.h"
#include "kelExpressionParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ExpressionParser : public ::testing::Test, public ExpressionFixture {
protected:
    // The message of the syntax error Text raises.
    std::string ErrorOf(const std::string& Text)
    {
        try {
            Shape(Text);
        } catch (const EInvalidExpression& e) {
            return e.what();
        }
        return "no error";
    }
};

}  // namespace

TEST_F(ExpressionParser, PrecedenceAndAssociativity)
{
    struct Case {
        const char* text;
        const char* shape;
    } cases[] = {
        {"1 + 2 * 3", "Add(1, Multiply(2, 3))"},
        {"8 - 2 - 1", "Subtract(Subtract(8, 2), 1)"},
        {"2 * (3 + 4)", "Multiply(2, Add(3, 4)p)"},
        {"8 / 4 % 2", "Percentage(Divide(8, 4), 2)"},
        {"true and false or true", "Or(And(True, False), True)"},
        {"true or false and true", "And(Or(True, False), True)"},
        {"not 1 < 2", "Not(LessThan(1, 2))"},
        {"1 < 2 < 3", "LessThan(LessThan(1, 2), 3)"},
        {"1 = 2 and 3 <> 4", "And(Equal(1, 2), NotEqual(3, 4))"},
        {"1 <= 2 or 3 >= 4 or 5 > 6", "Or(Or(LessThanOrEqual(1, 2), GreaterThanOrEqual(3, 4)), GreaterThan(5, 6))"},
        {"-2 * 3", "Multiply(Minus(2), 3)"},
        {"+2 - -3", "Subtract(Plus(2), Minus(3))"},
        {"nil", "Nil"},
        {"Round(1.5)", "Round(1.5, 2)"},
        {"RoundDown(1.5, 3)", "RoundDown(1.5, 3)"},
        {"roundup(1)", "RoundUp(1, 2)"},
        {"if 1 > 0 then 1 elseif 1 < 0 then -1 else 0 fi",
         "Conditional(GreaterThan(1, 0), 1, LessThan(1, 0), Minus(1), True, 0)"},
        {"Exists(Self.Bonus)", "Exists(Self.Bonus?)"},
        {"(* note *) 1 (* more *)", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shape(c.text), c.shape) << c.text;
}

TEST_F(ExpressionParser, ReferencesResolveAgainstTheTree)
{
    Tree->Add("Wage", nullptr);
    Tree->AddExpressionByLocation("Tree.Wage", "Gross", "100");
    Tree->AddExpressionByLocation("Tree.Wage", "Net", "0");
    Tree->AddByLocation("Tree.Wage", "Empty", nullptr);
    TkelExpression* net = rtl::As<TkelExpression>(Tree->GetByPath("Wage.Net"));
    auto shapeIn = [&](const std::string& Text) {
        net->SetExpressionText(Text);
        net->SetTree(Tree);
        net->CurrentState()->Parse(Evaluator.Get());
        return ShapeOf(net->CurrentState()->Root());
    };
    EXPECT_EQ(shapeIn("Tree.Wage.Gross"), "Tree.Wage.Gross");
    EXPECT_EQ(shapeIn("Parent.Gross"), "Parent.Gross");
    EXPECT_EQ(shapeIn("parent.parent.Wage.Gross"), "Parent.Parent.Wage.Gross");
    EXPECT_EQ(shapeIn("Wage.Gross"), "Wage.Gross?");  // no prefix: starts with the tree's name
    EXPECT_EQ(shapeIn("Parent.gross"), "Parent.gross?");  // names are case-sensitive
    EXPECT_EQ(shapeIn("Self.X"), "Self.X?");
    // Climbing above the root leaves the identifiers alone, looked up from the root.
    EXPECT_EQ(shapeIn("Parent.Parent.Parent.Tree.Wage.Gross"), "Parent.Parent.Parent.Tree.Wage.Gross");
    auto* path = rtl::As<TExpressionReferenceNode>(net->CurrentState()->Root())->Path();
    EXPECT_EQ(path->Location(), "Tree.Wage.Gross");
    EXPECT_EQ(path->Target(), Tree->GetByPath("Wage.Gross"));
    // The dependency is recorded both ways.
    TkelExpressionState* gross = rtl::As<TkelExpression>(Tree->GetByPath("Wage.Gross"))->GetState(Tree);
    EXPECT_EQ(gross->Dependants()->ToString(), "Tree.Wage.Net");
    EXPECT_EQ(net->CurrentState()->Dependencies()->ToString(), "Tree.Wage.Gross");
    EXPECT_EQ(shapeIn("Exists(Parent.Empty)"), "Exists(Parent.Empty)");
    EXPECT_EQ(gross->Dependants()->ToString(), "");  // a reparse drops the old links
}

TEST_F(ExpressionParser, SyntaxErrorsNameWhatWasExpected)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Syntax error in expression 'Tree.X(1)': 'a number, '(', or an identifier' expected, but 'end of string' found."},
        {"1 2", "Syntax error in expression 'Tree.X(1)': 'end of string' expected, but 'number' found."},
        {"1 + 2 #", "Syntax error in expression 'Tree.X(1)': 'end of string or operator' expected, but '#' found."},
        {"if 1 > 0 then 1", "Syntax error in expression 'Tree.X(1)': 'fi' expected, but 'end of string' found."},
        {"Round()", "Syntax error in expression 'Tree.X(1)': 'a number, '(', or an identifier' expected, but ')' found."},
        {"Round(1, 3, 4)", "Syntax error in expression 'Tree.X(1)': ')' expected, but ',' found."},
        {"not not true", "Syntax error in expression 'Tree.X(1)': 'a number, '(', or an identifier' expected, but 'not' found."},
        {"- -1", "Syntax error in expression 'Tree.X(1)': 'a number, '(', or an identifier' expected, but '-' found."},
        {"(1 + 2", "Syntax error in expression 'Tree.X(1)': ')' expected, but 'end of string' found."},
        {"a.", "Syntax error in expression 'Tree.X(1)': 'identifier' expected, but 'end of string' found."},
        {"Self x", "Syntax error in expression 'Tree.X(1)': '.' expected, but 'identifier' found."},
        {"if true then 1 else 2 elseif true then 3 fi",
         "Syntax error in expression 'Tree.X(1)': 'fi' expected, but 'elseif' found."},
        {"1 '", "Syntax error in expression 'Tree.X(1)': 'end of string' expected, but ''' found."},
        {"(* a\nb *) 1 +\n\n", "Syntax error in expression 'Tree.X(4)': 'a number, '(', or an identifier' expected, but 'end of string' found."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
    EXPECT_TRUE(Log->Has(992001));
    EXPECT_EQ(Log->Messages.back().Origin, "TkelExpressionParser.ParseFactor()");
    EXPECT_THROW(Shape("1.2.3"), rtl::EConvertError);
    EXPECT_THROW(Shape("(* open"), EUnterminatedComment);
    // The scanner fails while the token after an operator is read: the
    // operator's node is freed with the rest (the leak check at exit tells).
    for (const char* text : {"-r(*", "+r(*", "1 + r(*", "1 - r(*", "1 * r(*", "1 / r(*", "1 % r(*", "1 < r(*",
                             "1 >= r(*", "true and r(*", "true or r(*", "- (*"})
        EXPECT_THROW(Shape(text), EUnterminatedComment) << text;
}

TEST_F(ExpressionParser, TheRoutineOfEachErrorIsNamed)
{
    auto originOf = [&](const std::string& Text) {
        Log->Messages.clear();
        EXPECT_THROW(Shape(Text), EInvalidExpression);
        return Log->Messages.empty() ? std::string() : Log->Messages.back().Origin;
    };
    EXPECT_EQ(originOf("1 2"), "TkelExpressionParser.ParseExpression()");
    EXPECT_EQ(originOf("if true then 1"), "TkelExpressionParser.ParseConditional()");
    EXPECT_EQ(originOf("Round(1, 2, 3)"), "TkelExpressionParser.Term()");
}

TEST_F(ExpressionParser, DeepNestingIsRefusedWithAClearError)
{
    std::string parens = std::string(5000, '(') + "1" + std::string(5000, ')');
    try {
        Shape(parens);
        FAIL() << "no error";
    } catch (const EInvalidExpression& e) {
        EXPECT_STREQ(e.what(), "Error in expression 'Tree.X(1)': nested more than 256 levels deep.");
    }
    std::string conditionals;
    for (int i = 0; i < 2000; ++i)
        conditionals += "if true then ";
    EXPECT_THROW(Shape(conditionals + "1"), EInvalidExpression);
    // What stays within the limit parses and evaluates.
    std::string allowed = "1";
    for (int i = 0; i < MaxExpressionDepth - 1; ++i)
        allowed += "+1";
    EXPECT_DOUBLE_EQ(EvalText(allowed), MaxExpressionDepth);
    EXPECT_DOUBLE_EQ(EvalText(std::string(200, '(') + "2" + std::string(200, ')')), 2);
}

// A chain of operators is length, not nesting: it parses, evaluates, renders
// and frees without recursing over its length.
TEST_F(ExpressionParser, LongOperatorChainsAreNotNesting)
{
    struct Case {
        std::string Operator;
        int Terms;
        double Value;
    };
    for (const Case& c : std::vector<Case>{{"+", 300, 300}, {"+", 100000, 100000}, {"*", 3000, 1},
                                           {"/", 3000, 1}, {"-", 300, -298}, {"%", 2, 0.01}}) {
        std::string text = "1";
        for (int i = 1; i < c.Terms; ++i)
            text += " " + c.Operator + " 1";
        EXPECT_DOUBLE_EQ(EvalText(text), c.Value) << c.Operator << c.Terms;
        EXPECT_EQ(Get("X")->CurrentState()->Root()->Text().size(), text.size()) << c.Operator << c.Terms;
    }
    std::string conditions = "true";
    for (int i = 0; i < 20000; ++i)
        conditions += i % 2 ? " and 1 < 2" : " or false";
    EXPECT_EQ(EvalText(conditions), 1);
    // The operands of a long chain still come in order: the first failure wins.
    std::string failing = "1";
    for (int i = 0; i < 1000; ++i)
        failing += i == 500 ? " + true" : i == 700 ? " + 1 / 0" : " + 1";
    try {
        EvalText(failing);
        FAIL() << "no error";
    } catch (const EInvalidOperandType& e) {
        EXPECT_EQ(e.OperandText, "True");
    }
}

// A parse tree's nodes share one arena. A node someone keeps (an item
// reference of their own) outlives its tree and stays whole until they let it
// go; the arena goes with the last node (the sanitizers see a node read after
// its storage went, and an arena that never goes).
TEST_F(ExpressionParser, ANodeKeptBeyondItsTreeStaysWhole)
{
    struct Case {
        const char* text;
        const char* kept;  // the shape of the kept node: the root's first operand
    } cases[] = {
        {"2 * (3 + 4)", "2"},
        {"Round(1.5)", "1.5"},                  // the implicit second argument is made in the same arena
        {"if 1 > 0 then 1 else 0 fi", "GreaterThan(1, 0)"},
    };
    for (const Case& c : cases) {
        EvalText(c.text);
        TExpressionNode* kept = Get("X")->CurrentState()->Root()->Child(0);
        kept->_ItemAddRef();
        EvalText("1 + 1");  // a new text: the old tree is freed
        EXPECT_EQ(ShapeOf(kept), c.kept) << c.text;
        EXPECT_FALSE(kept->Text().empty()) << c.text;
        kept->Free();
    }
    // A text far larger than its arena's first block: the nodes take further
    // blocks, and a syntax error at its end frees them all.
    std::string text = "1";
    for (int i = 0; i < 5000; ++i)
        text += "+1";
    EXPECT_EQ(EvalText(text), 5001);
    EXPECT_THROW(EvalText(text + " +"), EInvalidExpression);
    EXPECT_EQ(EvalText("(" + text + ") * 2"), 10002);
}
