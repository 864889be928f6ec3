// The text syntax shared by translation (.tdb) and region (.rdb) databases: its
// tokens, the scanner that reads them, and TkelI18nDB, the base of both database
// classes with the parse steps both readers are built from.
//
// Files are 8-bit text without a character-set marker; bytes are taken as they
// stand (new text is UTF-8). A UTF-8 byte-order mark at the start is skipped
// with a warning. Only regular files are read, and only up to their first NUL
// byte. Between tokens every byte from 1 to 32 is a blank and
// each carriage return counts a line (a file with line feeds alone reads fine, but
// its diagnostics all name line 1). A NUL byte ends the text like the end of the
// file. Tokens:
//   number      '-'? digits, a signed 64-bit value ("-" alone is 0)
//   identifier  a letter, '+' or '/', then letters, digits, '+', '-', '/';
//               twenty of them are keywords (case-sensitive)
//   string      'text' in single quotes; \' stands for a quote, and \\ \n \r \t
//               are kept as they stand (two characters each): texts are held in
//               that escaped form, in memory and on disk
//   ; , = ( ) . _ [ ]
// Any other byte is a null token that the parser passes over.
//
// Faults are logged with the file name and line and parsing goes on; a reader
// raises one EkelI18nDBError at the end when anything was wrong.
#pragma once

#include "Exceptions.h"
#include "kelI18nMessages.h"
#include "kelItem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TkelLog;
class TkelVersion;

enum TTokens : uint8_t {
    tkNullsym,
    tkSemiColon,
    tkComma,
    tkEquals,
    tkHeader,
    tkVersion,
    tkCompression,
    tkLanguages,
    tkBaseLanguage,
    tkTimeZones,
    tkTimeZone,
    tkSentences,
    tkIdent,
    tkString,
    tkNumber,
    tkEOF,
    tkDecimalSymbol,
    tkRegions,
    tkDigitGroupingSymbol,
    tkDateSeparator,
    tkTimeSeparator,
    tkCurrencySymbol,
    tkShortDateFormat,
    tkLongDateFormat,
    tkShortTimeFormat,
    tkLongTimeFormat,
    tkGMTDiff,
    tkDSTChanges,
    tkLeftPar,
    tkRightPar,
    tkPeriod,
    tkUnderScore,
    tkLeftBrace,
    tkRightBrace,
};

// Raised by the readers when a database could not be read, and by the writers
// when a database holds something that could not be read back.
RTL_DECLARE_EXCEPTION(EkelI18nDBError, rtl::Exception)

// The token and keyword table of this syntax live in a namespace named after
// their unit: the date/time pattern scanner has a TToken and a TKWTable of its own.
namespace kelI18nDB {

class TToken : public rtl::TObject {
    RTL_DECLARE_CLASS(TToken)
public:
    TTokens Kind = tkNullsym;
    std::string Text;  // identifier or keyword text, or string contents
    int64_t Number = 0;
};

// One token per keyword: Kind is the keyword, Text its spelling. Owned by the
// scanner.
using TKWTable = std::vector<TToken*>;

}  // namespace kelI18nDB

class TkelI18nScanner : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelI18nScanner)
public:
    // Reads the file up to its first NUL byte (EFOpenError when it cannot be
    // opened or is no regular file: a device or a pipe may never end).
    TkelI18nScanner(const std::string& FileName, TkelLog* Log);
    // Scans Text, which must outlive the scanner; FileName names it in diagnostics.
    TkelI18nScanner(const std::string& FileName, TkelLog* Log, std::string_view Text);
    ~TkelI18nScanner() override;

    // Reads the next token into the scanner's one token object and answers it
    // (the same object every time: copy what you need before the next call).
    kelI18nDB::TToken* Next();

    // The display text of a kind: "Header", "'['", "String", ...
    static std::string TokenToStr(TTokens Kind);

    // Makes message Code with the origin "<class>.<Caller>", writes it to the log
    // and sets HasErrors when it is an error.
    void LogMsg(int32_t Code, const std::string& Caller, TkelMessageArgs Args);

    const std::string& FileName() const { return FFileName; }
    TkelLog* Log() const { return FLog; }
    kelI18nDB::TToken* Token() const { return FToken; }
    int32_t Line() const { return FLine; }
    bool HasErrors() const { return FHasErrors; }
    // The text ended at a NUL byte before its physical end.
    bool StoppedAtNul() const { return FCh == 0 && FPos < FText.size(); }

