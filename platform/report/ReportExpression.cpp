/*
 * Parses and evaluates the small expression language of report texts, conditions and filters.
 * Parser reads a text by recursive descent into a tree of TExprNode, whose heights it tracks so
 * that no tree grows too tall. TExpression keeps the text and the root. Eval walks the tree
 * against an IExpressionScope, which resolves names, supplies functions and takes back what var
 * arguments receive; a call the scope declines falls to BuiltIn. Thread-local counters bound
 * nesting and the steps of each outermost evaluation, unless a TEvaluationBudget is in place.
 * TTextTemplate splits a text into literal runs and bracketed expressions, and joins their
 * formatted values.
 */
#include "ReportExpression.h"

#include "ClassBuilder.h"
#include "DateUtils.h"
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

RTL_IMPLEMENT_CLASS(report::EReportError, rtl::Exception)

namespace report {

namespace {

// Deeper nesting than this is refused, so that a hostile text cannot exhaust
// the stack of the parser or the evaluator: it bounds the parser's recursion,
// the height of a parsed tree (a sum of many terms is a tree as tall as its
// terms) and the nesting of evaluations at run time, counted across
// expressions (a variable read inside an expression evaluates its own).
constexpr int kMaxDepth = 1000;

// Arithmetic indexes its operator names by static_cast<int>(Op), so the order of these values must
// match that table.
enum class TOp { Or, And, Not, Eq, Ne, Lt, Le, Gt, Ge, Add, Sub, Mul, Div, IntDiv, Mod, Neg };

}  // namespace

// A node of a parsed tree. Args holds the one operand of Unary, the left then right operand of
// Binary, and the arguments of Call. A Name has one part, or two when written as "ds.field".
struct TExprNode {
    enum Kind { Literal, Name, Call, Unary, Binary } NodeKind = Literal;
    db::Variant Value;               // Literal
    std::vector<std::string> Parts;  // Name: as written; Call: Parts[0] upper-cased
    TOp Op = TOp::Add;               // Unary, Binary
    std::vector<std::unique_ptr<TExprNode>> Args;
    // Leaves keep 1, and Adopt raises a parent to its tallest child plus one, so the tree of "1 +
    // 2" has a root of height 2.
    int Height = 1;  // of the tree below and including this node
};

namespace {

// Column is a zero-based position in Text and is shown one-based, so a fault at position 0 reads
// "column 1".
[[noreturn]] void Fail(std::string_view Text, size_t Column, const std::string& What)
{
    throw EReportError("expression '" + std::string(Text) + "', column " + std::to_string(Column + 1) + ": " + What);
}

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Upper(std::string_view s)
{
    return rtl::UpperCase(s);
}

// Recursive descent over the text, one token of look-ahead.
class Parser {
public:
    // The view must stay valid while Run works; the nodes copy every text they keep, so the tree
    // does not point back into it.
    explicit Parser(std::string_view Text) : FText(Text) {}

    // Empty or blank text gives a null root, which Evaluate turns into null. Anything left after a
    // full expression is a fault, so "1 2" fails at column 3.
    std::unique_ptr<TExprNode> Run()
    {
        Skip();
        if (FPos >= FText.size())
            return nullptr;
        auto node = ParseOr(0);
        Skip();
        if (FPos < FText.size())
            Fail(FText, FPos, "unexpected '" + std::string(1, FText[FPos]) + "'");
        return node;
    }

private:
    std::string_view FText;
    size_t FPos = 0;

    void Skip()
    {
        while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
    }

    // Whether the keyword Word (a whole identifier) comes next; consumes it.
    bool Keyword(std::string_view Word)
    {
        Skip();
        size_t end = FPos;
        while (end < FText.size() && IsIdentChar(FText[end]))
            ++end;
        // A word is taken only when the whole identifier matches, ignoring case, so "order" is not
        // read as "or" and "AND" counts as "and".
        if (end - FPos != Word.size() || !rtl::SameText(FText.substr(FPos, end - FPos), Word))
            return false;
        FPos = end;
        return true;
    }

    // This is a plain prefix match, so callers must try longer symbols before their prefixes.
    bool Symbol(std::string_view S)
    {
        Skip();
        if (FText.substr(FPos, S.size()) != S)
            return false;
        FPos += S.size();
        return true;
    }

    static std::unique_ptr<TExprNode> Make(TExprNode::Kind Kind, TOp Op)
    {
        auto node = std::make_unique<TExprNode>();
        node->NodeKind = Kind;
        node->Op = Op;
        return node;
    }

