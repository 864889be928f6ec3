// The parse tree of an expression: nodes that compute their type and value
// lazily (once until reset), check their operands' types before computing,
// and render themselves as text for messages; and the language's rounding
// routines.
//
// A node holds one item reference on each operand (its children list), so
// freeing the root frees the tree. The evaluator a node was made with supplies
// the log, the decimals and the expression named in messages.
//
// Failure: a calculation that raises leaves the node uncalculated (it keeps
// whatever value it had), so the next request computes it again and the same
// tree with the same values always gives the same answer.
//
// Depth: the parser refuses texts nested deeper than MaxExpressionDepth
// (parentheses, conditionals, function arguments); a chain of operators
// ("1 + 2 + ... + n") is not nesting and may be as long as its text. Chains are
// calculated, rendered, reset and freed with loops over their left spine, and a
// reference into another expression reached with more than CrossReferenceStack
// bytes of stack in use is evaluated from the outermost evaluation's work list
// (kelExpression.cpp), so neither long chains nor long reference chains use the
// stack. MaxEvaluationStack is a last guard that parsed trees do not reach.
#pragma once

#include "kelExpression.h"
#include "kelExpressionMessages.h"
#include "kelItem.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class TkelList;
class TkelItemStructure;
class IExpressionVisitor;

RTL_DECLARE_EXCEPTION(EDivisionByZero, EkelExpressionException)
RTL_DECLARE_EXCEPTION(EInvalidNumber, EkelExpressionException)
RTL_DECLARE_EXCEPTION(EExpressionTooDeep, EkelExpressionException)

constexpr int32_t MaxExpressionDepth = 256;
// Bytes of stack an evaluation may use.
constexpr int32_t MaxEvaluationStack = 4 << 20;
// Bytes of stack an evaluation may use before a reference hands its target to
// the work list of the outermost evaluation.
constexpr int32_t CrossReferenceStack = 64 << 10;

// The outermost evaluation of this thread marks where it starts on the stack
// (0: none); answers the previous mark.
uintptr_t SetEvaluationStackBase(uintptr_t Base);

class TExpressionNode;
class TBinaryOperatorNode;
class TNumberNode;

// "Invalid operand type", with what the message 992020 needs.
class EInvalidOperandType : public EkelExpressionException {
    RTL_DECLARE_CLASS(EInvalidOperandType)
public:
    EInvalidOperandType(TExpressionNode* Operand, TExpressionType Expected, const std::string& OperatorText);

    std::string OperandText;
    std::string OperandTypeName;
    std::string OperatorText;
    std::string ExpectedTypeName;
};

// "Invalid argument type".
class EInvalidArgumentType : public EkelExpressionException {
    RTL_DECLARE_CLASS(EInvalidArgumentType)
public:
    EInvalidArgumentType(TExpressionNode* Argument, TExpressionType Expected, const std::string& FunctionName);

    std::string ArgumentText;
    std::string ArgumentTypeName;
    std::string ExpectedTypeName;
    std::string FunctionName;
};

// ---------------------------------------------------------------- rounding

// Half up on the magnitude with the addend 0.50001, the sign put back.
double RoundValue(double X, int32_t Decimals);
// Toward zero; a value within 1e-10 steps below a step counts as that step.
double RoundDownValue(double X, int32_t Decimals);
// Away from zero (negative values mirror positive ones); a value within 1e-10
// steps of a step stays on it.
double RoundUpValue(double X, int32_t Decimals);
// Mode 1 RoundValue, 2 RoundUpValue, 3 RoundDownValue, else X.
double ApplyRounding(int32_t Decimals, uint8_t Mode, double X);

// ---------------------------------------------------------------- node storage

class TExpressionNodeArena;

// What every node is made with. Only an arena makes one, so that a node cannot
// be made anywhere but in an arena (rtl::New of a node does not compile
// without it).
class TNodeSite {
public:
    TkelExpressionEvaluator* const Evaluator;
    // A copy of Text in the node's arena, whose bytes stay as long as the node.
    std::string_view Keep(std::string_view Text) const;

private:
    friend class TExpressionNodeArena;
    TNodeSite(TkelExpressionEvaluator* Evaluator, TExpressionNodeArena* Arena) : Evaluator(Evaluator), FArena(Arena) {}

    TExpressionNodeArena* const FArena;
};

