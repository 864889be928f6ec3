#include "kelExpression.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "kelExpressionMessages.h"
#include "kelExpressionParseTree.h"
#include "kelExpressionParser.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

RTL_IMPLEMENT_CLASS(ECircularReference, EkelExpressionException)
RTL_IMPLEMENT_CLASS(EInvalidExpression, EkelExpressionException)
RTL_IMPLEMENT_CLASS(EInvalidExpressionReference, EkelExpressionException)
RTL_IMPLEMENT_CLASS(TkelExpressionEvaluator, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelExpressionReferenceItem, TkelNameOrderedItem,
    .Property("Expression", &TkelExpressionReferenceItem::GetExpression, &TkelExpressionReferenceItem::SetExpression))
RTL_IMPLEMENT_CLASS(TkelExpression, TkelNameOrderedItem,
    .Property("ExpressionText", &TkelExpression::ExpressionText, &TkelExpression::SetExpressionText)
    .Property("Name", &TkelExpression::Name, &TkelExpression::SetName))
RTL_IMPLEMENT_CLASS(TkelExpressionState, TkelItem)
RTL_IMPLEMENT_CLASS(TkelExpressionTree, TkelTreeSet)

std::string ExpressionTypeName(TExpressionType Type)
{
    switch (Type) {
    case TBoolean: return "Boolean";
    case TDouble: return "double";
    case TReference: return "reference";
    case TUnknown: return "unkown";
    case TNil: return "nil";
    }
    return "unkown";
}

// ---------------------------------------------------------------- TkelExpressionEvaluator

TkelExpressionEvaluator::TkelExpressionEvaluator(TkelLog* Log) : FLog(Log) {}

double TkelExpressionEvaluator::Evaluate(TkelExpression* Expression)
{
    FCurrentExpression = Expression;
    double result = Expression->EvaluateNow(this);
    FCurrentExpression = nullptr;
    return result;
}

TExpressionType TkelExpressionEvaluator::GetResultType(TkelExpression* Expression)
{
    FCurrentExpression = Expression;
    TExpressionType result = Expression->GetResultType(this);
    FCurrentExpression = nullptr;
    return result;
}

std::string TkelExpressionEvaluator::CurrentLocation() const
{
    if (!FCurrentExpression)
        return {};
    if (TkelExpressionState* state = FCurrentExpression->CurrentState())
        return state->Location();
    return FCurrentExpression->Name();
}

void TkelExpressionEvaluator::SetDecimals(int32_t N)
{
    FDecimals = N;
    SetExpressionPrecision(N);
}

// ---------------------------------------------------------------- TkelExpressionReferenceItem

TkelExpressionReferenceItem::TkelExpressionReferenceItem(TkelExpressionState* State)
    : FExpression(State->GetExpression()), FName(State->Location()), FState(State)
{
}

TkelCompare TkelExpressionReferenceItem::CompareTo(rtl::TObject* Obj)
{
    TkelCompare byName = TkelNameOrderedItem::CompareTo(Obj);
    auto* other = dynamic_cast<TkelExpressionReferenceItem*>(Obj);
    if (byName != cmpEqual || !other || other->FState == FState)
        return byName;
    return std::less<const void*>()(FState, other->FState) ? cmpSmaller : cmpGreater;
}

// ---------------------------------------------------------------- TkelExpression

TkelExpression::TkelExpression(const std::string& Name, const std::string& Text) : FExpressionText(Text), FName(Name)
{
}

TkelExpression::TkelExpression(rtl::BareTag) {}

TkelExpression::~TkelExpression()
{
    // Normally BeforeDestruction has let the states go; an expression
    // destroyed without it (its creation failed) still does.
    if (FFirstState)
        ReleaseStates();
}

void TkelExpression::BeforeDestruction()
{
    TkelNameOrderedItem::BeforeDestruction();
    FCurrentState = nullptr;
    ReleaseStates();
}

void TkelExpression::ReleaseStates()
{
    // Out of the list first: a state's destruction may look for the states.
    TkelExpressionState* first = std::exchange(FFirstState, nullptr);
    std::vector<TkelExpressionState*> more = std::move(FMoreStates);
    FMoreStates.clear();
    std::exception_ptr failure;
    auto release = [&failure](TkelExpressionState* State) {
        try {
            State->_ItemRelease();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    if (first)
        release(first);
    for (TkelExpressionState* state : more)
        release(state);
    if (failure)
        std::rethrow_exception(failure);
}

void TkelExpression::TakeOut(TkelExpressionState* State)
{
    if (State == FFirstState) {
        if (FMoreStates.empty()) {
            FFirstState = nullptr;
        } else {
            FFirstState = FMoreStates.front();
            FMoreStates.erase(FMoreStates.begin());
        }
    } else {
        FMoreStates.erase(std::find(FMoreStates.begin(), FMoreStates.end(), State));
    }
    State->_ItemRelease();
}

std::string TkelExpression::MakeValidName(const std::string& Text)
{
    if (Text.empty())
        return "__no_name";
    if (ExpressionScanner()->IsKeyword(Text))
        return "_" + Text;
    const std::string temporary = TemporaryItemName();
    if (Text.size() >= temporary.size() && rtl::SameText(Text.substr(0, temporary.size()), temporary))
        return "_" + Text;
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::string name = Text;
    if (isDigit(name[0]))
        name = "_" + name;
    else if (!isLetter(name[0]))
        name.erase(0, 1);
    size_t i = 1;
    while (i < name.size()) {
        char c = name[i];
        if (isDigit(c) || isLetter(c))
            ++i;
        else
            name.erase(name.find(c), 1);  // its first occurrence, which is at i or before
    }
    return name;
}

void TkelExpression::SetName(const std::string& Value)
{
    if (Value == FName)
        return;
    FName = Value;
    InvalidateStates();
}

namespace {

bool Blank(char C)
{
    return C >= 1 && C <= 32;
}

// Where Text lies without the blanks around it.
void Unblanked(const std::string& Text, size_t& Begin, size_t& End)
{
    const char* text = Text.data();
    size_t begin = 0;
    size_t end = Text.size();
    // (Most texts have no blanks around them: one test for each end.)
    if (end > 0 && (Blank(text[0]) || Blank(text[end - 1]))) {
        while (begin < end && Blank(text[begin]))
            ++begin;
        while (end > begin && Blank(text[end - 1]))
            --end;
    }
    Begin = begin;
    End = end;
}

[[gnu::noinline, gnu::cold]] bool LongNumber(const std::string& Text, size_t Begin, size_t End, double& Value);

// Text[First, Last) as digits with at most one point that has digits on both
// sides: the digits as a whole number (it wraps beyond 19 digits) and the
// places after the point; false for anything else. *Last must not be a digit
// (the terminator or a blank): it ends the runs of digits.
[[gnu::always_inline]] inline bool ScanDigits(const char* First, const char* Last, uint64_t& Whole, size_t& Places)
{
    const char* at = First;
    uint64_t whole = 0;
    unsigned digit;
    while ((digit = static_cast<unsigned char>(*at) - unsigned('0')) < 10) {
        whole = whole * 10 + digit;
        ++at;
    }
    if (at == First)
        return false;  // empty, or no digit before the point
    size_t places = 0;
    if (at != Last) {
        if (digit != static_cast<unsigned>('.' - '0'))
            return false;
        const char* const first = at + 1;
        at = first;
        while ((digit = static_cast<unsigned char>(*at) - unsigned('0')) < 10) {
            whole = whole * 10 + digit;
            ++at;
        }
        places = static_cast<size_t>(at - first);
        if (at != Last || places == 0)
            return false;  // something after the digits, or no digit after the point
    }
    Whole = whole;
    Places = places;
    return true;
}

// Up to 15 digits the whole number stays below 10^15 < 2^53: it and the power
// of ten are exact doubles, so one division gives the correctly rounded value,
// the one the conversion reads.
double ExactValue(uint64_t Whole, size_t Places)
{
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return static_cast<double>(static_cast<int64_t>(Whole)) / powers[Places];
}

// The number a text that is one plain number ("12", " 162.50 ", blanks around
// it left out) writes, as the parser would read it; false for anything else
// (signs, exponents, several points, other characters) and for a number the
// conversion refuses. Up to 15 digits are converted here, longer ones (whose
// whole number may wrap) by the conversion.
bool PlainNumber(const std::string& Text, double& Value)
{
    const char* text = Text.data();
    size_t begin = 0;
    size_t end = 0;
    Unblanked(Text, begin, end);
    uint64_t whole = 0;
    size_t places = 0;
    if (!ScanDigits(text + begin, text + end, whole, places))
        return false;
    if (end - begin - (places > 0 ? 1 : 0) <= 15) {  // the digits (and the point, if any)
        Value = ExactValue(whole, places);
        return true;
    }
    return LongNumber(Text, begin, end, Value);
}

// Digits and one point, more than 15 digits: what the conversion reads.
bool LongNumber(const std::string& Text, size_t Begin, size_t End, double& Value)
{
    const char* text = Text.data();
    const size_t begin = Begin;
    const size_t end = End;
    auto [last, error] = std::from_chars(text + begin, text + end, Value);
    if (error == std::errc() && last == text + end)
        return true;
    char separator = rtl::FormatSettings.DecimalSeparator;
    rtl::FormatSettings.DecimalSeparator = '.';
    bool converted = rtl::TryStrToFloat(Text.substr(begin, end - begin), Value);
    rtl::FormatSettings.DecimalSeparator = separator;
    return converted;
}

// Short texts (how numbers are published) are compared and copied as 16-byte
// blocks, without a library call, where both strings have their own room for
// 15 characters and the terminator (a short string's own buffer in the usual
// layouts). Whether they do is asked of each string: no layout is assumed.
constexpr size_t kBlock = 16;

bool Short(const std::string& Text)
{
    return Text.size() < kBlock;
}

// Text has room for a whole block: its bytes may be read and written as one.
[[gnu::always_inline]] inline bool Blockwise(const std::string& Text)
{
    return Text.capacity() >= kBlock - 1;
}

// A and B hold the same N characters (N below 16; both hold a whole block).
[[gnu::always_inline]] inline bool SameShortText(const char* A, const char* B, size_t N)
{
    uint64_t a[2];
    uint64_t b[2];
    std::memcpy(a, A, kBlock);
    std::memcpy(b, B, kBlock);
    const uint64_t first = N >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * N)) - 1;
    const uint64_t second = N <= 8 ? 0 : (uint64_t(1) << (8 * (N - 8))) - 1;
    return (((a[0] ^ b[0]) & first) | ((a[1] ^ b[1]) & second)) == 0;
}

// Text := Value, Value short, both holding a whole block. Only the length
// changes through the string's own (inline) operations.
[[gnu::always_inline]] inline void CopyShortText(std::string& Text, const std::string& Value)
{
    const size_t n = Value.size();
    if (n < Text.size())
        Text.erase(n);
    while (Text.size() < n)
        Text.push_back('\0');  // within the room the caller saw
    std::memcpy(Text.data(), Value.data(), kBlock);
    Text.data()[n] = '\0';
}

}  // namespace