    // Makes Child an argument of Node; refuses a tree taller than kMaxDepth.
    void Adopt(TExprNode& Node, std::unique_ptr<TExprNode> Child) const
    {
        // Height is checked here as well as Depth, because a left-leaning chain such as "1+1+1..."
        // is built in a loop without recursion and only its height grows.
        Node.Height = std::max(Node.Height, Child->Height + 1);
        if (Node.Height > kMaxDepth)
            Fail(FText, FPos, "nested too deeply");
        Node.Args.push_back(std::move(Child));
    }

    std::unique_ptr<TExprNode> Binary(TOp Op, std::unique_ptr<TExprNode> L, std::unique_ptr<TExprNode> R) const
    {
        auto node = Make(TExprNode::Binary, Op);
        Adopt(*node, std::move(L));
        Adopt(*node, std::move(R));
        return node;
    }

    // Depth rises by eight for each opening parenthesis (ParseOr through ParsePrimary back to
    // ParseOr), so text nested 125 parentheses deep is refused when ParseNot checks depth 1002.
    void Deeper(int Depth) const
    {
        if (Depth > kMaxDepth)
            Fail(FText, FPos, "nested too deeply");
    }

    // Lowest precedence. The loop makes "a or b or c" group as "(a or b) or c".
    std::unique_ptr<TExprNode> ParseOr(int Depth)
    {
        Deeper(Depth);
        auto left = ParseAnd(Depth + 1);
        while (Keyword("or"))
            left = Binary(TOp::Or, std::move(left), ParseAnd(Depth + 1));
        return left;
    }

    // No Deeper check is made here: this is only reached from ParseOr, and ParseNot checks one
    // level below.
    std::unique_ptr<TExprNode> ParseAnd(int Depth)
    {
        auto left = ParseNot(Depth + 1);
        while (Keyword("and"))
            left = Binary(TOp::And, std::move(left), ParseNot(Depth + 1));
        return left;
    }

    // "not" binds more loosely than comparison, so "not a = b" reads as "not (a = b)". Each extra
    // "not" recurses one level deeper.
    std::unique_ptr<TExprNode> ParseNot(int Depth)
    {
        Deeper(Depth);
        if (!Keyword("not"))
            return ParseComparison(Depth + 1);
        auto node = Make(TExprNode::Unary, TOp::Not);
        Adopt(*node, ParseNot(Depth + 1));
        return node;
    }

    std::unique_ptr<TExprNode> ParseComparison(int Depth)
    {
        auto left = ParseAdditive(Depth + 1);
        // Two-character operators come first, so "<=" is not read as "<" followed by a stray "=".
        static const std::pair<const char*, TOp> ops[] = {{"<>", TOp::Ne}, {"<=", TOp::Le}, {">=", TOp::Ge},
                                                          {"=", TOp::Eq},  {"<", TOp::Lt},  {">", TOp::Gt}};
        // Only one comparison is read, so in "a < b < c" the "< c" is left over and Run (or a
        // closing parenthesis) reports it.
        for (const auto& [text, op] : ops)
            if (Symbol(text))
                return Binary(op, std::move(left), ParseAdditive(Depth + 1));
        return left;
    }

    std::unique_ptr<TExprNode> ParseAdditive(int Depth)
    {
        auto left = ParseMultiplicative(Depth + 1);
        for (;;) {
            if (Symbol("+"))
                left = Binary(TOp::Add, std::move(left), ParseMultiplicative(Depth + 1));
            else if (Symbol("-"))
                left = Binary(TOp::Sub, std::move(left), ParseMultiplicative(Depth + 1));
            else
                return left;
        }
    }

    // "div" and "mod" are words and are read as whole identifiers, while "/" always gives real
    // division.
    std::unique_ptr<TExprNode> ParseMultiplicative(int Depth)
    {
        auto left = ParseUnary(Depth + 1);
        for (;;) {
            TOp op;
            if (Symbol("*"))
                op = TOp::Mul;
            else if (Symbol("/"))
                op = TOp::Div;
            else if (Keyword("div"))
                op = TOp::IntDiv;
            else if (Keyword("mod"))
                op = TOp::Mod;
            else
                return left;
            left = Binary(op, std::move(left), ParseUnary(Depth + 1));
        }
    }