// The storage of the nodes of one parse tree: blocks the nodes are made in one
// after another, so that a tree costs one or a few allocations instead of one
// per node. The arena counts holds: its maker's (Release when done making)
// and one per node alive. A node dies as any item does (its last item
// reference goes); its bytes stay until the arena's last hold goes, and the
// arena's blocks go with that hold. So a node kept beyond its tree keeps the
// arena, and freeing a tree's root frees the arena. The holds are counted
// like item references: one thread at a time. Under the address sanitizer the
// bytes of a node that died are poisoned.
class TExpressionNodeArena {
public:
    // A new arena with room for about Bytes of nodes, held once by the caller.
    static TExpressionNodeArena* Create(size_t Bytes);
    TExpressionNodeArena(const TExpressionNodeArena&) = delete;
    TExpressionNodeArena& operator=(const TExpressionNodeArena&) = delete;

    // A new node of kind T (an item with count 0, AfterConstruction called).
    template <class T, class... Args>
    T* Make(TkelExpressionEvaluator* Evaluator, Args&&... Arguments);
    // Drops one hold; the last frees the arena.
    void Release();
    // The arena Node was made in.
    static TExpressionNodeArena* Of(const TExpressionNode* Node);
    // Room a text of Length characters is given in its arena's first block.
    static size_t BytesForText(size_t Length);

private:
    friend class TExpressionNode;
    TExpressionNodeArena(char* Begin, char* End, size_t Size) : FNext(Begin), FEnd(End), FFirstSize(Size) {}
    ~TExpressionNodeArena() = default;
    // Storage for a node of Size bytes, after a word naming this arena.
    void* Allocate(size_t Size);
    // Size bytes at pointer alignment, for the nodes' texts.
    char* Room(size_t Size);
    friend class TNodeSite;
    // Storage Allocate gave for a node that was not made.
    static void Unused(void* Storage, size_t Size);
    // Called by the nodes' operator delete: Node is dead.
    static void Dead(void* Node, size_t Size);

    struct TBlock {
        TBlock* Next;
        size_t Size;
    };
    size_t FHolds = 1;
    char* FNext;  // the free room of the last block
    char* FEnd;
    const size_t FFirstSize;    // the block that holds the arena
    size_t FNextBlock = 512;    // the room of the next further block
    TBlock* FBlocks = nullptr;  // the blocks after the first, the last first
};

// ---------------------------------------------------------------- nodes

class TExpressionNode : public TkelItem {
    RTL_DECLARE_CLASS(TExpressionNode)
public:
    explicit TExpressionNode(const TNodeSite& Site);
    // Nodes live in their arena (TExpressionNodeArena::Make): deleting one
    // hands its bytes back to the arena.
    static void operator delete(void* Node, std::size_t Size) { TExpressionNodeArena::Dead(Node, Size); }
    // Releases the operands; a long chain is released with a loop, not recursion.
    ~TExpressionNode() override;

    bool IsEqual(rtl::TObject* Obj) override { return Obj == this; }
    virtual void Accept(IExpressionVisitor* Visitor) = 0;
    virtual void GetText(bool Multiline, std::string& Text) = 0;
    virtual void CheckTypes() {}
    // CheckTypes asked by another node's calculation (a conditional checks
    // its guards and the value it picks before it asks their values): the
    // node is marked as reached, so that a reset finds the types this
    // calculates below it.
    void CheckTypesReached()
    {
        FTouched = true;
        CheckTypes();
    }

    TExpressionType GetType();
    double GetValue();
    bool IsTrue() { return GetValue() != 0; }
    static bool IsCompatible(TExpressionType A, TExpressionType B);
    std::string Text(bool Multiline = false);

    // Clear the flags of this node and of every node below it that holds one.
    void ResetValues()
    {
        if (FChildren.empty())
            FValueCalculated = false;
        else
            ResetValuesBelow();
    }
    void ResetTypes();
    void Reset();
    // The value of an operand this node reached changed: this node and every
    // node above it whose calculation reached it forget their value and type.
    // Pass marks the nodes met, so that one invalidation walks each path once.
    // With a KeepTypesPass (the operand's type cannot have changed) types are
    // kept below the first node whose type follows values (a conditional), and
    // a node whose value nobody asked for since its path was last reset is
    // left as it is: every node above that calculated since did not read it.
    void InvalidatePath(uint32_t Pass, uint32_t KeepTypesPass = 0)
    {
        if (KeepTypesPass == 0 || !FPathReset)
            ResetPath(Pass, KeepTypesPass);
    }
    // This node alone forgets its value (a reference node under a flat form).
    void ForgetValue() { FValueCalculated = false; }
    // ("and", "or") The right operand is no longer known to be checked.
    void ForgetRightChecked() { FRightChecked = false; }
    // The type depends on operand values, not only on their types.
    bool TypeFollowsValues() const { return FTypeFollowsValues; }