// The usual write, a short plain number over the number of this expression's
// only state, which only leaves read, done without a call; false, with nothing
// changed, for any other write (SetText does those).
[[gnu::always_inline]] inline bool TkelExpression::WriteShortNumber(const std::string& Value)
{
    TkelExpressionState* state = FCurrentState;
    if (!state || state != FFirstState || !FMoreStates.empty() || !Short(Value) || !Blockwise(Value) ||
        !Blockwise(FExpressionText))
        return false;
    const size_t n = Value.size();
    const char* text = Value.data();
    if (n == FExpressionText.size() && SameShortText(text, FExpressionText.data(), n))
        return true;
    uint64_t whole = 0;
    size_t places = 0;
    // (Blanks around the number, and an empty text, are not digits: the slow way.)
    if (!ScanDigits(text, text + n, whole, places))
        return false;
    TNumberNode* node = state->TakesNumberAtOnce();
    if (!node)
        return false;
    CopyShortText(FExpressionText, Value);
    state->TakeNumberAtOnce(node, ExactValue(whole, places));
    return true;
}

// A number written over a number (how the payroll publishes values) keeps the
// parse tree: its number node takes the new number, and what reads it forgets
// only what depends on it.
void TkelExpression::SetExpressionText(const std::string& Value)
{
    if (!WriteShortNumber(Value))
        SetText(Value);
}

void TkelExpression::SetText(const std::string& Value)
{
    if (Value == FExpressionText)
        return;
    if (Short(Value) && Blockwise(Value) && Blockwise(FExpressionText))
        CopyShortText(FExpressionText, Value);
    else
        FExpressionText = Value;
    double number = 0;
    if (!PlainNumber(Value, number)) {
        InvalidateStates();
        return;
    }
    for (int32_t i = 0; i < StateCount(); ++i)
        StateAt(i)->TakeNumber(number);
}

void TkelExpression::InvalidateStates()
{
    for (int32_t i = 0; i < StateCount(); ++i)
        StateAt(i)->Invalidate();
}

void TkelExpression::MakeCurrent(TkelTreeItem* Tree)
{
    FCurrentState = GetState(Tree);
    if (FCurrentState)
        return;
    if (FFirstState)
        FMoreStates.reserve(FMoreStates.size() + 1);  // may raise: before the state is made
    auto* state = rtl::New<TkelExpressionState>(Tree, this);
    state->_ItemAddRef();
    if (FFirstState)
        FMoreStates.push_back(state);
    else
        FFirstState = state;
    FCurrentState = state;
}

TkelExpressionState* TkelExpression::FindState(TkelTreeItem* Tree) const
{
    for (int32_t i = 0; i < StateCount(); ++i) {
        TkelExpressionState* state = StateAt(i);
        if (state->GetTree() == Tree)
            return state;
    }
    return nullptr;
}

double TkelExpression::Evaluate(TkelExpressionEvaluator* Evaluator)
{
    return EvaluateNow(Evaluator);
}

[[gnu::always_inline]] inline double TkelExpression::EvaluateNow(TkelExpressionEvaluator* Evaluator)
{
    SetTree(Evaluator->GetTree());
    return FCurrentState->EvaluateTop(Evaluator);
}

TExpressionType TkelExpression::GetResultType(TkelExpressionEvaluator* Evaluator)
{
    SetTree(Evaluator->GetTree());
    return FCurrentState->GetResultType(Evaluator);
}

bool TkelExpression::RemoveState(TkelTreeItem* Tree)
{
    TkelExpressionState* state = GetState(Tree);
    if (!state)
        return false;
    // Held while the walks run: each may change the other states' links.
    const std::vector<TkelExpressionState*> dependants = state->DependantStates();
    for (TkelExpressionState* dependant : dependants)
        if (dependant != state)
            dependant->InvalidateValues();
    if (FCurrentState == state)
        FCurrentState = nullptr;
    TakeOut(state);
    return true;
}

void TkelExpression::DropState(TkelTreeItem* Tree)
{
    TkelExpressionState* state = GetState(Tree);
    if (!state)
        return;
    state->SetDropping();
    if (FCurrentState == state)
        FCurrentState = nullptr;
    TakeOut(state);
}

int32_t TkelExpression::StateCount() const
{
    return FFirstState ? 1 + static_cast<int32_t>(FMoreStates.size()) : 0;
}

void TkelExpression::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
}

void TkelExpression::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
}

// ---------------------------------------------------------------- TkelExpressionState

namespace {

// Numbers written over numbers so far, the stamps of those writes. (Relaxed:
// trees are used by one thread at a time, as the walks' pass counter assumes.)
std::atomic<uint64_t> numberChanges{0};

}  // namespace

