#include "FbLexer.h"

#include "SysUtils.h"

#include <cstdint>
#include <limits>

namespace db {

namespace {

// The server's character classes (its lexer's table): "{" and "}" are letters.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '{' || c == '}'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The server's two-character operators; every other punctuation is one character.
bool IsTwoCharacterOperator(std::string_view Pair)
{
    static const std::string_view operators[] = {"!<", "!=", "!>", "<=", "<>", ">=", ":=", "^<",
                                                 "^=", "^>", "||", "~<", "~=", "~>"};
    for (std::string_view op : operators)
        if (Pair == op)
            return true;
    return false;
}

class TReader {
public:
    explicit TReader(std::string_view Text) : FText(Text), FEnd(Text.size())
    {
        // The server drops one ";" after the statement's last spaces.
        for (size_t at = FEnd; at-- > 0;) {
            if (FText[at] != ' ') {
                if (FText[at] == ';')
                    FEnd = at;
                break;
            }
        }
    }

    TFbStatement Read()
    {
        TFbStatement statement;
        if (FText.find('\0') != std::string_view::npos) {
            statement.Unreadable = TFbUnreadable::ZeroByte;
            return statement;
        }
        while (SkipBlanks()) {
            if (FUnreadable != TFbUnreadable::None)
                break;
            statement.Tokens.push_back(Token());
            if (FUnreadable != TFbUnreadable::None)
                break;
        }
        if (FUnreadable != TFbUnreadable::None) {
            statement.Tokens.clear();
            statement.Unreadable = FUnreadable;
        }
        return statement;
    }

private:
    // A line end at FAt (CR, LF or CR LF) is passed.
    bool SkipLineEnd()
    {
        if (FText[FAt] == '\r') {
            ++FAt;
            if (FAt < FEnd && FText[FAt] == '\n')
                ++FAt;
            return true;
        }
        if (FText[FAt] == '\n') {
            ++FAt;
            return true;
        }
        return false;
    }

    // Passes blanks and comments; true when a token starts at FAt.
    bool SkipBlanks()
    {
        for (;;) {
            if (FAt >= FEnd)
                return false;
            if (SkipLineEnd())
                continue;
            const char c = FText[FAt++];
            if (c == '-' && FAt < FEnd && FText[FAt] == '-') {
                ++FAt;
                while (FAt < FEnd && !SkipLineEnd())
                    ++FAt;
                continue;
            }
            if (c == '/' && FAt < FEnd && FText[FAt] == '*') {
                ++FAt;
                for (;;) {
                    if (FAt >= FEnd) {
                        FUnreadable = TFbUnreadable::OpenComment;
                        return true;
                    }
                    if (SkipLineEnd())
                        continue;
                    if (FText[FAt++] == '*' && FAt < FEnd && FText[FAt] == '/')
                        break;
                }
                ++FAt;
                continue;
            }
            if (!IsBlank(c)) {
                --FAt;
                return true;
            }
        }
    }

    TFbToken Make(TFbToken::TKind Kind, size_t Start, size_t End)
    {
        FAt = End;
        return {Kind, std::string(FText.substr(Start, End - Start))};
    }

