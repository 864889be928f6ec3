/*
 * Implements the shared .tdb/.rdb reading layer: ReadUpToNul loads a file's bytes, TkelI18nScanner
 * turns them into tokens one at a time in a single reused TToken, and TkelI18nDB wraps a scanner
 * between OpenScanner and CloseScanner and parses through Check, Accept, NextToken and the Parse
 * steps. Scanner and database each log through LogDiagnostic, which sets their error flag only for
 * error messages, so warnings alone never make HasErrors true. CloseScanner folds the scanner's
 * flag into the database's. AppendQuoted and the name checks at the end predict what the scanner
 * reads back unchanged, for the writers.
 */
#include "kelI18nDB.h"

#include "ClassBuilder.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RTL_IMPLEMENT_CLASS(EkelI18nDBError, rtl::Exception)
RTL_IMPLEMENT_CLASS(TkelI18nScanner, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelI18nDB, TkelNameOrderedItem)

namespace kelI18nDB {
RTL_IMPLEMENT_CLASS(TToken, rtl::TObject)
}  // namespace kelI18nDB

using kelI18nDB::TToken;

namespace {

// The bound GetNumber checks against, so a number token never overflows int64_t.
constexpr int64_t kLargestNumber = INT64_MAX;

// The display text of each kind, in the order of TTokens; a keyword's display
// text is also its spelling.
const char* const kTokenTexts[] = {
    "",                     // tkNullsym
    "';'",                  // tkSemiColon
    "','",                  // tkComma
    "'='",                  // tkEquals
    "Header",               // tkHeader
    "Version",              // tkVersion
    "Compression",          // tkCompression
    "Languages",            // tkLanguages
    "BaseLanguage",         // tkBaseLanguage
    "TimeZones",            // tkTimeZones
    "TimeZone",             // tkTimeZone
    "Sentences",            // tkSentences
    "Identifier",           // tkIdent
    "String",               // tkString
    "Number",               // tkNumber
    "",                     // tkEOF
    "DecimalSymbol",        // tkDecimalSymbol
    "Regions",              // tkRegions
    "DigitGroupingSymbol",  // tkDigitGroupingSymbol
    "DateSeparator",        // tkDateSeparator
    "TimeSeparator",        // tkTimeSeparator
    "CurrencySymbol",       // tkCurrencySymbol
    "ShortDateFormat",      // tkShortDateFormat
    "LongDateFormat",       // tkLongDateFormat
    "ShortTimeFormat",      // tkShortTimeFormat
    "LongTimeFormat",       // tkLongTimeFormat
    "GMTDiff",              // tkGMTDiff
    "DSTChanges",           // tkDSTChanges
    "'('",                  // tkLeftPar
    "')'",                  // tkRightPar
    "'.'",                  // tkPeriod
    "'_'",                  // tkUnderScore
    "'['",                  // tkLeftBrace
    "']'",                  // tkRightBrace
};
// Keeps kTokenTexts indexable by every TTokens value: a token added to the enum without a text
// here fails to compile.
static_assert(std::size(kTokenTexts) == tkRightBrace + 1);

// The keywords in the order of the keyword table.
constexpr TTokens kKeywords[] = {
    tkHeader,          tkVersion,        tkCompression,     tkLanguages,     tkBaseLanguage,
    tkTimeZones,       tkTimeZone,       tkSentences,       tkRegions,       tkDecimalSymbol,
    tkDigitGroupingSymbol, tkDateSeparator, tkTimeSeparator, tkCurrencySymbol, tkShortDateFormat,
    tkLongDateFormat,  tkShortTimeFormat, tkLongTimeFormat, tkGMTDiff,       tkDSTChanges,
};

// ASCII only: bytes of 128 and up, as in UTF-8 text, are never letters, so outside strings they
// scan as null tokens.
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsIdentStart(char c)
{
    // No digit or '-' here, because Next tests IsNum first and either one starts a number.
    return IsLetter(c) || c == '+' || c == '/';
}

bool IsIdentChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '/';
}

// Case-sensitive, exact comparison against the twenty keyword spellings.
bool IsKeyword(std::string_view Text)
{
    for (TTokens kind : kKeywords)
        if (Text == kTokenTexts[kind])
            return true;
    return false;
}

