// The token scanner of the payroll rule language.
//
// TScanner cuts a text into tokens with a character-class table and hands each
// token to its hook. Token kinds:
//   1 name (a letter or "_" first, then letters, digits, "_", "." and "-")
//   2 operator (a run of + - * / = < > ! & | ^ ~ % ?)
//   3 number (digits with an optional "." part; a sign belongs to an operator)
//   4 string ("..." with "" for a quote inside)
//   5 comment (";" to the end of the line)
//   6 "("    7 ")"
//   8 "'"    9 "["    10 "]"    11 ","    12 "#"
//   13 a character no token takes, 14 a string without its closing quote
// Blanks and line ends separate tokens and are not tokens.
//
// TLisp_Scanner reports tokens to a callback with a category: kinds 1 and 2
// category 1, 3 category 2, 4 category 3, 5 category 8, 6 category 4, 7
// category 5, 8 to 12 category 6; other kinds are not reported.
#pragma once

#include "Object.h"

#include <cstdint>
#include <functional>
#include <string>

class TScanner : public rtl::TObject {
    RTL_DECLARE_CLASS(TScanner)
public:
    TScanner() = default;

    // Scans Text from the start and calls TokenHook for every token.
    void Scan(const std::string& Text);
    const std::string& CurrentToken() const { return FToken; }
    int32_t CurrentKind() const { return FKind; }

protected:
    virtual void TokenHook(int32_t /*Kind*/, const std::string& /*Token*/) {}

private:
    size_t ScanToken(const std::string& Text, size_t Pos, int32_t& Kind) const;

    std::string FToken;
    int32_t FKind = 0;
};

// The category of a token kind (0: not reported).
int32_t LispTokenCategory(int32_t Kind);

using TLispTokenCallback = std::function<void(void* UserData, const std::string& Token, int32_t Category)>;

class TLisp_Scanner : public TScanner {
    RTL_DECLARE_CLASS(TLisp_Scanner)
public:
    TLisp_Scanner() = default;

    void SetCallback(TLispTokenCallback Callback, void* UserData)
    {
        FCallback = std::move(Callback);
        FUserData = UserData;
    }

protected:
    void TokenHook(int32_t Kind, const std::string& Token) override;

private:
    TLispTokenCallback FCallback;
    void* FUserData = nullptr;
};

// A second scanner of the same kind, for input lines.
class TInputScanner : public TLisp_Scanner {
    RTL_DECLARE_CLASS(TInputScanner)
public:
    TInputScanner() = default;
};

// The two process-wide scanners (made by the library's start-up).
TLisp_Scanner* LispScanner();
TInputScanner* LispInputScanner();
void CreateLispScanners();
void FreeLispScanners();