TkelExpressionState::TkelExpressionState(TkelTreeItem* Tree, TkelExpression* Expression)
    : FTree(Tree), FExpression(Expression), FLocation(Expression->Name()),
      FDependants(this), FDependencies(this)
{
    FSyncedAt = numberChanges.load(std::memory_order_relaxed);  // nothing to catch up with yet
}

TkelExpressionState::~TkelExpressionState()
{
    if (FRoot)
        FRoot->Free();
}

void TkelExpressionState::BeforeDestruction()
{
    TkelItem::BeforeDestruction();
    FreeRoot();
    // The links back to this state in the states it depends on go before
    // anyone is told, so that no call below finds this state again. (Taking
    // out a partner moves links of other states only: this state's lists stay
    // as they are until they are cleared.)
    for (size_t i = 0; i < FDependencies.Items.size(); ++i)
        if (FDependencies.Items[i].State != this)
            DropPartner(FDependencies, i);
    for (size_t i = 0; i < FDependants.Items.size(); ++i) {
        TkelExpressionState* state = FDependants.Items[i].State;
        if (state == this || !HasPartner(FDependants, i))
            continue;
        state->FreeRoot();  // its reference nodes point at this state's expression
        DropPartner(FDependants, i);
        if (!state->FDropping)
            state->Invalidate();
    }
    Clear(FDependencies);
    Clear(FDependants);
}

template <class Item>
bool TkelExpressionState::HasPartner(const TLinks<Item>& Links, size_t Slot)
{
    if (Partner(Links, Slot) != NoSlot)
        return true;
    return OtherSide(Links, Slot).Has(Links.Owner);
}

bool TkelExpressionState::IsEqual(rtl::TObject* Obj)
{
    auto* other = rtl::As<TkelExpressionState>(Obj);
    return other->FTree == FTree && other->FExpression->Name() == FExpression->Name();
}

void TkelExpressionState::FreeRoot()
{
    TExpressionNode* root = FRoot;
    if (!root)
        return;
    FRoot = nullptr;
    FNumberRoot = nullptr;
    FNumberTextDue = false;
    FParseEvaluator = nullptr;
    DropFlat();
    // The lists of this tree's reference nodes, kept in the links back. (A
    // state that goes with its tree leaves them: its links go right after, in
    // Detach, with no walk in between; reading the links back of a value that
    // many expressions read would only cost a cache miss each.)
    if (!FDropping)
        ForgetReferenceNodes();
    root->Free();
}

void TkelExpressionState::ForgetReferenceNodes()
{
    for (size_t i = 0; i < FDependencies.Items.size(); ++i)
        if (const size_t back = Partner(FDependencies, i); back != NoSlot)
            OtherSide(FDependencies, i).Items[back].References.clear();
}

namespace {

// Links up to this many are found by a scan; more get an index by state.
constexpr size_t kLinksIndexedFrom = 16;

}  // namespace

template <class Item>
TkelExpressionState::TLinks<Item>::~TLinks()
{
    if (View)
        View->Free();
}

template <class Item>
size_t TkelExpressionState::TLinks<Item>::Find(const TkelExpressionState* State) const
{
    if (ByState) {
        auto found = ByState->find(State);
        return found == ByState->end() ? NoSlot : found->second;
    }
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].State == State)
            return i;
    return NoSlot;
}

template <class Item>
void TkelExpressionState::TLinks<Item>::Changed()
{
    if (View) {
        TkelNameOrderedSet* view = View;
        View = nullptr;
        view->Free();
    }
}

template <class Item>
size_t TkelExpressionState::Append(TLinks<Item>& Links, TkelExpressionState* State)
{
    const size_t slot = Links.Items.size();
    if (slot >= NoMirror)
        throw std::length_error("TkelExpressionState: too many links");  // a mirror holds 32 bits
    // Dependency lists are searched by state; dependant lists are reached
    // through the partners.
    if (Links.ByState) {
        Links.ByState->emplace(State, slot);
    } else if (Links.Dependencies && slot + 1 >= kLinksIndexedFrom) {
        auto index = std::make_unique<std::unordered_map<const TkelExpressionState*, size_t>>();
        for (size_t i = 0; i < slot; ++i)
            index->emplace(Links.Items[i].State, i);
        index->emplace(State, slot);
        Links.ByState = std::move(index);
    }
    try {
        if (Links.Items.capacity() == 0)
            Links.Items.reserve(2);  // most expressions read one or two others
        Links.Items.emplace_back(State);
    } catch (...) {
        if (Links.ByState)
            Links.ByState->erase(State);
        throw;
    }
    ++Links.Lone;
    Links.Changed();
    if constexpr (!TLinks<Item>::Dependencies) {
        ++Links.Branching;  // told at once until the pair marks it
        if (slot == 0)
            Links.Owner->PublishLeaf();  // no longer without dependants
    }
    return slot;
}

template <class Item>
size_t TkelExpressionState::Link(TLinks<Item>& Links, TkelExpressionState* State)
{
    const size_t found = Links.Find(State);
    return found != NoSlot ? found : Append(Links, State);
}

TkelExpressionState::TDependencyLinks& TkelExpressionState::OtherSide(const TDependantLinks& Links, size_t Slot)
{
    return Links.Items[Slot].State->FDependencies;
}

TkelExpressionState::TDependantLinks& TkelExpressionState::OtherSide(const TDependencyLinks& Links, size_t Slot)
{
    return Links.Items[Slot].State->FDependants;
}

template <class Item>
size_t TkelExpressionState::Partner(const TLinks<Item>& Links, size_t Slot)
{
    const size_t mirror = Links.Items[Slot].Mirror;
    const auto& other = OtherSide(Links, Slot);
    if (mirror >= other.Items.size())
        return NoSlot;  // (NoMirror among them: a list holds fewer links)
    const TLink& partner = other.Items[mirror];
    return partner.State == Links.Owner && partner.Mirror == Slot ? mirror : NoSlot;
}

void TkelExpressionState::Pair(TDependantLinks& A, size_t InA, TDependencyLinks& B, size_t InB)
{
    if (A.Items[InA].Mirror == NoMirror)
        --A.Lone;
    if (B.Items[InB].Mirror == NoMirror)
        --B.Lone;
    A.Items[InA].Mirror = static_cast<uint32_t>(InB);
    B.Items[InB].Mirror = static_cast<uint32_t>(InA);
    MarkLeaf(A, InA, B.Owner->IsLeaf());
}

void TkelExpressionState::MarkLeaf(TDependantLinks& Links, size_t Slot, bool Leaf)
{
    bool& mark = Links.Items[Slot].Leaf;
    if (mark == Leaf)
        return;
    mark = Leaf;
    if (Leaf)
        --Links.Branching;
    else
        ++Links.Branching;
}

void TkelExpressionState::PublishLeaf()
{
    const bool leaf = IsLeaf();
    if (leaf)
        FSyncedAt = numberChanges.load(std::memory_order_relaxed);  // it was told of every write so far
    else
        CatchUpAsLeaf();  // from here on it is told at once
    for (size_t i = 0; i < FDependencies.Items.size(); ++i)
        if (const size_t back = Partner(FDependencies, i); back != NoSlot)
            MarkLeaf(OtherSide(FDependencies, i), back, leaf);
}

