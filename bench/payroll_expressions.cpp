// The expression language at payroll sizes, each beside a hand-written C++
// floor computing the same values in the same run; the ratios are printed at
// the end.
//
//   ParseEvaluate/N   N typical payroll expressions (sums, conditionals,
//                     paths, rounding) parsed and evaluated; floor: the same
//                     arithmetic written in C++.
//   ParseEvaluate_Paired   rounds of 10^5 and of 10^3 expressions in turn,
//                     each timed: the time per expression at 10^5 against
//                     that at 10^3 (its "growth" counter, and the last line).
//   PayslipFull/E     a payslip tree of 10 named expressions per employee
//                     (E employees, 10*E expressions, every employee's tax
//                     depending on one shared rate), all evaluated after every
//                     text changed (parse and compute); floor: the payslips in C++
//                     (every other employee without overtime). Its ratio
//                     comes from PayslipFull_Paired, both sides in turn.
//   PayslipChange/one_payout/E   one employee's hours changed, that employee's
//                     payout evaluated again: only what depends on the change
//                     is computed, so the cost should not grow with E.
//   PayslipChange/whole_tree/E   the same change, then the whole tree
//                     evaluated (cache answers for everything else).
//
// Beside the peer muparser (same process, same arithmetic; Round is given to
// it as a function using the same rounding routine):
//   ParseEvaluate_Muparser/N   the same N texts, one parser reused: SetExpr,
//                     Eval (muparser compiles on the first Eval).
//   ParseEvaluate_PairedMuparser/N   a round of each in turn per iteration;
//                     its ratio line is the median of the pairs' ratios.
//   Change/<case>/<values>   re-evaluation after one change, beside muparser
//                     doing the same work (a variable assigned, its readers
//                     evaluated again); each case times blocks of both in
//                     turn, and its ratio line is the median of the pairs'
//                     ratios. The variable takes two values in turn: "steady"
//                     162.5 and 171.25, above every guard of the readers, and
//                     "crossing" 140 and 162.5, on both sides of the guards
//                     (every change makes the conditionals pick the other
//                     value, as overtime above a threshold does):
//     arithmetic      one variable (an expression holding a number) changes,
//                     one of the four expressions that read it is evaluated
//                     again (also BM_ChangeOne and BM_ChangeOne_Muparser alone);
//     conditional     a conditional reader with Round;
//     four_readers    all four readers evaluated again;
//     brackets        an arithmetic reader with brackets;
//     and_guard, or_not_guard   a conditional whose guard combines
//                     conditions with "and", or with "or" and "not";
//     nested          a conditional inside a conditional's value;
//     elseif_chain    three guards, the last with "and" and "not";
//                     these guard shapes take four values in turn across
//                     every guard and every part of one ("crossing": 140,
//                     155, 147.5, 162.5);
//     min             the lesser of the variable and 150, a conditional
//                     (muparser: its built-in min);
//     nested_plain    the nested conditional without Round (four values
//                     across its guards, as nested);
//     short_sum       a short sum in brackets, "(V + Rate) * 2";
//                     these three carry no Round, where muparser pays for
//                     a callback;
//     payslip_chain   one payslip's hours change and its payout is evaluated:
//                     a chain of ten expressions, each answer rounded (muparser:
//                     eight parsers in turn, each answer rounded into the
//                     variable the next reads).
#include "Handles.h"
#include "kelExpression.h"
#include "kelExpressionParseTree.h"
#include "BenchRatios.h"
#include "payrollExpressionsLibrary.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// prefix + i, built by appending (GCC 12 warns falsely on "E" + std::to_string(i)).
std::string Numbered(const char* Prefix, int I)
{
    std::string name = Prefix;
    name += std::to_string(I);
    return name;
}

const char* const kTypical[] = {
    "Tree.Base.Hours * Tree.Base.Rate + %d",
    "if Tree.Base.Hours > 150 then Round(Tree.Base.Rate * 1.5 * (Tree.Base.Hours - 150), 2) else 0 fi",
    "Round(Tree.Base.Hours * Tree.Base.Rate %% 19.5)",
    "(Tree.Base.Hours + %d) * 1.08 - Tree.Base.Rate",
};

double Floor(int i, double hours, double rate)
{
    switch (i % 4) {
    case 0: return hours * rate + i;
    case 1: return hours > 150 ? RoundValue(rate * 1.5 * (hours - 150), 2) : 0;
    case 2: return RoundValue(19.5 * 0.01 * (hours * rate), 2);
    default: return (hours + i) * 1.08 - rate;
    }
}

std::string Typical(int i)
{
    char text[160];
    std::snprintf(text, sizeof text, kTypical[i % 4], i);
    return text;
}

