/*
 * Tests for translating a copy of a Firebird/InterBase database and for the wizard that drives it.
 * TranslateIBDBTest builds a source file with tables made for edge cases, and an in-memory
 * translation database of English/Dutch pairs. Its Translate helper copies the source, points a
 * TDBConfSelection at the copy and runs TranslateDatabaseTables, collecting failures and progress
 * steps. Column reads results back through its own connection. TranslateWizardTest instead steps
 * TTranslateIBDBWizard page by page against files on disk, and expects the dialogs it raises
 * through the fixture's Dialogs.
 */
#include "TranslateIBDB.h"

#include "DBConf.h"
#include "EditorTestSupport.h"
#include "Exceptions.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"

#include <ctime>  // ibase.h needs struct tm
#include <ibase.h>

#include <filesystem>

namespace {

// Builds a translation database whose regions are en_US then nl_NL. Each pair becomes one sentence
// item whose texts follow that region order: English first, Dutch second.
TkelTranslationDB* Tdb(const std::vector<std::pair<std::string, std::string>>& Sentences)
{
    auto* tdb = rtl::New<TkelTranslationDB>("", nullptr);
    tdb->SupportedRegions()->AddRegion("en", "US");
    tdb->SupportedRegions()->AddRegion("nl", "NL");
    for (const auto& [english, dutch] : Sentences) {
        auto* item = rtl::New<TkelSentencesItem>();
        item->Add(rtl::New<TkelSentenceItem>(english, ""));
        item->Add(rtl::New<TkelSentenceItem>(dutch, ""));
        tdb->Sentences()->Add(item);
    }
    return tdb;
}

// The rows of a query as text, read through a connection of CharSet (NONE
// gives the bytes as they are).
std::string Column(const std::string& File, const std::string& Sql, const char* CharSet = "UTF8")
{
    // Each call opens its own attachment, which rtl::Owned releases on return, so a read sees only
    // what another attachment has committed.
    rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
    c->SetDatabase(File);
    c->SetCharSet(CharSet);
    rtl::Owned<db::TFbQuery> q(rtl::New<db::TFbQuery>());
    q->SetConnection(c.Get());
    q->SetSQL(Sql);
    q->Open();
    std::string out;
    // Only the first field of each row is read, and rows are joined with "|"; for example, rows
    // "a", "b" and a null give "a|b|<null>".
    for (; !q->Eof(); q->Next())
        out += (out.empty() ? "" : "|") + (q->Fields()->Fields(0)->IsNull() ? "<null>" : q->Fields()->Fields(0)->AsString());
    return out;
}

// Fixture whose source file holds plain, 8-bit, too-short and partly switched-off text columns,
// each row set up for one rule of the translation.
class TranslateIBDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(Source);
        create->SetCharSet("UTF8");
        // The source is created fresh in the fixture's temporary folder for every test.
        create->CreateDatabase(3, 8192, false);
        // No primary keys anywhere: rows are found by their values.
        create->ExecuteDirect(
            "create table TEXTS (ID integer, C char(20), V varchar(40), B blob sub_type 1, BIN blob sub_type 0)");
        create->ExecuteDirect("create table WIN (ID integer, W varchar(20) character set WIN1252)");
        create->ExecuteDirect("create table SHORT (S varchar(3))");
        create->ExecuteDirect("create table OFF (A varchar(20), B varchar(20))");
        // Row 1 holds the same text in every column, including the binary blob. Row 2 holds a
        // trailing space and a backslash. Row 3 holds non-ASCII text and a real newline. Row 4 has
        // a null CHAR.
        const char* insertTexts = "insert into TEXTS values (:id, :c, :v, :b, :bin)";
        create->ExecSQL(insertTexts, {db::Variant(1), db::Variant("Open file"), db::Variant("Open file"),
                                      db::Variant("Open file"), db::Variant("Open file")});
        create->ExecSQL(insertTexts, {db::Variant(2), db::Variant("Yes"), db::Variant("Open file "),
                                      db::Variant("a\\b"), db::Variant()});
        create->ExecSQL(insertTexts, {db::Variant(3), db::Variant("Empty"), db::Variant("Caf\xC3\xA9"),
                                      db::Variant("Line\nbreak"), db::Variant()});
        create->ExecSQL(insertTexts, {db::Variant(4), db::Variant(), db::Variant("Open file"),
                                      db::Variant("unknown"), db::Variant()});
        create->ExecSQL("insert into WIN values (1, :w)", {db::Variant("Caf\xC3\xA9")});
        create->ExecSQL("insert into SHORT values (:s)", {db::Variant("No")});
        create->ExecSQL("insert into SHORT values (:s)", {db::Variant("Yes")});
        create->ExecSQL("insert into OFF values (:a, :b)", {db::Variant("Yes"), db::Variant("Yes")});
        // The C++ literal "a\\\\b" is the text a\\b, the escaped form of the a\b stored in row 2.
        // Likewise "Line\\nbreak" is the escaped form of the real line break in row 3.
        Translations.Reset(Tdb({{"Open file", "Bestand openen"},
                                {"Yes", "Jawel"},
                                {"No", "Nee"},
                                {"Empty", ""},
                                {"Caf\xC3\xA9", "Caf\xC3\xA9tje \xC3\xAB"},
                                {"a\\\\b", "x\\\\y"},
                                {"Line\\nbreak", "Regel\\nbreuk"}}));
    }

    // The copy that is translated; the source itself is only ever copied.
    std::string Destination() { return Temp / "copy.fdb"; }

    // Returns what TranslateDatabaseTables returns; the counts checked below show this is the
    // number of values replaced.
    int64_t Translate(TDBConfSelection& Selection)
    {
        // Overwriting is allowed, so one test can translate several times, each time from the
        // untranslated source.
        CopyDatabaseFile(Source, Destination(), true);
        Selection.DatabaseName = Destination();
        // The database name must be set before PrepareConnection, so the selection attaches to the
        // copy.
        Selection.PrepareConnection();
        // Region index 1 picks the Dutch texts as translations. Each engine failure is recorded as
        // "TABLE: message". The progress pair first sets Steps to the maximum and then counts it
        // down once per step.
        return TranslateDatabaseTables(
            Selection, Translations.Get(), 1,
            [this](const std::string& Table, const db::EFbError& E) { Failures.push_back(Table + ": " + E.Message()); },
            {[this](int32_t Max) { Steps = Max; }, [this] { --Steps; }});
    }

    // Temp must be declared before Source, because Source's initializer uses it.
    TempFolder Temp;
    std::string Source = Temp / "source.fdb";
    rtl::Owned<TkelTranslationDB> Translations;
    std::vector<std::string> Failures;
    // -1 means no progress maximum was announced yet; 0 at the end means every announced step was
    // taken.
    int32_t Steps = -1;
};

}  // namespace

