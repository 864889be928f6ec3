// Generated expressions checked against a plain recursive evaluator kept here:
// every answer of the live tree (first calculated by the tree, then by its
// flat forms, again after numbers written over numbers and after new texts)
// and of a tree built afresh is the evaluator's, value and type.
#include "ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A generated expression: what it renders as, and how the evaluator below
// reads it.
struct TGen {
    // Number, NumberRef, ExpressionRef, True and False are leaves; Negate, Not and the four
    // rounding kinds take one operand; Conditional takes an even number; every other kind takes
    // two.
    enum TKind {
        Number, NumberRef, ExpressionRef,
        Add, Subtract, Multiply, Divide, Percentage,
        Less, Greater, LessOrEqual, GreaterOrEqual, Equal, NotEqual, And, Or,
        Negate, Not, True, False,
        Round, RoundGiven, RoundDownGiven, RoundUpGiven,
        Conditional,  // guards and values in pairs; Else: the last guard is "else"
    };
    TKind Kind = Number;
    double Value = 0;  // Number; the decimals of the Round...Given kinds
    int Target = 0;    // the references
    bool Else = false;
    std::vector<TGen> Operands;
};

// Only the binary kinds have a text; Render handles every other kind before it reaches the default
// that calls this, so "?" is not written.
const char* OperatorText(TGen::TKind Kind)
{
    switch (Kind) {
    case TGen::Add: return "+";
    case TGen::Subtract: return "-";
    case TGen::Multiply: return "*";
    case TGen::Divide: return "/";
    case TGen::Percentage: return "%";
    case TGen::Less: return "<";
    case TGen::Greater: return ">";
    case TGen::LessOrEqual: return "<=";
    case TGen::GreaterOrEqual: return ">=";
    case TGen::Equal: return "=";
    case TGen::NotEqual: return "<>";
    case TGen::And: return "and";
    case TGen::Or: return "or";
    default: return "?";
    }
}

// %g writes the generator's numbers in their short form, e.g. 150 as "150" and 7.65 as "7.65",
// with at most six significant digits.
std::string NumberText(double Value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", Value);
    return text;
}

// Every operand that is not a leaf in parentheses: the text says the tree.
std::string Render(const TGen& G)
{
    // Leaves go bare and anything else in parentheses, so the parser cannot regroup: Add of 1 and
    // Multiply(N0, 2) renders "1 + (Tree.N0 * 2)".
    auto operand = [](const TGen& Operand) {
        const bool leaf = Operand.Kind == TGen::Number || Operand.Kind == TGen::NumberRef ||
                          Operand.Kind == TGen::ExpressionRef || Operand.Kind == TGen::True ||
                          Operand.Kind == TGen::False;
        return leaf ? Render(Operand) : "(" + Render(Operand) + ")";
    };
    switch (G.Kind) {
    case TGen::Number: return NumberText(G.Value);
    case TGen::NumberRef: return "Tree.N" + std::to_string(G.Target);
    case TGen::ExpressionRef: return "Tree.V" + std::to_string(G.Target);
    case TGen::Negate: return "-" + operand(G.Operands[0]);
    case TGen::Not: return "not " + operand(G.Operands[0]);
    case TGen::True: return "true";
    case TGen::False: return "false";
    // Round with one argument; the model rounds it to two decimals, and Value holds no decimals
    // for it.
    case TGen::Round: return "Round(" + Render(G.Operands[0]) + ")";
    case TGen::RoundGiven: return "Round(" + Render(G.Operands[0]) + ", " + NumberText(G.Value) + ")";
    case TGen::RoundDownGiven: return "RoundDown(" + Render(G.Operands[0]) + ", " + NumberText(G.Value) + ")";
    case TGen::RoundUpGiven: return "RoundUp(" + Render(G.Operands[0]) + ", " + NumberText(G.Value) + ")";
    // Operands hold guard and value in pairs: with Else, [g0, v0, True, v1] renders "if g0 then v0
    // else v1 fi", and the last guard is never written.
    case TGen::Conditional: {
        std::string text = "if " + Render(G.Operands[0]) + " then " + Render(G.Operands[1]);
        const size_t pairs = G.Operands.size() / 2;
        for (size_t i = 1; i < pairs; ++i) {
            if (G.Else && i + 1 == pairs)
                text += " else " + Render(G.Operands[2 * i + 1]);
            else
                text += " elseif " + Render(G.Operands[2 * i]) + " then " + Render(G.Operands[2 * i + 1]);
        }
        return text + " fi";
    }
    default: return operand(G.Operands[0]) + " " + OperatorText(G.Kind) + " " + operand(G.Operands[1]);
    }
}

