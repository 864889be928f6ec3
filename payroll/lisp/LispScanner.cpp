/*
 * Cuts rule-language text into tokens with a 256-entry character-class table built at compile
 * time. Scan walks the text and calls ScanToken, which picks a token's kind and end from the class
 * of its first byte. Each token that is not a blank becomes the current token and is passed to the
 * virtual TokenHook. TLisp_Scanner's hook turns the kind into a category through LispTokenCategory
 * and forwards reported tokens, with the user data pointer, to its callback. The two process-wide
 * scanners sit in file-local pointers. CreateLispScanners makes each only when it is absent, and
 * FreeLispScanners frees both and nulls them.
 */
#include "LispScanner.h"

#include "ClassBuilder.h"

#include <array>

RTL_IMPLEMENT_CLASS(TScanner, rtl::TObject)
RTL_IMPLEMENT_CLASS(TLisp_Scanner, TScanner)
RTL_IMPLEMENT_CLASS(TInputScanner, TLisp_Scanner)

namespace {

enum TCharClass : uint8_t { ccOther, ccBlank, ccLetter, ccDigit, ccOperator, ccQuote, ccComment, ccSingle };

constexpr std::array<TCharClass, 256> MakeClasses()
{
    // Every byte starts as ccOther, so unlisted characters such as '.', '$' or '@' become kind 13
    // tokens when they open a token.
    std::array<TCharClass, 256> classes{};
    for (int c = 0; c < 256; ++c)
        classes[static_cast<size_t>(c)] = ccOther;
    for (char c : std::string_view(" \t\r\n\f\v"))
        classes[static_cast<uint8_t>(c)] = ccBlank;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[static_cast<size_t>(c)] = ccLetter;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[static_cast<size_t>(c)] = ccLetter;
    classes['_'] = ccLetter;
    for (int c = 128; c < 256; ++c)  // bytes of non-ASCII names
        classes[static_cast<size_t>(c)] = ccLetter;
    for (int c = '0'; c <= '9'; ++c)
        classes[static_cast<size_t>(c)] = ccDigit;
    for (char c : std::string_view("+-*/=<>!&|^~%?"))
        classes[static_cast<uint8_t>(c)] = ccOperator;
    classes['"'] = ccQuote;
    classes[';'] = ccComment;
    for (char c : std::string_view("()'[],#"))
        classes[static_cast<uint8_t>(c)] = ccSingle;
    return classes;
}

constexpr std::array<TCharClass, 256> Classes = MakeClasses();

TCharClass ClassOf(char c)
{
    // The cast to uint8_t stops bytes above 127 from indexing with a negative value where char is
    // signed.
    return Classes[static_cast<uint8_t>(c)];
}

int32_t SingleKind(char c)
{
    switch (c) {
    case '(': return 6;
    case ')': return 7;
    case '\'': return 8;
    case '[': return 9;
    case ']': return 10;
    case ',': return 11;
    // Of the ccSingle characters, only '#' reaches the default, giving kind 12.
    default: return 12;
    }
}

bool InName(char c)
{
    TCharClass cls = ClassOf(c);
    // '.' and '-' may continue a name but not start one. Example: "a.b-1" is one name token, while
    // "-1" starts with an operator token.
    return cls == ccLetter || cls == ccDigit || c == '.' || c == '-';
}

TLisp_Scanner* theScanner = nullptr;
TInputScanner* theInputScanner = nullptr;

}  // namespace

size_t TScanner::ScanToken(const std::string& Text, size_t Pos, int32_t& Kind) const
{
    // Pos must be below Text.size(). Every token takes at least one byte, so Scan always moves
    // forward.
    size_t end = Pos + 1;
    switch (ClassOf(Text[Pos])) {
    case ccLetter:
        while (end < Text.size() && InName(Text[end]))
            ++end;
        Kind = 1;
        return end;
    case ccOperator:
        while (end < Text.size() && ClassOf(Text[end]) == ccOperator)
            ++end;
        Kind = 2;
        return end;
    case ccDigit:
        while (end < Text.size() && ClassOf(Text[end]) == ccDigit)
            ++end;
        // A fraction is taken only when a digit follows the dot. Example: "3.5" is one number,
        // while "3." is a number followed by a kind 13 token for the dot.
        if (end + 1 < Text.size() && Text[end] == '.' && ClassOf(Text[end + 1]) == ccDigit) {
            end += 2;
            while (end < Text.size() && ClassOf(Text[end]) == ccDigit)
                ++end;
        }
        Kind = 3;
        return end;
    case ccQuote:
        while (end < Text.size()) {
            if (Text[end] == '"') {
                // A doubled quote stays inside the token and does not close it. The token text
                // keeps its outer quotes and the doubled quote as written.
                if (end + 1 < Text.size() && Text[end + 1] == '"') {
                    end += 2;
                    continue;
                }
                Kind = 4;
                return end + 1;
            }
            ++end;
        }
        // A string without its closing quote runs to the end of the text.
        Kind = 14;
        return end;
    case ccComment:
        // The newline is not part of the comment. It is scanned next as a blank.
        while (end < Text.size() && Text[end] != '\n')
            ++end;
        Kind = 5;
        return end;
    case ccSingle: Kind = SingleKind(Text[Pos]); return end;
    case ccBlank: Kind = 0; return end;
    case ccOther: Kind = 13; return end;
    }
    // Reached only for a class value that has no case above.
    Kind = 13;
    return end;
}

void TScanner::Scan(const std::string& Text)
{
    size_t pos = 0;
    while (pos < Text.size()) {
        int32_t kind = 0;
        size_t end = ScanToken(Text, pos, kind);
        // Blanks (kind 0) neither replace the current token nor reach the hook.
        if (kind != 0) {
            FToken = Text.substr(pos, end - pos);
            FKind = kind;
            TokenHook(kind, FToken);
        }
        pos = end;
    }
}

int32_t LispTokenCategory(int32_t Kind)
{
    switch (Kind) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 8;
    case 6: return 4;
    case 7: return 5;
    // Kinds 0, 13 and 14 give category 0 and are not reported.
    default: return Kind >= 8 && Kind <= 12 ? 6 : 0;
    }
}

void TLisp_Scanner::TokenHook(int32_t Kind, const std::string& Token)
{
    int32_t category = LispTokenCategory(Kind);
    // Without a callback nothing is reported, but Scan still updates the current token.
    if (category != 0 && FCallback)
        FCallback(FUserData, Token, category);
}

TLisp_Scanner* LispScanner()
{
    return theScanner;
}

TInputScanner* LispInputScanner()
{
    return theInputScanner;
}

void CreateLispScanners()
{
    // A repeated call keeps the existing scanners and their callbacks.
    if (!theScanner)
        theScanner = new TLisp_Scanner();
    if (!theInputScanner)
        theInputScanner = new TInputScanner();
}

void FreeLispScanners()
{
    rtl::FreeAndNil(theScanner);
    rtl::FreeAndNil(theInputScanner);
}