    // A unary '+' is dropped. Each '-' adds a Neg node, so "--5" is Neg(Neg(5)).
    std::unique_ptr<TExprNode> ParseUnary(int Depth)
    {
        Deeper(Depth);
        if (Symbol("-")) {
            auto node = Make(TExprNode::Unary, TOp::Neg);
            Adopt(*node, ParseUnary(Depth + 1));
            return node;
        }
        if (Symbol("+"))
            return ParseUnary(Depth + 1);
        return ParsePrimary(Depth + 1);
    }

    std::unique_ptr<TExprNode> ParsePrimary(int Depth)
    {
        Skip();
        if (FPos >= FText.size())
            Fail(FText, FPos, "value expected at the end");
        // Skip has already run, so c is the first character of the value.
        char c = FText[FPos];
        if (Symbol("(")) {
            auto node = ParseOr(Depth + 1);
            if (!Symbol(")"))
                Fail(FText, FPos, "')' expected");
            return node;
        }
        if (c == '\'')
            return Literal(ParseString('\''));
        if (std::isdigit(static_cast<unsigned char>(c)))
            return ParseNumber();
        if (IsIdentStart(c))
            return ParseNameOrCall(Depth);
        Fail(FText, FPos, "unexpected '" + std::string(1, c) + "'");
    }

    // Op is never read for a literal.
    static std::unique_ptr<TExprNode> Literal(db::Variant Value)
    {
        auto node = Make(TExprNode::Literal, TOp::Add);
        node->Value = std::move(Value);
        return node;
    }

    // A quoted text from FPos (at the opening Quote); a doubled quote stands
    // for one.
    std::string ParseString(char Quote)
    {
        size_t start = FPos++;
        std::string value;
        for (;;) {
            if (FPos >= FText.size())
                Fail(FText, start, "text not closed");
            char c = FText[FPos++];
            if (c != Quote) {
                value += c;
                continue;
            }
            if (FPos < FText.size() && FText[FPos] == Quote) {
                value += Quote;
                ++FPos;
                continue;
            }
            return value;
        }
    }

    // Digits alone make an Integer when they fit in int64. A fraction or exponent, or an integer
    // too large such as 9223372036854775808, makes a double. A '.' not followed by a digit, or an
    // 'e' with no digits, is left unread for the caller to reject. "1e400" is refused as out of
    // range.
    std::unique_ptr<TExprNode> ParseNumber()
    {
        size_t start = FPos;
        bool isFloat = false;
        while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && std::isdigit(static_cast<unsigned char>(FText[FPos + 1]))) {
            isFloat = true;
            for (++FPos; FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]));)
                ++FPos;
        }
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            size_t p = FPos + 1;
            if (p < FText.size() && (FText[p] == '+' || FText[p] == '-'))
                ++p;
            if (p < FText.size() && std::isdigit(static_cast<unsigned char>(FText[p]))) {
                isFloat = true;
                for (FPos = p; FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]));)
                    ++FPos;
            }
        }
        const char* first = FText.data() + start;
        const char* last = FText.data() + FPos;
        if (!isFloat) {
            int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc())
                return Literal(value);
        }
        double value = 0;
        auto result = std::from_chars(first, last, value);
        if (result.ec != std::errc() || !std::isfinite(value))
            Fail(FText, start, "number out of range");
        return Literal(value);
    }

    std::string ParseIdentifier()
    {
        size_t start = FPos;
        while (FPos < FText.size() && IsIdentChar(FText[FPos]))
            ++FPos;
        // A single trailing '#' belongs to the name, as in "TOTALPAGES#".
        if (FPos < FText.size() && FText[FPos] == '#')
            ++FPos;
        return std::string(FText.substr(start, FPos - start));
    }

    std::unique_ptr<TExprNode> ParseNameOrCall(int Depth)
    {
        std::string name = ParseIdentifier();
        std::string upper = Upper(name);
        // TRUE, FALSE and NULL are recognised in any case and win over any scope name of the same
        // spelling.
        if (upper == "TRUE" || upper == "FALSE")
            return Literal(upper == "TRUE");
        if (upper == "NULL")
            return Literal(db::Variant());
        // A call name is upper-cased, but a plain name keeps its spelling for the scope to match.
        // Symbol skips spaces first, so "f (x)" is a call.
        if (Symbol("("))
            return ParseCall(std::move(upper), Depth);
        auto node = Make(TExprNode::Name, TOp::Add);
        node->Parts.push_back(std::move(name));
        if (FPos < FText.size() && FText[FPos] == '.') {
            ++FPos;
            // A quoted field name may hold spaces or other characters, with doubled '"' standing
            // for one, as in ds."Unit Price".
            if (FPos < FText.size() && FText[FPos] == '"')
                node->Parts.push_back(ParseString('"'));
            else if (FPos < FText.size() && IsIdentStart(FText[FPos]))
                node->Parts.push_back(ParseIdentifier());
            else
                Fail(FText, FPos, "field name expected after '.'");
        }
        return node;
    }

    // "f()" gives a call with no arguments. "f(1,)" fails because ParsePrimary finds ')'.
    std::unique_ptr<TExprNode> ParseCall(std::string UpperName, int Depth)
    {
        auto node = Make(TExprNode::Call, TOp::Add);
        node->Parts.push_back(std::move(UpperName));
        if (Symbol(")"))
            return node;
        do
            Adopt(*node, ParseOr(Depth + 1));
        while (Symbol(","));
        if (!Symbol(")"))
            Fail(FText, FPos, "')' or ',' expected");
        return node;
    }
};

