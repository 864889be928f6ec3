#include "kelExpressionParseTree.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "kelList.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

RTL_IMPLEMENT_CLASS(EDivisionByZero, EkelExpressionException)
RTL_IMPLEMENT_CLASS(EInvalidNumber, EkelExpressionException)
RTL_IMPLEMENT_CLASS(EExpressionTooDeep, EkelExpressionException)
RTL_IMPLEMENT_CLASS(EInvalidOperandType, EkelExpressionException)
RTL_IMPLEMENT_CLASS(EInvalidArgumentType, EkelExpressionException)
RTL_IMPLEMENT_CLASS(TExpressionNode, TkelItem)
RTL_IMPLEMENT_CLASS(TBooleanExpressionNode, TExpressionNode)
RTL_IMPLEMENT_CLASS(TTrueNode, TBooleanExpressionNode)
RTL_IMPLEMENT_CLASS(TFalseNode, TBooleanExpressionNode)
RTL_IMPLEMENT_CLASS(TDoubleExpressionNode, TExpressionNode)
RTL_IMPLEMENT_CLASS(TNumberNode, TDoubleExpressionNode)
RTL_IMPLEMENT_CLASS(TConditionalNode, TDoubleExpressionNode)
RTL_IMPLEMENT_CLASS(TExpressionPathNode, TExpressionNode)
RTL_IMPLEMENT_CLASS(TNilNode, TExpressionNode)
RTL_IMPLEMENT_CLASS(TExpressionReferenceNode, TExpressionNode)
RTL_IMPLEMENT_CLASS(TFunctionNode, TExpressionNode)
RTL_IMPLEMENT_CLASS(TDoubleFunctionNode, TFunctionNode)
RTL_IMPLEMENT_CLASS(TRoundFunctionNode, TDoubleFunctionNode)
RTL_IMPLEMENT_CLASS(TRoundDownFunctionNode, TRoundFunctionNode)
RTL_IMPLEMENT_CLASS(TRoundUpFunctionNode, TRoundFunctionNode)
RTL_IMPLEMENT_CLASS(TBooleanFunctionNode, TFunctionNode)
RTL_IMPLEMENT_CLASS(TExistsFunctionNode, TBooleanFunctionNode)
RTL_IMPLEMENT_CLASS(TOperatorNode, TExpressionNode)
RTL_IMPLEMENT_CLASS(TUnaryOperatorNode, TOperatorNode)
RTL_IMPLEMENT_CLASS(TBooleanUnaryOperatorNode, TUnaryOperatorNode)
RTL_IMPLEMENT_CLASS(TNotNode, TBooleanUnaryOperatorNode)
RTL_IMPLEMENT_CLASS(TDoubleUnaryOperatorNode, TUnaryOperatorNode)
RTL_IMPLEMENT_CLASS(TMinusNode, TDoubleUnaryOperatorNode)
RTL_IMPLEMENT_CLASS(TPlusNode, TDoubleUnaryOperatorNode)
RTL_IMPLEMENT_CLASS(TBinaryOperatorNode, TOperatorNode)
RTL_IMPLEMENT_CLASS(TBooleanBinaryOperatorNode, TBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TDoubleBinaryOperatorNode, TBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TAndNode, TBooleanBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TOrNode, TBooleanBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TRelationalOperatorNode, TBooleanBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TLessThanNode, TRelationalOperatorNode)
RTL_IMPLEMENT_CLASS(TGreaterThanNode, TRelationalOperatorNode)
RTL_IMPLEMENT_CLASS(TLessThanOrEqualNode, TRelationalOperatorNode)
RTL_IMPLEMENT_CLASS(TGreaterThanOrEqualNode, TRelationalOperatorNode)
RTL_IMPLEMENT_CLASS(TEqualNode, TRelationalOperatorNode)
RTL_IMPLEMENT_CLASS(TNotEqualNode, TRelationalOperatorNode)
RTL_IMPLEMENT_CLASS(TMultiplyNode, TDoubleBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TDivideNode, TDoubleBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TAddNode, TDoubleBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TSubtractNode, TDoubleBinaryOperatorNode)
RTL_IMPLEMENT_CLASS(TPercentageNode, TDoubleBinaryOperatorNode)

