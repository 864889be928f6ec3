#include "ExpressionTestSupport.h"
#include "Handles.h"
#include "Streams.h"
#include "kelBinarySerialization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class ExpressionTree : public ::testing::Test, public ExpressionFixture {};

template <class T>
using Owned = rtl::Owned<T>;

}  // namespace

TEST_F(ExpressionTree, EvaluatesCachesAndRecomputesAfterAChange)
{
    Add("A", "1 + 2");
    Add("B", "Tree.A * 2");
    EXPECT_EQ(Eval("B"), 6);
    EXPECT_TRUE(Log->Has(1));
    EXPECT_EQ(Log->Messages.back().Text, "Expression 'Tree.B' evaluated to 6.00 (double)");
    Log->Messages.clear();
    EXPECT_EQ(Eval("B"), 6);
    ASSERT_EQ(Log->Messages.size(), 1u);
    EXPECT_EQ(Log->Messages[0].Code, 2);
    EXPECT_EQ(Log->Messages[0].Text, "Expression 'Tree.B' evaluated to 6.00 (double) using the cache.");
    Get("A")->SetExpressionText("10");
    EXPECT_TRUE(Get("B")->GetState(Tree)->Dirty());
    EXPECT_EQ(Eval("B"), 20);
}

// A number written over a number keeps the parse tree; the tree shows the
// number as written last (without the blanks around it), whether it is shown
// after each write, after several, or after a calculation.
TEST_F(ExpressionTree, ANumberWrittenOverANumberShowsItsNewText)
{
    Add("V", "162.5");
    Add("R", "Tree.V * 2");
    EXPECT_EQ(Eval("R"), 325);
    const struct {
        const char* text;
        const char* shape;     // ShapeOf the root
        const char* rendered;  // the root's Text
        double r;
        bool showFirst;  // shown before the evaluation
    } writes[] = {
        {"171.25", "171.25", "171.25", 342.5, true},
        {" 7 ", "7", "7", 14, false},
        {"\t0012.50\n", "0012.50", "0012.50", 25, true},
        {"3", "3", "3", 6, false},
        {"4", "4", "4", 8, false},
        {"1234567890123456", "1234567890123456", "1234567890123456", 2469135780246912, true},
        {"(5)", "5p", "( 5 )", 10, true},  // parsed again
        {"6", "6", "6", 12, true},
    };
    for (const auto& write : writes) {
        Get("V")->SetExpressionText(write.text);
        TkelExpressionState* state = Get("V")->GetState(Tree);
        if (write.showFirst && state->Root()) {
            EXPECT_EQ(ShapeOf(state->Root()), write.shape) << write.text;
        }
        EXPECT_EQ(Eval("R"), write.r) << write.text;
        ASSERT_NE(state->Root(), nullptr) << write.text;
        EXPECT_EQ(ShapeOf(state->Root()), write.shape) << write.text;
        EXPECT_EQ(state->Root()->Text(), write.rendered) << write.text;
    }
}

TEST_F(ExpressionTree, ChangingOneValueRecomputesExactlyWhatDependsOnIt)
{
    Add("Hours", "160");
    Add("Rate", "12.5");
    Add("Bonus", "100");
    Add("Gross", "Tree.Hours * Tree.Rate");
    Add("Tax", "Tree.Gross % 20");
    Add("Net", "Tree.Gross - Tree.Tax");
    Add("Payout", "Tree.Net + Tree.Bonus");
    EXPECT_EQ(Eval("Payout"), 1700);
    // The same each time a number changes again (from the second calculation
    // on from the expressions' flat forms).
    const struct {
        const char* rate;
        double payout;
    } changes[] = {{"15", 2020}, {"10", 1380}, {"15", 2020}, {"12.5", 1700}};
    for (const auto& change : changes) {
        Get("Rate")->SetExpressionText(change.rate);
        for (const char* name : {"Rate", "Gross", "Tax", "Net", "Payout"})
            EXPECT_TRUE(Get(name)->GetState(Tree)->Dirty()) << name;
        for (const char* name : {"Hours", "Bonus"})
            EXPECT_FALSE(Get(name)->GetState(Tree)->Dirty()) << name;
        Log->Messages.clear();
        EXPECT_EQ(Eval("Payout"), change.payout);
        // Computed anew: the five that depend on Rate. From the cache: Gross the
        // second time (for Tax). The references to Hours and Bonus kept their
        // values: only the paths that read a changed expression compute again.
        EXPECT_EQ(Log->Count(1), 5) << change.rate;
        EXPECT_EQ(Log->Count(2), 1) << change.rate;
    }
}

// Readers that nobody reads are told of a number written over a number when
// they are next asked: they are dirty at once, answer the last number written
// (with and without a flat form, after several writes), and one that gains a
// reader of its own before it is asked passes the new number on.
TEST_F(ExpressionTree, ReadersNobodyReadsLearnOfANewNumberWhenAsked)
{
    Add("Rate", "12.5");
    Add("Hours", "160");
    Add("Gross", "Tree.Hours * Tree.Rate");
    Add("Band", "if Tree.Rate > 14 then 2 else 1 fi");
    Add("Days", "Tree.Hours / 8");
    const struct {
        std::vector<const char*> rates;  // written one after another
        double gross;
        double band;
    } rounds[] = {{{"15"}, 2400, 2}, {{"10", "16", "11"}, 1760, 1}, {{"14.5"}, 2320, 2}, {{"12.5"}, 2000, 1}};
    EXPECT_EQ(Eval("Gross"), 2000);
    EXPECT_EQ(Eval("Band"), 1);
    EXPECT_EQ(Eval("Days"), 20);
    for (const auto& round : rounds) {
        for (const char* rate : round.rates)
            Get("Rate")->SetExpressionText(rate);
        for (const char* name : {"Rate", "Gross", "Band"})
            EXPECT_TRUE(Get(name)->GetState(Tree)->Dirty()) << name;
        for (const char* name : {"Hours", "Days"})
            EXPECT_FALSE(Get(name)->GetState(Tree)->Dirty()) << name;
        EXPECT_EQ(Eval("Gross"), round.gross);
        EXPECT_EQ(Eval("Band"), round.band);
        EXPECT_EQ(Eval("Days"), 20);
        for (const char* name : {"Rate", "Gross", "Band", "Days"})
            EXPECT_FALSE(Get(name)->GetState(Tree)->Dirty()) << name;
    }
    // Gross has not been asked since the last write when Net starts to read it.
    Get("Rate")->SetExpressionText("20");
    Add("Net", "Tree.Gross - 200");
    EXPECT_EQ(Eval("Net"), 3000);
    Get("Rate")->SetExpressionText("10");
    EXPECT_TRUE(Get("Net")->GetState(Tree)->Dirty());
    EXPECT_EQ(Eval("Net"), 1400);
    // Without its reader Gross is a leaf again: clean (it answered Net after
    // the last write), and it learns of the next number when asked.
    Get("Net")->SetExpressionText("1");
    EXPECT_EQ(Eval("Net"), 1);
    EXPECT_FALSE(Get("Gross")->GetState(Tree)->Dirty());
    Get("Rate")->SetExpressionText("5");
    EXPECT_TRUE(Get("Gross")->GetState(Tree)->Dirty());
    EXPECT_EQ(Eval("Gross"), 800);
}

TEST_F(ExpressionTree, RoundingAppliesAtEveryNamedBoundary)
{
    Add("A", "1.004");
    Add("B", "Tree.A * 1000");
    EXPECT_EQ(Eval("B"), 1000);  // A answers 1.00 to B
    EXPECT_EQ(Get("A")->GetState(Tree)->Value(), 1.004);  // the cache keeps the unrounded value
    Evaluator->SetRoundingMode(rmNone);
    EXPECT_EQ(Eval("B"), 1004);
}

TEST_F(ExpressionTree, ChangingTheDecimalsRecomputes)
{
    Add("R", "Round(2.567)");
    EXPECT_EQ(Eval("R"), 2.57);
    Evaluator->SetDecimals(0);
    EXPECT_EQ(Eval("R"), 3);
    Evaluator->SetDecimals(2);
    EXPECT_EQ(Eval("R"), 2.57);
}

// A reader parsed after the decimals changed takes what it reads with the new
// decimals: the parse records them as used by what it reads, which then
// calculates again rather than answer what it held.
TEST_F(ExpressionTree, AReaderParsedAfterOtherDecimalsReadsValuesOfTheNewDecimals)
{
    Add("R", "RoundDown(2.567)");
    EXPECT_EQ(Eval("R"), 2.56);
    Evaluator->SetDecimals(0);
    Add("S", "Tree.R * 1");
    EXPECT_EQ(Eval("S"), 2);
    EXPECT_EQ(Eval("R"), 2);
}

