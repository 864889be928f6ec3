// Random readers of a few numbers, changed one at a time, checked after every
// change against a tree built afresh with the same texts: the value, or the
// same error (class and text), and the same result type, or the same error.
// The readers combine conditions with and/or/not in guards, nest
// conditionals, chain elseif parts, round, divide (by zero at times), read
// each other in chains and hold faults (operands of the wrong type,
// conditionals without "else" as arguments, texts that do not parse,
// references that do not resolve) that a change may make or clear. Either
// side of "and" and "or", and the operand of "not", may be an operand whose
// type follows values (a conditional without "else", one that is Boolean on
// one branch and a number on the other, a reader of such a conditional) or
// one that raises at times (a divisor that becomes 0, a reader of the text T0,
// which a change makes parse or not), decided by the other side or not.
//
// The seeds CI runs are few; KEL_EXPRESSION_CHANGE_SEEDS=N runs N of them.
#include "ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

class TReaderTexts {
public:
    TReaderTexts(uint32_t Seed, int Numbers) : FRandom(Seed), FNumbers(Numbers) {}

    // A reader that may read the readers before it (Before of them).
    std::string Reader(int Before)
    {
        FBefore = Before;
        switch (Pick(20)) {
        case 0: return "1 +";  // does not parse
        case 1: return "Tree.Missing + " + Number();
        case 2:
        case 3: return Guard(2);
        case 4:
            // A condition whose type follows values, for the guards that read
            // readers.
            return TypedOperand();
        case 5:
        case 6:
            // A link of a chain: the reader before (or a number) passed on,
            // at times through a division that a number can make fail.
            return Link();
        case 7: {
            // A conditional without "else" as an argument: nil, and so a type
            // error, while its guard fails.
            static const char* const functions[] = {"Round(", "RoundUp(", "RoundDown("};
            return std::string(functions[Pick(3)]) + "(if " + Link() + " = " + (Pick(2) ? "150" : "65") + " then " +
                   Number() + " fi))";
        }
        default: return Double(3);
        }
    }

private:
    int Pick(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }

    std::string Number()
    {
        static const char* const numbers[] = {"0", "1", "2", "3", "150", "1.5", "0.5", "65", "7.65"};
        return numbers[Pick(9)];
    }
    std::string Leaf()
    {
        const int choice = Pick(8);
        if (choice < 2)
            return Number();
        if (choice < 6 || FBefore == 0)
            return "Tree.N" + std::to_string(Pick(FNumbers));
        // Mostly the reader just before, so that chains form.
        return "Tree.V" + std::to_string(Pick(3) ? FBefore - 1 : Pick(FBefore));
    }
    std::string Link()
    {
        const std::string before = FBefore > 0 ? "Tree.V" + std::to_string(FBefore - 1) : "Tree.N0";
        switch (Pick(5)) {
        case 0: return before + " + 0";
        case 1: return "Round(" + before + ", 2)";
        case 2: return "if Tree.N1 > 100 then " + before + " else " + before + " * 2 / (Tree.N2 - 1) fi";
        case 3: return before;
        default: return "Tree.N" + std::to_string(Pick(FNumbers));
        }
    }
    std::string Comparison(int Depth)
    {
        static const char* const operators[] = {" > ", " < ", " >= ", " <= ", " = ", " <> "};
        if (Pick(3) == 0)  // a number against a value it takes at times
            return Leaf() + operators[Pick(6)] + (Pick(2) ? "150" : "65");
        return Double(Depth) + operators[Pick(6)] + Double(Depth);
    }
    // A conditional whose type follows the values it reads: nil when its
    // guard fails, or Boolean on one branch and a number on the other.
    std::string TypedOperand()
    {
        const std::string guard =
            "Tree.N" + std::to_string(Pick(FNumbers)) + (Pick(2) ? " > " : " < ") + (Pick(2) ? "150" : "65");
        switch (Pick(3)) {
        case 0: return "(if " + guard + " then true fi)";
        case 1: return "(if " + guard + " then 1 else true fi)";
        default: return "(if " + guard + " then false else " + Leaf() + " fi)";
        }
    }
    // An operand of "and", "or" or "not": a guard, or (one time in two) one
    // whose type follows values or that raises at times.
    std::string Operand(int Depth)
    {
        if (Pick(2) != 0)
            return Guard(Depth);
        switch (Pick(4)) {
        case 0: return TypedOperand();
        case 1:
            // A reader before (its type may follow values too), or a number.
            return FBefore > 0 ? "Tree.V" + std::to_string(Pick(FBefore)) : TypedOperand();
        case 2: return Leaf() + " / (Tree.N" + std::to_string(Pick(FNumbers)) + " - " + (Pick(2) ? "1" : "65") + ") > 1";
        default: return "Tree.T0 > 1";  // a text that parses or not
        }
    }
    std::string Guard(int Depth)
    {
        if (Depth <= 0)
            return Pick(8) == 0 ? (Pick(2) ? "true" : "false") : Comparison(0);
        switch (Pick(6)) {
        case 0: return Operand(Depth - 1) + " and " + Operand(Depth - 1);
        case 1: return Operand(Depth - 1) + " or " + Operand(Depth - 1);
        case 2: return "not (" + Operand(Depth - 1) + ")";
        case 3: return "(" + Guard(Depth - 1) + ") and not " + Comparison(0);
        default: return Comparison(Depth - 1);
        }
    }
    std::string Conditional(int Depth)
    {
        std::string text = "if " + Guard(2) + " then " + Double(Depth - 1);
        for (int i = Pick(3); i > 0; --i)
            text += " elseif " + Guard(1) + " then " + Double(Depth - 1);
        const int end = Pick(6);
        if (end == 0)
            return text + " fi";  // nil when no guard holds
        if (end == 1)
            return text + " else " + Guard(0) + " fi";  // a Boolean branch: the type follows values
        return text + " else " + Double(Depth - 1) + " fi";
    }
    std::string Double(int Depth)
    {
        if (Depth <= 0 || Pick(5) == 0)
            return Leaf();
        switch (Pick(12)) {
        case 0: return Double(Depth - 1) + " + " + Double(Depth - 1);
        case 1: return Double(Depth - 1) + " - " + Double(Depth - 1);
        case 2: return Double(Depth - 1) + " * (" + Double(Depth - 1) + " + " + Double(Depth - 1) + ")";
        case 3: return Double(Depth - 1) + " / (" + Double(Depth - 1) + " - " + Number() + ")";
        case 4: return Double(Depth - 1) + " % " + Double(Depth - 1);
        case 5: return "-(" + Double(Depth - 1) + ")";
        case 6: {
            static const char* const functions[] = {"Round(", "RoundUp(", "RoundDown("};
            const std::string function = functions[Pick(3)];
            return function + (Pick(2) ? Double(Depth - 1) : "(" + Conditional(Depth) + ")") +
                   (Pick(2) ? ", " + std::to_string(Pick(3)) : "") + ")";
        }
        case 7: return "(" + Conditional(Depth) + ") + " + Leaf();
        case 8: return "(" + Guard(1) + ") + 1";  // a Boolean operand: a type error
        default: return Conditional(Depth);
        }
    }

