/*
 * Implements the Lisp interpreter's built-in keywords. A table of rows (name, kind, handler, trace
 * flag, resolve flag, help texts) is turned into TBuiltinKeyWord objects by RegisterCoreKeywords
 * and added to LispKeywords. When a keyword is called, Execute traces the call, optionally
 * resolves each argument, and hands the list to the handler. Handlers take arguments off the front
 * with TakeArgument and own each one until they return. On bad input they report through LispError
 * and return a fallback value (false, 0, 1 or null) rather than stopping. Text keywords cut
 * strings only at the character boundaries that AlgCharacterStarts gives.
 */
#include "LispBuiltins.h"

#include "AlgCol.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "MessageSeam.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

RTL_IMPLEMENT_CLASS(TBuiltinKeyWord, TKeyWord)

using rtl::IntToStr;
using rtl::Owned;

// Kind and Traced go to the TKeyWord base; the handler, the Resolving flag that Execute tests and
// the three help texts are kept here.
TBuiltinKeyWord::TBuiltinKeyWord(const std::string& Name, int32_t Kind, THandler Handler, bool Traced,
                                 bool Resolving, THelp Help)
    : TKeyWord(Name, Kind, Traced), FHandler(Handler), FResolving(Resolving), FHelp(Help)
{
}

TParam* TBuiltinKeyWord::Execute(TParamList& Arguments, TLispEnvironment& Env)
{
    // The trace sees the arguments as the caller passed them, before any resolving below.
    TraceCall(Arguments);
    // Rows marked not resolving in CoreEntries get the argument list as given, without
    // ResolveArgument.
    if (!FResolving)
        return FHandler(Arguments, Env);
    TParamList resolved;
    // Moves each argument, front to back, through ResolveArgument into a new list, so the handler
    // gets the resolved values in their original order and Arguments ends up empty.
    while (!Arguments.Empty())
        resolved.Add(ResolveArgument(Arguments.TakeFirst(), Env).Release());
    return FHandler(resolved, Env);
}

std::string TBuiltinKeyWord::ParameterHelp() const
{
    // Only a null pointer falls back to the base keyword's text; an empty text, such as ABS's
    // description, is returned as it is.
    return FHelp.Parameters ? FHelp.Parameters : TKeyWord::ParameterHelp();
}

std::string TBuiltinKeyWord::ResultHelp() const
{
    return FHelp.Result ? FHelp.Result : TKeyWord::ResultHelp();
}

std::string TBuiltinKeyWord::Description() const
{
    return FHelp.Description ? FHelp.Description : TKeyWord::Description();
}

// Arguments are consumed from the front, so handlers take them in parameter order; the caller owns
// the returned value and frees it at the end of its scope.
Owned<TParam> TakeArgument(TParamList& Arguments)
{
    return Arguments.TakeFirst();
}

// Gives an empty name for a missing argument, so error messages that append it still read whole.
std::string TypeNameOf(const TParam* Value)
{
    return Value ? Value->TypeName() : "";
}