TEST_F(ExpressionTree, CircularDefinitionsAreReportedWithTheirPath)
{
    Add("A", "Tree.B + 1");
    Add("B", "Tree.A + 1");
    Add("C", "Tree.C");
    for (const char* name : {"A", "B", "C"}) {
        Log->Messages.clear();
        EXPECT_THROW(Eval(name), ECircularReference) << name;
        ASSERT_TRUE(Log->Has(992029)) << name;
    }
    EXPECT_EQ(Log->Messages.back().Text, "A circular reference to expression 'Tree.C' was encountered.");
    // The guards were cleared on the way out: once the cycle is broken all is well.
    Get("B")->SetExpressionText("5");
    EXPECT_EQ(Eval("A"), 6);
    EXPECT_EQ(Eval("B"), 5);
}

TEST_F(ExpressionTree, UnresolvedReferencesResolveOnceTheTargetExists)
{
    Add("B", "Tree.C");
    try {
        Eval("B");
        FAIL() << "no error";
    } catch (const EInvalidExpressionReference& e) {
        EXPECT_STREQ(e.what(), "The referenced expression 'Tree.C' was not found in the context of 'Tree.B'.");
    }
    EXPECT_TRUE(Get("B")->GetState(Tree)->NeedsParse());
    Add("C", "5");
    EXPECT_EQ(Eval("B"), 5);
}

TEST_F(ExpressionTree, ANodeWithoutAnExpression)
{
    Tree->Add("Empty", nullptr);
    Add("R", "Tree.Empty");
    try {
        Eval("R");
        FAIL() << "no error";
    } catch (const EInvalidExpressionReference& e) {
        EXPECT_STREQ(e.what(), "The referenced expression 'Tree.Empty' was found in the context of 'Tree.R' but is "
                               "not a valid TkelExpression instance.");
    }
    Add("E", "Exists(Tree.Empty)");
    EXPECT_EQ(Eval("E"), 1);
}

TEST_F(ExpressionTree, SelfAndParentPaths)
{
    Tree->Add("Wage", nullptr);
    Tree->AddExpressionByLocation("Tree.Wage", "Gross", "Self.Base + Self.Extra");
    Tree->AddExpressionByLocation("Tree.Wage.Gross", "Base", "1000");
    Tree->AddExpressionByLocation("Tree.Wage.Gross", "Extra", "Parent.Bonus");
    Tree->AddExpressionByLocation("Tree.Wage.Gross", "Bonus", "50");
    Tree->AddExpressionByLocation("Tree.Wage", "Net", "Parent.Gross * 0.8");
    Tree->AddExpressionByLocation("Tree.Wage", "HasBase", "Exists(Parent.Gross.Base) and not Exists(Self.Base)");
    auto eval = [&](const std::string& Path) { return Evaluator->Evaluate(rtl::As<TkelExpression>(Tree->GetByPath(Path))); };
    EXPECT_EQ(eval("Wage.Gross"), 1050);
    EXPECT_EQ(eval("Wage.Net"), 840);
    EXPECT_EQ(eval("Wage.HasBase"), 1);
    EXPECT_EQ(Evaluator->GetResultType(rtl::As<TkelExpression>(Tree->GetByPath("Wage.HasBase"))), TBoolean);
}

TEST_F(ExpressionTree, RemovingASubtreeInvalidatesWhatReferredToIt)
{
    Tree->Add("Part", nullptr);
    Tree->AddExpressionByLocation("Tree.Part", "V", "7");
    Add("Use", "Tree.Part.V + 1");
    EXPECT_EQ(Eval("Use"), 8);
    EXPECT_TRUE(Tree->RemoveByPath("Part"));
    EXPECT_TRUE(Get("Use")->GetState(Tree)->NeedsParse());
    EXPECT_THROW(Eval("Use"), EInvalidExpressionReference);
    EXPECT_FALSE(Tree->RemoveByPath("Part"));
    EXPECT_FALSE(Tree->RemoveSubTree(nullptr));
}

TEST_F(ExpressionTree, AnExpressionThatOutlivesItsTree)
{
    auto* kept = rtl::New<TkelExpression>("K", "2");
    kept->_ItemAddRef();  // ours
    Tree->AddExpressionItem(kept);
    Add("Use", "Tree.K * 3");
    EXPECT_EQ(Eval("Use"), 6);
    EXPECT_TRUE(Tree->RemoveByPath("K"));
    EXPECT_EQ(kept->StateCount(), 0);
    EXPECT_EQ(kept->CurrentState(), nullptr);  // the removed state was current
    EXPECT_THROW(Eval("Use"), EInvalidExpressionReference);
    kept->Free();
}

// A text written again changes nothing, and two texts that differ in their
// last character only are told apart, at the lengths where the comparison of
// short texts changes its word (8, 9, 15) and beyond it.
TEST_F(ExpressionTree, ANumberWrittenAgainChangesNothing)
{
    Add("V", "1");
    Add("R", "Tree.V + 0");
    EXPECT_EQ(Eval("R"), 1);
    const std::pair<const char*, const char*> pairs[] = {
        {"7", "8"},
        {"1234567", "1234568"},
        {"12345678", "12345679"},
        {"123456789", "123456788"},
        {"1234567890.12", "1234567890.13"},
        {"123456789012345", "123456789012346"},
        {"12345678901234.5", "12345678901234.6"},
    };
    for (const auto& [first, second] : pairs) {
        Get("V")->SetExpressionText(first);
        EXPECT_EQ(Eval("R"), std::stod(first)) << first;
        Get("V")->SetExpressionText(first);
        EXPECT_FALSE(Get("V")->GetState(Tree)->Dirty()) << first;
        EXPECT_FALSE(Get("R")->GetState(Tree)->Dirty()) << first;
        Get("V")->SetExpressionText(second);
        EXPECT_TRUE(Get("R")->GetState(Tree)->Dirty()) << second;
        EXPECT_EQ(Eval("R"), std::stod(second)) << second;
        EXPECT_EQ(Get("V")->ExpressionText(), second);
    }
}

// A number written over the number of an expression that two trees hold
// reaches the readers in each tree (one state per tree, each stamped).
TEST_F(ExpressionTree, ANumberWrittenOverANumberReachesTheReadersInEachTree)
{
    TkelExpression* v = Add("V", "2");
    Add("R", "Tree.V * 10");
    EXPECT_EQ(Eval("R"), 20);
    auto* other = rtl::New<TkelExpressionTree>("Other");
    ASSERT_TRUE(other->AddExpressionItem(v));
    other->AddExpression("R", "Other.V + 1");
    auto* otherReader = rtl::As<TkelExpression>(other->GetByPath("R"));
    Owned<TkelExpressionEvaluator> otherEvaluator(rtl::New<TkelExpressionEvaluator>());
    otherEvaluator->SetTree(other);
    EXPECT_EQ(otherEvaluator->Evaluate(otherReader), 3);
    EXPECT_EQ(v->StateCount(), 2);
    for (const char* text : {"5", "7.5", "5"}) {
        v->SetExpressionText(text);
        EXPECT_TRUE(Get("R")->GetState(Tree)->Dirty()) << text;
        EXPECT_TRUE(otherReader->GetState(other)->Dirty()) << text;
        const double number = std::stod(text);
        EXPECT_EQ(otherEvaluator->Evaluate(otherReader), number + 1) << text;
        EXPECT_EQ(Eval("R"), number * 10) << text;
    }
    other->Free();
}

TEST_F(ExpressionTree, RemoveStateClearsTheCurrentState)
{
    TkelExpression* a = Add("A", "1");
    EXPECT_EQ(Eval("A"), 1);
    TkelExpressionTree* other = rtl::New<TkelExpressionTree>("Other");
    a->SetTree(other);
    EXPECT_EQ(a->StateCount(), 2);
    a->SetTree(Tree);
    EXPECT_TRUE(a->RemoveState(Tree));
    EXPECT_EQ(a->CurrentState(), nullptr);
    EXPECT_FALSE(a->RemoveState(Tree));
    EXPECT_EQ(a->StateCount(), 1);
    EXPECT_EQ(Eval("A"), 1);  // a new state for the tree
    EXPECT_TRUE(a->RemoveState(other));
    other->Free();
}