// N typical expressions added to a fresh tree and evaluated, then the tree freed.
class TParseEvaluateRound {
public:
    explicit TParseEvaluateRound(int N) : FCount(N)
    {
        for (int i = 0; i < N; ++i) {
            FTexts.push_back(Typical(i));
            // Names as a payroll makes them ("E42"): added in the order of their
            // numbers, which is not the order of the names ("E10" < "E2").
            FNames.push_back(Numbered("E", i));
        }
    }

    void Run()
    {
        auto* tree = rtl::New<TkelExpressionTree>("Tree");
        tree->Add("Base", nullptr);
        tree->AddExpressionByLocation("Tree.Base", "Hours", "162.5");
        tree->AddExpressionByLocation("Tree.Base", "Rate", "14.25");
        tree->Add("X", nullptr);
        rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
        evaluator->SetTree(tree);
        for (size_t i = 0; i < FTexts.size(); ++i)
            tree->AddExpressionByLocation("Tree.X", FNames[i], FTexts[i]);
        auto* x = tree->GetItemByPath("X");
        for (int i = 0; i < x->GetNumChildren(); ++i)
            FCheck += evaluator->Evaluate(rtl::As<TkelExpression>(x->GetChild(i)->GetObject()));
        tree->Free();
    }
    int Count() const { return FCount; }
    double Check() const { return FCheck; }

private:
    int FCount;
    std::vector<std::string> FTexts;
    std::vector<std::string> FNames;
    double FCheck = 0;
};

void BM_ParseEvaluate(benchmark::State& state)
{
    TParseEvaluateRound round(static_cast<int>(state.range(0)));
    // One round before the timed ones: the first on a fresh heap pays for its
    // pages, which the steady state (what is compared) does not.
    round.Run();
    for (auto _ : state)
        round.Run();
    benchmark::DoNotOptimize(round.Check());
    state.SetItemsProcessed(state.iterations() * round.Count());
}

// Time per expression at 10^5 against 10^3, measured in pairs: each iteration
// times one round of 10^5 and 100 rounds of 10^3 (the same number of
// expressions), so that a change of the machine's speed during the run weighs
// on both sizes alike (two benchmarks run one after the other compare two
// speeds as often as two sizes).
void BM_ParseEvaluate_Paired(benchmark::State& state)
{
    TParseEvaluateRound small(1000);
    TParseEvaluateRound large(100000);
    small.Run();
    large.Run();
    double smallSeconds = 0;
    double largeSeconds = 0;
    std::vector<double> ratios;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Each size first runs untimed once (as many expressions as the timed
        // part), so that the heap the other size left is not what is timed.
        large.Run();
        const auto startLarge = Clock::now();
        large.Run();
        const auto endLarge = Clock::now();
        for (int i = 0; i < 100; ++i)
            small.Run();
        const auto startSmall = Clock::now();
        for (int i = 0; i < 100; ++i)
            small.Run();
        const double largeRound = std::chrono::duration<double>(endLarge - startLarge).count();
        const double smallRounds = std::chrono::duration<double>(Clock::now() - startSmall).count();
        largeSeconds += largeRound;
        smallSeconds += smallRounds;
        if (smallRounds > 0)
            ratios.push_back(largeRound / smallRounds);
    }
    benchmark::DoNotOptimize(small.Check() + large.Check());
    const double growth = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
    // How parsing and evaluating grow: the time per expression at 10^5 against 10^3.
    benchratios::Paired("BM_ParseEvaluate/100000 per expression", "BM_ParseEvaluate/1000 per expression",
                        std::move(ratios));
    state.counters["growth"] = growth;
    const double expressions = static_cast<double>(state.iterations()) * large.Count();
    state.counters["ns_1000"] = expressions > 0 ? smallSeconds * 1e9 / expressions : 0;
    state.counters["ns_100000"] = expressions > 0 ? largeSeconds * 1e9 / expressions : 0;
    state.SetItemsProcessed(state.iterations() * 4 * large.Count());
}

// The typical texts in muparser's syntax.
const char* const kTypicalMuparser[] = {
    "hours * rate + %d",
    "hours > 150 ? Round(rate * 1.5 * (hours - 150), 2) : 0",
    "Round(19.5 * 0.01 * (hours * rate), 2)",
    "(hours + %d) * 1.08 - rate",
};

double MuparserRound(double X, double Decimals)
{
    return RoundValue(X, static_cast<int32_t>(Decimals));
}

void BM_ParseEvaluate_Muparser(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
        char text[160];
        std::snprintf(text, sizeof text, kTypicalMuparser[i % 4], i);
        texts.push_back(text);
    }
    double hours = 162.5, rate = 14.25;
    mu::Parser parser;
    parser.DefineVar("hours", &hours);
    parser.DefineVar("rate", &rate);
    parser.DefineFun("Round", MuparserRound);
    double check = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            parser.SetExpr(text);
            check += parser.Eval();
        }
    }
    benchmark::DoNotOptimize(check);
    state.SetItemsProcessed(state.iterations() * n);
}