    std::mt19937 FRandom;
    int FNumbers;
    int FBefore = 0;
};

struct TReaderTree {
    // Logged: the evaluator has a log (whose messages are dropped as they come).
    // T0 holds Text (a text that parses or not).
    TReaderTree(const std::vector<std::string>& Numbers, const std::vector<std::string>& Readers, bool Logged,
                const std::string& Text = "2")
        : Tree(rtl::New<TkelExpressionTree>("Tree")), Log(rtl::New<TRecordingLog>()),
          Evaluator(rtl::New<TkelExpressionEvaluator>(Logged ? Log.Get() : nullptr))
    {
        Log->SetLevel(llNone);
        Evaluator->SetTree(Tree);
        Evaluator->SetRoundingMode(rmRound);
        for (size_t i = 0; i < Numbers.size(); ++i)
            Tree->AddExpression("N" + std::to_string(i), Numbers[i]);
        for (size_t i = 0; i < Readers.size(); ++i)
            Tree->AddExpression("V" + std::to_string(i), Readers[i]);
        Tree->AddExpression("T0", Text);
    }
    ~TReaderTree() { Tree->Free(); }
    TReaderTree(const TReaderTree&) = delete;
    TReaderTree& operator=(const TReaderTree&) = delete;

    TkelExpression* Get(const std::string& Name) const { return rtl::As<TkelExpression>(Tree->GetByPath(Name)); }

    TkelExpressionTree* Tree;
    rtl::Owned<TRecordingLog> Log;
    rtl::Owned<TkelExpressionEvaluator> Evaluator;
};

