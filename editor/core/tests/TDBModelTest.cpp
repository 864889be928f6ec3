/*
 * Tests the translation database at three levels: splitting CSV text and reading or writing a
 * TTDBEx as CSV, the TTDBModel that edits a database for a document and notifies its views, and
 * the statistics view that follows the model. Texts flattens a database into one comparable
 * string, so most expectations are written as that string. The model fixture registers a
 * FakeDocument with a FakeView, wraps it in a TTDBModel and attaches a SpyView. Each model test
 * can then check the document's Modified flag and the notification log side by side.
 */
#include "TDBModel.h"

#include "CSVTable.h"
#include "EditorTestSupport.h"
#include "FakeDocuments.h"
#include "TDBStatistics.h"
#include "kelList.h"

#include <filesystem>

namespace {

// The first line is the region names joined by commas. Each sentences item then adds a line with
// one "Text/Status" per region, joined by '|'. An item Yes/Ja with empty statuses gives
// "\nYes/|Ja/". Items appear in the set's element order, which the CSV cases show sorted by base
// text ("No" before "Yes").
std::string Texts(TTDBEx* Db)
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

// "t.csv" is only the name given to the database; the text is parsed directly and no log is
// passed.
TTDBEx* FromCSV(const std::string& Text, char D = ',', char Q = '"')
{
    return TTDBEx::CreateFromCSVText("t.csv", nullptr, D, Q, Text);
}

// Records every notification as "Name(source,argument)".
class SpyView : public ITDBView {
public:
    std::vector<std::string> Log;
    void SentencesAdded(TTDBChangeSource S, TkelSentencesItem* I) override { Add("Added", S, I->GetName()); }
    void SentencesRemoving(TTDBChangeSource S, TkelSentencesItem* I) override { Add("Removing", S, I->GetName()); }
    void SentencesReplacing(TTDBChangeSource S, TkelSentencesItem* O, TkelSentencesItem* N) override
    {
        // Logs the old item's name and the new item's second sentence, so any item passed as N
        // here must have at least two sentences.
        Add("Replacing", S, O->GetName() + ">" + N->Sentence(1)->Text);
    }
    void RegionAdded(TTDBChangeSource S, TkelSupportedRegion* R) override { Add("RegionAdded", S, R->GetName()); }
    void RegionRemoving(TTDBChangeSource S, TkelSupportedRegion* R) override { Add("RegionRemoving", S, R->GetName()); }
    void BaseRegionChanged(TTDBChangeSource S, TkelSupportedRegion* R) override { Add("Base", S, R->GetName()); }
    void Saving(TTDBChangeSource S) override { Add("Saving", S, ""); }
    void Closing(TTDBChangeSource S) override { Add("Closing", S, ""); }
    void Reload(TTDBChangeSource S) override { Add("Reload", S, ""); }

private:
    void Add(const char* What, TTDBChangeSource S, const std::string& Arg)
    {
        // The source is printed as its integer value, so the expected log strings depend on the
        // numeric values of the TTDBChangeSource constants.
        Log.push_back(std::string(What) + "(" + std::to_string(S) + "," + Arg + ")");
    }
};

// Sentences are added in region order, so the first pair is the base text. The caller owns the
// item until a model accepts it; a refused item must be freed by the caller.
TkelSentencesItem* Item(std::initializer_list<std::pair<const char*, const char*>> Sentences)
{
    auto* item = rtl::New<TkelSentencesItem>();
    for (auto [text, status] : Sentences)
        item->Add(rtl::New<TkelSentenceItem>(text, status));
    return item;
}

}  // namespace

// ---------------------------------------------------------------- CSV