// The same N texts parsed and evaluated by muparser, one parser reused.
class TParseEvaluateMuparserRound {
public:
    explicit TParseEvaluateMuparserRound(int N)
    {
        for (int i = 0; i < N; ++i) {
            char text[160];
            std::snprintf(text, sizeof text, kTypicalMuparser[i % 4], i);
            FTexts.push_back(text);
        }
        FParser.DefineVar("hours", &FHours);
        FParser.DefineVar("rate", &FRate);
        FParser.DefineFun("Round", MuparserRound);
    }
    void Run()
    {
        for (const std::string& text : FTexts) {
            FParser.SetExpr(text);
            FCheck += FParser.Eval();
        }
    }
    double Check() const { return FCheck; }

private:
    std::vector<std::string> FTexts;
    double FHours = 162.5, FRate = 14.25;
    mu::Parser FParser;
    double FCheck = 0;
};

// Ours against muparser on the same N texts, a round of each in turn per
// iteration: the ratio line is the median of the pairs' ratios.
void BM_ParseEvaluate_PairedMuparser(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TParseEvaluateRound ours(n);
    TParseEvaluateMuparserRound peer(n);
    ours.Run();  // (each pays for its fresh pages once, untimed)
    peer.Run();
    benchratios::TPairedTimer timer;
    for (auto _ : state)
        timer.Time([&] { ours.Run(); }, [&] { peer.Run(); });
    benchmark::DoNotOptimize(ours.Check() + peer.Check());
    timer.Report("BM_ParseEvaluate/" + std::to_string(n), "muparser");
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

// The variable and the four expressions that read it, in both languages.
const char* const kReaders[][2] = {
    {"Tree.V * Tree.Rate + 3", "v * rate + 3"},
    {"if Tree.V > 150 then (Tree.V - 150) * 1.5 else 0 fi", "v > 150 ? (v - 150) * 1.5 : 0"},
    {"(Tree.V + 12) * 1.08 - Tree.Rate", "(v + 12) * 1.08 - rate"},
    {"Tree.V % 19.5", "19.5 * 0.01 * v"},
};
// A conditional reader with Round.
const char* const kConditionalReader[][2] = {
    {"if Tree.V > 150 then Round((Tree.V - 150) * Tree.Rate * 1.5, 2) else 0 fi",
     "v > 150 ? Round((v - 150) * rate * 1.5, 2) : 0"},
};
// The values a change case writes in turn (two, or four).
struct TValues {
    const char* Texts[4];
    double Numbers[4];
    size_t Count;
};
constexpr TValues kSteady{{"162.5", "171.25"}, {162.5, 171.25}, 2};      // above every guard
constexpr TValues kCrossing{{"140", "162.5"}, {140, 162.5}, 2};           // across the guards
// Across every guard of the guard shapes below (145, 150, 160, and V * Rate
// against 2300): each change makes another guard, or another part of one, decide.
constexpr TValues kCrossingAll{{"140", "155", "147.5", "162.5"}, {140, 155, 147.5, 162.5}, 4};

// The index of the value after At among Count (no division in the loop).
inline size_t NextValue(size_t At, size_t Count)
{
    return At + 1 == Count ? 0 : At + 1;
}

// Which readers a change case holds, and how many of them (the first) it
// evaluates again after each change.
struct TReaders {
    const char* const (*Texts)[2];
    size_t Count;
    size_t Evaluated;
};
constexpr TReaders kArithmetic{kReaders, 4, 1};
constexpr TReaders kConditional{kConditionalReader, 1, 1};
constexpr TReaders kFourReaders{kReaders, 4, 4};

// Arithmetic in brackets.
const char* const kBracketReader[][2] = {
    {"(Tree.V + Tree.Rate) * (Tree.V - 12.5) / (Tree.Rate + 1) - (Tree.V - 3) * 2",
     "(v + rate) * (v - 12.5) / (rate + 1) - (v - 3) * 2"},
};
// Guards that combine conditions, nested conditionals and elseif chains.
const char* const kAndGuardReader[][2] = {
    {"if Tree.V > 150 and Tree.V * Tree.Rate < 2300 then Round((Tree.V - 150) * Tree.Rate * 1.5, 2) else 0 fi",
     "v > 150 && v * rate < 2300 ? Round((v - 150) * rate * 1.5, 2) : 0"},
};
const char* const kOrNotGuardReader[][2] = {
    {"if not (Tree.V <= 150) or Tree.V < 145 then Round(Tree.V * Tree.Rate * 0.1, 2) else 0 fi",
     "!(v <= 150) || v < 145 ? Round(v * rate * 0.1, 2) : 0"},
};
const char* const kNestedReader[][2] = {
    {"if Tree.V > 150 then (if Tree.V > 160 then Round((Tree.V - 160) * Tree.Rate * 2, 2) "
     "else Round((Tree.V - 150) * Tree.Rate * 1.5, 2) fi) else 0 fi",
     "v > 150 ? (v > 160 ? Round((v - 160) * rate * 2, 2) : Round((v - 150) * rate * 1.5, 2)) : 0"},
};
const char* const kElseifReader[][2] = {
    {"if Tree.V > 160 then Round(Tree.V * Tree.Rate * 0.3, 2) elseif Tree.V > 150 then Round(Tree.V * Tree.Rate * "
     "0.2, 2) elseif Tree.V > 145 and not (Tree.Rate > 20) then Round(Tree.V * Tree.Rate * 0.1, 2) else 0 fi",
     "v > 160 ? Round(v * rate * 0.3, 2) : (v > 150 ? Round(v * rate * 0.2, 2) : "
     "(v > 145 && !(rate > 20) ? Round(v * rate * 0.1, 2) : 0))"},
};
// The cheap shapes, where muparser pays for no callback: the lesser of the
// variable and a threshold (our language has no "min": a conditional), a
// nested conditional without Round, and a short sum in brackets.
const char* const kMinReader[][2] = {
    {"if Tree.V < 150 then Tree.V else 150 fi", "min(v, 150)"},
};
const char* const kNestedPlainReader[][2] = {
    {"if Tree.V > 150 then (if Tree.V > 160 then (Tree.V - 160) * Tree.Rate * 2 "
     "else (Tree.V - 150) * Tree.Rate * 1.5 fi) else 0 fi",
     "v > 150 ? (v > 160 ? (v - 160) * rate * 2 : (v - 150) * rate * 1.5) : 0"},
};
const char* const kShortSumReader[][2] = {
    {"(Tree.V + Tree.Rate) * 2", "(v + rate) * 2"},
};
constexpr TReaders kBracket{kBracketReader, 1, 1};
constexpr TReaders kMin{kMinReader, 1, 1};
constexpr TReaders kNestedPlain{kNestedPlainReader, 1, 1};
constexpr TReaders kShortSum{kShortSumReader, 1, 1};
constexpr TReaders kAndGuard{kAndGuardReader, 1, 1};
constexpr TReaders kOrNotGuard{kOrNotGuardReader, 1, 1};
constexpr TReaders kNested{kNestedReader, 1, 1};
constexpr TReaders kElseif{kElseifReader, 1, 1};

// One variable and the expressions that read it: Steps(N) writes the
// variable N times, each time evaluating the chosen readers again.
class TChangeOne {
public:
    explicit TChangeOne(const TReaders& Readers = kArithmetic, const TValues& Values = kSteady)
        : FTree(rtl::New<TkelExpressionTree>("Tree")),
          FEvaluator(rtl::New<TkelExpressionEvaluator>()),
          FTexts{Values.Texts[0], Values.Texts[1], Values.Texts[Values.Count > 2 ? 2 : 0],
                 Values.Texts[Values.Count > 3 ? 3 : 0]},
          FCount(Values.Count)
    {
        FTree->AddExpression("V", FTexts[0]);
        FTree->AddExpression("Rate", "14.25");
        FEvaluator->SetTree(FTree);
        for (size_t i = 0; i < Readers.Count; ++i) {
            std::string name = Numbered("R", static_cast<int>(i));
            FTree->AddExpression(name, Readers.Texts[i][0]);
            auto* reader = rtl::As<TkelExpression>(FTree->GetByPath(name));
            FCheck += FEvaluator->Evaluate(reader);
            if (i < Readers.Evaluated)
                FReaders.push_back(reader);
        }
        FV = rtl::As<TkelExpression>(FTree->GetByPath("V"));
    }
    ~TChangeOne() { FTree->Free(); }
    TChangeOne(const TChangeOne&) = delete;
    TChangeOne& operator=(const TChangeOne&) = delete;

    // (Not inlined: a profiler counts the instructions of each side by its Steps.)
    [[gnu::noinline]] void Steps(size_t N)
    {
        for (size_t i = 0; i < N; ++i) {
            FAt = NextValue(FAt, FCount);
            FV->SetExpressionText(FTexts[FAt]);
            for (TkelExpression* reader : FReaders)
                FCheck += FEvaluator->Evaluate(reader);
        }
    }
    double Check() const { return FCheck; }

private:
    TkelExpressionTree* FTree;
    rtl::Owned<TkelExpressionEvaluator> FEvaluator;
    std::vector<TkelExpression*> FReaders;
    TkelExpression* FV = nullptr;
    // The texts made once: building a string in the loop would be the
    // benchmark's own cost, which muparser's assignment of a double does not pay.
    const std::string FTexts[4];
    const size_t FCount;
    size_t FAt = 0;
    double FCheck = 0;
};

// "not" for muparser, which has no such operator of its own.
double MuparserNot(double X)
{
    return X == 0 ? 1.0 : 0.0;
}

double MuparserRoundDown(double X, double Decimals)
{
    return RoundDownValue(X, static_cast<int32_t>(Decimals));
}

// The same in muparser: the variable assigned, the chosen readers' parsers
// evaluated.
class TChangeOneMuparser {
public:
    explicit TChangeOneMuparser(const TReaders& Readers = kArithmetic, const TValues& Values = kSteady)
        : FValues{Values.Numbers[0], Values.Numbers[1], Values.Numbers[2], Values.Numbers[3]},
          FCount(Values.Count), FV(Values.Numbers[0])
    {
        for (size_t i = 0; i < Readers.Count; ++i) {
            auto parser = std::make_unique<mu::Parser>();
            parser->DefineVar("v", &FV);
            parser->DefineVar("rate", &FRate);
            parser->DefineFun("Round", MuparserRound);
            parser->DefineInfixOprt("!", MuparserNot);
            parser->SetExpr(Readers.Texts[i][1]);
            FCheck += parser->Eval();
            if (i < Readers.Evaluated)
                FReaders.push_back(std::move(parser));
        }
    }

    [[gnu::noinline]] void Steps(size_t N)
    {
        for (size_t i = 0; i < N; ++i) {
            FAt = NextValue(FAt, FCount);
            FV = FValues[FAt];
            for (const auto& reader : FReaders)
                FCheck += reader->Eval();
        }
    }
    double Check() const { return FCheck; }

private:
    const double FValues[4];
    const size_t FCount;
    double FV;
    double FRate = 14.25;
    std::vector<std::unique_ptr<mu::Parser>> FReaders;
    size_t FAt = 0;
    double FCheck = 0;
};

void BM_ChangeOne(benchmark::State& state)
{
    TChangeOne change;
    for (auto _ : state)
        change.Steps(1);
    benchmark::DoNotOptimize(change.Check());
}

void BM_ChangeOne_Muparser(benchmark::State& state)
{
    TChangeOneMuparser change;
    for (auto _ : state)
        change.Steps(1);
    benchmark::DoNotOptimize(change.Check());
}

// Ours against muparser in pairs: each iteration times a block of changes of
// each in turn (which one first alternates), so that a change of the
// machine's speed during the run weighs on both alike; the ratio line of the
// case is the median of the pairs' ratios (a pair that something else on the
// machine slowed down does not move it).
template <class Ours, class Peer>
void PairedChanges(benchmark::State& state, Ours& ours, Peer& peer, const std::string& Name)
{
    constexpr size_t kSteps = 2000;
    ours.Steps(kSteps);
    peer.Steps(kSteps);
    benchratios::TPairedTimer timer;
    for (auto _ : state)
        timer.Time([&] { ours.Steps(kSteps); }, [&] { peer.Steps(kSteps); });
    benchmark::DoNotOptimize(ours.Check() + peer.Check());
    timer.Report("BM_Change/" + Name, "muparser");
    const double steps = static_cast<double>(state.iterations()) * kSteps;
    state.counters["ns_ours"] = steps > 0 ? timer.MeasuredSeconds() * 1e9 / steps : 0;
    state.counters["ns_muparser"] = steps > 0 ? timer.FloorSeconds() * 1e9 / steps : 0;
}

void BM_Change_Paired(benchmark::State& state, const TReaders* Readers, const TValues* Values, const char* Name)
{
    TChangeOne ours(*Readers, *Values);
    TChangeOneMuparser peer(*Readers, *Values);
    // Both compute the same values.
    if (ours.Check() != peer.Check())
        state.SkipWithError("the readers and muparser disagree");
    PairedChanges(state, ours, peer, Name);
    if (ours.Check() != peer.Check())
        state.SkipWithError("the readers and muparser disagree after the changes");
}

void BM_ParseEvaluate_Floor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double check = 0;
    for (auto _ : state) {
        volatile double hours = 162.5, rate = 14.25;
        for (int i = 0; i < n; ++i)
            check += Floor(i, hours, rate);
    }
    benchmark::DoNotOptimize(check);
    state.SetItemsProcessed(state.iterations() * n);
}