// One run against the fixture checks every rule at once. SHORT fails because the 5-character
// "Jawel" cannot fit varchar(3), so its "No" row is rolled back too.
TEST_F(TranslateIBDBTest, TranslatesTheCopyAndSkipsTablesThatCannotTakeTheirTranslations)
{
    TDBConfSelection selection;
    // Only OFF.B is switched off; OFF.A holds the same value and is still translated.
    selection.Deselect("OFF", "B");
    Translate(selection);
    std::string copy = Destination();
    EXPECT_EQ(Column(copy, "select C from TEXTS order by ID"), "Bestand openen|Jawel|Empty|<null>")
        << "CHAR values are looked up without their padding; an empty translation leaves the value";
    EXPECT_EQ(Column(copy, "select V from TEXTS order by ID"), "Bestand openen|Open file |Caf\xC3\xA9tje \xC3\xAB|Bestand openen")
        << "trailing spaces of a VARCHAR are part of the text";
    EXPECT_EQ(Column(copy, "select B from TEXTS order by ID"), "Bestand openen|x\\y|Regel\nbreuk|unknown")
        << "texts are looked up escaped and written unescaped";
    EXPECT_EQ(Column(copy, "select BIN from TEXTS order by ID"), "Open file|<null>|<null>|<null>") << "binary blobs stay";
    EXPECT_EQ(Column(copy, "select W from WIN"), "Caf\xC3\xA9tje \xC3\xAB") << "an 8-bit column takes the converted text";
    EXPECT_EQ(Column(copy, "select S from SHORT"), "No|Yes") << "a table that cannot take a translation stays whole";
    EXPECT_EQ(Column(copy, "select A || '/' || B from OFF"), "Jawel/Yes") << "a switched-off column stays";
    // Exactly one table fails, and the run goes on past it.
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0].substr(0, 7), "SHORT: ");
    // Every announced progress step was counted down.
    EXPECT_EQ(Steps, 0);
    // The source is never written.
    EXPECT_EQ(Column(Source, "select V from TEXTS order by ID"), "Open file|Open file |Caf\xC3\xA9|Open file");
    // The selection's connection is closed once the run ends.
    EXPECT_FALSE(selection.Database()->Connected());
}