namespace {

// Where the outermost evaluation of this thread started on the stack; 0 outside
// one. Depth is measured in bytes of stack, which is what can run out, and
// without an object per level (under sanitizers every cleanup an exception
// passes costs a system call).
thread_local uintptr_t stackBase = 0;

[[gnu::noinline]] size_t StackUsed()
{
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return stackBase > here ? stackBase - here : 0;
}

// Parsed trees stay far below the limit (nesting is bounded, chains and
// references do not recurse); the check is a last resort.
void CheckStack(TkelExpressionEvaluator* Evaluator)
{
    if (StackUsed() > MaxEvaluationStack)
        throw EExpressionTooDeep(
            rtl::Format("The evaluation of expression '%s' uses more than %d bytes of stack.",
                        {Evaluator ? Evaluator->CurrentLocation() : std::string(), MaxEvaluationStack}));
}

// 10 to the power Decimals, exact for the decimals money uses (up to 10^27,
// whose odd part 5^27 fits the 64 bits of a long double's mantissa).
//
// Decimals beyond MaxScaleDecimals either way are taken as that bound: a
// double has no digit past its 1074th decimal and none from the 309th place
// before the point, so rounding there already answers the value itself or
// zero, and the scaled values stay finite in a long double (up to 10^4932).
constexpr int32_t MaxScaleDecimals = 1100;

long double Scale(int32_t Decimals)
{
    static constexpr long double powers[] = {
        1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
        1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    const int32_t n = Decimals < 0 ? (Decimals < -MaxScaleDecimals ? MaxScaleDecimals : -Decimals)
                                   : std::min(Decimals, MaxScaleDecimals);
    const long double f =
        n < static_cast<int32_t>(std::size(powers)) ? powers[n] : std::pow(10.0L, static_cast<long double>(n));
    return Decimals < 0 ? 1.0L / f : f;
}

}  // namespace

// ---------------------------------------------------------------- exceptions

EInvalidOperandType::EInvalidOperandType(TExpressionNode* Operand, TExpressionType Expected,
                                         const std::string& OperatorText)
    : EkelExpressionException("Invalid operand type"), OperandText(Operand->Text(true)),
      OperandTypeName(ExpressionTypeName(Operand->GetType())), OperatorText(OperatorText),
      ExpectedTypeName(ExpressionTypeName(Expected))
{
}

EInvalidArgumentType::EInvalidArgumentType(TExpressionNode* Argument, TExpressionType Expected,
                                           const std::string& FunctionName)
    : EkelExpressionException("Invalid argument type"), ArgumentText(Argument->Text(true)),
      ArgumentTypeName(ExpressionTypeName(Argument->GetType())), ExpectedTypeName(ExpressionTypeName(Expected)),
      FunctionName(FunctionName)
{
}

// ---------------------------------------------------------------- rounding

double RoundValue(double X, int32_t Decimals)
{
    long double f = Scale(Decimals);
    long double r = std::trunc(std::fabs(static_cast<long double>(X)) * f + 0.50001L) / f;
    return static_cast<double>(X < 0 ? -r : r);
}

double RoundDownValue(double X, int32_t Decimals)
{
    long double f = Scale(Decimals);
    long double d = static_cast<long double>(X) * f;
    long double frac = d - std::trunc(d);
    if (1.0L - frac < 1e-10L)
        d += 1.0L;
    return static_cast<double>(std::trunc(d) / f);
}

double RoundUpValue(double X, int32_t Decimals)
{
    if (X < 0)
        return -RoundUpValue(-X, Decimals);
    long double f = Scale(Decimals);
    long double e = static_cast<long double>(X) * f;
    long double whole = std::trunc(e);
    if (std::fabs(e - whole) < 1e-10L)
        return static_cast<double>(whole / f);
    return static_cast<double>((whole + 1.0L) / f);
}

double ApplyRounding(int32_t Decimals, uint8_t Mode, double X)
{
    switch (Mode) {
    case rmRound: return RoundValue(X, Decimals);
    case rmRoundUp: return RoundUpValue(X, Decimals);
    case rmRoundDown: return RoundDownValue(X, Decimals);
    default: return X;
    }
}

uintptr_t SetEvaluationStackBase(uintptr_t Base)
{
    return std::exchange(stackBase, Base);
}

// ---------------------------------------------------------------- TExpressionNodeArena

namespace {

constexpr size_t kWord = sizeof(void*);

constexpr size_t RoundUp(size_t Bytes)
{
    return (Bytes + kWord - 1) / kWord * kWord;
}

// The arena object at the start of its first block, the nodes after it.
constexpr size_t kArenaHead = RoundUp(sizeof(TExpressionNodeArena));
// Where the doubling of further blocks stops.
constexpr size_t kLargestBlock = 1 << 20;

void Poison([[maybe_unused]] void* Bytes, [[maybe_unused]] size_t Size)
{
#ifdef __SANITIZE_ADDRESS__
    ASAN_POISON_MEMORY_REGION(Bytes, Size);
#endif
}

void Unpoison([[maybe_unused]] void* Bytes, [[maybe_unused]] size_t Size)
{
#ifdef __SANITIZE_ADDRESS__
    ASAN_UNPOISON_MEMORY_REGION(Bytes, Size);
#endif
}

}  // namespace

size_t TExpressionNodeArena::BytesForText(size_t Length)
{
    // About what the typical texts take (a node of 90 to 160 bytes per four
    // to six characters, a path's texts), bounded both ways; a denser text
    // gets more blocks.
    return std::clamp<size_t>(Length * 24 + 64, 192, 16384);
}

TExpressionNodeArena* TExpressionNodeArena::Create(size_t Bytes)
{
    const size_t size = kArenaHead + RoundUp(Bytes);
    auto* block = static_cast<char*>(::operator new(size));
    return ::new (block) TExpressionNodeArena(block + kArenaHead, block + size, size);
}

void* TExpressionNodeArena::Allocate(size_t Size)
{
    char* at = Room(kWord + Size);
    *reinterpret_cast<TExpressionNodeArena**>(at) = this;
    return at + kWord;
}

char* TExpressionNodeArena::Room(size_t Size)
{
    const size_t need = RoundUp(Size);
    if (static_cast<size_t>(FEnd - FNext) < need) {
        // A text a little larger than its estimate gets a small block; each
        // further block is twice the one before (a long chain of operators
        // takes few blocks).
        constexpr size_t head = RoundUp(sizeof(TBlock));
        const size_t size = head + std::max(need, FNextBlock);
        FNextBlock = std::min(2 * FNextBlock, kLargestBlock);
        auto* block = static_cast<TBlock*>(::operator new(size));
        block->Next = FBlocks;
        block->Size = size;
        FBlocks = block;
        FNext = reinterpret_cast<char*>(block) + head;
        FEnd = reinterpret_cast<char*>(block) + size;
    }
    char* at = FNext;
    FNext += need;
    return at;
}

std::string_view TNodeSite::Keep(std::string_view Text) const
{
    if (Text.empty())
        return std::string_view("", 0);  // empty, at an address that stays valid
    char* bytes = FArena->Room(Text.size());
    std::memcpy(bytes, Text.data(), Text.size());
    return {bytes, Text.size()};
}

void TExpressionNodeArena::Unused(void* Storage, size_t Size)
{
    Poison(Storage, Size);
}

TExpressionNodeArena* TExpressionNodeArena::Of(const TExpressionNode* Node)
{
    const auto* object = static_cast<const char*>(dynamic_cast<const void*>(Node));
    return *reinterpret_cast<TExpressionNodeArena* const*>(object - kWord);
}

void TExpressionNodeArena::Dead(void* Node, size_t Size)
{
    TExpressionNodeArena* arena = *reinterpret_cast<TExpressionNodeArena**>(static_cast<char*>(Node) - kWord);
    Poison(Node, Size);
    arena->Release();
}

void TExpressionNodeArena::Release()
{
    if (--FHolds > 0)
        return;
    for (TBlock* block = FBlocks; block;) {
        TBlock* next = block->Next;
        Unpoison(block, block->Size);
        ::operator delete(block);
        block = next;
    }
    char* first = reinterpret_cast<char*>(this);
    const size_t size = FFirstSize;
    this->~TExpressionNodeArena();
    Unpoison(first, size);
    ::operator delete(first);
}

// ---------------------------------------------------------------- TExpressionNode

namespace {

// The nodes whose last reference a destructor further out will drop: freeing
// a long chain is a loop instead of a recursion.
thread_local TExpressionNodes<16>* releasing = nullptr;

// The nodes still to visit of a reset, shared by the nested walks.
thread_local std::vector<TExpressionNode*> resetStack;

}  // namespace

TExpressionNode::TExpressionNode(const TNodeSite& Site) : FEvaluator(Site.Evaluator) {}

TExpressionNode::~TExpressionNode()
{
    TExpressionNodes<16> pending;  // a parse tree of typical size allocates nothing here
    const bool outermost = !releasing;
    if (outermost)
        releasing = &pending;
    for (TExpressionNode* child : FChildren) {
        if (child->RefCount() > 1)
            child->_ItemRelease();
        else
            releasing->push_back(child);
    }
    if (!outermost)
        return;
    while (!pending.empty()) {
        TExpressionNode* node = pending.back();
        pending.pop_back();
        node->Free();  // its destructor adds its own operands to pending
    }
    releasing = nullptr;
}

TExpressionType TExpressionNode::GetType()
{
    if (!FTypeCalculated) {
        FTouched = true;
        CheckStack(FEvaluator);
        CalculateType();
        FTypeCalculated = true;
    }
    return FType;
}

double TExpressionNode::GetValue()
{
    if (!FValueCalculated) {
        FTouched = true;
        FPathReset = false;
        CheckStack(FEvaluator);
        CheckTypes();
        CalculateValue();
        FValueCalculated = true;
    }
    if (std::isnan(FValue))
        CheckNumber();
    return FValue;
}

void TExpressionNode::CheckNumber()
{
    if (std::isnan(FValue))
        throw EInvalidNumber(Report(992010, "TExpressionNode", "GetValue"));
}

bool TExpressionNode::IsCompatible(TExpressionType A, TExpressionType B)
{
    return A == TUnknown || B == TUnknown || A == B;
}

std::string TExpressionNode::Text(bool Multiline)
{
    std::string text;
    GetText(Multiline, text);
    return text;
}

// Visits every node below this one that a calculation reached, with a work
// list; Clear answers whether the node is done with (its walk ends there).
template <class Flag>
void TExpressionNode::ClearBelow(Flag Clear)
{
    const size_t base = resetStack.size();
    resetStack.push_back(this);
    while (resetStack.size() > base) {
        TExpressionNode* node = resetStack.back();
        resetStack.pop_back();
        if (!node->FTouched)
            continue;
        Clear(node);
        for (TExpressionNode* child : node->FChildren)
            resetStack.push_back(child);
    }
}

void TExpressionNode::ResetValuesBelow()
{
    ClearBelow([](TExpressionNode* Node) { Node->FValueCalculated = false; });
}

namespace {

// A node whose type is calculated again forgets which of its operands the
// tree checked: a conditional its guards and values (only conditionals' types
// follow values), "and" and "or" their right operand.
inline void ForgetChecks(TExpressionNode* Node)
{
    Node->ForgetRightChecked();
    if (Node->TypeFollowsValues())
        static_cast<TConditionalNode*>(Node)->ForgetChecks();
}

}  // namespace

void TExpressionNode::ResetTypes()
{
    ClearBelow([](TExpressionNode* Node) {
        Node->FTypeCalculated = false;
        ForgetChecks(Node);
    });
}

void TExpressionNode::Reset()
{
    ClearBelow([](TExpressionNode* Node) {
        Node->FValueCalculated = false;
        Node->FTypeCalculated = false;
        Node->FTouched = false;
        ForgetChecks(Node);
    });
}

// (InvalidatePath has left out a walk that keeps types from a node whose value
// nobody asked for since its path was reset: whatever calculated above since
// did without its value, so it does not depend on it. Types that follow values
// are calculated from the guards' values, which ask it as well.)
void TExpressionNode::ResetPath(uint32_t Pass, uint32_t KeepTypesPass)
{
    // A walk that keeps types stops where any walk of this invalidation passed;
    // one that clears types (from the first node whose type follows values on)
    // only where another such walk passed: a walk that kept types above here
    // left types that this one's change may reach.
    bool types = KeepTypesPass == 0;
    for (TExpressionNode* node = this; node && node->FTouched; node = node->FParent) {
        // A conditional reached by a walk that clears types below it: what
        // the tree checked of its guards and values may no longer hold.
        if (types)
            ForgetChecks(node);
        types = types || node->TypeFollowsValues();
        const uint32_t mark = types ? Pass : KeepTypesPass;
        if (node->FPass == Pass || node->FPass == mark)
            break;
        node->FPass = mark;
        node->FValueCalculated = false;
        if (types)
            node->FTypeCalculated = false;
    }
    FPathReset = true;
}

TExpressionNode* TExpressionNode::Child(int32_t Index) const
{
    return FChildren.at(static_cast<size_t>(Index));
}

void TExpressionNode::AddChild(TExpressionNode* Node)
{
    FChildren.Grow();  // may allocate: before the reference is taken
    Node->_ItemAddRef();
    FChildren.Append(Node);
    Node->FParent = this;
}

std::string TExpressionNode::Wrap(const std::string& Text) const
{
    return FParenthesised ? "( " + Text + " )" : Text;
}

std::string TExpressionNode::Report(int32_t Code, const std::string& ClassName, const std::string& Routine)
{
    return Report(Code, ClassName, Routine, {FEvaluator ? FEvaluator->CurrentLocation() : std::string()});
}

std::string TExpressionNode::Report(int32_t Code, const std::string& ClassName, const std::string& Routine,
                                    TkelExpressionMessageArgs Args)
{
    std::string text;
    ReportExpressionMessage(FEvaluator ? FEvaluator->GetLog() : nullptr, Code, ClassName, text, Args, Routine);
    return text;
}

// ---------------------------------------------------------------- constants

void TTrueNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitTrue(this);
}

