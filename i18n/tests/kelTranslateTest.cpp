/*
 * Tests the text translators built on TkelCustomTranslate against translation databases and a
 * region database that each fixture writes into a temporary folder. The static helpers for
 * ampersands and escapes are checked on their own. TkelTranslate is driven through LoadRegion,
 * LoadFallbackRegion and its option setters before Translate is called, and TkelMultiTranslate
 * through several databases searched in load order. A TCapturingLog records every message, so most
 * checks compare a message code's text, origin or kind. The last part walks component trees, both
 * rtl::TComponent trees and plain nodes read through a TkelComponentKind, with rule and hook
 * functions that record which components they saw.
 */
#include "kelTranslate.h"

#include "ClassBuilder.h"
#include "Component.h"
#include "I18nTestSupport.h"
#include "kelList.h"
#include "kelSets.h"
#include "kelTranslationDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Lines joined with CR LF, the last one too.
std::string Lines(std::initializer_list<std::string> lines)
{
    // For example {"a", "b"} gives "a\r\nb\r\n", and an empty list gives an empty string.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Names de_DE, which kMain does not support, so tests can select a region that the region database
// knows and the translation database lacks.
const std::string kRegions = Lines({"[Header]", "Version=1.0.0", "Compression=None",
                                    "Regions=de_DE,en_US,fr_FR,nl_NL", "TimeZones="});

// A translation database; each row is written as it stands between the
// sentence lines' quotes: 'text','status', per region, in the order of
// Languages.
std::string Tdb(const std::string& languages, const std::string& base,
                std::initializer_list<std::initializer_list<std::string>> rows)
{
    // Cells are written as given, with no escaping: the row {"Open", "", "Openen", "Final"}
    // becomes 'Open','','Openen','Final'; followed by CR LF.
    std::string text = Lines({"[Header]", "Version=1.0.2", "Compression=None", "Languages=" + languages,
                              "BaseLanguage=" + base, "[Sentences]"});
    for (const auto& row : rows) {
        std::string line;
        for (const std::string& cell : row)
            line += (line.empty() ? "'" : ",'") + cell + "'";
        text += line + ";\r\n";
    }
    return text;
}

// en_US (base), nl_NL, fr_FR. Texts are in the escaped form.
const std::string kMain = Tdb("en_US,nl_NL,fr_FR", "en_US",
                              {
                                  {"Open", "", "Openen", "Final", "Ouvrir", "Final"},
                                  {"Name", "", "Naam", "Final", "Nom", "Final"},
                                  {"Line one\\nLine two", "", "Regel een\\nRegel twee", "Final", "", ""},
                                  {"Back\\\\slash", "", "Terug\\\\streep", "Final", "", ""},
                                  {"Draft", "", "Concept", "Draft", "Brouillon", "Final"},
                                  {"Both draft", "", "Beide concept", "Draft", "Tous brouillon", "Draft"},
                                  {"Empty", "", "", "", "Vide", "Final"},
                                  {"Save && exit", "", "Opslaan && afsluiten", "Final", "", ""},
                              });

class TranslateTestBase : public ::testing::Test {
protected:
    TranslateTestBase()
    {
        // Written in the constructor, before SetUp, so both SetUp and the test bodies can open
        // these files.
        WriteFileBytes(File("regions.rdb"), kRegions);
        WriteFileBytes(File("main.tdb"), kMain);
    }
    // gtest runs TearDown before this destructor, so the translators that write to the log are
    // freed before the log is.
    ~TranslateTestBase() override { rtl::Free(log); }

    std::string File(const std::string& name) const { return dir.File(name); }

    // Whether the log holds a message with that code.
    bool Logged(int32_t code) const
    {
        return std::any_of(log->Messages.begin(), log->Messages.end(),
                           [code](const LoggedMessage& m) { return m.code == code; });
    }
    // Returns the first message with the code, or null; tests ASSERT that it is not null before
    // reading its fields.
    const LoggedMessage* Find(int32_t code) const
    {
        for (const LoggedMessage& m : log->Messages)
            if (m.code == code)
                return &m;
        return nullptr;
    }

    TempDir dir;
    // Made once per fixture object, so each test starts with an empty log.
    TCapturingLog* log = rtl::New<TCapturingLog>();
};

// ---------------------------------------------------------------- text helpers

TEST(TranslateHelpersTest, RemoveAmpersands)
{
    // A single ampersand is dropped wherever it stands, at the end too, and a doubled one is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"&Open", "Open"}, {"Save && exit", "Save && exit"}, {"&&&", "&&&&"}, {"End&", "End"},
        {"a&b&c", "abc"},  {"", ""},                         {"none", "none"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TkelCustomTranslate::RemoveAmpersands(text), expected) << text;
}

TEST(TranslateHelpersTest, EscapeCharsBothWays)
{
    // Each pair is checked both ways: tab, LF, CR and backslash gain a backslash, and removing the
    // escapes gives the real text back.
    const std::pair<std::string, std::string> pairs[] = {
        {"a\tb", "a\\tb"}, {"a\nb", "a\\nb"}, {"a\rb", "a\\rb"}, {"a\\b", "a\\\\b"},
        {"\\n", "\\\\n"},  {"plain", "plain"}, {"", ""},
    };
    for (const auto& [real, escaped] : pairs) {
        EXPECT_EQ(TkelCustomTranslate::AddEscapeChars(real), escaped) << real;
        EXPECT_EQ(TkelCustomTranslate::RemoveEscapeChars(escaped), real) << escaped;
    }
    // A backslash before any other character gives that character; one at the
    // end stays.
    EXPECT_EQ(TkelCustomTranslate::RemoveEscapeChars("a\\qb\\'"), "aqb'");
    EXPECT_EQ(TkelCustomTranslate::RemoveEscapeChars("end\\"), "end\\");
    EXPECT_EQ(TkelCustomTranslate::RemoveEscapeChars("\\\\\\"), "\\\\");

    // Any bytes survive the way there and back.
    std::mt19937 random(7);
    // Escape-sensitive characters, the letters n and t that follow a backslash in escapes, a NUL
    // and a non-ASCII byte. As a brace-initialised array it has no terminator, so sizeof is 9.
    const char alphabet[] = {'a', '\\', '\n', '\r', '\t', 'n', 't', '\0', '\xE9'};
    for (int round = 0; round < 500; ++round) {
        std::string text;
        // Lengths from 0 to 11.
        for (int i = static_cast<int>(random() % 12); i > 0; --i)
            text += alphabet[random() % sizeof(alphabet)];
        EXPECT_EQ(TkelCustomTranslate::RemoveEscapeChars(TkelCustomTranslate::AddEscapeChars(text)), text);
    }
}

class SuffixTest : public TranslateTestBase {
protected:
    // No translation or region database is needed for suffix handling.
    void SetUp() override { translator = rtl::New<TkelTranslate>(log, "", ""); }
    void TearDown() override { rtl::Free(translator); }
    TkelTranslate* translator = nullptr;
};

TEST_F(SuffixTest, FirstAddedSuffixThatEndsTheTextIsCut)
{
    // Suffixes are tried in the order they were added, so ':' wins over 's:' and "Items:" loses
    // only the colon.
    translator->AddIgnoreSuffix(":");
    translator->AddIgnoreSuffix("s:");
    translator->AddIgnoreSuffix("...");
    // When no suffix ends the text, the text comes back whole and the out parameter keeps its
    // value "kept". Only one suffix is cut per call, so "Open...:" keeps its "...".
    struct {
        std::string text, rest, suffix;
    } cases[] = {
        {"Name:", "Name", ":"},  {"Items:", "Items", ":"}, {"Open...", "Open", "..."},
        {"Open...:", "Open...", ":"}, {"name:x", "name:x", "kept"}, {":", "", ":"},
    };
    for (const auto& c : cases) {
        std::string suffix = "kept";
        EXPECT_EQ(translator->RemoveSuffix(c.text, suffix), c.rest) << c.text;
        EXPECT_EQ(suffix, c.suffix) << c.text;
    }
}

TEST_F(SuffixTest, AddAndRemoveAreCheckedAndLogged)
{
    translator->AddIgnoreSuffix(":");
    translator->AddIgnoreSuffix("...");
    // The repeated ':' is refused with error 999989 and the list keeps 2 entries.
    translator->AddIgnoreSuffix(":");
    EXPECT_EQ(log->Errors(), std::vector<int32_t>{999989});
    EXPECT_EQ(log->TextOf(999989), "Cannot add ignore suffix: List of suffixes to ignore already contains ':'.");
    EXPECT_EQ(log->TextOf(999988), "Suffix ':' added to list of suffixes to ignore.");
    EXPECT_EQ(translator->IgnoreSuffixes()->GetSize(), 2);
    EXPECT_EQ(translator->GetIgnoreSuffix(1), "...");
    // Indices past either end give an empty string.
    EXPECT_EQ(translator->GetIgnoreSuffix(5), "");
    EXPECT_EQ(translator->GetIgnoreSuffix(-1), "");

    translator->RemoveIgnoreSuffix("?");
    EXPECT_EQ(log->TextOf(999990), "Cannot remove ignore suffix: List of suffixes to ignore does not contain '?'.");
    translator->RemoveIgnoreSuffix(":");
    EXPECT_EQ(translator->IgnoreSuffixes()->GetSize(), 1);
    EXPECT_EQ(translator->GetIgnoreSuffix(0), "...");
}

// ---------------------------------------------------------------- one database

struct TranslateCase {
    // The defaults give the common case, nl_NL with fr_FR as fallback and every option off; each
    // case sets only what it changes.
    const char* what = "";
    std::string text = "";
    std::string expected = "";
    // Regions are written "ll_CC"; Run takes the first two letters as the language and everything
    // from index 3 as the country.
    std::string region = "nl_NL";
    std::string fallback = "fr_FR";
    bool ignoreAmpersand = false;
    std::string suffix = "";
    std::string status = "";
    bool markUnfound = false;
    bool markUntranslated = false;
    bool markFallback = false;
};

class TranslateTest : public TranslateTestBase {
protected:
    void TearDown() override { rtl::Free(translator); }

    void Make(const std::string& tdb = "main.tdb")
    {
        // An empty name gives a translator with no translation database, used to reach that error.
        translator = rtl::New<TkelTranslate>(log, tdb.empty() ? "" : File(tdb), File("regions.rdb"));
    }

    std::string Run(const TranslateCase& c)
    {
        // A fresh translator for each case, so suffixes and options from earlier cases never carry
        // over.
        rtl::FreeAndNil(translator);
        Make();
        if (!c.region.empty())
            translator->LoadRegion(c.region.substr(0, 2), c.region.substr(3));
        if (!c.fallback.empty())
            translator->LoadFallbackRegion(c.fallback.substr(0, 2), c.fallback.substr(3));
        translator->SetIgnoreAmpersand(c.ignoreAmpersand);
        if (!c.suffix.empty())
            translator->AddIgnoreSuffix(c.suffix);
        translator->SetOnlyTranslateStatus(c.status);
        translator->SetMarkUnfound(c.markUnfound);
        translator->SetMarkUntranslated(c.markUntranslated);
        translator->SetMarkFallback(c.markFallback);
        // Setup messages are dropped so that checks on the log see only what Translate wrote.
        log->Messages.clear();
        return translator->Translate(c.text);
    }

    TkelTranslate* translator = nullptr;
};

TEST_F(TranslateTest, TextsAreTranslatedForTheRegion)
{
    // Marks: "# " means a text the database lacks, "? " a text with no usable translation, "! " a
    // translation taken from the fallback region. An unfound text counts as untranslated too. In
    // the base region nothing is marked.
    const TranslateCase cases[] = {
        {.what = "plain", .text = "Open", .expected = "Openen"},
        {.what = "ampersand ignored", .text = "&Open", .expected = "Openen", .ignoreAmpersand = true},
        {.what = "ampersand kept", .text = "&Open", .expected = "# &Open", .markUnfound = true},
        {.what = "double ampersand", .text = "Save && exit", .expected = "Opslaan && afsluiten",
         .ignoreAmpersand = true},
        {.what = "suffix", .text = "Name:", .expected = "Naam:", .suffix = ":"},
        {.what = "line break", .text = "Line one\nLine two", .expected = "Regel een\nRegel twee"},
        {.what = "backslash", .text = "Back\\slash", .expected = "Terug\\streep"},
        {.what = "unfound", .text = "Nothing", .expected = "# Nothing", .markUnfound = true},
        {.what = "unfound is untranslated too", .text = "Nothing", .expected = "? Nothing", .markUntranslated = true},
        {.what = "empty text", .text = "", .expected = "", .ignoreAmpersand = true, .suffix = ":",
         .markUnfound = true, .markUntranslated = true, .markFallback = true},
        {.what = "only the suffix", .text = ":", .expected = ":", .suffix = ":", .markUnfound = true},
        {.what = "status from fallback", .text = "Draft", .expected = "! Brouillon", .status = "Final",
         .markFallback = true},
        {.what = "status nowhere", .text = "Both draft", .expected = "? Both draft", .status = "Final",
         .markUntranslated = true},
        {.what = "status filter off", .text = "Both draft", .expected = "Beide concept", .markUntranslated = true},
        {.what = "status is exact", .text = "Open", .expected = "? Open", .fallback = "", .status = "final",
         .markUntranslated = true},
        {.what = "empty translation", .text = "Empty", .expected = "Vide", .markUntranslated = true},
        {.what = "empty, no fallback", .text = "Empty", .expected = "? Empty", .fallback = "",
         .markUntranslated = true},
        {.what = "empty in fallback too", .text = "Line one\nLine two", .expected = "Regel een\nRegel twee",
         .region = "fr_FR", .fallback = "nl_NL"},
        {.what = "region not in database", .text = "Open", .expected = "! Ouvrir", .region = "de_DE",
         .markFallback = true},
        {.what = "base region", .text = "Open", .expected = "Open", .region = "en_US"},
        {.what = "base region, unfound", .text = "Nothing", .expected = "Nothing", .region = "en_US",
         .markUnfound = true, .markUntranslated = true},
        {.what = "no region", .text = "Open", .expected = "# Open", .region = "", .markUnfound = true},
    };
    for (const TranslateCase& c : cases)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

// Only the translation database and region are loaded here; no fallback region is set.
TEST_F(TranslateTest, ValuesAreLookedUpAsTheyStandAndNeverMarked)
{
    Make();
    translator->LoadRegion("nl", "NL");
    translator->SetMarkUnfound(true);
    translator->SetMarkUntranslated(true);
    translator->SetIgnoreAmpersand(true);
    EXPECT_EQ(translator->TranslateValue("Open"), "Openen");
    EXPECT_EQ(translator->TranslateValue("&Open"), "&Open");  // the ampersand is part of the value
    EXPECT_EQ(translator->TranslateValue("Not held"), "Not held");
    // Empty has no nl_NL text and there is no fallback, so the value comes back as it was, without
    // the "? " mark.
    EXPECT_EQ(translator->TranslateValue("Empty"), "Empty");
    // The options are back afterwards.
    EXPECT_TRUE(translator->MarkUnfound());
    EXPECT_TRUE(translator->IgnoreAmpersand());
    EXPECT_EQ(translator->Translate("Not held"), "# Not held");
    EXPECT_EQ(translator->Translate("&Open"), "Openen");
}

TEST_F(TranslateTest, UntranslatedTextComesBackWithoutItsIgnoredAmpersands)
{
    // With ignoreAmpersand on, a text that is not translated comes back with its single ampersands
    // removed, doubled ones kept, and its suffix still attached.
    const TranslateCase cases[] = {
        {.what = "unfound", .text = "&Close", .expected = "Close", .ignoreAmpersand = true},
        {.what = "unfound, marked", .text = "&Close", .expected = "# Close", .ignoreAmpersand = true,
         .markUnfound = true},
        {.what = "untranslated", .text = "&Both draft:", .expected = "? Both draft:", .ignoreAmpersand = true,
         .suffix = ":", .status = "Final", .markUntranslated = true},
        {.what = "base region", .text = "&Open", .expected = "Open", .region = "en_US", .ignoreAmpersand = true},
        {.what = "no region", .text = "Save && e&xit", .expected = "Save && exit", .region = "",
         .ignoreAmpersand = true},
    };
    for (const TranslateCase& c : cases)
        EXPECT_EQ(Run(c), c.expected) << c.what;
}

TEST_F(TranslateTest, TextNotInTheDatabaseIsNotLookedUpInTheFallbackRegion)
{
    // Vide is a French translation, not a key. The fallback region is searched only for keys the
    // database holds, so "Falling back" (999951) is never logged.
    EXPECT_EQ(Run({.text = "Vide", .expected = "", .markUnfound = true}), "# Vide");
    EXPECT_FALSE(Logged(999951));
    EXPECT_EQ(log->TextOf(999960), "Sentence not translated: No such sentence 'Vide' in translation database.");

    // Empty is held without nl_NL text, so the fallback region fr_FR answers.
    EXPECT_EQ(Run({.text = "Empty", .expected = ""}), "Vide");
    EXPECT_EQ(log->TextOf(999951), "Falling back to region fr_FR.");
}

TEST_F(TranslateTest, EachStepIsTraced)
{
    Run({.text = "Open", .expected = ""});
    // 999969 is the debug trace for a found translation; its origin names the method that found
    // it.
    const LoggedMessage* found = Find(999969);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->origin, "TkelTranslate.Translate()");
    EXPECT_EQ(found->kind, mtkDebug);
    EXPECT_EQ(found->text, "Sentence translated: Located translation 'Openen' in region nl_NL for sentence 'Open'.");

    // The key is the escaped text.
    Run({.text = "Line one\nNo", .expected = ""});
    EXPECT_EQ(log->TextOf(999960), "Sentence not translated: No such sentence 'Line one\\nNo' in translation database.");

    Run({.text = "Draft", .expected = "", .status = "Final"});
    EXPECT_EQ(log->TextOf(999963), "Sentence not translated: Translation status in region nl_NL for sentence "
                                   "'Draft' not 'Final'.");
    // The nl_NL text fails the status filter, so Fallback() finds the fr_FR one and its trace
    // names that method.
    EXPECT_EQ(Find(999969)->origin, "TkelTranslate.Fallback()");
    EXPECT_EQ(log->TextOf(999969), "Sentence translated: Located translation 'Brouillon' in region fr_FR for "
                                   "sentence 'Draft'.");

    // de_DE is in the region database but not in main.tdb.
    Run({.text = "Open", .expected = "", .region = "de_DE", .fallback = "en_US"});
    EXPECT_EQ(log->TextOf(999961), "Sentence not translated: Region de_DE not supported.");

    Run({.text = "Empty", .expected = "", .fallback = ""});
    EXPECT_EQ(log->TextOf(999962), "Sentence not translated: No translation in region nl_NL for sentence 'Empty' in "
                                   "translation database.");
    // No fallback region is loaded, so nothing falls back.
    EXPECT_FALSE(Logged(999951));
}

TEST_F(TranslateTest, MissingDatabaseOrRegionIsAnErrorNotAFailure)
{
    // With no translation database, Translate logs error 999902 and returns the text marked as
    // unfound. The ampersand stays because ignoring it is off.
    Make("");
    translator->LoadRegion("nl", "NL");
    translator->SetMarkUnfound(true);
    EXPECT_EQ(translator->Translate("&Open"), "# &Open");
    const LoggedMessage* error = Find(999902);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->origin, "TkelTranslate.Translate()");
    EXPECT_EQ(error->text, "Error translating sentence: No translation database loaded.");

    rtl::FreeAndNil(translator);
    // With a database but no region, Translate logs error 999901 and returns the text unmarked,
    // since marking is off on this new translator.
    Make();
    EXPECT_EQ(translator->Translate("Open"), "Open");
    EXPECT_EQ(log->TextOf(999901), "Error translating sentence: No region selected to translate sentence into.");
}

