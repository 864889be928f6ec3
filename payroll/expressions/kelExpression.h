// Named expressions, the trees that hold them, their evaluation states and the
// evaluator.
//
// Numbers: every value of the language is a double; a Boolean is 1.0 (true) or
// 0.0 (false) and nil is 0.0. Rounding (the Round functions and the evaluator's
// rounding mode) is computed in extended precision (long double) and the result
// is stored back as a double.
//
// An expression (TkelExpression) is a name and a text. It can sit in several
// trees; for each it keeps a state (TkelExpressionState) with its parse tree,
// its cached value (unrounded), its circularity guard and its dependency links
// to the states it refers to and that refer to it. References are resolved
// when the text is parsed, against the tree the state belongs to: a path
// without prefix starts with the tree's name, "Self." names a child of the
// expression's own node and each "Parent." climbs one level.
//
// Caching: a state parses on first use, computes when dirty and otherwise
// answers its cached value. Changing an expression's text or name, or removing
// an expression it depends on, invalidates it and, transitively, every state
// that refers to it. The evaluator's rounding is applied to every answer,
// including each referenced expression's, so rounding happens at every
// named-expression boundary.
#pragma once

#include "Exceptions.h"
#include "kelExpressionScanner.h"
#include "kelSerialization.h"
#include "kelSets.h"
#include "kelTreeSet.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class TkelLog;
class TkelList;
class TExpressionNode;
class TNumberNode;
class TConditionalNode;
class TkelExpression;
class TkelExpressionState;
class TEvaluationSession;
class EInvalidOperandType;

enum TExpressionType : uint8_t { TBoolean = 0, TDouble = 1, TReference = 2, TUnknown = 3, TNil = 4 };

// "Boolean", "double", "reference", "unkown", "nil".
std::string ExpressionTypeName(TExpressionType Type);

RTL_DECLARE_EXCEPTION(ECircularReference, EkelExpressionException)
RTL_DECLARE_EXCEPTION(EInvalidExpression, EkelExpressionException)
RTL_DECLARE_EXCEPTION(EInvalidExpressionReference, EkelExpressionException)

// Parse tree nodes in a list that holds up to Inline of them in itself and
// more in an array of its own, which then takes the place of the inline ones
// (a list is as small as its inline room and two counts).
template <uint32_t Inline>
class TExpressionNodes {
    static_assert(Inline > 0, "a list holds at least one node in itself");

public:
    TExpressionNodes() noexcept {}
    TExpressionNodes(const TExpressionNodes&) = delete;
    TExpressionNodes& operator=(const TExpressionNodes&) = delete;
    // Moves leave the source empty (lists held by value in a growing array).
    TExpressionNodes(TExpressionNodes&& Other) noexcept { Take(Other); }
    TExpressionNodes& operator=(TExpressionNodes&& Other) noexcept
    {
        if (this != &Other) {
            Release();
            Take(Other);
        }
        return *this;
    }
    ~TExpressionNodes() { Release(); }

    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    TExpressionNode* const* begin() const { return Data(); }
    TExpressionNode* const* end() const { return Data() + FSize; }
    TExpressionNode* operator[](size_t Index) const { return Data()[Index]; }
    TExpressionNode* back() const { return Data()[FSize - 1]; }
    // std::out_of_range beyond the last node.
    TExpressionNode* at(size_t Index) const
    {
        if (Index >= FSize)
            throw std::out_of_range("TExpressionNodes::at");
        return Data()[Index];
    }
    // Room for one more node; may allocate (and raise) but changes nothing then.
    void Grow()
    {
        if (FSize < FCapacity)
            return;
        auto* data = new TExpressionNode*[2 * size_t(FCapacity)];
        TExpressionNode* const* old = Data();
        for (uint32_t i = 0; i < FSize; ++i)
            data[i] = old[i];
        Release();
        FHeap = data;
        FCapacity *= 2;
    }
    // Appends after Grow made room.
    void Append(TExpressionNode* Node) { Data()[FSize++] = Node; }
    void push_back(TExpressionNode* Node)
    {
        Grow();
        Append(Node);
    }
    void pop_back() { --FSize; }
    void clear() { FSize = 0; }

private:
    // The nodes are inline until the list outgrows them (the capacity tells).
    bool Local() const { return FCapacity == Inline; }
    TExpressionNode* const* Data() const { return Local() ? FInline : FHeap; }
    TExpressionNode** Data() { return Local() ? FInline : FHeap; }
    void Release()
    {
        if (!Local())
            delete[] FHeap;
    }
    void Take(TExpressionNodes& Other)
    {
        FSize = Other.FSize;
        FCapacity = Other.FCapacity;
        if (Other.Local()) {
            for (uint32_t i = 0; i < FSize; ++i)
                FInline[i] = Other.FInline[i];
        } else {
            FHeap = Other.FHeap;
        }
        Other.FSize = 0;
        Other.FCapacity = Inline;
    }