// Random expressions over the numbers N0 .. N(Numbers - 1) and the
// expressions before the one being made (so that nothing is circular).
class TGenerator {
public:
    TGenerator(uint32_t Seed, int Numbers) : FRandom(Seed), FNumbers(Numbers) {}

    // Before is the index of the expression being made, so it can read only V0 .. V(Before - 1)
    // and no reference can be circular.
    TGen Expression(int Before) { return Double(Before, 4); }

private:
    int Pick(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }

    // One time in five a literal, two in five a number reference, and otherwise an earlier
    // expression; V0, with no expression before it, reads only numbers and literals.
    TGen Leaf(int Before)
    {
        TGen g;
        const int choice = Pick(5);
        if (choice == 0) {
            const double numbers[] = {0, 1, 2, 150, 1.5, 0.5, 19.5, 7.65};
            g.Kind = TGen::Number;
            g.Value = numbers[Pick(8)];
        } else if (choice <= 2 || Before == 0) {
            g.Kind = TGen::NumberRef;
            g.Target = Pick(FNumbers);
        } else {
            g.Kind = TGen::ExpressionRef;
            g.Target = Pick(Before);
        }
        return g;
    }

    // A leaf a quarter of the time even above depth 0; otherwise five choices in eleven are
    // arithmetic, one a negation, one a rounding and four a conditional.
    TGen Double(int Before, int Depth)
    {
        if (Depth == 0 || Pick(4) == 0)
            return Leaf(Before);
        TGen g;
        const int choice = Pick(11);
        if (choice <= 4) {
            const TGen::TKind kinds[] = {TGen::Add, TGen::Subtract, TGen::Multiply, TGen::Divide, TGen::Percentage};
            g.Kind = kinds[choice];
            g.Operands = {Double(Before, Depth - 1), Double(Before, Depth - 1)};
        } else if (choice == 5) {
            g.Kind = TGen::Negate;
            g.Operands = {Double(Before, Depth - 1)};
        } else if (choice == 6) {
            const TGen::TKind kinds[] = {TGen::Round, TGen::RoundGiven, TGen::RoundDownGiven, TGen::RoundUpGiven};
            g.Kind = kinds[Pick(4)];
            // The decimals, 0 to 3, are set for every rounding kind; Render and Value read them
            // for the Given kinds only.
            g.Value = Pick(4);
            g.Operands = {Double(Before, Depth - 1)};
        } else {
            // Conditionals most of all (what payroll reads): one to three
            // pairs, mostly ending with "else".
            g.Kind = TGen::Conditional;
            g.Else = Pick(5) != 0;
            const int pairs = 1 + Pick(3);
            for (int i = 0; i < pairs; ++i) {
                TGen guard;
                // The last guard of an "else" conditional is True, so in the model that branch
                // always holds once it is reached.
                if (g.Else && i + 1 == pairs)
                    guard.Kind = TGen::True;
                else
                    guard = Boolean(Before, Depth - 1);
                g.Operands.push_back(guard);
                g.Operands.push_back(Double(Before, Depth - 1));
            }
        }
        return g;
    }

    // At depth 0 the choice is forced to a literal true or false, so the recursion always ends;
    // comparisons read Double operands, which may be conditionals of any type, and "and", "or" and
    // "not" read Boolean ones.
    TGen Boolean(int Before, int Depth)
    {
        TGen g;
        const int choice = Depth == 0 ? 9 : Pick(10);
        if (choice <= 5) {
            const TGen::TKind kinds[] = {TGen::Less, TGen::Greater, TGen::LessOrEqual, TGen::GreaterOrEqual,
                                         TGen::Equal, TGen::NotEqual};
            g.Kind = kinds[choice];
            g.Operands = {Double(Before, Depth - 1), Double(Before, Depth - 1)};
        } else if (choice <= 7) {
            g.Kind = choice == 6 ? TGen::And : TGen::Or;
            g.Operands = {Boolean(Before, Depth - 1), Boolean(Before, Depth - 1)};
        } else if (choice == 8) {
            g.Kind = TGen::Not;
            g.Operands = {Boolean(Before, Depth - 1)};
        } else {
            g.Kind = Pick(2) ? TGen::True : TGen::False;
        }
        return g;
    }

