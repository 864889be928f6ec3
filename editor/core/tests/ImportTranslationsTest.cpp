/*
 * Tests the translation import: the rule that merges one pair of sentence items, pulling sentences
 * out of translator log lines, the import session fed from CSV text, log text and Firebird
 * databases, and the wizard that walks its pages over such a session. ImportTest builds a model
 * with base region en_US and nl_NL, and a session over it. The session reads a source,
 * CheckForConflicts builds the merged items and conflict records, and ImportSentences writes the
 * result into the model. The helpers render databases and sets as strings, so one expectation can
 * compare a whole result.
 */
#include "ImportTranslations.h"

#include "DBConf.h"
#include "EditorTestSupport.h"
#include "FbClient.h"
#include "FbConnection.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Renders a database as its region names joined by commas, then one line per sentence item, each
// sentence as Text/Status joined by "|". For example, regions en_US and nl_NL with one item No,
// Nee (Final) give "en_US,nl_NL\nNo/|Nee/Final".
std::string Texts(TkelTranslationDB* Db)
{
    std::string out;
    for (int32_t i = 0; i < Db->SupportedRegions()->GetSize(); ++i)
        out += (i ? "," : "") + Db->SupportedRegions()->GetByIndex(i)->GetName();
    for (int32_t i = 0; i < Db->Sentences()->GetSize(); ++i) {
        auto* item = rtl::As<TkelSentencesItem>(Db->Sentences()->GetElement(i));
        out += "\n";
        for (int32_t r = 0; r < item->Count(); ++r)
            out += (r ? "|" : "") + item->Sentence(r)->Text + "/" + item->Sentence(r)->Status;
    }
    return out;
}

// Comma-joined names of the items, in the set's own order, so expectations below also fix that
// order.
std::string Names(TkelSentencesSet* Set)
{
    std::string out;
    for (int32_t i = 0; i < Set->GetSize(); ++i)
        out += (i ? "," : "") + rtl::As<TkelSentencesItem>(Set->GetElement(i))->GetName();
    return out;
}

// Builds a two-sentence item (base text and status, then translation and status) that the caller
// must own or free.
TkelSentencesItem* Pair(const std::string& A, const std::string& AS, const std::string& B, const std::string& BS)
{
    auto* item = rtl::New<TkelSentencesItem>();
    item->Add(rtl::New<TkelSentenceItem>(A, AS));
    item->Add(rtl::New<TkelSentenceItem>(B, BS));
    return item;
}

// Parses CSV with comma delimiter and double-quote quoting. When the header has a Status column,
// each row gives a text and a status per region, so "No,,Nee,Final" becomes No with no status and
// Nee with status Final.
TTDBEx* FromCSV(const std::string& Text)
{
    return TTDBEx::CreateFromCSVText("t.csv", nullptr, ',', '"', Text);
}

}  // namespace

// Each case merges an existing and an imported translation of "Yes". Clean is what MergeSentences
// returns, and Merged is the translation left in the merged item. A conflict starts with
// KeepExisting set, and clearing it then calling Apply takes the imported text instead.
TEST(ImportMerge, RuleTable)
{
    struct Case {
        const char *A, *AS, *B, *BS;
        bool Clean;
        const char* Merged;
    } cases[] = {
        {"Ja", "", "Jawel", "", false, "Ja/"},              // differing texts
        {"Ja", "x", "Ja", "y", false, "Ja/x"},              // equal texts, differing statuses
        {"Ja", "", "Ja", "y", true, "Ja/y"},                // one status only: taken
        {"Ja", "x", "Ja", "", true, "Ja/x"},
        {"", "", "Jawel", "New", true, "Jawel/New"},        // an empty translation is filled
        {"Ja", "x", "  ", "y", true, "Ja/x"},               // a blank import never replaces
        {"ja", "", "Ja", "", false, "ja/"},                 // case counts
    };
    for (const Case& c : cases) {
        rtl::Owned<TkelSentencesItem> existing(Pair("Yes", "", c.A, c.AS));
        rtl::Owned<TkelSentencesItem> imported(Pair("Yes", "", c.B, c.BS));
        auto* merged = rtl::New<TkelSentencesItem>();
        rtl::Owned<TConflictSentences> group(rtl::New<TConflictSentences>(merged));
        EXPECT_EQ(MergeSentences(existing.Get(), imported.Get(), merged, group.Get(), true), c.Clean) << c.A << c.B;
        EXPECT_EQ(merged->Sentence(1)->Text + "/" + merged->Sentence(1)->Status, c.Merged) << c.A << c.B;
        EXPECT_EQ(group->Conflicts()->GetSize(), c.Clean ? 0 : 1);
        if (!c.Clean) {
            auto* conflict = rtl::As<TConflictSentence>(group->Conflicts()->GetElement(0));
            EXPECT_TRUE(conflict->KeepExisting);
            conflict->KeepExisting = false;
            // For the first case Apply turns the merged translation into "Jawel", the imported
            // side.
            EXPECT_EQ(group->Apply()->Sentence(1)->Text, c.B);
        }
    }
}