// Makes message Code, writes it to Log when there is one, and answers whether it
// is an error.
bool LogDiagnostic(TkelLog* Log, const std::string& Origin, int32_t Code, TkelMessageArgs Args)
{
    // The message's class is read before LogAndFree frees it.
    TkelMessage* message = kelI18nMessages::GetMessage(Code, Origin, Args);
    bool isError = rtl::Is<TkelERMessage>(message);
    LogAndFree(Log, message);
    return isError;
}

std::string SystemMessage(int error)
{
    return std::strerror(error);
}

[[noreturn]] void RaiseOpenError(const std::string& FileName, const std::string& Reason)
{
    throw rtl::EFOpenError(rtl::Format("Cannot open file \"%s\". %s", {FileName, Reason}));
}

// The bytes of the file up to its first NUL byte (kept, so that the scanner
// can tell that the text stopped early), read piece by piece so that nothing
// after it is read. Only a regular file is read: a device or a pipe may never
// end, and opening it does not block (O_NONBLOCK) before it is refused.
std::string ReadUpToNul(const std::string& FileName)
{
    // O_NONBLOCK keeps opening a FIFO with no writer from blocking before the fstat check refuses
    // it.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        RaiseOpenError(FileName, SystemMessage(errno));
    struct stat info {};
    std::string failure;
    if (::fstat(fd, &info) != 0)
        failure = SystemMessage(errno);
    else if (S_ISDIR(info.st_mode))
        failure = SystemMessage(EISDIR);
    else if (!S_ISREG(info.st_mode))
        failure = "It is not a regular file.";
    std::string data;
    // Room for the whole of an ordinary file at once; a larger one grows as
    // it is read (its NUL byte may come early).
    constexpr off_t kReserveAtMost = off_t{1} << 24;
    // Example: a 100 MB file reserves only 16 MiB (1 << 24) up front; a negative st_size clamps to
    // 0.
    if (failure.empty())
        data.reserve(static_cast<size_t>(std::clamp<off_t>(info.st_size, 0, kReserveAtMost)));
    char buffer[1 << 16];
    while (failure.empty()) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried rather than reported.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failure = SystemMessage(errno);
        // A count of 0 is the end of the file.
        if (count <= 0)
            break;
        const auto* nul = static_cast<const char*>(std::memchr(buffer, 0, static_cast<size_t>(count)));
        // The NUL byte itself is kept: "ab\0cd" gives the 3 bytes "ab\0", so the scanner's text is
        // longer than what it scans and StoppedAtNul can tell.
        data.append(buffer, nul ? static_cast<size_t>(nul - buffer + 1) : static_cast<size_t>(count));
        if (nul)
            break;
    }
    ::close(fd);
    // Raised only after close, so the descriptor is released on every path once open succeeded.
    if (!failure.empty())
        RaiseOpenError(FileName, failure);
    return data;
}

}  // namespace

// ---------------------------------------------------------------- TkelI18nScanner

TkelI18nScanner::TkelI18nScanner(const std::string& FileName, TkelLog* Log)
    : TkelI18nScanner(FileName, Log, std::string_view())
{
    // The delegated constructor ran Start on an empty view; now FText views FData, and Start runs
    // again to check the real bytes for a byte-order mark. FData must not be reassigned
    // afterwards, or FText would dangle.
    FData = ReadUpToNul(FileName);
    FText = FData;
    Start();
}

// FToken is created once and reused for every token; the keyword tokens are built before any
// scanning.
TkelI18nScanner::TkelI18nScanner(const std::string& FileName, TkelLog* Log, std::string_view Text)
    : FLog(Log), FText(Text), FToken(rtl::New<TToken>()), FFileName(FileName)
{
    InitKeywords();
    Start();
}

void TkelI18nScanner::Start()
{
    // Editors on some systems open UTF-8 files with a byte-order mark; the
    // syntax has no place for it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    FPos = 0;
    if (FText.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        FPos = kByteOrderMark.size();
        LogMsg(999914, "Create", {FFileName, FLine});
    }
    // An empty text makes FCh 0, so the first Next answers tkEOF.
    FCh = FPos < FText.size() ? FText[FPos] : 0;
}

TkelI18nScanner::~TkelI18nScanner()
{
    for (TToken* keyword : FKeywords)
        rtl::Free(keyword);
    rtl::Free(FToken);
}