// Ten expressions per employee; Tax depends on the shared rate.
const char* const kPayslip[][2] = {
    {"Hours", "160"},
    {"Rate", "12.5"},
    {"Overtime", "if Parent.Hours > 150 then Parent.Hours - 150 else 0 fi"},
    {"Base", "(Parent.Hours - Parent.Overtime) * Parent.Rate"},
    {"Extra", "Round(Parent.Overtime * Parent.Rate * 1.5)"},
    {"Gross", "Parent.Base + Parent.Extra"},
    {"Tax", "RoundDown(Parent.Gross % Tree.Settings.TaxRate, 2)"},
    {"Social", "Round(Parent.Gross % 7.65)"},
    {"Net", "Parent.Gross - Parent.Tax - Parent.Social"},
    {"Payout", "if Parent.Net > 0 then Parent.Net else 0 fi"},
};

// The hours of employee E: every other one works no overtime, so that both
// sides of every guard of the payslip are taken.
int PayslipHours(int E)
{
    return E % 2 == 0 ? 160 : 140;
}

struct Payslips {
    TkelExpressionTree* tree;
    rtl::Owned<TkelExpressionEvaluator> evaluator;
    std::vector<TkelExpression*> all;
    std::vector<TkelExpression*> hours;
    std::vector<TkelExpression*> payouts;