// An empty quote, or a marker without its closing text, yields no sentence.
TEST(ImportLog, MarkersOfTheTranslatorsLog)
{
    struct Case {
        std::string Line;
        std::vector<std::string> Sentences;
    } cases[] = {
        {"12:00 Translation 'Open file' not found.", {"Open file"}},
        {"Sentence not translated: No such sentence 'Save' in translation database.", {"Save"}},
        {"Sentence not translated: No such sentence 'Close' in any of the translation databases supporting region nl_NL.",
         {"Close"}},
        // The end text is found last: a sentence holding it is cut there.
        {"Translation 'A' not found.' not found.", {"A' not found."}},
        {"Translation '' not found.", {}},
        {"Translation 'X", {}},
        {"' not found. Translation 'X", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogSentences(c.Line), c.Sentences) << c.Line;
    EXPECT_EQ(DecodeHtmlLine("<td>Translation &#39;Fish &amp; chips&#39; not found.</td>"),
              "<td>Translation 'Fish & chips' not found.</td>");
    // A lone backslash is doubled and a real line feed becomes \n, but an existing \n escape is
    // left alone: a\b, LF, c\n becomes a\\b\nc\n.
    EXPECT_EQ(EscapedSentence("a\\b\nc\\n"), "a\\\\b\\nc\\n");
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Yes is Ja, No is Nee with status Final, and Open has no translation.
        Model = std::make_unique<TTDBModel>(
            "", nullptr, FromCSV("en_US,nl_NL,Status\r\nYes,,Ja,\r\nNo,,Nee,Final\r\nOpen,,,\r\n"));
        Session = std::make_unique<TImportSession>(Model.get());
    }
    // The source is freed when this helper returns. An ASSERT failing here ends only the helper,
    // not the calling test.
    void ReadSource(const std::string& Csv)
    {
        rtl::Owned<TTDBEx> source(FromCSV(Csv));
        ASSERT_TRUE(Session->ReadTranslationDatabase(source.Get()));
    }
    std::unique_ptr<TTDBModel> Model;
    std::unique_ptr<TImportSession> Session;
};

TEST_F(ImportTest, ConflictsAreResolvedPairByPair)
{
    // Only Yes conflicts, Ja against Jawel. No takes the one status present (Final), Open's empty
    // translation is filled with Openen, and New is a new item.
    ReadSource("en_US,de_DE,nl_NL,Status\r\nYes,,Ja,,Jawel,\r\nNo,,Nein,,Nee,\r\nOpen,,Offen,,Openen,\r\nNew,,Neu,,Nieuw,\r\n");
    // Import regions are listed sorted, while the merged regions keep the model's order and append
    // de_DE at index 2.
    EXPECT_EQ(Session->ImportRegions()->ToString(), "de_DE, en_US, nl_NL");
    ASSERT_TRUE(Session->CheckForConflicts(false, false));
    EXPECT_EQ(Session->MergedRegions()->GetByIndex(2)->GetName(), "de_DE");
    const auto& records = Session->ConflictRecords();
    ASSERT_EQ(records.size(), 2u);
    // Record 0 is the database's row, labelled with region and base text. Record 1 is the imported
    // row, and with these flags it starts checked.
    EXPECT_EQ(records[0].GroupText, "[nl_NL] Yes");
    EXPECT_FALSE(records[0].Checked);
    EXPECT_EQ(records[1].Sentence, "Jawel");
    EXPECT_TRUE(records[1].Checked);
    // Checking one row of a conflict unchecks the other, so each conflict resolves to exactly one
    // side; here Yes keeps Ja.
    Session->SetRecordChecked(0, true);
    EXPECT_FALSE(records[1].Checked);
    Session->ImportSentences();
    // Items come out in name order. Yes gets the source's de_DE text Ja beside the kept nl_NL Ja.
    EXPECT_EQ(Texts(Model->Database()),
              "en_US,nl_NL,de_DE\nNew/|Nieuw/|Neu/\nNo/|Nee/Final|Nein/\nOpen/|Openen/|Offen/\nYes/|Ja/|Ja/");
    // Once everything read has been imported, nothing stays listed.
    EXPECT_EQ(Session->ReadSentences()->GetSize(), 0);
}

