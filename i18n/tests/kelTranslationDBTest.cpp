/*
 * Unit tests for the translation database reader, writer and collection classes. Each test builds
 * .tdb text with Lines and Tdb, then reads it through the fixture's Read, which replaces db and
 * clears the captured log. The test then checks lookups, log codes with their line numbers, and
 * the exact bytes Save writes. The fixture owns db and log and frees them in TearDown, while tests
 * that create extra objects free those themselves. Several tests rely on the reader keeping texts
 * with their escape sequences as written, and on Save checking those sequences before any file is
 * touched.
 */
#include "kelTranslationDB.h"

#include "ClassBuilder.h"
#include "I18nTestSupport.h"
#include "kelList.h"
#include "kelVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Lines joined with CR LF, the last one too.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string Tdb(const std::string& version, const std::string& languages, const std::string& base,
                std::initializer_list<std::string> rows)
{
    std::string text = Lines({"[Header]", "Version=" + version, "Compression=None", "Languages=" + languages,
                              "BaseLanguage=" + base, "[Sentences]"});
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

class TranslationDBTest : public ::testing::Test {
protected:
    // db is null until Read or a test assigns it, and log is created with the fixture, so both
    // exist for every test.
    void TearDown() override
    {
        rtl::Free(db);
        rtl::Free(log);
    }

    // Reads text; answers whether the read succeeded.
    bool Read(const std::string& text)
    {
        // Resetting first means a failed read leaves db null rather than the previous database,
        // and the lookups after it cannot see old rows.
        rtl::FreeAndNil(db);
        // Without this, Errors() and Warnings() would collect codes from earlier reads in the same
        // test.
        log->Messages.clear();
        try {
            db = rtl::New<TkelTranslationDB>("t.tdb", log, text);
            return true;
        } catch (const EkelI18nDBError& e) {
            // Every failed read checked here carries the same short message; the detail, with its
            // line number, is only in the log.
            EXPECT_EQ(e.Message(), "Error reading translation database.");
            return false;
        }
    }

    std::string SaveBytes()
    {
        // Going through a real file makes the comparison include CR LF endings, quoting and
        // escapes exactly as written.
        db->Save(dir.File("saved.tdb"));
        return ReadFileBytes(dir.File("saved.tdb"));
    }

    std::string Text(const std::string& base, int32_t index)
    {
        // The row is found by its base-region text, and index is the region index, where 0 is
        // always the base region.
        return db->GetSentences(base)->Sentence(index)->Text;
    }
    std::string Status(const std::string& base, int32_t index)
    {
        return db->GetSentences(base)->Sentence(index)->Status;
    }

    TCapturingLog* log = rtl::New<TCapturingLog>();
    TkelTranslationDB* db = nullptr;
    TempDir dir;
};

TEST_F(TranslationDBTest, BaseLanguageComesFirstInMemoryAndInTheSavedFile)
{
    ASSERT_TRUE(Read(Tdb("1.0.2", "fr_FR,en_US", "en_US",
                         {"'Bonjour','Final','Hello','';", "'Oui','','Yes','Final';"})));
    // The file lists fr_FR first, but the base region en_US takes index 0 in memory.
    EXPECT_EQ(db->SupportedRegions()->GetBaseRegion()->GetName(), "en_US");
    EXPECT_EQ(db->SupportedRegions()->GetByIndex(1)->GetName(), "fr_FR");
    EXPECT_EQ(Text("Hello", 0), "Hello");
    EXPECT_EQ(Text("Hello", 1), "Bonjour");
    EXPECT_EQ(Status("Hello", 1), "Final");
    EXPECT_EQ(Status("Yes", 0), "Final");
    // The save reorders both the Languages line and every row, so the en_US column comes first:
    // 'Bonjour','Final','Hello','' becomes 'Hello','','Bonjour','Final'.
    EXPECT_EQ(SaveBytes(), Lines({"[Header]", "Version=1.0.2", "Compression=None", "Languages=en_US,fr_FR",
                                  "BaseLanguage=en_US", "[Sentences]", "'Hello','','Bonjour','Final';",
                                  "'Yes','Final','Oui','';"}));
}

TEST_F(TranslationDBTest, SaveReadSaveGivesTheSameBytes)
{
    // The rows already stand in base-text byte order with the base region first, so a correct save
    // reproduces the input byte for byte.
    const std::string text =
        Tdb("1.0.2", "nl_NL,en_US,fr_FR", "nl_NL",
            {"'','','','','','';",
             "'Bestand','Final','File','','Fichier','To be checked';",
             "'Het \\'huis\\'','','The \\'house\\'','','La maison','';",
             "'Regel\\nregel\\r\\ttab \\\\ schuin','','Line\r\nline','','Ligne\nligne','';",
             "'Z\xC3\xA9ro',',;[]()','Zero','\xC3\xA9','Z\xC3\xA9ro','x';"});
    ASSERT_TRUE(Read(text)) << log->Messages.size();
    std::string first = SaveBytes();
    EXPECT_EQ(first, text);
    ASSERT_TRUE(Read(first));
    EXPECT_EQ(SaveBytes(), first);
    // Texts are held with their escapes as written, so the key holds a backslash followed by n.
    // The raw CR LF inside the quotes comes back as a real CR LF.
    EXPECT_EQ(Text("Regel\\nregel\\r\\ttab \\\\ schuin", 1), "Line\r\nline");
}

TEST_F(TranslationDBTest, Versions)
{
    // 1.0.0: texts only, escapes with a doubled backslash.
    ASSERT_TRUE(Read(Tdb("1.0.0", "en_US,nl_NL", "en_US", {"'a\\\\nb','c\\\\r\\\\td\\\\q';"})));
    // In 1.0.0 a doubled backslash before n, r or t becomes one, but before q both backslashes
    // stay. So the file's c\\r\\td\\q is held as c\r\td\\q.
    EXPECT_EQ(Text("a\\nb", 1), "c\\r\\td\\\\q");
    // A 1.0.0 row holds one text per region and no status, so every status reads as empty.
    EXPECT_EQ(Status("a\\nb", 0), "");
    EXPECT_EQ(db->Version()->ToString(), "1.0.0");

    // 1.0.1: statuses, still doubled.
    ASSERT_TRUE(Read(Tdb("1.0.1", "en_US,nl_NL", "en_US", {"'a\\\\nb','s\\\\t','c','Final';"})));
    EXPECT_EQ(Text("a\\nb", 0), "a\\nb");
    // The same collapsing applies to 1.0.1 statuses: s\\t in the file is held as s\t.
    EXPECT_EQ(Status("a\\nb", 0), "s\\t");
    EXPECT_EQ(Status("a\\nb", 1), "Final");

    // 1.0.2 keeps \\n: a real backslash followed by n.
    ASSERT_TRUE(Read(Tdb("1.0.2", "en_US", "en_US", {"'a\\\\nb','';"})));
    // From 1.0.2 nothing is collapsed, and the two backslashes stay in the key as well.
    EXPECT_EQ(Text("a\\\\nb", 0), "a\\\\nb");

    for (const char* version : {"1.1.0", "1.0.3", "2.0.2"}) {
        EXPECT_FALSE(Read(Tdb(version, "en_US", "en_US", {"'a','';"}))) << version;
        EXPECT_EQ(log->Errors(), std::vector<int32_t>{999940}) << version;
        EXPECT_EQ(log->TextOf(999940), std::string("t.tdb(3): Translation database version ") + version +
                                           " not supported.");
    }
}

TEST_F(TranslationDBTest, CompressionMustBeNone)
{
    for (const char* compression : {"none", "Zip"}) {
        std::string text = Tdb("1.0.2", "en_US", "en_US", {"'a','';"});
        // Only the exact word None is accepted: the lower-case spelling fails just like an unknown
        // method.
        text.replace(text.find("None"), 4, compression);
        EXPECT_FALSE(Read(text)) << compression;
        EXPECT_EQ(log->Errors(), std::vector<int32_t>{999923}) << compression;
        EXPECT_EQ(log->TextOf(999923), "t.tdb(3): Unsupported compression type.");
    }
}

TEST_F(TranslationDBTest, FaultsAreLoggedWithTheirLinesAndFailTheRead)
{
    struct FaultCase {
        const char* name;
        std::string text;
        std::vector<int32_t> errors;  // all of them, unless empty
        const char* firstText;
    };
    const FaultCase cases[] = {
        {"two texts for three regions",
         Tdb("1.0.2", "en_US,nl_NL,fr_FR", "en_US", {"'a','','b','','c','';", "'d','','e','';"}),
         {999941},
         "t.tdb(8): Incorrect number of translations in data part."},
        {"lower-case keyword", "[header]\r\n", {}, "t.tdb(1): Header expected."},
        {"one-letter language code", Tdb("1.0.2", "e_US", "en_US", {}), {999921},
         "t.tdb(4): Language code must be two characters."},
        {"three-letter country code", Tdb("1.0.2", "en_USA", "en_US", {}), {999922},
         "t.tdb(4): Country code must be two characters."},
        {"unterminated string", Tdb("1.0.2", "en_US", "en_US", {"'a','"}), {999912, 999920},
         "t.tdb(8): String not terminated."},
        {"missing semicolon", Tdb("1.0.2", "en_US", "en_US", {"'a',''", "'b','';"}), {999920},
         "t.tdb(8): ';' expected."},
    };
    for (const FaultCase& c : cases) {
        EXPECT_FALSE(Read(c.text)) << c.name;
        // An empty list means the case checks only the first message, not the codes.
        if (!c.errors.empty()) {
            EXPECT_EQ(log->Errors(), c.errors) << c.name;
        }
        ASSERT_FALSE(log->Messages.empty()) << c.name;
        EXPECT_EQ(log->Messages.front().text, c.firstText) << c.name;
    }
}

// Rows in any order, keyed by a base language that is not the first column,
// come out in the order of their base texts, each findable, a repeated base text
// refused where it stands.
TEST_F(TranslationDBTest, RowsOutOfOrderAreReadIntoTheOrderOfTheirBaseTexts)
{
    ASSERT_TRUE(Read(Tdb("1.0.2", "nl_NL,en_US", "en_US",
                         {"'Nee','','No','';", "'Ja','','Yes','';", "'Annuleren','','Cancel','';",
                          "'Misschien','','Maybe','';", "'Jawel','','Yes','';", "'Anders','','Different','';"})));
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999942});
    EXPECT_EQ(log->TextOf(999942), "t.tdb(11): Sentence 'Yes' repeats the base text of an earlier sentence and is not read.");
    // ToString lists the base texts in byte order, joined with a comma and a space.
    EXPECT_EQ(db->Sentences()->ToString(), "Cancel, Different, Maybe, No, Yes");
    for (const char* base : {"Cancel", "Different", "Maybe", "No", "Yes"})
        EXPECT_NE(db->GetSentences(base), nullptr) << base;
    EXPECT_EQ(Text("Yes", 1), "Ja");
}