    explicit Payslips(int employees)
        : tree(rtl::New<TkelExpressionTree>("Tree")), evaluator(rtl::New<TkelExpressionEvaluator>())
    {
        evaluator->SetTree(tree);
        evaluator->SetRoundingMode(rmRound);
        tree->Add("Settings", nullptr);
        tree->AddExpressionByLocation("Tree.Settings", "TaxRate", "18");
        for (int e = 0; e < employees; ++e) {
            std::string name = Numbered("Emp", e);
            tree->Add(name, nullptr);
            for (const auto& row : kPayslip)
                tree->AddExpressionByLocation("Tree." + name, row[0],
                                              std::string(row[0]) == "Hours" ? std::to_string(PayslipHours(e)) : row[1]);
            auto* node = tree->GetItemByPath(name);
            hours.push_back(rtl::As<TkelExpression>(node->GetByPath("Hours")));
            payouts.push_back(rtl::As<TkelExpression>(node->GetByPath("Payout")));
            for (int i = 0; i < node->GetNumChildren(); ++i)
                all.push_back(rtl::As<TkelExpression>(node->GetChild(i)->GetObject()));
        }
    }
    ~Payslips() { tree->Free(); }

    double EvaluateAll()
    {
        double sum = 0;
        for (TkelExpression* expression : all)
            sum += evaluator->Evaluate(expression);
        return sum;
    }
};