    std::mt19937 FRandom;
    int FNumbers;
};

// Raised where the language raises (any of its exceptions: only that it
// raises is compared).
struct TModelError {};

// The language read plainly: a recursive walk over the generated expressions,
// with the rules of types and checks, every named answer rounded to two
// decimals (the evaluator's rounding), and nothing cached but each named
// expression's answer within one state of the numbers.
class TModel {
public:
    // The value each text N0 .. N(n - 1) stands for, parallel to the texts given to the live tree.
    std::vector<double> Numbers;
    std::vector<TGen> Expressions;

    // Forgets the answers (the numbers or texts changed).
    void Changed()
    {
        // Both caches are cleared to "not yet calculated", one entry per expression; called after
        // every change of numbers or texts.
        FValues.assign(Expressions.size(), std::nullopt);
        FTypes.assign(Expressions.size(), std::nullopt);
    }

    // Expression I's answer, as the evaluator gives it.
    std::string Outcome(int I)
    {
        // The same %.17g form the live side prints, so the two are compared digit for digit; any
        // model error becomes the word "error".
        try {
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", RoundValue(Named(I), 2));
            return text;
        } catch (const TModelError&) {
            return "error";
        }
    }
    // Cached per state; the walk through ExpressionRef recurses only into earlier expressions, so
    // it ends.
    TExpressionType NamedType(int I)
    {
        auto& type = FTypes[static_cast<size_t>(I)];
        if (!type)
            type = Type(Expressions[static_cast<size_t>(I)]);
        return *type;
    }

private:
    // An error is cached as well, so every reader of a named expression that raised raises again
    // without walking it anew.
    struct TAnswer {
        bool Error;
        double Value;
    };

    // TUnknown agrees with every type; Binary lets TUnknown win over TNil and TNil over the
    // operator's own type, e.g. Binary(TDouble, TNil, TDouble) is TNil.
    static bool Compatible(TExpressionType A, TExpressionType B) { return A == TUnknown || B == TUnknown || A == B; }
    static TExpressionType Binary(TExpressionType L, TExpressionType R, TExpressionType Kind)
    {
        return L == TUnknown || R == TUnknown ? TUnknown : L == TNil || R == TNil ? TNil : Kind;
    }
    // Relies on the enum listing Less through NotEqual together and in that order.
    static bool Relational(TGen::TKind Kind) { return Kind >= TGen::Less && Kind <= TGen::NotEqual; }

    // The unrounded value of expression I.
    double Named(int I)
    {
        // The unrounded value is cached; each reader rounds it to two decimals when it reads the
        // name.
        auto& answer = FValues[static_cast<size_t>(I)];
        if (!answer) {
            try {
                answer = TAnswer{false, Value(Expressions[static_cast<size_t>(I)])};
            } catch (const TModelError&) {
                answer = TAnswer{true, 0};
            }
        }
        if (answer->Error)
            throw TModelError();
        return answer->Value;
    }

    // The one-operand kinds answer their fixed type whatever their operand is; Value checks the
    // operand and raises there instead.
    TExpressionType Type(const TGen& G)
    {
        switch (G.Kind) {
        case TGen::Number:
        case TGen::NumberRef:
        case TGen::Negate:
        case TGen::Round:
        case TGen::RoundGiven:
        case TGen::RoundDownGiven:
        case TGen::RoundUpGiven: return TDouble;
        case TGen::Not:
        case TGen::True:
        case TGen::False: return TBoolean;
        case TGen::ExpressionRef: return NamedType(G.Target);
        // The type follows the numbers, since guards are evaluated: "if Tree.N0 > 1 then 5 fi" is
        // TDouble while N0 is 2 and TNil while N0 is 0.
        case TGen::Conditional:
            // The value of the first Boolean guard that holds; a guard that
            // raises does not hold.
            for (size_t i = 0; i + 1 < G.Operands.size(); i += 2) {
                if (Type(G.Operands[i]) != TBoolean)
                    continue;
                bool holds = false;
                try {
                    holds = Value(G.Operands[i]) != 0;
                } catch (const TModelError&) {
                }
                if (holds)
                    return Type(G.Operands[i + 1]);
            }
            return TNil;
        default: {
            const bool boolean = Relational(G.Kind) || G.Kind == TGen::And || G.Kind == TGen::Or;
            // E.g. a Boolean added to a number: Binary gives TDouble, as neither side is TUnknown
            // or TNil, and Value later raises on the operand check.
            return Binary(Type(G.Operands[0]), Type(G.Operands[1]), boolean ? TBoolean : TDouble);
        }
        }
    }