TEST_F(TranslateIBDBTest, EveryTableIsCommittedForAnotherProcessToSee)
{
    TDBConfSelection selection;
    // Column reads through a separate attachment; "2" means rows 1 and 4 of V were committed as
    // translated.
    Translate(selection);
    // A fresh connection (another attachment) sees the translations.
    EXPECT_EQ(Column(Destination(), "select count(*) from TEXTS where V = 'Bestand openen'"), "2");
}

// CopyDatabaseFile throws EFCreateError when the destination resolves to the source, even through
// a symlink. It also throws when the destination exists and overwriting is not allowed, which
// leaves that file untouched, and when the source is missing.
TEST_F(TranslateIBDBTest, CopyRefusesTheSourceAndAnExistingDestination)
{
    EXPECT_THROW(CopyDatabaseFile(Source, Source, true), rtl::EFCreateError);
    std::filesystem::create_symlink(Source, Temp / "link.fdb");
    EXPECT_THROW(CopyDatabaseFile(Source, Temp / "link.fdb", true), rtl::EFCreateError);
    WriteFile(Destination(), "old");
    EXPECT_THROW(CopyDatabaseFile(Source, Destination(), false), rtl::EFCreateError);
    EXPECT_EQ(ReadFile(Destination()), "old");
    // With overwriting allowed, the old destination is replaced byte for byte by the source.
    CopyDatabaseFile(Source, Destination(), true);
    EXPECT_EQ(ReadFile(Destination()), ReadFile(Source));
    EXPECT_THROW(CopyDatabaseFile(Temp / "missing.fdb", Temp / "x.fdb", true), rtl::EFCreateError);
    // A name with no extension, or with an empty one, gets ".gdb"; an existing extension is kept.
    EXPECT_EQ(DestinationFileName("/a/b"), "/a/b.gdb");
    EXPECT_EQ(DestinationFileName("/a/b."), "/a/b.gdb");
    EXPECT_EQ(DestinationFileName("/a/b.fdb"), "/a/b.fdb");
}

namespace {

// Wizard fixture: T holds a varchar(3) column that "Yes" fits but "Jawel" does not, U holds a
// column that takes it, and t.tdb maps "Yes" to "Jawel".
class TranslateWizardTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        rtl::Owned<db::TFbConnection> create(rtl::New<db::TFbConnection>());
        create->SetDatabase(Temp / "source.fdb");
        create->CreateDatabase(3, 8192, false);
        create->ExecuteDirect("create table T (A varchar(20), B varchar(3))");
        create->ExecuteDirect("create table U (A varchar(20))");
        create->ExecSQL("insert into T values (:a, :b)", {db::Variant("Yes"), db::Variant("Yes")});
        create->ExecSQL("insert into U values (:a)", {db::Variant("Yes")});
        WriteTranslationDB(Temp / "t.tdb", {{"Yes", "Jawel"}});
    }
};

}  // namespace

