/*
 * Tests the main controller: opening files by extension with fallbacks to the other readers, the
 * recent-files list, numbering of new documents, closing all documents with the save questions,
 * the rules that enable each action from the state, the action table, handing a translation
 * database to the translate wizard and the busy state. The openers are stubs that record calls, so
 * each case checks the order of readers tried.
 */
#include "EdMainController.h"

#include "ClassBuilder.h"

#include "EditorTestSupport.h"
#include "Exceptions.h"
#include "FakeDocuments.h"

#include <map>

namespace {

// Thrown by the recording openers when a file is not of their kind, which makes the controller try
// the next reader.
RTL_DECLARE_EXCEPTION(ENotMyKind, rtl::Exception)

class MainControllerTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        FillSharedTexts();
        // The global log is set so the openers can see whether the controller handed them a log.
        GLog = Log.Get();
    }
    void TearDown() override
    {
        // Cleared before the fixture goes away so the global does not outlive the log it points
        // to.
        GLog = nullptr;
        CatalogueFixture::TearDown();
    }

    // Kinds whose openers record their calls; Accepts says which kinds read
    // which file names, CancelCSV cancels the CSV options.
    TDocumentKinds RecordingKinds()
    {
        TDocumentKinds kinds;
        auto opener = [this](const std::string& Kind, TDocumentKind DocumentKind) {
            // Each call is recorded as the kind, with "+log" when a log was passed. A cancelled
            // CSV answers null before the kind check; a file not mapped in Accepts maps to "" and
            // so is refused by every kind.
            return [this, Kind, DocumentKind](const std::string& FileName, TkelLog* Log) -> TDocumentController* {
                Calls.push_back(Kind + (Log ? "+log" : ""));
                if (Kind == "csv" && CancelCSV)
                    return nullptr;
                if (Accepts[FileName] != Kind)
                    throw ENotMyKind("not a " + Kind);
                FakeDocument* document = View.Add(*Controller, DocumentKind, "new");
                document->Init(FileName);
                return document;
            };
        };
        kinds.OpenCSV = opener("csv", dkTranslationDatabase);
        kinds.OpenTDB = opener("tdb", dkTranslationDatabase);
        kinds.OpenRDB = opener("rdb", dkRegionDatabase);
        // New documents are only added to the view under the caption the controller chose.
        kinds.NewTDB = [this](const std::string& Caption) { return View.Add(*Controller, dkTranslationDatabase, Caption); };
        kinds.NewRDB = [this](const std::string& Caption) { return View.Add(*Controller, dkRegionDatabase, Caption); };
        return kinds;
    }
    // Each case gets a fresh controller, while View, Calls and Accepts persist and are reset by
    // hand where needed.
    void Make(TDocumentKinds Kinds) { Controller = std::make_unique<TMainController>(View, std::move(Kinds)); }
    std::string File(const std::string& Name)
    {
        // The file gets one byte so the controller's existence check passes.
        std::string file = Temp / Name;
        WriteFile(file, "x");
        return file;
    }

    rtl::Owned<RecordingLog> Log{rtl::New<RecordingLog>()};
    FakeView View;
    std::unique_ptr<TMainController> Controller;
    std::vector<std::string> Calls;
    std::map<std::string, std::string> Accepts;
    bool CancelCSV = false;
};

TEST_F(MainControllerTest, OpenDispatchesByExtensionWithSilentFallbacks)
{
    struct Case {
        const char* Name;
        const char* ReadAs;  // the kind that reads it; "" for none
        bool Cancel;
        std::vector<std::string> Calls;
        int32_t Message;  // 0 for none
    };
    // The reader for the extension is tried first, with the log; after it fails the others follow
    // without one, so "bad.rdb" falls back to tdb. An upper-case ".CSV" or an unknown extension is
    // not read as CSV and starts with tdb. A cancelled CSV stops with no fallback and no message;
    // 100000 comes only when every reader refused.
    const Case cases[] = {
        {"x.tdb", "tdb", false, {"tdb+log"}, 0},
        {"x.rdb", "rdb", false, {"rdb+log"}, 0},
        {"x.csv", "csv", false, {"csv+log"}, 0},
        {"y.csv", "", false, {"csv+log", "tdb", "rdb"}, 100000},
        {"z.csv", "", true, {"csv+log"}, 0},
        {"x.CSV", "rdb", false, {"tdb", "rdb"}, 0},
        {"notes.txt", "tdb", false, {"tdb"}, 0},
        {"bad.tdb", "", false, {"tdb+log", "rdb"}, 100000},
        {"bad.rdb", "tdb", false, {"rdb+log", "tdb"}, 0},
    };
    for (const Case& c : cases) {
        Make(RecordingKinds());
        Calls.clear();
        CancelCSV = c.Cancel;
        std::string file = File(c.Name);
        Accepts[file] = c.ReadAs;
        // Put on the recent files first: a file that opens leaves the list, while one that fails
        // or is cancelled stays.
        Controller->AddRecentFile(file);
        if (c.Message)
            Dialogs.Expect(c.Message);
        Controller->OpenFile(file);
        EXPECT_EQ(Calls, c.Calls) << c.Name;
        bool opened = *c.ReadAs && !c.Cancel;
        EXPECT_EQ(Controller->RecentFiles().Items().empty(), opened) << c.Name;
        if (opened) {
            EXPECT_EQ(View.Documents().back()->Caption(), file);
        }
        // Whatever the outcome, the busy state ends with idle.
        EXPECT_EQ(View.BusyLog.back(), "idle:");
        EXPECT_TRUE(Dialogs.Done()) << c.Name << Dialogs.Report();
    }
}