template <class Item>
void TkelExpressionState::RemoveAt(TLinks<Item>& Links, size_t Slot)
{
    if constexpr (!TLinks<Item>::Dependencies)
        if (!Links.Items[Slot].Leaf)
            --Links.Branching;
    if (Links.ByState)
        Links.ByState->erase(Links.Items[Slot].State);
    if (const size_t partner = Partner(Links, Slot); partner != NoSlot) {
        auto& other = OtherSide(Links, Slot);
        other.Items[partner].Mirror = NoMirror;
        ++other.Lone;
    } else if (Links.Items[Slot].Mirror == NoMirror) {
        --Links.Lone;
    }
    const size_t last = Links.Items.size() - 1;
    if (last != Slot) {
        // The last link moves into the slot: its partner follows it.
        const size_t partner = Partner(Links, last);
        Links.Items[Slot] = std::move(Links.Items[last]);
        if (Links.ByState)
            (*Links.ByState)[Links.Items[Slot].State] = Slot;
        if (partner != NoSlot)
            OtherSide(Links, Slot).Items[partner].Mirror = static_cast<uint32_t>(Slot);
    }
    Links.Items.pop_back();
    Links.Changed();
    if constexpr (!TLinks<Item>::Dependencies)
        if (Links.Items.empty())
            Links.Owner->PublishLeaf();
}

template <class Item>
void TkelExpressionState::DropPartner(TLinks<Item>& Links, size_t Slot)
{
    auto& other = OtherSide(Links, Slot);
    if (const size_t partner = Partner(Links, Slot); partner != NoSlot)
        RemoveAt(other, partner);
    else
        Unlink(other, Links.Owner);  // a link made alone: searched
}

template <class Item>
void TkelExpressionState::Clear(TLinks<Item>& Links)
{
    Links.Changed();
    std::vector<Item> items;
    items.swap(Links.Items);
    Links.ByState.reset();
    Links.Lone = 0;
    Links.Branching = 0;
    if constexpr (!TLinks<Item>::Dependencies)
        if (!items.empty())
            Links.Owner->PublishLeaf();
}

template <class Item>
void TkelExpressionState::Unlink(TLinks<Item>& Links, const TkelExpressionState* State)
{
    if (const size_t slot = Links.Find(State); slot != NoSlot)
        RemoveAt(Links, slot);
}

template <class Item>
TkelNameOrderedSet* TkelExpressionState::OrderedView(TLinks<Item>& Links)
{
    if (!Links.View) {
        auto* view = rtl::New<TkelNameOrderedSet>(0, 4, true);
        try {
            for (const TLink& link : Links.Items) {
                std::unique_ptr<TkelExpressionReferenceItem, void (*)(TkelExpressionReferenceItem*)> item(
                    rtl::New<TkelExpressionReferenceItem>(link.State), [](TkelExpressionReferenceItem* Made) { Made->Free(); });
                if (view->Add(item.get()))  // the set holds it from here
                    item.release();
            }
        } catch (...) {
            view->Free();
            throw;
        }
        Links.View = view;
    }
    return Links.View;
}

// The first link at that location in the links' order (by state among links of
// one location).
template <class Item>
size_t TkelExpressionState::LinkAt(const TLinks<Item>& Links, const std::string& Location)
{
    size_t first = NoSlot;
    for (size_t i = 0; i < Links.Items.size(); ++i)
        if (Links.Items[i].State->Location() == Location &&
            (first == NoSlot || std::less<const void*>()(Links.Items[i].State, Links.Items[first].State)))
            first = i;
    return first;
}

template <class Item>
std::vector<TkelExpressionState*> TkelExpressionState::StatesOf(const TLinks<Item>& Links)
{
    std::vector<TkelExpressionState*> states;
    states.reserve(Links.Items.size());
    for (const TLink& link : Links.Items)
        states.push_back(link.State);
    return states;
}

TkelNameOrderedSet* TkelExpressionState::Dependants()
{
    return OrderedView(FDependants);
}

TkelNameOrderedSet* TkelExpressionState::Dependencies()
{
    return OrderedView(FDependencies);
}

std::vector<TkelExpressionState*> TkelExpressionState::DependantStates() const
{
    return StatesOf(FDependants);
}

// Links made through the public calls are pairs as well: a state that goes
// then finds every link to it among its own and takes them out.
void TkelExpressionState::AddDependency(TkelExpressionState* State)
{
    if (State)
        LinkTo(State);
}

void TkelExpressionState::AddDependant(TkelExpressionState* State)
{
    if (State)
        State->LinkTo(this);
}

size_t TkelExpressionState::LinkTo(TkelExpressionState* Target)
{
    size_t forward = FDependencies.Find(Target);
    size_t back = forward != NoSlot ? Partner(FDependencies, forward) : NoSlot;
    if (back == NoSlot) {
        // Without a link made alone among Target's dependants, a missing
        // dependency means a missing dependant link too: no search among them.
        back = forward == NoSlot && Target->FDependants.Lone == 0 ? Append(Target->FDependants, this)
                                                                  : Link(Target->FDependants, this);
        if (forward == NoSlot) {
            forward = Append(FDependencies, Target);
            FNumberRoot = nullptr;  // it reads another state now
        }
        if (Partner(Target->FDependants, back) == NoSlot)
            Pair(Target->FDependants, back, FDependencies, forward);
    }
    return forward;
}

void TkelExpressionState::AddReference(TkelExpressionState* Target, TExpressionNode* Node)
{
    const size_t forward = LinkTo(Target);
    // (LinkTo leaves the pair made: the mirror is the dependant link.)
    Target->FDependants.Items[FDependencies.Items[forward].Mirror].References.push_back(Node);
}

void TkelExpressionState::RemoveDependency(const std::string& Location)
{
    const size_t slot = LinkAt(FDependencies, Location);
    if (slot == NoSlot)
        return;
    DropPartner(FDependencies, slot);  // moves links of the other state only
    RemoveAt(FDependencies, slot);
    Invalidate();
}

void TkelExpressionState::RemoveDependant(const std::string& Location)
{
    const size_t slot = LinkAt(FDependants, Location);
    if (slot == NoSlot)
        return;
    TkelExpressionState* dependant = FDependants.Items[slot].State;
    DropPartner(FDependants, slot);
    RemoveAt(FDependants, slot);
    // Its parse tree may read this state: it parses again (and links again
    // where its text still reads this one).
    dependant->Invalidate();
}

void TkelExpressionState::InvalidateParse()
{
    FNeedsParse = true;
    FreeRoot();
}

// Walks the dependants with a work list instead of recursing, so that a long
// chain of references cannot exhaust the stack; the invalidating flag marks the
// states already met (it also stops cycles). In each dependant only the paths
// from the reference nodes that read a changed state up to the root are reset:
// what the rest of its parse tree computed stays valid.
namespace {

// Invalidations so far: each marks the nodes its walks meet with its own pass.
uint32_t passes = 0;

}  // namespace

[[gnu::always_inline]] inline void TkelExpressionState::CatchUp()
{
    if (IsLeaf())  // (a state with dependants is told at once)
        CatchUpAsLeaf();
}

// CatchUp for a state about to run its flat form: such a state is read again
// with new numbers, so the look at the stamps is left to the call.
[[gnu::always_inline]] inline void TkelExpressionState::CatchUpBeforeRun()
{
    if (!IsLeaf())
        return;
    const uint64_t now = numberChanges.load(std::memory_order_relaxed);
    if (FSyncedAt != now)
        CatchUpNow(now);
}

[[gnu::always_inline]] inline void TkelExpressionState::CatchUpAsLeaf()
{
    const uint64_t now = numberChanges.load(std::memory_order_relaxed);
    if (FSyncedAt == now)
        return;
    // (Most leaves read nothing that changed: a look at the stamps before the call.)
    for (const TLink& link : FDependencies.Items)
        if (link.State->FChangedAt > FSyncedAt) {
            CatchUpNow(now);
            return;
        }
    FSyncedAt = now;
}

// The reference nodes that read a state stamped after Since, link by link.
template <class Fn>
[[gnu::always_inline]] inline void TkelExpressionState::ForEachMissed(uint64_t Since, Fn&& Take) const
{
    // (Taking them changes no links.)
    const TLink* const links = FDependencies.Items.data();
    const size_t count = FDependencies.Items.size();
    for (size_t i = 0; i < count; ++i) {
        const TkelExpressionState* target = links[i].State;
        if (target->FChangedAt <= Since)
            continue;
        // A link whose partner is not marked as a leaf's was told at once (or
        // was made alone: the writer would not reach this state either).
        if (const size_t back = Partner(FDependencies, i); back != NoSlot && target->FDependants.Items[back].Leaf)
            Take(target->FDependants.Items[back].References);
    }
}