TEST_F(TranslateTest, RegionsAreLoadedAndReported)
{
    Make();
    // No message of the translator's own while it was made.
    for (const LoggedMessage& m : log->Messages)
        EXPECT_TRUE(m.code == 999939 || m.code == 999949) << m.code;
    // Both names read empty right after construction, even though both files were given.
    EXPECT_EQ(translator->RegionDBFileName(), "");
    EXPECT_EQ(translator->TranslationDBFileName(), "");

    log->Messages.clear();
    translator->LoadRegion("en", "US");
    EXPECT_EQ(log->TextOf(999980), "Selected region en_US.");
    // Messages carry the caption kelTranslaten.
    EXPECT_EQ(Find(999980)->caption, "kelTranslaten");
    EXPECT_EQ(log->TextOf(999979), "Selected region en_US supported by translation database " + File("main.tdb") + ".");
    // en_US is main.tdb's base region, which gets its own message, 999950.
    EXPECT_EQ(log->TextOf(999950),
              "Selected region en_US is base region for translation database " + File("main.tdb") + ".");

    log->Messages.clear();
    translator->LoadFallbackRegion("de", "DE");
    EXPECT_EQ(log->TextOf(999981), "Fallback region de_DE.");
    EXPECT_EQ(log->TextOf(999959), "Fallback region de_DE not supported by translation database " +
                                       File("main.tdb") + ".");

    log->Messages.clear();
    // An unknown region clears the selected region with error 999904 but leaves the fallback
    // region loaded.
    translator->LoadRegion("xx", "YY");
    EXPECT_EQ(translator->Region(), nullptr);
    EXPECT_EQ(log->TextOf(999904), "Cannot load region: No such region xx_YY in region database.");
    EXPECT_EQ(Find(999904)->origin, "TkelTranslate.LoadRegion()");
    EXPECT_NE(translator->FallbackRegion(), nullptr);

    // A new region database forgets the regions, which belonged to the old one.
    translator->SetRegionDB(File("regions.rdb"));
    EXPECT_EQ(translator->RegionDBFileName(), File("regions.rdb"));
    EXPECT_EQ(translator->FallbackRegion(), nullptr);
    // An empty name unloads the region database, after which LoadFallbackRegion fails with error
    // 999903.
    translator->SetRegionDB("");
    EXPECT_EQ(translator->RegionDB(), nullptr);
    log->Messages.clear();
    translator->LoadFallbackRegion("nl", "NL");
    EXPECT_EQ(log->Errors(), std::vector<int32_t>{999903});
    EXPECT_EQ(Find(999903)->origin, "TkelTranslate.LoadFallbackRegion()");
}

