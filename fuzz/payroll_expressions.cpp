// The expression scanner, parser and evaluator on arbitrary text, in a tree of
// named expressions. The input is split at "|" into expression texts; the
// first byte picks the evaluator's decimals and rounding mode. The texts
// become expressions E0, E1, ... placed alternately below the root and below a
// child node S, so that references, Self., Parent. (also climbing above the
// root) and cycles between them are all reachable. Every expression is
// evaluated; then one text is changed, the subtree S is removed, the tree is
// written and read back, and everything is evaluated again.
//
// Errors of the language (syntax, types, references, cycles, depth, number
// conversion) are expected and caught; any other failure, a crash, a
// sanitizer report or a leak is a fault. An error of the language must never
// be one of the item-counting errors (a state or node freed while referenced).
#include "Exceptions.h"
#include "Handles.h"
#include "Streams.h"
#include "kelBinarySerialization.h"
#include "kelExpression.h"
#include "kelExpressionParseTree.h"
#include "payrollExpressionsLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxExpressions = 24;

[[noreturn]] void Fail(const char* What, const char* Detail)
{
    std::fprintf(stderr, "payroll_expressions: %s: %s\n", What, Detail);
    std::abort();
}

template <class T>
using Owned = rtl::Owned<T>;
using TreeHold = rtl::Owned<TkelExpressionTree>;

std::vector<std::string> Split(const std::string& Text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < kMaxExpressions) {
        size_t bar = Text.find('|', start);
        parts.push_back(Text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return parts;
}

// The value of one evaluation, or the exception's class and text; language
// errors are fine.
std::string Outcome(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression)
{
    try {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", Evaluator->Evaluate(Expression));
        Evaluator->GetResultType(Expression);
        return text;
    } catch (const ERefCountException& e) {
        Fail("an item was freed while referenced", e.what());
    } catch (const EkelExpressionException& e) {
        return e.ClassName() + e.what();
    } catch (const rtl::EConvertError& e) {
        return e.ClassName() + e.what();
    }
}

// Evaluates (value and type) every expression of Tree, twice: the same tree
// with the same values answers the same.
void EvaluateAll(TkelExpressionTree* Tree, TkelExpressionEvaluator* Evaluator)
{
    Evaluator->SetTree(Tree);
    rtl::Owned<TkelTreeIterator> objects(Tree->Iterator(tiBreadthFirst));
    while (objects->HasNext()) {
        auto* expression = dynamic_cast<TkelExpression*>(objects->Next());
        if (!expression)
            continue;
        std::string first = Outcome(Evaluator, expression);
        std::string second = Outcome(Evaluator, expression);
        if (first != second)
            Fail("an evaluation answered differently the second time", (first + " / " + second).c_str());
    }
}

TreeHold RoundTrip(TkelExpressionTree* Tree)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    {
        Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, true, 4096));
        writer->WriteObject("T", Tree);
        writer->Flush();
    }
    stream->SetPosition(0);
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 4096));
    rtl::TObject* read = reader->ReadObject("T");
    if (reader->HasErrors() || !read)
        Fail("a written tree", "did not read back cleanly");
    return TreeHold(rtl::As<TkelExpressionTree>(read));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool initialized = (payrollExpressionsInitialize(), true);
    (void)initialized;
    if (Size < 1)
        return 0;
    const std::vector<std::string> texts =
        Split(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));

    Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetDecimals(Data[0] % 8 - 2);
    evaluator->SetRoundingMode(static_cast<uint8_t>(Data[0] / 8 % 5));

    TreeHold tree(rtl::New<TkelExpressionTree>("T"));
    tree->Add("S", nullptr);
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string name = "E" + std::to_string(i);
        if (i % 2 == 0)
            tree->AddExpression(name, texts[i]);
        else
            tree->AddExpressionByLocation("T.S", name, texts[i]);
    }
    EvaluateAll(tree.Get(), evaluator.Get());

    TreeHold copy = RoundTrip(tree.Get());
    EvaluateAll(copy.Get(), evaluator.Get());

    if (texts.size() > 1)
        rtl::As<TkelExpression>(tree->GetByPath("E0"))->SetExpressionText(texts.back());
    EvaluateAll(tree.Get(), evaluator.Get());
    tree->RemoveByPath("S");
    EvaluateAll(tree.Get(), evaluator.Get());
    return 0;
}