    // Only the first FSize slots are ever read: the room is left as it is
    // (a list made on every node's destruction is not cleared first).
    union {
        TExpressionNode* FInline[Inline];
        TExpressionNode** FHeap;
    };
    uint32_t FSize = 0;
    uint32_t FCapacity = Inline;
};

// A node's operands, the reference nodes that read one state: mostly one or two.
using TExpressionNodeList = TExpressionNodes<2>;

// What a node is to the flat form (TFlatForm): the kinds it calculates itself.
enum class TFlatOp : uint8_t {
    None,  // a kind only the tree calculates (Exists, paths)
    Constant, Number, Reference,
    Add, Subtract, Multiply, Divide, Percentage,
    Less, Greater, LessOrEqual, GreaterOrEqual, Equal, NotEqual,
    Negate, Identity, Not,
    Round, RoundDown, RoundUp,
    Conditional,
    // Steps only, never a node's kind: a left-first operator whose right
    // operand is a number or a constant, which the step holds.
    AddFixed, SubtractFixed, MultiplyFixed,
    LessFixed, GreaterFixed, LessOrEqualFixed, GreaterOrEqualFixed, EqualFixed, NotEqualFixed,
    // A conditional's steps: the test of a guard's value (when it does not
    // hold, the steps go on at the next guard's), the value a guard picked
    // stored in the conditional (the steps go on after the conditional's), and
    // a guard or value whose types the tree has not checked yet (the tree
    // calculates from there).
    Test, Select, Handover,
    // "and" and "or" (node kinds), and their steps: the test of the left
    // operand's value (when it decides, the operator's value is stored and the
    // steps go on after the operator's), and the operator's value taken from
    // its right operand's.
    And, Or, AndTest, OrTest, Truth,
    // A divisor that is 0 hands over to the tree before the dividend's steps
    // run (the tree raises the division by zero before it calculates the
    // dividend, which may raise an error of its own).
    Divisor,
};

// A parse tree of numbers, constants, references, arithmetic, relational and
// Boolean operators, the Round functions and conditionals as a list of steps: every
// node after its operands, in the order the tree's nested calculation takes
// them (a right-first operator's right operand before its left). Running it
// computes every node again and stores each value in its node as the tree
// would, with the same reference nodes asked in the same order (a reference
// node that holds its value answers it without asking its target), so the
// nodes, the events and the answer are the tree's. It skips the type checks:
// it is made only from a tree whose calculation succeeded and must be cleared
// whenever a node's type may change (a reset of types, a new parse), which is
// the caller's part.
//
// "and" and "or" calculate their right operand only when the left one does not
// decide; their steps hold the right operand's once a calculation of the tree
// has checked it (the operator keeps that, until a type may change), and
// until then a step that hands over to the tree. Their type is checked
// against the right operand's type even where the left one decides, so an
// operator whose right operand's type may follow values is not taken.
//
// A conditional is taken only when its type cannot follow its values (a
// guard "else" or "true" is met, every guard up to it is Boolean and every
// value up to it has one type, see FixedType). Its steps hold every guard up to that one, each followed by its
// test and the value it picks, so that a change of values that makes another
// guard hold keeps to the steps. The type checks the steps skip are the
// tree's: a guard or a value is taken only once a calculation of the tree has
// checked it (the conditional keeps which ones, until a type may change);
// where a run reaches one the tree has not, the tree takes over from there
// and the form is stale (its maker drops it, and the next form takes what the
// tree checked).
class TFlatForm {
public:
    // Steps for the tree at Root; false (and no steps) when the tree holds a
    // kind the form does not take or is too large for it.
    bool Build(TExpressionNode* Root);
    void Clear()
    {
        FSteps.clear();
        FCheckedNodes.clear();
        FStale = false;
    }
    // Clears the steps after marking every node but the reference nodes
    // uncalculated (value and type): while a form is kept only the reference nodes' marks are
    // kept exact, so the tree finds its own invariant again (a node that is
    // calculated has calculated operands). A type may change: the
    // conditionals forget which guards and values the tree checked.
    void Forget();
    bool Empty() const { return FSteps.empty(); }
    // The root's value. Where a step would raise (a result that is not a
    // number, a divisor 0) the steps stop before that node and the tree's own
    // calculation from the root finishes, using the values stored so far.
    double Run(TExpressionNode* Root) const;
    // A run met a guard or a value of a conditional that the tree had not
    // checked, and the tree calculated from there: the form is to be dropped.
    bool Stale() const { return FStale; }
    // The root's type cannot change while the types of the expressions it
    // reads stay (no conditional whose type may follow values): a change of
    // this tree's value leaves its readers' types as they are.
    bool TypeFixed() const { return FTypeFixed; }