// An expression in three trees loses its states one by one, removed or
// dropped, in every order, with the current state the one that goes or
// another: the others stay as they were (the same states, still answering),
// and the current state goes only with its own.
TEST(ExpressionStates, RemovedAndDroppedInEveryOrder)
{
    std::vector<int> order = {0, 1, 2};
    do {
        for (int drops = 0; drops < 8; ++drops) {      // bit k: step k drops instead of removing
            for (int others = 0; others < 2; ++others) {  // the current state is another one
                SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2] << " drops " << drops
                                                << " current " << (others ? "another" : "the one that goes"));
                auto* expression = rtl::New<TkelExpression>("E", "2 * 3");
                expression->_ItemAddRef();  // ours
                Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
                std::vector<TkelExpressionTree*> trees;
                std::vector<TkelExpressionState*> states;
                for (int i = 0; i < 3; ++i) {
                    trees.push_back(rtl::New<TkelExpressionTree>("T" + std::to_string(i)));
                    evaluator->SetTree(trees.back());
                    EXPECT_EQ(evaluator->Evaluate(expression), 6);
                    states.push_back(expression->CurrentState());
                }
                EXPECT_EQ(expression->StateCount(), 3);
                std::vector<bool> gone(3, false);
                for (int step = 0; step < 3; ++step) {
                    const int leaving = order[static_cast<size_t>(step)];
                    int current = leaving;
                    for (int i = 0; i < 3 && others && step < 2; ++i)
                        if (i != leaving && !gone[static_cast<size_t>(i)])
                            current = i;
                    expression->SetTree(trees[static_cast<size_t>(current)]);
                    ASSERT_EQ(expression->CurrentState(), states[static_cast<size_t>(current)]);
                    if (drops & (1 << step)) {
                        expression->DropState(trees[static_cast<size_t>(leaving)]);
                    } else {
                        EXPECT_TRUE(expression->RemoveState(trees[static_cast<size_t>(leaving)]));
                        EXPECT_FALSE(expression->RemoveState(trees[static_cast<size_t>(leaving)]));
                    }
                    gone[static_cast<size_t>(leaving)] = true;
                    EXPECT_EQ(expression->StateCount(), 2 - step);
                    EXPECT_EQ(expression->CurrentState(),
                              current == leaving ? nullptr : states[static_cast<size_t>(current)]);
                    for (size_t i = 0; i < 3; ++i) {
                        EXPECT_EQ(expression->GetState(trees[i]), gone[i] ? nullptr : states[i]) << "tree " << i;
                        if (gone[i])
                            continue;
                        evaluator->SetTree(trees[i]);
                        EXPECT_EQ(evaluator->Evaluate(expression), 6) << "tree " << i;
                    }
                }
                // A state made again after all went.
                evaluator->SetTree(trees[1]);
                EXPECT_EQ(evaluator->Evaluate(expression), 6);
                EXPECT_EQ(expression->StateCount(), 1);
                EXPECT_TRUE(expression->RemoveState(trees[1]));
                EXPECT_EQ(expression->StateCount(), 0);
                expression->Free();
                for (TkelExpressionTree* tree : trees)
                    tree->Free();
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// An expression freed while it has states in several trees lets them all go
// (the address sanitizer sees any that stays).
TEST(ExpressionStates, FreedWithStatesInSeveralTrees)
{
    for (int count = 1; count <= 3; ++count) {
        SCOPED_TRACE(count);
        auto* expression = rtl::New<TkelExpression>("E", "1 + 1");
        Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
        std::vector<TkelExpressionTree*> trees;
        for (int i = 0; i < count; ++i) {
            trees.push_back(rtl::New<TkelExpressionTree>("T" + std::to_string(i)));
            evaluator->SetTree(trees.back());
            EXPECT_EQ(evaluator->Evaluate(expression), 2);
        }
        EXPECT_EQ(expression->StateCount(), count);
        expression->Free();
        for (TkelExpressionTree* tree : trees)
            tree->Free();
    }
}

TEST_F(ExpressionTree, AnotherEvaluatorAfterTheFirstIsGone)
{
    Add("A", "Round(1.234)");
    Add("B", "Tree.A + 1");
    {
        Owned<TkelExpressionEvaluator> first(rtl::New<TkelExpressionEvaluator>(Log.Get()));
        first->SetTree(Tree);
        EXPECT_EQ(first->Evaluate(Get("B")), 2.23);
    }
    Owned<TkelExpressionEvaluator> second(rtl::New<TkelExpressionEvaluator>());
    second->SetTree(Tree);
    second->SetDecimals(1);
    second->SetRoundingMode(rmRound);
    EXPECT_EQ(second->Evaluate(Get("B")), 2.2);
}

TEST_F(ExpressionTree, AddingAndDuplicates)
{
    EXPECT_TRUE(Tree->AddExpression("A", "1"));
    EXPECT_FALSE(Tree->AddExpression("A", "2"));  // the new one is discarded
    EXPECT_EQ(Get("A")->ExpressionText(), "1");
    EXPECT_EQ(Get("A")->GetState(Tree)->Location(), "Tree.A");
    EXPECT_THROW(Tree->AddExpression("a.b", "1"), EInvalidTreeItem);
    auto* item = rtl::New<TkelExpression>("B", "2");
    EXPECT_TRUE(Tree->AddExpressionItem(item));
    EXPECT_FALSE(Tree->AddExpressionItem(item));
    EXPECT_TRUE(Tree->AddItemByLocation("Tree", "Node", nullptr));
    EXPECT_TRUE(Tree->AddItemByLocation("Tree.Node", "ignored", item));
    EXPECT_EQ(rtl::As<TkelExpression>(Tree->GetByPath("Node.B"))->GetState(Tree)->Location(), "Tree.Node.B");
    EXPECT_NE(Tree->GetByPath("Node.B"), item);  // a copy
    EXPECT_FALSE(Tree->AddExpressionByLocation("Tree.Missing", "C", "3"));
}

TEST_F(ExpressionTree, InsertCopiesExpressionsAndStopsAtTheFirstDuplicate)
{
    auto* source = rtl::New<TkelExpressionTree>("Src");
    source->AddExpression("A", "1");
    source->Add("Sub", nullptr);
    source->AddExpressionByLocation("Src.Sub", "B", "Parent.Parent.A + 1");
    EXPECT_TRUE(Tree->Insert(source, false, false));
    EXPECT_EQ(Eval("Sub.B"), 2);
    EXPECT_NE(Get("A"), source->GetByPath("A"));
    EXPECT_TRUE(Tree->InsertByPath("Sub", source, true, false));
    EXPECT_EQ(Evaluator->Evaluate(rtl::As<TkelExpression>(Tree->GetByPath("Sub.Src.Sub.B"))), 2);
    EXPECT_FALSE(Tree->Insert(source, false, true));
    try {
        Tree->Insert(source, false, false);
        FAIL() << "no error";
    } catch (const EDuplicateTreeItem& e) {
        EXPECT_STREQ(e.what(), "Duplicate elements found during tree insertion");
    }
    EXPECT_FALSE(Tree->InsertByLocation("Tree.Missing", source, true, false));
    EXPECT_FALSE(Tree->Insert(nullptr, true, false));
    source->Free();
}

TEST(ExpressionNames, MakeValidName)
{
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"", "__no_name"},  {"fi", "_fi"},     {"ROUNDUP", "_ROUNDUP"}, {"1abc", "_1abc"},
        {"a.b", "ab"},      {"-a-b-", "ab"},   {"Gross pay", "Grosspay"}, {"_x9", "_x9"},
        {"___temporary_tree_item", "____temporary_tree_item"},
        {"___TEMPORARY_tree_itemX", "____TEMPORARY_tree_itemX"},
        {"a\xC3\xA9", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TkelExpression::MakeValidName(c.text), c.name) << c.text;
    EXPECT_EQ(TkelExpression::TemporaryItemName(), "___temporary_tree_item");
}

TEST_F(ExpressionTree, WrittenAndReadBackEvaluatesToTheSameValues)
{
    Add("Hours", "160");
    Add("Rate", "12.5");
    Tree->Add("Pay", nullptr);
    Tree->AddExpressionByLocation("Tree.Pay", "Gross", "Tree.Hours * Tree.Rate");
    Tree->AddExpressionByLocation("Tree.Pay", "Net", "Round(Parent.Gross * 0.78)");
    Tree->AddExpressionByLocation("Tree.Pay", "High", "if Parent.Gross > 1000 then true else false fi");
    Tree->Add("Empty", nullptr);
    // Trees always refer back to themselves: they are written with object referencing.
    for (bool referencing : {true}) {
        Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        {
            Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, referencing, 4096));
            writer->WriteObject("T", Tree);
            writer->Flush();
        }
        stream->SetPosition(0);
        Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 4096));
        rtl::TObject* read = reader->ReadObject("T");
        ASSERT_FALSE(reader->HasErrors()) << referencing;
        rtl::Owned<TkelExpressionTree> copy(rtl::As<TkelExpressionTree>(read));
        EXPECT_EQ(copy->GetSize(), Tree->GetSize());
        auto* net = rtl::As<TkelExpression>(copy->GetByPath("Pay.Net"));
        EXPECT_EQ(net->GetState(copy.Get())->Location(), "Tree.Pay.Net");
        Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
        evaluator->SetTree(copy.Get());
        evaluator->SetRoundingMode(rmRound);
        for (const char* path : {"Hours", "Rate", "Pay.Gross", "Pay.Net", "Pay.High"})
            EXPECT_EQ(evaluator->Evaluate(rtl::As<TkelExpression>(copy->GetByPath(path))), Eval(path)) << path;
        EXPECT_EQ(copy->GetByPath("Empty"), nullptr);
        EXPECT_NE(copy->GetItemByPath("Empty"), nullptr);
    }
}

