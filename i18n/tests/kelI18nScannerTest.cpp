/*
 * Tests TkelI18nScanner, which splits database text into tokens, together with the quoting and
 * name checks that go with it. ScanText runs a scanner over text held in memory until tkEOF and
 * collects the tokens and the log's codes and texts. The table test compares these case by case.
 * Further tests read real files from a TempDir to cover line counting, the reused token object,
 * byte-order marks, refused file kinds and NUL bytes. A randomised round trip shows that
 * ProcessString's quoting scans back to the same text.
 */
#include "kelI18nDB.h"

#include "I18nTestSupport.h"
#include "kelLog.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

namespace {

// A value copy of one token. The defaulted == compares kind, text and number, so expectations
// leave number at 0 for non-numbers and text empty for numbers and punctuation.
struct Tok {
    TTokens kind;
    std::string text;
    int64_t number = 0;

    bool operator==(const Tok&) const = default;
};

// Lets gtest print a Tok on failure, with the kind as an integer, the text in quotes and the
// number.
std::ostream& operator<<(std::ostream& out, const Tok& t)
{
    return out << "{" << int(t.kind) << " '" << t.text << "' " << t.number << "}";
}

struct Scan {
    std::vector<Tok> tokens;        // up to and without tkEOF
    std::vector<int32_t> codes;     // diagnostics
    std::vector<std::string> texts; // their texts
    int32_t lastLine = 0;
    bool hasErrors = false;
};

// Builds a fresh log and scanner on each call. The 1000-token guard keeps a scanner that never
// answers tkEOF from hanging the test. Every diagnostic must come from GetString or GetNumber, the
// two origins allowed below.
Scan ScanText(const std::string& text)
{
    TCapturingLog* log = rtl::New<TCapturingLog>();
    auto* scanner = rtl::New<TkelI18nScanner>("t.tdb", log, text);
    Scan scan;
    for (int guard = 0; guard < 1000; ++guard) {
        // Next answers the scanner's one token object, which the next call overwrites, so its
        // fields are copied into a Tok at once.
        kelI18nDB::TToken* token = scanner->Next();
        if (token->Kind == tkEOF)
            break;
        scan.tokens.push_back({token->Kind, token->Text, token->Number});
    }
    // Read before the scanner is freed; they reflect the state after the last token.
    scan.lastLine = scanner->Line();
    scan.hasErrors = scanner->HasErrors();
    for (const LoggedMessage& m : log->Messages) {
        scan.codes.push_back(m.code);
        scan.texts.push_back(m.text);
        EXPECT_TRUE(m.origin == "TkelI18nScanner.GetString()" || m.origin == "TkelI18nScanner.GetNumber()")
            << m.origin;
    }
    rtl::Free(scanner);
    rtl::Free(log);
    return scan;
}

struct ScanCase {
    const char* name;
    std::string input;
    std::vector<Tok> tokens;
    std::vector<int32_t> codes;
};

TEST(I18nScannerTest, Tokens)
{
    // A minus sign belongs to a number, so '12-3' gives 12 and -3, and a lone '-' gives 0. '/',
    // '+' and '-' may continue an identifier. An overlong number keeps the digits that fit and
    // logs 999911 once: 20 digits keep 19, which is INT64_MAX, while 23 nines keep 18, because a
    // 19th nine would pass INT64_MAX. Only \' is unescaped, and an unknown escape loses its
    // backslash.
    const ScanCase cases[] = {
        {"keyword", "Header", {{tkHeader, "Header"}}, {}},
        {"keywords are case-sensitive", "header", {{tkIdent, "header"}}, {}},
        {"every keyword",
         "Version Compression Languages BaseLanguage TimeZones TimeZone Sentences Regions DecimalSymbol "
         "DigitGroupingSymbol DateSeparator TimeSeparator CurrencySymbol ShortDateFormat LongDateFormat "
         "ShortTimeFormat LongTimeFormat GMTDiff DSTChanges",
         {{tkVersion, "Version"},
          {tkCompression, "Compression"},
          {tkLanguages, "Languages"},
          {tkBaseLanguage, "BaseLanguage"},
          {tkTimeZones, "TimeZones"},
          {tkTimeZone, "TimeZone"},
          {tkSentences, "Sentences"},
          {tkRegions, "Regions"},
          {tkDecimalSymbol, "DecimalSymbol"},
          {tkDigitGroupingSymbol, "DigitGroupingSymbol"},
          {tkDateSeparator, "DateSeparator"},
          {tkTimeSeparator, "TimeSeparator"},
          {tkCurrencySymbol, "CurrencySymbol"},
          {tkShortDateFormat, "ShortDateFormat"},
          {tkLongDateFormat, "LongDateFormat"},
          {tkShortTimeFormat, "ShortTimeFormat"},
          {tkLongTimeFormat, "LongTimeFormat"},
          {tkGMTDiff, "GMTDiff"},
          {tkDSTChanges, "DSTChanges"}},
         {}},
        {"punctuation",
         ";,=()._[]",
         {{tkSemiColon, ""},
          {tkComma, ""},
          {tkEquals, ""},
          {tkLeftPar, ""},
          {tkRightPar, ""},
          {tkPeriod, ""},
          {tkUnderScore, ""},
          {tkLeftBrace, ""},
          {tkRightBrace, ""}},
         {}},
        {"region", "nl_NL", {{tkIdent, "nl"}, {tkUnderScore, ""}, {tkIdent, "NL"}}, {}},
        {"zone names are one identifier",
         "Europe/Amsterdam GMT+1 /a-b",
         {{tkIdent, "Europe/Amsterdam"}, {tkIdent, "GMT+1"}, {tkIdent, "/a-b"}},
         {}},
        {"outside the syntax", "#\"", {{tkNullsym, ""}, {tkNullsym, ""}}, {}},
        {"high bytes are outside the syntax", "\xC3\xA9", {{tkNullsym, ""}, {tkNullsym, ""}}, {}},
        {"numbers", "12-3", {{tkNumber, "", 12}, {tkNumber, "", -3}}, {}},
        {"minus five", "-5", {{tkNumber, "", -5}}, {}},
        {"minus alone is zero", "- 7", {{tkNumber, "", 0}, {tkNumber, "", 7}}, {}},
        {"largest number", "9223372036854775807", {{tkNumber, "", INT64_MAX}}, {}},
        {"twenty digits", "92233720368547758079", {{tkNumber, "", 9223372036854775807}}, {999911}},
        {"far too large, one diagnostic", "99999999999999999999999", {{tkNumber, "", 999999999999999999}}, {999911}},
        {"quote escape", "'it\\'s'", {{tkString, "it's"}}, {}},
        {"kept escapes", "'a\\nb\\\\c\\rd\\te'", {{tkString, "a\\nb\\\\c\\rd\\te"}}, {}},
        {"unknown escape", "'a\\qb'", {{tkString, "aqb"}}, {999910}},
        {"unterminated string", "'abc", {{tkString, "abc"}}, {999912}},
        {"backslash at the end", "'abc\\", {{tkString, "abc"}}, {999910, 999912}},
        {"empty string", "''", {{tkString, ""}}, {}},
        {"bytes inside strings", "'#\"\xC3\xA9;'", {{tkString, "#\"\xC3\xA9;"}}, {}},
        {"NUL ends the text", std::string("Header\0Version", 14), {{tkHeader, "Header"}}, {}},
    };
    // Every code in this table is an error, so HasErrors must be true exactly when any code was
    // logged.
    for (const ScanCase& c : cases) {
        Scan scan = ScanText(c.input);
        EXPECT_EQ(scan.tokens, c.tokens) << c.name;
        EXPECT_EQ(scan.codes, c.codes) << c.name;
        EXPECT_EQ(scan.hasErrors, !c.codes.empty()) << c.name;
    }
}

TEST(I18nScannerTest, DiagnosticsNameTheLine)
{
    Scan scan = ScanText("\r\n\r\n'a\\qb'");
    ASSERT_EQ(scan.texts.size(), 1u);
    EXPECT_EQ(scan.texts[0], "t.tdb(3): Unknown escape sequence \\q.");

    scan = ScanText("'one\r\ntwo\r\nthree");
    ASSERT_EQ(scan.tokens.size(), 1u);
    EXPECT_EQ(scan.tokens[0].text, "one\r\ntwo\r\nthree");  // kept, and counted
    ASSERT_EQ(scan.texts.size(), 1u);
    EXPECT_EQ(scan.texts[0], "t.tdb(3): String not terminated.");

    scan = ScanText("\r\n12345678901234567890123");
    ASSERT_EQ(scan.texts.size(), 1u);
    EXPECT_EQ(scan.texts[0], "t.tdb(2): Number too large, truncated. Maximum value 9223372036854775807.");
}

TEST(I18nScannerTest, LineFeedsAloneDoNotCountLines)
{
    Scan scan = ScanText("a\nb\nc\n'x\\q'");
    EXPECT_EQ(scan.lastLine, 1);
    ASSERT_EQ(scan.texts.size(), 1u);
    EXPECT_EQ(scan.texts[0], "t.tdb(1): Unknown escape sequence \\q.");
    EXPECT_EQ(ScanText("a\r\nb\r\n").lastLine, 3);
}

TEST(I18nScannerTest, NextAnswersTheSameTokenObject)
{
    // The pointer stays the same while its fields change, so a caller must copy what it needs
    // before calling Next again. Past the end, Next keeps answering tkEOF.
    auto* scanner = rtl::New<TkelI18nScanner>("t.tdb", nullptr, std::string_view("a b"));
    kelI18nDB::TToken* first = scanner->Next();
    EXPECT_EQ(first->Text, "a");
    EXPECT_EQ(scanner->Next(), first);
    EXPECT_EQ(first->Text, "b");
    EXPECT_EQ(scanner->Next()->Kind, tkEOF);
    EXPECT_EQ(scanner->Next()->Kind, tkEOF);
    rtl::Free(scanner);
}

TEST(I18nScannerTest, WithoutLogErrorsAreStillCounted)
{
    // With a null log the diagnostic goes nowhere, yet HasErrors still turns true.
    auto* scanner = rtl::New<TkelI18nScanner>("t.tdb", nullptr, std::string_view("'open"));
    scanner->Next();
    EXPECT_TRUE(scanner->HasErrors());
    rtl::Free(scanner);
}

TEST(I18nScannerTest, MissingFileRaises)
{
    TempDir dir;
    // The constructor throws, so no scanner is ever returned to free.
    EXPECT_THROW(rtl::New<TkelI18nScanner>(dir.File("missing.tdb"), nullptr), rtl::EFOpenError);
}

// A UTF-8 byte-order mark has no place in the syntax: it is skipped, with a
// warning; anywhere else it is read as bytes outside the syntax.
TEST(I18nScannerTest, AByteOrderMarkAtTheStartIsSkippedWithAWarning)
{
    TempDir dir;
    // The mark is looked for only at the very start of a file. The second half gives the same
    // bytes after '[' as in-memory text, where they become tkNullsym.
    WriteFileBytes(dir.File("a.tdb"), "\xEF\xBB\xBF[Header]");
    auto* log = rtl::New<TCapturingLog>();
    auto* scanner = rtl::New<TkelI18nScanner>(dir.File("a.tdb"), log);
    EXPECT_EQ(scanner->Next()->Kind, tkLeftBrace);
    EXPECT_EQ(scanner->Next()->Kind, tkHeader);
    // A skipped mark is a warning, not an error, so HasErrors stays false.
    EXPECT_FALSE(scanner->HasErrors());
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999914});
    EXPECT_EQ(log->TextOf(999914), dir.File("a.tdb") + "(1): A UTF-8 byte-order mark opens the file; it is skipped.");
    rtl::Free(scanner);

    // The log is reused, so it is cleared first; the empty-warnings check then applies to the
    // second scanner alone.
    log->Messages.clear();
    const std::string inside = "[\xEF\xBB\xBF";
    scanner = rtl::New<TkelI18nScanner>("b.tdb", log, inside);
    EXPECT_EQ(scanner->Next()->Kind, tkLeftBrace);
    EXPECT_EQ(scanner->Next()->Kind, tkNullsym);
    EXPECT_TRUE(log->Warnings().empty());
    rtl::Free(scanner);
    rtl::Free(log);
}