TEST_F(TranslateTest, SetTranslationDBReplacesTheDatabase)
{
    // other.tdb is based on nl_NL, so in nl_NL "Openen" comes back as it stands and in en_US it
    // becomes "Open".
    WriteFileBytes(File("other.tdb"), Tdb("nl_NL,en_US", "nl_NL", {{"Openen", "", "Open", ""}}));
    Make();
    translator->LoadRegion("nl", "NL");
    log->Messages.clear();
    translator->SetTranslationDB(File("other.tdb"));
    EXPECT_EQ(translator->TranslationDBFileName(), File("other.tdb"));
    EXPECT_EQ(log->TextOf(999950),
              "Selected region nl_NL is base region for translation database " + File("other.tdb") + ".");
    EXPECT_EQ(translator->Translate("Openen"), "Openen");
    translator->LoadRegion("en", "US");
    EXPECT_EQ(translator->Translate("Openen"), "Open");

    // A database that cannot be read leaves none.
    EXPECT_THROW(translator->SetTranslationDB(File("missing.tdb")), rtl::EFOpenError);
    EXPECT_EQ(translator->TranslationDB(), nullptr);
}

TEST_F(TranslateTest, OptionSettersLogTheirSetting)
{
    Make("");
    log->Messages.clear();
    translator->SetStringTransEnabled(false);
    translator->SetOnlyTranslateStatus("Final");
    translator->SetMarkUnfound(true);
    translator->SetMarkUntranslated(false);
    translator->SetMarkFallback(true);
    translator->SetIgnoreAmpersand(false);
    // One information message per setter, in call order, each worded by the new value.
    const std::vector<std::string> expected = {
        "Component string translation disabled.",
        "Only translate sentences with status 'Final'.",
        "Unfound sentences will be marked.",
        "Untranslated sentences will not be marked.",
        "Fallback translations will be marked.",
        "Ampersand (&) will not be ignored.",
    };
    ASSERT_EQ(log->Messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log->Messages[i].text, expected[i]);
        EXPECT_EQ(log->Messages[i].kind, mtkInformation);
    }
    EXPECT_EQ(log->Messages[0].origin, "TkelTranslate.SetStringTransEnabled()");
    EXPECT_FALSE(translator->StringTransEnabled());
    EXPECT_TRUE(translator->MarkFallback());
}