TEST_F(TranslationDBTest, UnknownBaseLanguageKeepsTheFirstRegion)
{
    // de_DE is not among the listed regions, so the first listed region stays the base, and no
    // warning is logged for this.
    ASSERT_TRUE(Read(Tdb("1.0.2", "nl_NL,en_US", "de_DE", {"'Ja','','Yes','';"})));
    EXPECT_EQ(db->SupportedRegions()->GetBaseRegion()->GetName(), "nl_NL");
    EXPECT_NE(db->GetSentences("Ja"), nullptr);
    EXPECT_TRUE(log->Warnings().empty());
}

TEST_F(TranslationDBTest, WhatTheReaderPassesOverIsWarnedAbout)
{
    // A repeated base text: the first line is kept.
    ASSERT_TRUE(Read(Tdb("1.0.2", "en_US,nl_NL", "en_US", {"'Yes','','Ja','';", "'Yes','','Jawel','';"})));
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999942});
    EXPECT_EQ(log->TextOf(999942), "t.tdb(8): Sentence 'Yes' repeats the base text of an earlier sentence and is not read.");
    EXPECT_EQ(Text("Yes", 1), "Ja");
    EXPECT_EQ(db->Sentences()->GetSize(), 1);

    // Rows are keyed by the base region's text, also when it is not the first column.
    ASSERT_TRUE(Read(Tdb("1.0.2", "nl_NL,en_US", "en_US", {"'Ja','','Yes','';", "'Jawel','','Yes','';"})));
    // The repeat is found in the second column because en_US is the base, even though nl_NL comes
    // first in the file.
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999942});
    EXPECT_EQ(Text("Yes", 1), "Ja");

    // Text after the last sentence, a line that is not a sentence, a NUL byte.
    const std::string trailing[] = {
        Tdb("1.0.2", "en_US", "en_US", {"'a','';", "b,'c','';"}),
        Tdb("1.0.2", "en_US", "en_US", {"'a','';", "#'c','';"}),
        Tdb("1.0.2", "en_US", "en_US", {"'a','';", std::string("\0'c','';", 8)}),
    };
    // Each of the three trailing forms, including the one that starts with a NUL byte and so is
    // built with an explicit length of 8, gives warning 999913. The read still succeeds with only
    // the first row.
    for (const std::string& text : trailing) {
        ASSERT_TRUE(Read(text));
        EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999913});
        EXPECT_EQ(db->Sentences()->GetSize(), 1);
    }

    // A region named twice takes no index, so the indexes stay 0 to n-1.
    ASSERT_TRUE(Read(Tdb("1.0.2", "en_US,en_US,nl_NL", "nl_NL", {})));
    // The second en_US is skipped with warning 999924, so the two kept regions hold indexes 0 and
    // 1. The save then lists each region once.
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999924});
    EXPECT_EQ(log->TextOf(999924), "t.tdb(4): Region en_US is listed twice; the second is not read.");
    EXPECT_EQ(db->SupportedRegions()->GetBaseRegion()->GetName(), "nl_NL");
    EXPECT_EQ(db->SupportedRegions()->GetByIndex(1)->GetName(), "en_US");
    EXPECT_EQ(SaveBytes(), Tdb("1.0.2", "nl_NL,en_US", "nl_NL", {}));
}