TEST(CSVTable, SplitLineFollowsTheQuotingRules)
{
    // The cases pin down the edge rules. Text after a closing quote joins the cell ("ab"cd gives
    // abcd), and a doubled quote is a literal quote. An unclosed quote takes the rest of the line.
    // An empty line gives no cells, while ",," gives three empty ones.
    struct Case {
        std::string Line;
        char D, Q;
        std::vector<std::string> Cells;
    } cases[] = {
        {"a,b", ',', '"', {"a", "b"}},
        {",,", ',', '"', {"", "", ""}},
        {"\"ab\"cd", ',', '"', {"abcd"}},
        {"\"a,b\",c", ',', '"', {"a,b", "c"}},
        {"\"a\"\"b\"", ',', '"', {"a\"b"}},
        {"\"\"", ',', '"', {""}},
        {"a,", ',', '"', {"a", ""}},
        {"'x;y';'it''s'", ';', '\'', {"x;y", "it's"}},
        {"\"open", ',', '"', {"open"}},
        {"", ',', '"', {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csv::SplitLine(c.Line, c.D, c.Q), c.Cells) << c.Line;
}

TEST(CSVTable, LinesEndAtCRLFCROrLF)
{
    EXPECT_EQ(csv::SplitLines("a\r\nb\rc\nd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
    // A final line break adds no empty line, but an empty line between two breaks is kept.
    EXPECT_EQ(csv::SplitLines("a\r\n"), (std::vector<std::string_view>{"a"}));
    EXPECT_EQ(csv::SplitLines("a\r\n\r\nb"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_TRUE(csv::SplitLines("").empty());
}

TEST(TDBExCSV, EmptyTableAndEmptyName)
{
    // Empty CSV text still yields the two default regions, while CreateFromCSV with an empty name
    // yields none. A new TTDBEx defaults to ',' and '"'.
    rtl::Owned<TTDBEx> empty(FromCSV(""));
    EXPECT_EQ(Texts(empty.Get()), "en_US,nl_NL");
    rtl::Owned<TTDBEx> unnamed(TTDBEx::CreateFromCSV("", nullptr, ',', '"'));
    EXPECT_EQ(Texts(unnamed.Get()), "");
    rtl::Owned<TTDBEx> fresh(rtl::New<TTDBEx>("", nullptr));
    EXPECT_EQ(Texts(fresh.Get()), "en_US,nl_NL");
    EXPECT_EQ(fresh->Delimiter, ',');
    EXPECT_EQ(fresh->QuoteChar, '"');
}

TEST(TDBExCSV, HeaderAndRows)
{
    struct Case {
        std::string Text;
        std::string Expected;
    } cases[] = {
        // Without status columns: one text per region, missing cells empty.
        {"en_US,nl_NL\r\nYes,Ja\r\nNo\r\n", "en_US,nl_NL\nNo/|/\nYes/|Ja/"},
        // "Status" anywhere switches the whole file to pairs.
        {"en_US,nl_NL,Status\r\nYes,Final,Ja\r\n", "en_US,nl_NL\nYes/Final|Ja/"},
        // The third character is not examined; cells are trimmed; extra cells ignored.
        {" en-US ; nl.NL\r\nA;B;C;D\r\n", "en_US,nl_NL\nA/|B/"},
        // Two rows with one base text: the first is kept.
        {"en_US,nl_NL\r\nYes,Ja\r\nYes,Jawel\r\n", "en_US,nl_NL\nYes/|Ja/"},
        // Empty lines are skipped; lone CR and LF end lines too.
        {"en_US,nl_NL\n\nYes,Ja\r\rNo,Nee", "en_US,nl_NL\nNo/|Nee/\nYes/|Ja/"},
        // A stray backslash is stored escaped; the escapes stay.
        {"en_US\r\na\\b\\n\\\\\r\n", "en_US\na\\\\b\\n\\\\/"},
    };
    for (const Case& c : cases) {
        // Each case is read with ';' as delimiter if its text contains one, otherwise ','.
        rtl::Owned<TTDBEx> db(FromCSV(c.Text, c.Text.find(';') != std::string::npos ? ';' : ','));
        EXPECT_EQ(Texts(db.Get()), c.Expected) << c.Text;
    }
}

TEST(TDBExCSV, RepeatedBaseTextIsReported)
{
    RecordingLog log;
    rtl::Owned<TTDBEx> db(TTDBEx::CreateFromCSVText("t.csv", &log, ',', '"', "en_US\r\nYes\r\nNo\r\nYes\r\n"));
    ASSERT_EQ(db->ReadWarnings().size(), 1u);
    EXPECT_NE(db->ReadWarnings()[0].find("Line 4"), std::string::npos);
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_NE(log.Lines[0].find("Warning"), std::string::npos) << log.Lines[0];
}

class TDBExCSVFaults : public CatalogueFixture {};

TEST_F(TDBExCSVFaults, BadHeadersFailWithTheirReason)
{
    RecordingLog log;
    struct Case {
        std::string Text;
        std::string Reason;
    } cases[] = {
        {"english,nl_NL\r\nYes,Ja\r\n", "must name regions"},
        {"en_US,en-US\r\nYes,Ja\r\n", "names region en_US twice"},
        {"Status\r\nYes\r\n", "must name regions"},
        {"en_US\r\nYe\0s\r\n", "NUL"},
    };
    // Taken by value so the NUL case can replace its text below.
    for (Case c : cases) {
        if (c.Reason == "NUL")
            c.Text = std::string("en_US\r\nYe\0s\r\n", 13);
        try {
            rtl::Owned<TTDBEx> db(TTDBEx::CreateFromCSVText("t.csv", &log, ',', '"', c.Text));
            ADD_FAILURE() << "read " << c.Text;
        } catch (const EkelI18nDBError& e) {
            const std::string what = e.what();
            // rfind with position 0 returning 0 checks that the message starts with this prefix.
            EXPECT_EQ(what.rfind("Error reading translation database from CSV file.", 0), 0u) << what;
            EXPECT_NE(what.find(c.Reason), std::string::npos) << what;
        }
    }
}

TEST(TDBExCSV, MissingFileRaisesTheOpenError)
{
    EXPECT_THROW(TTDBEx::CreateFromCSV("/nonexistent/x.csv", nullptr, ',', '"'), rtl::EFOpenError);
}

TEST(TDBExCSV, SaveWritesTheTableAndReadsBack)
{
    TempFolder temp;
    rtl::Owned<TTDBEx> db(rtl::New<TTDBEx>("", nullptr));
    db->Sentences()->Add(Item({{"Yes", "Final"}, {"Ja", ""}}));
    db->Sentences()->Add(Item({{"a,\"b\"", ""}, {"x;y", "To be checked"}}));
    // The written file quotes every cell, puts a Status column after each region, doubles quote
    // characters inside cells and ends each row with CRLF.
    db->SaveToCSV(temp / "a.csv", ',', '"');
    EXPECT_EQ(ReadFile(temp / "a.csv"),
              "\"en_US\",\"Status\",\"nl_NL\",\"Status\"\r\n"
              "\"Yes\",\"Final\",\"Ja\",\"\"\r\n"
              "\"a,\"\"b\"\"\",\"\",\"x;y\",\"To be checked\"\r\n");
    // Round trip with three delimiter/quote pairs, including tab and '|', must give back the same
    // regions, texts and statuses.
    for (auto [d, q] : {std::pair{',', '"'}, std::pair{';', '\''}, std::pair{'\t', '|'}}) {
        db->SaveToCSV(temp / "b.csv", d, q);
        rtl::Owned<TTDBEx> back(TTDBEx::CreateFromCSV(temp / "b.csv", nullptr, d, q));
        EXPECT_EQ(Texts(back.Get()), Texts(db.Get())) << d << q;
    }
    // A delimiter equal to the quote character is refused before any file is created.
    EXPECT_THROW(db->SaveToCSV(temp / "c.csv", ',', ','), EkelI18nDBError);
    EXPECT_FALSE(std::filesystem::exists(temp / "c.csv"));
}

TEST(TDBExCSV, SaveChoosesTheFormatByTheExactExtension)
{
    TempFolder temp;
    rtl::Owned<TTDBEx> db(rtl::New<TTDBEx>("", nullptr));
    db->Sentences()->Add(Item({{"Yes", ""}, {"Ja", ""}}));
    db->Delimiter = ';';
    // The lowercase ".csv" extension writes CSV with the database's own Delimiter. The uppercase
    // ".CSV" below is written in the other format, which starts with "[Header]".
    db->Save(temp / "a.csv");
    EXPECT_EQ(ReadFile(temp / "a.csv").substr(0, 9), "\"en_US\";\"");
    db->Save(temp / "a.CSV");
    EXPECT_EQ(ReadFile(temp / "a.CSV").substr(0, 8), "[Header]");
}

TEST(TDBExCSV, SavingKeepsTheOldFileAsBackup)
{
    TempFolder temp;
    rtl::Owned<TTDBEx> db(rtl::New<TTDBEx>("", nullptr));
    for (const char* name : {"a.tdb", "a.csv"}) {
        // Each format is checked: the existing file's content must end up in name + ".bak" while
        // the new content replaces the file.
        WriteFile(temp / name, "old");
        db->Save(temp / name);
        EXPECT_EQ(ReadFile(temp / name + std::string(".bak")), "old") << name;
        EXPECT_NE(ReadFile(temp / name), "old");
    }
    EXPECT_EQ(BackupFileName("a.tdb"), "a.tdb.bak");
}

TEST(TDBExCSV, AFailedBackupStopsTheSave)
{
    TempFolder temp;
    std::filesystem::create_directory(temp / "d");
    WriteFile(temp / "d/a.tdb", "old");
    // The backup's name is taken by a folder that cannot be replaced.
    std::filesystem::create_directory(temp / "d/a.tdb.bak");
    // The file inside makes the folder non-empty.
    WriteFile(temp / "d/a.tdb.bak/x", "");
    rtl::Owned<TTDBEx> db(rtl::New<TTDBEx>("", nullptr));
    EXPECT_THROW(db->Save(temp / "d/a.tdb"), EkelI18nDBError);
    // The save stops before writing, so the original file keeps its content.
    EXPECT_EQ(ReadFile(temp / "d/a.tdb"), "old");
}

TEST(TDBExCSV, CorrectSlashes)
{
    struct Case {
        std::string In, Out;
        bool Corrected;
    } cases[] = {
        {"plain", "plain", false}, {"a\\nb", "a\\nb", false}, {"a\\bc", "a\\\\bc", true},
        {"end\\", "end\\\\", true}, {"\\\\b", "\\\\b", false}, {"\\t\\r\\x", "\\t\\r\\\\x", true},
    };
    for (Case c : cases) {
        std::string text = c.In;
        EXPECT_EQ(CorrectSlashes(text), c.Corrected) << c.In;
        EXPECT_EQ(text, c.Out);
        EXPECT_TRUE(IsEscapedText(text));
    }
}

// ---------------------------------------------------------------- model

class TDBModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The document is registered first so the model can be created on it. Spy then receives
        // every notification in the order the tests trigger them.
        Document = View.Add(Controller, dkTranslationDatabase, "a.tdb");
        Model = std::make_unique<TTDBModel>("", Document);
        Model->AddView(&Spy);
    }
    FakeView View;
    TMainController Controller{View, {}};
    FakeDocument* Document = nullptr;
    std::unique_ptr<TTDBModel> Model;
    SpyView Spy;
};

TEST_F(TDBModelTest, EveryChangeMarksModifiedAndTellsTheViews)
{
    TkelSentencesItem* yes = Item({{"Yes", ""}, {"Ja", ""}});
    EXPECT_TRUE(Model->AddSentences(csGrid, yes));
    EXPECT_TRUE(Document->Modified);
    TkelSentencesItem* twin = Item({{"Yes", ""}, {"", ""}});
    // Same base text "Yes" as the stored item, so it is refused without a notification.
    EXPECT_FALSE(Model->AddSentences(csGrid, twin));  // refused, still the caller's
    rtl::Free(twin);
    TkelSentencesItem* ja = Item({{"Yes", ""}, {"Jawel", "Final"}});
    EXPECT_TRUE(Model->ReplaceSentences(csDocument, yes, ja));
    EXPECT_EQ(Model->Element(ja), ja);
    // The new region gets the next index, 2, and every existing item gains a third sentence
    // (ja->Count() becomes 3).
    TkelSupportedRegion* fr = Model->AddRegion(csAddLanguage, "fr", "FR");
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->Index, 2);
    EXPECT_EQ(ja->Count(), 3);
    // Adding the same region a second time returns nullptr and logs nothing.
    EXPECT_EQ(Model->AddRegion(csAddLanguage, "fr", "FR"), nullptr);
    Model->SetBaseRegion(csGrid, Model->FindRegion(fr));
    EXPECT_EQ(Model->SupportedRegions()->GetBaseRegion()->GetName(), "fr_FR");
    Model->SetBaseRegion(csGrid, rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("en_US")));
    // Removing nl_NL drops one sentence from each item and moves fr_FR down to index 1.
    Model->RemoveRegion(csRemoveLanguage, rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("nl_NL")));
    EXPECT_EQ(ja->Count(), 2);
    EXPECT_EQ(Model->SupportedRegions()->GetByName("fr_FR") ? rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("fr_FR"))->Index : -1, 1);
    EXPECT_THROW(Model->RemoveRegion(csGrid, Model->SupportedRegions()->GetBaseRegion()), EkelI18nDBError);
    Model->RemoveSentences(csGrid, ja);
    EXPECT_EQ(Model->Sentences()->GetSize(), 0);
    // Only accepted changes appear. The numbers are the sources used: csGrid 1, csDocument 0,
    // csAddLanguage 3, csRemoveLanguage 4. The refused add, the duplicate region and the throwing
    // removal left no entry.
    EXPECT_EQ(Spy.Log, (std::vector<std::string>{"Added(1,Yes)", "Replacing(0,Yes>Jawel)", "RegionAdded(3,fr_FR)",
                                                 "Base(1,fr_FR)", "Base(1,en_US)", "RegionRemoving(4,nl_NL)",
                                                 "Removing(1,Yes)"}));
}