TEST_F(ImportTest, ImportedChoiceOnlyTranslationsAndPreferOriginal)
{
    ReadSource("en_US,nl_NL\r\nYes,Jawel\r\nNew,Nieuw\r\n");
    // With both flags set, the database's row starts checked, and New, which the model lacks, is
    // not added.
    ASSERT_TRUE(Session->CheckForConflicts(true, true));
    EXPECT_TRUE(Session->ConflictRecords()[0].Checked) << "the database's row starts checked";
    // Choosing record 1, the imported row, gives Yes the text Jawel.
    Session->SetRecordChecked(1, true);
    Session->ImportSentences();
    EXPECT_EQ(Texts(Model->Database()), "en_US,nl_NL\nNo/|Nee/Final\nOpen/|/\nYes/|Jawel/");
    EXPECT_EQ(Names(Session->ReadSentences()), "New") << "what was not imported stays listed";
}

TEST_F(ImportTest, ReadingAgainAndLeavingWithoutImportFreeEverything)
{
    ReadSource("en_US,nl_NL\r\nYes,Jawel\r\n");
    EXPECT_TRUE(Session->CheckForConflicts(false, false));
    // Back to the sentences, prune, and check again: built anew.
    Session->RemoveReadSentence("Yes");
    // With its only sentence removed there is nothing left to conflict, so the earlier groups are
    // rebuilt as none.
    EXPECT_FALSE(Session->CheckForConflicts(false, false));
    ReadSource("en_US,nl_NL\r\nYes,Jawel\r\n");
    EXPECT_TRUE(Session->CheckForConflicts(false, false));
    // Leaving without ImportSentences must leave the model exactly as SetUp built it.
    Session.reset();  // conflict groups and their merged items go with the session
    EXPECT_EQ(Texts(Model->Database()), "en_US,nl_NL\nNo/|Nee/Final\nOpen/|/\nYes/|Ja/");
}

TEST_F(ImportTest, SourceOfAnotherBaseRegionIsRefused)
{
    rtl::Owned<TTDBEx> source(FromCSV("nl_NL,en_US\r\nJa,Yes\r\n"));
    // The source's base region is nl_NL while the model's is en_US, so reading fails.
    EXPECT_FALSE(Session->ReadTranslationDatabase(source.Get()));
}

TEST_F(ImportTest, LogFileSentencesAreReadOnceAndEscaped)
{
    // Open file appears twice, once ending in CRLF and once in LF, but is read once. The backslash
    // is doubled into the escaped form.
    Session->ReadLogText("Translation 'Open file' not found.\r\nTranslation 'Open file' not found.\n"
                         "Translation 'C:\\data' not found.\nTranslation 'Yes' not found.\n");
    EXPECT_EQ(Names(Session->ReadSentences()), "C:\\\\data,Open file,Yes");
    // A new read replaces what was read before. This log is HTML, so its entities are decoded.
    Session->ReadLogText("<html><body>\n<tr><td>Translation &#39;Fish &amp; chips&#39; not found.</td></tr>\n");
    EXPECT_EQ(Names(Session->ReadSentences()), "Fish & chips");
    EXPECT_FALSE(Session->CheckForConflicts(false, false));
    Session->ImportSentences();
    EXPECT_NE(Model->ItemByName("Fish & chips"), nullptr);
    // The new item holds two sentences: the base text and an nl_NL slot.
    EXPECT_EQ(Model->ItemByName("Fish & chips")->Count(), 2);
}

