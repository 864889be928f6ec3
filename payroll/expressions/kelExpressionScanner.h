// The scanner of the expression language: cuts an expression text into numbers,
// identifiers, keywords, operators and punctuation, skipping blanks and
// comments "(*" ... "*)" (not nested) and counting lines. The language has no
// string literals; a character the scanner does not know becomes a "null
// symbol" token, which the parser rejects.
#pragma once

#include "Exceptions.h"
#include "Object.h"

#include <cstdint>
#include <string>
#include <vector>

class TkelLog;

// The base of every exception of the expression language.
RTL_DECLARE_EXCEPTION(EkelExpressionException, rtl::Exception)
RTL_DECLARE_EXCEPTION(EUnterminatedComment, EkelExpressionException)

// Token kinds; TokenName gives their display names.
using TTokenKind = uint8_t;
namespace tk {
constexpr TTokenKind NullSymbol = 0, Number = 1, Plus = 2, Minus = 3, Divide = 4, Multiply = 5, Quote = 6,
                     Percent = 7, Equal = 8, LeftParen = 9, RightParen = 10, Identifier = 11, Comma = 12,
                     Dot = 13, If = 14, Then = 15, Else = 16, ElseIf = 17, Fi = 18, And = 19, Or = 20, Not = 21,
                     True = 22, False = 23, Less = 24, Greater = 25, NotEqual = 26, LessOrEqual = 27,
                     GreaterOrEqual = 28, Self = 29, Parent = 30, Exists = 31, Nil = 32, Round = 33,
                     RoundDown = 34, RoundUp = 35, EndOfString = 36;
}  // namespace tk

// The display name of a kind ("null symbol", "number", "+", ...); "unknown" for
// a value (taken modulo 128) outside the table.
std::string TokenName(uint8_t Kind);

// The date library's format scanner has a TToken of its own: this one lives in
// the unit's namespace.
namespace kelExpressionScanner {

class TToken : public rtl::TObject {
    RTL_DECLARE_CLASS(TToken)
public:
    TToken() = default;
    TToken(TTokenKind AKind, std::string AText) : Kind(AKind), Text(std::move(AText)) {}

    TTokenKind Kind = tk::NullSymbol;
    // Numbers, identifiers, keywords (as written) and unknown characters; an
    // operator or punctuation token leaves it as the token before left it.
    std::string Text;
};

using TKWTable = std::vector<TToken*>;

}  // namespace kelExpressionScanner

class TkelExpressionScanner : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelExpressionScanner)
public:
    using TToken = kelExpressionScanner::TToken;

    // Log: where an unterminated comment is reported (not owned; may be nil).
    explicit TkelExpressionScanner(TkelLog* Log);
    ~TkelExpressionScanner() override;
    TkelExpressionScanner(const TkelExpressionScanner&) = delete;
    TkelExpressionScanner& operator=(const TkelExpressionScanner&) = delete;

    // Starts afresh at line 1 on Text.
    void SetText(const std::string& Text);
    // The next token: always the same object, refilled. At the end of the text
    // it answers "end of string" every time. EUnterminatedComment for a comment
    // that the text ends inside.
    TToken* NextToken();
    // Text is a keyword, compared without regard to case.
    bool IsKeyword(const std::string& Text) const;

    int32_t Line() const { return FLine; }
    const std::string& Text() const { return FText; }

private:
    void InitKeywords();
    // One character on: the lookahead becomes the current character.
    void GetChar();
    // The character at the 1-based Index, #0 past the end.
    uint8_t CharAt(int32_t Index) const;
    void ScanIdentifier();
    void ScanNumber();
    void AppendDigits();
    void SkipComment();
    void SkipBlanks();
    // Kind when the lookahead is Next (both characters consumed), else Alone
    // (one consumed).
    TTokenKind Pair(char Next, TTokenKind Kind, TTokenKind Alone);
    TTokenKind KeywordKind(const std::string& Text) const;

    kelExpressionScanner::TKWTable FKeywords;
    std::string FText;
    int32_t FPosition = 1;
    int32_t FLine = 1;
    TkelLog* FLog;
    uint8_t FCurrent = 0;
    uint8_t FLookahead = 0;
    TToken* FToken;
};

// The scanner the parser and MakeValidName share: made on first use without a
// log, freed when the library is finalised.
TkelExpressionScanner* ExpressionScanner();
void FreeExpressionScanner();