// ---- values --------------------------------------------------------------

bool IsNumeric(const db::Variant& V)
{
    // Booleans and dates count as numbers, so they pass CheckNumbers and Compare alongside numeric
    // values. Null and text do not.
    switch (V.Kind()) {
    case db::TVarKind::Integer:
    case db::TVarKind::Float:
    case db::TVarKind::Currency:
    case db::TVarKind::Decimal:
    case db::TVarKind::DateTime:
    case db::TVarKind::Boolean:
        return true;
    case db::TVarKind::Null:
    case db::TVarKind::String:
        return false;
    }
    return false;
}

bool BothIntegers(const db::Variant& A, const db::Variant& B)
{
    return A.Kind() == db::TVarKind::Integer && B.Kind() == db::TVarKind::Integer;
}

[[noreturn]] void ValueError(const std::string& What)
{
    throw EReportError(What);
}

void CheckNumbers(const db::Variant& A, const db::Variant& B, const char* Op)
{
    if (!IsNumeric(A) || !IsNumeric(B))
        ValueError(std::string("operator ") + Op + " needs numbers");
}

// The order of steps fixes the rules. First, a '+' with text on either side joins the two as text,
// so 'n' + 1 gives "n1" and 'a' + null gives "a". Next, any other null operand gives null. Integer
// results are exact unless they would overflow; an overflow falls through to double.
db::Variant Arithmetic(TOp Op, const db::Variant& A, const db::Variant& B)
{
    if (Op == TOp::Add && (A.Kind() == db::TVarKind::String || B.Kind() == db::TVarKind::String))
        return ValueText(A) + ValueText(B);
    if (A.IsNull() || B.IsNull())
        return db::Variant();
    static const char* const names[] = {"or", "and", "not", "=", "<>", "<", "<=", ">", ">=",
                                        "+", "-", "*", "/", "div", "mod", "-"};
    CheckNumbers(A, B, names[static_cast<int>(Op)]);
    if (Op == TOp::IntDiv || Op == TOp::Mod) {
        int64_t a = A.AsInt64(), b = B.AsInt64();
        if (b == 0)
            ValueError("division by zero");
        // INT64_MIN div -1 would overflow int64, so the quotient is returned as a double and the
        // remainder as 0.
        if (a == INT64_MIN && b == -1)
            return Op == TOp::IntDiv ? db::Variant(-static_cast<double>(a)) : db::Variant(int64_t{0});
        return Op == TOp::IntDiv ? db::Variant(a / b) : db::Variant(a % b);
    }
    // Only '/' skips the integer path, so 7 / 2 is 3.5 while 7 div 2 is 3.
    if (BothIntegers(A, B) && Op != TOp::Div) {
        int64_t a = A.AsInt64(), b = B.AsInt64(), r = 0;
        bool overflow = Op == TOp::Add   ? __builtin_add_overflow(a, b, &r)
                        : Op == TOp::Sub ? __builtin_sub_overflow(a, b, &r)
                                         : __builtin_mul_overflow(a, b, &r);
        if (!overflow)
            return r;
    }
    double a = A.AsFloat(), b = B.AsFloat();
    switch (Op) {
    case TOp::Add: return a + b;
    case TOp::Sub: return a - b;
    case TOp::Mul: return a * b;
    case TOp::Div:
        if (b == 0)
            ValueError("division by zero");
        return a / b;
    default: break;
    }
    return db::Variant();
}