TEST_F(ImportTest, LogSentencesAreStoredSoThatTheDatabaseSavesAndReadsBack)
{
    using namespace std::string_literals;
    Session->ReadLogText("Translation 'a\\b' not found.\nTranslation 'tab\there' not found.\n"
                         "Translation 'end\\' not found.\nTranslation 'line\\nbreak' not found.\n"
                         "Translation 'n\0ul' not found.\n"s);
    // A real tab becomes \t, a trailing backslash is doubled, and an existing \n escape stays as
    // it is.
    EXPECT_EQ(Names(Session->ReadSentences()), "a\\\\b,end\\\\,line\\nbreak,tab\\there")
        << "a text the database cannot store (NUL) is not read";
    Session->CheckForConflicts(false, false);
    Session->ImportSentences();
    std::string saved;
    // Saving to text and parsing it back must render the same, so every stored escape survives the
    // round trip.
    ASSERT_NO_THROW(saved = Model->Database()->SaveToText());
    rtl::Owned<TkelTranslationDB> back(rtl::New<TkelTranslationDB>("back.tdb", nullptr, saved));
    EXPECT_EQ(Texts(back.Get()), Texts(Model->Database()));
}

TEST_F(ImportTest, OnlyTheHtmlLogIsDecoded)
{
    struct Case {
        std::string Log;
        const char* Sentences;
    } cases[] = {
        // A plain log may quote HTML (rich-text captions) anywhere, also at its start.
        {"Log opened\nTranslation '<html><b>Bold</b></html>' not found.\nTranslation 'Fish &amp; chips' not found.\n"
         "Translation 'a<br>b' not found.\n",
         "<html><b>Bold</b></html>,Fish &amp; chips,a<br>b"},
        {"\xEF\xBB\xBF<!DOCTYPE html>\n<html lang=\"en\">\n<div><span class=\"text\">Translation &#39;a&lt;br&gt;b&#39; "
         "not found.</span></div>\n<div>Translation &#39;x<br>y&#39; not found.</div>\n",
         "a<br>b,x\\ny"},
    };
    for (const Case& c : cases) {
        Session->ReadLogText(c.Log);
        // Only the second log is decoded. In it the entity-encoded <br> stays text, while a
        // literal <br> becomes the \n escape.
        EXPECT_EQ(Names(Session->ReadSentences()), c.Sentences) << c.Log;
    }
}

TEST_F(ImportTest, DatabaseTextColumnsAreRead)
{
    // C is char(10), so "Yes" is padded but read back trimmed. Row 2's blank C and null B add
    // nothing. X is deselected, so "Off" is never read, and O, of OCTETS, adds nothing.
    TempFolder temp;
    {
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(temp / "s.fdb");
        create->SetCharSet("UTF8");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table A (ID integer, C char(10), V varchar(20) character set WIN1252, "
                              "B blob sub_type 1, X varchar(10))");
        create->ExecSQL("insert into A values (1, :c, :v, :b, :x)",
                        {db::Variant("Yes"), db::Variant("Caf\xC3\xA9"), db::Variant("Line\nbreak"), db::Variant("Off")});
        create->ExecSQL("insert into A values (2, :c, :v, :b, :x)",
                        {db::Variant("  "), db::Variant("a\\b"), db::Variant(), db::Variant("Off")});
        create->ExecuteDirect("create table O (B char(4) character set OCTETS)");
        create->ExecuteDirect("insert into O values ('Oct')");
        // A NUL character cannot be stored in a translation database.
        create->ExecSQL("insert into A values (3, null, :v, null, null)", {db::Variant(std::string("a\0b", 3))});
    }
    TDBConfSelection selection;
    selection.DatabaseName = temp / "s.fdb";
    selection.PrepareConnection();
    selection.Deselect("A", "X");
    int64_t steps = 0;
    // The first callback gets the total, and each step subtracts what it reports; ending at 0
    // means the steps add up to the total.
    Session->ReadDatabase(selection, nullptr, {[&](int64_t Max) { steps = Max; }, [&](int64_t S) { steps -= S; }});
    // V, of character set WIN1252, holds 8-bit text.
    EXPECT_EQ(Names(Session->ReadSentences()), "Caf\xE9,Line\\nbreak,Yes,a\\\\b");
    EXPECT_EQ(steps, 0);
    // Reading closes the selection's connection again.
    EXPECT_FALSE(selection.Database()->Connected());
}