// Runs Seeds seeds from First; answers the number of disagreements (each reported).
int RunChanges(uint32_t First, uint32_t Seeds, int Rounds)
{
    // Values on both sides of the guards the texts write.
    static const char* const values[] = {"0", "1", "2", "3", "64", "65", "66", "149.99", "150", "150.01", "151", "-1",
                                         "0.5", "1.5", "7.65"};
    const int numbers = 3;
    const int readers = std::getenv("KEL_EXPRESSION_CHANGE_READERS") ? std::atoi(std::getenv("KEL_EXPRESSION_CHANGE_READERS")) : 12;
    int failures = 0;
    for (uint32_t seed = First; seed < First + Seeds && failures < 5; ++seed) {
        TReaderTexts generator(seed, numbers);
        std::mt19937 random(seed * 104729u);
        auto pick = [&](int N) { return static_cast<int>(random() % static_cast<unsigned>(N)); };
        std::vector<std::string> numberTexts;
        std::vector<std::string> texts;
        // T0: a text that does not parse, or one of several that do.
        static const char* const t0Texts[] = {"1 +", "Tree.N0 * 2", "3", "1 +", "Tree.N1 - 64"};
        std::string t0 = t0Texts[pick(std::size(t0Texts))];
        for (int i = 0; i < numbers; ++i)
            numberTexts.push_back(values[pick(std::size(values))]);
        for (int i = 0; i < readers; ++i)
            texts.push_back(generator.Reader(i));
        TReaderTree live(numberTexts, texts, seed % 2 == 0, t0);

        for (int round = 0; round < Rounds && failures < 5; ++round) {
            std::string change;
            if (round > 0) {
                if (pick(20) == 0) {
                    // Other decimals (Round without decimals reads them) or
                    // another rounding of the answers.
                    if (pick(2))
                        live.Evaluator->SetDecimals(live.Evaluator->GetDecimals() == 2 ? 0 : 2);
                    else
                        live.Evaluator->SetRoundingMode(live.Evaluator->GetRoundingMode() == rmRound ? rmRoundDown
                                                                                                 : rmRound);
                    change = "decimals " + std::to_string(live.Evaluator->GetDecimals()) + ", rounding " +
                             std::to_string(live.Evaluator->GetRoundingMode());
                } else if (pick(10) == 0) {
                    t0 = t0Texts[pick(std::size(t0Texts))];
                    live.Get("T0")->SetExpressionText(t0);
                    change = "T0 := " + t0;
                } else if (pick(12) == 0) {
                    const int which = pick(readers);
                    texts[static_cast<size_t>(which)] = generator.Reader(which);
                    live.Get("V" + std::to_string(which))->SetExpressionText(texts[static_cast<size_t>(which)]);
                    change = "V" + std::to_string(which) + " := " + texts[static_cast<size_t>(which)];
                } else {
                    const int which = pick(numbers);
                    numberTexts[static_cast<size_t>(which)] = values[pick(std::size(values))];
                    live.Get("N" + std::to_string(which))->SetExpressionText(numberTexts[static_cast<size_t>(which)]);
                    change = "N" + std::to_string(which) + " := " + numberTexts[static_cast<size_t>(which)];
                }
            }
            TReaderTree fresh(numberTexts, texts, seed % 2 == 0, t0);
            fresh.Evaluator->SetDecimals(live.Evaluator->GetDecimals());
            fresh.Evaluator->SetRoundingMode(live.Evaluator->GetRoundingMode());
            for (int k = 0; k < readers; ++k) {
                const int i = round % 2 ? readers - 1 - k : k;
                const std::string name = "V" + std::to_string(i);
                TkelExpression* expression = live.Get(name);
                TkelExpression* twin = fresh.Get(name);
                // 0 nothing, 1 type, 2 value, 3 value then type, 4 value twice
                const int ask = pick(5);
                std::string got;
                std::string expected;
                if (ask >= 2) {
                    got += ValueOutcome(live.Evaluator.Get(), expression);
                    expected += ValueOutcome(fresh.Evaluator.Get(), twin);
                }
                if (ask == 4)
                    got += " / " + ValueOutcome(live.Evaluator.Get(), expression), expected += " / " + expected;
                if (ask == 1 || ask == 3) {
                    got += " | " + TypeOutcome(live.Evaluator.Get(), expression);
                    expected += " | " + TypeOutcome(fresh.Evaluator.Get(), twin);
                }
                if (got != expected) {
                    ++failures;
                    std::string context = " T0=" + t0;
                    for (int n = 0; n < numbers; ++n)
                        context += " N" + std::to_string(n) + "=" + numberTexts[static_cast<size_t>(n)];
                    for (int v = 0; v < readers; ++v)
                        context += "\n  V" + std::to_string(v) + " = " + texts[static_cast<size_t>(v)];
                    ADD_FAILURE() << "seed " << seed << ", round " << round << " (" << change << "), " << name
                                  << "\n  fresh: " << expected << "\n  live:  " << got << "\n numbers:" << context;
                }
            }
        }
    }
    return failures;
}

}  // namespace

TEST(ExpressionChangeDifferential, ReadersAnswerAsAFreshTreeAfterEveryChange)
{
    uint32_t seeds = 12;
    if (const char* more = std::getenv("KEL_EXPRESSION_CHANGE_SEEDS"))
        seeds = static_cast<uint32_t>(std::strtoul(more, nullptr, 10));
    uint32_t first = 1;
    if (const char* from = std::getenv("KEL_EXPRESSION_CHANGE_FIRST"))
        first = static_cast<uint32_t>(std::strtoul(from, nullptr, 10));
    RunChanges(first, seeds, 40);
}