    // The type Node has whatever values its operands take, given the types of
    // the expressions it reads (as calculated or as their trees say); false
    // when it may follow values (a conditional without a guard that always
    // holds, with a guard that is not always Boolean, or whose values differ
    // in type) or cannot be told within Budget nodes.
    static bool FixedType(TExpressionNode* Node, TExpressionType& Type, int32_t& Budget);

private:
    struct TStep {
        TExpressionNode* Node;
        double Constant;  // constants; the fixed right operand of the ...Fixed kinds
        TFlatOp Op;
        bool Given;  // Round functions: the decimals are an argument
        int32_t Pair;  // Test, Select, Handover: the conditional's pair
        int32_t Jump;  // Test: the step a guard that fails goes on at; Select: the step after the conditional's
    };
    bool Add(TExpressionNode* Node, int32_t Depth, int32_t& Stack, int32_t& MaxStack);
    bool AddConditional(TExpressionNode* Node, int32_t Depth, int32_t& Stack, int32_t& MaxStack);
    bool AddShortCircuit(TExpressionNode* Node, int32_t Depth, int32_t& Stack, int32_t& MaxStack);
    double Finish(TExpressionNode* Root) const;
    // The nodes of the steps forget their values and types (the reference
    // nodes keep theirs, which their walks keep exact), and the guards and
    // values of the conditionals that the steps leave out forget whatever a
    // calculation stored in them.
    void ResetNodes() const;

    std::vector<TStep> FSteps;
    // The conditionals and the "and" and "or" operators the steps hold (they
    // keep which of their operands the tree checked).
    std::vector<TExpressionNode*> FCheckedNodes;
    bool FTypeFixed = false;
    mutable bool FStale = false;
};

// Rounding modes of the evaluator.
enum : uint8_t { rmNone = 0, rmRound = 1, rmRoundUp = 2, rmRoundDown = 3 };

// Carries the tree expressions are evaluated in, the log, the rounding mode and
// the number of decimals. Not owned: the tree and the log.
class TkelExpressionEvaluator : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelExpressionEvaluator)
public:
    explicit TkelExpressionEvaluator(TkelLog* Log = nullptr);

    // Evaluates Expression in the tree: its rounded value (Booleans 1.0 or 0.0).
    double Evaluate(TkelExpression* Expression);
    TExpressionType GetResultType(TkelExpression* Expression);

    TkelExpression* CurrentExpression() const { return FCurrentExpression; }
    // The location of the current expression's current state (its name without
    // a state, empty without an expression): what messages name.
    std::string CurrentLocation() const;
    TkelTreeItem* GetTree() const { return FTree; }
    void SetTree(TkelTreeItem* Tree) { FTree = Tree; }
    TkelLog* GetLog() const { return FLog; }
    void SetLog(TkelLog* Log) { FLog = Log; }
    uint8_t GetRoundingMode() const { return FRoundingMode; }
    void SetRoundingMode(uint8_t Mode) { FRoundingMode = Mode; }
    int32_t GetDecimals() const { return FDecimals; }
    // Also the precision of the evaluation messages.
    void SetDecimals(int32_t N);

private:
    TkelExpression* FCurrentExpression = nullptr;
    TkelTreeItem* FTree = nullptr;
    TkelLog* FLog;
    uint8_t FRoundingMode = rmNone;
    int32_t FDecimals = 2;
};

// A dependency link as the ordered views (TkelExpressionState::Dependants,
// Dependencies) show it: the referenced (or referring) state, named by its
// location. The states keep their links as plain values; these items are made
// only for a view. Items are ordered by location and, for two states at one
// location, by state.
class TkelExpressionReferenceItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelExpressionReferenceItem)
public:
    explicit TkelExpressionReferenceItem(TkelExpressionState* State);

    std::string GetName() override { return FName; }
    TkelCompare CompareTo(rtl::TObject* Obj) override;
    TkelExpression* GetExpression() const { return FExpression; }
    void SetExpression(TkelExpression* Value) { FExpression = Value; }
    TkelExpressionState* GetState() const { return FState; }

private:
    TkelExpression* FExpression = nullptr;
    std::string FName;
    TkelExpressionState* FState = nullptr;
};

class TkelExpression : public TkelNameOrderedItem,
                       public virtual IkelCustomSerializable,
                       public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TkelExpression)