TEST_F(ImportTest, DatabaseValuesAreReadAsTheirColumnHoldsThemAndMeetTheSentencesInAnyEncoding)
{
    // U (UTF8) and W (WIN1252) are converted by the engine; N, of character
    // set NONE, holds Windows-1252 bytes in row 1 and UTF-8 in row 2. Cafe
    // with an accent is in every column, a tea with an accent in W only.
    TempFolder temp;
    {
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(temp / "e.fdb");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table E (ID integer, U varchar(20) character set UTF8, "
                              "W varchar(20) character set WIN1252, N varchar(20) character set NONE)");
        create->ExecSQL("insert into E (ID, N) values (1, :n)", {db::Variant("Caf\xE9")});
        create->ExecSQL("insert into E (ID, N) values (2, :n)", {db::Variant("Caf\xC3\xA9")});
    }
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(temp / "e.fdb");
        c->SetCharSet("UTF8");
        // A UTF8 connection writes the cafe into U and W, and the tea into W of row 2.
        c->Open();
        c->ExecuteDirect("update E set U = 'Caf\xC3\xA9', W = 'Caf\xC3\xA9' where ID = 1");
        c->ExecuteDirect("update E set W = 'Th\xC3\xA9' where ID = 2");
    }
    struct Case {
        const char* File;  // how the translation database holds its texts
        const char* Csv;
        const char* Read;  // the sentences read, in set order
    };
    const Case cases[] = {
        // Without the sentence: the 8-bit and the UTF-8 text, each as read.
        {"neither", "en_US,nl_NL\r\nYes,Ja\r\n", "Caf\xC3\xA9,Caf\xE9,Th\xE9"},
        {"Windows-1252", "en_US,nl_NL\r\nCaf\xE9,Koffie\r\n", "Caf\xE9,Th\xE9"},
        {"UTF-8", "en_US,nl_NL\r\nCaf\xC3\xA9,Koffie\r\n", "Caf\xC3\xA9,Th\xE9"},
    };
    // Each case builds a fresh model and session over the same file. When the translation database
    // already holds the cafe in either encoding, every column's cafe meets that sentence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        TTDBModel model("", nullptr, FromCSV(c.Csv));
        TImportSession session(&model);
        TDBConfSelection selection;
        selection.DatabaseName = temp / "e.fdb";
        selection.PrepareConnection();
        session.ReadDatabase(selection, nullptr);
        EXPECT_EQ(Names(session.ReadSentences()), c.Read);
        session.CheckForConflicts(false, false);
        session.ImportSentences();
        // In the neither case there are four items: Yes plus the three read. Otherwise there are
        // two: the cafe and the tea.
        EXPECT_EQ(model.Sentences()->GetSize(), c.File == std::string("neither") ? 4 : 2)
            << "each cafe in the translation database once";
    }
}

// The first progress step throws an EFbError. The session passes table A to the handler, skips it
// and still reads B.
TEST_F(ImportTest, ATableSkippedOnAConversionFailureStillFillsTheProgress)
{
    TempFolder temp;
    {
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(temp / "c.fdb");
        create->SetCharSet("UTF8");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table A (P varchar(10), Q varchar(10))");
        create->ExecuteDirect("insert into A values ('One', 'Two')");
        create->ExecuteDirect("create table B (R varchar(10))");
        create->ExecuteDirect("insert into B values ('Three')");
    }
    TDBConfSelection selection;
    selection.DatabaseName = temp / "c.fdb";
    selection.PrepareConnection();
    // The first column read fails as a value that cannot be converted would.
    bool fail = true;
    int64_t steps = 0;
    std::vector<std::string> skipped;
    Session->ReadDatabase(
        selection, [&](const std::string& Table, const db::EFbError&) { skipped.push_back(Table); },
        {[&](int64_t Max) { steps = Max; },
         [&](int64_t S) {
             // std::exchange returns true once and clears fail, so only the first step throws.
             if (std::exchange(fail, false))
                 throw db::EFbError("Malformed string", 0, -303);
             steps -= S;
         }});
    EXPECT_EQ(skipped, std::vector<std::string>{"A"});
    EXPECT_NE(Names(Session->ReadSentences()).find("Three"), std::string::npos);
    // The failed step was never subtracted, yet steps still reaches 0, so the skipped table's
    // remaining steps are still reported.
    EXPECT_EQ(steps, 0);
}