void TTrueNode::GetText(bool, std::string& Text)
{
    Text = Wrap("True");
}

void TFalseNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitFalse(this);
}

void TFalseNode::GetText(bool, std::string& Text)
{
    Text = Wrap("False");
}

TNumberNode::TNumberNode(const TNodeSite& Site, const std::string& Text)
    : TDoubleExpressionNode(Site), FNumber(rtl::StrToFloat(Text)), FText(Text)
{
    FIsNumber = true;
}

void TNumberNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitNumber(this);
}

void TNumberNode::GetText(bool, std::string& Text)
{
    Text = Wrap(FText);
}

void TNilNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitNil(this);
}

void TNilNode::GetText(bool, std::string& Text)
{
    Text = Wrap("nil");
}

// ---------------------------------------------------------------- TConditionalNode

TConditionalNode::TConditionalNode(const TNodeSite& Site) : TDoubleExpressionNode(Site)
{
    FTypeFollowsValues = true;
}

void TConditionalNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitConditional(this);
}

void TConditionalNode::Add(TExpressionNode* Guard, TExpressionNode* Value)
{
    AddChild(Guard);
    AddChild(Value);
}

int32_t TConditionalNode::PairCount() const
{
    return static_cast<int32_t>(FChildren.size() / 2);
}

TExpressionNode* TConditionalNode::Guard(int32_t Index) const
{
    if (Index < 0 || Index >= PairCount())
        throw std::out_of_range("TConditionalNode::Guard");
    return FChildren[2 * static_cast<size_t>(Index)];
}

TExpressionNode* TConditionalNode::Value(int32_t Index) const
{
    if (Index < 0 || Index >= PairCount())
        throw std::out_of_range("TConditionalNode::Value");
    return FChildren[2 * static_cast<size_t>(Index) + 1];
}

// The type of the value of the first Boolean guard that holds (a guard that
// raises counts as false); nil when none holds.
void TConditionalNode::CalculateType()
{
    FType = TNil;
    for (int32_t i = 0; i < PairCount(); ++i) {
        TExpressionNode* guard = Guard(i);
        if (guard->GetType() != TBoolean)
            continue;
        bool holds = false;
        try {
            holds = guard->IsTrue();
        } catch (const std::exception&) {
            holds = false;
        }
        if (holds) {
            FType = Value(i)->GetType();
            return;
        }
    }
}

void TConditionalNode::CalculateValue()
{
    FValue = 0;
    for (int32_t i = 0; i < PairCount(); ++i) {
        TExpressionNode* guard = Guard(i);
        guard->CheckTypesReached();
        if (!guard->IsTrue())
            continue;
        FSelectedValue = Value(i);
        FSelectedValue->CheckTypesReached();
        FValue = FSelectedValue->GetValue();
        return;
    }
    Report(100001, "TConditionalNode", "CalculateValue");
}

void TConditionalNode::GetText(bool Multiline, std::string& Text)
{
    const std::string sep = Multiline ? "\r\n\t" : " ";
    if (PairCount() == 0) {
        Text = "fi";
        return;
    }
    Text = "if " + Guard(0)->Text(Multiline) + " then" + sep + Value(0)->Text(Multiline) + sep;
    for (int32_t i = 1; i < PairCount(); ++i) {
        TExpressionNode* guard = Guard(i);
        if (guard->InheritsFrom(TTrueNode::StaticClass()))
            Text += "else" + sep + Value(i)->Text(Multiline) + sep;
        else
            Text += "elseif" + guard->Text(Multiline) + sep + Value(i)->Text(Multiline) + sep;
    }
    Text += "fi";
}

// ---------------------------------------------------------------- paths and references

TExpressionPathNode::TExpressionPathNode(const TNodeSite& Site, TkelExpression* Target, bool Found,
                                         std::string_view Text, std::string_view Location)
    : TExpressionNode(Site), FFound(Found), FText(Site.Keep(Text)),
      FLocation(Location == Text ? FText : Site.Keep(Location)), FTarget(Target)
{
}

void TExpressionPathNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitPath(this);
}

void TExpressionPathNode::GetText(bool, std::string& Text)
{
    Text = FText;
}

TExpressionReferenceNode::TExpressionReferenceNode(const TNodeSite& Site, TExpressionPathNode* Path)
    : TExpressionNode(Site), FPath(Path)
{
    AddChild(Path);
}

void TExpressionReferenceNode::GetText(bool Multiline, std::string& Text)
{
    FPath->GetText(Multiline, Text);
}

void TExpressionReferenceNode::RaiseCircular()
{
    std::string text = Report(992029, "TExpressionReferenceNode", "CalculateType");
    FType = TUnknown;
    throw ECircularReference(text);
}

TkelExpressionState* TExpressionReferenceNode::ParsedTargetState()
{
    TkelExpression* target = FPath->Target();
    target->SetTree(FEvaluator ? FEvaluator->GetTree() : nullptr);
    TkelExpressionState* state = target->CurrentState();
    if (state->NeedsParse())
        state->Parse(FEvaluator);
    if (FEvaluator)
        state->TakeSettings(FEvaluator);  // its type may follow values rounded with them
    return state;
}