// Names that sort in the order they are made, so that adding is appending.
std::string Numbered(int I)
{
    std::string digits = std::to_string(I);
    return "E" + std::string(6 - digits.size(), '0') + digits;
}

TEST_F(ExpressionTree, LongReferenceChainsAndCyclesEvaluateWithoutRecursion)
{
    Evaluator->SetLog(nullptr);
    // In groups of a thousand: E000123 lives at Tree.G000.E000123. (Far longer
    // chains behave the same; this one is long enough for any stack.)
    const int length = 30000;
    auto group = [](int I) { return "G" + Numbered(I / 1000).substr(4); };
    auto path = [&](int I) { return group(I) + "." + Numbered(I); };
    for (int i = 0; i < length; ++i) {
        if (i % 1000 == 0)
            Tree->Add(group(i), nullptr);
        Tree->AddExpressionByLocation("Tree." + group(i), Numbered(i), i ? "Tree." + path(i - 1) + " + 1" : "1");
    }
    EXPECT_EQ(Eval(path(length - 1)), length);
    // Invalidation walks the whole chain without recursion.
    Get(path(0))->SetExpressionText("2");
    EXPECT_TRUE(Get(path(length - 1))->GetState(Tree)->Dirty());
    EXPECT_EQ(Eval(path(length - 1)), length + 1);
}

TEST_F(ExpressionTree, LongCyclesAreCircularReferences)
{
    Evaluator->SetLog(nullptr);
    const int length = 5000;
    Add(Numbered(0), "1 / 0");
    for (int i = 1; i < length; ++i)
        Add(Numbered(i), "Tree." + Numbered(i - 1) + " + 1");
    // A failure deep down reaches the top, every time.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(Eval(Numbered(length - 1)), EDivisionByZero);
    // Closing the chain into a ring: a circular reference, also when the
    // evaluation starts in the middle, and whether the ring is closed through
    // types, values only or a conditional's guard.
    for (const std::string& text : {"Tree." + Numbered(length - 1) + " * 1", "Round(Tree." + Numbered(length - 1) + ")",
                                    "if Tree." + Numbered(length - 1) + " > 0 then 1 else 2 fi"}) {
        Get(Numbered(0))->SetExpressionText(text);
        for (int start : {length - 1, length / 2}) {
            try {
                Eval(Numbered(start));
                FAIL() << "no error";
            } catch (const ECircularReference& e) {
                EXPECT_STREQ(e.what(), ("A circular reference to expression 'Tree." + Numbered(start) +
                                        "' was encountered.")
                                           .c_str());
            }
        }
    }
    Get(Numbered(0))->SetExpressionText("3");
    EXPECT_EQ(Eval(Numbered(length - 1)), length + 2);
}

namespace {

// A random text over the expressions V0 .. V(Count - 1): numbers, Booleans,
// arithmetic that can divide by zero, conditionals, rounding and references
// that may form cycles.
std::string RandomText(std::mt19937& Random, int Count)
{
    auto pick = [&](int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); };
    auto ref = [&] { return "Tree.V" + std::to_string(pick(Count)); };
    auto number = [&] { return std::to_string(pick(5)); };
    switch (pick(12)) {
    case 0: return number();
    case 1: return pick(2) ? "true" : "false";
    case 2: return ref() + " + " + ref();
    case 3: return ref() + " / (" + ref() + " - " + number() + ")";
    case 4: return "if " + ref() + " > " + number() + " then " + ref() + " else " + number() + " fi";
    case 5: return "if " + ref() + " then " + ref() + " elseif " + ref() + " then 1 fi";
    case 6: return "Round(" + ref() + " * 1.5)";
    case 7: return ref() + " > " + number() + " and " + ref();
    case 8: return "not " + ref() + " or " + ref() + " = " + number();
    case 9: return ref() + " % " + ref() + " - " + number();
    case 10: return ref();
    default: return number() + " * " + ref();
    }
}

}  // namespace

// Edits a graph of expressions at random (seeded) and, after every edit, checks
// each expression against a tree freshly built with the same texts; every
// evaluation is also repeated, which must not change its answer.
TEST(ExpressionTreeDifferential, AfterEveryEditTheTreeAnswersAsAFreshOne)
{
    const int count = 30;
    std::mt19937 random(20261214);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(RandomText(random, count));
    auto build = [&](TkelExpressionTree* Tree) {
        for (int i = 0; i < count; ++i)
            Tree->AddExpression("V" + std::to_string(i), texts[static_cast<size_t>(i)]);
    };
    auto* live = rtl::New<TkelExpressionTree>("Tree");
    build(live);
    rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(live);
    evaluator->SetRoundingMode(rmRound);
    int disagreements = 0;
    for (int edit = 0; edit < 60; ++edit) {
        if (edit % 10 == 9) {
            evaluator->SetDecimals(evaluator->GetDecimals() == 2 ? 0 : 2);
        } else {
            size_t which = random() % count;
            texts[which] = RandomText(random, count);
            rtl::As<TkelExpression>(live->GetByPath("V" + std::to_string(which)))->SetExpressionText(texts[which]);
        }
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        build(fresh);
        rtl::Owned<TkelExpressionEvaluator> freshEvaluator(rtl::New<TkelExpressionEvaluator>());
        freshEvaluator->SetTree(fresh);
        freshEvaluator->SetRoundingMode(rmRound);
        freshEvaluator->SetDecimals(evaluator->GetDecimals());
        // Half of the time in reverse order, so that caches fill differently.
        for (int k = 0; k < count; ++k) {
            int i = edit % 2 ? count - 1 - k : k;
            std::string name = "V" + std::to_string(i);
            std::string expected = ValueOutcome(freshEvaluator.Get(), rtl::As<TkelExpression>(fresh->GetByPath(name)));
            auto* expression = rtl::As<TkelExpression>(live->GetByPath(name));
            std::string first = ValueOutcome(evaluator.Get(), expression);
            std::string second = ValueOutcome(evaluator.Get(), expression);
            if (first != expected || second != expected) {
                ++disagreements;
                ADD_FAILURE() << "edit " << edit << ", " << name << " = " << texts[static_cast<size_t>(i)]
                              << "\n  fresh: " << expected << "\n  live:  " << first << "\n  again: " << second;
            }
        }
        fresh->Free();
        if (disagreements > 5)
            break;
    }
    live->Free();
}