void TkelI18nScanner::InitKeywords()
{
    FKeywords.reserve(std::size(kKeywords));
    for (TTokens kind : kKeywords) {
        TToken* keyword = rtl::New<TToken>();
        keyword->Kind = kind;
        keyword->Text = kTokenTexts[kind];
        FKeywords.push_back(keyword);
    }
}

std::string TkelI18nScanner::TokenToStr(TTokens Kind)
{
    // Kinds past tkRightBrace answer an empty text instead of reading past the table.
    return Kind <= tkRightBrace ? kTokenTexts[Kind] : "";
}

void TkelI18nScanner::LogMsg(int32_t Code, const std::string& Caller, TkelMessageArgs Args)
{
    if (LogDiagnostic(FLog, ClassName() + "." + Caller, Code, Args))
        FHasErrors = true;
}

void TkelI18nScanner::NextChar()
{
    // FPos stays on the NUL byte, which StoppedAtNul needs: for "a\0" it stops at position 1 of 2.
    if (FCh == 0)
        return;  // the end of the text (or a NUL byte) stays where it is
    ++FPos;
    FCh = FPos < FText.size() ? FText[FPos] : 0;
}

bool TkelI18nScanner::IsNum() const
{
    // '-' alone counts too, so a lone "-" reads as the number 0.
    return IsDigit(FCh) || FCh == '-';
}

bool TkelI18nScanner::IsAlpha() const
{
    // '-' is listed, but Next tests IsNum first, so an identifier never starts with '-'.
    return IsLetter(FCh) || FCh == '+' || FCh == '-' || FCh == '/';
}

TToken* TkelI18nScanner::Next()
{
    // Reset so that a token never carries the text or number of the one before.
    FToken->Kind = tkNullsym;
    FToken->Text.clear();
    FToken->Number = 0;
    // The unsigned cast keeps bytes of 128 and up out of the blanks. Only '\r' counts a line; '\n'
    // is a plain blank.
    while (FCh != 0 && static_cast<unsigned char>(FCh) <= 32) {
        if (FCh == '\r')
            ++FLine;
        NextChar();
    }
    switch (FCh) {
    // No NextChar: every later call answers tkEOF again.
    case 0:
        FToken->Kind = tkEOF;
        return FToken;
    case '\'':
        // GetString, GetNumber and GetIdent leave FCh on the first character after their token, so
        // they return before the shared NextChar below.
        GetString();
        return FToken;
    case ';':
        FToken->Kind = tkSemiColon;
        break;
    case ',':
        FToken->Kind = tkComma;
        break;
    case '=':
        FToken->Kind = tkEquals;
        break;
    case '(':
        FToken->Kind = tkLeftPar;
        break;
    case ')':
        FToken->Kind = tkRightPar;
        break;
    case '.':
        FToken->Kind = tkPeriod;
        break;
    case '_':
        FToken->Kind = tkUnderScore;
        break;
    case '[':
        FToken->Kind = tkLeftBrace;
        break;
    case ']':
        FToken->Kind = tkRightBrace;
        break;
    default:
        if (IsNum()) {
            GetNumber();
            return FToken;
        }
        if (IsAlpha()) {
            GetIdent();
            return FToken;
        }
        // The NextChar below still steps past the unknown byte, so the parser can go on.
        break;  // a byte outside the syntax: a null token
    }
    NextChar();
    return FToken;
}

void TkelI18nScanner::GetIdent()
{
    FToken->Kind = tkIdent;
    size_t start = FPos;
    while (IsIdentChar(FCh))
        NextChar();
    FToken->Text.assign(FText.substr(start, FPos - start));
    // Exact and case-sensitive: "header" stays an identifier.
    for (const TToken* keyword : FKeywords)
        if (keyword->Text == FToken->Text) {
            FToken->Kind = keyword->Kind;
            break;
        }
}

void TkelI18nScanner::GetNumber()
{
    FToken->Kind = tkNumber;
    // The sign is applied to the magnitude, so the range is -INT64_MAX to INT64_MAX.
    bool negative = FCh == '-';
    if (negative)
        NextChar();
    int64_t value = 0;
    bool truncated = false;
    for (; IsDigit(FCh); NextChar()) {
        // After the first overflow the remaining digits are still consumed, so they cannot start a
        // second number, and the message is logged only once.
        if (truncated)
            continue;
        int digit = FCh - '0';
        // value * 10 + digit fits when value <= (max - digit) / 10. Example: value
        // 922337203685477580 takes digit 7, giving INT64_MAX, since (max - 7) / 10 equals value;
        // digit 8 gives 922337203685477579, below value, and truncates.
        if ((kLargestNumber - digit) / 10 >= value) {
            value = value * 10 + digit;
            continue;
        }
        truncated = true;
        LogMsg(999911, "GetNumber", {FFileName, FLine, kLargestNumber});
    }
    FToken->Number = negative ? -value : value;
}