// What the writer's walk does for a dependant it tells at once. A state with a
// flat form (the usual reader of numbers) has those reference nodes forget
// their values, in a loop that calls nothing; one without has their paths
// reset (ForgetReferences).
void TkelExpressionState::CatchUpNow(uint64_t Now)
{
    const uint64_t since = FSyncedAt;
    FSyncedAt = Now;
    if (FFlat.Empty()) {
        CatchUpTree(since);
        return;
    }
    ForEachMissed(since, [this](const TExpressionNodeList& References) {
        for (TExpressionNode* node : References)
            node->ForgetValue();
        FDirty = true;
    });
}

void TkelExpressionState::CatchUpTree(uint64_t Since)
{
    uint32_t pass = 0;
    ForEachMissed(Since, [this, &pass](const TExpressionNodeList& References) {
        if (pass == 0) {
            pass = ++passes;
            ++passes;
        }
        ForgetReferences(References, pass, pass + 1);
        FDirty = true;
    });
}

[[gnu::always_inline]] inline void TkelExpressionState::Stamp()
{
    const uint64_t stamp = numberChanges.load(std::memory_order_relaxed) + 1;
    numberChanges.store(stamp, std::memory_order_relaxed);
    FChangedAt = stamp;
}

bool TkelExpressionState::MissedNumbers(uint64_t Since) const
{
    bool missed = false;
    ForEachMissed(Since, [&missed](const TExpressionNodeList&) { missed = true; });
    return missed;
}

bool TkelExpressionState::Dirty() const
{
    return FDirty ||
           (IsLeaf() && FSyncedAt != numberChanges.load(std::memory_order_relaxed) && MissedNumbers(FSyncedAt));
}

void TkelExpressionState::InvalidateValues()
{
    InvalidateValues<false>();
}

// (One copy for a number written over a number, KeepType, which skips what
// only the general case needs.)
template <bool KeepType>
[[gnu::always_inline]] inline void TkelExpressionState::InvalidateValues()
{
    if (FInvalidating)
        return;
    FDirty = true;
    if (FRoot && KeepType) {
        FRoot->ResetValues();
    } else if (FRoot) {
        FRoot->Reset();
        DropFlat();
    }
    if (KeepType) {
        // The dependants that are leaves catch up later (the most frequent
        // case: a value read by expressions nobody reads).
        Stamp();
        assert(FDependants.Branching == static_cast<size_t>(std::count_if(
                                            FDependants.Items.begin(), FDependants.Items.end(),
                                            [](const TDependantLink& Link) { return !Link.Leaf; })));
        if (FDependants.Branching == 0)
            return;
    }
    TellDependants<KeepType>();
}

// The walk of InvalidateValues (out of line: a number written over a number
// that only leaves read calls nothing).
template <bool KeepType>
void TkelExpressionState::TellDependants()
{
    const uint32_t pass = ++passes;
    const uint32_t keepTypesPass = KeepType ? ++passes : 0;
    FInvalidating = true;
    // The direct dependants first; most have no dependants of their own (a
    // value read by a few expressions), and then the walk ends here.
    // (A dependant that is being invalidated already is left out by the walk
    // further on, so it is not looked at here.)
    bool further = false;
    for (const TDependantLink& link : FDependants.Items) {
        TkelExpressionState* dependant = link.State;
        const TExpressionNodeList& readers = link.References;
        assert(!link.Leaf || dependant->IsLeaf());
        if (KeepType && link.Leaf)
            continue;
        if (keepTypesPass && !dependant->FFlat.Empty()) {
            // What ForgetReferences does for a reader with a flat form.
            for (TExpressionNode* node : readers)
                node->ForgetValue();
        } else if (keepTypesPass && (dependant->FDirty || dependant->FFlatStage >= 2)) {
            // What ForgetReferences does for a reader that makes no flat form
            // now (one that is dirty, or that had its chance).
            for (TExpressionNode* node : readers)
                node->InvalidatePath(pass, keepTypesPass);
        } else {
            dependant->ForgetReferences(readers, pass, keepTypesPass);
        }
        dependant->FDirty = true;
        further |= !dependant->FDependants.Items.empty();
    }
    if (further)
        InvalidateFurther(pass, keepTypesPass);
    FInvalidating = false;
}

// The dependants of the direct dependants and onwards, with a work list
// instead of recursion. With KeepTypesPass (a number written over a number),
// a state passes the change on keeping types where its own root type cannot
// have changed: its flat form says that type does not follow values, and no
// state it reads in this walk passes types on reset. Every other reference
// beyond the first step resets types.
void TkelExpressionState::InvalidateFurther(uint32_t Pass, uint32_t KeepTypesPass)
{
    // Kept between calls (a walk never starts another one), so that a change
    // allocates nothing. A dependant that has no dependants of its own is done
    // with when its references are reset: only the others go on the work list.
    thread_local std::vector<TkelExpressionState*> pendingKept;
    thread_local std::vector<TkelExpressionState*> metKept;
    std::vector<TkelExpressionState*>& pending = pendingKept;
    std::vector<TkelExpressionState*>& met = metKept;
    pending.clear();
    met.clear();
    auto schedule = [&pending](TkelExpressionState* Of) {
        for (const TLink& link : Of->FDependants.Items) {
            TkelExpressionState* dependant = link.State;
            if (dependant->FInvalidating || dependant->FDependants.Items.empty())
                continue;
            dependant->FInvalidating = true;
            pending.push_back(dependant);
        }
    };
    // The states the walk passes through, before any is told (a flat form
    // told to reset types goes, and with it what it says of its type).
    schedule(this);
    bool resets = false;
    while (!pending.empty()) {
        TkelExpressionState* state = pending.back();
        pending.pop_back();
        met.push_back(state);
        state->FResetsTypes = KeepTypesPass == 0 || state->FFlat.Empty() || !state->FFlat.TypeFixed();
        resets |= state->FResetsTypes;
        schedule(state);
    }
    // A state that reads one passing types on reset passes them on reset too.
    if (KeepTypesPass && resets) {
        for (TkelExpressionState* state : met)
            if (state->FResetsTypes)
                pending.push_back(state);
        while (!pending.empty()) {
            TkelExpressionState* state = pending.back();
            pending.pop_back();
            for (const TLink& link : state->FDependants.Items) {
                TkelExpressionState* dependant = link.State;
                if (dependant->FInvalidating && dependant != this && !dependant->FResetsTypes &&
                    !dependant->FDependants.Items.empty()) {
                    dependant->FResetsTypes = true;
                    pending.push_back(dependant);
                }
            }
        }
    }
    for (TkelExpressionState* state : met) {
        const uint32_t keepTypes = state->FResetsTypes ? 0 : KeepTypesPass;
        for (const TDependantLink& link : state->FDependants.Items) {
            TkelExpressionState* dependant = link.State;
            assert(!link.Leaf || dependant->IsLeaf());
            dependant->ForgetReferences(link.References, Pass, keepTypes);
            dependant->FDirty = true;
        }
    }
    for (TkelExpressionState* state : met)
        state->FInvalidating = false;
}

void TkelExpressionState::ForgetReferences(const TExpressionNodeList& References, uint32_t Pass,
                                           uint32_t KeepTypesPass)
{
    // A state whose calculation stands (its tree calculated and checked) and
    // that is told of a number it reads makes its flat form now, before its
    // next calculation: it is read again with new numbers.
    if (KeepTypesPass && FFlat.Empty() && FFlatStage < 2 && !FDirty && FRoot && FRoot->ValueCalculated()) {
        FFlatStage = 2;
        BuildFlat();
    }
    if (KeepTypesPass && !FFlat.Empty()) {
        for (TExpressionNode* node : References)
            node->ForgetValue();
        return;
    }
    for (TExpressionNode* node : References)
        node->InvalidatePath(Pass, KeepTypesPass);
    if (!KeepTypesPass)
        DropFlat();
}