void TExpressionReferenceNode::Accept(IExpressionVisitor* Visitor)
{
    if (FVisiting)
        RaiseCircular();
    if (!FPath->Target())
        return;
    FVisiting = true;
    try {
        TkelExpressionState* state = ParsedTargetState();
        if (state->Root())
            state->Root()->Accept(Visitor);
    } catch (...) {
        FVisiting = false;
        throw;
    }
    FVisiting = false;
}

void TExpressionReferenceNode::CalculateType()
{
    if (FCalculating)
        RaiseCircular();
    // On every way out (a handler that rethrew would cost each frame of a
    // long unwinding a rethrow): the guard is cleared and a nil type reported.
    struct Exit {
        TExpressionReferenceNode* Node;
        ~Exit()
        {
            Node->FCalculating = false;
            if (Node->FType == TNil) {
                try {
                    Node->Report(100002, "TExpressionReferenceNode", "GetValue");
                } catch (...) {
                    // a log that fails does not replace the answer or the exception
                }
            }
        }
    };
    FCalculating = true;
    FType = TUnknown;
    Exit exit{this};
    if (FPath->Target()) {
        TkelExpressionState* state = ParsedTargetState();
        if (TExpressionNode* root = state->Root()) {
            if (!root->TypeCalculated() && state->TypePending())
                RaiseCircular();  // its type is being calculated further out
            FType = state->ReferencedType(StackUsed() > CrossReferenceStack);
        }
    }
}

void TExpressionReferenceNode::RaiseUnresolved()
{
    FValue = 0;
    int32_t code = FPath->Found() ? 992003 : 992027;
    std::string location = FEvaluator ? FEvaluator->CurrentLocation() : std::string();
    throw EInvalidExpressionReference(
        Report(code, "TExpressionReferenceNode", "CalculateValue", {FPath->Location(), location}));
}

[[gnu::always_inline]] inline TkelExpressionState* TExpressionReferenceNode::CurrentTarget()
{
    if (!FPath->Found() || !FPath->Target())
        RaiseUnresolved();
    TkelExpression* target = FPath->Target();
    target->SetTree(FEvaluator->GetTree());
    return target->CurrentState();
}

[[gnu::always_inline]] inline void TExpressionReferenceNode::CalculateFrom(bool Deep)
{
    FValue = CurrentTarget()->EvaluateReferenced(FEvaluator, Deep);
}

void TExpressionReferenceNode::CalculateValue()
{
    CalculateFrom(StackUsed() > CrossReferenceStack);
}

// What GetValue does for this kind (it has no type checks of its own). Inline
// in the flat form's run, its one caller, where most references read a target
// that answers at once.
[[gnu::always_inline]] inline double TExpressionReferenceNode::FlatValue()
{
    if (!FValueCalculated) {
        FTouched = true;
        FPathReset = false;
        if (!stackBase) {
            // Outside an evaluation's work list (a flat form run at the top):
            // no stack is counted (StackUsed would answer 0).
            FValue = CurrentTarget()->EvaluateReferencedAtTop(FEvaluator);
        } else {
            const size_t used = StackUsed();
            if (used > MaxEvaluationStack)
                CheckStack(FEvaluator);  // raises
            CalculateFrom(used > CrossReferenceStack);
        }
        FValueCalculated = true;
    }
    if (std::isnan(FValue))
        CheckNumber();
    return FValue;
}

// ---------------------------------------------------------------- functions

TFunctionNode::TFunctionNode(const TNodeSite& Site, std::string Name, int32_t Required,
                             int32_t Optional, std::span<const TExpressionType> ArgumentTypes)
    : TExpressionNode(Site), FName(std::move(Name)), FOptional(Optional), FRequired(Required),
      FArgumentTypes(ArgumentTypes)
{
}

void TFunctionNode::SetArguments(TkelItemStructure* Arguments)
{
    FArgumentsGiven = Arguments->GetSize();
    for (int32_t i = 0; i < Arguments->GetSize(); ++i)
        AddChild(rtl::As<TExpressionNode>(Arguments->GetElement(i)));
}

void TFunctionNode::GetText(bool Multiline, std::string& Text)
{
    Text = FName + "( ";
    for (int32_t i = 0; i < ChildCount(); ++i) {
        if (i > 0)
            Text += ", ";
        Text += Child(i)->Text(Multiline);
    }
    Text += " )";
}

void TFunctionNode::CheckTypes()
{
    int32_t declared = static_cast<int32_t>(FArgumentTypes.size());
    for (int32_t i = 0; i < declared && i < ChildCount(); ++i) {
        TExpressionNode* argument = Child(i);
        if (!IsCompatible(FArgumentTypes[i], argument->GetType()))
            throw EInvalidArgumentType(argument, FArgumentTypes[i], FName);
    }
}

namespace {

constexpr TExpressionType kRoundArguments[] = {TDouble, TDouble};
constexpr TExpressionType kExistsArguments[] = {TReference};

}  // namespace

TRoundFunctionNode::TRoundFunctionNode(const TNodeSite& Site, const std::string& Name)
    : TDoubleFunctionNode(Site, Name, 1, 1, kRoundArguments)
{
}

void TRoundFunctionNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitRound(this);
}

void TRoundFunctionNode::SetArguments(TkelItemStructure* Arguments)
{
    TFunctionNode::SetArguments(Arguments);
    if (FArgumentsGiven == 1)
        AddChild(TExpressionNodeArena::Of(this)->Make<TNumberNode>(FEvaluator, "2"));
}

int32_t TRoundFunctionNode::Decimals(double D) const
{
    if (FArgumentsGiven <= 1)
        return FEvaluator ? FEvaluator->GetDecimals() : 2;
    return static_cast<int32_t>(std::fmax(-400.0, std::fmin(400.0, std::trunc(D))));
}

void TRoundFunctionNode::CalculateValue()
{
    double x = Child(0)->GetValue();
    FValue = Apply(x, Decimals(FArgumentsGiven > 1 ? Child(1)->GetValue() : 0));
}

void TRoundDownFunctionNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitRoundDown(this);
}

void TRoundUpFunctionNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitRoundUp(this);
}

TExistsFunctionNode::TExistsFunctionNode(const TNodeSite& Site)
    : TBooleanFunctionNode(Site, "Exists", 1, 0, kExistsArguments)
{
}

void TExistsFunctionNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitExists(this);
}

void TExistsFunctionNode::CalculateValue()
{
    auto* path = ChildCount() > 0 ? dynamic_cast<TExpressionPathNode*>(Child(0)) : nullptr;
    FValue = path && path->Found() ? 1.0 : 0.0;
}

// ---------------------------------------------------------------- operators

TOperatorNode::TOperatorNode(const TNodeSite& Site, const char* OperatorText)
    : TExpressionNode(Site), FOperator(OperatorText)
{
}

void TUnaryOperatorNode::SetOperand(TExpressionNode* Operand)
{
    AddChild(Operand);
}

void TUnaryOperatorNode::GetText(bool Multiline, std::string& Text)
{
    Text = Wrap(OperatorText() + " " + Operand()->Text(Multiline));
}

void TUnaryOperatorNode::CheckTypes()
{
    if (!IsCompatible(GetType(), Operand()->GetType()))
        throw EInvalidOperandType(Operand(), GetType(), OperatorText());
}

void TNotNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitNot(this);
}

void TNotNode::CalculateValue()
{
    FValue = Operand()->GetValue() == 0 ? 1.0 : 0.0;
}

void TMinusNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitMinus(this);
}

void TMinusNode::CalculateValue()
{
    FValue = -Operand()->GetValue();
}

void TPlusNode::Accept(IExpressionVisitor* Visitor)
{
    Visitor->VisitPlus(this);
}