TEST_F(TranslationDBTest, LoadIsReported)
{
    ASSERT_TRUE(Read(Tdb("1.0.1", "nl_NL,en_US", "en_US", {"'Ja','','Yes','';", "'Nee','','No','';"})));
    // The load report is the only information message. Its region list puts the base first, and
    // the translation count equals the number of rows kept.
    ASSERT_EQ(log->Codes(mtkInformation), std::vector<int32_t>{999949});
    EXPECT_EQ(log->TextOf(999949), "Translation database t.tdb, version 1.0.1, successfully loaded: 2 regions "
                                   "(en_US, nl_NL), base region en_US, 2 translations.");
    // The origin joins the class name and Parse(), which the next test shows is the runtime class
    // of the object.
    EXPECT_EQ(log->Messages.back().origin, "TkelTranslationDB.Parse()");
}

class TMyTranslationDB : public TkelTranslationDB {
    // A subclass that only inherits the constructors, used to show that diagnostics name the class
    // actually created.
    RTL_DECLARE_CLASS(TMyTranslationDB)
public:
    using TkelTranslationDB::TkelTranslationDB;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TMyTranslationDB, TkelTranslationDB)

namespace {

TEST_F(TranslationDBTest, DiagnosticsNameTheClassThatWasCreated)
{
    TkelTranslationDB* mine = rtl::New<TMyTranslationDB>("m.tdb", log, Tdb("1.0.2", "en_US", "en_US", {}));
    // Because the subclass was built with the same constructor, any change in the message must
    // come from the runtime class name.
    EXPECT_EQ(log->Messages.back().origin, "TMyTranslationDB.Parse()");
    rtl::Free(mine);
}

TEST_F(TranslationDBTest, FilesAreReadByName)
{
    WriteFileBytes(dir.File("a.tdb"), Tdb("1.0.2", "en_US,nl_NL", "en_US", {"'Yes','','Ja','';"}));
    // The constructor without text reads the named file, and that path becomes the database's
    // name.
    db = rtl::New<TkelTranslationDB>(dir.File("a.tdb"), log);
    EXPECT_EQ(db->GetName(), dir.File("a.tdb"));
    EXPECT_EQ(Text("Yes", 1), "Ja");

    // A missing file fails with the file-open error rather than EkelI18nDBError.
    EXPECT_THROW(rtl::New<TkelTranslationDB>(dir.File("missing.tdb"), log), rtl::EFOpenError);

    // An empty name reads nothing: the database has no rows and version 0.0.0.
    TkelTranslationDB* empty = rtl::New<TkelTranslationDB>("", log);
    EXPECT_EQ(empty->Sentences()->GetSize(), 0);
    EXPECT_EQ(empty->Version()->ToString(), "0.0.0");
    rtl::Free(empty);
}

TEST_F(TranslationDBTest, Lookups)
{
    ASSERT_TRUE(Read(Tdb("1.0.2", "en_US,nl_NL", "en_US", {"'Yes','','Ja','';"})));
    TkelRegionItem* dutch = rtl::New<TkelRegionItem>("nl", "NL");
    TkelRegionItem* german = rtl::New<TkelRegionItem>("de", "DE");
    // GetRegionIdx matches on language and country and returns -1 for an unknown region or null.
    EXPECT_EQ(db->GetRegionIdx(dutch), 1);
    EXPECT_EQ(db->GetRegionIdx(german), -1);
    EXPECT_EQ(db->GetRegionIdx(nullptr), -1);
    // A region's index follows the supported regions as they change, also
    // when asked for the same region again.
    db->SupportedRegions()->AddRegion("de", "DE");
    EXPECT_EQ(db->GetRegionIdx(german), 2);
    // Making de_DE the base swaps it with index 0, so en_US moves to 2 while nl_NL stays at 1.
    db->SupportedRegions()->SetBaseRegion(2);
    EXPECT_EQ(db->GetRegionIdx(german), 0);
    EXPECT_EQ(db->GetRegionIdx(dutch), 1);
    // Removing nl_NL closes the gap, so the dutch probe now gets -1.
    db->SupportedRegions()->RemoveRegion(1);
    EXPECT_EQ(db->GetRegionIdx(dutch), -1);
    EXPECT_EQ(db->GetRegionIdx(german), 0);
    rtl::Free(dutch);
    rtl::Free(german);
    EXPECT_NE(db->GetSentences("Yes"), nullptr);
    // Lookup is case-sensitive, and it matches only base texts, never translations.
    EXPECT_EQ(db->GetSentences("yes"), nullptr);
    EXPECT_EQ(db->GetSentences("Ja"), nullptr);
}

TEST_F(TranslationDBTest, SupportedRegionOperations)
{
    auto* regions = rtl::New<TkelSupportedRegionSet>();
    EXPECT_EQ(regions->AddRegion("en", "US")->Index, 0);
    EXPECT_EQ(regions->AddRegion("nl", "NL")->Index, 1);
    EXPECT_EQ(regions->AddRegion("fr", "FR")->Index, 2);
    // Adding a region that is already present returns nullptr rather than the existing item.
    EXPECT_EQ(regions->AddRegion("nl", "NL"), nullptr);

    // SetBaseRegion swaps the chosen region with index 0 instead of shifting the others: fr and en
    // trade places, and nl stays at 1.
    regions->SetBaseRegion(2);
    EXPECT_EQ(regions->GetByIndex(0)->GetName(), "fr_FR");
    EXPECT_EQ(regions->GetByIndex(1)->GetName(), "nl_NL");
    EXPECT_EQ(regions->GetByIndex(2)->GetName(), "en_US");
    EXPECT_EQ(regions->GetBaseRegion()->GetName(), "fr_FR");

    // Later regions move down after a removal, and an index outside the set, like 7, changes
    // nothing.
    regions->RemoveRegion(1);
    EXPECT_EQ(regions->GetSize(), 2);
    EXPECT_EQ(regions->GetByIndex(0)->GetName(), "fr_FR");
    EXPECT_EQ(regions->GetByIndex(1)->GetName(), "en_US");
    EXPECT_EQ(regions->GetByIndex(2), nullptr);
    regions->RemoveRegion(7);
    EXPECT_EQ(regions->GetSize(), 2);
    rtl::Free(regions);
}

// Makes one row with a sentence per pair in region order, so the first pair gives the row its
// name.
TkelSentencesItem* Row(std::initializer_list<std::pair<const char*, const char*>> sentences)
{
    auto* item = rtl::New<TkelSentencesItem>();
    for (const auto& [text, status] : sentences)
        item->Add(rtl::New<TkelSentenceItem>(text, status));
    return item;
}

TEST_F(TranslationDBTest, SentencesOperations)
{
    TkelSentencesItem* item = Row({{"Yes", "Final"}, {"Ja", ""}});
    // Copy is deep: the copy's sentence objects are new, so edits to the copy leave the original
    // unchanged.
    TkelSentencesItem* copy = item->Copy();
    EXPECT_EQ(copy->GetName(), "Yes");
    EXPECT_NE(copy->Sentence(0), item->Sentence(0));
    copy->Sentence(1)->Text = "Jawel";
    copy->Sentence(0)->Status = "";
    EXPECT_EQ(item->Sentence(1)->Text, "Ja");
    EXPECT_EQ(item->Sentence(0)->Status, "Final");
    // The item's name follows its base region, here sentence 1.
    item->SetBaseRegion(1);
    EXPECT_EQ(item->GetName(), "Ja");
    item->SetBaseRegion(5);  // outside the list: nothing happens
    EXPECT_EQ(item->GetName(), "Ja");
    TkelSentencesItem* empty = rtl::New<TkelSentencesItem>();
    EXPECT_EQ(empty->GetName(), "");
    rtl::Free(empty);
    rtl::Free(item);
    rtl::Free(copy);

    auto* set = rtl::New<TkelSentencesSet>();
    set->Add(Row({{"b", ""}, {"y", ""}}));
    set->Add(Row({{"a", ""}, {"z", ""}}));
    // Changing the base re-keys every row and re-sorts the set: rows b/y and a/z become y and z,
    // in that order.
    set->SetBaseRegion(1);
    ASSERT_EQ(set->GetSize(), 2);
    EXPECT_EQ(rtl::As<TkelSentencesItem>(set->GetElement(0))->GetName(), "y");
    EXPECT_EQ(rtl::As<TkelSentencesItem>(set->GetElement(1))->GetName(), "z");

    // A change that would merge two sentences is refused and changes nothing.
    set->Add(Row({{"w", ""}, {"b", ""}}));
    // Swapping back would give both the old b/y row and the new w/b row the base text b. So the
    // call throws and leaves the set as it was, with w still sorted first.
    EXPECT_THROW(set->SetBaseRegion(1), EkelI18nDBError);
    EXPECT_EQ(set->GetSize(), 3);
    EXPECT_EQ(rtl::As<TkelSentencesItem>(set->GetElement(0))->GetName(), "w");
    EXPECT_EQ(rtl::As<TkelSentencesItem>(set->GetElement(0))->Sentence(1)->Text, "b");
    rtl::Free(set);
}

// A sentences item is found by the exact bytes of its base text, as a binary
// search with a string item of that text finds it.
TEST_F(TranslationDBTest, SentencesAreFoundByTheirExactBaseText)
{
    const char* texts[] = {"Open", "Open...", "OPEN", "open", "Z", "\xC3\xA9t\xC3\xA9"};
    auto* set = rtl::New<TkelSentencesSet>();
    // A row without sentences has the empty name and sorts before every text.
    set->Add(rtl::New<TkelSentencesItem>());  // no sentences: the empty name
    for (const char* text : texts)
        ASSERT_TRUE(set->Add(Row({{text, ""}, {"x", ""}})));
    // The probes include prefixes, case variants and single bytes. For each one, found or not,
    // GetByName must give the same element as BinarySearch.
    for (const char* text : {"", "Open", "Open...", "OPEN", "open", "Z", "\xC3\xA9t\xC3\xA9", "Ope", "Open.", "OPen",
                             "\xC3", "a", "\xFF"}) {
        auto* probe = rtl::New<TkelStringItem>(text);
        TSearchResult* expected = set->BinarySearch(probe);
        auto* found = rtl::As<TkelSentencesItem>(set->GetByName(text));
        EXPECT_EQ(found, expected->Element) << text;
        if (found) {
            EXPECT_EQ(found->GetName(), text);
            EXPECT_EQ(found->NameView(), text);
        }
        // The search result and the probe belong to the test and are freed here.
        expected->Free();
        probe->Free();
    }
    EXPECT_EQ(set->GetByName(""), set->GetElement(0));

    // A list that holds something other than a sentence fails the cast, as before.
    auto* odd = rtl::New<TkelSentencesItem>();
    // GetName casts the first list element to a sentence, so a string item there throws
    // EInvalidCast.
    odd->SentenceList()->Add(rtl::New<TkelStringItem>("Open"));
    EXPECT_THROW(odd->GetName(), rtl::EInvalidCast);
    rtl::Free(odd);
    rtl::Free(set);
}

TEST_F(TranslationDBTest, WriterRefusesWhatCouldNotBeReadBack)
{
    // keep.tdb holds known bytes, so each refused save can be shown to leave the target untouched.
    WriteFileBytes(dir.File("keep.tdb"), "old");
    struct RefusalCase {
        const char* name;
        std::function<void(TkelTranslationDB*)> change;
        const char* reason;
    };
    // Each change makes the database into something the reader would not accept. The error names
    // the database's own name t.tdb, not the target path.
    const RefusalCase cases[] = {
        {"an unknown escape", [](TkelTranslationDB* d) { d->GetSentences("Yes")->Sentence(1)->Text = "J\\a"; },
         "the sentence 'Yes' in region nl_NL holds the unknown escape sequence \\a"},
        {"a backslash at the end of a status",
         [](TkelTranslationDB* d) { d->GetSentences("Yes")->Sentence(0)->Status = "Final\\"; },
         "the sentence 'Yes' in region en_US holds a backslash at its end"},
        {"a NUL byte", [](TkelTranslationDB* d) { d->GetSentences("Yes")->Sentence(1)->Text = std::string("J\0a", 3); },
         "the sentence 'Yes' in region nl_NL holds a NUL character"},
        {"a sentence too short", [](TkelTranslationDB* d) { d->GetSentences("Yes")->SentenceList()->RemoveElementAt(1); },
         "the sentence 'Yes' has 1 translations for 2 regions"},
        {"a region name that is no identifier", [](TkelTranslationDB* d) { d->SupportedRegions()->AddRegion("d", "DE"); },
         "the region name d_DE cannot be read back"},
        {"indexes with a gap",
         [](TkelTranslationDB* d) { d->SupportedRegions()->GetByIndex(1)->Index = 2; },
         "the region indexes are not 0 to 1"},
        {"no region", [](TkelTranslationDB* d) { d->SupportedRegions()->RemoveAll(); }, "it supports no region"},
        // Base texts edited in place, where the set cannot see it.
        {"a repeated base text", [](TkelTranslationDB* d) { d->GetSentences("Yes")->Sentence(0)->Text = "No"; },
         "two sentences have the base text 'No'"},
        {"base texts out of order", [](TkelTranslationDB* d) { d->GetSentences("No")->Sentence(0)->Text = "Zero"; },
         "the sentence 'Yes' is not in the order of the base texts"},
    };
    for (const RefusalCase& c : cases) {
        // The database is read again for every case because each change edits it in place.
        ASSERT_TRUE(Read(Tdb("1.0.2", "en_US,nl_NL", "en_US", {"'No','','Nee','';", "'Yes','','Ja','';"})));
        c.change(db);
        try {
            db->Save(dir.File("keep.tdb"));
            ADD_FAILURE() << c.name << ": saved";
        } catch (const EkelI18nDBError& e) {
            EXPECT_EQ(e.Message(), std::string("Cannot save translation database t.tdb: ") + c.reason + ".") << c.name;
        }
        EXPECT_EQ(ReadFileBytes(dir.File("keep.tdb")), "old") << c.name;
    }
}

TEST_F(TranslationDBTest, AFailedSaveLeavesTheTargetAndNoTemporaryFile)
{
    ASSERT_TRUE(Read(Tdb("1.0.2", "en_US", "en_US", {"'Yes','';"})));
    // The target is a folder with a file in it: the new file cannot replace it.
    std::filesystem::create_directory(dir.File("target.tdb"));
    // A non-empty folder at the target path means the new file cannot be put there, and its
    // contents must survive.
    WriteFileBytes(dir.File("target.tdb") + "/inside", "x");
    EXPECT_THROW(db->Save(dir.File("target.tdb")), rtl::EFCreateError);
    EXPECT_EQ(ReadFileBytes(dir.File("target.tdb") + "/inside"), "x");
    EXPECT_THROW(db->Save(dir.File("no/such/folder.tdb")), rtl::EFCreateError);
    // After both failed saves, the only entry left in the temp folder is the target folder, with
    // no stray temporary files.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++entries;
    EXPECT_EQ(entries, 1);  // only the folder

    // A successful save replaces an existing file.
    WriteFileBytes(dir.File("old.tdb"), "old contents");
    // Unlike the folder, an existing regular file is replaced by a successful save.
    db->Save(dir.File("old.tdb"));
    EXPECT_EQ(ReadFileBytes(dir.File("old.tdb")), Tdb("1.0.2", "en_US", "en_US", {"'Yes','';"}));
}

// A database file reached through a symbolic link: saving replaces the file
// the link points to and keeps the link.
TEST_F(TranslationDBTest, SavingThroughASymbolicLinkKeepsTheLink)
{
    std::filesystem::create_directory(dir.File("data"));
    WriteFileBytes(dir.File("data/real.tdb"), Tdb("1.0.2", "en_US", "en_US", {"'Yes','';"}));
    // Relative link targets resolve against the link's own folder, so both links stay valid within
    // dir.
    std::filesystem::create_symlink("data/real.tdb", dir.File("link.tdb"));
    std::filesystem::create_symlink("link.tdb", dir.File("second.tdb"));  // a link to the link
    db = rtl::New<TkelTranslationDB>(dir.File("second.tdb"), log);
    db->GetSentences("Yes")->Sentence(0)->Status = "Final";
    // An empty name saves to the database's own name, the outer link. The write passes through
    // both links to data/real.tdb.
    db->Save("");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("second.tdb")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.tdb")));
    EXPECT_EQ(ReadFileBytes(dir.File("data/real.tdb")), Tdb("1.0.2", "en_US", "en_US", {"'Yes','Final';"}));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.File("data")))
        ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left

    // Links that go round in a circle lead to no file: nothing is written.
    std::filesystem::create_symlink("loop-b.tdb", dir.File("loop-a.tdb"));
    std::filesystem::create_symlink("loop-a.tdb", dir.File("loop-b.tdb"));
    EXPECT_THROW(db->Save(dir.File("loop-a.tdb")), rtl::EFCreateError);
    // The failed save leaves the looping link itself in place.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("loop-a.tdb")));
}

TEST_F(TranslationDBTest, SaveWithoutNameUsesTheDatabasesFile)
{
    WriteFileBytes(dir.File("own.tdb"), Tdb("1.0.1", "en_US", "en_US", {"'Yes','';"}));
    db = rtl::New<TkelTranslationDB>(dir.File("own.tdb"), log);
    db->Save("");
    // The save always writes version 1.0.2, whatever version was read, so a 1.0.1 file comes back
    // upgraded.
    EXPECT_EQ(ReadFileBytes(dir.File("own.tdb")), Tdb("1.0.2", "en_US", "en_US", {"'Yes','';"}));
}

}  // namespace