TEST_F(MainControllerTest, MissingFileIsReportedAndLeavesTheRecentFiles)
{
    Make(RecordingKinds());
    Controller->AddRecentFile("/no/such.tdb");
    // A missing file is reported and removed from the recent files before any reader or busy state
    // is involved.
    Dialogs.Expect(100003);
    Controller->OpenFile("/no/such.tdb");
    EXPECT_EQ(Dialogs.Requests().at(0).Text,
              "Unable to open file '/no/such.tdb'. Check whether the file exists at the specifed location.");
    EXPECT_TRUE(Controller->RecentFiles().Items().empty());
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(View.BusyLog.empty());
}

TEST_F(MainControllerTest, AnOpenFileIsOnlyShownAgain)
{
    Make(RecordingKinds());
    std::string file = File("a.tdb");
    Accepts[file] = "tdb";
    Controller->OpenFile(file);
    Controller->AddRecentFile(file);
    // A file already open is only shown again: no second reader call, and it stays on the recent
    // files.
    Controller->OpenFile(file);
    EXPECT_EQ(Calls, (std::vector<std::string>{"tdb+log"}));
    ASSERT_EQ(View.Shown.size(), 1u);
    EXPECT_EQ(View.Shown[0]->FileName(), file);
    EXPECT_EQ(Controller->RecentFiles().Items(), (std::vector<std::string>{file}));
}

TEST_F(MainControllerTest, KindsNotBuiltInAreSaidToBeUnavailable)
{
    // With no kinds built in, opening and creating report that the kind is unavailable and
    // translating creates no document.
    Make({});
    Dialogs.Expect(0);
    Controller->OpenFile(File("a.tdb"));
    EXPECT_NE(Dialogs.Requests().at(0).Text.find("not available"), std::string::npos);
    Dialogs.Expect(0);
    Controller->NewTranslationDatabase();
    EXPECT_NE(Dialogs.Requests().at(1).Text.find("new translation databases"), std::string::npos);
    Dialogs.Expect(0);
    Controller->TranslateDatabase();
    EXPECT_TRUE(View.Documents().empty());
}

TEST_F(MainControllerTest, AnErrorOfAnotherKindPassesOnAndTheBusyStateEnds)
{
    TDocumentKinds kinds;
    // An exception that is not the openers' refusal type passes out of OpenFile, but the busy
    // state still ends.
    kinds.OpenTDB = [](const std::string&, TkelLog*) -> TDocumentController* { throw std::logic_error("bug"); };
    Make(kinds);
    EXPECT_THROW(Controller->OpenFile(File("a.tdb")), std::logic_error);
    EXPECT_EQ(View.BusyLog.back(), "idle:");
    EXPECT_FALSE(Controller->Busy());
}

TEST_F(MainControllerTest, NewDocumentsAreNumberedAcrossKinds)
{
    Make(RecordingKinds());
    Controller->NewTranslationDatabase();
    Controller->NewRegionDatabase();
    Controller->NewTranslationDatabase();
    std::vector<std::string> captions;
    for (TDocumentController* document : View.Documents())
        captions.push_back(document->Caption());
    // One counter is shared by both kinds, so the second document is Untitled2.rdb whichever kind
    // came before.
    EXPECT_EQ(captions, (std::vector<std::string>{"Untitled1.tdb", "Untitled2.rdb", "Untitled3.tdb"}));
}

TEST_F(MainControllerTest, RecentFilesKeepEightNewestFirst)
{
    Make({});
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("/f" + std::to_string(i));
    // Ten names are loaded but only the first eight kept; adding a listed name moves it to the
    // front without growing the list.
    Controller->LoadRecentFiles(ten);
    EXPECT_EQ(Controller->RecentFiles().Items(), std::vector<std::string>(ten.begin(), ten.begin() + 8));
    Controller->AddRecentFile("/f5");
    EXPECT_EQ(Controller->RecentFiles().Items().front(), "/f5");
    EXPECT_EQ(Controller->RecentFiles().Items().size(), 8u);
    Controller->RemoveRecentFile("/f0");
    EXPECT_EQ(Controller->RecentFiles().Items().size(), 7u);
}