void TPlusNode::CalculateValue()
{
    FValue = Operand()->GetValue();
}

TBinaryOperatorNode::TBinaryOperatorNode(const TNodeSite& Site, const char* OperatorText)
    : TOperatorNode(Site, OperatorText)
{
    FIsBinary = true;
}

void TBinaryOperatorNode::SetOperands(TExpressionNode* Left, TExpressionNode* Right)
{
    AddChild(Left);
    AddChild(Right);
}

// Left + " " + operator + " " + right, each level wrapped, built from the
// bottom of the left spine up.
void TBinaryOperatorNode::GetText(bool Multiline, std::string& Text)
{
    TBinaryOperatorNode* bottom = this;
    while (TBinaryOperatorNode* left = bottom->LeftOperand()->Binary())
        bottom = left;
    bottom->LeftOperand()->GetText(Multiline, Text);
    for (TBinaryOperatorNode* node = bottom;; node = node->FParent->Binary()) {
        Text += " " + node->OperatorText() + " " + node->RightOperand()->Text(Multiline);
        if (node->FParenthesised)
            Text = "( " + Text + " )";
        if (node == this)
            break;
    }
}

void TBinaryOperatorNode::CheckTypes()
{
    TExpressionType type = GetType();
    if (!IsCompatible(type, LeftOperand()->GetType()))
        throw EInvalidOperandType(LeftOperand(), type, OperatorText());
    if (!IsCompatible(type, RightOperand()->GetType()))
        throw EInvalidOperandType(RightOperand(), type, OperatorText());
}

template <class Calculated>
TBinaryOperatorNode* TBinaryOperatorNode::SpineChild(Calculated IsCalculated) const
{
    TBinaryOperatorNode* left = LeftOperand()->Binary();
    return left && !IsCalculated(left) ? left : nullptr;
}

// Unknown when an operand is unknown, else nil when one is nil, else the kind's
// type. The uncalculated part of the left spine is calculated bottom up, in the
// order the nested calls would take.
void TBinaryOperatorNode::CalculateType()
{
    auto calculated = [](const TBinaryOperatorNode* Node) { return Node->FTypeCalculated; };
    TBinaryOperatorNode* node = this;
    // Each node of the spine is marked as reached before anything below it
    // calculates, so that a reset finds what a calculation that raised on the
    // way up left below it.
    while (TBinaryOperatorNode* left = node->SpineChild(calculated)) {
        left->FTouched = true;
        node = left;
    }
    for (;;) {
        TExpressionType left = node->LeftOperand()->GetType();
        TExpressionType right = node->RightOperand()->GetType();
        if (left == TUnknown || right == TUnknown)
            node->FType = TUnknown;
        else if (left == TNil || right == TNil)
            node->FType = TNil;
        else
            node->FType = node->OperandsType();
        if (node == this)
            return;  // GetType marks this one
        node->FTypeCalculated = true;
        node = node->FParent->Binary();
    }
}

// Down the left spine: each node checks its operand types and, when it takes
// its right operand first, calculates it; then up again: each node takes its
// left value and finishes. The events come in the order the nested calls
// (left->GetValue inside CalculateValue) would produce.
void TBinaryOperatorNode::CalculateValue()
{
    auto calculated = [](const TBinaryOperatorNode* Node) { return Node->FValueCalculated; };
    TBinaryOperatorNode* node = this;
    for (;;) {
        if (node != this) {
            node->FTouched = true;
            node->CheckTypes();  // GetValue did it for this one
        }
        if (node->Order() == TOrder::RightFirst) {
            node->FRightValue = node->RightOperand()->GetValue();
            node->CheckRight(node->FRightValue);
        }
        TBinaryOperatorNode* left = node->SpineChild(calculated);
        if (!left)
            break;
        node = left;
    }
    for (;;) {
        node->FinishValue();
        if (node == this)
            return;
        node->FValueCalculated = true;
        node->CheckNumber();
        node = node->FParent->Binary();
    }
}

void TBinaryOperatorNode::FinishValue()
{
    double left = LeftOperand()->GetValue();
    switch (Order()) {
    case TOrder::And: FValue = left != 0 && RightOperand()->IsTrue() ? 1.0 : 0.0; break;
    case TOrder::Or: FValue = left != 0 || RightOperand()->IsTrue() ? 1.0 : 0.0; break;
    case TOrder::RightFirst: FValue = Combine(left, FRightValue); break;
    case TOrder::LeftFirst: FValue = Combine(left, RightOperand()->GetValue()); break;
    }
}

// "<", ">", "<=" and ">=" check the left operand before the right one's type
// is calculated: the first that fails raises.
void TRelationalOperatorNode::CheckTypes()
{
    TExpressionType left = LeftOperand()->GetType();
    const std::string_view op = FOperator;
    if (op == "=" || op == "<>") {
        TExpressionType right = RightOperand()->GetType();
        if (op == "=" ? left != right : !IsCompatible(left, right))
            throw EInvalidOperandType(RightOperand(), left, OperatorText());
        return;
    }
    if (!IsCompatible(TDouble, left))
        throw EInvalidOperandType(LeftOperand(), TDouble, OperatorText());
    if (!IsCompatible(TDouble, RightOperand()->GetType()))
        throw EInvalidOperandType(RightOperand(), TDouble, OperatorText());
}

#define KEL_ACCEPT(Name, Visit)                              \
    void Name::Accept(IExpressionVisitor* Visitor) { Visitor->Visit(this); }

KEL_ACCEPT(TAndNode, VisitAnd)
KEL_ACCEPT(TOrNode, VisitOr)
KEL_ACCEPT(TLessThanNode, VisitLessThan)
KEL_ACCEPT(TGreaterThanNode, VisitGreaterThan)
KEL_ACCEPT(TLessThanOrEqualNode, VisitLessThanOrEqual)
KEL_ACCEPT(TGreaterThanOrEqualNode, VisitGreaterThanOrEqual)
KEL_ACCEPT(TEqualNode, VisitEqual)
KEL_ACCEPT(TNotEqualNode, VisitNotEqual)
KEL_ACCEPT(TMultiplyNode, VisitMultiply)
KEL_ACCEPT(TDivideNode, VisitDivide)
KEL_ACCEPT(TAddNode, VisitAdd)
KEL_ACCEPT(TSubtractNode, VisitSubtract)
KEL_ACCEPT(TPercentageNode, VisitPercentage)

#undef KEL_ACCEPT

double TAndNode::Combine(double Left, double Right)
{
    return Left != 0 && Right != 0 ? 1.0 : 0.0;
}

double TOrNode::Combine(double Left, double Right)
{
    return Left != 0 || Right != 0 ? 1.0 : 0.0;
}

#define KEL_COMBINE(Name, Expression) \
    double Name::Combine(double Left, double Right) { return Expression; }

KEL_COMBINE(TLessThanNode, Left < Right ? 1.0 : 0.0)
KEL_COMBINE(TGreaterThanNode, Left > Right ? 1.0 : 0.0)
KEL_COMBINE(TLessThanOrEqualNode, Left <= Right ? 1.0 : 0.0)
KEL_COMBINE(TGreaterThanOrEqualNode, Left >= Right ? 1.0 : 0.0)
KEL_COMBINE(TEqualNode, Left == Right ? 1.0 : 0.0)
KEL_COMBINE(TNotEqualNode, Left != Right ? 1.0 : 0.0)
KEL_COMBINE(TMultiplyNode, Left * Right)
KEL_COMBINE(TAddNode, Left + Right)
KEL_COMBINE(TSubtractNode, Left - Right)
KEL_COMBINE(TDivideNode, Left / Right)
// a % b is a percent of b.
KEL_COMBINE(TPercentageNode, Right * 0.01 * Left)

#undef KEL_COMBINE