// Page order as walked here: the first page, then source, destination, translation file, language,
// table selection, overview.
TEST_F(TranslateWizardTest, WalksThePagesAndTranslates)
{
    TTranslateIBDBWizard wizard;
    std::vector<std::string> busy;
    wizard.SetBusy = [&](const std::string& Text) { busy.push_back(Text); };
    wizard.Prepare(Temp / "t.tdb");
    EXPECT_EQ(wizard.PageInfo().Title, "Translate InterBase database");
    // Next returns true only when it closes the wizard.
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsSelectSource);
    EXPECT_FALSE(wizard.PageInfo().NextEnabled);
    // A missing source keeps the wizard on the source page and raises the expected dialog.
    wizard.SourceFile = Temp / "missing.fdb";
    Dialogs.Expect(100003);
    wizard.Next();
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsSelectSource);
    wizard.SourceFile = Temp / "source.fdb";
    wizard.Next();
    // With no extension given, the destination gets ".gdb" when leaving the page.
    wizard.DestinationFile = Temp / "copy";
    wizard.Next();
    EXPECT_EQ(wizard.DestinationFile, Temp / "copy.gdb");
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsSelectTDB);
    wizard.Next();
    ASSERT_EQ(wizard.Page(), TTranslatePage::tsSelectLanguage);
    EXPECT_EQ(wizard.Languages(), (std::vector<std::string>{"en_US", "nl_NL"}));
    // The second region (nl_NL) is preselected.
    EXPECT_EQ(wizard.LanguageIndex, 1);
    wizard.Next();
    ASSERT_EQ(wizard.Page(), TTranslatePage::tsDBConf);
    ASSERT_EQ(wizard.Selection().Tables().size(), 2u);
    // Node 1 is the second table, U.
    wizard.Selection().ToggleNode(1);  // U switched off
    Dialogs.Expect(100303);            // "Jawel" does not fit T.B
    // T fails, so the wizard still reaches the overview, with T rolled back and U never touched.
    wizard.Next();
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsOverview);
    EXPECT_EQ(Column(Temp / "copy.gdb", "select A from T"), "Yes") << "the table was skipped whole";
    EXPECT_EQ(Column(Temp / "copy.gdb", "select A from U"), "Yes");
    EXPECT_EQ(busy.back(), "Translating InterBase database...");
    // Back and forth without another file keeps the regions; the tables are
    // read from the source anew (the selection starts over).
    wizard.Back();
    // Three Backs from the overview lead through table selection and language back to the
    // translation-file page.
    wizard.Back();
    wizard.Back();
    wizard.Next();
    EXPECT_EQ(wizard.LanguageIndex, 1);
    wizard.Next();
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsDBConf);
    EXPECT_FALSE(wizard.Selection().IsDeselected("U", "A"));
    wizard.Selection().ToggleNode(0);  // T switched off
    // copy.gdb exists from the first run, so overwriting now needs this consent.
    wizard.ConfirmOverwrite = [](const std::string&) { return true; };
    wizard.Next();
    EXPECT_EQ(Column(Temp / "copy.gdb", "select A from U"), "Jawel");
    // On the overview page, Next finishes the wizard.
    EXPECT_TRUE(wizard.Next()) << "OK closes the wizard";
}

// Covers a destination equal to the source, then a translation file with only one region.
TEST_F(TranslateWizardTest, ExistingDestinationIsKeptWithoutConsentAndOneRegionStops)
{
    TTranslateIBDBWizard wizard;
    wizard.Prepare(Temp / "t.tdb");
    wizard.SourceFile = Temp / "source.fdb";
    // The check happens only when the translation starts, so the walk still reaches the table
    // page.
    wizard.DestinationFile = Temp / "source.fdb";
    wizard.Next();
    wizard.Next();
    wizard.Next();
    wizard.Next();
    wizard.Next();
    ASSERT_EQ(wizard.Page(), TTranslatePage::tsDBConf);
    Dialogs.Expect(0);
    // The refusal sends the wizard back to the destination page.
    wizard.Next();
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsSelectDestination) << "the source is never the destination";

    // A translation file with just en_US leaves no other region to translate into.
    rtl::Owned<TkelTranslationDB> single(rtl::New<TkelTranslationDB>("", nullptr));
    single->SupportedRegions()->AddRegion("en", "US");
    single->Save(Temp / "single.tdb");
    wizard.DestinationFile = Temp / "other.fdb";
    wizard.Next();
    wizard.SetTDBFile(Temp / "single.tdb");
    wizard.Next();
    ASSERT_EQ(wizard.Page(), TTranslatePage::tsSelectLanguage);
    // No language is preselected, and Next stays disabled and does nothing.
    EXPECT_EQ(wizard.LanguageIndex, -1);
    EXPECT_FALSE(wizard.PageInfo().NextEnabled);
    wizard.Next();
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsSelectLanguage);
}