void TkelExpressionState::Detach()
{
    FreeRoot();
    for (size_t i = 0; i < FDependencies.Items.size(); ++i)
        if (!FDependencies.Items[i].State->FDropping && FDependencies.Items[i].State != this)
            DropPartner(FDependencies, i);
    for (size_t i = 0; i < FDependants.Items.size(); ++i) {
        TkelExpressionState* state = FDependants.Items[i].State;
        if (state->FDropping || state == this || !HasPartner(FDependants, i))
            continue;
        state->FreeRoot();
        DropPartner(FDependants, i);
        state->Invalidate();
    }
    Clear(FDependencies);
    Clear(FDependants);
}

TNumberNode* TkelExpressionState::ComputedNumberRoot() const
{
    TNumberNode* node = FRoot && !FNeedsParse && FDependencies.Items.empty() ? FRoot->AsNumber() : nullptr;
    return node && !node->Parenthesised() ? node : nullptr;
}

[[gnu::always_inline]] inline TNumberNode* TkelExpressionState::NumberRoot() const
{
    assert(FNumberRoot == ComputedNumberRoot());
    return FNumberRoot;
}

void TkelExpressionState::TakeNumber(double Number)
{
    TNumberNode* node = NumberRoot();
    if (!node) {
        Invalidate();
        return;
    }
    node->SetNumber(Number);
    FNumberTextDue = true;
    InvalidateValues<true>();  // a number stays a double
}

// TakeNumber for a state whose dependants are all leaves: nothing more than
// InvalidateValues does for it before they catch up.
[[gnu::always_inline]] inline TNumberNode* TkelExpressionState::TakesNumberAtOnce() const
{
    return !FInvalidating && FDependants.Branching == 0 ? NumberRoot() : nullptr;
}

[[gnu::always_inline]] inline void TkelExpressionState::TakeNumberAtOnce(TNumberNode* Node, double Number)
{
    TNumberNode* node = Node;
    node->SetNumber(Number);
    FNumberTextDue = true;
    FDirty = true;
    node->ForgetValue();  // (a number node has nothing below it)
    Stamp();
}

void TkelExpressionState::WriteNumberText() const
{
    FNumberTextDue = false;
    if (TNumberNode* node = FRoot ? FRoot->AsNumber() : nullptr) {
        const std::string& text = FExpression->ExpressionText();
        size_t begin = 0;
        size_t end = 0;
        Unblanked(text, begin, end);
        node->SetWrittenText(text, begin, end);
    }
}

void TkelExpressionState::Invalidate()
{
    InvalidateParse();
    InvalidateValues();
}

void TkelExpressionState::SetSettingsUsed(uint8_t Rounding, int32_t Decimals)
{
    if (Rounding == FRoundingUsed && Decimals == FDecimalsUsed)
        return;
    // Values read at named boundaries are rounded with the settings, Round
    // without decimals reads them, and a conditional's type follows its
    // guards' values: what the parse tree holds goes, and it calculates again.
    if (FRoot) {
        FRoot->Reset();
        DropFlat();
    }
    FDirty = true;
    FRoundingUsed = Rounding;
    FDecimalsUsed = Decimals;
}

void TkelExpressionState::TakeSettings(const TkelExpressionEvaluator* Evaluator)
{
    SetSettingsUsed(Evaluator->GetRoundingMode(), Evaluator->GetDecimals());
}


void TkelExpressionState::Parse(TkelExpressionEvaluator* Evaluator)
{
    FreeRoot();
    for (size_t i = 0; i < FDependencies.Items.size(); ++i)
        DropPartner(FDependencies, i);
    Clear(FDependencies);

    char separator = rtl::FormatSettings.DecimalSeparator;
    rtl::FormatSettings.DecimalSeparator = '.';
    try {
        FRoot = ExpressionParser()->Parse(Evaluator, FExpression);
    } catch (...) {
        rtl::FormatSettings.DecimalSeparator = separator;
        // The references the failed parse resolved stay linked (this state
        // parses again at its next evaluation), but their nodes went with it.
        ForgetReferenceNodes();
        throw;
    }
    rtl::FormatSettings.DecimalSeparator = separator;
    FParseEvaluator = Evaluator;
    FNeedsParse = false;
    FNumberRoot = ComputedNumberRoot();

    // (Neither call changes the links.)
    for (const TLink& link : FDependencies.Items) {
        TkelExpressionState* state = link.State;
        state->GetExpression()->SetTree(FTree);
        state->SetSettingsUsed(Evaluator->GetRoundingMode(), Evaluator->GetDecimals());
    }
}


TExpressionType TkelExpressionState::ResultTypeHere(TkelExpressionEvaluator* Evaluator)
{
    CatchUp();  // a type that follows values may change with a number
    if (FNeedsParse || (FRoot && FParseEvaluator != Evaluator))
        Parse(Evaluator);
    TakeSettings(Evaluator);  // a type that follows values may change with them
    return FRoot ? FRoot->GetType() : TUnknown;
}

void TkelExpressionState::ComputeValue(TkelExpressionEvaluator* Evaluator)
{
    try {
        if (FNeedsParse || FParseEvaluator != Evaluator)
            Parse(Evaluator);
        TakeSettings(Evaluator);
        const bool flat = !FFlat.Empty();
        CalculateRoot(flat);
        if (!flat && FFlatStage < 2 && ++FFlatStage == 2)
            BuildFlat();
    } catch (const EInvalidOperandType& e) {
        ReportOperandType(Evaluator, e);
        throw;
    }
}

// Marks a state as being evaluated for the guard's life; a state met again
// while it is (or while it waits on the work list) is a circular reference.
class TkelExpressionState::TEvaluating {
public:
    TEvaluating(TkelExpressionState* State, TkelExpressionEvaluator* Evaluator) : FState(State)
    {
        if (State->FEvaluating || State->FValuePending)
            State->RaiseCircular(Evaluator);
        State->FEvaluating = true;
    }
    ~TEvaluating() { FState->FEvaluating = false; }
    TEvaluating(const TEvaluating&) = delete;
    TEvaluating& operator=(const TEvaluating&) = delete;

private:
    TkelExpressionState* FState;
};

[[gnu::always_inline]] inline void TkelExpressionState::CalculateRoot(bool Flat)
{
    try {
        FValue = Flat ? FFlat.Run(FRoot) : FRoot->GetValue();
    } catch (const EInvalidExpressionReference&) {
        InvalidateParse();
        throw;
    } catch (...) {
        if (Flat && FFlat.Stale())
            DropStaleFlat();
        throw;
    }
    if (Flat && FFlat.Stale())
        DropStaleFlat();
    FDirty = false;
}

// What EvaluateHere and ComputeValue do for a state Evaluate found ready for its
// flat form (parsed with this evaluator, the same settings): the parse and
// settings checks are left out.
[[gnu::always_inline]] inline double TkelExpressionState::EvaluateFlat(TkelExpressionEvaluator* Evaluator)
{
    TEvaluating evaluating(this, Evaluator);
    CatchUpBeforeRun();
    int32_t code = 2;
    if (FDirty) {
        try {
            CalculateRoot(true);
        } catch (const EInvalidOperandType& e) {
            ReportOperandType(Evaluator, e);
            throw;
        }
        code = 1;
    }
    return Answer(Evaluator, code);
}