    TkelExpressionEvaluator* Evaluator() const { return FEvaluator; }
    int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
    TExpressionNode* Child(int32_t Index) const;
    // Appends Node with one item reference on it; this node becomes its parent.
    void AddChild(TExpressionNode* Node);
    TExpressionNode* Parent() const { return FParent; }
    // The node as a binary operator, or nil.
    inline TBinaryOperatorNode* Binary() const;
    // The node as a number, or nil.
    TNumberNode* AsNumber();
    bool Parenthesised() const { return FParenthesised; }
    void SetParenthesised(bool Value) { FParenthesised = Value; }
    bool TypeCalculated() const { return FTypeCalculated; }
    bool ValueCalculated() const { return FValueCalculated; }
    // What this kind is to the flat form.
    virtual TFlatOp FlatOp() const { return TFlatOp::None; }

protected:
    friend class TFlatForm;
    virtual void CalculateType() = 0;
    virtual void CalculateValue() = 0;
    // "( " + Text + " )" when parenthesised.
    std::string Wrap(const std::string& Text) const;
    // Reports Code with the evaluator's log and current location from Class.Routine.
    std::string Report(int32_t Code, const std::string& ClassName, const std::string& Routine);
    std::string Report(int32_t Code, const std::string& ClassName, const std::string& Routine,
                       TkelExpressionMessageArgs Args);
    // Raises EInvalidNumber (992010) when the value is NaN.
    void CheckNumber();
    template <class Flag>
    void ClearBelow(Flag Clear);
    void ResetValuesBelow();
    // InvalidatePath's walk.
    void ResetPath(uint32_t Pass, uint32_t KeepTypesPass);

    // (The type and the flags first, the flags in bits: they fill what the
    // item's fields leave of their last word, so that a node is two words
    // smaller.)
    TExpressionType FType = TUnknown;
    bool FParenthesised : 1 = false;
    bool FTypeCalculated : 1 = false;
    bool FTypeFollowsValues : 1 = false;  // a conditional: the type of the value its guards pick
    bool FIsNumber : 1 = false;           // a TNumberNode
    bool FIsBinary : 1 = false;           // a TBinaryOperatorNode
    // "and", "or": a calculation of the tree checked the right operand since
    // the types below were last reset (the flat form takes it then).
    bool FRightChecked : 1 = false;
    uint32_t FPass = 0;
    // The flags every calculation and every change writes, in bytes of their
    // own (a plain store each) in the room the pass leaves before the value.
    bool FValueCalculated = false;
    // A calculation started here since the last Reset: this node or a node
    // below it may hold a flag. Failed calculations leave it set.
    bool FTouched = false;
    // InvalidatePath reset the path above this node and no calculation has
    // asked this node's value since (an attempt that raised counts as asked).
    bool FPathReset = false;
    double FValue = 0;
    TkelExpressionEvaluator* FEvaluator;
    TExpressionNodeList FChildren;
    TExpressionNode* FParent = nullptr;
};

class TBooleanExpressionNode : public TExpressionNode {
    RTL_DECLARE_CLASS(TBooleanExpressionNode)
public:
    using TExpressionNode::TExpressionNode;

protected:
    void CalculateType() override { FType = TBoolean; }
};

class TTrueNode : public TBooleanExpressionNode {
    RTL_DECLARE_CLASS(TTrueNode)
public:
    using TBooleanExpressionNode::TBooleanExpressionNode;
    void Accept(IExpressionVisitor* Visitor) override;
    void GetText(bool Multiline, std::string& Text) override;
    TFlatOp FlatOp() const override { return TFlatOp::Constant; }

protected:
    void CalculateValue() override { FValue = 1.0; }
};

class TFalseNode : public TBooleanExpressionNode {
    RTL_DECLARE_CLASS(TFalseNode)
public:
    using TBooleanExpressionNode::TBooleanExpressionNode;
    void Accept(IExpressionVisitor* Visitor) override;
    void GetText(bool Multiline, std::string& Text) override;
    TFlatOp FlatOp() const override { return TFlatOp::Constant; }

protected:
    void CalculateValue() override { FValue = 0.0; }
};

class TDoubleExpressionNode : public TExpressionNode {
    RTL_DECLARE_CLASS(TDoubleExpressionNode)
public:
    using TExpressionNode::TExpressionNode;

protected:
    void CalculateType() override { FType = TDouble; }
};