public:
    TkelExpression(const std::string& Name, const std::string& Text);
    explicit TkelExpression(rtl::BareTag);
    ~TkelExpression() override;

    static std::string TemporaryItemName() { return "___temporary_tree_item"; }
    // Text made into a name the language accepts: "__no_name" for nothing, a
    // leading "_" for keywords, the temporary item name and a leading digit,
    // other characters left out.
    static std::string MakeValidName(const std::string& Text);

    std::string GetName() override { return FName; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    const std::string& ExpressionText() const { return FExpressionText; }
    void SetExpressionText(const std::string& Value);

    // The state for Tree becomes current (made when there is none).
    void SetTree(TkelTreeItem* Tree)
    {
        if (!FCurrentState || !CurrentIn(Tree))
            MakeCurrent(Tree);
    }
    // The state for Tree, or nil.
    TkelExpressionState* GetState(TkelTreeItem* Tree) const
    {
        return FCurrentState && CurrentIn(Tree) ? FCurrentState : FindState(Tree);
    }
    TkelExpressionState* CurrentState() const { return FCurrentState; }
    double Evaluate(TkelExpressionEvaluator* Evaluator);
    TExpressionType GetResultType(TkelExpressionEvaluator* Evaluator);
    // Drops the state for Tree after invalidating what refers to it; false when
    // there is none. The expression has no current state afterwards when that
    // state was current.
    bool RemoveState(TkelTreeItem* Tree);
    int32_t StateCount() const;
    // Drops the state for Tree, which is being freed, without telling anyone.
    void DropState(TkelTreeItem* Tree);

    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;
    void RelationalReadObject(TkelRelationalSerializationReader*) override {}
    void RelationalDefineObject(TkelRelationalSerializationWriter*) override {}
    void RelationalWriteObject(TkelRelationalSerializationWriter*) override {}

    void BeforeDestruction() override;

private:
    friend class TkelExpressionEvaluator;
    // Evaluate's work, inline in TkelExpressionEvaluator::Evaluate.
    double EvaluateNow(TkelExpressionEvaluator* Evaluator);
    void InvalidateStates();
    bool WriteShortNumber(const std::string& Value);
    void SetText(const std::string& Value);
    bool CurrentIn(const TkelTreeItem* Tree) const;
    void MakeCurrent(TkelTreeItem* Tree);
    TkelExpressionState* FindState(TkelTreeItem* Tree) const;
    // The state at Index, 0 to StateCount() - 1, in the order they were made.
    TkelExpressionState* StateAt(int32_t Index) const
    {
        return Index == 0 ? FFirstState : FMoreStates[static_cast<size_t>(Index) - 1];
    }
    // State leaves the list (the others keep their order), then the list's
    // reference on it goes.
    void TakeOut(TkelExpressionState* State);
    // Every state leaves the list, then each reference goes (all of them,
    // should one destruction raise: the first exception is passed on).
    void ReleaseStates();

    TkelExpressionState* FCurrentState = nullptr;
    // The states, one per tree, each held with one item reference: the first
    // in place (an expression mostly sits in one tree), the others after it.
    TkelExpressionState* FFirstState = nullptr;
    std::vector<TkelExpressionState*> FMoreStates;  // empty without a first
    std::string FExpressionText;
    std::string FName;
};

class TkelExpressionState : public TkelItem {
    RTL_DECLARE_CLASS(TkelExpressionState)
public:
    TkelExpressionState(TkelTreeItem* Tree, TkelExpression* Expression);
    ~TkelExpressionState() override;

    // Same tree and an expression of the same name.
    bool IsEqual(rtl::TObject* Obj) override;

    double Evaluate(TkelExpressionEvaluator* Evaluator);
    void Parse(TkelExpressionEvaluator* Evaluator);
    TExpressionType GetResultType(TkelExpressionEvaluator* Evaluator);

    // For the reference nodes of other states' parse trees: the value (or the
    // root's type) asked for from a calculation nested Deep; a deep request for
    // work not yet done is handed to the outermost evaluation's work list, so
    // that chains of references do not nest on the stack.
    double EvaluateReferenced(TkelExpressionEvaluator* Evaluator, bool Deep);
    // EvaluateReferenced outside an evaluation's work list (a flat form run at
    // the top); inline in kelExpressionParseTree.h.
    inline double EvaluateReferencedAtTop(TkelExpressionEvaluator* Evaluator);
    TExpressionType ReferencedType(bool Deep);
    // The root's type is being calculated by a suspended evaluation further out.
    bool TypePending() const { return FTypePending; }