// The value held, rounded as the evaluator asks, and the answer logged.
[[gnu::always_inline]] inline double TkelExpressionState::Answer(TkelExpressionEvaluator* Evaluator,
                                                                  int32_t Code)
{
    const uint8_t mode = Evaluator->GetRoundingMode();
    double result = mode == rmNone ? FValue : Rounded(Evaluator->GetDecimals(), mode);
    // The text of codes 1 and 2 serves only the log.
    if (Evaluator->GetLog())
        LogAnswer(Evaluator, Code, result);
    return result;
}

void TkelExpressionState::ReportOperandType(TkelExpressionEvaluator* Evaluator, const EInvalidOperandType& Error)
{
    std::string text;
    ReportExpressionMessage(Evaluator->GetLog(), 992020, "TkelExpressionState", text,
                            {Error.OperatorText, Error.ExpectedTypeName, Error.OperandText, Error.OperandTypeName,
                             FLocation},
                            "Evaluate");
}

void TkelExpressionState::RaiseCircular(TkelExpressionEvaluator* Evaluator)
{
    std::string text;
    ReportExpressionMessage(Evaluator->GetLog(), 992029, "TkelExpressionState", text, {FLocation}, "Evaluate");
    throw ECircularReference(text);
}

void TkelExpressionState::LogAnswer(TkelExpressionEvaluator* Evaluator, int32_t Code, double Result)
{
    std::string text;
    ReportExpressionMessage(Evaluator->GetLog(), Code, "TkelExpressionState", text,
                            {FLocation, Result, ExpressionTypeName(FRoot ? FRoot->GetType() : TUnknown)},
                            "Evaluate");
}

double TkelExpressionState::EvaluateHere(TkelExpressionEvaluator* Evaluator)
{
    TEvaluating evaluating(this, Evaluator);
    CatchUp();

    int32_t code = 1;
    if (SettingsDiffer(Evaluator))
        FDirty = true;
    if (FNeedsParse || FDirty)
        ComputeValue(Evaluator);
    else
        code = 2;
    return Answer(Evaluator, code);
}

// ---------------------------------------------------------------- the work list

// A reference that would nest too deep stops the evaluation that reached it by
// throwing the state it needs (not an exception class: no handler of the
// language catches it). The outermost evaluation keeps the suspended requests
// on a list, answers the needed one, and runs the suspended one again: what it
// had calculated is cached, and the reference that stopped it takes the answer
// (or the exception) once, as the nested call would have. The events (values,
// messages, exceptions) come in the order nested calls would produce.
struct TNeed {
    TkelExpressionState* State;
    bool Type;
};

class TEvaluationSession {
public:
    struct TAnswer {
        double Value;
        std::exception_ptr Error;
    };

    TEvaluationSession(TkelExpressionEvaluator* Evaluator, uintptr_t StackBase)
        : FEvaluator(Evaluator), FOuter(current), FOuterStackBase(SetEvaluationStackBase(StackBase))
    {
        current = this;
    }
    ~TEvaluationSession()
    {
        for (const TNeed& request : FRequests)
            SetPending(request, false);
        delete FAnswers;
        current = FOuter;
        SetEvaluationStackBase(FOuterStackBase);
    }
    TEvaluationSession(const TEvaluationSession&) = delete;
    TEvaluationSession& operator=(const TEvaluationSession&) = delete;

    static TEvaluationSession* Current() { return current; }

    double Run(TkelExpressionState* Top, bool Type)
    {
        // Most evaluations never need the list.
        try {
            return Type ? static_cast<double>(Top->ResultTypeHere(FEvaluator)) : Top->EvaluateHere(FEvaluator);
        } catch (const TNeed& need) {
            FRequests.push_back({Top, Type});
            SetPending(FRequests.back(), true);
            FRequests.push_back(need);
        }
        for (;;) {
            const TNeed request = FRequests.back();
            double result = 0;
            try {
                result = request.Type ? static_cast<double>(request.State->ResultTypeHere(FEvaluator))
                                      : request.State->EvaluateHere(FEvaluator);
            } catch (const TNeed& need) {
                SetPending(request, true);
                FRequests.push_back(need);
                continue;
            } catch (...) {
                FRequests.pop_back();
                if (FRequests.empty())
                    throw;
                if (request.Type)
                    Answers().TypeErrors[request.State] = std::current_exception();
                else
                    Answers().Values[request.State] = {0, std::current_exception()};
                SetPending(FRequests.back(), false);
                continue;
            }
            FRequests.pop_back();
            if (FRequests.empty())
                return result;
            if (!request.Type)
                Answers().Values[request.State] = {result, nullptr};
            SetPending(FRequests.back(), false);
        }
    }

    // The answer the work list found for State's value, taken once.
    bool TakeValue(TkelExpressionState* State, double& Value)
    {
        if (!FAnswers || FAnswers->Values.empty())
            return false;
        auto found = FAnswers->Values.find(State);
        if (found == FAnswers->Values.end())
            return false;
        TAnswer answer = found->second;
        FAnswers->Values.erase(found);
        if (answer.Error)
            std::rethrow_exception(answer.Error);
        Value = answer.Value;
        return true;
    }

    // Raises the exception State's root type raised on the work list.
    void CheckType(TkelExpressionState* State) const
    {
        if (!FAnswers || FAnswers->TypeErrors.empty())
            return;
        auto found = FAnswers->TypeErrors.find(State);
        if (found != FAnswers->TypeErrors.end())
            std::rethrow_exception(found->second);
    }

private:
    static void SetPending(const TNeed& Request, bool Pending)
    {
        (Request.Type ? Request.State->FTypePending : Request.State->FValuePending) = Pending;
    }

    static thread_local TEvaluationSession* current;

    TkelExpressionEvaluator* FEvaluator;
    TEvaluationSession* FOuter;
    uintptr_t FOuterStackBase;
    // What the work list answered, made when it is first used (most
    // evaluations never need it).
    struct TAnswers {
        std::unordered_map<TkelExpressionState*, TAnswer> Values;
        std::unordered_map<TkelExpressionState*, std::exception_ptr> TypeErrors;
    };
    TAnswers& Answers()
    {
        if (!FAnswers)
            FAnswers = new TAnswers;
        return *FAnswers;
    }

    std::vector<TNeed> FRequests;
    TAnswers* FAnswers = nullptr;
};

thread_local TEvaluationSession* TEvaluationSession::current = nullptr;