// EConvertError for a text the platform cannot convert (two decimal points).
class TNumberNode : public TDoubleExpressionNode {
    RTL_DECLARE_CLASS(TNumberNode)
public:
    TNumberNode(const TNodeSite& Site, const std::string& Text);
    void Accept(IExpressionVisitor* Visitor) override;
    void GetText(bool Multiline, std::string& Text) override;
    double Number() const { return FNumber; }
    const std::string& WrittenText() const { return FText; }
    TFlatOp FlatOp() const override { return TFlatOp::Number; }
    // Another number; its text comes with SetWrittenText. The flags are left
    // to the caller.
    void SetNumber(double Number) { FNumber = Number; }
    // The text of the number, written in Text from Begin to End.
    void SetWrittenText(const std::string& Text, size_t Begin, size_t End)
    {
        // Cleared and appended: a short text stays in the string's own
        // buffer, and append skips the overlap checks a replace makes.
        FText.clear();
        FText.append(Text.data() + Begin, End - Begin);
    }
    // GetValue of this leaf: it has no operands and no type checks, and its
    // calculation uses no stack.
    double LeafValue()
    {
        FTouched = true;
        FValue = FNumber;
        FValueCalculated = true;
        if (FValue != FValue)  // NaN
            CheckNumber();
        return FValue;
    }

protected:
    void CalculateValue() override { FValue = FNumber; }

private:
    double FNumber;
    std::string FText;
};

inline TNumberNode* TExpressionNode::AsNumber()
{
    return FIsNumber ? static_cast<TNumberNode*>(this) : nullptr;
}

// Without a log nothing but the answer shows what an evaluation did, so a state
// that holds its value, or whose parse tree is one number, answers here what
// EvaluateHere would, without its guards: it reads no other state. (Here, not
// in kelExpression.cpp: a flat form's references ask it from its run.)
inline bool TkelExpressionState::QuickAnswer(TkelExpressionEvaluator* Evaluator, double& Value)
{
    if (Evaluator->GetLog() || FEvaluating || FValuePending || FNeedsParse || !FRoot || FParseEvaluator != Evaluator ||
        SettingsDiffer(Evaluator))
        return false;
    if (FDirty) {
        TNumberNode* number = FRoot->AsNumber();
        if (!number)
            return false;
        FValue = number->LeafValue();
        FDirty = false;
    }
    const uint8_t mode = Evaluator->GetRoundingMode();
    Value = mode == rmNone ? FValue : Rounded(Evaluator->GetDecimals(), mode);
    return true;
}

// A value read by many is answered many times between changes: the rounded
// answer is kept with the value and the settings it was made from.
inline double TkelExpressionState::Rounded(int32_t Decimals, uint8_t Mode)
{
    const uint64_t bits = std::bit_cast<uint64_t>(FValue);
    if (bits != FRoundedFrom || Mode != FRoundedMode || Decimals != FRoundedDecimals) {
        FRounded = ApplyRounding(Decimals, Mode, FValue);
        FRoundedFrom = bits;
        FRoundedMode = Mode;
        FRoundedDecimals = Decimals;
    }
    return FRounded;
}

inline double TkelExpressionState::EvaluateReferencedAtTop(TkelExpressionEvaluator* Evaluator)
{
    double value = 0;
    if (QuickAnswer(Evaluator, value))
        return value;
    // A reference asked by a flat form that runs without the work list starts
    // it here, so that a chain of references is measured from this point on.
    return Drive(Evaluator, false);
}

// Guards and values in pairs; the first true guard selects its value.
class TConditionalNode : public TDoubleExpressionNode {
    RTL_DECLARE_CLASS(TConditionalNode)
public:
    explicit TConditionalNode(const TNodeSite& Site);
    void Accept(IExpressionVisitor* Visitor) override;
    void GetText(bool Multiline, std::string& Text) override;
    void Add(TExpressionNode* Guard, TExpressionNode* Value);
    int32_t PairCount() const;
    TExpressionNode* Guard(int32_t Index) const;
    TExpressionNode* Value(int32_t Index) const;
    TExpressionNode* SelectedValue() const { return FSelectedValue; }
    TFlatOp FlatOp() const override { return TFlatOp::Conditional; }
    // The guards and values a calculation of the tree checked are no longer
    // known to be checked (a type below may have changed).
    void ForgetChecks()
    {
        FCheckedGuards = 0;
        FCheckedValues = 0;
    }

protected:
    void CalculateType() override;
    void CalculateValue() override;

private:
    friend class TFlatForm;
    // The children are the guards and values in pairs: guard, value, guard, ...
    TExpressionNode* FSelectedValue = nullptr;
    // The pairs (the first 64) whose guard, and whose value, a calculation of
    // the tree checked since the types below were last reset: the flat form
    // takes those alone (TFlatForm::AddConditional records them).
    uint64_t FCheckedGuards = 0;
    uint64_t FCheckedValues = 0;
};