void TDivideNode::CheckRight(double Right)
{
    if (Right == 0) {
        FValue = std::numeric_limits<double>::quiet_NaN();
        throw EDivisionByZero(Report(3, "TDivideNode", "CalculateValue"));
    }
}

// ---------------------------------------------------------------- TFlatForm

namespace {

// Bounds of a flat form: larger trees are calculated by the tree alone.
constexpr int32_t MaxFlatSteps = 256;
constexpr int32_t MaxFlatStack = 32;

}  // namespace

namespace {

// The step kind of a left-first operator with a fixed right operand, or None.
TFlatOp FixedKind(TFlatOp Op)
{
    switch (Op) {
    case TFlatOp::Add: return TFlatOp::AddFixed;
    case TFlatOp::Subtract: return TFlatOp::SubtractFixed;
    case TFlatOp::Multiply: return TFlatOp::MultiplyFixed;
    case TFlatOp::Less: return TFlatOp::LessFixed;
    case TFlatOp::Greater: return TFlatOp::GreaterFixed;
    case TFlatOp::LessOrEqual: return TFlatOp::LessOrEqualFixed;
    case TFlatOp::GreaterOrEqual: return TFlatOp::GreaterOrEqualFixed;
    case TFlatOp::Equal: return TFlatOp::EqualFixed;
    case TFlatOp::NotEqual: return TFlatOp::NotEqualFixed;
    default: return TFlatOp::None;
    }
}

}  // namespace

bool TFlatForm::Build(TExpressionNode* Root)
{
    Clear();
    int32_t stack = 0;
    int32_t maxStack = 0;
    if (Add(Root, 0, stack, maxStack)) {
        TExpressionType type = TUnknown;
        int32_t budget = MaxFlatSteps;
        FTypeFixed = FixedType(Root, type, budget);
        return true;
    }
    Clear();
    return false;
}

namespace {

// The type of a binary operator whose operands have the types Left and Right.
TExpressionType BinaryType(TExpressionType Left, TExpressionType Right, TExpressionType Kind)
{
    if (Left == TUnknown || Right == TUnknown)
        return TUnknown;
    if (Left == TNil || Right == TNil)
        return TNil;
    return Kind;
}

}  // namespace

bool TFlatForm::FixedType(TExpressionNode* Node, TExpressionType& Type, int32_t& Budget)
{
    if (--Budget < 0)
        return false;
    if (TBinaryOperatorNode* binary = Node->Binary()) {
        TExpressionType left = TUnknown;
        TExpressionType right = TUnknown;
        if (!FixedType(binary->LeftOperand(), left, Budget) || !FixedType(binary->RightOperand(), right, Budget))
            return false;
        Type = BinaryType(left, right, binary->OperandsType());
        return true;
    }
    switch (Node->FlatOp()) {
    case TFlatOp::Conditional: {
        // The type of the value the first Boolean guard that holds picks: one
        // type whatever holds when every value up to a guard that always
        // holds has it, and every guard up to there is Boolean whatever the
        // values (the calculation of the type passes over a guard of another
        // type, and raises where a guard's type raises).
        auto* conditional = static_cast<TConditionalNode*>(Node);
        for (int32_t i = 0; i < conditional->PairCount(); ++i) {
            TExpressionType guard = TUnknown;
            if (!FixedType(conditional->Guard(i), guard, Budget) || guard != TBoolean)
                return false;
            TExpressionType value = TUnknown;
            if (!FixedType(conditional->Value(i), value, Budget) || (i > 0 && value != Type))
                return false;
            Type = value;
            if (conditional->Guard(i)->InheritsFrom(TTrueNode::StaticClass()))
                return true;
        }
        return false;
    }
    case TFlatOp::Reference: {
        // The referenced expression's root type, as calculated or as its tree says.
        if (Node->FTypeCalculated) {
            Type = Node->FType;
            return true;
        }
        auto* reference = static_cast<TExpressionReferenceNode*>(Node);
        TkelExpression* target = reference->FPath->Target();
        if (!target) {
            Type = TUnknown;
            return true;
        }
        if (!Node->FEvaluator)
            return false;
        TkelExpressionState* state = target->GetState(Node->FEvaluator->GetTree());
        if (!state || state->NeedsParse() || !state->Root())
            return false;
        TExpressionNode* root = state->Root();
        if (root->FTypeCalculated) {
            Type = root->FType;
            return true;
        }
        return FixedType(root, Type, Budget);
    }
    case TFlatOp::Number:
    case TFlatOp::Negate:
    case TFlatOp::Identity:
    case TFlatOp::Round:
    case TFlatOp::RoundDown:
    case TFlatOp::RoundUp:
        Type = TDouble;
        return true;
    case TFlatOp::Not:
        Type = TBoolean;
        return true;
    default:
        // Other kinds have their kind's type whatever their operands are.
        if (Node->FTypeCalculated) {
            Type = Node->FType;
            return true;
        }
        if (Node->InheritsFrom(TBooleanExpressionNode::StaticClass())) {
            Type = TBoolean;
            return true;
        }
        if (Node->InheritsFrom(TNilNode::StaticClass())) {
            Type = TNil;
            return true;
        }
        return false;
    }
}

namespace {

// The value of a constant node (true, false, nil), calculated or not.
double ConstantValue(const TExpressionNode* Node)
{
    return Node->InheritsFrom(TTrueNode::StaticClass()) ? 1.0 : 0.0;
}

// How many of a conditional's pairs the flat form can take (the checks are
// kept as bits).
constexpr int32_t MaxFlatPairs = 64;

}  // namespace

// Every guard up to the one that always holds, each followed by its test and
// then the value it picks and the step that stores it. A guard or a value no
// calculation of the tree has checked yet is a step that hands over to the
// tree. The pairs checked are those recorded before and, when the
// conditional holds the tree's value, the guards up to the one that held and
// that guard's value.
bool TFlatForm::AddConditional(TExpressionNode* Node, int32_t Depth, int32_t& Stack, int32_t& MaxStack)
{
    auto* conditional = static_cast<TConditionalNode*>(Node);
    TExpressionType type = TUnknown;
    int32_t budget = MaxFlatSteps;
    if (!FixedType(Node, type, budget))
        return false;
    if (Node->FValueCalculated) {
        int32_t held = -1;
        for (int32_t i = 0; i < conditional->PairCount() && i < MaxFlatPairs && held < 0; ++i) {
            TExpressionNode* guard = conditional->Guard(i);
            if (!guard->FValueCalculated)
                break;
            if (guard->FValue != 0)
                held = i;
        }
        if (held >= 0 && conditional->SelectedValue() == conditional->Value(held) &&
            conditional->Value(held)->FValueCalculated) {
            conditional->FCheckedGuards |= (uint64_t{2} << held) - 1;  // pairs 0 to held
            conditional->FCheckedValues |= uint64_t{1} << held;
        }
    }
    if (conditional->FCheckedValues == 0)
        return false;  // no value the steps could compute
    int32_t last = 0;  // the guard that always holds (FixedType found one)
    while (!conditional->Guard(last)->InheritsFrom(TTrueNode::StaticClass()))
        ++last;
    FCheckedNodes.push_back(conditional);
    const int32_t base = Stack;
    const size_t firstSelect = FSteps.size();
    size_t test = SIZE_MAX;  // the test whose failing guard goes on at the next step
    auto step = [Node](TFlatOp Op, int32_t Pair) { return TStep{Node, 0, Op, false, Pair, 0}; };
    auto full = [this] { return static_cast<int32_t>(FSteps.size()) >= MaxFlatSteps; };
    for (int32_t i = 0; i <= last; ++i) {
        if (test != SIZE_MAX)
            FSteps[test].Jump = static_cast<int32_t>(FSteps.size());
        test = SIZE_MAX;
        const uint64_t bit = i < MaxFlatPairs ? uint64_t{1} << i : 0;
        if (!(conditional->FCheckedGuards & bit)) {
            FSteps.push_back(step(TFlatOp::Handover, i));  // the later guards are the tree's
            break;
        }
        if (!Add(conditional->Guard(i), Depth + 1, Stack, MaxStack) || full())
            return false;
        --Stack;  // the test takes the guard's value
        test = FSteps.size();
        FSteps.push_back(step(TFlatOp::Test, i));
        if (!(conditional->FCheckedValues & bit)) {
            FSteps.push_back(step(TFlatOp::Handover, i));
            continue;
        }
        if (!Add(conditional->Value(i), Depth + 1, Stack, MaxStack) || full())
            return false;
        FSteps.push_back(step(TFlatOp::Select, i));
        Stack = base;  // the next guard's steps start where this guard's did
    }
    if (test != SIZE_MAX) {
        // (The last guard always holds: a test that fails there cannot be.)
        FSteps[test].Jump = static_cast<int32_t>(FSteps.size());
        FSteps.push_back(step(TFlatOp::Handover, last));
    }
    if (full())
        return false;
    const auto end = static_cast<int32_t>(FSteps.size());
    for (size_t i = firstSelect; i < FSteps.size(); ++i)
        if (FSteps[i].Op == TFlatOp::Select && FSteps[i].Node == Node)
            FSteps[i].Jump = end;
    Stack = base + 1;  // the conditional's value
    if (Stack > MaxStack)
        MaxStack = Stack;
    return MaxStack <= MaxFlatStack;
}