TEST_F(TDBModelTest, SetBaseRegionRefusesDuplicatesAndChangesNothing)
{
    Model->AddSentences(csGrid, Item({{"Yes", ""}, {"Ja", ""}}));
    // Both items share the Dutch text "Ja", so making nl_NL the base region would give two items
    // the same base text.
    Model->AddSentences(csGrid, Item({{"Sure", ""}, {"Ja", ""}}));
    Document->Modified = false;
    auto* nl = rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("nl_NL"));
    EXPECT_THROW(Model->SetBaseRegion(csGrid, nl), EkelI18nDBError);
    EXPECT_EQ(nl->Index, 1);
    EXPECT_FALSE(Document->Modified);
}

TEST_F(TDBModelTest, SaveClearsModifiedOnlyWhenWritten)
{
    TempFolder temp;
    Model->AddSentences(csGrid, Item({{"Yes", ""}, {"Ja", ""}}));
    // Writing into a folder that does not exist throws, and the document stays modified.
    EXPECT_THROW(Model->Save(csDocument, temp / "missing/a.tdb"), rtl::Exception);
    EXPECT_TRUE(Document->Modified);
    Model->Save(csDocument, temp / "a.tdb");
    EXPECT_FALSE(Document->Modified);
    Model->MarkModified();
    // SaveToCSV also clears Modified, and the model keeps the delimiter and quote used for its
    // next saves.
    Model->SaveToCSV(csDocument, temp / "a.csv", ';', '\'');
    EXPECT_FALSE(Document->Modified);
    EXPECT_EQ(Model->Delimiter(), ';');
    EXPECT_EQ(Model->QuoteChar(), '\'');
    rtl::Owned<TTDBEx> back(rtl::New<TTDBEx>(temp / "a.tdb", nullptr));
    EXPECT_EQ(Texts(back.Get()), "en_US,nl_NL\nYes/|Ja/");
}