    // Each links the two states both ways (nil: nothing).
    void AddDependency(TkelExpressionState* State);
    void AddDependant(TkelExpressionState* State);
    // Links this state and Target both ways and records Node (a reference node
    // of this state's parse tree) as one that reads Target.
    void AddReference(TkelExpressionState* Target, TExpressionNode* Node);
    // The link with that location is dropped both ways, and the state that
    // depended (this one, or the dependant) is invalidated: it parses again.
    void RemoveDependency(const std::string& Location);
    void RemoveDependant(const std::string& Location);

    void InvalidateParse();
    // The expression's text became the plain number Number: a parse tree that
    // is one number takes it and invalidates only values (the number node
    // takes the new text when the tree is next shown, see Root); any other
    // state is invalidated as for a new text.
    void TakeNumber(double Number);
    // This state's parse tree forgets its values and types, and, transitively,
    // every state that refers to it becomes dirty with the paths of its parse
    // tree that read the changed state reset (the rest keeps its values).
    void InvalidateValues();
    void Invalidate();

    // Unlinks the state from everything it depends on and everything that
    // depends on it; the dependants parse again at their next evaluation
    // (dependants that go with it, when their tree is freed, are only unlinked).
    void BeforeDestruction() override;
    // The state goes with its tree: no need to invalidate it.
    void SetDropping() { FDropping = true; }
    // Before the states of a tree that is freed go: unlinks this one from the
    // states that stay (which are invalidated as when it is destroyed) and
    // drops its links to the states that go as well, all at once.
    void Detach();

