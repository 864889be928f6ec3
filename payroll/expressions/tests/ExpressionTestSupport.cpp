/*
 * Shared test helpers. TRecordingLog keeps every message written to it so tests can count codes
 * and read texts. ExpressionFixture owns a tree named Tree with an evaluator that logs into that
 * log. EvalText, TypeOf and Shape all work on one expression X, created on first use and only
 * retexted afterwards. ShapeOf renders a parse tree by node class, and ValueOutcome and
 * TypeOutcome turn an evaluation into a comparable string, exceptions included.
 */
#include "ExpressionTestSupport.h"

#include "ClassBuilder.h"
#include "kelMessage.h"

#include <algorithm>
#include <cstdio>

RTL_IMPLEMENT_CLASS(TRecordingLog, TkelLog)

bool TRecordingLog::Has(int32_t Code) const
{
    return Count(Code) > 0;
}

int TRecordingLog::Count(int32_t Code) const
{
    return static_cast<int>(
        std::count_if(Messages.begin(), Messages.end(), [&](const LoggedMessage& m) { return m.Code == Code; }));
}

// Each field is stored as its own value or std::string, so a record stays readable after the
// message object is gone.
void TRecordingLog::WriteMessage(const TkelMessage& Message)
{
    Messages.push_back(
        {Message.Code(), Message.GetMessageType(), Message.Origin(), Message.Caption(), Message.Text()});
}

// Members initialise in declaration order, Tree, Log, then Evaluator, so Log already exists when
// the evaluator receives its raw pointer.
ExpressionFixture::ExpressionFixture()
    : Tree(rtl::New<TkelExpressionTree>("Tree")), Log(rtl::New<TRecordingLog>()),
      Evaluator(rtl::New<TkelExpressionEvaluator>(Log.Get()))
{
    Evaluator->SetTree(Tree);
    Evaluator->SetRoundingMode(rmRound);
    Evaluator->SetDecimals(2);
}

ExpressionFixture::~ExpressionFixture()
{
    // Only Tree is freed by hand because Log and Evaluator are held in rtl::Owned; a test that
    // replaces Tree leaves the new one to be freed here.
    Tree->Free();
}

TkelExpression* ExpressionFixture::Add(const std::string& Name, const std::string& Text)
{
    Tree->AddExpression(Name, Text);
    return Get(Name);
}

TkelExpression* ExpressionFixture::Get(const std::string& Path) const
{
    return rtl::As<TkelExpression>(Tree->GetByPath(Path));
}

double ExpressionFixture::Eval(const std::string& Path)
{
    return Evaluator->Evaluate(Get(Path));
}

double ExpressionFixture::EvalText(const std::string& Text)
{
    // X is added with Text on first use and afterwards only retexted, so it stays the same
    // expression for the whole test.
    TkelExpression* x = Get("X") ? Get("X") : Add("X", Text);
    x->SetExpressionText(Text);
    return Evaluator->Evaluate(x);
}

TExpressionType ExpressionFixture::TypeOf(const std::string& Text)
{
    TkelExpression* x = Get("X") ? Get("X") : Add("X", Text);
    x->SetExpressionText(Text);
    return Evaluator->GetResultType(x);
}

std::string ExpressionFixture::Shape(const std::string& Text)
{
    TkelExpression* x = Get("X") ? Get("X") : Add("X", Text);
    x->SetExpressionText(Text);
    // Shape parses without evaluating, so it sets the tree itself to make X's state for Tree the
    // current one before Parse.
    x->SetTree(Tree);
    x->CurrentState()->Parse(Evaluator.Get());
    return ShapeOf(x->CurrentState()->Root());
}

std::string ShapeOf(TExpressionNode* Node)
{
    // Numbers, paths and references show their written text. Numbers and references get "p" when
    // parenthesised, and an unresolved path gets "?".
    if (auto* number = dynamic_cast<TNumberNode*>(Node))
        return number->WrittenText() + (Node->Parenthesised() ? "p" : "");
    if (auto* path = dynamic_cast<TExpressionPathNode*>(Node))
        return path->WrittenText() + (path->Found() ? "" : "?");
    if (auto* reference = dynamic_cast<TExpressionReferenceNode*>(Node))
        return ShapeOf(reference->Path()) + (Node->Parenthesised() ? "p" : "");
    // Other nodes are named by class, minus a leading T and one suffix, with FunctionNode tried
    // before Node, so TAddNode gives Add. The size check keeps a name that is only the suffix
    // intact.
    std::string name = Node->ClassName();
    if (name.rfind("T", 0) == 0)
        name.erase(0, 1);
    for (const char* suffix : {"FunctionNode", "Node"})
        if (name.size() > std::string(suffix).size() && name.ends_with(suffix)) {
            name.erase(name.size() - std::string(suffix).size());
            break;
        }
    // Leaves print as a bare name, without parentheses or a parenthesis mark.
    if (Node->ChildCount() == 0)
        return name;
    std::string text = name + "(";
    for (int32_t i = 0; i < Node->ChildCount(); ++i)
        text += (i ? ", " : "") + ShapeOf(Node->Child(i));
    return text + ")" + (Node->Parenthesised() ? "p" : "");
}

std::string ValueOutcome(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression)
{
    try {
        char text[64];
        // %.17g prints enough digits to tell any two doubles apart, so equal strings mean equal
        // values, and inf and NaN print as text.
        std::snprintf(text, sizeof text, "%.17g", Evaluator->Evaluate(Expression));
        return text;
    } catch (const rtl::Exception& e) {
        return e.ClassName() + ": " + e.what();
    }
}

std::string TypeOutcome(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression)
{
    try {
        return ExpressionTypeName(Evaluator->GetResultType(Expression));
    } catch (const rtl::Exception& e) {
        return e.ClassName() + ": " + e.what();
    }
}