TEST_F(TranslateTest, UnreadableDatabasesFailTheCreation)
{
    // A region database holding only a header with version 2.0.0 makes construction throw
    // EkelI18nDBError. A missing file throws rtl::EFOpenError, for the multi-database translator
    // too when only one of its files is missing.
    WriteFileBytes(File("broken.rdb"), "[Header]\r\nVersion=2.0.0\r\n");
    EXPECT_THROW(rtl::New<TkelTranslate>(log, File("main.tdb"), File("broken.rdb")), EkelI18nDBError);
    EXPECT_THROW(rtl::New<TkelTranslate>(log, File("missing.tdb"), File("regions.rdb")), rtl::EFOpenError);
    EXPECT_THROW(rtl::New<TkelMultiTranslate>(log, std::vector<std::string>{File("main.tdb"), File("missing.tdb")},
                                              File("regions.rdb")),
                 rtl::EFOpenError);
}

TEST_F(TranslateTest, InterfaceReferencesNeverFreeTheTranslator)
{
    Make();
    IkelTranslator* intf = translator;
    // Both return -1 without counting, so the IntfPtr leaving its scope leaves the translator
    // usable.
    EXPECT_EQ(intf->_AddRef(), -1);
    EXPECT_EQ(intf->_Release(), -1);
    { rtl::IntfPtr<IkelTranslator> held(intf); }
    translator->LoadRegion("nl", "NL");
    EXPECT_EQ(intf->Translate("Open"), "Openen");
}