class CloseAllTest : public MainControllerTest {
protected:
    void SetUp() override
    {
        MainControllerTest::SetUp();
        Make(RecordingKinds());
        for (const char* name : {"/d/1.tdb", "/d/2.rdb", "/d/3.tdb"}) {
            // name[3] is the digit after "/d/", so only "/d/2.rdb" becomes a region database.
            FakeDocument* document = View.Add(*Controller, name[3] == '2' ? dkRegionDatabase : dkTranslationDatabase,
                                              name);
            document->Init(name);
            document->Modified = true;
            Documents.push_back(document);
        }
    }
    std::vector<FakeDocument*> Documents;
};

TEST_F(CloseAllTest, YesToAllSavesAllWithOneQuestion)
{
    Dialogs.Expect(100002, mbtnYesToAll);
    EXPECT_TRUE(Controller->CloseAll());
    EXPECT_EQ(Dialogs.Requests().at(0).Text, "Save changes to translation database '/d/3.tdb'?");
    // CloseAll asks from the last document backward, and YesToAll saves and closes all three after
    // one question.
    EXPECT_EQ(View.Closed, (std::vector<std::string>{"/d/3.tdb", "/d/2.rdb", "/d/1.tdb"}));
}

TEST_F(CloseAllTest, NoToAllClosesAllWithoutSaving)
{
    Dialogs.Expect(100002, mbtnNoToAll);
    EXPECT_TRUE(Controller->CloseAll());
    EXPECT_TRUE(View.Documents().empty());
}

TEST_F(CloseAllTest, CancelAtTheSecondKeepsTheFirstTwo)
{
    Dialogs.Expect(100002, mbtnNo);
    Dialogs.Expect(100002, mbtnCancel);
    // No closes document 3 unsaved; Cancel at document 2 stops the loop, keeps documents 1 and 2,
    // and answers false.
    EXPECT_FALSE(Controller->CloseAll());
    EXPECT_EQ(Dialogs.Requests().at(1).Text, "Save changes to region database '/d/2.rdb'?");
    EXPECT_EQ(View.Closed, (std::vector<std::string>{"/d/3.tdb"}));
    EXPECT_TRUE(View.Contains(Documents[0]) && View.Contains(Documents[1]));
}

TEST_F(CloseAllTest, AFailedSaveRefusesTheClose)
{
    Documents[1]->SaveWorks = false;
    Dialogs.Expect(100002, mbtnYes);
    Dialogs.Expect(100002, mbtnYes);
    // The failed save of document 2 stops the loop before document 1 is asked.
    EXPECT_FALSE(Controller->CloseAll());
    EXPECT_EQ(View.Closed, (std::vector<std::string>{"/d/3.tdb"}));
    EXPECT_EQ(Documents[1]->Saves, (std::vector<std::string>{"/d/2.rdb"}));
}

TEST_F(MainControllerTest, EnableRulesFollowTheActiveDocument)
{
    Make(RecordingKinds());
    TMainState none = Controller->State();
    // Without a document only actions such as opening and About are enabled.
    for (const char* name : {"actFileSave", "actFileSaveAs", "actFileSaveAll", "actFileClose", "actFileCloseAll",
                             "actTranslationImport", "actAlfabetQ", "actRegionAdd", "actWindowCascade"})
        EXPECT_FALSE(ActionEnabled(name, none)) << name;
    EXPECT_TRUE(ActionEnabled("actFileOpen", none));
    EXPECT_TRUE(ActionEnabled("actHelpAbout", none));

    FakeDocument* tdb = View.Add(*Controller, dkTranslationDatabase, "Untitled1.tdb");
    TMainState untitled = Controller->State();
    // Save is enabled for an untitled document because it has no file name, while SaveAll needs a
    // modified one.
    EXPECT_TRUE(ActionEnabled("actFileSave", untitled));  // no file name
    EXPECT_FALSE(ActionEnabled("actFileSaveAll", untitled));
    EXPECT_TRUE(ActionEnabled("actAlfabetQ", untitled));
    EXPECT_TRUE(ActionEnabled("actTranslationImport", untitled));
    EXPECT_FALSE(ActionEnabled("actRegionAdd", untitled));
    EXPECT_FALSE(ActionEnabled("actEditSearchAgain", untitled));
    // State(false) enables search again where State() does not.
    EXPECT_TRUE(ActionEnabled("actEditSearchAgain", Controller->State(false)));
    tdb->CommandsEnabled = false;
    // A document whose commands are disabled switches off its command actions.
    EXPECT_FALSE(ActionEnabled("actTranslationRemoveLanguage", Controller->State()));

    tdb->Init("/d/a.tdb");
    EXPECT_FALSE(ActionEnabled("actFileSave", Controller->State()));
    tdb->Modified = true;
    EXPECT_TRUE(ActionEnabled("actFileSave", Controller->State()));
    EXPECT_TRUE(ActionEnabled("actFileSaveAll", Controller->State()));

    View.Add(*Controller, dkRegionDatabase, "Untitled2.rdb");
    // With a region database active the translation actions go off and the region actions on,
    // while SaveAll stays on for the modified translation database.
    TMainState rdb = Controller->State(false);
    EXPECT_FALSE(ActionEnabled("actAlfabetQ", rdb));
    EXPECT_FALSE(ActionEnabled("actEditSearchAgain", rdb));
    EXPECT_TRUE(ActionEnabled("actRegionAdd", rdb));
    EXPECT_TRUE(ActionEnabled("actRegionRemove", rdb));
    EXPECT_TRUE(ActionEnabled("actFileSaveAll", rdb));  // the translation database is still modified
    EXPECT_FALSE(ActionVisible("actToolsCharacterMap"));
}