TEST_F(TDBModelTest, AViewHoldingAnItemKeepsItAliveAfterRemoval)
{
    // Equal but distinct: the set's element and the view's copy.
    TkelSentencesItem* stored = Item({{"Yes", ""}, {"Ja", ""}});
    Model->AddSentences(csGrid, stored);
    // The extra reference keeps the item alive after RemoveSentences releases the set's hold on
    // it. The matching release is needed so the item is freed.
    TObjectItemAddRef(stored);
    Model->RemoveSentences(csGrid, stored);
    EXPECT_EQ(stored->GetName(), "Yes");
    TObjectItemRelease(stored);
}

// ---------------------------------------------------------------- statistics

TEST(TDBStatistics, WordCount)
{
    struct Case {
        const char* Text;
        int32_t Words;
    } cases[] = {{"", 0}, {"a", 1}, {"a b", 2}, {"a  b", 2}, {"a ", 1}, {" a", 2}, {"a\tb", 1}, {"a \t b c", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(WordCount(c.Text), c.Words) << c.Text;
}

TEST_F(TDBModelTest, StatisticsFollowTheModel)
{
    TTDBStatistics statistics;
    // Registered as a view so it is told of changes, and given the model so it can count.
    Model->AddView(&statistics);
    statistics.SetModel(Model.get());
    EXPECT_EQ(statistics.PanelTexts(),
              (std::array<std::string, 6>{"Rows: 0", "Sentences: 0", "Words: 0", "Characters: 0", "Empty: 0", ""}));
    for (int i = 0; i < 10; ++i)
        Model->AddSentences(csGrid, Item({{("Open file " + std::to_string(i)).c_str(), ""}, {"", ""}}));
    Model->AddRegion(csAddLanguage, "fr", "FR");
    EXPECT_EQ(statistics.PanelTexts(), (std::array<std::string, 6>{"Rows: 10", "Sentences: 10", "Words: 30",
                                                                   "Characters: 110", "Empty: 20", "Changed"}));
    TempFolder temp;
    Model->Save(csDocument, temp / "s.tdb");
    // Saving clears "Changed" but keeps the counts.
    EXPECT_EQ(statistics.PanelTexts()[4], "Empty: 20");
    EXPECT_EQ(statistics.PanelTexts()[5], "");
    Model->RemoveRegion(csGrid, rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("nl_NL")));
    Model->RemoveSentences(csGrid, Model->ItemByName("Open file 0"));
    EXPECT_EQ(statistics.PanelTexts()[0], "Rows: 9");
    // Nine rows remain, and only their French sentences are empty.
    EXPECT_EQ(statistics.PanelTexts()[4], "Empty: 9");
    statistics.Reload(csDocument);
    // After Reload the words are recounted: 9 rows of 3 words give 27.
    EXPECT_EQ(statistics.PanelTexts()[2], "Words: 27");
    Model->RemoveView(&statistics);
}

TEST_F(TDBModelTest, ReplaceRefusesAnotherItemsBaseTextAndChangesNothing)
{
    TkelSentencesItem* yes = Item({{"Yes", ""}, {"Ja", ""}});
    Model->AddSentences(csGrid, yes);
    Model->AddSentences(csGrid, Item({{"No", ""}, {"Nee", ""}}));
    Spy.Log.clear();
    TkelSentencesItem* clash = Item({{"No", ""}, {"x", ""}});
    // The replacement's base text "No" belongs to another item. The call returns false, the caller
    // frees the item, "Yes" stays stored and no notification is sent.
    EXPECT_FALSE(Model->ReplaceSentences(csGrid, yes, clash));
    rtl::Free(clash);
    EXPECT_EQ(Model->ItemByName("Yes"), yes);
    EXPECT_TRUE(Spy.Log.empty());
}