    TkelTreeItem* GetTree() const { return FTree; }
    TkelExpression* GetExpression() const { return FExpression; }
    const std::string& Location() const { return FLocation; }
    void SetLocation(const std::string& Value) { FLocation = Value; }
    // The parse tree; a number node that took a new number has its text.
    TExpressionNode* Root() const
    {
        if (FNumberTextDue)
            WriteNumberText();
        return FRoot;
    }
    double Value() const { return FValue; }
    bool NeedsParse() const { return FNeedsParse; }
    // The state calculates from its flat form (values without type checks).
    bool HasFlatForm() const { return !FFlat.Empty(); }
    // Dirty, or a number this state reads took another number that it has not
    // yet been told of (see CatchUp).
    bool Dirty() const;
    // The links in order (by location, then by state): a set made when asked
    // for and kept until the links change.
    TkelNameOrderedSet* Dependants();
    TkelNameOrderedSet* Dependencies();
    // The states that refer to this one, in no order.
    std::vector<TkelExpressionState*> DependantStates() const;
    uint8_t RoundingUsed() const { return FRoundingUsed; }
    int32_t DecimalsUsed() const { return FDecimalsUsed; }
    // Settings other than those used make the state forget what its parse
    // tree holds (values and types) and calculate again.
    void SetSettingsUsed(uint8_t Rounding, int32_t Decimals);
    // SetSettingsUsed with the evaluator's settings.
    void TakeSettings(const TkelExpressionEvaluator* Evaluator);

private:
    bool SettingsDiffer(const TkelExpressionEvaluator* Evaluator) const
    {
        return FDecimalsUsed != Evaluator->GetDecimals() || FRoundingUsed != Evaluator->GetRoundingMode();
    }
    // KeepType: this state's type cannot have changed (a number took a number).
    template <bool KeepType>
    void InvalidateValues();
    // The root number node that a number written over a number takes in
    // place (the tree is one number, parsed, not in parentheses, reading no
    // other state), or nil; kept in FNumberRoot from the parse on.
    TNumberNode* NumberRoot() const;
    TNumberNode* ComputedNumberRoot() const;
    // TakeNumber without a walk when only leaves read this state: the root
    // number node that takes it, or nil (inline in kelExpression.cpp, for
    // TkelExpression).
    TNumberNode* TakesNumberAtOnce() const;
    void TakeNumberAtOnce(TNumberNode* Node, double Number);
    // This state's value changed without its readers told: the change is stamped.
    void Stamp();
    template <bool KeepType>
    [[gnu::noinline]] void TellDependants();
    // The walk beyond the direct dependants of this state (InvalidateValues).
    void InvalidateFurther(uint32_t Pass, uint32_t KeepTypesPass);
    // Evaluation would compute (or parse) rather than answer the cache.
    bool NeedsWork(const TkelExpressionEvaluator* Evaluator) const
    {
        return FNeedsParse || FDirty || !FRoot || FParseEvaluator != Evaluator || SettingsDiffer(Evaluator);
    }
    // Parsed with Evaluator and its settings, with a flat form: EvaluateFlat
    // answers as EvaluateHere would.
    bool FlatReady(const TkelExpressionEvaluator* Evaluator) const
    {
        return !FFlat.Empty() && !FNeedsParse && FRoot && FParseEvaluator == Evaluator && !SettingsDiffer(Evaluator);
    }
    void ComputeValue(TkelExpressionEvaluator* Evaluator);
    // The root's value into FValue (by the flat form when Flat); a reference
    // that no longer resolves makes the state parse again.
    void CalculateRoot(bool Flat);
    double EvaluateHere(TkelExpressionEvaluator* Evaluator);
    double EvaluateFlat(TkelExpressionEvaluator* Evaluator);
    // Evaluate's work, inline in TkelExpression::Evaluate.
    double EvaluateTop(TkelExpressionEvaluator* Evaluator);
    friend class TkelExpression;
    class TEvaluating;
    double Answer(TkelExpressionEvaluator* Evaluator, int32_t Code);
    // The answer of EvaluateHere where it can be told without calculating
    // (no log; a value held, or a parse tree that is one number); false else.
    // Inline in kelExpressionParseTree.h (it reads the number node).
    inline bool QuickAnswer(TkelExpressionEvaluator* Evaluator, double& Value);
    // The value rounded as Mode and Decimals say (inline in kelExpressionParseTree.h).
    inline double Rounded(int32_t Decimals, uint8_t Mode);
    // EvaluateReferenced within an evaluation's work list (out of line: a flat
    // form run at the top asks its references without one).
    [[gnu::noinline]] double EvaluateReferencedIn(TEvaluationSession* Session, TkelExpressionEvaluator* Evaluator,
                                                  bool Deep);
    // Cold parts of EvaluateHere, kept out of its frame.
    [[noreturn, gnu::cold, gnu::noinline]] void RaiseCircular(TkelExpressionEvaluator* Evaluator);
    [[gnu::noinline]] void LogAnswer(TkelExpressionEvaluator* Evaluator, int32_t Code, double Result);
    [[gnu::cold, gnu::noinline]] void ReportOperandType(TkelExpressionEvaluator* Evaluator,
                                                        const EInvalidOperandType& Error);
    TExpressionType ResultTypeHere(TkelExpressionEvaluator* Evaluator);
    // The outermost evaluation (Type: of the result type), with the work list.
    double Drive(TkelExpressionEvaluator* Evaluator, bool Type);
    friend class TEvaluationSession;
    void FreeRoot();
    // The links back from the states this one reads drop their lists of this
    // state's reference nodes (the nodes are going).
    void ForgetReferenceNodes();
    // The root number node takes the expression's text (TakeNumber leaves it
    // until the tree is shown: only the evaluation reads a number written over
    // a number, again and again).
    void WriteNumberText() const;
    // The flat form goes (a type may change); a later calculation makes it
    // anew. The values it leaves in the parse tree are forgotten: the tree
    // calculates them itself again.
    void DropFlat()
    {
        FFlat.Forget();
        FFlatStage = 0;
    }
    // The flat form is made from the calculated tree (see FFlat).
    void BuildFlat() { FFlat.Build(FRoot); }
    // A run of the flat form found a conditional picking another value and the
    // tree calculated from there: the steps go, and the values the tree holds
    // are its own (a later calculation makes a form anew).
    void DropStaleFlat()
    {
        FFlat.Clear();
        FFlatStage = 0;
    }
    // A state nobody reads (a leaf) is not told at once of a number written
    // over a number it reads: it catches up when it next calculates, when it
    // gains a dependant, or when it is asked whether it is dirty. A value read
    // by many expressions is then written in constant time. Those that have
    // dependants of their own are told at once, so that theirs learn of it.
    bool IsLeaf() const { return FDependants.Items.empty(); }
    // The dependant links that name this state take its IsLeaf answer (called
    // wherever the answer may change; a leaf catches up before it stops being one).
    void PublishLeaf();
    // What the states this one reads wrote since it last caught up (numbers
    // over numbers that it was not told of): its reference nodes that read
    // them forget what they need to, and it becomes dirty. (Inline in
    // kelExpression.cpp, with the count of such writes.)
    void CatchUp();
    // The same without the look at IsLeaf (for a leaf that is gaining its
    // first dependant); a look at the stamps first, most leaves having nothing
    // to catch up with.
    void CatchUpAsLeaf();
    // CatchUp for a state about to run its flat form (read again because a
    // number changed): no look at the stamps before the call.
    void CatchUpBeforeRun();
    // The catching up itself, with the count Now; CatchUpTree for a state
    // without a flat form.
    void CatchUpNow(uint64_t Now);
    [[gnu::noinline]] void CatchUpTree(uint64_t Since);
    template <class Fn>
    void ForEachMissed(uint64_t Since, Fn&& Take) const;
    // A state this one reads took a number over a number after Since.
    bool MissedNumbers(uint64_t Since) const;
    // The reference nodes References read a state that changed: with a flat
    // form that keeps types they alone forget their values (the form computes
    // the rest anew), else their paths up to the root are reset.
    void ForgetReferences(const TExpressionNodeList& References, uint32_t Pass, uint32_t KeepTypesPass);
    // A link, held by value in its state's list: the state at the other end.
    // A link knows its state by address under the same guarantee a parse
    // tree's reference does: links are made in pairs, and a state that goes
    // (or whose tree goes) takes its partners out of the other states' lists
    // first, so no list keeps a link to a state that is gone.
    static constexpr size_t NoSlot = SIZE_MAX;
    static constexpr uint32_t NoMirror = UINT32_MAX;
    struct TLink {
        explicit TLink(TkelExpressionState* State) : State(State) {}
        TkelExpressionState* State;
        // Links are made in pairs (a dependency and the dependant link back):
        // where the partner stands in the other state's list, or NoMirror.
        uint32_t Mirror = NoMirror;
        // (Dependant links) the dependant's IsLeaf answer, which it keeps here;
        // in the room the link has beside the mirror.
        bool Leaf = false;
    };
    // A dependant link also lists the reference nodes of the dependant's parse
    // tree that read this state, so that a change here resets just their paths
    // without a look into the dependant's own links. The dependant clears them
    // (through its dependency link's partner) when its parse tree goes.
    struct TDependantLink : TLink {
        using TLink::TLink;
        TExpressionNodeList References;
    };
    // The links of one direction, in no order, each found by its slot; the
    // ordered set is made only when asked for. The dependant link of a pair is
    // found from its dependency link (its mirror), so that a value many
    // expressions use needs no index of its dependants. A dependency list with
    // many links has an index by state, so that linking does not scan it.
    template <class Item>
    struct TLinks {
        explicit TLinks(TkelExpressionState* Owner) : Owner(Owner) {}
        TLinks(const TLinks&) = delete;
        TLinks& operator=(const TLinks&) = delete;
        ~TLinks();