    // A NaN result raises; infinities pass through unchanged.
    static double Checked(double Value)
    {
        if (std::isnan(Value))
            throw TModelError();
        return Value;
    }

    double Value(const TGen& G)
    {
        switch (G.Kind) {
        case TGen::Number: return G.Value;
        // A number is rounded to two decimals wherever it is read, as the evaluator rounds each
        // name's answer.
        case TGen::NumberRef: return RoundValue(Numbers[static_cast<size_t>(G.Target)], 2);
        case TGen::ExpressionRef: return RoundValue(Named(G.Target), 2);
        case TGen::True: return 1;
        case TGen::False: return 0;
        case TGen::Negate:
            if (!Compatible(TDouble, Type(G.Operands[0])))
                throw TModelError();
            return Checked(-Value(G.Operands[0]));
        case TGen::Not:
            if (!Compatible(TBoolean, Type(G.Operands[0])))
                throw TModelError();
            // Any non-zero operand counts as true; the result is always 1 or 0.
            return Value(G.Operands[0]) == 0 ? 1 : 0;
        case TGen::Round:
        case TGen::RoundGiven:
        case TGen::RoundDownGiven:
        case TGen::RoundUpGiven: {
            if (!Compatible(TDouble, Type(G.Operands[0])))
                throw TModelError();
            const double x = Value(G.Operands[0]);
            // The one-argument Round uses two decimals, the evaluator's setting in these trees.
            const int32_t decimals = G.Kind == TGen::Round ? 2 : static_cast<int32_t>(G.Value);
            return Checked(G.Kind == TGen::RoundDownGiven ? RoundDownValue(x, decimals)
                           : G.Kind == TGen::RoundUpGiven ? RoundUpValue(x, decimals)
                                                          : RoundValue(x, decimals));
        }
        // A guard that raises makes the whole conditional raise here, and a guard holds when its
        // value is non-zero, whatever its type.
        case TGen::Conditional:
            for (size_t i = 0; i + 1 < G.Operands.size(); i += 2)
                if (Value(G.Operands[i]) != 0)
                    return Value(G.Operands[i + 1]);
            return 0;  // no guard holds: nil
        default: break;
        }
        // Binary operators: the operand types first, then the values.
        const TGen& left = G.Operands[0];
        const TGen& right = G.Operands[1];
        const TExpressionType l = Type(left);
        const TExpressionType r = Type(right);
        // "=" needs exactly the same type on both sides, so TUnknown against TDouble raises, while
        // "<>" accepts TUnknown against anything.
        if (G.Kind == TGen::Equal || G.Kind == TGen::NotEqual) {
            if (G.Kind == TGen::Equal ? l != r : !Compatible(l, r))
                throw TModelError();
        } else if (Relational(G.Kind)) {
            if (!Compatible(TDouble, l) || !Compatible(TDouble, r))
                throw TModelError();
        } else {
            // The operator's own type must agree with both operands: adding a conditional that is
            // nil gives the type TNil, Compatible(TNil, TDouble) is false, and the sum raises.
            const TExpressionType type = Type(G);
            if (!Compatible(type, l) || !Compatible(type, r))
                throw TModelError();
        }
        switch (G.Kind) {
        case TGen::Divide: {
            // The divisor is evaluated first, and a zero raises before the dividend is evaluated
            // at all.
            const double divisor = Value(right);
            if (divisor == 0)
                throw TModelError();
            return Checked(Value(left) / divisor);
        }
        case TGen::Percentage: {
            // Left percent of right, the right side evaluated first: 10 % 150 is 150 * 0.01 * 10,
            // which is 15 up to floating error.
            const double of = Value(right);
            return Checked(of * 0.01 * Value(left));
        }
        // The C++ operators short-circuit, so the right side, and any error in it, is reached only
        // when the left does not decide the answer.
        case TGen::And: return Value(left) != 0 && Value(right) != 0 ? 1 : 0;
        case TGen::Or: return Value(left) != 0 || Value(right) != 0 ? 1 : 0;
        default: break;
        }
        // Both sides are evaluated, left first; the comparisons below turn their bool into 1 or 0.
        const double a = Value(left);
        const double b = Value(right);
        switch (G.Kind) {
        case TGen::Add: return Checked(a + b);
        case TGen::Subtract: return Checked(a - b);
        case TGen::Multiply: return Checked(a * b);
        case TGen::Less: return a < b;
        case TGen::Greater: return a > b;
        case TGen::LessOrEqual: return a <= b;
        case TGen::GreaterOrEqual: return a >= b;
        case TGen::Equal: return a == b;
        default: return a != b;
        }
    }

