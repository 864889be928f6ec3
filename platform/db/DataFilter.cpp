/*
 * Parses a record filter expression into a tree of nodes and evaluates that tree against one
 * record's values. The Parser works one token ahead. It resolves field names to slots in the
 * record buffer by field number, and it reads each literal in the kind of the field it is compared
 * with. FilterExpr keeps the root node, and Matches walks it for each record. Comparisons go
 * through CompareValues, which puts nulls first and picks an exact-decimal, floating or text
 * comparison from the kinds of the two values. The case-insensitive and partial-compare options
 * are fixed when the tree is built.
 */
#include "DataFilter.h"

#include "SysUtils.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace db::detail {

// Maps each field type to the variant kind used for comparing its values. Text and binary types
// become String, BCD becomes Currency, FMTBcd becomes Decimal, and dates and times become
// DateTime. Unknown and cursor fields, and any value outside the switch, give Null.
TVarKind CanonicalKind(TFieldType Type)
{
    switch (Type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        return TVarKind::String;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return TVarKind::Integer;
    case TFieldType::ftBoolean:
        return TVarKind::Boolean;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        return TVarKind::Float;
    case TFieldType::ftBCD:
        return TVarKind::Currency;
    case TFieldType::ftFMTBcd:
        return TVarKind::Decimal;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return TVarKind::DateTime;
    case TFieldType::ftUnknown:
    case TFieldType::ftCursor:
        return TVarKind::Null;
    }
    return TVarKind::Null;
}

// Writes Value converted to Kind into Result, and returns false if the conversion throws an
// rtl::Exception. Null values, and values already of that kind, pass through unchanged, so a null
// literal stays null whatever the target kind.
bool ConvertTo(TVarKind Kind, const Variant& Value, Variant& Result)
{
    if (Value.IsNull() || Value.Kind() == Kind) {
        Result = Value;
        return true;
    }
    try {
        switch (Kind) {
        case TVarKind::Null:
            Result = Variant();
            return true;
        case TVarKind::Integer:
            Result = Variant(Value.AsInt64());
            return true;
        case TVarKind::Float:
            Result = Variant(Value.AsFloat());
            return true;
        case TVarKind::Boolean:
            Result = Variant(Value.AsBoolean());
            return true;
        case TVarKind::String:
            Result = Variant(Value.AsString());
            return true;
        case TVarKind::Currency:
            Result = Variant(Value.AsCurrency());
            return true;
        case TVarKind::DateTime:
            Result = Variant::FromDateTime(Value.AsDateTime());
            return true;
        case TVarKind::Decimal:
            Result = Variant(Value.AsDecimal());
            return true;
        }
    } catch (const rtl::Exception&) {
        return false;
    }
    return false;
}