// ---------------------------------------------------------------- several databases

class MultiTranslateTest : public TranslateTestBase {
protected:
    MultiTranslateTest()
    {
        // a.tdb supports only nl_NL, with Draft at Draft status and Close untranslated. b.tdb
        // supports nl_NL and fr_FR, with Save at Draft status in both. d.tdb supports only fr_FR,
        // so it can serve the fallback region but is never selected for nl_NL.
        WriteFileBytes(File("a.tdb"), Tdb("en_US,nl_NL", "en_US",
                                          {
                                              {"Open", "", "Openen A", "Final"},
                                              {"Close", "", "", ""},
                                              {"Draft", "", "Concept A", "Draft"},
                                          }));
        WriteFileBytes(File("b.tdb"), Tdb("en_US,nl_NL,fr_FR", "en_US",
                                          {
                                              {"Open", "", "Openen B", "Final", "Ouvrir B", "Final"},
                                              {"Close", "", "", "", "Fermer B", "Final"},
                                              {"Draft", "", "Concept B", "Final", "Brouillon B", "Final"},
                                              {"Save", "", "Opslaan B", "Draft", "Enregistrer B", "Draft"},
                                          }));
        WriteFileBytes(File("d.tdb"), Tdb("en_US,fr_FR", "en_US",
                                          {
                                              {"Only fallback", "", "Repli D", "Final"},
                                              {"Save", "", "Enregistrer D", "Final"},
                                          }));
        // Based on nl_NL, also supporting en_US.
        WriteFileBytes(File("c.tdb"), Tdb("nl_NL,en_US", "nl_NL", {{"Openen", "", "Open C", ""}}));
    }
    void TearDown() override { rtl::Free(translator); }

    void Make(std::initializer_list<const char*> names)
    {
        std::vector<std::string> files;
        for (const char* name : names)
            files.push_back(File(name));
        // Files load in the given order, which is both the search order and the number shown by
        // the [n] mark.
        translator = rtl::New<TkelMultiTranslate>(log, files, File("regions.rdb"));
    }

    // A, B and D for nl_NL with fr_FR as fallback, marking database numbers,
    // fallback translations and unfound texts.
    void MakeMarked()
    {
        Make({"a.tdb", "b.tdb", "d.tdb"});
        translator->LoadRegion("nl", "NL");
        translator->LoadFallbackRegion("fr", "FR");
        translator->SetMarkTranslationDBNr(true);
        translator->SetMarkFallback(true);
        translator->SetMarkUnfound(true);
    }

    // The file names (without folder) of the databases of a list.
    std::string Names(TkelItemStructure* list) const
    {
        std::string names;
        for (int32_t i = 0; i < list->GetSize(); ++i) {
            std::string name = rtl::As<TkelTranslationDB>(list->GetElement(i))->FileName();
            // The folder is cut at the last '/'. With no '/', rfind gives npos, and npos + 1 wraps
            // to 0, so the whole name is kept.
            names += (names.empty() ? "" : ",") + name.substr(name.rfind('/') + 1);
        }
        return names;
    }

    TkelMultiTranslate* translator = nullptr;
};

TEST_F(MultiTranslateTest, DatabasesAreSearchedInLoadOrder)
{
    MakeMarked();
    translator->SetMarkUntranslated(true);
    // [n] is the database's 0-based position in load order, so [0] is a.tdb.
    EXPECT_EQ(translator->Translate("Open"), "[0]Openen A");
    EXPECT_EQ(translator->Translate("Draft"), "[0]Concept A");
    // A's translation has another status: B's is taken.
    translator->SetOnlyTranslateStatus("Final");
    EXPECT_EQ(translator->Translate("Draft"), "[1]Concept B");
    // Neither selected database translates Close: the fallback region's
    // translation comes from the second database.
    EXPECT_EQ(translator->Translate("Close"), "! [1]Fermer B");
    // Save is held by B with the wrong status in both regions, and by D in the
    // fallback region with the right one.
    EXPECT_EQ(translator->Translate("Save"), "! [2]Enregistrer D");
    translator->SetOnlyTranslateStatus("");
    // Without the filter, B's nl_NL text at Draft status is taken from the selected region, so
    // there is no "! " mark.
    EXPECT_EQ(translator->Translate("Save"), "[1]Opslaan B");
    EXPECT_EQ(translator->Translate("Nothing"), "# Nothing");
    // An empty text comes back empty and unmarked.
    EXPECT_EQ(translator->Translate(""), "");
}

TEST_F(MultiTranslateTest, ValuesAreTranslatedWithoutMarks)
{
    MakeMarked();
    EXPECT_EQ(translator->TranslateValue("Open"), "Openen A");
    // Close comes from b.tdb's fr_FR text. As a value it carries neither "! " nor "[1]".
    EXPECT_EQ(translator->TranslateValue("Close"), "Fermer B");
    EXPECT_EQ(translator->TranslateValue("Nothing"), "Nothing");
    // The marks are back for captions.
    EXPECT_EQ(translator->Translate("Open"), "[0]Openen A");
    EXPECT_TRUE(translator->MarkTranslationDBNr());
}

TEST_F(MultiTranslateTest, TextNoSelectedDatabaseHoldsIsNotLookedUpInTheFallbackRegion)
{
    Make({"a.tdb", "b.tdb", "d.tdb"});
    translator->LoadRegion("nl", "NL");
    translator->LoadFallbackRegion("fr", "FR");
    // Only b.tdb and d.tdb support fr_FR, so a.tdb is not a fallback database.
    ASSERT_EQ(Names(translator->FallbackDatabases()), "b.tdb,d.tdb");
    translator->SetMarkUnfound(true);
    log->Messages.clear();
    // D holds it in the fallback region, but D does not support nl_NL.
    EXPECT_EQ(translator->Translate("Only fallback"), "# Only fallback");
    EXPECT_FALSE(Logged(999951));
    EXPECT_EQ(log->TextOf(999970), "Sentence not translated: No such sentence 'Only fallback' in any of the "
                                   "translation databases supporting region nl_NL.");

    // When no database supports the region, every text goes to the fallback.
    translator->LoadRegion("de", "DE");
    log->Messages.clear();
    // The unsupported region sends the text to the fallback region. markFallback is off here, so
    // no "! " appears.
    EXPECT_EQ(translator->Translate("Only fallback"), "Repli D");
    EXPECT_EQ(log->TextOf(999971), "Sentence not translated: Region de_DE not supported by any of the translation "
                                   "databases.");
    EXPECT_EQ(log->TextOf(999951), "Falling back to region fr_FR.");
}