// Only regular files are read: a device or a pipe may never end (and opening a
// pipe would wait for a writer).
TEST(I18nScannerTest, OnlyRegularFilesAreRead)
{
    TempDir dir;
    const std::string pipe = dir.File("pipe.tdb");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Three refused kinds: a character device, the FIFO made above with mode 0600, and the
    // temporary folder itself.
    for (const std::string& name : {std::string("/dev/zero"), pipe, dir.path.string()}) {
        try {
            // If construction succeeds after all, the scanner is freed before the failure is
            // recorded.
            rtl::Free(rtl::New<TkelI18nScanner>(name, nullptr));
            ADD_FAILURE() << name << " was read";
        } catch (const rtl::EFOpenError& e) {
            // rfind with position 0 equals 0 only when the message starts with the quoted name.
            EXPECT_EQ(e.Message().rfind("Cannot open file \"" + name + "\". ", 0), 0u) << e.Message();
        }
    }
}

// Reading stops at the first NUL byte, which the scanner still sees, so that
// the readers can warn that the rest is not read.
TEST(I18nScannerTest, AFileIsReadUpToItsFirstNulByte)
{
    TempDir dir;
    std::string bytes = "'a' ";
    bytes += '\0';
    // The 200000 bytes after the NUL are never tokenised: Next answers 'a' and then tkEOF.
    bytes += std::string(200000, 'x');
    WriteFileBytes(dir.File("a.tdb"), bytes);
    auto* scanner = rtl::New<TkelI18nScanner>(dir.File("a.tdb"), nullptr);
    EXPECT_EQ(scanner->Next()->Text, "a");
    EXPECT_EQ(scanner->Next()->Kind, tkEOF);
    EXPECT_TRUE(scanner->StoppedAtNul());
    rtl::Free(scanner);
}