    // Indexed like Expressions; nullopt means not yet calculated since the last Changed.
    std::vector<std::optional<TAnswer>> FValues;
    std::vector<std::optional<TExpressionType>> FTypes;
};

// Any exception of the language counts as "error", matching the model, which never tells one error
// from another.
std::string Outcome(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression)
{
    try {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", Evaluator->Evaluate(Expression));
        return text;
    } catch (const rtl::Exception&) {
        return "error";
    }
}

// A tree named Tree with the numbers and the expressions, and its evaluator
// (rounding to two decimals at every name).
struct TLiveTree {
    // The numbers go in as texts, so the language parses "1e2" and "-3" itself; the evaluator is
    // made without a log.
    explicit TLiveTree(const std::vector<std::string>& Numbers, const std::vector<TGen>& Expressions)
        : Tree(rtl::New<TkelExpressionTree>("Tree")), Evaluator(rtl::New<TkelExpressionEvaluator>())
    {
        Evaluator->SetTree(Tree);
        Evaluator->SetRoundingMode(rmRound);
        for (size_t i = 0; i < Numbers.size(); ++i)
            Tree->AddExpression("N" + std::to_string(i), Numbers[i]);
        for (size_t i = 0; i < Expressions.size(); ++i)
            Tree->AddExpression("V" + std::to_string(i), Render(Expressions[i]));
    }
    // The tree is held as a plain pointer and has to be freed here; the evaluator is Owned.
    ~TLiveTree() { Tree->Free(); }
    TLiveTree(const TLiveTree&) = delete;
    TLiveTree& operator=(const TLiveTree&) = delete;

    TkelExpression* Get(const std::string& Name) const { return rtl::As<TkelExpression>(Tree->GetByPath(Name)); }

    TkelExpressionTree* Tree;
    rtl::Owned<TkelExpressionEvaluator> Evaluator;
};

}  // namespace