// Checks that values are not translated twice in one run. D becomes E, but the row that held E
// becomes F, not E again; F has no sentence and stays.
TEST_F(TranslateIBDBTest, EachValueIsTranslatedOnceWhenTranslationsAreOtherValues)
{
    // D becomes E and E becomes F; A, B and C are translated round in a
    // circle. Every row takes the translation of the value it had.
    const char* values[] = {"A", "B", "C", "D", "E", "F"};
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(Source);
        c->SetCharSet("UTF8");
        c->Open();
        c->ExecuteDirect("create table CHAIN (ID integer, V varchar(20), C char(10))");
        for (int i = 0; i < 6; ++i)
            c->ExecSQL("insert into CHAIN values (:i, :v, :c)",
                       {db::Variant(i), db::Variant(values[i]), db::Variant(values[i])});
    }
    // These five pairs replace the fixture's sentences, so no fixture table matches anything.
    Translations.Reset(Tdb({{"A", "B"}, {"B", "C"}, {"C", "A"}, {"D", "E"}, {"E", "F"}}));
    TDBConfSelection selection;
    // A to E are replaced in both V and C, once per column: 5 × 2 = 10.
    EXPECT_EQ(Translate(selection), 10);
    EXPECT_EQ(Column(Destination(), "select V from CHAIN order by ID"), "B|C|A|E|F|F");
    EXPECT_EQ(Column(Destination(), "select C from CHAIN order by ID"), "B|C|A|E|F|F");
}

// OCTETS columns are skipped, whatever their bytes match.
TEST_F(TranslateIBDBTest, BinaryCharacterColumnsStay)
{
    // Character set OCTETS holds bytes (keys, hashes), not text.
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(Source);
        c->SetCharSet("UTF8");
        c->Open();
        c->ExecuteDirect("create table OCT (C char(8) character set OCTETS, V varchar(8) character set OCTETS)");
        c->ExecuteDirect("insert into OCT values ('Yes', 'Yes')");
    }
    TDBConfSelection selection;
    Translate(selection);
    EXPECT_EQ(Column(Destination(), "select V from OCT"), "Yes");
    // The CHAR(8) reads back as "Yes" plus five zero bytes of padding; the length argument keeps
    // the embedded zeros in the expected string.
    EXPECT_EQ(Column(Destination(), "select C from OCT"), std::string("Yes\0\0\0\0\0", 8));
}

// Each of V, B and C must give "Jawel" for row 1 and keep "yes" in row 2.
TEST_F(TranslateIBDBTest, ValuesAreMatchedExactlyInColumnsThatIgnoreCase)
{
    // "yes" is no sentence of the translation database: it stays, whatever
    // the column's collation says about "Yes".
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(Source);
        c->SetCharSet("UTF8");
        c->Open();
        c->ExecuteDirect("create table CI (ID integer, V varchar(20) collate UNICODE_CI, "
                         "B blob sub_type 1 collate UNICODE_CI, C char(10) collate UNICODE_CI_AI)");
        c->ExecuteDirect("insert into CI values (1, 'Yes', 'Yes', 'Yes')");
        c->ExecuteDirect("insert into CI values (2, 'yes', 'yes', 'yes')");
    }
    TDBConfSelection selection;
    Translate(selection);
    for (const char* column : {"V", "B", "C"})
        EXPECT_EQ(Column(Destination(), std::string("select ") + column + " from CI order by ID"), "Jawel|yes")
            << column;
}