TEST(I18nScannerTest, ReadsAFile)
{
    TempDir dir;
    WriteFileBytes(dir.File("a.tdb"), "[Header]\r\n'x'");
    auto* scanner = rtl::New<TkelI18nScanner>(dir.File("a.tdb"), nullptr);
    EXPECT_EQ(scanner->Next()->Kind, tkLeftBrace);
    EXPECT_EQ(scanner->Next()->Kind, tkHeader);
    EXPECT_EQ(scanner->Next()->Kind, tkRightBrace);
    EXPECT_EQ(scanner->Next()->Text, "x");
    // Line() is 2 once the string past the CRLF has been read.
    EXPECT_EQ(scanner->Line(), 2);
    EXPECT_EQ(scanner->Next()->Kind, tkEOF);
    rtl::Free(scanner);
}

TEST(I18nScannerTest, DisplayTexts)
{
    // Answers '' for tkNullsym and tkEOF, the word itself for keywords, a quoted character for
    // punctuation, and a class word for strings, identifiers and numbers.
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkNullsym), "");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkEOF), "");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkHeader), "Header");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkLeftBrace), "'['");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkString), "String");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkIdent), "Identifier");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkNumber), "Number");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkDSTChanges), "DSTChanges");
    EXPECT_EQ(TkelI18nScanner::TokenToStr(tkRightBrace), "']'");
}