void TkelI18nScanner::GetString()
{
    NextChar();  // the opening quote
    FToken->Kind = tkString;
    std::string& text = FToken->Text;
    for (;;) {
        // A run of ordinary characters in one piece.
        const size_t start = FPos;
        size_t end = start;
        while (end < FText.size() && FText[end] != '\'' && FText[end] != '\\' && FText[end] != '\r' &&
               FText[end] != 0)
            ++end;
        text.append(FText.substr(start, end - start));
        FPos = end;
        FCh = end < FText.size() ? FText[end] : 0;
        switch (FCh) {
        case '\'':
            NextChar();
            return;
        case 0:
            // The text read so far is kept, and because FCh is 0, the next call to Next answers
            // tkEOF.
            LogMsg(999912, "GetString", {FFileName, FLine});
            return;
        case '\r':
            // A carriage return inside a string is kept in the text and still counts a line.
            text += '\r';
            ++FLine;
            NextChar();
            break;
        default:  // a backslash
            NextChar();
            // \' is stored as a bare quote; AppendQuoted puts the backslash back on writing.
            if (FCh == '\'') {
                text += '\'';
                NextChar();
            } else if (FCh == '\\' || FCh == 'n' || FCh == 'r' || FCh == 't') {
                text += '\\';
                text += FCh;
                NextChar();
            } else {
                // The backslash is dropped and the character read as an ordinary one.
                std::string sequence = FCh == 0 ? std::string("\\") : std::string{'\\', FCh};
                // FCh is not consumed, so the next pass takes it as an ordinary character. At the
                // end of the text the sequence is a lone backslash, and the next pass also logs an
                // unterminated string.
                LogMsg(999910, "GetString", {FFileName, FLine, sequence});
            }
            break;
        }
    }
}

// ---------------------------------------------------------------- TkelI18nDB

TkelI18nDB::TkelI18nDB(const std::string& FileName, TkelLog* Log)
    : FFileName(FileName), FLog(Log), FVersion(rtl::New<TkelVersion>())
{
}

TkelI18nDB::~TkelI18nDB()
{
    // Frees a scanner that a reader left open.
    rtl::Free(FScanner);
    rtl::Free(FVersion);
}

std::string TkelI18nDB::ProcessString(const std::string& S)
{
    std::string result;
    // Two bytes for the quotes; each quote inside S grows the result by one more.
    result.reserve(S.size() + 2);
    AppendQuoted(result, S);
    return result;
}

void TkelI18nDB::AppendQuoted(std::string& Out, std::string_view S)
{
    Out += '\'';
    // Example: it's becomes 'it\'s'.
    for (size_t quote; (quote = S.find('\'')) != std::string_view::npos; S.remove_prefix(quote + 1)) {
        Out.append(S.substr(0, quote));
        Out += "\\'";
    }
    Out.append(S);
    Out += '\'';
}

void TkelI18nDB::LogMsg(int32_t Code, const std::string& Caller, TkelMessageArgs Args)
{
    if (LogDiagnostic(FLog, ClassName() + "." + Caller, Code, Args))
        FHasErrors = true;
}

void TkelI18nDB::SetPendingText(std::string Text)
{
    // The scanner will view FPendingText, so it must stay unchanged while the scanner is open.
    FPendingText = std::move(Text);
    FHasPendingText = true;
}

void TkelI18nDB::OpenScanner()
{
    if (FHasPendingText)
        FScanner = rtl::New<TkelI18nScanner>(FFileName, FLog, std::string_view(FPendingText));
    else
        FScanner = rtl::New<TkelI18nScanner>(FFileName, FLog);
    // The parse steps always inspect FToken, so the first token is read here.
    FToken = FScanner->Next();
}

void TkelI18nDB::CloseScanner()
{
    if (!FScanner)
        return;
    // Folded before the scanner is freed, so its errors are not lost.
    FHasErrors = FHasErrors || FScanner->HasErrors();
    rtl::FreeAndNil(FScanner);
    FToken = nullptr;
    // Pending text serves one read; the next OpenScanner reads the file.
    FPendingText.clear();
    FHasPendingText = false;
}