namespace {

// Numbers written again and again over the two numbers a table of expressions
// reads: from their second calculation on the expressions calculate from their
// flat form, and they answer as a tree built afresh with the same texts, also
// where a step divides by zero or gives no number (the tree then raises as it
// would have). With Logged, both evaluators have a log, and each evaluation's
// messages other than the answers (codes 1 and 2: the live tree answers from
// its cache where the fresh one calculates) are the fresh tree's.
// The numbers A and B (AB) and the expressions E0, E1, ... of Texts below the root.
void AddNumbersAndExpressions(TkelExpressionTree* Tree, const std::pair<std::string, std::string>& AB,
                              const std::vector<std::string>& Texts)
{
    Tree->AddExpression("A", AB.first);
    Tree->AddExpression("B", AB.second);
    for (size_t i = 0; i < Texts.size(); ++i)
        Tree->AddExpression("E" + std::to_string(i), Texts[i]);
}

void WriteNumbersOverNumbers(bool Logged)
{
    const std::string huge = "1" + std::string(300, '0');
    const std::vector<std::string> texts = {
        "Tree.A * Tree.B + 3", "Tree.A / Tree.B", "Tree.B % Tree.A - 1", "Round(Tree.A * 1.005)",
        "Round(Tree.A / 3, Tree.B)", "RoundDown(Tree.A / 7, 1) + RoundUp(Tree.B / 7, 1)", "-Tree.A + +Tree.B",
        "not (Tree.A < Tree.B)", "Tree.A >= Tree.B", "Tree.A = Tree.B", "Tree.A <> 2", "(Tree.A - 1) / (Tree.B - 1)",
        "Tree.E0 * 2", "Tree.E12 + Tree.E1 / Tree.B", "if Tree.A > 1 then Tree.B else Tree.A fi",
        "Tree.A * Tree.B - Tree.B * Tree.A", "Tree.E15 + 1", "Tree.E8 = true", "Tree.E1 % 50",
        // Operators with a number or a constant on the right (held by their
        // step), also where the step gives no number (a huge A: inf * 0).
        "Tree.A * Tree.A * 0 + 1", "Tree.A - 2.5 >= 0.5", "(Tree.B < 3) <> false", "Tree.A / Tree.B * 100 - 7 <= 1"};
    const std::vector<std::pair<std::string, std::string>> numbers = {
        {"2", "3"}, {"2", "0"}, {"4.5", "1"}, {"0", "0"}, {huge, huge}, {"1", "2"}, {"7.25", "7.25"}, {huge, "2"},
        {"2", "3"},
        // Around the digits a written number is converted with by itself
        // (15) and the whole numbers a double holds exactly (2^53 + 1).
        {"123456789012345", "1234567890123456"}, {"9007199254740993", "12345678.9012345"},
        {"1234567.89012345678", "0.000000000000001"}, {"0000000000000000162.5", " 99999999999999.9 "}, {"47577104.656341483", "2"}};
    auto build = [&](TkelExpressionTree* Tree, const std::pair<std::string, std::string>& AB) {
        AddNumbersAndExpressions(Tree, AB, texts);
    };
    Owned<TRecordingLog> liveLog(rtl::New<TRecordingLog>());
    Owned<TRecordingLog> freshLog(rtl::New<TRecordingLog>());
    // The messages an evaluation logged, but the answers; the log is emptied.
    auto reports = [](TRecordingLog* Log) {
        std::string text;
        for (const LoggedMessage& message : Log->Messages)
            if (message.Code != 1 && message.Code != 2)
                text += std::to_string(message.Code) + " " + message.Text + "\n";
        Log->Messages.clear();
        return text;
    };
    auto* live = rtl::New<TkelExpressionTree>("Tree");
    build(live, numbers[0]);
    rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>(Logged ? liveLog.Get() : nullptr));
    evaluator->SetTree(live);
    evaluator->SetRoundingMode(rmRound);
    for (size_t round = 0; round < 3 * numbers.size(); ++round) {
        const auto& ab = numbers[round % numbers.size()];
        rtl::As<TkelExpression>(live->GetByPath("A"))->SetExpressionText(ab.first);
        rtl::As<TkelExpression>(live->GetByPath("B"))->SetExpressionText(ab.second);
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        build(fresh, ab);
        rtl::Owned<TkelExpressionEvaluator> freshEvaluator(
            rtl::New<TkelExpressionEvaluator>(Logged ? freshLog.Get() : nullptr));
        freshEvaluator->SetTree(fresh);
        freshEvaluator->SetRoundingMode(rmRound);
        for (size_t k = 0; k < texts.size(); ++k) {
            // Every other round in reverse order, so that caches fill differently.
            const size_t i = round % 2 ? texts.size() - 1 - k : k;
            const std::string name = "E" + std::to_string(i);
            const std::string expected = ValueOutcome(freshEvaluator.Get(), rtl::As<TkelExpression>(fresh->GetByPath(name)));
            const std::string expectedReports = reports(freshLog.Get());
            auto* expression = rtl::As<TkelExpression>(live->GetByPath(name));
            EXPECT_EQ(ValueOutcome(evaluator.Get(), expression), expected) << "round " << round << ": " << texts[i];
            // The fresh tree reports once what the live one reports at its
            // first calculation; again, the cache answers without reports.
            EXPECT_EQ(reports(liveLog.Get()), expectedReports) << "round " << round << ": " << texts[i];
            EXPECT_EQ(ValueOutcome(evaluator.Get(), expression), expected) << "again, round " << round << ": " << texts[i];
            reports(liveLog.Get());
        }
        fresh->Free();
    }
    live->Free();
}

}  // namespace

TEST(ExpressionTreeDifferential, NumbersWrittenOverNumbersAnswerAsAFreshTree)
{
    WriteNumbersOverNumbers(false);
}

TEST(ExpressionTreeDifferential, NumbersWrittenOverNumbersReportAsAFreshTree)
{
    WriteNumbersOverNumbers(true);
}

// A number written over a number is converted where it is written; its value
// (read by the expression itself and through a reference, without rounding)
// is exactly what the standard conversion reads from the text without its
// blanks. Texts that are no plain number (signs, exponents, a point without
// digits on both sides) answer as a tree built afresh with that text.
TEST(ExpressionTreeDifferential, WrittenNumbersAreReadExactly)
{
    std::vector<std::string> plain = {
        "0", "7", "162.5", "171.25", "0.1", "0.3", "2.675", "1.005", "0.000000000000001", "0.123456789012345",
        "999999999999999", "99999999999999.9", "123456789012345", "1234567890123456", "12345678901234567890",
        "9007199254740993", "0.1234567890123456", "00000000000000000000162.5", " 162.50 ", "\t3.75\n",
        "47577104.656341483", "1.7976931348623157", "4503599627370496.5", "0.30000000000000004"};
    // Short decimals with every count of places up to 15, from a fixed walk.
    uint64_t whole = 1;
    for (int i = 0; i < 400; ++i) {
        whole = (whole * 6364136223846793005ULL + 1442695040888963407ULL);
        const int digits = 1 + i % 15;
        const int places = i % (digits + 1);
        std::string text = std::to_string(whole % 1000000000000000ULL);
        text = std::string(15 - text.size(), '0') + text;
        text = text.substr(15 - digits);
        if (places > 0 && places < digits)
            text.insert(text.size() - places, ".");
        else if (places == digits)
            text = "0." + text;
        plain.push_back(text);
    }
    const std::vector<std::string> other = {"1.",   ".5",        "1.2.3",    "1e5",       "-3",       "+3",
                                            "1,5",  "(4.5)",     "12 3",     "1..2",      "12a4",     "1:5",
                                            "7/2",  "7.5.",      "\xC3\xA9", "9.9\x80",   "12345678.", ".1234567",
                                            "0.x",  "1234567."};
    auto* tree = rtl::New<TkelExpressionTree>("Tree");
    tree->AddExpression("V", "2.5");
    tree->AddExpression("R", "Tree.V");
    Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(tree);
    auto* v = rtl::As<TkelExpression>(tree->GetByPath("V"));
    auto* r = rtl::As<TkelExpression>(tree->GetByPath("R"));
    for (const std::string& text : plain) {
        v->SetExpressionText("2.5");  // a number written over a number each time
        ValueOutcome(evaluator.Get(), r);
        v->SetExpressionText(text);
        size_t begin = text.find_first_not_of(" \t\n");
        size_t end = text.find_last_not_of(" \t\n") + 1;
        double expected = 0;
        ASSERT_EQ(std::from_chars(text.data() + begin, text.data() + end, expected).ec, std::errc()) << text;
        char expectedText[64];
        std::snprintf(expectedText, sizeof expectedText, "%.17g", expected);
        EXPECT_EQ(ValueOutcome(evaluator.Get(), r), expectedText) << "through a reference: '" << text << "'";
        EXPECT_EQ(ValueOutcome(evaluator.Get(), v), expectedText) << "'" << text << "'";
    }
    for (const std::string& text : other) {
        v->SetExpressionText("2.5");
        ValueOutcome(evaluator.Get(), r);
        v->SetExpressionText(text);
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        fresh->AddExpression("V", text);
        fresh->AddExpression("R", "Tree.V");
        Owned<TkelExpressionEvaluator> freshEvaluator(rtl::New<TkelExpressionEvaluator>());
        freshEvaluator->SetTree(fresh);
        EXPECT_EQ(ValueOutcome(evaluator.Get(), r),
                  ValueOutcome(freshEvaluator.Get(), rtl::As<TkelExpression>(fresh->GetByPath("R"))))
            << "'" << text << "'";
        EXPECT_EQ(ValueOutcome(evaluator.Get(), v),
                  ValueOutcome(freshEvaluator.Get(), rtl::As<TkelExpression>(fresh->GetByPath("V"))))
            << "'" << text << "'";
        fresh->Free();
    }
    tree->Free();
}