// -1, 0, 1; raises when the two cannot be compared.
int Compare(const db::Variant& A, const db::Variant& B)
{
    if (A.Kind() == db::TVarKind::String && B.Kind() == db::TVarKind::String) {
        int c = A.StringRef().compare(B.StringRef());
        return (c > 0) - (c < 0);
    }
    if (!IsNumeric(A) || !IsNumeric(B))
        ValueError("cannot compare text with a number");
    if (BothIntegers(A, B)) {
        int64_t a = A.AsInt64(), b = B.AsInt64();
        return (a > b) - (a < b);
    }
    double a = A.AsFloat(), b = B.AsFloat();
    return (a > b) - (a < b);
}

db::Variant Comparison(TOp Op, const db::Variant& A, const db::Variant& B)
{
    // Null equals only null, and ordering against null is always false without raising: null < 1
    // is false and null <> 1 is true.
    if (A.IsNull() || B.IsNull()) {
        bool same = A.IsNull() && B.IsNull();
        return Op == TOp::Eq ? same : Op == TOp::Ne ? !same : false;
    }
    int c = Compare(A, B);
    switch (Op) {
    case TOp::Eq: return c == 0;
    case TOp::Ne: return c != 0;
    case TOp::Lt: return c < 0;
    case TOp::Le: return c <= 0;
    case TOp::Gt: return c > 0;
    case TOp::Ge: return c >= 0;
    default: break;
    }
    return db::Variant();
}

// Null counts as false, so a filter or condition that yields null acts as false. Text is refused
// rather than guessed.
bool Truth(const db::Variant& V)
{
    if (V.IsNull())
        return false;
    if (V.Kind() == db::TVarKind::String)
        ValueError("a Boolean expected, found text '" + V.StringRef() + "'");
    return V.AsBoolean();
}

// UTF-8 helpers: Copy and Length count characters, not bytes.
size_t CharStart(const std::string& S, int64_t Index)
{
    size_t pos = 0;
    for (int64_t i = 0; i < Index && pos < S.size(); ++i)
        for (++pos; pos < S.size() && (static_cast<unsigned char>(S[pos]) & 0xC0) == 0x80;)
            ++pos;
    return pos;
}

