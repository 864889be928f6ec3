// The scanner of date and time patterns: cuts a pattern such as "MMMM d, yyyy"
// into tokens by greedy longest match against a keyword table. A character
// that begins no keyword is a literal; one that begins a keyword without
// completing it reads as the first keyword of the table that begins with the
// text read ("a" is ap, "y" is yy, "DS" is DST).
#pragma once

#include "Object.h"

#include <cstdint>
#include <string>
#include <vector>

// Kind 0 ends the pattern, kind 1 is a literal character; the date/time kinds
// follow the keyword table of TkelDTFormatScanner.
class TToken : public rtl::TObject {
    RTL_DECLARE_CLASS(TToken)
public:
    TToken() = default;
    TToken(uint8_t kind, std::string text) : Kind(kind), Text(std::move(text)) {}

    uint8_t Kind = 0;
    std::string Text;  // the keyword, or the literal character
};

using TKWTable = std::vector<TToken*>;

// Create scanners with rtl::New: the keyword table is filled by the virtual
// InitKeywords in AfterConstruction.
class TkelFormatStringScanner : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelFormatStringScanner)
    RTL_NEW_ONLY
public:
    TkelFormatStringScanner();
    ~TkelFormatStringScanner() override;

    void AfterConstruction() override;

    // Starts scanning Text: Lookahead holds the first token, Token is empty.
    void SetText(const std::string& text);
    // The next token; the scanner's own Token object, valid until the next call.
    virtual TToken* NextToken() = 0;

    const std::string& GetText() const { return FText; }
    int32_t GetPosition() const { return FPosition; }
    const TKWTable& GetKeywords() const { return FKeywords; }

protected:
    virtual void InitKeywords() = 0;
    // The character at Position, then Position + 1; 0 past the end (Position stays).
    char NextChar();

    std::string FText;
    int32_t FPosition = 1;  // 1-based index of the next character
    TKWTable FKeywords;
    char FCurrentChar = 0;
    TToken* FToken = nullptr;
    TToken* FLookahead = nullptr;
};

// The date/time keywords, kinds 2 to 32.
class TkelDTFormatScanner : public TkelFormatStringScanner {
    RTL_DECLARE_CLASS(TkelDTFormatScanner)
public:
    TToken* NextToken() override;

protected:
    void InitKeywords() override;
};