namespace {

bool IsNumber(const TParam* P)
{
    // Null-safe: a missing argument counts as not a number, so handlers can test it before using
    // it.
    return P && P->IsNumber();
}

bool IsString(const TParam* P)
{
    return P && P->IsString();
}

// A rounded count or position for text keywords.
int32_t RoundedInt(double Value)
{
    // The negated test also catches NaN: NaN fails Value > 0 and becomes -1000000000. 1e12 becomes
    // 1000000000, and 2.5 rounds half away from zero to 3 through std::lround.
    if (!(Value > -1e9 && Value < 1e9))
        return Value > 0 ? 1000000000 : -1000000000;
    return static_cast<int32_t>(std::lround(Value));
}

// ---- arithmetic

// Folds the numbers of Args into Start with Op; a non-number writes TypeError
// + its argument number (counted from Number) + " " + its type name and is
// skipped. A failure writes Failure and gives 1.
TParam* Accumulate(TParamList& Args, double Start, int32_t Number, double (*Op)(double, double),
                   const char* TypeError, const char* Failure)
{
    try {
        double result = Start;
        // n only numbers the arguments for the message. Plus passes 1, and Minus passes 2 because
        // its first argument is already taken. Example: (- 10 3 "x") gives 7 and reports argument
        // 3.
        for (int32_t n = Number; !Args.Empty(); ++n) {
            Owned<TParam> a = TakeArgument(Args);
            if (a->IsNumber())
                result = Op(result, a->AsNumber());
            else
                LispError(TypeError + IntToStr(n) + " " + a->TypeName());
        }
        // With no arguments the start value comes back: 0 for +, 1 for *.
        return TParam::NewNumber(result);
    } catch (...) {
        LispError(Failure);
        return TParam::NewNumber(1);
    }
}

TParam* Plus(TParamList& Args, TLispEnvironment&)
{
    return Accumulate(Args, 0, 1, [](double a, double b) { return a + b; }, "Optellen : geen real", "Plus exception");
}

TParam* Minus(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> first = TakeArgument(Args);
    // Without a number first there is no start value, so Minus returns 0 and leaves the remaining
    // arguments in the list.
    if (!IsNumber(first.Get())) {
        LispError("Aftrekken : geen real" + TypeNameOf(first.Get()));
        return TParam::NewNumber(0);
    }
    return Accumulate(Args, first->AsNumber(), 2, [](double a, double b) { return a - b; },
                      "Aftrekken : geen real ,paramnum ", "Minus exception");
}

TParam* Times(TParamList& Args, TLispEnvironment&)
{
    return Accumulate(Args, 1, 1, [](double a, double b) { return a * b; }, "Vermenigvuldigen : geen real ,paramnum ",
                      "Exception *");
}

TParam* Divide(TParamList& Args, TLispEnvironment&)
{
    try {
        Owned<TParam> first = TakeArgument(Args);
        if (!IsNumber(first.Get())) {
            LispError("Delen door : geen real ");
            return TParam::NewNumber(0);
        }
        double result = first->AsNumber();
        // A non-number or a zero divisor is reported and skipped while the loop goes on, so (/ 12
        // 0 4) reports the zero and gives 3.
        while (!Args.Empty()) {
            Owned<TParam> a = TakeArgument(Args);
            if (!a->IsNumber())
                LispError("Delen door : geen real ");
            else if (a->AsNumber() == 0)
                LispError("Delen door : is nul ");
            else
                result /= a->AsNumber();
        }
        return TParam::NewNumber(result);
    } catch (...) {
        // Unlike Accumulate, Divide rethrows after reporting instead of returning a value.
        LispError("Divide exception");
        throw;
    }
}

// DIV and MOD: two numbers; a zero divisor is the keyword's exception.
TParam* Quotient(TParamList& Args, const char* TypeError, const char* ZeroError, bool Fraction)
{
    Owned<TParam> a = TakeArgument(Args);
    Owned<TParam> b = TakeArgument(Args);
    // Exactly two numbers are accepted: a third argument is detected after the first two are
    // taken, and a missing one shows up as null through IsNumber.
    if (!IsNumber(a.Get()) || !IsNumber(b.Get()) || !Args.Empty()) {
        LispError(TypeError);
        return TParam::NewNumber(0);
    }
    if (b->AsNumber() == 0) {
        // A zero divisor gives 1, the same fallback Accumulate uses.
        LispError(ZeroError);
        return TParam::NewNumber(1);
    }
    // Both results come from the truncated quotient: DIV 7 2 gives 3 and DIV -7 2 gives -3. MOD 7
    // 2 gives 0.5, the fractional part of 3.5, not the remainder 1.
    double q = a->AsNumber() / b->AsNumber();
    return TParam::NewNumber(Fraction ? q - std::trunc(q) : std::trunc(q));
}

TParam* Div(TParamList& Args, TLispEnvironment&)
{
    return Quotient(Args, "Divide : geen real", "Div exception", false);
}

TParam* Mod(TParamList& Args, TLispEnvironment&)
{
    return Quotient(Args, "Modu : geen real", "Mod exception", true);
}

// One number in, one number out; anything else writes Error + the type name.
TParam* OneNumber(TParamList& Args, const char* Error, double (*F)(double))
{
    Owned<TParam> a = TakeArgument(Args);
    // Extra arguments fail like a wrong type, and the message names only the first argument's
    // type.
    if (!IsNumber(a.Get()) || !Args.Empty()) {
        LispError(Error + TypeNameOf(a.Get()));
        return TParam::NewNumber(0);
    }
    return TParam::NewNumber(F(a->AsNumber()));
}

TParam* Trunc(TParamList& Args, TLispEnvironment&)
{
    return OneNumber(Args, "Trunc : geen real", [](double x) { return std::trunc(x); });
}

TParam* Sqr(TParamList& Args, TLispEnvironment&)
{
    return OneNumber(Args, "SQR : geen real", [](double x) { return x * x; });
}

TParam* Sqrt(TParamList& Args, TLispEnvironment&)
{
    // Looks at the first argument without taking it, so a negative input is rejected before
    // OneNumber runs; Clear then drops every argument.
    if (IsNumber(Args.Empty() ? nullptr : Args.Items(0)) && Args.Items(0)->AsNumber() < 0) {
        Args.Clear();
        LispError("SQRT : < als 0");
        return TParam::NewNumber(0);
    }
    return OneNumber(Args, "SQRT : geen real", [](double x) { return std::sqrt(x); });
}

TParam* Abs(TParamList& Args, TLispEnvironment&)
{
    return OneNumber(Args, "Absolute waarde : geen real", [](double x) { return std::fabs(x); });
}

TParam* Neg(TParamList&, TLispEnvironment&)
{
    return nullptr;
}

// ---- logic

TParam* Not(TParamList& Args, TLispEnvironment&)
{
    // The count is checked before anything is taken, so a wrong count leaves all arguments in the
    // list.
    if (Args.Count() != 1) {
        LispError("NOT: TO MANY PARAMETERS");
        return TParam::NewBoolean(false);
    }
    Owned<TParam> a = TakeArgument(Args);
    if (!a->IsBoolean()) {
        LispError("NOT: geen boolean" + a->TypeName());
        return TParam::NewBoolean(false);
    }
    return TParam::NewBoolean(!a->AsBoolean());
}

TParam* And(TParamList& Args, TLispEnvironment&)
{
    bool result = true;
    // There is no short-circuit: every argument is taken and checked. A non-Boolean is reported
    // and makes the result false, so (AND T 5) gives false.
    while (!Args.Empty()) {
        Owned<TParam> a = TakeArgument(Args);
        if (!a->IsBoolean()) {
            LispError("AND : geen boolean" + a->TypeName());
            result = false;
        } else if (!a->AsBoolean()) {
            result = false;
        }
    }
    return TParam::NewBoolean(result);
}

TParam* Or(TParamList& Args, TLispEnvironment&)
{
    bool result = false;
    // A non-Boolean is reported but does not change the result, so (OR nil 5) gives false and (OR
    // T 5) gives true.
    while (!Args.Empty()) {
        Owned<TParam> a = TakeArgument(Args);
        if (!a->IsBoolean())
            LispError("Or : geen boolean" + a->TypeName());
        else if (a->AsBoolean())
            result = true;
    }
    return TParam::NewBoolean(result);
}

// ---- comparisons

// -1, 0 or 1 for two values of the same comparable type; false when the type
// cannot be ordered (Booleans, lists and the rest).
bool Order(const TParam& A, const TParam& B, int& Result)
{
    // B is read with A's accessors, so callers first check that both have the same TypeCode, as
    // Equal and Compare do. Strings are compared byte by byte through std::string::compare.
    if (A.IsString()) {
        int c = A.AsString().compare(B.AsString());
        Result = c < 0 ? -1 : c > 0 ? 1 : 0;
        return true;
    }
    if (A.IsNumber()) {
        Result = A.AsNumber() < B.AsNumber() ? -1 : A.AsNumber() > B.AsNumber() ? 1 : 0;
        return true;
    }
    // Booleans and other types have no order, so >, <, >= and <= on them give false without a
    // message.
    return false;
}

bool Equal(const TParam& A, const TParam& B)
{
    // Values of different types are never equal, even 1 and "1".
    if (A.TypeCode() != B.TypeCode())
        return false;
    // Booleans have no order, so they are compared here by value. Lists and other unordered types
    // are never equal, even to an identical list.
    if (A.IsBoolean())
        return A.AsBoolean() == B.AsBoolean();
    int order = 0;
    return Order(A, B, order) && order == 0;
}

// Two arguments of the same type compared with Test; another count gives false,
// different types write Operator + " : niet van hetzelfde type" and the names.
template <class Test>
TParam* Compare(TParamList& Args, const char* Operator, Test test)
{
    // A wrong count returns false without a message and without taking any argument.
    if (Args.Count() != 2)
        return TParam::NewBoolean(false);
    Owned<TParam> a = TakeArgument(Args);
    Owned<TParam> b = TakeArgument(Args);
    // Mixed types are reported before Test runs, so Test and Order only ever see two values of one
    // type.
    if (a->TypeCode() != b->TypeCode()) {
        LispError(std::string(Operator) + " : niet van hetzelfde type" + a->TypeName() + " <->" + b->TypeName());
        return TParam::NewBoolean(false);
    }
    return TParam::NewBoolean(test(*a, *b));
}

TParam* CompareOrdered(TParamList& Args, const char* Operator, bool (*Accept)(int Order))
{
    // Adapts Order to a yes/no test on -1, 0 or 1; an unordered type gives false whatever Accept
    // says.
    return Compare(Args, Operator, [Accept](const TParam& a, const TParam& b) {
        int order = 0;
        return Order(a, b, order) && Accept(order);
    });
}

TParam* Eq(TParamList& Args, TLispEnvironment&)
{
    return Compare(Args, "=", Equal);
}

TParam* NotEq(TParamList& Args, TLispEnvironment&)
{
    // Unlike =, <> does no type check and reports nothing: values of different types count as
    // unequal and give true.
    if (Args.Count() != 2)
        return TParam::NewBoolean(false);
    Owned<TParam> a = TakeArgument(Args);
    Owned<TParam> b = TakeArgument(Args);
    return TParam::NewBoolean(!Equal(*a, *b));
}

TParam* Greater(TParamList& Args, TLispEnvironment&)
{
    return CompareOrdered(Args, ">", [](int o) { return o > 0; });
}

TParam* Less(TParamList& Args, TLispEnvironment&)
{
    return CompareOrdered(Args, "<", [](int o) { return o < 0; });
}

TParam* GreaterEq(TParamList& Args, TLispEnvironment&)
{
    return CompareOrdered(Args, ">=", [](int o) { return o >= 0; });
}

TParam* LessEq(TParamList& Args, TLispEnvironment&)
{
    return CompareOrdered(Args, "<=", [](int o) { return o <= 0; });
}

// ---- variables and control

using TSetter = void (*)(TLispEnvironment&, const std::string&, TParam*);

TParam* SetPairs(TParamList& Args, TLispEnvironment& Env, const std::string& Name, TSetter Setter)
{
    // Names and values come in pairs; an odd count returns null with nothing taken or set.
    if (Args.Count() % 2 != 0) {
        LispError(Name + " : aantal parameters klopt niet");
        return nullptr;
    }
    try {
        Owned<TParam> last;
        while (!Args.Empty()) {
            Owned<TParam> name = TakeArgument(Args);
            Owned<TParam> value = TakeArgument(Args);
            // A non-string name is reported and its pair skipped; the value taken with it is
            // discarded.
            if (!name->IsString()) {
                LispError(Name + " : variable naam is geen string");
                continue;
            }
            const std::string& variable = name->AsString();
            // Example: with AANT stored as 3, setting AANT to 4 stores 12. The multiply happens
            // only when both the stored value and the new value are numbers.
            if (variable == "HVH" || variable == "AANT") {
                // These two counters multiply: a new value is taken times the one stored.
                const TAtom* existing = FindVariable(Env, variable);
                if (existing && existing->IsNumber() && value->IsNumber())
                    value->SetNumber(value->AsNumber() * existing->AsNumber());
            }
            // The copy is made before Release hands the value to Setter, so the returned value is
            // independent of the stored one; the last pair's value is what comes back.
            last.Reset(value->Copy());
            Setter(Env, variable, value.Release());
        }
        return last.Release();
    } catch (...) {
        // Pairs stored before the exception stay set.
        LispError("Set exception");
        return nullptr;
    }
}

TParam* Set(TParamList& Args, TLispEnvironment& Env)
{
    return SetPairs(Args, Env, "SETQ", SetLocal);
}

TParam* SetG(TParamList& Args, TLispEnvironment& Env)
{
    return SetPairs(Args, Env, "SETG", SetGlobal);
}

TParam* Exist(TParamList& Args, TLispEnvironment& Env)
{
    if (Args.Count() != 1) {
        LispError("EXIST : aantal parameters klopt niet");
        return TParam::NewBoolean(false);
    }
    Owned<TParam> name = TakeArgument(Args);
    // A non-string name gives false without a message.
    if (!name->IsString())
        return TParam::NewBoolean(false);
    // Lookup's result is owned here, and only whether it is present is used.
    Owned<TParam> found(Lookup(Env, name->AsString()));
    bool exists = found != nullptr;
    // The result is freed explicitly inside try, so a failure while destroying it is reported
    // before it is rethrown.
    try {
        found.Free();
    } catch (...) {
        LispError("EXIST : error destroying parameter");
        throw;
    }
    return TParam::NewBoolean(exists);
}

// The truth of a stored condition: a Boolean's value, a number other than 0, a
// string; anything else is false.
bool ConditionTruth(const TParam& Value)
{
    if (Value.IsBoolean())
        return Value.AsBoolean();
    if (Value.IsNumber())
        return Value.AsNumber() != 0;
    // Every string is true, even the empty one; lists and other types are false. Example: 0 is
    // false, while "" and "0" are true.
    return Value.IsString();
}

TParam* Cond(TParamList& Args, TLispEnvironment& Env)
{
    Owned<TParam> value = TakeArgument(Args);
    // With no argument, nothing is stored and the result is false.
    if (!value)
        return TParam::NewBoolean(false);
    bool truth = ConditionTruth(*value);
    // The value itself, not its truth, is stored as the local variable COND, and the environment
    // takes it over.
    SetLocal(Env, "COND", value.Release());
    return TParam::NewBoolean(truth);
}

TParam* If(TParamList& Args, TLispEnvironment&)
{
    // Hands back its single argument unchanged; any other count gives null.
    if (Args.Count() != 1)
        return nullptr;
    return TakeArgument(Args).Release();
}

// ---- text and lists

TParam* Atof(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> a = TakeArgument(Args);
    double value = 0;
    // The text is trimmed before parsing, so " 12.5 " gives 12.5. A failure gives Boolean false,
    // not a number, so a caller has to test the result's type.
    if (!IsString(a.Get()) || !Args.Empty() || !rtl::TryStrToFloat(rtl::Trim(a->AsString()), value))
        return TParam::NewBoolean(false);
    return TParam::NewNumber(value);
}

TParam* Ftoa(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> number = TakeArgument(Args);
    Owned<TParam> width = TakeArgument(Args);
    Owned<TParam> decimals = TakeArgument(Args);
    if (!IsNumber(number.Get()) || !IsNumber(width.Get()) || !IsNumber(decimals.Get()))
        return TParam::NewBoolean(false);
    // Width and decimals pass through RoundedInt, so 8.6 becomes 9 and huge values are capped at
    // 1000000000.
    return TParam::NewString(
        LispFixed(number->AsNumber(), RoundedInt(width->AsNumber()), RoundedInt(decimals->AsNumber())));
}

TParam* Trim(TParamList& Args, const char* RealError, std::string (*F)(std::string_view))
{
    Owned<TParam> a = TakeArgument(Args);
    // A number is reported; any other non-string, a missing argument included, gives null without
    // a message.
    if (IsNumber(a.Get())) {
        LispError(RealError);
        return nullptr;
    }
    if (!IsString(a.Get()))
        return nullptr;
    return TParam::NewString(F(a->AsString()));
}

TParam* TrimLeft(TParamList& Args, TLispEnvironment&)
{
    return Trim(Args, "Trimleft : Real detected", rtl::TrimLeft);
}

TParam* TrimRight(TParamList& Args, TLispEnvironment&)
{
    return Trim(Args, "TrimRight : Real detected", rtl::TrimRight);
}

TParam* StrCat(TParamList& Args, TLispEnvironment&)
{
    std::string text;
    // Only strings are joined. Numbers are reported and dropped, other types are dropped without a
    // message, so (STRCAT "a" 1 "b") gives "ab".
    while (!Args.Empty()) {
        Owned<TParam> a = TakeArgument(Args);
        if (a->IsString())
            text += a->AsString();
        else if (a->IsNumber())
            LispError("Strcat : Real detected");
    }
    return TParam::NewString(text);
}

// Texts are cut between characters, never inside one (AlgCharacterStarts).

TParam* StrDel(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> position = TakeArgument(Args);
    Owned<TParam> count = TakeArgument(Args);
    Owned<TParam> text = TakeArgument(Args);
    // The arguments are position, count, text. With a wrong type the third argument comes back
    // unchanged, whatever it is.
    if (!IsNumber(position.Get()) || !IsNumber(count.Get()) || !IsString(text.Get()))
        return text.Release();
    int32_t pos = RoundedInt(position->AsNumber());
    int32_t n = RoundedInt(count->AsNumber());
    std::string s = text->AsString();
    const std::vector<size_t> starts = AlgCharacterStarts(s);
    // starts holds one entry per character plus a final one at the byte length, so starts[k] is
    // the byte offset of character k+1 and the character count is its size minus one.
    const auto characters = static_cast<int64_t>(starts.size()) - 1;
    // The range pos..pos+n-1 has to fit: for "abc", position 3 count 1 is accepted and position 3
    // count 2 fails. A count of 0 removes nothing.
    if (pos < 1 || n < 0 || static_cast<int64_t>(pos) + n - 1 > characters) {
        LispError("Kan gedeelte van string niet verwijderen -> string niet lang genoeg");
        return text.Release();
    }
    // Example: for "héllo" the starts are 0,1,3,4,5,6, so position 2 count 1 erases bytes 1 to 3,
    // the two bytes of é, giving "hllo".
    const size_t from = starts[static_cast<size_t>(pos - 1)];
    s.erase(from, starts[static_cast<size_t>(pos - 1 + n)] - from);
    return TParam::NewString(s);
}

TParam* StrCopy(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> text = TakeArgument(Args);
    Owned<TParam> position = TakeArgument(Args);
    Owned<TParam> count = TakeArgument(Args);
    // The order here is text, position, count, unlike STRDEL; with a wrong type the first argument
    // comes back unchanged.
    if (!IsString(text.Get()) || !IsNumber(position.Get()) || !IsNumber(count.Get()))
        return text.Release();
    // Copy semantics: a position before the start counts from the start, one
    // past the end or a count below 1 gives an empty text.
    int64_t pos = std::max<int64_t>(RoundedInt(position->AsNumber()), 1);
    int64_t n = RoundedInt(count->AsNumber());
    const std::string& s = text->AsString();
    const std::vector<size_t> starts = AlgCharacterStarts(s);
    const auto characters = static_cast<int64_t>(starts.size()) - 1;
    // Examples with "abcdef": position 0 count 3 gives "abc"; position 5 count 10 gives "ef"
    // because the end is clamped below; position 7 gives "".
    if (n < 1 || pos > characters)
        return TParam::NewString("");
    const size_t from = starts[static_cast<size_t>(pos - 1)];
    const size_t to = starts[static_cast<size_t>(std::min(pos - 1 + n, characters))];
    return TParam::NewString(s.substr(from, to - from));
}

TParam* Mask(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> mask = TakeArgument(Args);
    Owned<TParam> text = TakeArgument(Args);
    if (!IsString(mask.Get()) || !IsString(text.Get())) {
        LispError("Exception in mask");
        return nullptr;
    }
    const std::string& m = mask->AsString();
    const std::string& t = text->AsString();
    const std::vector<size_t> maskStarts = AlgCharacterStarts(m);
    const std::vector<size_t> textStarts = AlgCharacterStarts(t);
    std::string result;
    // Runs over the shorter of the two texts in characters, so the result has that many
    // characters. Example: mask "XX--" with text "1234" gives "XX34".
    for (size_t i = 0; i + 1 < std::min(maskStarts.size(), textStarts.size()); ++i) {
        // Only a one-byte 'X' masks; a multi-byte mask character always copies the text's
        // character.
        if (maskStarts[i + 1] - maskStarts[i] == 1 && m[maskStarts[i]] == 'X')
            result += 'X';
        else
            result.append(t, textStarts[i], textStarts[i + 1] - textStarts[i]);
    }
    return TParam::NewString(result);
}

TParam* LineOut(TParamList& Args, bool Left, const char* WrongArguments, const char* Failure)
{
    try {
        Owned<TParam> text = TakeArgument(Args);
        Owned<TParam> length = TakeArgument(Args);
        Owned<TParam> fill = TakeArgument(Args);
        if (!IsString(text.Get()) || !IsNumber(length.Get()) || !IsString(fill.Get())) {
            LispError(WrongArguments);
            return nullptr;
        }
        int32_t n = length->AsNumber() == 0 ? 0 : RoundedInt(length->AsNumber());
        // The fill is the first character of its text; lengths are at most 255.
        const std::string& fillText = fill->AsString();
        // An empty fill has only the end entry in its starts, so at(1) throws, and the catch below
        // reports Failure and returns null.
        const std::string_view ch(fillText.data(), AlgCharacterStarts(fillText).at(1));
        // LOL passes Left false and so pads through AlgPadRight; LOR passes true and pads through
        // AlgPadLeft.
        return TParam::NewString(Left ? AlgPadLeft(text->AsString(), n, ch) : AlgPadRight(text->AsString(), n, ch));
    } catch (...) {
        LispError(Failure);
        return nullptr;
    }
}

TParam* Lol(TParamList& Args, TLispEnvironment&)
{
    return LineOut(Args, false, "Line out left : verkeerde parameters", "Lineoutleft");
}

TParam* Lor(TParamList& Args, TLispEnvironment&)
{
    return LineOut(Args, true, "Lineout right : verkeerde parameters", "Lineoutright");
}

TParam* List(TParamList& Args, TLispEnvironment&)
{
    // The arguments move into the new list in order, leaving Args empty.
    auto* list = new TParam(ptList);
    while (!Args.Empty())
        list->AsList().Add(TakeArgument(Args).Release());
    return list;
}

TParam* Assoc(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> name = TakeArgument(Args);
    Owned<TParam> list = TakeArgument(Args);
    // The list is checked before the name, so two wrong arguments report only the list; either
    // error gives the number 1.
    if (!list || (list->TypeCode() != ptVarList && list->TypeCode() != ptList)) {
        LispError("Assoc p2 is geen lijst");
        return TParam::NewNumber(1);
    }
    if (!IsString(name.Get())) {
        LispError("Assoc p1 is geen string");
        return TParam::NewNumber(1);
    }
    if (list->TypeCode() == ptVarList) {
        const TVar_Col& vars = *list->AsVarList();
        // An empty list gives null and a name not found gives false. The first item whose Name
        // matches is copied, so the list keeps its own item.
        if (vars.Count() == 0)
            return nullptr;
        for (int32_t i = 0; i < vars.Count(); ++i) {
            if (vars.Items(i)->Name() == name->AsString())
                return vars.Items(i)->Copy();
        }
        return TParam::NewBoolean(false);
    }
    const TParamList& items = list->AsList();
    if (items.Empty())
        return nullptr;
    for (int32_t i = 0; i < items.Count(); ++i) {
        // Items that are not atoms have no name and are skipped.
        const auto* atom = dynamic_cast<const TAtom*>(items.Items(i));
        if (atom && atom->Name() == name->AsString())
            return atom->Copy();
    }
    return TParam::NewBoolean(false);
}

TParam* Nth(TParamList& Args, TLispEnvironment&)
{
    if (Args.Count() != 2) {
        LispError("Nth : Wrong number of parameters");
        return TParam::NewError();
    }
    Owned<TParam> index = TakeArgument(Args);
    Owned<TParam> list = TakeArgument(Args);
    if (list->TypeCode() != ptList) {
        LispError("Nth : par 2 is geen lijst");
        return TParam::NewError();
    }
    if (!index->IsNumber()) {
        LispError("Nth : par 1 is geen nummer");
        return TParam::NewError();
    }
    // The index is truncated toward zero and used directly as the Items position, so 1.9 reads
    // position 1. Negative or too large indexes become -1 instead of overflowing the int32_t cast.
    double i = std::trunc(index->AsNumber());
    int32_t position = i >= 0 && i < 2147483647.0 ? static_cast<int32_t>(i) : -1;
    return list->AsList().Items(position)->Copy();  // raises the list-index error outside the list
}

TParam* Length(TParamList& Args, TLispEnvironment&)
{
    if (Args.Count() != 1) {
        LispError("\r\nLength : wrong number of parameters");
        return TParam::NewError();
    }
    Owned<TParam> list = TakeArgument(Args);
    if (list->TypeCode() != ptList) {
        LispError("\r\nLength : parameter is geen lijst");
        return TParam::NewError();
    }
    // Counts the top-level items only; nested lists count as one each.
    return TParam::NewNumber(list->AsList().Count());
}

TParam* TypeOf(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> value = TakeArgument(Args);
    Owned<TParam> code = TakeArgument(Args);
    // The type code is compared as a number, so a fractional code never matches. A missing value
    // or a non-number code gives false without a message.
    return TParam::NewBoolean(value && IsNumber(code.Get()) && value->TypeCode() == code->AsNumber());
}

// ---- input and output

std::string PrincText(const TParam& Value)
{
    // Lists print recursively inside parentheses with one space between items, so a nested list
    // keeps its own brackets.
    if (Value.TypeCode() == ptList) {
        std::string text = "(";
        const TParamList& items = Value.AsList();
        for (int32_t i = 0; i < items.Count(); ++i)
            text += (i > 0 ? " " : "") + PrincText(*items.Items(i));
        return text + ")";
    }
    if (Value.IsNumber())
        return LispFixed(Value.AsNumber(), 6, 2);
    // Booleans print with a space on each side.
    if (Value.IsBoolean())
        return Value.AsBoolean() ? " T " : " nil ";
    if (Value.IsString())
        return Value.AsString();
    return Value.AsText();
}

TParam* Princ(TParamList& Args, TLispEnvironment&)
{
    ILispOutput* target = LispDefaultOutput();
    // A trailing handle is taken off before printing, so it is never printed itself. If it has no
    // output, the default target stays.
    if (Args.Last() && Args.Last()->TypeCode() == ptHandle) {
        Owned<TParam> handle = Args.TakeLast();
        if (handle->AsOutput())
            target = handle->AsOutput();
    }
    std::string text;
    while (!Args.Empty())
        text += PrincText(*TakeArgument(Args));
    // With no target at all, the text goes to LispLogStatus without the line break that an output
    // gets.
    if (target)
        target->Write(text + "\r\n");
    else
        LispLogStatus(text);
    return TParam::NewBoolean(true);
}

TParam* Show(TParamList& Args, TLispEnvironment&)
{
    Owned<TParam> message = TakeArgument(Args);
    if (!IsString(message.Get())) {
        LispError("error showmessage");
        return TParam::NewBoolean(false);
    }
    try {
        // Any exception from the message box becomes false, not a Lisp error.
        rtl::ShowInformation(message->AsString());
        return TParam::NewBoolean(true);
    } catch (...) {
        return TParam::NewBoolean(false);
    }
}

TParam* ReadLn(TParamList&, TLispEnvironment&)
{
    std::string line;
    // Without input, the error is reported and an empty string stands in, so callers still get a
    // string.
    if (!LispReadLine(line)) {
        LispError("READLN : geen invoer");
        return TParam::NewString("");
    }
    return TParam::NewString(line);
}

TParam* True(TParamList&, TLispEnvironment&)
{
    return TParam::NewBoolean(true);
}

TParam* Open(TParamList& Args, TLispEnvironment&)
{
    return Args.Count() == 2 ? nullptr : TParam::NewBoolean(false);
}

TParam* Close(TParamList& Args, TLispEnvironment&)
{
    return TParam::NewBoolean(Args.Count() == 1);
}

TParam* Beep(TParamList&, TLispEnvironment&)
{
    return TParam::NewError();
}

TParam* VarListMove(TParamList& Args, TLispEnvironment&)
{
    if (Args.Count() == 3 && Args.Items(0)->TypeCode() == ptDataSet)
        return nullptr;
    return TParam::NewBoolean(false);
}

// One row of CoreEntries; its fields are the TBuiltinKeyWord constructor's arguments in the same
// order.
struct TCoreEntry {
    const char* Name;
    int32_t Kind;
    TBuiltinKeyWord::THandler Handler;
    bool Traced;
    bool Resolving;
    TBuiltinKeyWord::THelp Help;
};

// Short names keep the flag columns of CoreEntries readable: the first flag is Traced, the second
// Resolving.
constexpr bool T = true;
constexpr bool F = false;

// Keywords are registered in this row order, and one handler can serve several names, as True does
// for DELAY.
const TCoreEntry CoreEntries[] = {
    {"+", kwFunction, Plus, T, T, {nullptr, nullptr, nullptr}},
    {"-", kwFunction, Minus, T, T, {nullptr, nullptr, nullptr}},
    {"*", kwFunction, Times, T, T, {nullptr, nullptr, nullptr}},
    {"/", kwFunction, Divide, T, T, {nullptr, nullptr, nullptr}},
    {"DIV", kwFunction, Div, T, T, {nullptr, nullptr, nullptr}},
    {"MOD", kwFunction, Mod, T, T, {nullptr, nullptr, nullptr}},
    {"TRUNC", kwFunction, Trunc, T, T, {nullptr, nullptr, nullptr}},
    {"SQR", kwFunction, Sqr, T, T, {nullptr, nullptr, nullptr}},
    {"SQRT", kwFunction, Sqrt, T, T, {nullptr, nullptr, nullptr}},
    {"ABS", kwFunction, Abs, T, T, {"p1 = getal", "absolute waarde p1", ""}},
    {"NEG", kwFunction, Neg, F, T, {nullptr, nullptr, nullptr}},
    {"NOT", kwFunction, Not, T, T, {nullptr, nullptr, nullptr}},
    {"AND", kwFunction, And, T, T, {nullptr, nullptr, nullptr}},
    {"OR", kwFunction, Or, T, T, {nullptr, nullptr, nullptr}},
    {"=", kwFunction, Eq, T, F, {nullptr, nullptr, nullptr}},
    {"<>", kwFunction, NotEq, T, F, {nullptr, nullptr, nullptr}},
    {">", kwFunction, Greater, T, F, {nullptr, nullptr, nullptr}},
    {"<", kwFunction, Less, T, F, {nullptr, nullptr, nullptr}},
    {">=", kwFunction, GreaterEq, T, F, {nullptr, nullptr, nullptr}},
    {"<=", kwFunction, LessEq, T, F, {nullptr, nullptr, nullptr}},
    {"SET", kwSet, Set, T, F, {nullptr, nullptr, nullptr}},
    {"SETG", kwSet, SetG, T, F, {nullptr, nullptr, nullptr}},
    {"EXIST", kwExist, Exist, T, F, {nullptr, nullptr, nullptr}},
    {"COND", kwFunction, Cond, T, F, {nullptr, nullptr, nullptr}},
    {"IF", kwIf, If, T, F, {nullptr, nullptr, nullptr}},
    {"ATOF", kwFunction, Atof, T, F, {nullptr, nullptr, nullptr}},
    {"FTOA", kwFunction, Ftoa, T, F, {nullptr, nullptr, nullptr}},
    {"TRIMLEFT", kwFunction, TrimLeft, T, F, {nullptr, nullptr, nullptr}},
    {"TRIMRIGHT", kwFunction, TrimRight, T, F, {nullptr, nullptr, nullptr}},
    {"STRCAT", kwFunction, StrCat, T, F, {nullptr, nullptr, nullptr}},
    {"STRDEL", kwFunction, StrDel, T, F, {nullptr, nullptr, nullptr}},
    {"STRCOPY", kwFunction, StrCopy, F, F, {nullptr, nullptr, nullptr}},
    {"MASK", kwFunction, Mask, T, F, {nullptr, nullptr, nullptr}},
    {"LOL", kwFunction, Lol, T, T, {nullptr, nullptr, nullptr}},
    {"LOR", kwFunction, Lor, T, T, {nullptr, nullptr, nullptr}},
    {"LIST", kwFunction, List, T, F, {nullptr, nullptr, nullptr}},
    {"ASSOC", kwFunction, Assoc, T, F, {nullptr, nullptr, nullptr}},
    {"NTH", kwFunction, Nth, T, F, {nullptr, nullptr, nullptr}},
    {"LENGTH", kwFunction, Length, F, F, {nullptr, nullptr, nullptr}},
    {"TYPEOF", kwFunction, TypeOf, F, F, {nullptr, nullptr, nullptr}},
    {"PRINC", kwFunction, Princ, T, F, {nullptr, nullptr, nullptr}},
    {"SHOW", kwFunction, Show, T, T, {"p1 = bericht", "none", "Laat windows messagebox op met p1 als bericht"}},
    {"READLN", kwFunction, ReadLn, T, F, {nullptr, nullptr, nullptr}},
    {"DELAY", kwFunction, True, F, F, {nullptr, nullptr, nullptr}},
    {"OPEN", kwFunction, Open, F, F, {nullptr, nullptr, nullptr}},
    {"CLOSE", kwFunction, Close, F, F, {nullptr, nullptr, nullptr}},
    {"BEEP", kwFunction, Beep, F, F, {nullptr, nullptr, nullptr}},
    {"VARLISTFIRST", kwFunction, VarListMove, F, F, {nullptr, nullptr, nullptr}},
    {"VARLISTNEXT", kwFunction, VarListMove, F, F, {nullptr, nullptr, nullptr}},
    {"VARLISTPREV", kwFunction, VarListMove, F, F, {nullptr, nullptr, nullptr}},
    {"VARLISTLAST", kwFunction, VarListMove, F, F, {nullptr, nullptr, nullptr}},
    {"EOFVARLIST", kwFunction, VarListMove, F, F, {nullptr, nullptr, nullptr}},
    {"BOFVARLIST", kwFunction, VarListMove, F, F, {nullptr, nullptr, nullptr}},
};

}  // namespace

void RegisterCoreKeywords()
{
    // Each row becomes a new TBuiltinKeyWord added to LispKeywords.
    for (const TCoreEntry& e : CoreEntries)
        LispKeywords().Add(new TBuiltinKeyWord(e.Name, e.Kind, e.Handler, e.Traced, e.Resolving, e.Help));
    // The keywords whose work the evaluation loop does: only their trace line.
    LispKeywords().Add(new TKeyWord("WHILE", kwWhile));
    LispKeywords().Add(new TKeyWord("CASE", kwCase));
    LispKeywords().Add(new TKeyWord("CASEINC", kwCaseInc));
    LispKeywords().Add(new TKeyWord("PROGN", kwFunction));
}
