/*
 * Parse turns one expression's text into a node tree by recursive descent. It resets the per-parse
 * state, points the scanner at the text, makes an arena sized for that text, fills the current
 * token and the lookahead, and then descends from ParseExpression through each precedence level
 * down to ParsePrimary. Each binary level uses ParseChain to fold its operands to the left. Nodes
 * that no parent holds yet are kept in a NodeHold, so a raised error frees them. Paths are
 * resolved against the tree of the expression's current state, and each resolved reference is
 * recorded as a dependency between states.
 */
#include "kelExpressionParser.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "kelExpression.h"
#include "kelExpressionMessages.h"
#include "kelExpressionParseTree.h"
#include "kelList.h"

#include <memory>

RTL_IMPLEMENT_CLASS(TkelExpressionParser, rtl::TObject)

using kelExpressionScanner::TToken;

namespace {

// The process-wide parser that ExpressionParser returns; it is null until first use and null again
// after FreeExpressionParser.
TkelExpressionParser* sharedParser = nullptr;

// Frees a node that has not been handed to a parent yet.
struct NodeFree {
    void operator()(TExpressionNode* Node) const { Node->Free(); }
};
using NodeHold = std::unique_ptr<TExpressionNode, NodeFree>;

// True for the six comparison kinds. ParseRelationalOperator is reached only through this test, so
// its default case can stand for GreaterOrEqual.
bool IsRelational(TTokenKind Kind)
{
    return Kind == tk::Equal || Kind == tk::Less || Kind == tk::Greater || Kind == tk::NotEqual ||
           Kind == tk::LessOrEqual || Kind == tk::GreaterOrEqual;
}

// Leaves the nesting count as it was on every way out.
class TNesting {
public:
    explicit TNesting(int32_t& Count) : FCount(Count) { ++FCount; }
    ~TNesting() { --FCount; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    int32_t& FCount;
};

}  // namespace

// FScanner comes from ExpressionScanner; the destructor frees only the argument lists, not the
// scanner.
TkelExpressionParser::TkelExpressionParser() : FScanner(ExpressionScanner()) {}

TkelExpressionParser::~TkelExpressionParser()
{
    for (TkelList* list : FArgumentLists)
        list->Free();
}

TTokenKind TkelExpressionParser::Current() const
{
    return FCurrentToken->Kind;
}

// Kind and text are copied from the lookahead into FToken rather than pointing at the scanner's
// token. Once EndOfString is current the scanner is no longer asked, so further calls keep
// EndOfString current.
void TkelExpressionParser::Advance()
{
    FCurrentToken->Kind = FLookahead->Kind;
    FCurrentToken->Text = FLookahead->Text;
    if (FCurrentToken->Kind != tk::EndOfString)
        FLookahead = FScanner->NextToken();
}

TExpressionNode* TkelExpressionParser::Taken(TExpressionNode* Node)
{
    NodeHold hold(Node);
    Advance();
    return hold.release();
}

// Consumes a token of the expected kind, or raises through SyntaxError with both kinds' names.
void TkelExpressionParser::Term(TTokenKind Kind)
{
    if (Current() != Kind)
        SyntaxError(TokenName(Kind), TokenName(Current()), "Term");
    Advance();
}

// The location is the current state's location when there is a state, otherwise the expression's
// name. FLog is null when Parse got no evaluator. The message always ends in EInvalidExpression,
// so this never returns.
void TkelExpressionParser::SyntaxError(const std::string& Expected, const std::string& Found,
                                       const std::string& Routine)
{
    TkelExpressionState* state = FExpression->CurrentState();
    std::string location = state ? state->Location() : FExpression->Name();
    std::string text;
    ReportExpressionMessage(FLog, 992001, "TkelExpressionParser", text, {location, FScanner->Line(), Expected, Found},
                            Routine);
    throw EInvalidExpression(text);
}

// FNesting counts open ParseExpression frames, and the top level is already 1. With a limit of 3,
// "((1))" reaches 3 and passes, but "(((1)))" reaches 4 and raises. Conditionals and function
// arguments also count, because they call ParseExpression.
void TkelExpressionParser::CheckDepth()
{
    if (FNesting <= MaxExpressionDepth)
        return;
    TkelExpressionState* state = FExpression->CurrentState();
    throw EInvalidExpression(rtl::Format("Error in expression '%s(%d)': nested more than %d levels deep.",
                                         {state ? state->Location() : FExpression->Name(), FScanner->Line(),
                                          MaxExpressionDepth}));
}

TExpressionNode* TkelExpressionParser::Parse(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression)
{
    FEvaluator = Evaluator;
    FLog = Evaluator ? Evaluator->GetLog() : nullptr;
    FExpression = Expression;
    FNesting = 0;
    FScanner->SetText(Expression->ExpressionText());
    // The tree's nodes hold the arena; this hold goes when the parse ends.
    std::unique_ptr<TExpressionNodeArena, void (*)(TExpressionNodeArena*)> arena(
        TExpressionNodeArena::Create(TExpressionNodeArena::BytesForText(Expression->ExpressionText().size())),
        [](TExpressionNodeArena* Arena) { Arena->Release(); });
    FArena = arena.get();
    // The NullSymbol placeholder is overwritten by the first Advance below.
    FToken.Kind = tk::NullSymbol;
    FToken.Text.clear();
    FCurrentToken = &FToken;
    // Forget clears FCurrentToken and FArena on every exit from Parse, including a raise, so no
    // pointer to this parse's arena or token is left set.
    struct Forget {
        TToken*& Token;
        TExpressionNodeArena*& Arena;
        ~Forget()
        {
            Token = nullptr;
            Arena = nullptr;
        }
    } forget{FCurrentToken, FArena};
    // The first token goes into the lookahead; Advance then moves it into FToken and reads the
    // second, so descent starts with both filled.
    FLookahead = FScanner->NextToken();
    Advance();
    NodeHold root(ParseExpression());
    // A finished expression followed by more text is rejected here; for "1 2" the chain stops with
    // Number current.
    if (Current() != tk::EndOfString)
        SyntaxError(TokenName(tk::EndOfString), TokenName(Current()), "ParseExpression");
    // Only parses that succeed are added, since errors raise before this point.
    FLinesParsed += FScanner->Line();
    return root.release();
}

template <class IsOperator, class ParseOperand, class ParseOperator>
TExpressionNode* TkelExpressionParser::ParseChain(IsOperator isOperator, ParseOperand parseOperand,
                                                  ParseOperator parseOperator)
{
    // For "1 - 2 - 3", the first pass makes (1 - 2), and that node becomes the left operand of the
    // next Subtract, giving ((1 - 2) - 3). The result of As is used without a check, so every
    // parseOperator must make a binary operator node.
    NodeHold left(parseOperand());
    while (isOperator(Current())) {
        NodeHold node(parseOperator());
        NodeHold right(parseOperand());
        auto* binary = rtl::As<TBinaryOperatorNode>(node.get());
        // Both operands move into the operator before it becomes the new left, so a raise while
        // parsing the next operand leaves the whole subtree held by left.
        binary->SetOperands(left.release(), right.release());
        left.reset(node.release());
    }
    return left.release();
}

TExpressionNode* TkelExpressionParser::ParseExpression()
{
    TNesting nesting(FNesting);
    CheckDepth();
    // Because "and" and "or" share one level, "a or b and c" becomes ((a or b) and c).
    NodeHold root(ParseChain([](TTokenKind k) { return k == tk::And || k == tk::Or; },
                             [this] { return ParseBooleanTerm(); }, [this] { return ParseBooleanOperator(); }));
    // A NullSymbol after a complete operand is reported with its text rather than its kind's name.
    if (Current() == tk::NullSymbol)
        SyntaxError("end of string or operator", FCurrentToken->Text, "ParseExpression");
    return root.release();
}

TExpressionNode* TkelExpressionParser::ParseBooleanTerm()
{
    // "not" covers the whole relational chain: "not a = b" negates (a = b). A second "not" reaches
    // ParsePrimary and raises there.
    NodeHold negation;
    if (Current() == tk::Not) {
        negation.reset(FArena->Make<TNotNode>(FEvaluator));
        Advance();
    }
    NodeHold chain(ParseChain(IsRelational, [this] { return ParseSum(); },
                              [this] { return ParseRelationalOperator(); }));
    if (!negation)
        return chain.release();
    rtl::As<TNotNode>(negation.get())->SetOperand(chain.release());
    return negation.release();
}

TExpressionNode* TkelExpressionParser::ParseSum()
{
    return ParseChain([](TTokenKind k) { return k == tk::Plus || k == tk::Minus; }, [this] { return ParseTerm(); },
                      [this] { return ParseAdditionOperator(); });
}

TExpressionNode* TkelExpressionParser::ParseTerm()
{
    return ParseChain([](TTokenKind k) { return k == tk::Multiply || k == tk::Divide || k == tk::Percent; },
                      [this] { return ParseFactor(); }, [this] { return ParseMultiplicationOperator(); });
}

TExpressionNode* TkelExpressionParser::ParseFactor()
{
    // Only one sign is taken, so "--1" raises in ParsePrimary. The sign binds tighter than "*", so
    // "-a * b" is (-a) * b.
    NodeHold sign;
    if (Current() == tk::Minus || Current() == tk::Plus)
        sign.reset(ParseSign());
    NodeHold primary(ParsePrimary());
    if (!sign)
        return primary.release();
    rtl::As<TUnaryOperatorNode>(sign.get())->SetOperand(primary.release());
    return sign.release();
}

TExpressionNode* TkelExpressionParser::ParsePrimary()
{
    switch (Current()) {
    case tk::Number: {
        NodeHold number(FArena->Make<TNumberNode>(FEvaluator, FCurrentToken->Text));
        Advance();
        return number.release();
    }
    case tk::LeftParen: {
        Advance();
        NodeHold inner(ParseExpression());
        // No node is made for the parentheses; the flag is set on the inner node itself.
        inner->SetParenthesised(true);
        Term(tk::RightParen);
        return inner.release();
    }
    // Identifiers, "self" and "parent" all start a path that becomes a reference node.
    case tk::Identifier:
    case tk::Self:
    case tk::Parent: return ParseReference();
    case tk::If: return ParseConditional();
    case tk::True:
    case tk::False:
    case tk::Nil: {
        TTokenKind kind = Current();
        NodeHold node(kind == tk::True    ? static_cast<TExpressionNode*>(FArena->Make<TTrueNode>(FEvaluator))
                      : kind == tk::False ? static_cast<TExpressionNode*>(FArena->Make<TFalseNode>(FEvaluator))
                                          : FArena->Make<TNilNode>(FEvaluator));
        Advance();
        return node.release();
    }
    case tk::Exists:
    case tk::Round:
    case tk::RoundDown:
    case tk::RoundUp: return ParseFunction();
    // SyntaxError never returns, so no value is needed after the switch.
    default: SyntaxError("a number, '(', or an identifier", TokenName(Current()), "ParseFactor");
    }
}

TExpressionNode* TkelExpressionParser::ParseSign()
{
    TExpressionNode* sign = Current() == tk::Minus ? static_cast<TExpressionNode*>(FArena->Make<TMinusNode>(FEvaluator))
                                                   : FArena->Make<TPlusNode>(FEvaluator);
    return Taken(sign);
}

TExpressionNode* TkelExpressionParser::ParseAdditionOperator()
{
    // Called only when ParseSum's test matched, so anything but Plus is Minus.
    TExpressionNode* node = Current() == tk::Plus ? static_cast<TExpressionNode*>(FArena->Make<TAddNode>(FEvaluator))
                                                  : FArena->Make<TSubtractNode>(FEvaluator);
    return Taken(node);
}

TExpressionNode* TkelExpressionParser::ParseMultiplicationOperator()
{
    TExpressionNode* node;
    switch (Current()) {
    case tk::Multiply: node = FArena->Make<TMultiplyNode>(FEvaluator); break;
    case tk::Divide: node = FArena->Make<TDivideNode>(FEvaluator); break;
    // Called only when ParseTerm's test matched, so the default case is Percent.
    default: node = FArena->Make<TPercentageNode>(FEvaluator); break;
    }
    return Taken(node);
}

TExpressionNode* TkelExpressionParser::ParseRelationalOperator()
{
    TExpressionNode* node;
    switch (Current()) {
    case tk::Equal: node = FArena->Make<TEqualNode>(FEvaluator); break;
    case tk::Less: node = FArena->Make<TLessThanNode>(FEvaluator); break;
    case tk::Greater: node = FArena->Make<TGreaterThanNode>(FEvaluator); break;
    case tk::NotEqual: node = FArena->Make<TNotEqualNode>(FEvaluator); break;
    case tk::LessOrEqual: node = FArena->Make<TLessThanOrEqualNode>(FEvaluator); break;
    default: node = FArena->Make<TGreaterThanOrEqualNode>(FEvaluator); break;
    }
    return Taken(node);
}

TExpressionNode* TkelExpressionParser::ParseBooleanOperator()
{
    // Called only for And or Or, so anything but And is Or.
    TExpressionNode* node = Current() == tk::And ? static_cast<TExpressionNode*>(FArena->Make<TAndNode>(FEvaluator))
                                                 : FArena->Make<TOrNode>(FEvaluator);
    return Taken(node);
}

TExpressionNode* TkelExpressionParser::ParseConditional()
{
    // Guard and value are added as a pair only after both parse; a raise in between frees the
    // guard through its hold. "if a then 1 elseif b then 2 else 3 fi" adds (a,1), (b,2) and
    // (true,3), in text order.
    NodeHold hold(FArena->Make<TConditionalNode>(FEvaluator));
    auto* node = rtl::As<TConditionalNode>(hold.get());
    auto addPair = [&] {
        NodeHold guard(ParseExpression());
        Term(tk::Then);
        NodeHold value(ParseExpression());
        node->Add(guard.release(), value.release());
    };
    Term(tk::If);
    addPair();
    while (Current() == tk::ElseIf) {
        Advance();
        addPair();
    }
    if (Current() == tk::Else) {
        Advance();
        // The else branch is stored as a pair whose guard is always true, so the node holds only
        // guard/value pairs.
        NodeHold guard(FArena->Make<TTrueNode>(FEvaluator));
        NodeHold value(ParseExpression());
        node->Add(guard.release(), value.release());
    }
    // "fi" is required whether or not an else branch was given.
    if (Current() != tk::Fi)
        SyntaxError(TokenName(tk::Fi), TokenName(Current()), "ParseConditional");
    Advance();
    return hold.release();
}

TExpressionNode* TkelExpressionParser::ParseFunction()
{
    NodeHold hold;
    switch (Current()) {
    case tk::Round: hold.reset(FArena->Make<TRoundFunctionNode>(FEvaluator)); break;
    case tk::RoundDown: hold.reset(FArena->Make<TRoundDownFunctionNode>(FEvaluator)); break;
    case tk::RoundUp: hold.reset(FArena->Make<TRoundUpFunctionNode>(FEvaluator)); break;
    // ParsePrimary sends only four kinds here, so the default case is Exists.
    default: hold.reset(FArena->Make<TExistsFunctionNode>(FEvaluator)); break;
    }
    auto* function = rtl::As<TFunctionNode>(hold.get());
    Advance();
    // The argument lists are kept between parses, one per level of functions
    // inside functions' arguments, and left empty.
    if (FArgumentLists.size() <= FFunctionDepth)
        FArgumentLists.push_back(rtl::New<TkelList>(0, 2, true));
    // A function inside an argument sees the depth one higher and fills its own list;
    // "Round(Round(a))" uses lists 0 and 1.
    TkelList* arguments = FArgumentLists[FFunctionDepth];
    ++FFunctionDepth;
    // On return or raise the list is emptied and the depth restored. So SetArguments must take
    // what it needs at once, because the list is emptied right after.
    struct Release {
        TkelList* List;
        size_t& Depth;
        ~Release()
        {
            // From the last: the list keeps its array for the next function.
            for (int32_t i = List->GetSize() - 1; i >= 0; --i)
                List->RemoveElementAt(i);
            --Depth;
        }
    } release{arguments, FFunctionDepth};
    auto parseArgument = [&](int32_t Index) {
        // An argument typed TReference is read as a bare path; any other type is read as a full
        // expression.
        bool isPath = function->ArgumentTypes()[Index] == TReference;
        NodeHold argument(isPath ? ParsePath() : ParseExpression());
        arguments->Add(argument.release());
    };
    Term(tk::LeftParen);
    for (int32_t i = 0; i < function->RequiredArguments(); ++i) {
        if (i > 0)
            Term(tk::Comma);
        parseArgument(i);
    }
    // Each optional argument is taken only if a comma follows. With one required and one optional
    // argument, "Round(a)" and "Round(a, 2)" both parse, while a third argument leaves a comma
    // where Term expects ")".
    for (int32_t i = 0; i < function->OptionalArguments(); ++i) {
        if (Current() != tk::Comma)
            break;
        Advance();
        parseArgument(function->RequiredArguments() + i);
    }
    Term(tk::RightParen);
    function->SetArguments(arguments);
    return hold.release();
}

TExpressionPathNode* TkelExpressionParser::ParsePath()
{
    TkelExpressionState* state = FExpression->CurrentState();
    TkelTreeItem* tree = state ? state->GetTree() : nullptr;
    // The expression's own node, looked up only for a path that starts there
    // (its parent may have many children).
    auto own = [&]() { return tree && state ? tree->GetItemByLocation(state->Location()) : nullptr; };
    // location is the dotted path looked up in the tree, with the prefix resolved; written is the
    // path as it appears in the text.
    std::string location;
    std::string written;
    if (Current() == tk::Parent) {
        TkelTreeItem* self = own();
        TkelTreeItem* base = self ? self->GetParent() : nullptr;
        Term(tk::Parent);
        Term(tk::Dot);
        written = "Parent.";
        // Each further "parent." climbs one level. For an expression at A.B.C, "parent.parent.X"
        // looks up A.X. Climbing past the root leaves base null, and the names are then looked up
        // without any prefix.
        while (Current() == tk::Parent) {
            Term(tk::Parent);
            Term(tk::Dot);
            written += "Parent.";
            if (base)
                base = base->GetParent();
        }
        if (base)
            location = base->GetLocation() + ".";
    } else if (Current() == tk::Self) {
        Term(tk::Self);
        Term(tk::Dot);
        written = "Self.";
        if (TkelTreeItem* self = own())
            location = self->GetLocation() + ".";
    }
    for (;;) {
        // At least one identifier is needed, so "self." followed by a number raises here.
        if (Current() != tk::Identifier)
            SyntaxError(TokenName(tk::Identifier), TokenName(Current()), "Term");
        location += FCurrentToken->Text;
        written += FCurrentToken->Text;
        Advance();
        if (Current() != tk::Dot)
            break;
        Advance();
        location += ".";
        written += ".";
    }
    // A target exists only when the item's object is a TkelExpression. Whether the item was found
    // is passed separately, so a path naming some other item is still marked as found.
    TkelTreeItem* item = tree ? tree->GetItemByLocation(location) : nullptr;
    auto* target = item ? dynamic_cast<TkelExpression*>(item->GetObject()) : nullptr;
    if (target) {
        // The node the expression was found at is where its state lives.
        target->SetTree(tree);
        target->GetState(tree)->SetLocation(item->GetLocation());
    }
    return FArena->Make<TExpressionPathNode>(FEvaluator, target, item != nullptr, written, location);
}

TExpressionNode* TkelExpressionParser::ParseReference()
{
    // The path is held until the reference node that takes it exists; from then on the reference
    // is held instead.
    TExpressionPathNode* path = ParsePath();
    NodeHold hold(path);
    TExpressionNode* reference = FArena->Make<TExpressionReferenceNode>(FEvaluator, path);
    hold.release();
    NodeHold held(reference);
    TkelExpressionState* state = FExpression->CurrentState();
    // A dependency is recorded only when the path resolved to an expression and the parsed
    // expression has a state; it is recorded against the target's state in that same tree.
    if (TkelExpression* target = path->Target(); target && state)
        state->AddReference(target->GetState(state->GetTree()), reference);
    return held.release();
}

TkelExpressionParser* ExpressionParser()
{
    if (!sharedParser)
        sharedParser = rtl::New<TkelExpressionParser>();
    return sharedParser;
}

void FreeExpressionParser()
{
    // After this the pointer is null, so the next ExpressionParser call makes a new parser.
    if (sharedParser)
        rtl::Destroy(sharedParser);
    sharedParser = nullptr;
}