TEST_F(MultiTranslateTest, AllBaseShortcut)
{
    Make({"a.tdb", "b.tdb"});
    translator->SetMarkUnfound(true);
    translator->LoadRegion("en", "US");
    // Both loaded databases are based on en_US.
    EXPECT_TRUE(translator->AllBase());
    log->Messages.clear();
    // In the shortcut the text is returned at once, even with markUnfound on, and nothing is
    // logged.
    EXPECT_EQ(translator->Translate("Nothing"), "Nothing");
    EXPECT_EQ(translator->Translate("Openen"), "Openen");
    EXPECT_TRUE(log->Messages.empty());  // not even looked up

    // C supports en_US without being based on it.
    translator->AddTranslationDB(File("c.tdb"));
    EXPECT_FALSE(translator->AllBase());
    EXPECT_EQ(translator->Translate("Nothing"), "# Nothing");
    // c.tdb, which is based on nl_NL, now translates into en_US, so lookups happen and unfound
    // texts are marked.
    EXPECT_EQ(translator->Translate("Openen"), "Open C");

    translator->RemoveTranslationDB(File("c.tdb"));
    EXPECT_TRUE(translator->AllBase());
    EXPECT_EQ(translator->Translate("Openen"), "Openen");

    // Without any selected database there is no shortcut.
    translator->LoadRegion("de", "DE");
    // AllBase stays true after the region changes, yet Translate still looks the text up and marks
    // it.
    EXPECT_TRUE(translator->AllBase());
    EXPECT_EQ(translator->Translate("Nothing"), "# Nothing");
}

TEST_F(MultiTranslateTest, DatabaseListsFollowRegionsAndLoads)
{
    Make({"a.tdb", "b.tdb", "d.tdb"});
    EXPECT_EQ(Names(translator->Databases()), "a.tdb,b.tdb,d.tdb");
    EXPECT_EQ(Names(translator->DatabasesByName()), "a.tdb,b.tdb,d.tdb");
    EXPECT_EQ(Names(translator->SelectedDatabases()), "");

    log->Messages.clear();
    translator->LoadRegion("nl", "NL");
    translator->LoadFallbackRegion("fr", "FR");
    EXPECT_EQ(Names(translator->SelectedDatabases()), "a.tdb,b.tdb");
    EXPECT_EQ(Names(translator->FallbackDatabases()), "b.tdb,d.tdb");
    // One 999959 warning per missing region: d.tdb lacks nl_NL and a.tdb lacks fr_FR.
    EXPECT_EQ(log->Warnings(), (std::vector<int32_t>{999959, 999959}));
    EXPECT_EQ(log->TextOf(999959), "Selected region nl_NL not supported by translation database " +
                                       File("d.tdb") + ".");
    EXPECT_EQ(Find(999979)->origin, "TkelMultiTranslate.LoadRegion()");

    // b.tdb leaves all four lists, and d.tdb moves up to number 1.
    translator->RemoveTranslationDB(File("b.tdb"));
    EXPECT_EQ(Names(translator->Databases()), "a.tdb,d.tdb");
    EXPECT_EQ(Names(translator->DatabasesByName()), "a.tdb,d.tdb");
    EXPECT_EQ(Names(translator->SelectedDatabases()), "a.tdb");
    EXPECT_EQ(Names(translator->FallbackDatabases()), "d.tdb");
    EXPECT_EQ(translator->GetTranslationDBNr(File("b.tdb")), -1);
    EXPECT_EQ(translator->GetTranslationDBNr(File("d.tdb")), 1);
    EXPECT_EQ(translator->GetTranslationDB(1), File("d.tdb"));
    EXPECT_EQ(translator->GetTranslationDB(2), "");

    log->Messages.clear();
    // The re-added file goes to the end and joins the selected and fallback lists for the regions
    // already loaded.
    translator->AddTranslationDB(File("b.tdb"));
    EXPECT_EQ(Names(translator->Databases()), "a.tdb,d.tdb,b.tdb");
    EXPECT_EQ(Names(translator->SelectedDatabases()), "a.tdb,b.tdb");
    EXPECT_EQ(Names(translator->FallbackDatabases()), "d.tdb,b.tdb");
    EXPECT_EQ(Find(999979)->origin, "TkelMultiTranslate.AddTranslationDB()");
    // Neither selected database has an nl_NL text for Close. The fallback search now tries d.tdb,
    // which lacks Close, before b.tdb, which answers.
    EXPECT_EQ(translator->Translate("Close"), "Fermer B");

    log->Messages.clear();
    translator->AddTranslationDB(File("a.tdb"));
    translator->RemoveTranslationDB(File("x.tdb"));
    // An empty name logs no error; only the duplicate add and the unknown remove do.
    translator->AddTranslationDB("");
    EXPECT_EQ(log->Errors(), (std::vector<int32_t>{999908, 999909}));
    EXPECT_EQ(log->TextOf(999908),
              "Cannot add translation database: Translation database " + File("a.tdb") + " already loaded.");
    EXPECT_EQ(log->TextOf(999909),
              "Cannot remove translation database: Translation database " + File("x.tdb") + " not loaded.");
    EXPECT_EQ(translator->Databases()->GetSize(), 3);

    // A database that cannot be read is not added.
    EXPECT_THROW(translator->AddTranslationDB(File("missing.tdb")), rtl::EFOpenError);
    EXPECT_EQ(translator->Databases()->GetSize(), 3);
}

TEST_F(MultiTranslateTest, MissingDatabasesOrRegion)
{
    // No translation databases at all.
    Make({});
    // Construction reports the database-number mark.
    EXPECT_EQ(log->TextOf(999907), "Translations will not be marked with the number of the containing translation "
                                   "database.");
    EXPECT_EQ(Find(999907)->origin, "TkelMultiTranslate.SetMarkTranslationDBNr()");
    translator->LoadRegion("nl", "NL");
    translator->SetMarkUnfound(true);
    EXPECT_EQ(translator->Translate("Open"), "# Open");
    EXPECT_TRUE(Logged(999902));

    translator->AddTranslationDB(File("a.tdb"));
    // Loading the region database again forgets the selected region, so the next Translate logs
    // 999901.
    translator->SetRegionDB(File("regions.rdb"));
    EXPECT_EQ(translator->Translate("Open"), "# Open");
    EXPECT_TRUE(Logged(999901));
}