namespace {

// The model has Yes translated as Ja and Open untranslated. CatalogueFixture provides scripted
// dialogs, and its TearDown checks that every expected message was shown.
class ImportWizardTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        Model = std::make_unique<TTDBModel>("", nullptr, FromCSV("en_US,nl_NL\r\nYes,Ja\r\nOpen,\r\n"));
        Wizard.SetModel(Model.get());
    }
    std::unique_ptr<TTDBModel> Model;
    TImportTranslationsWizard Wizard;
};

}  // namespace

TEST_F(ImportWizardTest, TranslationDatabaseWithAConflict)
{
    WriteTranslationDB(Temp / "s.tdb", {{"Yes", "Jawel"}, {"Open", "Openen"}, {"New", "Nieuw"}});
    EXPECT_EQ(Wizard.PageInfo().Title, "Select source");
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsTDB);
    EXPECT_FALSE(Wizard.PageInfo().NextEnabled);
    Wizard.TDBFile = Temp / "missing.tdb";
    // The missing file must raise this message code. The wizard stays on the page, and Back then
    // still shows it.
    Dialogs.Expect(100003);
    Wizard.Next();
    EXPECT_EQ(Wizard.Page(), TImportPage::tsTDB);
    Wizard.Back();
    EXPECT_EQ(Wizard.Page(), TImportPage::tsTDB) << "Back after a refused Next shows the page once more";
    Wizard.TDBFile = Temp / "s.tdb";
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsSentences);
    EXPECT_EQ(Wizard.Session()->ReadSentences()->GetSize(), 3);
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsConflicts);
    Wizard.Back();
    EXPECT_EQ(Wizard.Page(), TImportPage::tsSentences);
    Wizard.Session()->RemoveReadSentence("New");
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsConflicts);
    // Record 1, the imported row, gives Yes the text Jawel. Open is filled with Openen, and both
    // carry status Final because WriteTranslationDB writes translations with that status.
    Wizard.Session()->SetRecordChecked(1, true);
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsFinish);
    EXPECT_EQ(Wizard.PageInfo().NextCaption, "&Finish");
    EXPECT_EQ(Texts(Model->Database()), "en_US,nl_NL\nOpen/|Openen/Final\nYes/|Jawel/Final");
    // Next on the finish page ends the wizard, and Close then reports success.
    EXPECT_TRUE(Wizard.Next());
    EXPECT_TRUE(Wizard.Close());
}

TEST_F(ImportWizardTest, CsvChecksAndBaseRegion)
{
    WriteFile(Temp / "s.csv", "nl_NL,en_US\r\nJa,Yes\r\n");
    Wizard.Source = TImportSource::CSV;
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsCSV);
    Wizard.CSVFile = Temp / "s.csv";
    // An edit holding two characters is refused with 100121. A single comma passes, but the file's
    // base region nl_NL is refused with 100108.
    Wizard.Delimiter = TImportTranslationsWizard::CharOfEdit(",,");
    Dialogs.Expect(100121);
    Wizard.Next();
    Wizard.Delimiter = TImportTranslationsWizard::CharOfEdit(",");
    Dialogs.Expect(100108);
    Wizard.Next();
    EXPECT_EQ(Wizard.Page(), TImportPage::tsCSV);
    WriteFile(Temp / "s.csv", "en_US,nl_NL\r\nNew,Nieuw\r\n");
    // With OnlyTranslations set, New, which the model lacks, is not imported, so the wizard goes
    // straight to the no-conflicts page.
    Wizard.OnlyTranslations = true;
    Wizard.Next();
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsNoConflicts);
    Wizard.Next();
    EXPECT_EQ(Names(Wizard.Session()->ReadSentences()), "New") << "not imported, kept for collecting";
    EXPECT_EQ(Model->ItemByName("New"), nullptr);
}