// The left operand, its test (when it decides, the operator's value is stored
// and the steps go on after the operator's), then the right operand, or a
// step that hands over to the tree when no calculation of the tree has
// checked it yet, and the operator's value from the right operand's. The
// right operand counts as checked once the tree calculated it.
//
// The operator's type is checked against both operands' types before any
// value, also where the left one decides: a right operand whose type may
// follow values (a conditional without "else", or one whose branches differ
// in type, anywhere in it) is left to the tree, which calculates that type
// again after a change. Where the right operand's type is fixed, the test
// skips it as the tree skips its value.
bool TFlatForm::AddShortCircuit(TExpressionNode* Node, int32_t Depth, int32_t& Stack, int32_t& MaxStack)
{
    auto* binary = static_cast<TBinaryOperatorNode*>(Node);
    TExpressionType rightType = TUnknown;
    int32_t budget = MaxFlatSteps;
    if (!FixedType(binary->RightOperand(), rightType, budget))
        return false;
    if (Node->FValueCalculated && binary->RightOperand()->FValueCalculated)
        Node->FRightChecked = true;
    if (!Add(binary->LeftOperand(), Depth + 1, Stack, MaxStack))
        return false;
    FCheckedNodes.push_back(Node);
    const size_t test = FSteps.size();
    FSteps.push_back(TStep{Node, 0, Node->FlatOp() == TFlatOp::And ? TFlatOp::AndTest : TFlatOp::OrTest, false, 0, 0});
    --Stack;  // the test takes the left value
    if (!Node->FRightChecked) {
        FSteps.push_back(TStep{Node, 0, TFlatOp::Handover, false, 0, 0});
        ++Stack;  // (never run on: the tree calculates)
    } else {
        if (!Add(binary->RightOperand(), Depth + 1, Stack, MaxStack))
            return false;
        --Stack;
        FSteps.push_back(TStep{Node, 0, TFlatOp::Truth, false, 0, 0});
        if (++Stack > MaxStack)
            MaxStack = Stack;
    }
    FSteps[test].Jump = static_cast<int32_t>(FSteps.size());
    return MaxStack <= MaxFlatStack && static_cast<int32_t>(FSteps.size()) < MaxFlatSteps;
}

// The operands in the order the nested calculation asks them, then the node.
bool TFlatForm::Add(TExpressionNode* Node, int32_t Depth, int32_t& Stack, int32_t& MaxStack)
{
    if (Depth > MaxFlatStack || static_cast<int32_t>(FSteps.size()) >= MaxFlatSteps)
        return false;
    const TFlatOp op = Node->FlatOp();
    TStep step{Node, Node->FValue, op, false, 0, 0};
    int32_t operands = 0;
    switch (op) {
    case TFlatOp::None:
        return false;
    case TFlatOp::Conditional:
        return AddConditional(Node, Depth, Stack, MaxStack);  // its steps end with its value's
    case TFlatOp::And:
    case TFlatOp::Or:
        return AddShortCircuit(Node, Depth, Stack, MaxStack);
    case TFlatOp::Constant:
        step.Constant = ConstantValue(Node);
        break;
    case TFlatOp::Number:
    case TFlatOp::Reference:
        break;
    case TFlatOp::Negate:
    case TFlatOp::Identity:
    case TFlatOp::Not:
        if (!Add(static_cast<TUnaryOperatorNode*>(Node)->Operand(), Depth + 1, Stack, MaxStack))
            return false;
        operands = 1;
        break;
    case TFlatOp::Round:
    case TFlatOp::RoundDown:
    case TFlatOp::RoundUp: {
        auto* round = static_cast<TRoundFunctionNode*>(Node);
        step.Given = round->ArgumentsGiven() > 1;
        operands = step.Given ? 2 : 1;
        for (int32_t i = 0; i < operands; ++i)
            if (!Add(round->Child(i), Depth + 1, Stack, MaxStack))
                return false;
        break;
    }
    default: {
        auto* binary = static_cast<TBinaryOperatorNode*>(Node);
        const bool rightFirst = op == TFlatOp::Divide || op == TFlatOp::Percentage;
        // A right operand that is a number or a constant keeps the value the
        // calculation gave it (numbers below the root never change, and a
        // node that is no step keeps its flag): the step holds it.
        TExpressionNode* right = binary->Right();
        const TFlatOp rightOp = right->FlatOp();
        const TFlatOp fixed = FixedKind(op);
        const double rightValue = rightOp == TFlatOp::Number ? static_cast<const TNumberNode*>(right)->Number()
                                  : rightOp == TFlatOp::Constant ? ConstantValue(right)
                                                                 : 0;
        if (fixed != TFlatOp::None && (rightOp == TFlatOp::Number || rightOp == TFlatOp::Constant) &&
            !std::isnan(rightValue)) {
            if (!Add(binary->Left(), Depth + 1, Stack, MaxStack))
                return false;
            step.Op = fixed;
            step.Constant = rightValue;
            operands = 1;
            break;
        }
        if (!Add(rightFirst ? binary->Right() : binary->Left(), Depth + 1, Stack, MaxStack))
            return false;
        const TFlatOp leftOp = binary->Left()->FlatOp();
        if (op == TFlatOp::Divide && leftOp != TFlatOp::Number && leftOp != TFlatOp::Constant)
            FSteps.push_back(TStep{Node, 0, TFlatOp::Divisor, false, 0, 0});
        if (!Add(rightFirst ? binary->Left() : binary->Right(), Depth + 1, Stack, MaxStack))
            return false;
        operands = 2;
        break;
    }
    }
    Stack -= operands;
    if (++Stack > MaxStack)
        MaxStack = Stack;
    if (MaxStack > MaxFlatStack)
        return false;
    FSteps.push_back(step);
    return true;
}

void TFlatForm::ResetNodes() const
{
    // Their types as well: the form keeps no type up to date, and a
    // conditional's is the one of the value its guards picked when it was
    // calculated (the tree's walks clear it when a guard reads a new value).
    // A walk from a reference the tree has not calculated since (a value
    // another guard picks) would not reach it when that reference's type
    // changes.
    for (const TStep& step : FSteps)
        if (step.Op != TFlatOp::Reference) {
            step.Node->FValueCalculated = false;
            step.Node->FTypeCalculated = false;
        }
    for (TExpressionNode* node : FCheckedNodes) {
        if (!node->TypeFollowsValues()) {
            // "and", "or": a right operand the steps leave out.
            if (!node->FRightChecked)
                node->FChildren[1]->Reset();
            continue;
        }
        auto* conditional = static_cast<TConditionalNode*>(node);
        for (int32_t i = 0; i < conditional->PairCount(); ++i) {
            const uint64_t bit = i < MaxFlatPairs ? uint64_t{1} << i : 0;
            if (!(conditional->FCheckedGuards & bit))
                conditional->Guard(i)->Reset();
            if (!(conditional->FCheckedValues & bit))
                conditional->Value(i)->Reset();
        }
    }
}