TEST(I18nScannerTest, QuotingForWriting)
{
    // Wraps the text in single quotes and escapes only the quote. Backslash sequences pass
    // unchanged because the text is already in the escaped form; for example '' becomes '\'\''.
    EXPECT_EQ(TkelI18nDB::ProcessString("it's"), "'it\\'s'");
    EXPECT_EQ(TkelI18nDB::ProcessString("a\\nb"), "'a\\nb'");
    EXPECT_EQ(TkelI18nDB::ProcessString(""), "''");
    EXPECT_EQ(TkelI18nDB::ProcessString("''"), "'\\'\\''");
}

// Any text in the escaped form, quoted for writing, scans back unchanged.
TEST(I18nScannerTest, EscapedTextsReadBackUnchanged)
{
    // A fixed seed makes every run build the same 2000 texts, so any failure can be repeated.
    std::mt19937 random(20240607);
    // Backslashes appear only as complete escapes, so any concatenation stays in the escaped form.
    // Raw control bytes, brackets and high bytes check that the quoting leaves them untouched.
    const std::string pieces[] = {"a", "Z", "'", "\\\\", "\\n", "\\r", "\\t", "\r", "\n", "\t", " ", ",", ";",
                                  "\xC3\xA9", "\x01", "\xFF", "]", "["};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Zero to eleven pieces, so the empty text is among those tried.
        int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size(pieces)];
        // Checks the generated text itself, since the round trip is claimed only for texts in the
        // escaped form.
        ASSERT_TRUE(IsEscapedText(text)) << text;
        Scan scan = ScanText(TkelI18nDB::ProcessString(text));
        ASSERT_EQ(scan.tokens.size(), 1u) << text;
        EXPECT_EQ(scan.tokens[0].text, text);
        EXPECT_TRUE(scan.codes.empty()) << text;
    }
}