// A dotted path as written, with what it found when it was resolved.
class TExpressionPathNode : public TExpressionNode {
    RTL_DECLARE_CLASS(TExpressionPathNode)
public:
    // The texts are kept in the node's arena.
    TExpressionPathNode(const TNodeSite& Site, TkelExpression* Target, bool Found, std::string_view Text,
                        std::string_view Location);
    void Accept(IExpressionVisitor* Visitor) override;
    void GetText(bool Multiline, std::string& Text) override;
    std::string Location() const { return std::string(FLocation); }
    bool Found() const { return FFound; }
    TkelExpression* Target() const { return FTarget; }
    std::string WrittenText() const { return std::string(FText); }

protected:
    void CalculateType() override { FType = TReference; }
    void CalculateValue() override { FValue = 0.0; }

private:
    bool FFound;
    // Bytes in the node's arena, which lives as long as the node; a location
    // written out in full shares the text's.
    std::string_view FText;
    std::string_view FLocation;
    TkelExpression* FTarget;
};

class TNilNode : public TExpressionNode {
    RTL_DECLARE_CLASS(TNilNode)
public:
    using TExpressionNode::TExpressionNode;
    void Accept(IExpressionVisitor* Visitor) override;
    void GetText(bool Multiline, std::string& Text) override;
    TFlatOp FlatOp() const override { return TFlatOp::Constant; }

protected:
    void CalculateType() override { FType = TNil; }
    void CalculateValue() override { FValue = 0.0; }
};

// The type and value of the referenced expression.
class TExpressionReferenceNode : public TExpressionNode {
    RTL_DECLARE_CLASS(TExpressionReferenceNode)
public:
    TExpressionReferenceNode(const TNodeSite& Site, TExpressionPathNode* Path);
    void Accept(IExpressionVisitor* Visitor) override;
    void GetText(bool Multiline, std::string& Text) override;
    TExpressionPathNode* Path() const { return FPath; }
    TFlatOp FlatOp() const override { return TFlatOp::Reference; }

protected:
    void CalculateType() override;
    void CalculateValue() override;

private:
    friend class TFlatForm;
    // GetValue for the flat form: no virtual calls, the stack measured once for
    // the last-resort guard and the choice of a nested or a deferred reference.
    double FlatValue();
    // The target's value; Deep: reached with more than CrossReferenceStack used.
    void CalculateFrom(bool Deep);
    // The referenced expression's state in the evaluator's tree, made current;
    // raises when the path does not resolve.
    TkelExpressionState* CurrentTarget();
    // The referenced expression's state in the evaluator's tree, parsed.
    TkelExpressionState* ParsedTargetState();
    [[noreturn]] void RaiseCircular();
    [[noreturn, gnu::cold, gnu::noinline]] void RaiseUnresolved();

    bool FCalculating = false;
    bool FVisiting = false;  // Accept passes a visitor on to the target
    TExpressionPathNode* FPath;
};

class TFunctionNode : public TExpressionNode {
    RTL_DECLARE_CLASS(TFunctionNode)
public:
    // ArgumentTypes: a table that outlives the node (the kinds' static tables).
    TFunctionNode(const TNodeSite& Site, std::string Name, int32_t Required, int32_t Optional,
                  std::span<const TExpressionType> ArgumentTypes);
    void GetText(bool Multiline, std::string& Text) override;
    void CheckTypes() override;
    // Adds the arguments to the children in order.
    virtual void SetArguments(TkelItemStructure* Arguments);

    const std::string& Name() const { return FName; }
    int32_t ArgumentsGiven() const { return FArgumentsGiven; }
    int32_t OptionalArguments() const { return FOptional; }
    int32_t RequiredArguments() const { return FRequired; }
    std::span<const TExpressionType> ArgumentTypes() const { return FArgumentTypes; }

protected:
    std::string FName;
    int32_t FArgumentsGiven = 0;
    int32_t FOptional;
    int32_t FRequired;
    std::span<const TExpressionType> FArgumentTypes;
};

class TDoubleFunctionNode : public TFunctionNode {
    RTL_DECLARE_CLASS(TDoubleFunctionNode)
public:
    using TFunctionNode::TFunctionNode;

protected:
    void CalculateType() override { FType = TDouble; }
};