        static constexpr bool Dependencies = std::is_same_v<Item, TLink>;
        TkelExpressionState* const Owner;  // the state this list is a member of
        std::vector<Item> Items;
        std::unique_ptr<std::unordered_map<const TkelExpressionState*, size_t>> ByState;
        TkelNameOrderedSet* View = nullptr;
        size_t Lone = 0;  // links without a partner
        size_t Branching = 0;  // (dependant lists) links not marked as leaves

        // The slot of the link to State, or NoSlot.
        size_t Find(const TkelExpressionState* State) const;
        bool Has(const TkelExpressionState* State) const { return Find(State) != NoSlot; }
        // The ordered set goes (it no longer shows the links).
        void Changed();
    };
    using TDependantLinks = TLinks<TDependantLink>;
    using TDependencyLinks = TLinks<TLink>;
    // The list of the state at the other end of Links' link at Slot that holds its partner.
    static TDependencyLinks& OtherSide(const TDependantLinks& Links, size_t Slot);
    static TDependantLinks& OtherSide(const TDependencyLinks& Links, size_t Slot);
    // (The operations below are defined and used in kelExpression.cpp only.)
    // The slot of the partner of Links' link at Slot in the other list, or NoSlot.
    template <class Item>
    static size_t Partner(const TLinks<Item>& Links, size_t Slot);
    // A new link to State at the end of Links, without a partner: its slot.
    template <class Item>
    static size_t Append(TLinks<Item>& Links, TkelExpressionState* State);
    static void Pair(TDependantLinks& A, size_t InA, TDependencyLinks& B, size_t InB);
    // The leaf mark of A's link at Slot, counted in A's Branching.
    static void MarkLeaf(TDependantLinks& Links, size_t Slot, bool Leaf);
    // The link at Slot goes; its partner stays without one.
    template <class Item>
    static void RemoveAt(TLinks<Item>& Links, size_t Slot);
    // The partner of Links' link at Slot goes from the other state's list.
    template <class Item>
    static void DropPartner(TLinks<Item>& Links, size_t Slot);
    // The state at the other end of Links' link at Slot has the link back.
    template <class Item>
    static bool HasPartner(const TLinks<Item>& Links, size_t Slot);
    template <class Item>
    static void Clear(TLinks<Item>& Links);
    template <class Item>
    static TkelNameOrderedSet* OrderedView(TLinks<Item>& Links);
    // The slot of the link to State, made when there is none.
    template <class Item>
    static size_t Link(TLinks<Item>& Links, TkelExpressionState* State);
    // This state depends on Target: the pair of links, made where missing;
    // the slot of the dependency link.
    size_t LinkTo(TkelExpressionState* Target);
    template <class Item>
    static void Unlink(TLinks<Item>& Links, const TkelExpressionState* State);
    // The slot of the first link at that location, or NoSlot.
    template <class Item>
    static size_t LinkAt(const TLinks<Item>& Links, const std::string& Location);
    // The states at the other end of the links.
    template <class Item>
    static std::vector<TkelExpressionState*> StatesOf(const TLinks<Item>& Links);