private:
    // Sets the first character, after a byte-order mark (skipped with a warning).
    void Start();
    void InitKeywords();
    void NextChar();
    bool IsNum() const;
    bool IsAlpha() const;
    void GetIdent();
    void GetNumber();
    void GetString();

    TkelLog* FLog;
    std::string FData;  // the file's bytes when reading a file
    std::string_view FText;
    size_t FPos = 0;  // position of FCh in FText
    kelI18nDB::TKWTable FKeywords;
    char FCh = 0;
    kelI18nDB::TToken* FToken;
    std::string FFileName;
    int32_t FLine = 1;
    bool FHasErrors = false;
};

// The base of the translation and region databases: file name (also the item's
// name, so databases order by file name, case-sensitively), log, error flag,
// version, the parse steps and the quoting of the writers.
//
// Create databases with rtl::New: the reading happens in AfterConstruction, so
// that diagnostics name the class that was created.
class TkelI18nDB : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelI18nDB)
public:
    TkelI18nDB(const std::string& FileName, TkelLog* Log);
    ~TkelI18nDB() override;

    std::string GetName() override { return FFileName; }
    // Writes the database to FileName (its own file name when empty) with
    // rtl::WriteFileAtomically: a failed save leaves the old file as it was, and
    // through a symbolic link the file it points to is replaced.
    virtual void Save(const std::string& FileName) = 0;

    const std::string& FileName() const { return FFileName; }
    TkelLog* Log() const { return FLog; }
    bool HasErrors() const { return FHasErrors; }
    // 0.0.0.0 until a header was read.
    TkelVersion* Version() const { return FVersion; }

    // 'S' with every quote written as \'. Texts are held escaped, so backslashes
    // are written as they stand.
    static std::string ProcessString(const std::string& S);

protected:
    // Appends ProcessString(S) to Out.
    static void AppendQuoted(std::string& Out, std::string_view S);

    void LogMsg(int32_t Code, const std::string& Caller, TkelMessageArgs Args);

    // The reading frame: OpenScanner creates the scanner on the text given at
    // construction, or else on the file, and reads the first token;
    // CloseScanner folds the scanner's error flag into the database's and frees
    // it. A ScannerScope does both.
    void OpenScanner();
    void CloseScanner();
    class ScannerScope {
    public:
        explicit ScannerScope(TkelI18nDB* DB) : FDB(DB) { FDB->OpenScanner(); }
        ~ScannerScope() { FDB->CloseScanner(); }
        ScannerScope(const ScannerScope&) = delete;
        ScannerScope& operator=(const ScannerScope&) = delete;

    private:
        TkelI18nDB* FDB;
    };
    // Whether the database is to read a text rather than its file, and that text.
    bool HasPendingText() const { return FHasPendingText; }
    void SetPendingText(std::string Text);
    // Logs a warning when reading stopped before the end of the text.
    void CheckEndOfText();

    // The parse steps.
    void NextToken();
    void Check(TTokens Kind);
    void Accept(TTokens Kind);
    void ParseVersion();
    void ParseLanguageCode(std::string& Code);
    void ParseCountryCode(std::string& Code);
    void ParseRegionId(std::string& Language, std::string& Country);
    int32_t ScannerLine() const;

    std::string FFileName;
    TkelLog* FLog;
    TkelI18nScanner* FScanner = nullptr;
    kelI18nDB::TToken* FToken = nullptr;
    bool FHasErrors = false;
    TkelVersion* FVersion;

private:
    std::string FPendingText;
    bool FHasPendingText = false;
};

// Whether Text is in the escaped form that the scanner reads back unchanged: no
// NUL byte, and every backslash begins one of \\ \n \r \t. When it is not and
// Fault is given, Fault receives a description of the first offence.
bool IsEscapedText(std::string_view Text, std::string* Fault = nullptr);
// Whether Name reads back as one identifier that is not a keyword.
bool IsIdentifierName(std::string_view Name);
// Whether Code reads back as a language or country code: an identifier of two
// characters.
bool IsRegionCode(std::string_view Code);