// Numbers written over the numbers that conditionals, and/or and the operators
// above them read, in guards, in branches and behind short-circuits: between
// two writes each expression is asked its type, its value, both or nothing
// (in turn), so that a change meets paths reset and never asked since, paths
// asked only through a type, and paths calculated again. Every answer is a
// fresh tree's: a change that leaves a path alone must find nothing above it
// that read the changed value.
TEST(ExpressionTreeDifferential, TypesThatFollowValuesAnswerAsAFreshTree)
{
    const std::vector<std::string> texts = {
        "if Tree.A > 1 then Tree.B > 0 else Tree.A fi",
        "if Tree.B > 0 then Tree.A * 2 else true fi",
        "if Tree.A > 1 then 1 elseif Tree.A < 0 then false fi",
        "(if Tree.A > 1 then 1 else true fi) = true",
        "(if Tree.A > 1 then 1 else true fi) + Tree.B",
        "Tree.B > 0 and Tree.A > 1",
        "Tree.B > 0 or Tree.A / Tree.B > 1",
        "if Tree.B > 0 and Tree.A > 1 then Tree.A else Tree.B = 0 fi",
        "if Tree.A / Tree.B > 1 then Tree.A else false fi",
        "if Tree.A > 1 then (if Tree.B > 0 then Tree.A else true fi) else Tree.A fi",
        "not (if Tree.A > 1 then Tree.A > 3 else Tree.B > 0 fi)",
        "Tree.E0",
        "if Tree.E5 then Tree.E1 else Tree.E2 fi",
        // One number read twice, once below a conditional whose type follows
        // it, and what reads that through another expression.
        "Tree.A + (if Tree.A > 1 then 2 else (if false then 1 fi) fi)",
        "if true then Tree.E13 * 2 fi",
        "Tree.A * 2",
        "Tree.E15 + (if Tree.E15 > 2 then 2 else (if false then 1 fi) fi)",
    };
    const std::vector<std::pair<std::string, std::string>> numbers = {
        {"2", "1"}, {"0", "1"}, {"2", "1"}, {"5", "0"}, {"0", "0"}, {"3", "2"}, {"1", "2"}, {"2", "2"}, {"7", "1"}};
    auto build = [&](TkelExpressionTree* Tree, const std::pair<std::string, std::string>& AB) {
        AddNumbersAndExpressions(Tree, AB, texts);
    };
    auto* live = rtl::New<TkelExpressionTree>("Tree");
    build(live, numbers[0]);
    rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(live);
    for (size_t round = 0; round < 4 * numbers.size(); ++round) {
        const auto& ab = numbers[round % numbers.size()];
        rtl::As<TkelExpression>(live->GetByPath("A"))->SetExpressionText(ab.first);
        if (round % 3 == 0)
            rtl::As<TkelExpression>(live->GetByPath("B"))->SetExpressionText(ab.second);
        const std::string b = rtl::As<TkelExpression>(live->GetByPath("B"))->ExpressionText();
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        build(fresh, {ab.first, b});
        rtl::Owned<TkelExpressionEvaluator> freshEvaluator(rtl::New<TkelExpressionEvaluator>());
        freshEvaluator->SetTree(fresh);
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string name = "E" + std::to_string(i);
            auto* expression = rtl::As<TkelExpression>(live->GetByPath(name));
            auto* twin = rtl::As<TkelExpression>(fresh->GetByPath(name));
            const size_t ask = (round + i) % 4;  // 0 nothing, 1 type, 2 value, 3 type and value
            if (ask & 1) {
                EXPECT_EQ(TypeOutcome(evaluator.Get(), expression), TypeOutcome(freshEvaluator.Get(), twin))
                    << "type, round " << round << ": " << texts[i];
            }
            if (ask & 2) {
                EXPECT_EQ(ValueOutcome(evaluator.Get(), expression), ValueOutcome(freshEvaluator.Get(), twin))
                    << "value, round " << round << ": " << texts[i];
            }
        }
        fresh->Free();
    }
    live->Free();
}

// Numbers written again and again across the guards of conditionals, read
// from flat forms: every answer (the value or the error, and the type) is a
// fresh tree's, whose only calculation is the tree's with its type checks.
// Among them a branch of another type (Boolean against number: the type
// follows values, no form), a branch with a type error or a division by zero
// inside, chained and nested guards, and conditionals read through other
// expressions. Once every branch was calculated, an expression whose type
// cannot follow values keeps its flat form across writes that make another
// guard hold.
TEST(ExpressionTreeDifferential, ConditionalsThatChangeBranchAnswerAsAFreshTree)
{
    struct TCase {
        std::string Text;
        bool KeepsForm;  // keeps its flat form once every branch was calculated
    };
    const std::vector<TCase> cases = {
        {"if Tree.A > 150 then Round((Tree.A - 150) * Tree.B * 1.5, 2) else 0 fi", true},
        {"if Tree.A > 150 then Tree.A - 150 elseif Tree.A > 140 then Tree.B else -1 fi", true},
        {"(if Tree.A > 150 then Tree.A else Tree.B fi) * 2 + (if Tree.B < 3 then 1 else 2 fi)", true},
        {"if Tree.A > 150 then (if Tree.B > 2 then Tree.A else Tree.B fi) else 0 fi", true},
        {"if Tree.A <= 150 then false elseif Tree.B = 3 then true else Tree.A > 160 fi", true},
        {"Tree.E0 + (if Tree.E1 > 0 then Tree.E1 else Tree.E0 fi)", true},
        {"if Tree.A > 150 then Tree.A > 160 else 1 fi + 2", false},
        {"if Tree.A > 150 then Tree.A > 160 else Tree.B fi", false},
        {"if Tree.A > 150 then (Tree.A > 1) + 1 else Tree.B fi", false},
        {"if Tree.A > 140 then Tree.B / (Tree.A - 162.5) else 1 fi", false},
        {"if Tree.A > 150 then Tree.A fi", false},
        // A value that reads an expression whose type follows the same
        // number through another expression: one write makes the other guard
        // hold and that type nil, while the reader (read in turn, so that it
        // is told at once) makes its form anew.
        {"if Tree.E14 > 100 then Tree.B fi", false},
        {"(if Tree.A > 100 then Tree.A else Tree.E11 + 1 fi) / 2", false},
        {"Tree.E12 * 2", false},
        {"Tree.A + 0", true},
        // Guards that combine conditions: the right operand of "and" and "or"
        // is calculated only when the left does not decide, and the form
        // takes it once the tree has; behind it a division by zero and a type
        // error that only some values reach.
        {"if Tree.A > 150 and Tree.B < 3 then Round((Tree.A - 150) * 1.5, 2) else 0 fi", true},
        {"if not (Tree.A <= 150) or Tree.B = 4 then Tree.A elseif Tree.A > 140 and not (Tree.B > 3) then 1 else 2 fi",
         true},
        {"if Tree.A > 150 then (if Tree.B > 2 or Tree.A > 165 then Tree.A else Tree.B fi) else 0 fi", true},
        {"if Tree.A > 150 and Tree.B / (Tree.A - 162.5) > 0 then 1 else 0 fi", false},
        {"if Tree.A < 150 or (Tree.B + (Tree.A > 160)) > 0 then 1 else 0 fi", false},
        {"(Tree.A > 145 and Tree.B > 2) = (Tree.A < 160 or not (Tree.B = 3))", true},
        // A divisor that becomes 0 while the dividend raises an error of its
        // own: the division by zero comes first, as the tree calculates the
        // divisor first.
        {"if Tree.B > 3 then Tree.A else (Tree.B > 2) + 1 fi", false},
        {"Tree.E21 / (Tree.B - 3) + 1", false},
        // A guard whose type cannot be told (it reads a text that does not
        // parse), in a value that the values above the guards leave alone:
        // once they reach it, the type raises as the fresh tree's does.
        {"1 +", false},
        {"if Tree.A < 120 then (if Tree.E23 > 1 then 1 else 2 fi) else 3 fi", false},
    };
    std::vector<std::string> texts;
    for (const TCase& c : cases)
        texts.push_back(c.Text);
    // (Above every guard first: the forms are made before a value that
    // another guard picks was ever calculated.)
    const std::vector<std::pair<std::string, std::string>> numbers = {
        {"162.5", "2"}, {"171.25", "3"}, {"100", "2"}, {"162.5", "2"}, {"140", "3"}, {"171.25", "3"},
        {"145", "4"}, {"150", "2"}, {"151", "4"}, {"162.5", "3"}, {"100", "3"}, {"171.25", "2"}};
    auto* live = rtl::New<TkelExpressionTree>("Tree");
    AddNumbersAndExpressions(live, numbers[0], texts);
    rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(live);
    evaluator->SetRoundingMode(rmRound);
    for (size_t round = 0; round < 4 * numbers.size(); ++round) {
        const auto& ab = numbers[round % numbers.size()];
        rtl::As<TkelExpression>(live->GetByPath("A"))->SetExpressionText(ab.first);
        rtl::As<TkelExpression>(live->GetByPath("B"))->SetExpressionText(ab.second);
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        AddNumbersAndExpressions(fresh, ab, texts);
        rtl::Owned<TkelExpressionEvaluator> freshEvaluator(rtl::New<TkelExpressionEvaluator>());
        freshEvaluator->SetTree(fresh);
        freshEvaluator->SetRoundingMode(rmRound);
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string name = "E" + std::to_string(i);
            auto* expression = rtl::As<TkelExpression>(live->GetByPath(name));
            auto* twin = rtl::As<TkelExpression>(fresh->GetByPath(name));
            const std::string where = "round " + std::to_string(round) + ", A " + ab.first + ", B " + ab.second +
                                      ": " + cases[i].Text;
            // The type asked before the value and after it, in turn.
            for (int ask = 0; ask < 2; ++ask) {
                if ((ask == 0) == (round % 2 == 0)) {
                    EXPECT_EQ(TypeOutcome(evaluator.Get(), expression), TypeOutcome(freshEvaluator.Get(), twin))
                        << "type, " << where;
                } else {
                    EXPECT_EQ(ValueOutcome(evaluator.Get(), expression), ValueOutcome(freshEvaluator.Get(), twin)) << where;
                }
            }
            if (cases[i].KeepsForm && round >= numbers.size()) {
                EXPECT_TRUE(expression->GetState(live)->HasFlatForm()) << where;
            }
        }
        fresh->Free();
    }
    live->Free();
}