// Each case translates a fresh copy of the same source with its own translation database.
TEST_F(TranslateIBDBTest, TextsAreComparedInOneEncodingWhateverTheFileAndTheColumn)
{
    // U and W are converted by the engine (the connection speaks UTF-8); N,
    // of character set NONE, holds bytes: Windows-1252 in row 1, ASCII in
    // row 2, UTF-8 in row 3.
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(Source);
        c->Open();
        c->ExecuteDirect("create table ENC (ID integer, U varchar(20) character set UTF8, "
                         "W varchar(20) character set WIN1252, N varchar(20) character set NONE)");
        c->ExecSQL("insert into ENC (ID, N) values (1, :n)", {db::Variant("Caf\xE9")});
        c->ExecSQL("insert into ENC (ID, N) values (2, :n)", {db::Variant("Coffee")});
        c->ExecSQL("insert into ENC (ID, N) values (3, :n)", {db::Variant("Caf\xC3\xA9")});
    }
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(Source);
        c->SetCharSet("UTF8");
        c->Open();
        c->ExecuteDirect("update ENC set U = 'Caf\xC3\xA9', W = 'Caf\xC3\xA9' where ID = 1");
    }
    struct Case {
        const char* File;  // how the translation database holds its texts
        std::vector<std::pair<std::string, std::string>> Sentences;
        const char* AsciiRow;  // N of row 2: the translation as the file holds it
    };
    // Both files must give the same UTF8 and WIN1252 results. Only row 2 of N, whose value is
    // plain ASCII, differs, taking the translation in the file's own encoding.
    const Case cases[] = {
        {"Windows-1252", {{"Caf\xE9", "Caf\xE9tje"}, {"Coffee", "Koffie \xE9\xE9n"}}, "Koffie \xE9\xE9n"},
        {"UTF-8", {{"Caf\xC3\xA9", "Caf\xC3\xA9tje"}, {"Coffee", "Koffie \xC3\xA9\xC3\xA9n"}}, "Koffie \xC3\xA9\xC3\xA9n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // Reset replaces the previous case's translation database before the copy is made again.
        Translations.Reset(Tdb(c.Sentences));
        TDBConfSelection selection;
        Translate(selection);
        EXPECT_EQ(Column(Destination(), "select U from ENC where ID = 1"), "Caf\xC3\xA9tje");
        EXPECT_EQ(Column(Destination(), "select W from ENC where ID = 1"), "Caf\xC3\xA9tje");
        // Reading with character set NONE returns N's bytes unconverted, so the encoding of each
        // row can be compared directly.
        EXPECT_EQ(Column(Destination(), "select N from ENC order by ID", "NONE"),
                  std::string("Caf\xE9tje|") + c.AsciiRow + "|Caf\xC3\xA9tje")
            << "a column of character set NONE takes the encoding its value was in";
    }
}

// 500 rows cycle through v0..v49; each vN translates to vN+1.
TEST_F(TranslateIBDBTest, EveryRecordIsVisitedOnceWithAllItsColumns)
{
    // Many records, some values in several columns of one record, chains of
    // translations and a table without key: each value is replaced exactly
    // once, by the translation of the value it had.
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(Source);
        c->SetCharSet("UTF8");
        c->Open();
        c->ExecuteDirect("create table MANY (ID integer, A varchar(10), B char(10), C blob sub_type 1)");
        c->StartTransaction();
        for (int i = 0; i < 500; ++i) {
            std::string v = "v" + std::to_string(i % 50);
            c->ExecSQL("insert into MANY values (:i, :a, :b, :c)",
                       {db::Variant(i), db::Variant(v), db::Variant(i % 2 ? "x" : v), db::Variant(v)});
        }
        c->Commit();
    }
    std::vector<std::pair<std::string, std::string>> sentences;
    for (int i = 0; i < 50; ++i)
        sentences.emplace_back("v" + std::to_string(i), "v" + std::to_string(i + 1));
    Translations.Reset(Tdb(sentences));
    TDBConfSelection selection;
    // A and C match in all 500 rows, B only in the 250 even rows; odd rows hold "x", which has no
    // sentence.
    EXPECT_EQ(Translate(selection), 500 + 250 + 500);
    // Each row must hold exactly the successor of its original value: vN became vN+1, never vN+2.
    EXPECT_EQ(Column(Destination(), "select count(*) from MANY where A = 'v' || (mod(ID, 50) + 1) and "
                                    "C = A and (mod(ID, 2) = 1 and B = 'x' or mod(ID, 2) = 0 and B = A)"),
              "500");
}