TEST_F(MultiTranslateTest, TracesNameTheDatabase)
{
    Make({"a.tdb", "b.tdb"});
    translator->LoadRegion("nl", "NL");
    translator->SetOnlyTranslateStatus("Final");
    log->Messages.clear();
    translator->Translate("Draft");
    EXPECT_EQ(log->TextOf(999973), "Translation status in region nl_NL for sentence 'Draft' not 'Final' in "
                                   "translation database " + File("a.tdb"));
    EXPECT_EQ(log->TextOf(999978), "Sentence translated: Located translation 'Concept B' in region nl_NL for "
                                   "sentence 'Draft' in translation database " + File("b.tdb") + ".");
    log->Messages.clear();
    translator->Translate("Close");
    EXPECT_EQ(log->TextOf(999972),
              "No translation in region nl_NL for sentence 'Close' in translation database " + File("a.tdb") + ".");
    EXPECT_EQ(log->TextOf(999974), "Sentence not translated: None of the translation databases contains a "
                                   "translation in region nl_NL for sentence 'Close'.");
    log->Messages.clear();
    translator->Translate("Save");
    EXPECT_EQ(log->TextOf(999975), "Sentence not translated: None of the translation databases contains a "
                                   "translation in region nl_NL for sentence 'Save' with status 'Final'.");
}

TEST_F(MultiTranslateTest, QuietLogCostsNoTraces)
{
    // A log below the debug level still gets the errors.
    Make({"a.tdb"});
    // Below the debug level no trace of a found translation is logged, but error 999901 still is.
    log->SetLevel(llNormal);
    translator->LoadRegion("nl", "NL");
    log->Messages.clear();
    EXPECT_EQ(translator->Translate("Open"), "Openen A");
    EXPECT_TRUE(log->Messages.empty());
    translator->SetRegionDB("");
    translator->Translate("Open");
    EXPECT_EQ(log->Errors(), std::vector<int32_t>{999901});
}

}  // namespace

// ---------------------------------------------------------------- components

namespace translatetest {

// A component with a caption; the test's rules translate it.
class TTestLabel : public rtl::TComponent {
    RTL_DECLARE_CLASS(TTestLabel)
public:
    TTestLabel(rtl::TComponent* AOwner, const std::string& AName, std::string ACaption)
        : TComponent(AOwner), Caption(std::move(ACaption))
    {
        // The name makes the component findable by FindComponent and appears in logged paths.
        SetName(AName);
    }
    std::string Caption;
};

class TTestFrame : public rtl::TComponent {
    RTL_DECLARE_CLASS(TTestFrame)
public:
    TTestFrame(rtl::TComponent* AOwner, const std::string& AName) : TComponent(AOwner) { SetName(AName); }
};

class TTestButton : public rtl::TComponent {
    RTL_DECLARE_CLASS(TTestButton)
public:
    TTestButton(rtl::TComponent* AOwner, const std::string& AName) : TComponent(AOwner) { SetName(AName); }
};

}  // namespace translatetest

using namespace translatetest;

RTL_IMPLEMENT_CLASS(TTestLabel, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TTestFrame, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TTestButton, rtl::TComponent)

namespace {

// Names of the components the rules and the hook were asked about, in order; SetUp clears both
// lists.
std::vector<std::string> gRuleCalls;
std::vector<std::string> gHookCalls;

// The test's rule table: labels get their caption translated, frames count as
// handled, anything else is not handled.
bool TestRules(TkelComponent Component, TkelCustomTranslate* Translator, TkelLog*)
{
    // Recorded before any check, so every component the rules are asked about appears, handled or
    // not.
    gRuleCalls.push_back(Component.Name());
    rtl::TComponent* component = Component.AsComponent();
    if (rtl::Is<TTestLabel>(component)) {
        TTestLabel* label = rtl::As<TTestLabel>(component);
        label->Caption = Translator->Translate(label->Caption);
        return true;
    }
    // Frames count as handled without any change. Returning false makes the translator log warning
    // 999958.
    return rtl::Is<TTestFrame>(component);
}

// The program's hook: handles buttons.
bool TestHook(TkelComponent Component, IkelTranslator*, TkelLog*)
{
    gHookCalls.push_back(Component.Name());
    // The hook sees every component; returning true for buttons keeps them from the rules.
    return rtl::Is<TTestButton>(Component.AsComponent());
}

class ComponentTranslateTest : public TranslateTestBase {
protected:
    void SetUp() override
    {
        gRuleCalls.clear();
        gHookCalls.clear();
        translator = rtl::New<TkelTranslate>(log, File("main.tdb"), File("regions.rdb"));
        translator->LoadRegion("nl", "NL");
        translator->SetCompTransRules(TestRules);
        // MainForm owns lblOpen, FrameA (which owns btnOK and lblName) and an
        // unnamed component.
        form = rtl::New<rtl::TComponent>(nullptr);
        form->SetName("MainForm");
        rtl::New<TTestLabel>(form, "lblOpen", "Open");
        auto* frame = rtl::New<TTestFrame>(form, "FrameA");
        rtl::New<TTestButton>(frame, "btnOK");
        rtl::New<TTestLabel>(frame, "lblName", "Name");
        // Left unnamed, so its path shows "<No Name>" and gRuleCalls holds "".
        rtl::New<rtl::TComponent>(form);
        log->Messages.clear();
    }
    void TearDown() override
    {
        rtl::Free(form);
        rtl::Free(translator);
    }

    TTestLabel* Label(const char* path) const
    {
        rtl::TComponent* owner = form;
        std::string rest = path;
        // Walks a dotted path one owner at a time: "FrameA.lblName" finds FrameA under the form,
        // then lblName under FrameA.
        for (size_t dot; (dot = rest.find('.')) != std::string::npos; rest = rest.substr(dot + 1))
            owner = owner->FindComponent(rest.substr(0, dot));
        return rtl::As<TTestLabel>(owner->FindComponent(rest));
    }

    // The warnings 999958 logged, their texts in order.
    std::vector<std::string> NotHandled() const
    {
        std::vector<std::string> texts;
        for (const LoggedMessage& m : log->Messages)
            if (m.code == 999958)
                texts.push_back(m.text);
        return texts;
    }