// Counts every byte that is not a continuation byte, which is one per character.
int64_t CharCount(const std::string& S)
{
    int64_t count = 0;
    for (char c : S)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void CheckArgs(const std::string& Name, const std::vector<db::Variant>& Args, size_t Count)
{
    if (Args.size() != Count)
        ValueError(Name + " expects " + std::to_string(Count) + " argument" + (Count == 1 ? "" : "s") + ", found " +
                   std::to_string(Args.size()));
}

// Args are counted before nulls are looked at. Any null argument then makes the result null,
// except for the four text functions, which treat null as empty text.
db::Variant BuiltIn(const std::string& Name, std::vector<db::Variant>& Args)
{
    using Fn = std::function<db::Variant(std::vector<db::Variant>&)>;
    static const std::vector<std::tuple<const char*, size_t, Fn>> table = {
        {"FORMATFLOAT", 2, [](auto& a) { return db::Variant(rtl::FormatFloat(ValueText(a[0]), a[1].AsFloat())); }},
        {"FORMATDATETIME", 2,
         [](auto& a) { return db::Variant(rtl::FormatDateTime(ValueText(a[0]), a[1].AsDateTime())); }},
        {"DATETOSTR", 1, [](auto& a) { return db::Variant(rtl::DateToStr(a[0].AsDateTime())); }},
        {"INTTOSTR", 1, [](auto& a) { return db::Variant(rtl::IntToStr(a[0].AsInt64())); }},
        {"FLOATTOSTR", 1, [](auto& a) { return db::Variant(rtl::FloatToStr(a[0].AsFloat())); }},
        {"TRIM", 1, [](auto& a) { return db::Variant(rtl::Trim(ValueText(a[0]))); }},
        {"UPPERCASE", 1, [](auto& a) { return db::Variant(rtl::AnsiUpperCase(ValueText(a[0]))); }},
        {"LOWERCASE", 1, [](auto& a) { return db::Variant(rtl::AnsiLowerCase(ValueText(a[0]))); }},
        {"LENGTH", 1, [](auto& a) { return db::Variant(CharCount(ValueText(a[0]))); }},
        {"COPY", 3,
         [](auto& a) {
             std::string s = ValueText(a[0]);
             // COPY is 1-based and clamps a start below 1 to 1 and a negative count to 0.
             // COPY('abcdef', 2, 3): from is 1, begin is 1, end is 1 + 3, which gives "bcd". A
             // start past the end gives empty text.
             int64_t from = std::max<int64_t>(a[1].AsInt64(), 1) - 1;
             int64_t count = std::max<int64_t>(a[2].AsInt64(), 0);
             size_t begin = CharStart(s, from);
             size_t end = begin + CharStart(s.substr(begin), count);
             return db::Variant(s.substr(begin, end - begin));
         }},
    };
    for (const auto& [name, count, fn] : table) {
        if (Name != name)
            continue;
        CheckArgs(Name, Args, count);
        for (const auto& arg : Args)
            if (arg.IsNull() && Name != "TRIM" && Name != "UPPERCASE" && Name != "LOWERCASE" && Name != "LENGTH")
                return db::Variant();
        return fn(Args);
    }
    // Reached when neither the scope nor this table knows the name.
    ValueError("unknown function " + Name);
}

// How deeply evaluations nest on this thread, across expressions, and how
// many steps (nodes evaluated) the running budget still allows.
thread_local int evalDepth = 0;
thread_local int64_t stepsLeft = 0;
// Used only to word the fault message and to compute Used().
thread_local int64_t stepsGranted = 0;
// Set while a TEvaluationBudget exists. When it is unset, each outermost evaluation refills the
// steps to kDefaultSteps.
thread_local bool budgetInstalled = false;

// Without a budget of the caller, each outermost evaluation gets this many steps.
constexpr int64_t kDefaultSteps = 10'000'000;

// A guard made for each node evaluated and each var argument read. It checks nesting, charges one
// step, and counts one level until destroyed. evalDepth rises only after both checks pass, because
// a constructor that throws runs no destructor and the count would otherwise be left one too high.
class TEvalDepth {
public:
    TEvalDepth()
    {
        if (evalDepth >= kMaxDepth)
            ValueError("nested too deeply");
        if (evalDepth == 0 && !budgetInstalled)
            stepsLeft = stepsGranted = kDefaultSteps;
        if (--stepsLeft < 0) {
            // Clamping to 0 keeps Used() at no more than the steps granted. Any later step under
            // the same budget still fails at once.
            stepsLeft = 0;
            ValueError("more than " + std::to_string(stepsGranted) + " evaluation steps");
        }
        ++evalDepth;
    }
    ~TEvalDepth() { --evalDepth; }
    TEvalDepth(const TEvalDepth&) = delete;
    TEvalDepth& operator=(const TEvalDepth&) = delete;
};

db::Variant Eval(const TExprNode& Node, IExpressionScope& Scope);

db::Variant EvalCall(const TExprNode& Node, IExpressionScope& Scope)
{
    const std::string& name = Node.Parts[0];
    // IIF is handled before any argument is evaluated, so only the chosen branch runs. IIF(x = 0,
    // 0, 1 / x) never divides by zero, and a null condition picks the third argument.
    if (name == "IIF") {
        if (Node.Args.size() != 3)
            ValueError("IIF expects 3 arguments, found " + std::to_string(Node.Args.size()));
        return Eval(*Node.Args[Truth(Eval(*Node.Args[0], Scope)) ? 1 : 2], Scope);
    }
    std::vector<db::Variant> args;
    args.reserve(Node.Args.size());
    // The var arguments written as bare names: they pass the variable and
    // receive what the function writes. A name that is no variable passes as
    // an object's name (a dataset's) to an argument of an object type, else
    // as null.
    std::vector<size_t> bound;
    for (size_t i = 0; i < Node.Args.size(); ++i) {
        const TExprNode& arg = *Node.Args[i];
        if (arg.NodeKind == TExprNode::Name && arg.Parts.size() == 1 && Scope.IsVarArgument(name, i)) {
            TEvalDepth depth;
            db::Variant value;
            // When the name is unknown and the argument takes no object, the value stays null.
            if (!Scope.NameValue(arg.Parts, value) && Scope.IsObjectArgument(name, i))
                value = arg.Parts[0];
            args.push_back(std::move(value));
            bound.push_back(i);
        } else {
            args.push_back(Eval(arg, Scope));
        }
    }
    db::Variant result;
    // The scope is asked first. Var arguments are written back only when it handled the call. The
    // size check covers a function that shrank the vector.
    if (Scope.CallFunction(name, &Node, args, result)) {
        for (size_t i : bound)
            if (i < args.size())
                Scope.AssignVariable(Node.Args[i]->Parts[0], args[i]);
        return result;
    }
    // Args goes by reference, but nothing is written back for a built-in.
    return BuiltIn(name, args);
}

// A name: what the scope knows by it, else the function of that name called
// without arguments.
db::Variant EvalName(const TExprNode& Node, IExpressionScope& Scope)
{
    db::Variant value;
    if (Scope.NameValue(Node.Parts, value))
        return value;
    std::vector<db::Variant> none;
    if (Node.Parts.size() == 1 && Scope.CallFunction(Upper(Node.Parts[0]), &Node, none, value))
        return value;
    ValueError("unknown name '" + Node.Parts[0] + "'");
}

// Each node costs one step and one nesting level through the guard.
db::Variant Eval(const TExprNode& Node, IExpressionScope& Scope)
{
    TEvalDepth depth;
    switch (Node.NodeKind) {
    case TExprNode::Literal: return Node.Value;
    case TExprNode::Name: return EvalName(Node, Scope);
    case TExprNode::Call: return EvalCall(Node, Scope);
    case TExprNode::Unary: {
        db::Variant v = Eval(*Node.Args[0], Scope);
        if (Node.Op == TOp::Not)
            return v.IsNull() ? db::Variant() : db::Variant(!Truth(v));
        if (v.IsNull())
            return v;
        // Negating INT64_MIN would overflow, so that value, like any other non-integer, is negated
        // as a double.
        if (v.Kind() == db::TVarKind::Integer && v.AsInt64() != INT64_MIN)
            return -v.AsInt64();
        CheckNumbers(v, v, "-");
        return -v.AsFloat();
    }
    case TExprNode::Binary: break;
    }
    const TExprNode& left = *Node.Args[0];
    const TExprNode& right = *Node.Args[1];
    switch (Node.Op) {
    // Or and And stop at the left operand when it decides the result, and always give a Boolean,
    // with null read as false.
    case TOp::Or: return Truth(Eval(left, Scope)) || Truth(Eval(right, Scope));
    case TOp::And: return Truth(Eval(left, Scope)) && Truth(Eval(right, Scope));
    case TOp::Eq:
    case TOp::Ne:
    case TOp::Lt:
    case TOp::Le:
    case TOp::Gt:
    case TOp::Ge: return Comparison(Node.Op, Eval(left, Scope), Eval(right, Scope));
    default: return Arithmetic(Node.Op, Eval(left, Scope), Eval(right, Scope));
    }
}

// Only one-part names count, compared upper-cased. Two-part names and calls written with
// parentheses do not match, but a bare zero-argument function name does.
bool Uses(const TExprNode& Node, std::string_view UpperName)
{
    if (Node.NodeKind == TExprNode::Name && Node.Parts.size() == 1 && Upper(Node.Parts[0]) == UpperName)
        return true;
    for (const auto& arg : Node.Args)
        if (Uses(*arg, UpperName))
            return true;
    return false;
}

}  // namespace