namespace {

// Makes File a database of SQL dialect 1 (as gfix -sql_dialect 1 does).
void SetDialectOne(const std::string& File)
{
    // The parameter block is a version byte followed by tag/length/value entries: the user name,
    // then the dialect setting. Attaching with it is what changes the file.
    std::string dpb{static_cast<char>(isc_dpb_version1), static_cast<char>(isc_dpb_user_name), 6};
    dpb += "SYSDBA";
    dpb += {static_cast<char>(isc_dpb_set_db_sql_dialect), 4, 1, 0, 0, 0};
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    // ASSERT_EQ in a void helper ends only this helper on failure, not the calling test.
    ASSERT_EQ(isc_attach_database(status, 0, File.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data()), 0);
    isc_detach_database(status, &handle);
}

}  // namespace

// A_FIRST is expected to be translated and committed before "Odd Name", and T and U are expected
// to be left untouched after it, as the checks below show.
TEST_F(TranslateWizardTest, AFailureOtherThanTheEngineKeepsTheWizardUsable)
{
    // In SQL dialect 1 a table named "Odd Name" cannot be written: the
    // translation stops there, what was translated before it stays, and
    // the wizard is idle on the page it was started from.
    {
        rtl::Owned<db::TFbConnection> c(rtl::New<db::TFbConnection>());
        c->SetDatabase(Temp / "source.fdb");
        c->Open();
        c->ExecuteDirect("create table \"Odd Name\" (A varchar(20))");
        c->ExecuteDirect("insert into \"Odd Name\" values ('Yes')");
        c->ExecuteDirect("create table A_FIRST (A varchar(20))");
        c->ExecuteDirect("insert into A_FIRST values ('Yes')");
    }
    // The dialect is changed after the tables are created, while no other attachment is open.
    SetDialectOne(Temp / "source.fdb");
    TTranslateIBDBWizard wizard;
    int busy = 0;
    // Each SetBusy must be matched by a SetIdle, so the counter returns to 0.
    wizard.SetBusy = [&](const std::string&) { ++busy; };
    wizard.SetIdle = [&] { --busy; };
    wizard.Prepare(Temp / "t.tdb");
    wizard.SourceFile = Temp / "source.fdb";
    wizard.DestinationFile = Temp / "copy.fdb";
    // Five Nexts lead from the first page to the table page.
    for (int i = 0; i < 5; ++i)
        wizard.Next();
    ASSERT_EQ(wizard.Page(), TTranslatePage::tsDBConf);
    Dialogs.Expect(0);  // the name that cannot be written
    EXPECT_NO_THROW(wizard.Next());
    // The failure is reported without throwing out of Next, and the busy state is undone.
    EXPECT_EQ(busy, 0) << "the program is idle";
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsDBConf);
    const TWizardPageInfo info = wizard.PageInfo();
    EXPECT_TRUE(info.BackEnabled && info.NextEnabled && info.CancelEnabled);
    // Commits are made table by table, so work finished before the failure survives it.
    EXPECT_EQ(Column(Temp / "copy.fdb", "select A from A_FIRST"), "Jawel") << "a table before it was committed";
    EXPECT_EQ(Column(Temp / "copy.fdb", "select A from U"), "Yes") << "tables after it are not translated";
    wizard.Back();
    EXPECT_EQ(wizard.Page(), TTranslatePage::tsSelectLanguage);
}
