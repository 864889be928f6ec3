/*
 * Checks kelI18nMessages::GetMessage one code at a time. Each case pairs a code and its arguments
 * with the kind, caption and formatted text expected, and Expect compares them and frees the
 * message. The first test covers the file readers' diagnostics, whose texts start with the file
 * name and line. The next covers the load reports, and the next the translator's messages filled
 * with placeholder words. The last tests cover an error built without arguments, unknown codes,
 * and the quoting of a sentence's text.
 */
#include "kelI18nMessages.h"

#include "kelMessage.h"

#include <gtest/gtest.h>

namespace {

// One expected message; code is both the code requested and the Code() expected back.
struct MessageCase {
    int32_t code;
    TkelMessageType kind;
    const char* caption;
    const char* text;  // formatted with the case's arguments
};

// Every message here is asked for on behalf of TkelTranslationDB.Parse, and the expected origin is
// that name with () appended. args is a brace list that mixes strings and integers in the order of
// the message's placeholders.
TkelMessage* Make(int32_t code, TkelMessageArgs args)
{
    return kelI18nMessages::GetMessage(code, "TkelTranslationDB.Parse", args);
}

// Frees the message after comparing, so each Make result is used exactly once. Streaming the code
// after the checks tells failing cases apart in the output.
void Expect(const MessageCase& c, TkelMessage* message)
{
    EXPECT_EQ(message->GetMessageType(), c.kind) << c.code;
    EXPECT_EQ(message->Code(), c.code);
    EXPECT_EQ(message->Caption(), c.caption) << c.code;
    EXPECT_EQ(message->Text(), c.text) << c.code;
    EXPECT_EQ(message->Origin(), "TkelTranslationDB.Parse()");
    rtl::Free(message);
}

// In every case below the first two arguments are the file name and the line, which come out as
// a.tdb(3): before the text. Any further arguments fill the text's own placeholders.
TEST(I18nMessagesTest, DiagnosticsNameFileAndLine)
{
    const MessageCase cases[] = {
        {999910, mtkError, "I18n database error", "a.tdb(3): Unknown escape sequence \\q."},
        {999912, mtkError, "I18n database error", "a.tdb(3): String not terminated."},
        {999913, mtkWarning, "I18n database warning", "a.tdb(3): The text from here on is not read."},
        {999920, mtkError, "I18n database error", "a.tdb(3): '[' expected."},
        {999921, mtkError, "I18n database error", "a.tdb(3): Language code must be two characters."},
        {999922, mtkError, "I18n database error", "a.tdb(3): Country code must be two characters."},
        {999923, mtkError, "I18n database error", "a.tdb(3): Unsupported compression type."},
        {999924, mtkWarning, "I18n database warning", "a.tdb(3): Region nl_NL is listed twice; the second is not read."},
        {999930, mtkError, "Region database error", "a.tdb(3): Region database version 1.1.0 not supported."},
        {999931, mtkError, "Region database error", "a.tdb(3): Duplicate timezone GMT in header part."},
        {999932, mtkError, "Region database error", "a.tdb(3): Time zone GMT not found in header part."},
        {999933, mtkError, "Region database error", "a.tdb(3): Region de_DE not found in header part."},
        {999934, mtkError, "Region database error", "a.tdb(3): Malformed region or timezone ideintifier."},
        {999940, mtkError, "Translation database error", "a.tdb(3): Translation database version 1.1.0 not supported."},
        {999941, mtkError, "Translation database error", "a.tdb(3): Incorrect number of translations in data part."},
        {999942, mtkWarning, "Translation database warning",
         "a.tdb(3): Sentence 'Yes' repeats the base text of an earlier sentence and is not read."},
    };
    // cases[i] and the call on its line must agree on the code. The arguments are written at the
    // call because each message takes a different number of them.
    Expect(cases[0], Make(999910, {"a.tdb", 3, "\\q"}));
    Expect(cases[1], Make(999912, {"a.tdb", 3}));
    Expect(cases[2], Make(999913, {"a.tdb", 3}));
    Expect(cases[3], Make(999920, {"a.tdb", 3, "'['"}));
    Expect(cases[4], Make(999921, {"a.tdb", 3}));
    Expect(cases[5], Make(999922, {"a.tdb", 3}));
    Expect(cases[6], Make(999923, {"a.tdb", 3}));
    Expect(cases[7], Make(999924, {"a.tdb", 3, "nl_NL"}));
    Expect(cases[8], Make(999930, {"a.tdb", 3, "1.1.0"}));
    Expect(cases[9], Make(999931, {"a.tdb", 3, "GMT"}));
    Expect(cases[10], Make(999932, {"a.tdb", 3, "GMT"}));
    Expect(cases[11], Make(999933, {"a.tdb", 3, "de_DE"}));
    Expect(cases[12], Make(999934, {"a.tdb", 3}));
    Expect(cases[13], Make(999940, {"a.tdb", 3, "1.1.0"}));
    Expect(cases[14], Make(999941, {"a.tdb", 3}));
    Expect(cases[15], Make(999942, {"a.tdb", 3, "Yes"}));

    // Passing INT64_MAX shows the limit printed in full, all 19 digits, from a 64-bit argument.
    MessageCase large{999911, mtkError, "I18n database error",
                      "a.tdb(7): Number too large, truncated. Maximum value 9223372036854775807."};
    Expect(large, Make(999911, {"a.tdb", 7, INT64_MAX}));
    MessageCase period{999935, mtkWarning, "Region database warning",
                       "a.tdb(2): Daylight-saving period (1,2) of time zone GMT has the bounds of an earlier period "
                       "and is not read."};
    // The two int64 bounds come out in parentheses, joined by a comma with no space, followed by
    // the zone name.
    Expect(period, Make(999935, {"a.tdb", 2, int64_t{1}, int64_t{2}, "GMT"}));
    MessageCase mark{999914, mtkWarning, "I18n database warning",
                     "a.tdb(1): A UTF-8 byte-order mark opens the file; it is skipped."};
    Expect(mark, Make(999914, {"a.tdb", 1}));
    MessageCase key{999936, mtkWarning, "Region database warning",
                    "a.rdb(9): GMTDiff of [GMT] was given before, on line 7; the value read last counts."};
    // After the file and line come the key name, the section name and the earlier line. The
    // section is printed inside brackets.
    Expect(key, Make(999936, {"a.rdb", 9, "GMTDiff", "GMT", 7}));
    MessageCase section{999937, mtkWarning, "Region database warning",
                        "a.rdb(9): Section [nl_NL] was given before, on line 6; the values read last count."};
    Expect(section, Make(999937, {"a.rdb", 9, "nl_NL", 6}));
}

// Load reports carry no file(line) prefix; counts are passed as integers and lists as
// already-joined strings.
TEST(I18nMessagesTest, LoadReports)
{
    MessageCase translation{999949, mtkInformation, "Translation database loaded",
                            "Translation database a.tdb, version 1.0.2, successfully loaded: 2 regions (en_US, nl_NL), "
                            "base region en_US, 12 translations."};
    // Six arguments in order: file, version, region count, region list, base region and
    // translation count.
    Expect(translation, Make(999949, {"a.tdb", "1.0.2", 2, "en_US, nl_NL", "en_US", 12}));
    MessageCase region{999939, mtkInformation, "Region database loaded",
                       "Region database a.rdb, version 1.0.0, successfully loaded: 1 regions (nl_NL), 1 time zones "
                       "(Europe/Amsterdam)."};
    // Region report: file, version, region count, region list, zone count and zone list.
    Expect(region, Make(999939, {"a.rdb", "1.0.0", 1, "nl_NL", 1, "Europe/Amsterdam"}));
}

TEST(I18nMessagesTest, TranslatorMessages)
{
    // Each expected text spells its placeholders as X, Y, Z and W, in the order the arguments are
    // given.
    const MessageCase cases[] = {
        {999901, mtkError, "kelTranslate error",
         "Error translating sentence: No region selected to translate sentence into."},
        {999902, mtkError, "kelTranslate error", "Error translating sentence: No translation database loaded."},
        {999903, mtkError, "kelTranslate error", "Cannot load region: No region database loaded."},
        {999904, mtkError, "kelTranslate error", "Cannot load region: No such region X in region database."},
        {999907, mtkInformation, "kelTranslate",
         "Translations will not be marked with the number of the containing translation database."},
        {999908, mtkError, "kelTranslate error", "Cannot add translation database: Translation database X already loaded."},
        {999909, mtkError, "kelTranslate error", "Cannot remove translation database: Translation database X not loaded."},
        {999950, mtkDebug, "kelTranslate", "Selected region X is base region for translation database Y."},
        {999951, mtkDebug, "kelTranslate", "Falling back to region X."},
        {999957, mtkWarning, "kelTranslate", "Component not assgined."},
        {999958, mtkWarning, "kelTranslate", "No functionality to translate component X class Y."},
        {999959, mtkWarning, "kelTranslate", "X region Y not supported by translation database Z."},
        {999960, mtkDebug, "kelTranslate", "Sentence not translated: No such sentence 'X' in translation database."},
        {999961, mtkDebug, "kelTranslate", "Sentence not translated: Region X not supported."},
        {999962, mtkDebug, "kelTranslate",
         "Sentence not translated: No translation in region X for sentence 'Y' in translation database."},
        {999963, mtkDebug, "kelTranslate", "Sentence not translated: Translation status in region X for sentence 'Y' not 'Z'."},
        {999969, mtkDebug, "kelTranslate", "Sentence translated: Located translation 'X' in region Y for sentence 'Z'."},
        {999970, mtkDebug, "kelTranslate",
         "Sentence not translated: No such sentence 'X' in any of the translation databases supporting region Y."},
        {999971, mtkDebug, "kelTranslate",
         "Sentence not translated: Region X not supported by any of the translation databases."},
        {999972, mtkDebug, "kelTranslate", "No translation in region X for sentence 'Y' in translation database Z."},
        {999973, mtkDebug, "kelTranslate",
         "Translation status in region X for sentence 'Y' not 'Z' in translation database W"},
        {999974, mtkDebug, "kelTranslate",
         "Sentence not translated: None of the translation databases contains a translation in region X for sentence "
         "'Y'."},
        {999975, mtkDebug, "kelTranslate",
         "Sentence not translated: None of the translation databases contains a translation in region X for sentence "
         "'Y' with status 'Z'."},
        {999978, mtkDebug, "kelTranslate",
         "Sentence translated: Located translation 'X' in region Y for sentence 'Z' in translation database W."},
        {999979, mtkInformation, "kelTranslate", "X region Y supported by translation database Z."},
        {999980, mtkInformation, "kelTranslaten", "Selected region X."},
        {999981, mtkInformation, "kelTranslaten", "Fallback region X."},
        {999982, mtkInformation, "kelTranslate", "Component string translation X."},
        {999983, mtkInformation, "kelTranslate", "Only translate sentences with status 'X'."},
        {999984, mtkInformation, "kelTranslate", "Unfound sentences will be marked."},
        {999985, mtkInformation, "kelTranslate", "Untranslated sentences will not be marked."},
        {999986, mtkInformation, "kelTranslate", "Fallback translations will be marked."},
        {999987, mtkInformation, "kelTranslate", "Ampersand (&) will be ignored."},
        {999988, mtkInformation, "kelTranslate", "Suffix 'X' added to list of suffixes to ignore."},
        {999989, mtkError, "kelTranslate error",
         "Cannot add ignore suffix: List of suffixes to ignore already contains 'X'."},
        {999990, mtkError, "kelTranslate error",
         "Cannot remove ignore suffix: List of suffixes to ignore does not contain 'X'."},
    };
    // Four arguments go to every message, whatever its number of placeholders; the expected texts
    // show that the unused ones leave no trace.
    for (const MessageCase& c : cases) {
        // Every placeholder of these messages is a %s; "%sbe" takes "" or "not ".
        std::string first = "X";
        // These messages put the first placeholder straight before 'be'. For example, 999985 with
        // 'not ' reads 'will not be marked', and 999984 with '' reads 'will be marked'.
        if (c.code == 999907 || c.code == 999985)
            first = "not ";
        else if (c.code == 999984 || c.code == 999986 || c.code == 999987)
            first = "";
        Expect(c, Make(c.code, {first, "Y", "Z", "W"}));
    }
}

TEST(I18nMessagesTest, FirstThreeTranslatorErrorsAreNotFormatted)
{
    // An empty argument list still yields the complete text, because 999902 has no placeholder to
    // fill.
    TkelMessage* message = Make(999902, {});
    EXPECT_EQ(message->Text(), "Error translating sentence: No translation database loaded.");
    rtl::Free(message);
}

// An unknown code does not fail the call. GetMessage answers error 999998, with its own name as
// origin and, in the text, the requested code padded to six digits plus the caller with ()
// appended.
TEST(I18nMessagesTest, UnknownCodeNamesCodeAndCaller)
{
    TkelMessage* message = kelI18nMessages::GetMessage(999999, "X");
    EXPECT_EQ(message->GetMessageType(), mtkError);
    EXPECT_EQ(message->Code(), 999998);
    EXPECT_EQ(message->Caption(), "No such message");
    EXPECT_EQ(message->Origin(), "GetMessage()");
    EXPECT_EQ(message->Text(), "Message 999999 not found, not able to service caller X().");
    rtl::Free(message);

    // Example: 42 is padded to 000042.
    message = kelI18nMessages::GetMessage(42, "TkelTranslate.Translate");
    EXPECT_EQ(message->Text(), "Message 000042 not found, not able to service caller TkelTranslate.Translate().");
    rtl::Free(message);
}

TEST(I18nMessagesTest, SentenceTraceQuotesTheText)
{
    // The single argument is the sentence text, and the message shows it between single quotes.
    TkelMessage* message = kelI18nMessages::GetMessage(999960, "TkelTranslate.Translate", {"Yes"});
    EXPECT_EQ(message->GetMessageType(), mtkDebug);
    EXPECT_EQ(message->Origin(), "TkelTranslate.Translate()");
    EXPECT_EQ(message->Text(), "Sentence not translated: No such sentence 'Yes' in translation database.");
    rtl::Free(message);
}

}  // namespace