    double FValue = 0;
    TkelTreeItem* FTree;
    TkelExpression* FExpression;
    bool FEvaluating = false;
    bool FNeedsParse = true;
    bool FInvalidating = false;
    bool FDirty = true;
    bool FValuePending = false;  // suspended on the work list (value)
    bool FTypePending = false;   // suspended on the work list (root type)
    bool FDropping = false;
    bool FResetsTypes = false;  // (InvalidateFurther) passes a change on with types reset
    mutable bool FNumberTextDue = false;  // the root number node's text is older than its number
    // A number written over a number is stamped with the count of such writes
    // so far (in the process); a state catches up with the writes stamped
    // after its last look.
    uint64_t FChangedAt = 0;  // the stamp of this state's last number over a number
    uint64_t FSyncedAt = 0;   // the count when this state last caught up
    std::string FLocation;
    TExpressionNode* FRoot = nullptr;
    TNumberNode* FNumberRoot = nullptr;  // see NumberRoot
    TDependantLinks FDependants;
    TDependencyLinks FDependencies;
    uint8_t FRoundingUsed = 0;
    int32_t FDecimalsUsed = 2;
    // The last rounded answer (Rounded), the bits of the value and the
    // settings it was made from.
    uint8_t FRoundedMode = rmNone;
    int32_t FRoundedDecimals = 0;
    uint64_t FRoundedFrom = 0;
    double FRounded = 0;
    // The evaluator the parse tree was built with: its nodes keep it, so another
    // evaluator (the first may be gone) parses again before the nodes are used.
    TkelExpressionEvaluator* FParseEvaluator = nullptr;
    // The parse tree's flat form, made at the second calculation the tree did
    // itself (a tree calculated once, as most are, does not pay for it).
    TFlatForm FFlat;
    uint8_t FFlatStage = 0;  // calculations by the tree since the form went (up to 2)
};

// A named tree whose nodes carry expressions or nothing. Create it with rtl::New
// and release it with the item Free.
class TkelExpressionTree : public TkelTreeSet,
                           public virtual IkelCustomSerializable,
                           public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TkelExpressionTree)
public:
    explicit TkelExpressionTree(const std::string& Name, TkelExpression* Expression = nullptr);
    explicit TkelExpressionTree(rtl::BareTag Tag) : TkelTreeSet(Tag) {}

    void AfterConstruction() override;

    // A new expression below the root; false (the expression discarded) when a
    // child of that name exists.
    bool AddExpression(const std::string& Name, const std::string& Text);
    bool AddExpressionItem(TkelExpression* Expression);
    bool AddExpressionByLocation(const std::string& Location, const std::string& Name, const std::string& Text);
    // With an expression: a new one of the same name and text at Location;
    // without: an empty node called Name.
    using TkelTreeItem::AddItemByLocation;
    bool AddItemByLocation(const std::string& Location, const std::string& Name, TkelExpression* Expression);

    // Drops the states this tree gave the subtree's expressions, then the node.
    bool RemoveSubTree(TkelTreeItem* Node);
    bool RemoveByPath(const std::string& Path) override;
    bool RemoveByLocation(const std::string& Location) override;
    // Copies Item's expressions (new expressions of the same names and texts)
    // and empty nodes; stops at the first duplicate, which raises
    // EDuplicateTreeItem unless NoException (false then).
    bool Insert(TkelTreeItem* Item, bool IncludeItem, bool NoException) override;
    bool InsertByPath(const std::string& Path, TkelTreeItem* Item, bool IncludeItem, bool NoException) override;
    bool InsertByLocation(const std::string& Location, TkelTreeItem* Item, bool IncludeItem,
                          bool NoException) override;

    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;
    void RelationalReadObject(TkelRelationalSerializationReader*) override {}
    void RelationalDefineObject(TkelRelationalSerializationWriter*) override {}
    void RelationalWriteObject(TkelRelationalSerializationWriter*) override {}

    // The expressions' states in this tree go first, without invalidating one
    // another (freeing a tree is linear in its size).
    void BeforeDestruction() override;

private:
    // Attaches Expression and sets its state's location.
    void Place(TkelExpression* Expression, const std::string& Location);

    TkelExpression* FInitialExpression = nullptr;
};

inline bool TkelExpression::CurrentIn(const TkelTreeItem* Tree) const
{
    return FCurrentState->GetTree() == Tree;
}