TEST_F(ImportWizardTest, LogAndDatabaseSources)
{
    WriteFile(Temp / "v.log", "Translation 'Save' not found.\n");
    Wizard.Source = TImportSource::Log;
    Wizard.Next();
    Wizard.LogFile = Temp / "v.log";
    Wizard.Next();
    EXPECT_EQ(Names(Wizard.Session()->ReadSentences()), "Save");

    {
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(Temp / "d.fdb");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table T (A varchar(20))");
        create->ExecSQL("insert into T values (:a)", {db::Variant("Cancel")});
    }
    // SetModel again means Next starts once more from the source choice.
    Wizard.SetModel(Model.get());
    Wizard.Source = TImportSource::Database;
    Wizard.Next();
    Wizard.DatabaseFile = Temp / "d.fdb";
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsDBConf);
    EXPECT_EQ(Wizard.Selection().Tables().size(), 1u);
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsSentences);
    EXPECT_EQ(Names(Wizard.Session()->ReadSentences()), "Cancel");
    // Closing before the finish returns false and drops what was read.
    EXPECT_FALSE(Wizard.Close());
    EXPECT_EQ(Wizard.Session()->ReadSentences()->GetSize(), 0);

    // A file that is no database: a client error, back to the start with the log source.
    WriteFile(Temp / "bad.fdb", "not a database");
    Wizard.SetModel(Model.get());
    Wizard.Source = TImportSource::Database;
    Wizard.Next();
    Wizard.DatabaseFile = Temp / "bad.fdb";
    // A file the client cannot open raises 100302. The wizard goes back to source selection with
    // Source set to Log.
    Dialogs.Expect(100302);
    Wizard.Next();
    EXPECT_EQ(Wizard.Page(), TImportPage::tsSelectSource);
    EXPECT_EQ(Wizard.Source, TImportSource::Log);
}

TEST_F(ImportTest, UnimportedSentencesAreCollectedWithTheSourcesRegions)
{
    // A new database has en_US and nl_NL; the collected regions replace them
    // in the source's order, the base region included.
    struct Case {
        const char* Database;
        const char* Source;
        const char* Collected;
    } cases[] = {
        {"en_US,nl_NL\r\nYes,Ja\r\n", "en_US,de_DE,nl_NL\r\nYes,Ja,Jawel\r\nNew,Neu,Nieuw\r\n",
         "en_US,de_DE,nl_NL\nNew/|Neu/|Nieuw/"},
        {"fr_FR,nl_NL\r\nOui,Ja\r\n", "fr_FR\r\nNouveau\r\n", "fr_FR\nNouveau/"},
    };
    for (const Case& c : cases) {
        Model = std::make_unique<TTDBModel>("", nullptr, FromCSV(c.Database));
        Session = std::make_unique<TImportSession>(Model.get());
        ReadSource(c.Source);
        // New is not imported, so CollectUnimported puts it into a fresh model whose regions
        // become the source's. In the second case that leaves fr_FR only.
        Session->CheckForConflicts(true, false);
        Session->ImportSentences();
        TTDBModel collected("", nullptr);
        CollectUnimported(*Session, collected);
        EXPECT_EQ(Texts(collected.Database()), c.Collected) << c.Source;
    }
}

TEST_F(ImportWizardTest, FailureEndsBusyAndShowsThePageOfNextAgain)
{
    WriteTranslationDB(Temp / "s.tdb", {{"Yes", "Jawel"}});
    std::string calls;
    // SetBusy and SetIdle must pair around the step work even when a progress step throws.
    Wizard.SetBusy = [&](const std::string&) { calls += "busy,"; };
    Wizard.SetIdle = [&] { calls += "idle,"; };
    Wizard.Next();
    Wizard.TDBFile = Temp / "s.tdb";
    Wizard.Next();
    ASSERT_EQ(Wizard.Page(), TImportPage::tsSentences);
    Wizard.Progress.Step = [](int64_t) { throw std::runtime_error("stopped"); };
    calls.clear();
    EXPECT_THROW(Wizard.Next(), std::runtime_error);
    EXPECT_EQ(calls, "busy,idle,");
    // After the failure the page is unchanged, and clearing the throwing step lets the same Next
    // move on to the conflicts page.
    EXPECT_EQ(Wizard.Page(), TImportPage::tsSentences);
    Wizard.Progress.Step = nullptr;
    Wizard.Next();
    EXPECT_EQ(Wizard.Page(), TImportPage::tsConflicts);
}