// Every text changed (a blank added, then taken away again): every
// expression parses and computes again.
double PayslipFullRound(Payslips& P, bool& Blank)
{
    Blank = !Blank;
    for (TkelExpression* expression : P.all) {
        std::string text = expression->ExpressionText();
        expression->SetExpressionText(Blank ? text + " " : text.substr(0, text.size() - 1));
    }
    return P.EvaluateAll();
}

void BM_PayslipFull(benchmark::State& state)
{
    Payslips payslips(static_cast<int>(state.range(0)));
    double check = payslips.EvaluateAll();
    bool blank = false;
    for (auto _ : state)
        check += PayslipFullRound(payslips, blank);
    benchmark::DoNotOptimize(check);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(payslips.all.size()));
}

double PayslipFloor(double hours, double rate, double taxRate)
{
    double overtime = hours > 150 ? hours - 150 : 0;
    double base = (hours - overtime) * rate;
    double extra = RoundValue(RoundValue(overtime * rate * 1.5, 2), 2);
    double gross = RoundValue(base + extra, 2);
    double tax = RoundValue(RoundDownValue(taxRate * 0.01 * gross, 2), 2);
    double social = RoundValue(RoundValue(7.65 * 0.01 * gross, 2), 2);
    double net = RoundValue(gross - tax - social, 2);
    return net > 0 ? net : 0;
}

double PayslipFloorRound(int Employees)
{
    volatile double rate = 12.5, taxRate = 18;
    double sum = 0;
    for (int e = 0; e < Employees; ++e)
        sum += PayslipFloor(PayslipHours(e), rate, taxRate);
    return sum;
}

void BM_PayslipFull_Floor(benchmark::State& state)
{
    const int employees = static_cast<int>(state.range(0));
    double check = 0;
    for (auto _ : state)
        check += PayslipFloorRound(employees);
    benchmark::DoNotOptimize(check);
    state.SetItemsProcessed(state.iterations() * employees * 10);
}

// The full payslip against its floor, measured in pairs.
void BM_PayslipFull_Paired(benchmark::State& state)
{
    const int employees = static_cast<int>(state.range(0));
    Payslips payslips(employees);
    payslips.EvaluateAll();
    // Both compute the same payouts.
    for (int e = 0; e < employees; ++e)
        if (payslips.evaluator->Evaluate(payslips.payouts[static_cast<size_t>(e)]) !=
            PayslipFloor(PayslipHours(e), 12.5, 18)) {
            state.SkipWithError("the payslip tree and its floor disagree");
            return;
        }
    bool blank = false;
    double check = 0;
    benchratios::TPairedTimer timer;
    for (auto _ : state)
        timer.Time([&] { check += PayslipFullRound(payslips, blank); }, [&] { check += PayslipFloorRound(employees); });
    benchmark::DoNotOptimize(check);
    timer.Report("BM_PayslipFull/" + std::to_string(employees), "BM_PayslipFull_Floor/" + std::to_string(employees));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(payslips.all.size()));
}