    TkelTranslate* translator = nullptr;
    rtl::TComponent* form = nullptr;
};

TEST_F(ComponentTranslateTest, WholeTreeIsWalkedDepthFirstInOwnedOrder)
{
    translator->Translate(form);
    // An owner comes before its owned components, in creation order, and each subtree is finished
    // before the next sibling.
    EXPECT_EQ(gRuleCalls, (std::vector<std::string>{"MainForm", "lblOpen", "FrameA", "btnOK", "lblName", ""}));
    EXPECT_EQ(Label("lblOpen")->Caption, "Openen");
    EXPECT_EQ(Label("FrameA.lblName")->Caption, "Naam");
}

TEST_F(ComponentTranslateTest, ComponentNoRuleHandledIsLoggedWithItsPath)
{
    translator->Translate(form);
    // Each is logged once its owned components are done.
    EXPECT_EQ(NotHandled(), (std::vector<std::string>{
                                "No functionality to translate component MainForm.FrameA.btnOK class TTestButton.",
                                "No functionality to translate component MainForm.<No Name> class TComponent.",
                                "No functionality to translate component MainForm class TComponent.",
                            }));
    const LoggedMessage* warning = Find(999958);
    EXPECT_EQ(warning->kind, mtkWarning);
    EXPECT_EQ(warning->origin, "TkelTranslate.Translate()");

    // A subtree is named from its owners all the same.
    log->Messages.clear();
    translator->Translate(form->FindComponent("FrameA"));
    EXPECT_EQ(NotHandled(), std::vector<std::string>{
                                "No functionality to translate component MainForm.FrameA.btnOK class TTestButton."});
}

TEST_F(ComponentTranslateTest, HookComesFirstAndOwnedComponentsAreStillWalked)
{
    translator->SetCompTransHook(TestHook);
    translator->Translate(form);
    EXPECT_EQ(gHookCalls, (std::vector<std::string>{"MainForm", "lblOpen", "FrameA", "btnOK", "lblName", ""}));
    // The rules never see what the hook handled.
    EXPECT_EQ(gRuleCalls, (std::vector<std::string>{"MainForm", "lblOpen", "FrameA", "lblName", ""}));
    // MainForm and the unnamed component remain unhandled; btnOK went to the hook.
    EXPECT_EQ(NotHandled().size(), 2u);
    EXPECT_EQ(Label("FrameA.lblName")->Caption, "Naam");
}

TEST_F(ComponentTranslateTest, WithoutRulesOnlyTheHookHandles)
{
    translator->SetCompTransRules(nullptr);
    translator->Translate(form);
    // All six components go unhandled, and lblOpen keeps its caption.
    EXPECT_EQ(NotHandled().size(), 6u);
    EXPECT_EQ(Label("lblOpen")->Caption, "Open");
}

TEST_F(ComponentTranslateTest, NilComponentIsAWarning)
{
    translator->Translate(static_cast<rtl::TComponent*>(nullptr));
    // A default-built TkelComponent is treated like a null pointer, and neither reaches the rules.
    translator->Translate(TkelComponent());
    EXPECT_EQ(log->Warnings(), (std::vector<int32_t>{999957, 999957}));
    EXPECT_EQ(log->TextOf(999957), "Component not assgined.");
    EXPECT_TRUE(gRuleCalls.empty());
}

TEST_F(ComponentTranslateTest, TranslatorInterfaceTranslatesComponents)
{
    IkelTranslator* intf = translator;
    // The interface's component overload applies the rules set on the translator to this single
    // component.
    intf->Translate(form->FindComponent("lblOpen"));
    EXPECT_EQ(Label("lblOpen")->Caption, "Openen");
}

// Another component model, read through a kind of its own: nodes under an
// application object that is never part of a path.
struct TNode {
    std::string name = "";
    std::string caption = "";
    TNode* parent = nullptr;
    std::vector<TNode*> children = {};
    // Marks the top node: the owner function below reports no owner past it, so it never shows in
    // a path below itself.
    bool isApplication = false;
};

TNode* NodeOf(void* Object)
{
    // Every object a kNodeKind function receives is a TNode; a TkelComponent carries the object
    // together with the kind that reads it.
    return static_cast<TNode*>(Object);
}

// Declared first so that the lambdas in its own initializer can build TkelComponents that refer
// back to it.
extern const TkelComponentKind kNodeKind;

// The functions answer, in turn, the name, the class name, the owner, the number of owned nodes
// and the owned node at an index.
const TkelComponentKind kNodeKind{
    [](void* o) { return NodeOf(o)->name; },
    [](void*) { return std::string("TNode"); },
    [](void* o) {
        TNode* parent = NodeOf(o)->parent;
        // An application parent gives a nil component, so Window's path starts at Window.
        return parent && !parent->isApplication ? TkelComponent(parent, kNodeKind) : TkelComponent();
    },
    [](void* o) { return static_cast<int32_t>(NodeOf(o)->children.size()); },
    [](void* o, int32_t i) { return TkelComponent(NodeOf(o)->children[static_cast<size_t>(i)], kNodeKind); },
};

bool NodeRules(TkelComponent Component, TkelCustomTranslate* Translator, TkelLog*)
{
    // Only nodes with a caption are handled; panel, box and the application are left for the
    // translator to log.
    if (Component.Kind() != &kNodeKind || NodeOf(Component.Object())->caption.empty())
        return false;
    NodeOf(Component.Object())->caption = Translator->Translate(NodeOf(Component.Object())->caption);
    return true;
}

TEST_F(ComponentTranslateTest, OtherComponentModelsPlugInThroughAKind)
{
    TNode application{.name = "Application", .isApplication = true};
    TNode window{.name = "Window", .caption = "Open", .parent = &application};
    TNode panel{.name = "", .parent = &window};
    TNode edit{.name = "edName", .caption = "Name", .parent = &panel};
    TNode box{.name = "boxNone", .parent = &panel};
    application.children = {&window};
    window.children = {&panel};
    panel.children = {&edit, &box};

    translator->SetCompTransRules(NodeRules);
    // The walk starts at the application, which is itself logged as unhandled under its own name.
    translator->Translate(TkelComponent(&application, kNodeKind));
    EXPECT_EQ(window.caption, "Openen");
    EXPECT_EQ(edit.caption, "Naam");
    EXPECT_EQ(NotHandled(), (std::vector<std::string>{
                                "No functionality to translate component Window.<No Name>.boxNone class TNode.",
                                "No functionality to translate component Window.<No Name> class TNode.",
                                "No functionality to translate component Application class TNode.",
                            }));
    // AsComponent gives null for a node and the pointer itself for an rtl::TComponent; a null
    // object counts as nil whatever its kind.
    EXPECT_EQ(TkelComponent(&box, kNodeKind).AsComponent(), nullptr);
    EXPECT_EQ(TkelComponent(form).AsComponent(), form);
    EXPECT_TRUE(TkelComponent(nullptr, kNodeKind).IsNil());
}

}  // namespace