void TFlatForm::Forget()
{
    ResetNodes();
    for (TExpressionNode* node : FCheckedNodes)
        ForgetChecks(node);
    Clear();
}

// The tree takes over: every node of the steps but the reference nodes is
// marked uncalculated (the steps a run went past hold values older than their
// operands', and what the tree calculates again before the step it stopped
// at comes out as the steps stored it), and the tree calculates from the root.
double TFlatForm::Finish(TExpressionNode* Root) const
{
    ResetNodes();
    return Root->GetValue();
}

double TFlatForm::Run(TExpressionNode* Root) const
{
    // Each step jumps to the code of its kind through this table (in TFlatOp's
    // order: one indirect jump per step, no range check); a binary operator takes its operands from
    // the top of the stack: left-first kinds pushed the left operand first,
    // right-first ones the right. A value that may not be a number goes through
    // "checked", every value through "store", which keeps it in its node as the
    // tree would, pushes it and goes on with the next step.
    static const void* const kinds[] = {
        &&none,     &&constant,    &&number,    &&reference, &&add,       &&subtract,   &&multiply,  &&divide,
        &&percent,  &&less,        &&greater,   &&lessEqual, &&greaterEqual, &&equal,   &&notEqual,  &&negate,
        &&identity, &&logicalNot,  &&round,     &&round,     &&round,     &&none,       &&addFixed,
        &&subtractFixed, &&multiplyFixed, &&lessFixed, &&greaterFixed, &&lessEqualFixed, &&greaterEqualFixed,
        &&equalFixed, &&notEqualFixed, &&test,      &&select,      &&handover,
        &&none,     &&none,        &&andTest,   &&orTest,    &&truth,     &&divisor,
    };
    static_assert(std::size(kinds) == static_cast<size_t>(TFlatOp::Divisor) + 1);
    double stack[MaxFlatStack];
    double* top = stack;  // one past the last value
    // The bounds in locals: a value stored in a node cannot move the steps.
    const TStep* const first = FSteps.data();
    const TStep* const last = first + FSteps.size();
    const TStep* at = first;
    double value;
    if (at == last)
        return 0;  // (an empty form is never run)
    goto* kinds[static_cast<size_t>(at->Op)];

checked:
    if (std::isnan(value))
        return Finish(Root);  // the tree raises for the node that is not a number
store:
    at->Node->FValue = value;
    at->Node->FValueCalculated = true;
push:
    *top++ = value;
next:
    if (++at == last)
        return stack[0];
    goto* kinds[static_cast<size_t>(at->Op)];

none:
    value = 0;  // never a step
    goto store;
test:
    if (*--top != 0)
        goto next;
    at = first + at->Jump;  // the next guard's steps (never the end)
    goto* kinds[static_cast<size_t>(at->Op)];
select: {
    // The picked value's own step checked it; the conditional stores it as
    // its calculation would, and the steps go on after the conditional's.
    auto* conditional = static_cast<TConditionalNode*>(at->Node);
    value = top[-1];
    conditional->FValue = value;
    conditional->FValueCalculated = true;
    conditional->FSelectedValue = conditional->FChildren[2 * static_cast<size_t>(at->Pair) + 1];
    at = first + at->Jump;
    if (at == last)
        return stack[0];
    goto* kinds[static_cast<size_t>(at->Op)];
}
andTest:
    // A left value that decides is the operator's (0 for "and", 1 for "or").
    if (*--top != 0)
        goto next;
    value = 0;
    goto decided;
orTest:
    if (*--top == 0)
        goto next;
    value = 1;
decided:
    at->Node->FValue = value;
    at->Node->FValueCalculated = true;
    *top++ = value;
    at = first + at->Jump;
    if (at == last)
        return stack[0];
    goto* kinds[static_cast<size_t>(at->Op)];
truth:
    value = *--top != 0 ? 1.0 : 0.0;
    goto store;
divisor:
    if (top[-1] == 0)
        return Finish(Root);  // the tree raises the division by zero
    goto next;
handover:
    FStale = true;  // a guard or a value the tree has not checked: the tree calculates
    return Finish(Root);
constant:
    value = at->Constant;
    goto checked;
number:
    value = static_cast<const TNumberNode*>(at->Node)->Number();
    goto checked;
reference: {
    // A reference that holds a number answers it here (else FlatValue
    // calculates it, or raises for one that is not a number).
    TExpressionNode* node = at->Node;
    // (Either way the node holds the value.)
    value = node->FValueCalculated && !std::isnan(node->FValue)
                ? node->FValue
                : static_cast<TExpressionReferenceNode*>(node)->FlatValue();
    goto push;
}
negate:
    value = -*--top;
    goto checked;
identity:
    value = *--top;
    goto checked;
logicalNot:
    value = *--top == 0 ? 1.0 : 0.0;
    goto store;
round: {
    double x = top[at->Given ? -2 : -1];
    int32_t decimals = static_cast<const TRoundFunctionNode*>(at->Node)->Decimals(top[-1]);
    top -= at->Given ? 2 : 1;
    value = at->Op == TFlatOp::Round       ? RoundValue(x, decimals)
            : at->Op == TFlatOp::RoundDown ? RoundDownValue(x, decimals)
                                           : RoundUpValue(x, decimals);
    goto checked;
}
add:
    top -= 2;
    value = top[0] + top[1];
    goto checked;
subtract:
    top -= 2;
    value = top[0] - top[1];
    goto checked;
multiply:
    top -= 2;
    value = top[0] * top[1];
    goto checked;
divide:
    top -= 2;
    if (top[0] == 0)
        return Finish(Root);  // the tree raises the division by zero
    value = top[1] / top[0];
    goto checked;
percent:
    top -= 2;
    value = top[0] * 0.01 * top[1];
    goto checked;
less:
    top -= 2;
    value = top[0] < top[1] ? 1.0 : 0.0;
    goto store;
greater:
    top -= 2;
    value = top[0] > top[1] ? 1.0 : 0.0;
    goto store;
lessEqual:
    top -= 2;
    value = top[0] <= top[1] ? 1.0 : 0.0;
    goto store;
greaterEqual:
    top -= 2;
    value = top[0] >= top[1] ? 1.0 : 0.0;
    goto store;
equal:
    top -= 2;
    value = top[0] == top[1] ? 1.0 : 0.0;
    goto store;
notEqual:
    top -= 2;
    value = top[0] != top[1] ? 1.0 : 0.0;
    goto store;
addFixed:
    value = *--top + at->Constant;
    goto checked;
subtractFixed:
    value = *--top - at->Constant;
    goto checked;
multiplyFixed:
    value = *--top * at->Constant;
    goto checked;
lessFixed:
    value = *--top < at->Constant ? 1.0 : 0.0;
    goto store;
greaterFixed:
    value = *--top > at->Constant ? 1.0 : 0.0;
    goto store;
lessEqualFixed:
    value = *--top <= at->Constant ? 1.0 : 0.0;
    goto store;
greaterEqualFixed:
    value = *--top >= at->Constant ? 1.0 : 0.0;
    goto store;
equalFixed:
    value = *--top == at->Constant ? 1.0 : 0.0;
    goto store;
notEqualFixed:
    value = *--top != at->Constant ? 1.0 : 0.0;
    goto store;
}