TEST(I18nScannerTest, EscapedFormAndNames)
{
    // '\\n' is valid as an escaped backslash followed by n, while '\\\' ends on a lone backslash.
    // \' is not part of the escaped form, although the scanner accepts it in strings, and a NUL
    // byte is refused.
    const std::pair<std::string, bool> texts[] = {
        {"", true},           {"plain", true},       {"a\\\\b", true},  {"\\n\\r\\t", true},
        {"\\\\n", true},      {"\\q", false},        {"a\\", false},    {"\\'", false},
        {std::string("a\0b", 3), false},             {"\\\\\\", false},
    };
    for (const auto& [text, valid] : texts)
        EXPECT_EQ(IsEscapedText(text), valid) << text;
    std::string fault;
    // Given a string pointer, IsEscapedText also describes the fault that made the text invalid.
    EXPECT_FALSE(IsEscapedText("x\\q", &fault));
    EXPECT_EQ(fault, "the unknown escape sequence \\q");

    // A name may start with a letter, '/' or '+', but not with a digit or '-'. '_' is refused, and
    // the scanner splits on it. Keywords are refused case-sensitively, so 'timezone' passes.
    const std::pair<const char*, bool> names[] = {
        {"Europe/Amsterdam", true}, {"GMT+1", true},     {"+1", true},         {"/", true},
        {"", false},                {"1a", false},       {"-a", false},        {"New_York", false},
        {"a b", false},             {"TimeZone", false}, {"timezone", true},   {"Regions", false},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(IsIdentifierName(name), valid) << name;
    // A region code is exactly two characters and may not start with a digit: 'a1' passes, while
    // '1a', 'n' and 'nld' fail.
    EXPECT_TRUE(IsRegionCode("nl"));
    EXPECT_TRUE(IsRegionCode("a1"));
    EXPECT_FALSE(IsRegionCode("n"));
    EXPECT_FALSE(IsRegionCode("nld"));
    EXPECT_FALSE(IsRegionCode("1a"));
}

}  // namespace