// Round(x) with the evaluator's decimals, Round(x, d) with d decimals.
class TRoundFunctionNode : public TDoubleFunctionNode {
    RTL_DECLARE_CLASS(TRoundFunctionNode)
public:
    explicit TRoundFunctionNode(const TNodeSite& Site, const std::string& Name = "Round");
    void Accept(IExpressionVisitor* Visitor) override;
    // With one argument, a second "2" is added for the type check and the text.
    void SetArguments(TkelItemStructure* Arguments) override;
    TFlatOp FlatOp() const override { return TFlatOp::Round; }
    // The decimals Round takes: the evaluator's without a second argument,
    // else the argument D bounded (beyond any double's digits nothing changes;
    // the bound keeps the conversion defined).
    int32_t Decimals(double D) const;

protected:
    void CalculateValue() override;
    virtual double Apply(double X, int32_t Decimals) { return RoundValue(X, Decimals); }
};

class TRoundDownFunctionNode : public TRoundFunctionNode {
    RTL_DECLARE_CLASS(TRoundDownFunctionNode)
public:
    explicit TRoundDownFunctionNode(const TNodeSite& Site) : TRoundFunctionNode(Site, "RoundDown") {}
    void Accept(IExpressionVisitor* Visitor) override;
    TFlatOp FlatOp() const override { return TFlatOp::RoundDown; }

protected:
    double Apply(double X, int32_t Decimals) override { return RoundDownValue(X, Decimals); }
};

class TRoundUpFunctionNode : public TRoundFunctionNode {
    RTL_DECLARE_CLASS(TRoundUpFunctionNode)
public:
    explicit TRoundUpFunctionNode(const TNodeSite& Site) : TRoundFunctionNode(Site, "RoundUp") {}
    void Accept(IExpressionVisitor* Visitor) override;
    TFlatOp FlatOp() const override { return TFlatOp::RoundUp; }

protected:
    double Apply(double X, int32_t Decimals) override { return RoundUpValue(X, Decimals); }
};

class TBooleanFunctionNode : public TFunctionNode {
    RTL_DECLARE_CLASS(TBooleanFunctionNode)
public:
    using TFunctionNode::TFunctionNode;

protected:
    void CalculateType() override { FType = TBoolean; }
};

// 1 when its path found a node, whatever the node carries.
class TExistsFunctionNode : public TBooleanFunctionNode {
    RTL_DECLARE_CLASS(TExistsFunctionNode)
public:
    explicit TExistsFunctionNode(const TNodeSite& Site);
    void Accept(IExpressionVisitor* Visitor) override;

protected:
    void CalculateValue() override;
};

class TOperatorNode : public TExpressionNode {
    RTL_DECLARE_CLASS(TOperatorNode)
public:
    // OperatorText: a literal (it is kept, not copied).
    TOperatorNode(const TNodeSite& Site, const char* OperatorText);
    std::string OperatorText() const { return std::string(FOperator); }

protected:
    const char* FOperator;
};

class TUnaryOperatorNode : public TOperatorNode {
    RTL_DECLARE_CLASS(TUnaryOperatorNode)
public:
    using TOperatorNode::TOperatorNode;
    void GetText(bool Multiline, std::string& Text) override;
    void CheckTypes() override;
    // The operand (the only child), or nil before SetOperand.
    TExpressionNode* Operand() const { return FChildren.empty() ? nullptr : FChildren[0]; }
    void SetOperand(TExpressionNode* Operand);
};

class TBooleanUnaryOperatorNode : public TUnaryOperatorNode {
    RTL_DECLARE_CLASS(TBooleanUnaryOperatorNode)
public:
    using TUnaryOperatorNode::TUnaryOperatorNode;

protected:
    void CalculateType() override { FType = TBoolean; }
};

class TNotNode : public TBooleanUnaryOperatorNode {
    RTL_DECLARE_CLASS(TNotNode)
public:
    explicit TNotNode(const TNodeSite& Site) : TBooleanUnaryOperatorNode(Site, "not") {}
    void Accept(IExpressionVisitor* Visitor) override;
    TFlatOp FlatOp() const override { return TFlatOp::Not; }

protected:
    void CalculateValue() override;
};

class TDoubleUnaryOperatorNode : public TUnaryOperatorNode {
    RTL_DECLARE_CLASS(TDoubleUnaryOperatorNode)
public:
    using TUnaryOperatorNode::TUnaryOperatorNode;

protected:
    void CalculateType() override { FType = TDouble; }
};

class TMinusNode : public TDoubleUnaryOperatorNode {
    RTL_DECLARE_CLASS(TMinusNode)
public:
    explicit TMinusNode(const TNodeSite& Site) : TDoubleUnaryOperatorNode(Site, "-") {}
    void Accept(IExpressionVisitor* Visitor) override;
    TFlatOp FlatOp() const override { return TFlatOp::Negate; }

protected:
    void CalculateValue() override;
};