// Saves this thread's counters so that the destructor restores them, which lets budgets nest. A
// negative Steps becomes 0, so the first node evaluated fails. While it is in place, outermost
// evaluations share this budget instead of refilling.
TEvaluationBudget::TEvaluationBudget(int64_t Steps)
    : FSavedLeft(stepsLeft), FSavedGranted(stepsGranted), FSavedInstalled(budgetInstalled)
{
    stepsLeft = stepsGranted = std::max<int64_t>(Steps, 0);
    budgetInstalled = true;
}

TEvaluationBudget::~TEvaluationBudget()
{
    stepsLeft = FSavedLeft;
    stepsGranted = FSavedGranted;
    budgetInstalled = FSavedInstalled;
}

// The steps spent since this budget was installed, including those of nested budgets.
int64_t TEvaluationBudget::Used() const { return stepsGranted - stepsLeft; }

TExpression::TExpression() = default;
TExpression::~TExpression() = default;
TExpression::TExpression(TExpression&&) noexcept = default;
TExpression& TExpression::operator=(TExpression&&) noexcept = default;

TExpression TExpression::Parse(std::string_view Text)
{
    TExpression result;
    // FText is stored first so the parser reads the result's own text. A parse fault throws out of
    // here with no TExpression made.
    result.FText = std::string(Text);
    result.FRoot = Parser(result.FText).Run();
    return result;
}