// A reader of a number that nobody reads is told of a number written over that
// number by its reference nodes and its dirty mark alone; these rounds make such
// readers gain and lose readers of their own (a text that reads them and one
// that does not) and lose their flat forms (other rounding), between numbers
// written over numbers; some expressions are left out now and then, so that
// readers stay dirty across writes. Every answer must be a fresh tree's.
TEST(ExpressionTreeDifferential, ReadersThatGainAndLoseReadersAnswerAsAFreshTree)
{
    std::vector<std::string> texts = {"Tree.A * Tree.B + 3", "Tree.A - 1", "7", "Tree.E2 + Tree.A",
                                      "if Tree.A > 2 then Tree.E1 else Tree.A fi"};
    const std::vector<std::string> readerTexts[] = {{"7", "Tree.E0 * 2", "Tree.E0 + Tree.E1"},
                                                   {"Tree.E3 / 2", "5", "Tree.E0 - Tree.E3"}};
    const std::vector<std::pair<std::string, std::string>> numbers = {
        {"2", "3"}, {"4.5", "1"}, {"0", "2"}, {"3.25", "0.5"}, {"1", "1"}, {"6", "7.75"}};
    auto* live = rtl::New<TkelExpressionTree>("Tree");
    AddNumbersAndExpressions(live, numbers[0], texts);
    rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(live);
    const uint8_t modes[] = {rmNone, rmRound, rmRoundDown};
    for (size_t round = 0; round < 8 * numbers.size(); ++round) {
        const auto& ab = numbers[round % numbers.size()];
        rtl::As<TkelExpression>(live->GetByPath("A"))->SetExpressionText(ab.first);
        rtl::As<TkelExpression>(live->GetByPath("B"))->SetExpressionText(ab.second);
        if (round % 3 == 2) {  // E2 and E4 read other readers, or stop reading them
            texts[2] = readerTexts[0][round / 3 % 3];
            texts[4] = readerTexts[1][round / 3 % 3];
            rtl::As<TkelExpression>(live->GetByPath("E2"))->SetExpressionText(texts[2]);
            rtl::As<TkelExpression>(live->GetByPath("E4"))->SetExpressionText(texts[4]);
        }
        const uint8_t mode = modes[round / 5 % 3];
        evaluator->SetRoundingMode(mode);
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        AddNumbersAndExpressions(fresh, ab, texts);
        rtl::Owned<TkelExpressionEvaluator> freshEvaluator(rtl::New<TkelExpressionEvaluator>());
        freshEvaluator->SetTree(fresh);
        freshEvaluator->SetRoundingMode(mode);
        for (size_t k = 0; k < texts.size(); ++k) {
            // Every other round in reverse order.
            const size_t i = round % 2 ? texts.size() - 1 - k : k;
            const std::string name = "E" + std::to_string(i);
            auto* expression = rtl::As<TkelExpression>(live->GetByPath(name));
            if ((round + i) % 4 == 3)
                continue;
            const std::string outcome = ValueOutcome(evaluator.Get(), expression);
            EXPECT_EQ(outcome, ValueOutcome(freshEvaluator.Get(), rtl::As<TkelExpression>(fresh->GetByPath(name))))
                << "round " << round << ": " << texts[i];
            if (outcome[0] != 'E') {  // an answer, not an exception
                EXPECT_FALSE(expression->GetState(live)->Dirty()) << "round " << round << ": " << texts[i];
            }
        }
        fresh->Free();
    }
    live->Free();
}

namespace {

// "and" and "or" whose left operand decides still check the right operand's
// type, which here follows V (a conditional that picks no branch is nil, one
// that picks "true" Boolean, one that picks 1 a number): after every write of
// V the reader answers what a fresh tree answers, the value or the type error
// and the type, although its first calculations had a type it may keep.
struct TShortCircuitTypeCase {
    const char* Text;
    std::vector<const char*> Values;  // V's numbers in turn
};

class ShortCircuitTypes : public ::testing::TestWithParam<TShortCircuitTypeCase> {};

std::string ShortCircuitTypeCaseName(const ::testing::TestParamInfo<TShortCircuitTypeCase>& Info)
{
    static const char* const names[] = {"AndWithoutElse", "OrOfTwoTypes", "NestedOrWithoutElse", "NotOfAndInAGuard"};
    return names[Info.index];
}

}  // namespace

TEST_P(ShortCircuitTypes, TheRightOperandsTypeIsCheckedAfterEveryChange)
{
    const TShortCircuitTypeCase& c = GetParam();
    auto build = [&c](TkelExpressionTree* Tree, const char* V) {
        Tree->AddExpression("V", V);
        Tree->AddExpression("R", c.Text);
    };
    auto* live = rtl::New<TkelExpressionTree>("Tree");
    build(live, c.Values[0]);
    Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(live);
    auto* reader = rtl::As<TkelExpression>(live->GetByPath("R"));
    for (size_t i = 0; i < c.Values.size(); ++i) {
        if (i > 0)
            rtl::As<TkelExpression>(live->GetByPath("V"))->SetExpressionText(c.Values[i]);
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        build(fresh, c.Values[i]);
        Owned<TkelExpressionEvaluator> freshEvaluator(rtl::New<TkelExpressionEvaluator>());
        freshEvaluator->SetTree(fresh);
        auto* twin = rtl::As<TkelExpression>(fresh->GetByPath("R"));
        const std::string expectedValue = ValueOutcome(freshEvaluator.Get(), twin);
        const std::string expectedType = TypeOutcome(freshEvaluator.Get(), twin);
        EXPECT_EQ(ValueOutcome(evaluator.Get(), reader), expectedValue) << "V " << c.Values[i];
        EXPECT_EQ(TypeOutcome(evaluator.Get(), reader), expectedType) << "V " << c.Values[i];
        fresh->Free();
    }
    live->Free();
}

INSTANTIATE_TEST_SUITE_P(
    ExpressionTree, ShortCircuitTypes,
    ::testing::Values(
        TShortCircuitTypeCase{"false and (if Tree.V > 150 then true fi)", {"160", "150", "160"}},
        TShortCircuitTypeCase{"true or (if Tree.V > 150 then 1 else true fi)", {"160", "140", "160"}},
        TShortCircuitTypeCase{"false and (Tree.V > 150 or (if Tree.V > 150 then true fi))", {"160", "150", "160"}},
        TShortCircuitTypeCase{
            "if not (Tree.V < 150 and (if Tree.V > 150 then true fi)) then RoundDown(150) else 1 fi",
            {"160", "150", "160"}}),
    ShortCircuitTypeCaseName);

// A parse that fails after resolving a reference leaves the link (the text
// parses again at its next evaluation) but none of its nodes: changes of the
// referenced expression (a new text, a number over a number) reach it safely.
TEST_F(ExpressionTree, AFailedParseLeavesNoNodesInItsLinks)
{
    Evaluator->SetLog(nullptr);
    Add("A", "1");
    Add("B", "Tree.A * 2 + )");
    for (const char* text : {"2", "Tree.C", "3"}) {
        EXPECT_THROW(Eval("B"), EInvalidExpression) << text;
        Get("A")->SetExpressionText(text);
    }
    Get("B")->SetExpressionText("Tree.A * 2");
    EXPECT_EQ(Eval("B"), 6);
}

TEST_F(ExpressionTree, AnExpressionThatOutlivesItsTreeKeepsNoStateForIt)
{
    Add("A", "1");
    Add("B", "Tree.A + 1");
    EXPECT_EQ(Eval("B"), 2);
    auto* b = Get("B");
    b->_ItemAddRef();
    Tree->Free();
    Tree = rtl::New<TkelExpressionTree>("Tree");
    Evaluator->SetTree(Tree);
    EXPECT_EQ(b->StateCount(), 0);
    EXPECT_EQ(b->CurrentState(), nullptr);
    b->Free();
}