class TPlusNode : public TDoubleUnaryOperatorNode {
    RTL_DECLARE_CLASS(TPlusNode)
public:
    explicit TPlusNode(const TNodeSite& Site) : TDoubleUnaryOperatorNode(Site, "+") {}
    void Accept(IExpressionVisitor* Visitor) override;
    TFlatOp FlatOp() const override { return TFlatOp::Identity; }

protected:
    void CalculateValue() override;
};

// Binary operators calculate, check and render a chain of operators along its
// left spine with loops; each kind says only how it combines its operands.
class TBinaryOperatorNode : public TOperatorNode {
    RTL_DECLARE_CLASS(TBinaryOperatorNode)
public:
    TBinaryOperatorNode(const TNodeSite& Site, const char* OperatorText);
    void GetText(bool Multiline, std::string& Text) override;
    void CheckTypes() override;
    // The operands (the children), or nil before SetOperands.
    TExpressionNode* Left() const { return FChildren.size() == 2 ? FChildren[0] : nullptr; }
    TExpressionNode* Right() const { return FChildren.size() == 2 ? FChildren[1] : nullptr; }
    // Left first, then right.
    void SetOperands(TExpressionNode* Left, TExpressionNode* Right);

protected:
    // In which order the operands are calculated.
    enum class TOrder : uint8_t { LeftFirst, RightFirst, And, Or };
    virtual TOrder Order() const { return TOrder::LeftFirst; }
    // The type when neither operand is unknown or nil.
    virtual TExpressionType OperandsType() const = 0;
    virtual double Combine(double Left, double Right) = 0;
    // Right-first kinds look at the right value before the left is calculated.
    virtual void CheckRight(double) {}

    void CalculateType() final;
    void CalculateValue() final;
    // The operands once set (the children).
    TExpressionNode* LeftOperand() const { return FChildren[0]; }
    TExpressionNode* RightOperand() const { return FChildren[1]; }

private:
    friend class TFlatForm;
    // The nearest binary node on the left spine below this one that Calculated
    // leaves unset, or nil.
    template <class Calculated>
    TBinaryOperatorNode* SpineChild(Calculated IsCalculated) const;
    // This node's own step once its left operand is calculated.
    void FinishValue();

    double FRightValue = 0;  // right-first kinds: the right value between the steps
};

inline TBinaryOperatorNode* TExpressionNode::Binary() const
{
    return FIsBinary ? static_cast<TBinaryOperatorNode*>(const_cast<TExpressionNode*>(this)) : nullptr;
}

class TBooleanBinaryOperatorNode : public TBinaryOperatorNode {
    RTL_DECLARE_CLASS(TBooleanBinaryOperatorNode)
public:
    using TBinaryOperatorNode::TBinaryOperatorNode;

protected:
    TExpressionType OperandsType() const override { return TBoolean; }
};

class TDoubleBinaryOperatorNode : public TBinaryOperatorNode {
    RTL_DECLARE_CLASS(TDoubleBinaryOperatorNode)
public:
    using TBinaryOperatorNode::TBinaryOperatorNode;

protected:
    TExpressionType OperandsType() const override { return TDouble; }
};

#define KEL_EXPRESSION_BINARY_NODE(Name, Base, Operator, Flat, ...)                 \
    class Name : public Base {                                                      \
        RTL_DECLARE_CLASS(Name)                                                     \
    public:                                                                         \
        explicit Name(const TNodeSite& Site) : Base(Site, Operator) {}    \
        void Accept(IExpressionVisitor* Visitor) override;                          \
        TFlatOp FlatOp() const override { return TFlatOp::Flat; }                  \
                                                                                    \
    protected:                                                                      \
        double Combine(double Left, double Right) override;                        \
        __VA_ARGS__                                                                 \
    };

// Short-circuit: the right operand only when the left does not decide.
KEL_EXPRESSION_BINARY_NODE(TAndNode, TBooleanBinaryOperatorNode, "and", And,
                           TOrder Order() const override { return TOrder::And; })
KEL_EXPRESSION_BINARY_NODE(TOrNode, TBooleanBinaryOperatorNode, "or", Or,
                           TOrder Order() const override { return TOrder::Or; })

// Compares the doubles exactly, left evaluated first. "<", ">", "<=" and ">="
// take double operands; "=" operands of one type; "<>" compatible ones.
class TRelationalOperatorNode : public TBooleanBinaryOperatorNode {
    RTL_DECLARE_CLASS(TRelationalOperatorNode)
public:
    using TBooleanBinaryOperatorNode::TBooleanBinaryOperatorNode;
    void CheckTypes() override;
};