// Rounds of numbers written over the numbers (plain ones, and now and then a
// text that is not a plain number), now and then a new text for an
// expression; after each, every expression is asked its value (once or
// twice), its type, both or nothing, in an order that changes, so that paths
// stay dirty across changes, forms are made and dropped and conditionals
// change the value they pick. Every few rounds a tree built afresh answers too.
TEST(ExpressionDifferential, GeneratedExpressionsAnswerAsTheRecursiveEvaluator)
{
    // Parallel tables of each text and the value the model takes for it; the first eleven are used
    // at the start, and the texts from "-3" on come in only through changes.
    const char* const numberTexts[] = {"0",    "1",  "2.5",   "150", "162.5", "171.25", "149.99", "7.65",
                                       "18",   "0.125", "1000", "-3",  "1e2",   "151",    "2"};
    const double numberValues[] = {0, 1, 2.5, 150, 162.5, 171.25, 149.99, 7.65, 18, 0.125, 1000, -3, 100, 151, 2};
    const int numbers = 4;
    const int count = 24;
    int failures = 0;
    for (uint32_t seed = 1; seed <= 6 && failures < 5; ++seed) {
        TGenerator generator(seed, numbers);
        // A stream of its own, so the choices of which numbers change do not shift the expressions
        // the generator makes.
        std::mt19937 random(seed * 7919);
        auto pick = [&](int N) { return static_cast<int>(random() % static_cast<unsigned>(N)); };
        TModel model;
        std::vector<std::string> texts;
        for (int i = 0; i < numbers; ++i) {
            const int n = pick(11);  // plain numbers to begin with
            texts.push_back(numberTexts[n]);
            model.Numbers.push_back(numberValues[n]);
        }
        // Expression i reads only the expressions before it.
        for (int i = 0; i < count; ++i)
            model.Expressions.push_back(generator.Expression(i));
        TLiveTree live(texts, model.Expressions);
        for (int round = 0; round < 60 && failures < 5; ++round) {
            if (round > 0) {
                // One or two numbers change in each round after the first, and the live tree gets
                // the same texts as the model's values.
                for (int k = 0; k < 1 + pick(2); ++k) {
                    const int which = pick(numbers);
                    const int n = pick(std::size(numberTexts));
                    texts[static_cast<size_t>(which)] = numberTexts[n];
                    model.Numbers[static_cast<size_t>(which)] = numberValues[n];
                    live.Get("N" + std::to_string(which))->SetExpressionText(numberTexts[n]);
                }
                // In rounds 7, 14, ... one expression gets a new text, made with Before set to its
                // own index so it still reads only earlier ones.
                if (round % 7 == 0) {
                    const int which = pick(count);
                    model.Expressions[static_cast<size_t>(which)] = generator.Expression(which);
                    live.Get("V" + std::to_string(which))->SetExpressionText(Render(model.Expressions[which]));
                }
            }
            // The model forgets its answers every round, including the first, and recalculates
            // from scratch for the current state.
            model.Changed();
            for (int k = 0; k < count; ++k) {
                // Odd rounds ask in reverse, so readers are asked before the expressions they read
                // and the live tree has to calculate those on the way.
                const int i = round % 2 ? count - 1 - k : k;
                const std::string name = "V" + std::to_string(i);
                TkelExpression* expression = live.Get(name);
                // As the round advances, each expression goes through all five kinds of question
                // in turn, e.g. V1 in round 0 gets ask 3, both type and value.
                const int ask = (round + i * 3) % 5;  // 0 nothing, 1 type, 2 value, 3 both, 4 value twice
                const std::string expected = model.Outcome(i);
                if (ask == 1 || ask == 3) {
                    const TExpressionType type = live.Evaluator->GetResultType(expression);
                    // The type is compared even where the value is an error, since a type error
                    // and a nil are still types.
                    if (type != model.NamedType(i)) {
                        ++failures;
                        ADD_FAILURE() << "seed " << seed << ", round " << round << ", type of " << name << " = "
                                      << Render(model.Expressions[i]) << ": " << ExpressionTypeName(type)
                                      << ", expected " << ExpressionTypeName(model.NamedType(i));
                    }
                }
                if (ask >= 2) {
                    const std::string first = Outcome(live.Evaluator.Get(), expression);
                    // The second ask checks that an answer kept from the first calculation still
                    // agrees.
                    const std::string second =
                        ask == 4 ? Outcome(live.Evaluator.Get(), expression) : first;
                    if (first != expected || second != expected) {
                        ++failures;
                        ADD_FAILURE() << "seed " << seed << ", round " << round << ", " << name << " = "
                                      << Render(model.Expressions[i]) << "\n  expected: " << expected
                                      << "\n  live:     " << first << "\n  again:    " << second;
                    }
                }
            }
            // In rounds 3, 7, 11, ... a tree built from the current texts answers every value,
            // with no earlier state behind it.
            if (round % 4 == 3) {
                TLiveTree fresh(texts, model.Expressions);
                for (int i = 0; i < count; ++i) {
                    const std::string name = "V" + std::to_string(i);
                    const std::string answer = Outcome(fresh.Evaluator.Get(), fresh.Get(name));
                    // The model's answer is cached for this state, so asking it again here does
                    // not walk the expression again.
                    if (answer != model.Outcome(i)) {
                        ++failures;
                        ADD_FAILURE() << "seed " << seed << ", round " << round << ", fresh " << name << " = "
                                      << Render(model.Expressions[i]) << "\n  expected: " << model.Outcome(i)
                                      << "\n  fresh:    " << answer;
                    }
                }
            }
        }
    }
}