TEST_F(MainControllerTest, ActionTableHoldsTheShortcuts)
{
    // Every action not listed must have an empty shortcut; Ctrl+D appears twice, for two different
    // actions.
    std::map<std::string, std::string> shortcuts = {
        {"actEditCut", "Ctrl+X"},           {"actEditCopy", "Ctrl+C"},          {"actEditPaste", "Ctrl+V"},
        {"actFileSave", "Ctrl+S"},          {"actFileSaveAll", "Ctrl+Shift+S"}, {"actEditFind", "Ctrl+F"},
        {"actEditReplace", "Ctrl+H"},       {"actEditSearchAgain", "F3"},      {"actHelpAbout", "F1"},
        {"actEditPreferences", "Ctrl+P"},   {"actTranslationInsert", "Ins"},   {"actTranslationRemove", "Ctrl+D"},
        {"actTranslationImport", "Ctrl+Alt+I"}, {"actTranslationNextUntranslated", "Ctrl+Space"},
        {"actTranslationSelectAll", "Ctrl+A"}, {"actTranslationSelectNone", "Ctrl+Shift+A"},
        {"actImportTranslationsPopupSentencesRemoveSentences", "Ctrl+D"}};
    for (const TActionInfo& action : MainActions()) {
        auto wanted = shortcuts.find(action.Name);
        EXPECT_EQ(action.Shortcut, wanted == shortcuts.end() ? "" : wanted->second) << action.Name;
    }
    EXPECT_STREQ(FindMainAction("actAlfabetZ")->Caption, "Z");
    // The table's size is checked as 58 plus 26 actions.
    EXPECT_EQ(MainActions().size(), 58u + 26u);
}

TEST_F(MainControllerTest, TranslateDatabaseOffersToSaveFirst)
{
    std::vector<std::string> handed;
    TDocumentKinds kinds = RecordingKinds();
    kinds.TranslateDatabase = [&](const std::string& FileName) { handed.push_back(FileName); };
    Make(kinds);
    // With no translation database open, the wizard is handed an empty name.
    Controller->TranslateDatabase();  // no translation database: an empty name
    FakeDocument* document = View.Add(*Controller, dkTranslationDatabase, "a");
    document->Init("/d/a.tdb");
    document->Modified = true;
    // A modified translation database is offered for saving first; after Yes the edit is ended,
    // the file saved, then its name handed over.
    Dialogs.Expect(100105, mbtnYes);
    Controller->TranslateDatabase();
    EXPECT_EQ(handed, (std::vector<std::string>{"", "/d/a.tdb"}));
    EXPECT_EQ(document->Saves, (std::vector<std::string>{"/d/a.tdb"}));
    EXPECT_EQ(document->Commands, (std::vector<std::string>{"EndEdit"}));
}

TEST_F(MainControllerTest, BusyStateDisablesEveryDocument)
{
    Make(RecordingKinds());
    FakeDocument* document = View.Add(*Controller, dkTranslationDatabase, "a");
    {
        // For the scope's lifetime every document is disabled, and the view logs busy with the
        // text, then idle.
        TMainController::TBusyScope busy(*Controller, "Working");
        EXPECT_TRUE(Controller->Busy());
    }
    EXPECT_EQ(document->UIEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(View.BusyLog, (std::vector<std::string>{"busy:Working", "idle:"}));
}

}  // namespace

// Completes the ENotMyKind class declared at the top of the file.
RTL_IMPLEMENT_CLASS(ENotMyKind, rtl::Exception)