// One employee's hours change; then that employee's payout (Sweep false) or
// the whole tree (Sweep true) is evaluated.
void BM_PayslipChange(benchmark::State& state, bool Sweep)
{
    Payslips payslips(static_cast<int>(state.range(0)));
    double check = payslips.EvaluateAll();
    size_t middle = payslips.hours.size() / 2;
    int step = 0;
    for (auto _ : state) {
        payslips.hours[middle]->SetExpressionText(std::to_string(150 + ++step % 20));
        check += Sweep ? payslips.EvaluateAll() : payslips.evaluator->Evaluate(payslips.payouts[middle]);
    }
    benchmark::DoNotOptimize(check);
}

// One payslip of the payslip tree: its hours written, its payout evaluated
// (the chain of ten expressions, rounded at every name as the evaluator asks).
class TPayslipChain {
public:
    explicit TPayslipChain(const TValues& Values)
        : FPayslips(1), FTexts{Values.Texts[0], Values.Texts[1], Values.Texts[Values.Count > 2 ? 2 : 0],
                               Values.Texts[Values.Count > 3 ? 3 : 0]},
          FCount(Values.Count)
    {
        FPayslips.EvaluateAll();
        FCheck = FPayslips.evaluator->Evaluate(FPayslips.payouts[0]);
    }

    [[gnu::noinline]] void Steps(size_t N)
    {
        for (size_t i = 0; i < N; ++i) {
            FAt = NextValue(FAt, FCount);
            FPayslips.hours[0]->SetExpressionText(FTexts[FAt]);
            FCheck += FPayslips.evaluator->Evaluate(FPayslips.payouts[0]);
        }
    }
    double Check() const { return FCheck; }

private:
    Payslips FPayslips;
    const std::string FTexts[4];
    const size_t FCount;
    size_t FAt = 0;
    double FCheck = 0;
};

// The same payslip in muparser: a parser per computed expression, evaluated
// in the order of the chain, each answer rounded (as the evaluator rounds
// every named answer) into the variable the next ones read.
class TPayslipChainMuparser {
public:
    explicit TPayslipChainMuparser(const TValues& Values)
        : FValues{Values.Numbers[0], Values.Numbers[1], Values.Numbers[2], Values.Numbers[3]}, FCount(Values.Count)
    {
        const std::pair<const char*, double*> chain[] = {
            {"hours > 150 ? hours - 150 : 0", &FOvertime},
            {"(hours - overtime) * rate", &FBase},
            {"Round(overtime * rate * 1.5, 2)", &FExtra},
            {"base + extra", &FGross},
            {"RoundDown(taxrate * 0.01 * gross, 2)", &FTax},
            {"Round(7.65 * 0.01 * gross, 2)", &FSocial},
            {"gross - tax - social", &FNet},
            {"net > 0 ? net : 0", &FPayout},
        };
        const std::pair<const char*, double*> variables[] = {
            {"hours", &FHours}, {"rate", &FRate},   {"taxrate", &FTaxRate}, {"overtime", &FOvertime},
            {"base", &FBase},   {"extra", &FExtra}, {"gross", &FGross},     {"tax", &FTax},
            {"social", &FSocial}, {"net", &FNet},
        };
        for (const auto& [text, target] : chain) {
            auto parser = std::make_unique<mu::Parser>();
            for (const auto& [name, variable] : variables)
                parser->DefineVar(name, variable);
            parser->DefineFun("Round", MuparserRound);
            parser->DefineFun("RoundDown", MuparserRoundDown);
            parser->SetExpr(text);
            FSteps.push_back({std::move(parser), target});
        }
        FCheck = Run();
    }

    [[gnu::noinline]] void Steps(size_t N)
    {
        for (size_t i = 0; i < N; ++i) {
            FAt = NextValue(FAt, FCount);
            FHours = FValues[FAt];
            FCheck += Run();
        }
    }
    double Check() const { return FCheck; }

private:
    double Run()
    {
        for (const TStep& step : FSteps)
            *step.Target = RoundValue(step.Parser->Eval(), 2);
        return FPayout;
    }

    struct TStep {
        std::unique_ptr<mu::Parser> Parser;
        double* Target;
    };
    double FHours = 160, FRate = 12.5, FTaxRate = 18;  // as the payslip tree starts
    double FOvertime = 0, FBase = 0, FExtra = 0, FGross = 0, FTax = 0, FSocial = 0, FNet = 0, FPayout = 0;
    const double FValues[4];
    const size_t FCount;
    std::vector<TStep> FSteps;
    size_t FAt = 0;
    double FCheck = 0;
};