// Freeing a tree drops the states it gave its expressions at every depth
// (below nodes with and without expressions), also those of expressions that
// outlive it.
TEST(ExpressionTreeFree, KeptExpressionsAtEveryDepthKeepNoStateForIt)
{
    struct Case {
        const char* location;  // where the kept expression sits
        const char* name;
    };
    const Case cases[] = {
        {"Tree", "A"},
        {"Tree.Group", "B"},
        {"Tree.Group.Total", "C"},
        {"Tree.Group.Total.C", "D"},
        {"Tree.Other.Deep.Deeper", "E"},
    };
    auto* tree = rtl::New<TkelExpressionTree>("Tree");
    tree->AddExpressionByLocation("Tree", "Group", "1");
    tree->AddExpressionByLocation("Tree.Group", "Total", "Self.C + 1");
    tree->Add("Other", nullptr);
    tree->AddItemByLocation("Tree.Other", "Deep", nullptr);
    tree->AddItemByLocation("Tree.Other.Deep", "Deeper", nullptr);
    std::vector<TkelExpression*> kept;
    for (const Case& c : cases) {
        ASSERT_TRUE(tree->AddExpressionByLocation(c.location, c.name, "2")) << c.name;
        kept.push_back(rtl::As<TkelExpression>(tree->GetByLocation(std::string(c.location) + "." + c.name)));
        kept.back()->_ItemAddRef();  // ours
    }
    Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(tree);
    for (TkelExpression* expression : kept)
        EXPECT_EQ(evaluator->Evaluate(expression), 2) << expression->Name();
    EXPECT_EQ(evaluator->Evaluate(rtl::As<TkelExpression>(tree->GetByPath("Group.Total"))), 3);
    tree->Free();
    for (TkelExpression* expression : kept) {
        EXPECT_EQ(expression->StateCount(), 0) << expression->Name();
        EXPECT_EQ(expression->CurrentState(), nullptr) << expression->Name();
    }
    for (TkelExpression* expression : kept)
        expression->Free();
}

// A value read by many expressions (more than a handful: the links of such a
// value are reached through their partners, not searched), edited in every
// way that makes or drops links: after each edit the value changes, every
// reader answers as in a tree built afresh, and the value's dependants and
// each reader's dependencies are the fresh tree's.
TEST(ExpressionTreeLinks, ManyReadersStayLinkedThroughEdits)
{
    const int readers = 40;
    std::vector<std::string> texts;  // "" for a reader that was removed
    for (int i = 0; i < readers; ++i)
        texts.push_back("Tree.V + " + std::to_string(i));
    auto name = [](int I) { return "R" + std::to_string(I); };
    const struct Edit {
        int reader;
        const char* text;  // nullptr: the reader is removed
    } edits[] = {
        {0, "7"},                                   // the first link goes: the last one moves into its slot
        {39, "Tree.V * Tree.V"},                    // two references to the value, one link
        {5, nullptr},                               // removed from the tree
        {20, "Tree.R21 + Tree.V"},                  // reads the value and another reader
        {21, "Tree.R21 + 1"},                       // reads itself
        {0, "Tree.V - 1"},                          // a link made again
        {38, nullptr},
        {12, "if Tree.V > 2 then Tree.V else 0 fi"},
        {21, "Tree.V"},
        {39, "3"},
        {13, nullptr},
        {14, "Tree.R13 + 1"},                       // an unresolved reference
    };
    auto build = [&](TkelExpressionTree* Tree, const std::string& Value) {
        Tree->AddExpression("V", Value);
        for (int i = 0; i < readers; ++i)
            if (!texts[static_cast<size_t>(i)].empty())
                Tree->AddExpression(name(i), texts[static_cast<size_t>(i)]);
    };
    auto* live = rtl::New<TkelExpressionTree>("Tree");
    build(live, "1");
    rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(live);
    auto stateOf = [](TkelExpressionTree* Tree, const std::string& Name) {
        return rtl::As<TkelExpression>(Tree->GetByPath(Name))->GetState(Tree);
    };
    auto evaluateAll = [&](TkelExpressionTree* Tree, TkelExpressionEvaluator* Evaluator) {
        std::string all;
        for (int i = 0; i < readers; ++i)
            if (!texts[static_cast<size_t>(i)].empty())
                all += name(i) + "=" + ValueOutcome(Evaluator, rtl::As<TkelExpression>(Tree->GetByPath(name(i)))) + " ";
        return all;
    };
    evaluateAll(live, evaluator.Get());
    int step = 0;
    for (const Edit& edit : edits) {
        const std::string value = std::to_string(++step % 4);
        SCOPED_TRACE("edit " + std::to_string(step));
        if (edit.text) {
            texts[static_cast<size_t>(edit.reader)] = edit.text;
            rtl::As<TkelExpression>(live->GetByPath(name(edit.reader)))->SetExpressionText(edit.text);
        } else {
            texts[static_cast<size_t>(edit.reader)].clear();
            ASSERT_TRUE(live->RemoveByPath(name(edit.reader)));
        }
        rtl::As<TkelExpression>(live->GetByPath("V"))->SetExpressionText(value);
        auto* fresh = rtl::New<TkelExpressionTree>("Tree");
        build(fresh, value);
        rtl::Owned<TkelExpressionEvaluator> freshEvaluator(rtl::New<TkelExpressionEvaluator>());
        freshEvaluator->SetTree(fresh);
        EXPECT_EQ(evaluateAll(live, evaluator.Get()), evaluateAll(fresh, freshEvaluator.Get()));
        EXPECT_EQ(stateOf(live, "V")->Dependants()->ToString(), stateOf(fresh, "V")->Dependants()->ToString());
        for (int i = 0; i < readers; ++i) {
            if (texts[static_cast<size_t>(i)].empty())
                continue;
            EXPECT_EQ(stateOf(live, name(i))->Dependencies()->ToString(),
                      stateOf(fresh, name(i))->Dependencies()->ToString())
                << name(i);
            EXPECT_EQ(stateOf(live, name(i))->Dependants()->ToString(),
                      stateOf(fresh, name(i))->Dependants()->ToString())
                << name(i);
        }
        fresh->Free();
    }
    live->Free();
}

// Links made with the public calls are pairs like the parser's: both states
// show them, removing one takes both ways and makes the state that depended
// parse again, and a state that goes takes every link to it along (the
// sanitizers see a link left to a state that is gone). Two expressions of one
// name at one location (equal states) keep their own links.
TEST_F(ExpressionTree, LinksMadeThroughThePublicCallsArePairs)
{
    TkelExpression* a = Add("A", "1");
    TkelExpression* b = Add("B", "2");
    TkelExpression* c = Add("C", "Tree.A + 1");
    EXPECT_EQ(Eval("C"), 2);
    auto* other = rtl::New<TkelExpressionTree>("Tree");
    auto* twin = rtl::New<TkelExpression>("A", "5");  // equal to A's state, not the same
    other->AddExpressionItem(twin);
    twin->SetTree(other);
    TkelExpressionState* stateA = a->GetState(Tree);
    b->SetTree(Tree);
    TkelExpressionState* stateB = b->GetState(Tree);
    stateB->AddDependency(stateA);
    stateB->AddDependency(twin->GetState(other));
    stateB->AddDependency(stateA);  // once only
    stateB->AddDependency(nullptr);
    EXPECT_EQ(stateA->Dependants()->ToString(), "Tree.B, Tree.C");
    EXPECT_EQ(twin->GetState(other)->Dependants()->ToString(), "Tree.B");
    EXPECT_EQ(stateB->Dependencies()->ToString(), "Tree.A, Tree.A");

    stateB->RemoveDependency("Tree.A");  // one of the two (the first in the links' order), both ways
    EXPECT_EQ(stateB->Dependencies()->ToString(), "Tree.A");
    EXPECT_TRUE(stateB->NeedsParse());
    const bool keptA = stateA->Dependants()->ToString() == "Tree.B, Tree.C";
    EXPECT_EQ(twin->GetState(other)->Dependants()->ToString(), keptA ? "" : "Tree.B");
    other->Free();  // the twin's state goes with its tree, and B's link to it
    EXPECT_EQ(stateB->Dependencies()->ToString(), keptA ? "Tree.A" : "");

    stateA->AddDependant(stateB);
    EXPECT_EQ(stateB->Dependencies()->ToString(), "Tree.A");
    EXPECT_EQ(Eval("C"), 2);
    stateA->RemoveDependant("Tree.C");  // C reads A: it parses again and links again
    EXPECT_EQ(stateA->Dependants()->ToString(), "Tree.B");
    EXPECT_TRUE(c->GetState(Tree)->NeedsParse());
    EXPECT_EQ(Eval("C"), 2);
    EXPECT_EQ(stateA->Dependants()->ToString(), "Tree.B, Tree.C");

    EXPECT_TRUE(Tree->RemoveByPath("A"));  // B's link goes with A's state
    EXPECT_EQ(stateB->Dependencies()->ToString(), "");
    EXPECT_THROW(Eval("C"), EInvalidExpressionReference);
}