void TkelI18nDB::CheckEndOfText()
{
    // Warns when tokens are left over, or when a NUL byte ended the text even though tkEOF was
    // reached.
    if (FToken->Kind != tkEOF || FScanner->StoppedAtNul())
        LogMsg(999913, "Parse", {FFileName, ScannerLine()});
}

int32_t TkelI18nDB::ScannerLine() const
{
    // 0 when no scanner is open.
    return FScanner ? FScanner->Line() : 0;
}

void TkelI18nDB::NextToken()
{
    FToken = FScanner->Next();
}

void TkelI18nDB::Check(TTokens Kind)
{
    // Check neither advances nor skips: after a mismatch, parsing goes on with the same token, and
    // only Accept moves past it.
    if (FToken->Kind != Kind)
        LogMsg(999920, "Check", {FFileName, ScannerLine(), TkelI18nScanner::TokenToStr(Kind)});
}

void TkelI18nDB::Accept(TTokens Kind)
{
    Check(Kind);
    NextToken();
}

void TkelI18nDB::ParseVersion()
{
    // Each part is the low 32 bits of whatever number stands there (0 for a token
    // that is not a number).
    auto part = [this] { return static_cast<int32_t>(static_cast<uint32_t>(FToken->Number)); };
    Accept(tkVersion);
    Accept(tkEquals);
    // A token that is not a number still gives 0 here, since Next reset Number.
    Check(tkNumber);
    FVersion->SetMajor(part());
    NextToken();
    Accept(tkPeriod);
    Check(tkNumber);
    FVersion->SetMinor(part());
    NextToken();
    Accept(tkPeriod);
    Check(tkNumber);
    FVersion->SetRelease(part());
    NextToken();
}

void TkelI18nDB::ParseLanguageCode(std::string& Code)
{
    Check(tkIdent);
    // Text is tested even when Check logged another kind, so a two-character string still sets
    // Code. Otherwise Code keeps its previous value.
    if (FToken->Text.size() == 2)
        Code = FToken->Text;
    else
        LogMsg(999921, "ParseLanguageCode", {FFileName, ScannerLine()});
    NextToken();
}

void TkelI18nDB::ParseCountryCode(std::string& Code)
{
    Check(tkIdent);
    if (FToken->Text.size() == 2)
        Code = FToken->Text;
    else
        LogMsg(999922, "ParseCountryCode", {FFileName, ScannerLine()});
    NextToken();
}

void TkelI18nDB::ParseRegionId(std::string& Language, std::string& Country)
{
    // Reads a region id such as en_US: '_' is not an identifier character, so it separates the two
    // codes.
    ParseLanguageCode(Language);
    Accept(tkUnderScore);
    ParseCountryCode(Country);
}

// ---------------------------------------------------------------- name checks

bool IsEscapedText(std::string_view Text, std::string* Fault)
{
    // A NUL byte would end the scanner's text, so it rules out reading back.
    if (Text.find('\0') != std::string_view::npos) {
        if (Fault)
            *Fault = "a NUL character";
        return false;
    }
    // Stepping by i + 2 skips the escaped character. Example: a\\n has an escaped backslash and
    // then a plain n. \' is refused because held texts keep quotes bare.
    for (size_t i = Text.find('\\'); i != std::string_view::npos; i = Text.find('\\', i + 2)) {
        char next = i + 1 < Text.size() ? Text[i + 1] : 0;
        if (next == '\\' || next == 'n' || next == 'r' || next == 't')
            continue;
        if (Fault)
            *Fault = i + 1 < Text.size() ? "the unknown escape sequence \\" + std::string(1, next)
                                         : "a backslash at its end";
        return false;
    }
    return true;
}

bool IsIdentifierName(std::string_view Name)
{
    // A leading digit or '-' would scan as a number.
    if (Name.empty() || !IsIdentStart(Name[0]))
        return false;
    for (char c : Name)
        if (!IsIdentChar(c))
            return false;
    // A keyword would read back as a keyword token, not an identifier.
    return !IsKeyword(Name);
}

bool IsRegionCode(std::string_view Code)
{
    // Example: "en" and "e1" pass; "12" fails, because it starts with a digit.
    return Code.size() == 2 && IsIdentifierName(Code);
}
