/*
 * Turns expression text into tokens, reading one character at a time with one character of
 * lookahead over 1-based positions, where 0 means past the end. SetText must be called before
 * NextToken. NextToken keeps returning the same token object and overwrites it on each call, so a
 * caller must copy what it needs before asking again. Keywords are matched case-insensitively
 * against a list built once in the constructor, and "(* ... *)" comments are skipped. A shared
 * instance with no log is made on first use and freed by FreeExpressionScanner.
 */
#include "kelExpressionScanner.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "kelExpressionMessages.h"

#include <iterator>

RTL_IMPLEMENT_CLASS(EkelExpressionException, rtl::Exception)
RTL_IMPLEMENT_CLASS(EUnterminatedComment, EkelExpressionException)
namespace kelExpressionScanner {
RTL_IMPLEMENT_CLASS(TToken, rtl::TObject)
}
RTL_IMPLEMENT_CLASS(TkelExpressionScanner, rtl::TObject)

using kelExpressionScanner::TToken;

namespace {

// TokenName indexes this table by token kind, and the keyword list takes its texts from here, so
// "Exists" or "RoundUp" is what a keyword must match.
const char* const kTokenNames[] = {
    "null symbol", "number", "+",   "-",      "/",      "*",     "'",      "%",      "=",      "(",
    ")",           "identifier", ",", ".",    "if",     "then",  "else",   "elseif", "fi",     "and",
    "or",          "not",    "true", "false", "<",      ">",     "<>",     "<=",     ">=",     "self",
    "parent",      "Exists", "nil", "Round",  "RoundDown", "RoundUp", "end of string",
};

bool IsLetter(uint8_t C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsDigit(uint8_t C)
{
    return C >= '0' && C <= '9';
}

bool IsBlank(uint8_t C)
{
    // 0 is left out because it marks the end of the text; every other control character, tab and
    // newline included, counts as blank.
    return C >= 1 && C <= 32;
}

TkelExpressionScanner* sharedScanner = nullptr;

}  // namespace

std::string TokenName(uint8_t Kind)
{
    // The top bit is dropped, so 130 names the same token as 2; an index beyond the table answers
    // "unknown".
    Kind %= 128;
    if (Kind >= std::size(kTokenNames))
        return "unknown";
    return kTokenNames[Kind];
}

TkelExpressionScanner::TkelExpressionScanner(TkelLog* Log) : FLog(Log), FToken(rtl::New<TToken>())
{
    InitKeywords();
}

TkelExpressionScanner::~TkelExpressionScanner()
{
    for (TToken* keyword : FKeywords)
        rtl::Destroy(keyword);
    rtl::Destroy(FToken);
}

void TkelExpressionScanner::InitKeywords()
{
    // The range relies on the kinds from If to False being consecutive; the remaining keywords are
    // not in that range and are listed one by one.
    for (TTokenKind kind = tk::If; kind <= tk::False; ++kind)
        FKeywords.push_back(rtl::New<TToken>(kind, TokenName(kind)));
    for (TTokenKind kind : {tk::Self, tk::Parent, tk::Nil, tk::Exists, tk::Round, tk::RoundDown, tk::RoundUp})
        FKeywords.push_back(rtl::New<TToken>(kind, TokenName(kind)));
}

void TkelExpressionScanner::SetText(const std::string& Text)
{
    FLine = 1;
    FText = Text;
    // GetChar moves the lookahead into the current character. For "ab" this leaves current 'a',
    // lookahead 'b' and position 3; for empty text, current is 0 and the first token is end of
    // string.
    FLookahead = CharAt(1);
    FPosition = 2;
    GetChar();
}

uint8_t TkelExpressionScanner::CharAt(int32_t Index) const
{
    if (Index < 1 || Index > static_cast<int32_t>(FText.size()))
        return 0;
    return static_cast<uint8_t>(FText[Index - 1]);
}

void TkelExpressionScanner::GetChar()
{
    FCurrent = FLookahead;
    FLookahead = CharAt(FPosition);
    // The position stops one past the end, so the lookahead then stays 0 for good.
    if (FPosition <= static_cast<int32_t>(FText.size()))
        ++FPosition;
}

bool TkelExpressionScanner::IsKeyword(const std::string& Text) const
{
    return KeywordKind(Text) != tk::Identifier;
}

TTokenKind TkelExpressionScanner::KeywordKind(const std::string& Text) const
{
    // SameText makes "IF", "If" and "if" all the same keyword; any other word is an identifier.
    for (const TToken* keyword : FKeywords)
        if (rtl::SameText(Text, keyword->Text))
            return keyword->Kind;
    return tk::Identifier;
}

void TkelExpressionScanner::SkipBlanks()
{
    while (IsBlank(FCurrent)) {
        // Line feeds are counted here, and also inside comments, so FLine can be reported for
        // errors.
        if (FCurrent == 10)
            ++FLine;
        GetChar();
    }
}

TToken* TkelExpressionScanner::NextToken()
{
    for (;;) {
        SkipBlanks();
        uint8_t c = FCurrent;
        if (c == 0) {
            FToken->Kind = tk::EndOfString;
            return FToken;
        }
        if (IsLetter(c)) {
            ScanIdentifier();
            return FToken;
        }
        if (IsDigit(c)) {
            ScanNumber();
            return FToken;
        }
        // A "(" opens a comment only when "*" follows; otherwise it is a left parenthesis. After a
        // comment, scanning starts again from the blanks.
        if (c == '(' && FLookahead == '*') {
            SkipComment();
            continue;
        }
        TTokenKind kind;
        switch (c) {
        case '%': kind = tk::Percent; break;
        case '\'': kind = tk::Quote; break;
        case '(': kind = tk::LeftParen; break;
        case ')': kind = tk::RightParen; break;
        case '*': kind = tk::Multiply; break;
        case '+': kind = tk::Plus; break;
        case ',': kind = tk::Comma; break;
        case '-': kind = tk::Minus; break;
        case '.': kind = tk::Dot; break;
        case '/': kind = tk::Divide; break;
        case '<':
            // "<>" is not-equal and "<=" is less-or-equal. The lookahead decides which partner
            // Pair should look for, and Pair consumes the "<" itself.
            kind = FLookahead == '>' ? Pair('>', tk::NotEqual, tk::Less) : Pair('=', tk::LessOrEqual, tk::Less);
            FToken->Kind = kind;
            return FToken;
        case '=':
            // "=<" and "=>" are also accepted, as less-or-equal and greater-or-equal.
            kind = FLookahead == '<' ? Pair('<', tk::LessOrEqual, tk::Equal)
                                     : Pair('>', tk::GreaterOrEqual, tk::Equal);
            FToken->Kind = kind;
            return FToken;
        case '>':
            FToken->Kind = Pair('=', tk::GreaterOrEqual, tk::Greater);
            return FToken;
        default:
            // An unknown character becomes a NullSymbol token carrying that character as its text,
            // and is consumed. Operator tokens leave Text as the previous token set it.
            FToken->Kind = tk::NullSymbol;
            FToken->Text = std::string(1, static_cast<char>(c));
            GetChar();
            return FToken;
        }
        GetChar();
        FToken->Kind = kind;
        return FToken;
    }
}

TTokenKind TkelExpressionScanner::Pair(char Next, TTokenKind Kind, TTokenKind Alone)
{
    // Consumes the first character, then also the second only when it is Next. So ">=" yields
    // Kind, while "> " yields Alone and leaves the blank.
    GetChar();
    if (FCurrent != static_cast<uint8_t>(Next))
        return Alone;
    GetChar();
    return Kind;
}

void TkelExpressionScanner::ScanIdentifier()
{
    std::string& text = FToken->Text;
    text.clear();
    while (IsLetter(FCurrent) || IsDigit(FCurrent)) {
        text += static_cast<char>(FCurrent);
        GetChar();
    }
    FToken->Kind = KeywordKind(text);
}

void TkelExpressionScanner::AppendDigits()
{
    while (IsDigit(FCurrent)) {
        FToken->Text += static_cast<char>(FCurrent);
        GetChar();
    }
}

// Digits with "." only before a digit, and an exponent "E" digits or "E-"
// digits that ends the number. "E+" is no part of a number.
void TkelExpressionScanner::ScanNumber()
{
    std::string& text = FToken->Text;
    text.clear();
    FToken->Kind = tk::Number;
    for (;;) {
        uint8_t c = FCurrent;
        if (IsDigit(c)) {
            text += static_cast<char>(c);
            GetChar();
        } else if (c == '.' && IsDigit(FLookahead)) {
            text += '.';
            GetChar();
        } else if ((c == 'E' || c == 'e') && IsDigit(FLookahead)) {
            text += static_cast<char>(c);
            GetChar();
            AppendDigits();
            return;
        } else if ((c == 'E' || c == 'e') && FLookahead == '-') {
            // CharAt(FPosition) is the character after the lookahead. For "2e-3", at the 'e' this
            // is '3', and the text becomes "2E-3". For "2e-x", the 'e' is consumed, the number
            // stays "2", and "-" is scanned next.
            bool digitFollows = IsDigit(CharAt(FPosition));
            GetChar();  // the letter; "-" is now the current character
            if (!digitFollows)
                return;
            text += "E-";
            GetChar();
            AppendDigits();
            return;
        } else {
            return;
        }
    }
}

// From the character after "(*" to the ")" of the first "*)".
void TkelExpressionScanner::SkipComment()
{
    // Steps over the "(" and "*" that NextToken saw.
    GetChar();
    GetChar();
    for (;;) {
        if (FCurrent == 0) {
            std::string text;
            // ReportExpressionMessage fills text, and that text becomes the exception message; the
            // whole expression text and current line go in as arguments.
            ReportExpressionMessage(FLog, 991001, "TkelExpressionScanner", text, {FText, FLine}, "SkipComment");
            throw EUnterminatedComment(text);
        }
        if (FCurrent == 10)
            ++FLine;
        if (FCurrent == '*' && FLookahead == ')') {
            GetChar();
            GetChar();
            return;
        }
        GetChar();
    }
}

TkelExpressionScanner* ExpressionScanner()
{
    // Made lazily, on the first call, with no log.
    if (!sharedScanner)
        sharedScanner = rtl::New<TkelExpressionScanner>(nullptr);
    return sharedScanner;
}

void FreeExpressionScanner()
{
    // Resetting the pointer lets the next ExpressionScanner call build a fresh scanner.
    if (sharedScanner)
        rtl::Destroy(sharedScanner);
    sharedScanner = nullptr;
}