    // The token that starts at FAt, in the order the server tries the forms.
    TFbToken Token()
    {
        const size_t start = FAt;
        const char c = FText[start];
        const size_t next = start + 1;
        if (c == '_') {
            size_t end = next;
            while (end < FEnd && IsNameChar(FText[end]))
                ++end;
            return Make(TFbToken::TKind::Introducer, start, end);
        }
        if (c == '\'' || c == '"')
            return Quoted(c);
        if ((c == 'x' || c == 'X') && next < FEnd && FText[next] == '\'')
            if (const size_t end = HexTextEnd(next + 1))
                return Make(TFbToken::TKind::Text, start, end);
        if ((c == 'q' || c == 'Q') && next < FEnd && FText[next] == '\'') {
            // The server reads no literal where fewer than four characters
            // follow the q, or where it does not close (the name Q and a
            // string then), and a later server refuses a blank delimiter:
            // none of them is read here.
            if (next + 3 >= FEnd) {
                FUnreadable = TFbUnreadable::OpenAlternativeText;
                return {};
            }
            const char delimiter = FText[next + 1];
            if (IsBlank(delimiter)) {
                FUnreadable = TFbUnreadable::BlankDelimiter;
                return {};
            }
            const char closing = delimiter == '(' ? ')' : delimiter == '[' ? ']' : delimiter == '{' ? '}'
                                 : delimiter == '<' ? '>' : delimiter;
            for (size_t at = next + 2; at + 1 < FEnd; ++at)
                if (FText[at] == closing && FText[at + 1] == '\'')
                    return Make(TFbToken::TKind::Text, start, at + 2);
            FUnreadable = TFbUnreadable::OpenAlternativeText;
            return {};
        }
        if (c == '0' && next + 1 < FEnd && (FText[next] == 'x' || FText[next] == 'X') && IsHexDigit(FText[next + 1]))
            if (const size_t end = HexNumberEnd(next + 1))
                return Make(TFbToken::TKind::Number, start, end);
        if (IsDigit(c) || (c == '.' && next < FEnd && IsDigit(FText[next])))
            if (const size_t end = NumberEnd(start))
                return Make(TFbToken::TKind::Number, start, end);
        if (IsLetter(c)) {
            size_t end = next;
            while (end < FEnd && IsNameChar(FText[end]))
                ++end;
            TFbToken name = Make(TFbToken::TKind::Name, start, end);
            name.Text = rtl::UpperCase(name.Text);
            return name;
        }
        if (next < FEnd && IsTwoCharacterOperator(FText.substr(start, 2)))
            return Make(TFbToken::TKind::Symbol, start, start + 2);
        return Make(TFbToken::TKind::Symbol, start, next);
    }

    // A quoted text from FAt, the quote doubled inside; its text is what it
    // holds for a double quote (a name in dialect 3), else as written.
    TFbToken Quoted(char Quote)
    {
        const size_t start = FAt;
        std::string held;
        for (size_t at = start + 1;;) {
            if (at >= FEnd) {
                FUnreadable = TFbUnreadable::OpenText;
                return {};
            }
            if (FText[at] == Quote && (++at == FEnd || FText[at] != Quote)) {
                if (Quote == '"') {
                    FAt = at;
                    return {TFbToken::TKind::QuotedName, std::move(held)};
                }
                return Make(TFbToken::TKind::Text, start, at);
            }
            held += FText[at++];
        }
    }

    // The end of X'...' whose text starts at From: an even number of hex
    // digits and the closing quote; 0 for anything else.
    size_t HexTextEnd(size_t From) const
    {
        size_t at = From;
        while (at < FEnd && IsHexDigit(FText[at]))
            ++at;
        if (at >= FEnd || FText[at] != '\'' || (at - From) % 2 != 0)
            return 0;
        return at + 1;
    }

    // The end of a 0x number whose digits start at From: at most 16; 0 for more.
    size_t HexNumberEnd(size_t From) const
    {
        size_t at = From;
        while (at < FEnd && IsHexDigit(FText[at]))
            ++at;
        return at - From > 16 ? 0 : at;
    }

    // The end of the number at From as the server reads one (digits, one
    // point, an exponent with digits; a value that fits in 64 bits); 0 where
    // it reads none (it then takes the first character as punctuation).
    size_t NumberEnd(size_t From) const
    {
        bool digit = false, point = false, exponent = false, exponentSign = false, exponentDigit = false;
        uint64_t number = 0;
        const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 10;
        size_t at = From;
        for (; at < FEnd; ++at) {
            const char c = FText[at];
            if (exponentDigit && !IsDigit(c))
                break;
            if (exponentSign && !IsDigit(c))
                return 0;
            if (exponent) {
                if (c == '-' || c == '+')
                    exponentSign = true;
                else if (IsDigit(c))
                    exponentDigit = exponentSign = true;
                else
                    return 0;
            } else if (c == '.') {
                if (point)
                    return 0;
                point = true;
            } else if (IsDigit(c)) {
                digit = true;
                if (number >= limit && (number > limit || c > '8'))
                    return 0;
                number = number * 10 + static_cast<uint64_t>(c - '0');
            } else if ((c == 'E' || c == 'e') && digit) {
                exponent = true;
            } else {
                break;
            }
        }
        return exponent && !exponentDigit ? 0 : at;
    }

    std::string_view FText;
    size_t FEnd;
    size_t FAt = 0;
    TFbUnreadable FUnreadable = TFbUnreadable::None;
};

}  // namespace

TFbStatement ReadFbStatement(std::string_view Statement) { return TReader(Statement).Read(); }

}  // namespace db