db::Variant TExpression::Evaluate(IExpressionScope& Scope) const
{
    // An empty expression evaluates to null.
    if (!FRoot)
        return db::Variant();
    try {
        return Eval(*FRoot, Scope);
    } catch (const EReportError& e) {
        // A message that already starts with "expression '" comes from an inner expression, such
        // as a variable's, and passes unchanged so the innermost text is named. Any other fault
        // gets this text prefixed, so "division by zero" becomes "expression '1/0': division by
        // zero".
        if (e.Message().rfind("expression '", 0) == 0)
            throw;
        throw EReportError("expression '" + FText + "': " + e.Message());
    } catch (const rtl::Exception& e) {
        throw EReportError("expression '" + FText + "': " + e.Message());
    }
}

bool TExpression::UsesName(std::string_view UpperName) const
{
    return FRoot && Uses(*FRoot, UpperName);
}

// Null becomes empty text and Booleans become "True" or "False". Numbers and dates are converted
// by the variant itself.
std::string ValueText(const db::Variant& Value)
{
    switch (Value.Kind()) {
    case db::TVarKind::Null: return {};
    case db::TVarKind::Boolean: return Value.AsBoolean() ? "True" : "False";
    case db::TVarKind::String: return Value.StringRef();
    case db::TVarKind::Integer:
    case db::TVarKind::Float:
    case db::TVarKind::Currency:
    case db::TVarKind::Decimal:
    case db::TVarKind::DateTime: return Value.AsString();
    }
    return {};
}

// Format applies to dates through FormatDateTime and to numbers through FormatFloat. An empty
// format, or null, Booleans and text, fall back to ValueText.
std::string FormatValue(const db::Variant& Value, const std::string& Format)
{
    if (Format.empty())
        return ValueText(Value);
    switch (Value.Kind()) {
    case db::TVarKind::DateTime: return rtl::FormatDateTime(Format, Value.AsDateTime());
    case db::TVarKind::Integer:
    case db::TVarKind::Float:
    case db::TVarKind::Currency:
    case db::TVarKind::Decimal: return rtl::FormatFloat(Format, Value.AsFloat());
    case db::TVarKind::Null:
    case db::TVarKind::Boolean:
    case db::TVarKind::String: return ValueText(Value);
    }
    return {};
}

// "[[" stands for a literal '[', while a lone ']' outside brackets needs no escape. "Page [PAGE#]
// of [[x]" gives the literal "Page ", the expression PAGE#, and the literal " of [x]". An empty
// "[]" gives an expression that prints as empty text.
TTextTemplate TTextTemplate::Parse(std::string_view Text)
{
    TTextTemplate result;
    result.FSource = std::string(Text);
    std::string literal;
    size_t pos = 0;
    while (pos < Text.size()) {
        char c = Text[pos];
        if (c != '[') {
            literal += c;
            ++pos;
            continue;
        }
        if (pos + 1 < Text.size() && Text[pos + 1] == '[') {
            literal += '[';
            pos += 2;
            continue;
        }
        // The expression ends at the first ']' outside quotes.
        size_t end = pos + 1;
        char quote = 0;
        for (; end < Text.size(); ++end) {
            char e = Text[end];
            if (quote) {
                // A quote ends only at the same character. A doubled quote closes and at once
                // reopens, so "[IIF(a, ']', '')]" ends at the last ']'.
                quote = e == quote ? 0 : quote;
                continue;
            }
            if (e == '\'' || e == '"')
                quote = e;
            else if (e == ']')
                break;
        }
        // An unclosed quote also runs to the end, so it too is reported as an unclosed '['.
        if (end >= Text.size())
            throw EReportError("text '" + std::string(Text) + "': '[' at column " + std::to_string(pos + 1) +
                               " is not closed");
        if (!literal.empty())
            result.FParts.push_back(Part{false, std::move(literal), {}});
        literal.clear();
        // A fault inside the brackets is raised by TExpression::Parse, with the column counted
        // within the bracketed text.
        result.FParts.push_back(Part{true, {}, TExpression::Parse(Text.substr(pos + 1, end - pos - 1))});
        pos = end + 1;
    }
    if (!literal.empty())
        result.FParts.push_back(Part{false, std::move(literal), {}});
    return result;
}

// The same Format applies to every expression of the template, and literal runs are copied
// unchanged.
std::string TTextTemplate::Evaluate(IExpressionScope& Scope, const std::string& Format) const
{
    std::string text;
    for (const Part& part : FParts)
        text += part.IsExpression ? FormatValue(part.Expression.Evaluate(Scope), Format) : part.Literal;
    return text;
}

bool TTextTemplate::UsesName(std::string_view UpperName) const
{
    for (const Part& part : FParts)
        if (part.IsExpression && part.Expression.UsesName(UpperName))
            return true;
    return false;
}

}  // namespace report