void BM_Change_PayslipChain_Paired(benchmark::State& state, const TValues* Values, const char* Name)
{
    TPayslipChain ours(*Values);
    TPayslipChainMuparser peer(*Values);
    // Both compute the same payouts.
    if (ours.Check() != peer.Check())
        state.SkipWithError("the payslip chain and muparser disagree");
    PairedChanges(state, ours, peer, Name);
    if (ours.Check() != peer.Check())
        state.SkipWithError("the payslip chain and muparser disagree after the changes");
}

// A few seconds each, so that the largest size runs several times and the
// first run's fresh heap (page faults) does not stand for the steady state;
// the minimum time becomes part of the names.
const char* const kSteadyTime = "/min_time:4.000";
BENCHMARK(BM_ParseEvaluate)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEvaluate_Floor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEvaluate_Muparser)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEvaluate_Paired)->MinTime(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEvaluate_PairedMuparser)->Arg(1000)->Arg(10000)->MinTime(4)->Unit(benchmark::kMillisecond);
// (A fixed count of pairs: the minimum time would leave a few at 10^5.)
BENCHMARK(BM_ParseEvaluate_PairedMuparser)->Arg(100000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeOne)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ChangeOne_Muparser)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Change_Paired, arithmetic/steady, &kArithmetic, &kSteady, "arithmetic/steady")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change_Paired, arithmetic/crossing, &kArithmetic, &kCrossing, "arithmetic/crossing")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change_Paired, conditional/steady, &kConditional, &kSteady, "conditional/steady")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change_Paired, conditional/crossing, &kConditional, &kCrossing, "conditional/crossing")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change_Paired, four_readers/steady, &kFourReaders, &kSteady, "four_readers/steady")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change_Paired, four_readers/crossing, &kFourReaders, &kCrossing, "four_readers/crossing")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
#define KEL_CHANGE_CASE(Readers, Values, Name)                                   \
    BENCHMARK_CAPTURE(BM_Change_Paired, Name, &Readers, &Values, #Name)          \
        ->MinTime(2)                                                               \
        ->Unit(benchmark::kMicrosecond);
KEL_CHANGE_CASE(kBracket, kSteady, brackets/steady)
KEL_CHANGE_CASE(kBracket, kCrossing, brackets/crossing)
KEL_CHANGE_CASE(kAndGuard, kSteady, and_guard/steady)
KEL_CHANGE_CASE(kAndGuard, kCrossingAll, and_guard/crossing)
KEL_CHANGE_CASE(kOrNotGuard, kSteady, or_not_guard/steady)
KEL_CHANGE_CASE(kOrNotGuard, kCrossingAll, or_not_guard/crossing)
KEL_CHANGE_CASE(kNested, kSteady, nested/steady)
KEL_CHANGE_CASE(kNested, kCrossingAll, nested/crossing)
KEL_CHANGE_CASE(kElseif, kSteady, elseif_chain/steady)
KEL_CHANGE_CASE(kElseif, kCrossingAll, elseif_chain/crossing)
KEL_CHANGE_CASE(kMin, kSteady, min/steady)
KEL_CHANGE_CASE(kMin, kCrossing, min/crossing)
KEL_CHANGE_CASE(kNestedPlain, kSteady, nested_plain/steady)
KEL_CHANGE_CASE(kNestedPlain, kCrossingAll, nested_plain/crossing)
KEL_CHANGE_CASE(kShortSum, kSteady, short_sum/steady)
KEL_CHANGE_CASE(kShortSum, kCrossing, short_sum/crossing)
#undef KEL_CHANGE_CASE
BENCHMARK_CAPTURE(BM_Change_PayslipChain_Paired, steady, &kSteady, "payslip_chain/steady")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change_PayslipChain_Paired, crossing, &kCrossing, "payslip_chain/crossing")
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PayslipFull)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayslipFull_Floor)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayslipFull_Paired)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PayslipChange, one_payout, false)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PayslipChange, whole_tree, true)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Each ratio: ours against the C++ floor or against muparser.
std::vector<benchratios::Ratio> Ratios()
{
    std::vector<benchratios::Ratio> ratios;
    // (Against muparser: BM_ParseEvaluate_PairedMuparser, with the paired ones.)
    for (const char* n : {"/1000", "/10000", "/100000"})
        ratios.push_back({std::string("BM_ParseEvaluate") + n + kSteadyTime, std::string("BM_ParseEvaluate_Floor") + n});
    // (The full payslip against its floor: BM_PayslipFull_Paired.)
    return ratios;
}

}  // namespace

int main(int argc, char** argv)
{
    payrollExpressionsInitialize();
    benchmark::Initialize(&argc, argv);
    benchratios::RatioReporter reporter("ratios (ours / peer or floor)", Ratios());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    payrollExpressionsFinalize();
    return 0;
}