double TkelExpressionState::Drive(TkelExpressionEvaluator* Evaluator, bool Type)
{
    TEvaluationSession session(Evaluator, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    return session.Run(this, Type);
}

TExpressionType TkelExpressionState::GetResultType(TkelExpressionEvaluator* Evaluator)
{
    if (TEvaluationSession::Current())
        return ResultTypeHere(Evaluator);
    return static_cast<TExpressionType>(Drive(Evaluator, true));
}

double TkelExpressionState::Evaluate(TkelExpressionEvaluator* Evaluator)
{
    return EvaluateTop(Evaluator);
}

[[gnu::always_inline]] inline double TkelExpressionState::EvaluateTop(TkelExpressionEvaluator* Evaluator)
{
    if (TEvaluationSession::Current())
        return EvaluateHere(Evaluator);
    // A flat form runs without the work list: it nests no calculation of its
    // own, and a reference it asks starts the work list there
    // (EvaluateReferenced), as this evaluation would have: the events are the
    // same; only the stack the work list measures starts a few frames in.
    if (FlatReady(Evaluator))
        return EvaluateFlat(Evaluator);
    return Drive(Evaluator, false);
}

double TkelExpressionState::EvaluateReferenced(TkelExpressionEvaluator* Evaluator, bool Deep)
{
    TEvaluationSession* session = TEvaluationSession::Current();
    return session ? EvaluateReferencedIn(session, Evaluator, Deep) : EvaluateReferencedAtTop(Evaluator);
}

double TkelExpressionState::EvaluateReferencedIn(TEvaluationSession* Session, TkelExpressionEvaluator* Evaluator,
                                                 bool Deep)
{
    double value = 0;
    if (Session->TakeValue(this, value))
        return value;
    if (QuickAnswer(Evaluator, value))
        return value;
    if (Deep && !FEvaluating && !FValuePending && NeedsWork(Evaluator))
        throw TNeed{this, false};
    // (A reader further up a chain of flat forms, as at the top.)
    if (FlatReady(Evaluator))
        return EvaluateFlat(Evaluator);
    return EvaluateHere(Evaluator);
}

TExpressionType TkelExpressionState::ReferencedType(bool Deep)
{
    TEvaluationSession* session = TEvaluationSession::Current();
    if (session && !FRoot->TypeCalculated()) {
        session->CheckType(this);
        if (Deep && !FTypePending)
            throw TNeed{this, true};
    }
    return FRoot->GetType();
}

// ---------------------------------------------------------------- TkelExpressionTree

namespace {

// Runs the adding call for a new expression: when it raises (a name the tree
// refuses) before any node took the expression, the expression is freed.
template <class AddFn>
bool Adopt(TkelExpression* Expression, AddFn&& Add)
{
    try {
        return Add();
    } catch (...) {
        if (Expression->RefCount() == 0)
            Expression->Free();
        throw;
    }
}

using TreeIteratorHold = std::unique_ptr<TkelTreeIterator, void (*)(rtl::TObject*)>;

TreeIteratorHold Hold(TkelTreeIterator* Iterator)
{
    return TreeIteratorHold(Iterator, [](rtl::TObject* Obj) { rtl::Destroy(Obj); });
}

}  // namespace

TkelExpressionTree::TkelExpressionTree(const std::string& Name, TkelExpression* Expression)
    : TkelTreeSet(Name, Expression), FInitialExpression(Expression)
{
}

void TkelExpressionTree::AfterConstruction()
{
    TkelTreeSet::AfterConstruction();
    if (FInitialExpression)
        Place(FInitialExpression, GetName());
    FInitialExpression = nullptr;
}

void TkelExpressionTree::Place(TkelExpression* Expression, const std::string& Location)
{
    Expression->SetTree(this);
    Expression->GetState(this)->SetLocation(Location);
}

bool TkelExpressionTree::AddExpression(const std::string& Name, const std::string& Text)
{
    auto* expression = rtl::New<TkelExpression>(Name, Text);
    expression->SetTree(this);
    if (!Adopt(expression, [&] { return Add(Name, expression); }))
        return false;  // the refused node took the expression with it
    expression->GetState(this)->SetLocation(GetLocation() + "." + Name);
    return true;
}

bool TkelExpressionTree::AddExpressionItem(TkelExpression* Expression)
{
    if (!Add(Expression->Name(), Expression))
        return false;
    Place(Expression, GetLocation() + "." + Expression->Name());
    return true;
}

bool TkelExpressionTree::AddExpressionByLocation(const std::string& Location, const std::string& Name,
                                                 const std::string& Text)
{
    auto* expression = rtl::New<TkelExpression>(Name, Text);
    expression->SetTree(this);
    if (!Adopt(expression, [&] { return AddByLocation(Location, Name, expression); }))
        return false;
    expression->GetState(this)->SetLocation(Location + "." + Name);
    return true;
}

bool TkelExpressionTree::AddItemByLocation(const std::string& Location, const std::string& Name,
                                           TkelExpression* Expression)
{
    if (Expression)
        return AddExpressionByLocation(Location, Expression->Name(), Expression->ExpressionText());
    return AddByLocation(Location, Name, nullptr);
}

void TkelExpressionTree::BeforeDestruction()
{
    if (RefCount() == 0) {
        // The nodes breadth-first, each met once: a node is looked at when its
        // parent lists it (in the order a queue would hand it out), and only
        // a node with children is queued. The states are kept beside their
        // expressions, so that the walks below do not look them up again.
        std::vector<TkelExpression*> expressions;
        std::vector<TkelExpressionState*> states;
        auto visit = [&](TkelTreeItem* Node) {
            if (auto* expression = dynamic_cast<TkelExpression*>(Node->GetObject())) {
                if (TkelExpressionState* state = expression->GetState(this)) {
                    state->SetDropping();
                    expressions.push_back(expression);
                    states.push_back(state);
                }
            }
        };
        std::vector<TkelTreeItem*> parents{this};
        visit(this);
        for (size_t next = 0; next < parents.size(); ++next) {
            TkelTreeItem* parent = parents[next];
            const int32_t count = parent->GetNumChildren();
            for (int32_t i = 0; i < count; ++i) {
                TkelTreeItem* child = parent->GetChild(i);
                visit(child);
                if (child->GetNumChildren() > 0)
                    parents.push_back(child);
            }
        }
        // Links between two states that both go are dropped wholesale, not
        // one by one (a value read by many expressions has many dependants).
        for (TkelExpressionState* state : states)
            state->Detach();
        for (TkelExpression* expression : expressions)
            expression->DropState(this);
    }
    TkelTreeSet::BeforeDestruction();
}

bool TkelExpressionTree::RemoveSubTree(TkelTreeItem* Node)
{
    if (!Node)
        return false;
    TreeIteratorHold objects = Hold(Node->Iterator(tiBreadthFirst));
    while (objects->HasNext())
        if (auto* expression = dynamic_cast<TkelExpression*>(objects->Next()))
            expression->RemoveState(this);
    return TkelTreeSet::RemoveByPath(Node->GetPath());
}

bool TkelExpressionTree::RemoveByPath(const std::string& Path)
{
    return RemoveSubTree(GetItemByPath(Path));
}

bool TkelExpressionTree::RemoveByLocation(const std::string& Location)
{
    return RemoveSubTree(GetItemByLocation(Location));
}

bool TkelExpressionTree::Insert(TkelTreeItem* Item, bool IncludeItem, bool NoException)
{
    return InsertByLocation(GetName(), Item, IncludeItem, NoException);
}

bool TkelExpressionTree::InsertByPath(const std::string& Path, TkelTreeItem* Item, bool IncludeItem,
                                      bool NoException)
{
    return InsertByLocation(GetName() + "." + Path, Item, IncludeItem, NoException);
}

bool TkelExpressionTree::InsertByLocation(const std::string& Location, TkelTreeItem* Item, bool IncludeItem,
                                          bool NoException)
{
    if (!Item || !GetItemByLocation(Location))
        return false;
    bool duplicate = false;
    if (IncludeItem)
        duplicate = !AddItemByLocation(Location, Item->GetName(), dynamic_cast<TkelExpression*>(Item->GetObject()));
    const std::string base = IncludeItem ? Location + "." + Item->GetName() : Location;
    const std::string itemLocation = Item->GetLocation();
    TreeIteratorHold nodes = Hold(Item->ItemIterator(tiBreadthFirst));
    if (nodes->HasNext())
        nodes->Next();  // Item itself
    while (!duplicate && nodes->HasNext()) {
        auto* node = rtl::As<TkelTreeItem>(nodes->Next());
        std::string location = node->GetLocation();
        // Between Item's location and the node's own name: "" or ".child...".
        std::string relative = location.substr(itemLocation.size(),
                                               location.size() - itemLocation.size() - node->GetName().size() - 1);
        duplicate = !AddItemByLocation(base + relative, node->GetName(),
                                       dynamic_cast<TkelExpression*>(node->GetObject()));
    }
    if (duplicate && !NoException)
        throw EDuplicateTreeItem("Duplicate elements found during tree insertion");
    return !duplicate;
}

void TkelExpressionTree::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    Reader->ReadTreeSet("Root", this);
    TreeIteratorHold nodes = Hold(ItemIterator(tiBreadthFirst));
    while (nodes->HasNext()) {
        auto* node = rtl::As<TkelTreeItem>(nodes->Next());
        if (auto* expression = dynamic_cast<TkelExpression*>(node->GetObject()))
            Place(expression, node->GetLocation());
    }
}

void TkelExpressionTree::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    Writer->WriteTreeItem("Root", this);
}