namespace {

// Upper-cases ASCII letters only; bytes of multi-byte characters pass through unchanged, so
// folding does not reach accented letters.
char Fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares byte by byte as unsigned values, folding ASCII case when asked, and treats a proper
// prefix as smaller: "AB" sorts before "ABC", and with folding "abc" equals "ABC".
int CompareText(const std::string& a, const std::string& b, bool caseInsensitive)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(caseInsensitive ? Fold(a[i]) : a[i]);
        auto y = static_cast<unsigned char>(caseInsensitive ? Fold(b[i]) : b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Gives a three-way result using only the < operator, so any ordered type works.
template <class T>
int Cmp(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Lists the kinds that are compared as doubles when the two sides differ; booleans and dates count
// as numbers here.
bool IsNumeric(TVarKind k)
{
    return k == TVarKind::Integer || k == TVarKind::Float || k == TVarKind::Currency || k == TVarKind::DateTime ||
           k == TVarKind::Boolean || k == TVarKind::Decimal;
}

// Kinds whose values are exact decimals.
bool IsExactNumber(TVarKind k)
{
    return k == TVarKind::Integer || k == TVarKind::Currency || k == TVarKind::Decimal;
}

}  // namespace

// Expects both values to have A's kind. Dates compare by their floating value and currencies by
// their Raw values.
int CompareSameKind(const Variant& A, const Variant& B, bool CaseInsensitive)
{
    switch (A.Kind()) {
    case TVarKind::Null:
        return 0;
    case TVarKind::Integer:
        return Cmp(A.AsInt64(), B.AsInt64());
    case TVarKind::Float:
    case TVarKind::DateTime:
        return Cmp(A.AsFloat(), B.AsFloat());
    case TVarKind::Boolean:
        return Cmp(A.AsBoolean(), B.AsBoolean());
    case TVarKind::String:
        return CompareText(A.StringRef(), B.StringRef(), CaseInsensitive);
    case TVarKind::Currency:
        return Cmp(A.AsCurrency().Raw(), B.AsCurrency().Raw());
    case TVarKind::Decimal:
        return CompareDecimals(A.AsDecimal(), B.AsDecimal());
    }
    return 0;
}

// Gives the order used by every comparison operator. A null sorts before any value and equals
// another null. Values of the same kind compare directly. Two exact kinds (Integer, Currency,
// Decimal) compare as decimals, so 1 and 1.00 are equal with no float error. Other numeric pairs
// compare as doubles, and anything else compares as text, so 10 against 'abc' compares "10" with
// "abc".
int CompareValues(const Variant& A, const Variant& B, bool CaseInsensitive)
{
    if (A.IsNull() || B.IsNull())
        return A.IsNull() == B.IsNull() ? 0 : A.IsNull() ? -1 : 1;
    if (A.Kind() == B.Kind())
        return CompareSameKind(A, B, CaseInsensitive);
    if (IsExactNumber(A.Kind()) && IsExactNumber(B.Kind()))
        return CompareDecimals(A.AsDecimal(), B.AsDecimal());
    if (IsNumeric(A.Kind()) && IsNumeric(B.Kind()))
        return Cmp(A.AsFloat(), B.AsFloat());
    return CompareText(A.AsString(), B.AsString(), CaseInsensitive);
}

// ---------------------------------------------------------------- expression tree

class FilterNode {
public:
    virtual ~FilterNode() = default;
    // Says whether one record, given as its field values in field-number order, satisfies this
    // part of the expression.
    virtual bool Eval(const TRecordBuffer& Values) const = 0;
};

namespace {

// Holds either a literal or a field reference. kind records the literal's kind or the field's
// canonical kind, and the parser uses it for coercion and for partial compare.
struct Operand {
    bool isField = false;
    size_t slot = 0;
    TVarKind kind = TVarKind::Null;
    Variant literal;

    const Variant& Get(const TRecordBuffer& values) const
    {
        static const Variant null;
        if (!isField)
            return literal;
        // A slot beyond the buffer reads as null, which every comparison node treats as no match.
        return slot < values.size() ? values[slot] : null;
    }
};

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

// Matches s from si against pattern p from pi. "_" takes exactly one character, "%" tries every
// split point from si to the end by recursion, and any other character must match, with ASCII case
// folded when ci is set. There is no escape character. For "Jan" against "J%n", the "%" first
// tries the empty string, which fails because "n" meets "a"; it then absorbs "a", and "n" matches
// the last letter.
bool LikeMatch(const std::string& s, size_t si, const std::string& p, size_t pi, bool ci)
{
    while (pi < p.size()) {
        char c = p[pi];
        if (c == '%') {
            for (size_t k = si; k <= s.size(); ++k)
                if (LikeMatch(s, k, p, pi + 1, ci))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (c != '_' && (ci ? Fold(c) != Fold(s[si]) : c != s[si]))
            return false;
        ++si;
        ++pi;
    }
    return si == s.size();
}

class CompareNode : public FilterNode {
public:
    CompareNode(Operand l, Op op, Operand r, bool ci, bool partial)
        : l_(std::move(l)), r_(std::move(r)), op_(op), ci_(ci), partial_(partial)
    {
    }

    // A null on either side makes every comparison false, "<>" included. LIKE compares both sides
    // as text.
    bool Eval(const TRecordBuffer& values) const override
    {
        const Variant& a = l_.Get(values);
        const Variant& b = r_.Get(values);
        if (a.IsNull() || b.IsNull())
            return false;
        if (op_ == Op::Like)
            return LikeMatch(a.AsString(), 0, b.AsString(), 0, ci_);
        // For a partial compare the parser has put the field on the left and the prefix, already
        // stripped of its "*", on the right. "Sm*" accepts "Smith" under = and rejects it under
        // <>.
        if (partial_ && (op_ == Op::Eq || op_ == Op::Ne)) {
            std::string text = a.AsString();
            const std::string& prefix = b.StringRef();
            bool starts = text.size() >= prefix.size() &&
                          CompareText(text.substr(0, prefix.size()), prefix, ci_) == 0;
            return op_ == Op::Eq ? starts : !starts;
        }
        int c = CompareValues(a, b, ci_);
        switch (op_) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        case Op::Ge:
            return c >= 0;
        // LIKE is handled above; this arm only completes the switch.
        case Op::Like:
            return false;
        }
        return false;
    }

private:
    Operand l_;
    Operand r_;
    Op op_;
    bool ci_;
    bool partial_;
};

class NullNode : public FilterNode {
public:
    NullNode(Operand o, bool negate) : o_(std::move(o)), negate_(negate) {}
    // Tests IS NULL, or IS NOT NULL when negate is set; the parser also builds this node for "=
    // null" and "<> null".
    bool Eval(const TRecordBuffer& values) const override { return o_.Get(values).IsNull() != negate_; }

private:
    Operand o_;
    bool negate_;
};

class TruthNode : public FilterNode {
public:
    explicit TruthNode(Operand o) : o_(std::move(o)) {}
    // Treats a bare operand as a condition: it is true only when the value is not null and
    // converts to a true Boolean. A value that cannot convert counts as false instead of raising.
    bool Eval(const TRecordBuffer& values) const override
    {
        const Variant& v = o_.Get(values);
        if (v.IsNull())
            return false;
        Variant b;
        return ConvertTo(TVarKind::Boolean, v, b) && b.AsBoolean();
    }

private:
    Operand o_;
};

class LogicNode : public FilterNode {
public:
    LogicNode(std::unique_ptr<FilterNode> l, std::unique_ptr<FilterNode> r, bool isAnd)
        : l_(std::move(l)), r_(std::move(r)), and_(isAnd)
    {
    }
    bool Eval(const TRecordBuffer& values) const override
    {
        bool a = l_->Eval(values);
        // Short circuit: AND stops on false and OR stops on true, returning that left value
        // without evaluating the right side.
        if (and_ ? !a : a)
            return a;
        return r_->Eval(values);
    }

private:
    std::unique_ptr<FilterNode> l_, r_;
    bool and_;
};

class NotNode : public FilterNode {
public:
    explicit NotNode(std::unique_ptr<FilterNode> n) : n_(std::move(n)) {}
    bool Eval(const TRecordBuffer& values) const override { return !n_->Eval(values); }

private:
    std::unique_ptr<FilterNode> n_;
};

// ---------------------------------------------------------------- parser

enum class Tok { End, Name, String, Number, Op, LParen, RParen };

// pos is the offset where the token starts, after any whitespace; error messages report it as a
// 1-based position.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    size_t pos = 0;
};

class Parser {
public:
    // Reads the first token straight away, so tok_ always holds the current token. Partial compare
    // is on unless foNoPartialCompare is given.
    Parser(const std::string& text, const TFields& fields, TFilterOptions options)
        : text_(text), fields_(fields), ci_(options & foCaseInsensitive), partial_(!(options & foNoPartialCompare))
    {
        Advance();
    }

    std::unique_ptr<FilterNode> Parse()
    {
        auto node = ParseOr();
        // Anything left after a full OR expression, such as a stray ")", is an error.
        if (tok_.kind != Tok::End)
            Error("unexpected \"" + tok_.text + "\"");
        return node;
    }

private:
    [[noreturn]] void Error(const std::string& what) const
    {
        // Every parse error is an EDatabaseError that quotes the whole text and gives the 1-based
        // start of the current token.
        throw EDatabaseError("Filter expression \"" + text_ + "\": " + what + " at position " +
                             std::to_string(tok_.pos + 1));
    }

    // Keywords are names matched without case. A bracketed name is also Tok::Name, so callers that
    // must not read [null] as a keyword check bracketed_.
    bool IsKeyword(const char* word) const { return tok_.kind == Tok::Name && rtl::SameText(tok_.text, word); }

    void Advance()
    {
        size_t i = pos_;
        // Skips every byte up to and including the space character, so tabs and line breaks count
        // as whitespace.
        while (i < text_.size() && static_cast<unsigned char>(text_[i]) <= ' ')
            ++i;
        tok_ = Token{};
        tok_.pos = i;
        if (i >= text_.size()) {
            pos_ = i;
            return;
        }
        char c = text_[i];
        auto isNameChar = [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' || ch == '.' ||
                   static_cast<unsigned char>(ch) >= 0x80;
        };
        // Reads text in single or double quotes; a doubled quote stands for one, so 'O''Brien'
        // gives O'Brien.
        if (c == '\'' || c == '"') {
            std::string s;
            ++i;
            for (;;) {
                if (i >= text_.size())
                    Error("unterminated text");
                if (text_[i] == c) {
                    if (i + 1 < text_.size() && text_[i + 1] == c) {
                        s += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += text_[i++];
            }
            tok_.kind = Tok::String;
            tok_.text = s;
        } else if (c == '[') {
            // A bracketed name is taken verbatim up to the first "]", so field names may contain
            // spaces or be keywords.
            size_t close = text_.find(']', i);
            if (close == std::string::npos)
                Error("missing \"]\"");
            tok_.kind = Tok::Name;
            tok_.text = text_.substr(i + 1, close - i - 1);
            bracketed_ = true;
            i = close + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   ((c == '-' || c == '.') && i + 1 < text_.size() &&
                    std::isdigit(static_cast<unsigned char>(text_[i + 1])))) {
            // A number starts with a digit, or with "-" or "." followed by a digit. It then takes
            // digits, dots and exponent letters, with a sign allowed only right after "e" or "E",
            // so "-1.5e-3" is one token.
            size_t b = i++;
            while (i < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[i])) || text_[i] == '.' ||
                                        text_[i] == 'e' || text_[i] == 'E' ||
                                        ((text_[i] == '-' || text_[i] == '+') &&
                                         (text_[i - 1] == 'e' || text_[i - 1] == 'E'))))
                ++i;
            tok_.kind = Tok::Number;
            tok_.text = text_.substr(b, i - b);
        } else if (isNameChar(c)) {
            // Names may hold letters, digits, "_", "$", "." and any byte from 0x80 up, so UTF-8
            // field names read as one token.
            size_t b = i;
            while (i < text_.size() && isNameChar(text_[i]))
                ++i;
            tok_.kind = Tok::Name;
            tok_.text = text_.substr(b, i - b);
            bracketed_ = false;
        } else if (c == '(') {
            tok_.kind = Tok::LParen;
            tok_.text.assign(1, c);
            ++i;
        } else if (c == ')') {
            tok_.kind = Tok::RParen;
            tok_.text.assign(1, c);
            ++i;
        } else if (c == '<' || c == '>' || c == '=' || c == '!') {
            // An operator is one of "<", ">", "=" or "!", optionally followed by "="; "<" may also
            // be followed by ">". So "<>", "<=", ">=", "!=" and "==" form tokens, and a lone "!"
            // is refused.
            size_t b = i++;
            if (i < text_.size() && (text_[i] == '=' || (c == '<' && text_[i] == '>')))
                ++i;
            tok_.kind = Tok::Op;
            tok_.text = text_.substr(b, i - b);
            if (tok_.text == "!")
                Error("unexpected \"!\"");
        } else {
            // Any other character, such as "+" or ",", stops parsing with an error.
            tok_.text = std::string(1, c);
            Error("unexpected \"" + tok_.text + "\"");
        }
        pos_ = i;
    }

    std::unique_ptr<FilterNode> ParseOr()
    {
        // Precedence runs from loosest to tightest: OR, AND, NOT, then a comparison. Both binary
        // operators group to the left, so "a or b or c" nests as (a or b) or c.
        auto left = ParseAnd();
        while (IsKeyword("or")) {
            Advance();
            left = std::make_unique<LogicNode>(std::move(left), ParseAnd(), false);
        }
        return left;
    }

    std::unique_ptr<FilterNode> ParseAnd()
    {
        auto left = ParseNot();
        while (IsKeyword("and")) {
            Advance();
            left = std::make_unique<LogicNode>(std::move(left), ParseNot(), true);
        }
        return left;
    }

    std::unique_ptr<FilterNode> ParseNot()
    {
        // NOT binds tighter than AND and may repeat, so "not not X" evaluates as X.
        if (IsKeyword("not")) {
            Advance();
            return std::make_unique<NotNode>(ParseNot());
        }
        return ParseCompare();
    }

    // An operand, or a parenthesised condition (then *condition is set).
    Operand ParseOperand(std::unique_ptr<FilterNode>* condition)
    {
        // An operand that is not a field, holds a null literal and has kind Null stands for the
        // keyword null. A parenthesised condition returns the same empty operand with *condition
        // set.
        Operand o;
        switch (tok_.kind) {
        case Tok::LParen: {
            // Only the left side of a comparison may be a parenthesised condition; on the right,
            // where condition is null, "(" is an error.
            if (!condition)
                Error("a value expected");
            Advance();
            *condition = ParseOr();
            if (tok_.kind != Tok::RParen)
                Error("\")\" expected");
            Advance();
            return o;
        }
        case Tok::String:
            o.literal = Variant(tok_.text);
            o.kind = TVarKind::String;
            Advance();
            return o;
        case Tok::Number: {
            int64_t i = 0;
            double d = 0;
            TDecimal exact;
            // Tries the narrowest reading first. A whole number within int64 becomes Integer, a
            // text the decimal parser accepts becomes Decimal, and only then does the float parser
            // try. So "12" is Integer and "1.25" is Decimal.
            if (rtl::TryStrToInt64(tok_.text, i)) {
                o.literal = Variant(i);
                o.kind = TVarKind::Integer;
            } else if (TryTextToDecimal(tok_.text, '.', -1, exact)) {
                // Keeps every digit for exact decimal fields; other fields read it
                // as they read a double.
                o.literal = Variant(exact);
                o.kind = TVarKind::Decimal;
            } else if (rtl::TryStrToFloat(tok_.text, d, EnglishSettings())) {
                o.literal = Variant(d);
                o.kind = TVarKind::Float;
            } else {
                Error("\"" + tok_.text + "\" is no number");
            }
            Advance();
            return o;
        }
        case Tok::Name: {
            // null, true and false are keywords only when not bracketed, so [true] names a field.
            if (!bracketed_ && (IsKeyword("null"))) {
                Advance();
                return o;
            }
            if (!bracketed_ && (IsKeyword("true") || IsKeyword("false"))) {
                o.literal = Variant(IsKeyword("true"));
                o.kind = TVarKind::Boolean;
                Advance();
                return o;
            }
            TField* field = fields_.FindField(tok_.text);
            if (!field)
                Error("field '" + tok_.text + "' not found");
            o.isField = true;
            // Field numbers start at 1 and slots at 0, so FieldNo 3 reads values[2].
            o.slot = static_cast<size_t>(field->FieldNo() - 1);
            o.kind = CanonicalKind(field->DataType());
            Advance();
            return o;
        }
        case Tok::End:
        case Tok::Op:
        case Tok::RParen:
            break;
        }
        Error(tok_.kind == Tok::End ? std::string("incomplete expression") : "unexpected \"" + tok_.text + "\"");
    }

    static const rtl::TFormatSettings& EnglishSettings()
    {
        static const rtl::TFormatSettings settings;
        return settings;
    }

    // Reads a literal in the type of the field it is compared with.
    void Coerce(Operand& literal, const Operand& field)
    {
        // Only a non-null literal compared with a field is converted; a pair of fields or a pair
        // of literals is left to CompareValues. A literal that cannot be read in the field's kind
        // fails the parse with a type mismatch.
        if (literal.isField || !field.isField || literal.literal.IsNull())
            return;
        Variant converted;
        if (!ConvertTo(field.kind, literal.literal, converted))
            Error("type mismatch for the value '" + literal.literal.AsString() + "'");
        literal.literal = converted;
        literal.kind = field.kind;
    }

    std::unique_ptr<FilterNode> ParseCompare()
    {
        std::unique_ptr<FilterNode> condition;
        Operand left = ParseOperand(&condition);
        // The left side was a parenthesised condition, so it is returned as it is; an operator
        // after it is then reported as unexpected by the caller.
        if (condition)
            return condition;
        if (IsKeyword("is")) {
            Advance();
            bool negate = false;
            if (IsKeyword("not")) {
                negate = true;
                Advance();
            }
            if (!IsKeyword("null"))
                Error("\"null\" expected");
            Advance();
            return std::make_unique<NullNode>(std::move(left), negate);
        }
        Op op;
        if (IsKeyword("like")) {
            op = Op::Like;
        } else if (tok_.kind == Tok::Op) {
            const std::string& t = tok_.text;
            // The comma expression calls Error, which never returns, only to give the conditional
            // a type.
            op = t == "=" ? Op::Eq : (t == "<>" || t == "!=") ? Op::Ne : t == "<" ? Op::Lt : t == ">" ? Op::Gt
                 : t == "<=" ? Op::Le : t == ">=" ? Op::Ge : (Error("unknown operator \"" + t + "\""), Op::Eq);
        } else {
            return std::make_unique<TruthNode>(std::move(left));
        }
        Advance();
        Operand right = ParseOperand(nullptr);
        // Only the null keyword leaves an operand in this state. "= null" and "<> null" become IS
        // NULL and IS NOT NULL, because a comparison node with a null side would always be false.
        bool nullLiteral = !right.isField && right.literal.IsNull() && right.kind == TVarKind::Null;
        if (nullLiteral && (op == Op::Eq || op == Op::Ne))
            return std::make_unique<NullNode>(std::move(left), op == Op::Ne);
        bool partial = false;
        if ((op == Op::Eq || op == Op::Ne) && partial_) {
            // With the literal on the left, as in 'Sm*' = NAME, the sides are swapped so that the
            // prefix check below sees the field first.
            if (!left.isField && right.isField)
                std::swap(left, right);  // equality is symmetric: the field goes left
            if (left.isField && !right.isField && left.kind == TVarKind::String && right.kind == TVarKind::String) {
                const std::string& s = right.literal.StringRef();
                // A trailing "*" on a text literal compared with a text field turns on prefix
                // matching and is removed. NAME = 'Sm*' keeps rows whose NAME starts with "Sm",
                // and a lone "*" leaves an empty prefix that every non-null value matches.
                if (!s.empty() && s.back() == '*') {
                    partial = true;
                    right.literal = Variant(s.substr(0, s.size() - 1));
                }
            }
        }
        // Coercion is tried in both directions, since either side may be the literal. LIKE and
        // prefix compares keep their text literals unchanged.
        if (op != Op::Like && !partial) {
            Coerce(right, left);
            Coerce(left, right);
        }
        return std::make_unique<CompareNode>(std::move(left), op, std::move(right), ci_, partial);
    }

    // These are references to the caller's text and fields, valid only while the parser lives;
    // FilterExpr parses inside its constructor.
    const std::string& text_;
    const TFields& fields_;
    bool ci_;
    bool partial_;
    size_t pos_ = 0;
    bool bracketed_ = false;
    Token tok_;
};

}  // namespace

FilterExpr::FilterExpr(const std::string& Text, const TFields& Fields, TFilterOptions Options)
{
    // Builds the whole tree at once. A syntax error or an unknown field throws EDatabaseError from
    // here, so a constructed FilterExpr always has a root.
    root_ = Parser(Text, Fields, Options).Parse();
}

FilterExpr::~FilterExpr() = default;

bool FilterExpr::Matches(const TRecordBuffer& Values) const
{
    // Values must hold the record's fields by field number, since slots were fixed at parse time;
    // missing slots read as null.
    return root_->Eval(Values);
}

}  // namespace db::detail