KEL_EXPRESSION_BINARY_NODE(TLessThanNode, TRelationalOperatorNode, "<", Less)
KEL_EXPRESSION_BINARY_NODE(TGreaterThanNode, TRelationalOperatorNode, ">", Greater)
KEL_EXPRESSION_BINARY_NODE(TLessThanOrEqualNode, TRelationalOperatorNode, "<=", LessOrEqual)
KEL_EXPRESSION_BINARY_NODE(TGreaterThanOrEqualNode, TRelationalOperatorNode, ">=", GreaterOrEqual)
KEL_EXPRESSION_BINARY_NODE(TEqualNode, TRelationalOperatorNode, "=", Equal)
KEL_EXPRESSION_BINARY_NODE(TNotEqualNode, TRelationalOperatorNode, "<>", NotEqual)

KEL_EXPRESSION_BINARY_NODE(TMultiplyNode, TDoubleBinaryOperatorNode, "*", Multiply)
// The right operand first; EDivisionByZero (the value NaN) when it is 0.
KEL_EXPRESSION_BINARY_NODE(TDivideNode, TDoubleBinaryOperatorNode, "/", Divide,
                           TOrder Order() const override { return TOrder::RightFirst; }
                           void CheckRight(double Right) override;)
KEL_EXPRESSION_BINARY_NODE(TAddNode, TDoubleBinaryOperatorNode, "+", Add)
KEL_EXPRESSION_BINARY_NODE(TSubtractNode, TDoubleBinaryOperatorNode, "-", Subtract)
// a % b is a percent of b: b * 0.01 * a, the right operand first.
KEL_EXPRESSION_BINARY_NODE(TPercentageNode, TDoubleBinaryOperatorNode, "%", Percentage,
                           TOrder Order() const override { return TOrder::RightFirst; })

#undef KEL_EXPRESSION_BINARY_NODE

// One operation per node kind. A reference node calls none itself: it passes
// the visitor on to the referenced expression's root. VisitReference is called
// by no node.
class IExpressionVisitor : public virtual rtl::IInterface {
public:
    virtual void VisitAnd(TAndNode* Node) = 0;
    virtual void VisitOr(TOrNode* Node) = 0;
    virtual void VisitConditional(TConditionalNode* Node) = 0;
    virtual void VisitAdd(TAddNode* Node) = 0;
    virtual void VisitDivide(TDivideNode* Node) = 0;
    virtual void VisitMultiply(TMultiplyNode* Node) = 0;
    virtual void VisitPercentage(TPercentageNode* Node) = 0;
    virtual void VisitSubtract(TSubtractNode* Node) = 0;
    virtual void VisitExists(TExistsFunctionNode* Node) = 0;
    virtual void VisitRound(TRoundFunctionNode* Node) = 0;
    virtual void VisitRoundDown(TRoundDownFunctionNode* Node) = 0;
    virtual void VisitRoundUp(TRoundUpFunctionNode* Node) = 0;
    virtual void VisitPath(TExpressionPathNode* Node) = 0;
    virtual void VisitReference(TExpressionReferenceNode* Node) = 0;
    virtual void VisitNil(TNilNode* Node) = 0;
    virtual void VisitFalse(TFalseNode* Node) = 0;
    virtual void VisitNumber(TNumberNode* Node) = 0;
    virtual void VisitTrue(TTrueNode* Node) = 0;
    virtual void VisitEqual(TEqualNode* Node) = 0;
    virtual void VisitGreaterThan(TGreaterThanNode* Node) = 0;
    virtual void VisitGreaterThanOrEqual(TGreaterThanOrEqualNode* Node) = 0;
    virtual void VisitLessThan(TLessThanNode* Node) = 0;
    virtual void VisitLessThanOrEqual(TLessThanOrEqualNode* Node) = 0;
    virtual void VisitNotEqual(TNotEqualNode* Node) = 0;
    virtual void VisitNot(TNotNode* Node) = 0;
    virtual void VisitMinus(TMinusNode* Node) = 0;
    virtual void VisitPlus(TPlusNode* Node) = 0;
};

template <class T, class... Args>
T* TExpressionNodeArena::Make(TkelExpressionEvaluator* Evaluator, Args&&... Arguments)
{
    static_assert(std::is_base_of_v<TExpressionNode, T>, "an arena makes parse tree nodes");
    static_assert(alignof(T) <= alignof(void*), "nodes are placed at pointer alignment");
    void* storage = Allocate(sizeof(T));
    T* node;
    try {
        node = ::new (storage) T(TNodeSite(Evaluator, this), std::forward<Args>(Arguments)...);
    } catch (...) {
        Unused(storage, sizeof(T));
        throw;
    }
    ++FHolds;
    try {
        node->AfterConstruction();
    } catch (...) {
        delete node;  // as rtl::New does
        throw;
    }
    return node;
}