// Errors that a change makes and clears: a conditional without "else" as an
// argument (a type error while its guard fails), read by a sum and through a
// chain; a divisor that becomes 0 while the dividend raises too; a guard that
// reads a text that does not parse; a type that other decimals change. Each reader is asked its value and its
// type (in both orders) after every change, from a tree that also calculated
// it before (with its flat form where it has one).
TEST(ExpressionChangeDifferential, ErrorsAChangeMakesOrClearsAnswerAsAFreshTree)
{
    const std::vector<std::string> readers = {
        "RoundUp((if Tree.N0 = 150 then 3 fi))",
        "Tree.V0 + 198",
        "Tree.N0 + 0",
        "RoundUp((if Tree.V2 = 150 then 3 fi)) + Tree.V2",
        "if Tree.N1 > 3 then Tree.N0 else (Tree.N1 > 2) + 1 fi",
        "Tree.V4 / (Tree.N1 - 3) + Tree.V1",
        "1 +",
        "if Tree.N0 < 120 then (if Tree.V6 > 1 then 1 else 2 fi) else Tree.N0 fi",
        "if Tree.N0 > 140 and Tree.N1 <> 3 or not (Tree.N0 <> 100) then Tree.V5 else Tree.V1 * 2 fi",
        // With no decimals V9 is read as 0, and V10 is Boolean (V11 a type error).
        "Tree.N1 / 10",
        "if Tree.V9 = 0 then true else 1 fi",
        "Tree.V10 + 1",
        // The conditional without "else" inside a conditional's value: the
        // value's types are checked by the outer conditional's calculation,
        // and a reset (other decimals) must reach them.
        "if Tree.N1 > 0 then RoundUp((if Tree.N0 = 150 then 3 fi)) else 0 fi",
        "Tree.V12 + 198",
        "if true then Round((if Tree.V9 = 0 then 1 else false fi), 0) fi",
        // A chain of operators whose type calculation raises at its bottom
        // (a text that does not parse, behind a guard): a reset must reach
        // the guard's values below the chain.
        "1 +",
        "(if Tree.V9 = 0 then 7.65 else (if Tree.V15 > 1 then 1 else 2 fi) fi) + 1 + 1 + 1",
        // The same as a conditional's value, and a sum that reads it: 3 and
        // 201 with no decimals, else the type error.
        "if true then RoundUp((if Tree.V9 = 0 then 3 fi)) fi",
        "Tree.V17 + 198",
    };
    const std::vector<std::vector<std::string>> values = {{"100", "2"}, {"150", "2"}, {"150", "4"}, {"120", "3"},
                                                          {"150", "3"}, {"100", "4"}, {"150", "2"}, {"100", "3"},
                                                          {"150", "2"}, {"120", "2"}};
    // 0: type, value, type; 1: the same in reverse; 2: values alone (a type
    // asked reaches what the value's calculation may have left unreached).
    for (int order = 0; order < 3; ++order) {
        TReaderTree live(values[0], readers, false);
        for (size_t round = 0; round < 3 * values.size(); ++round) {
            const std::vector<std::string>& numbers = values[round % values.size()];
            live.Get("N0")->SetExpressionText(numbers[0]);
            live.Get("N1")->SetExpressionText(numbers[1]);
            // Every third round without decimals.
            const int32_t decimals = round % 3 == 2 ? 0 : 2;
            live.Evaluator->SetDecimals(decimals);
            TReaderTree fresh(numbers, readers, false);
            fresh.Evaluator->SetDecimals(decimals);
            for (size_t k = 0; k < readers.size(); ++k) {
                // (The readers of others first, in turn.)
                const size_t i = order == 1 ? readers.size() - 1 - k : k;
                const std::string name = "V" + std::to_string(i);
                TkelExpression* expression = live.Get(name);
                TkelExpression* twin = fresh.Get(name);
                const std::string where = "round " + std::to_string(round) + ", N0 " + numbers[0] + ", N1 " +
                                          numbers[1] + ", decimals " + std::to_string(decimals) + ": " + readers[i];
                if (order == 0) {
                    EXPECT_EQ(TypeOutcome(live.Evaluator.Get(), expression),
                              TypeOutcome(fresh.Evaluator.Get(), twin))
                        << "type, " << where;
                }
                EXPECT_EQ(ValueOutcome(live.Evaluator.Get(), expression), ValueOutcome(fresh.Evaluator.Get(), twin))
                    << where;
                if (order < 2) {
                    EXPECT_EQ(TypeOutcome(live.Evaluator.Get(), expression),
                              TypeOutcome(fresh.Evaluator.Get(), twin))
                        << "type after the value, " << where;
                }
            }
        }
    }
}
