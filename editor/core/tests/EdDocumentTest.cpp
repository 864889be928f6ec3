/*
 * Tests document saving and closing through the main controller with a fake view and fake
 * documents: the platform file-name helpers, how Save As fixes the extension by the chosen filter,
 * how the save dialog is preset, how saving and closing feed the recent files, and the save
 * question on close with each answer.
 */
#include "EdDocument.h"

#include "EdFileNames.h"
#include "EdMainController.h"
#include "EditorTestSupport.h"
#include "FakeDocuments.h"

namespace {

// The catalogue texts are filled so messages compare as English; the controller gets no document
// kinds, as documents here are added to the view directly.
class DocumentTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        FillSharedTexts();
    }
    FakeView View;
    TMainController Controller{View, {}};
};

TEST(FileNamesTest, ExtensionsFollowThePlatformRules)
{
    EXPECT_EQ(ed::ExtractFileExt("/a/b.tdb"), ".tdb");
    // An extension is only looked for after the last separator, so "/a.b/c" has none, while a
    // trailing dot counts as the extension "." and is replaced whole by ChangeFileExt.
    EXPECT_EQ(ed::ExtractFileExt("regions."), ".");
    EXPECT_EQ(ed::ExtractFileExt("regions"), "");
    EXPECT_EQ(ed::ExtractFileExt("/a.b/c"), "");
    EXPECT_EQ(ed::ChangeFileExt("regions.", ".rdb"), "regions.rdb");
    EXPECT_EQ(ed::ChangeFileExt("/a.b/c", ".tdb"), "/a.b/c.tdb");
    EXPECT_EQ(ed::ExtractFileName("/a/b.tdb"), "b.tdb");
    EXPECT_EQ(ed::ExtractFilePath("/a/b.tdb"), "/a/");
}

TEST_F(DocumentTest, SaveAsFixesTheExtensionByFilter)
{
    struct Case {
        TDocumentKind Kind;
        int32_t Filter;
        const char* Chosen;
        const char* Final;
    };
    // With filter 1 the kind's extension is appended unless the name already ends in it with the
    // same case, so "x.TDB" becomes "x.TDB.tdb" and ".txt" is kept before the new one; a trailing
    // dot is replaced. Filter 2 adds ".csv" for translation databases but keeps region names as
    // they are; filter 3 keeps the name.
    const Case cases[] = {
        {dkRegionDatabase, 1, "/d/regions", "/d/regions.rdb"},
        {dkRegionDatabase, 1, "/d/regions.", "/d/regions.rdb"},
        {dkRegionDatabase, 2, "/d/regions", "/d/regions"},
        {dkTranslationDatabase, 1, "/d/list.txt", "/d/list.txt.tdb"},
        {dkTranslationDatabase, 1, "/d/x.TDB", "/d/x.TDB.tdb"},
        {dkTranslationDatabase, 1, "/d/x.tdb", "/d/x.tdb"},
        {dkTranslationDatabase, 2, "/d/x", "/d/x.csv"},
        {dkTranslationDatabase, 3, "/d/list.txt", "/d/list.txt"},
    };
    for (const Case& c : cases) {
        FakeDocument* document = View.Add(Controller, c.Kind, "Untitled1");
        // The dialog stub captures the current case by reference and answers as if the user chose
        // its name and filter.
        Controller.SaveDialog = [&](IDocumentHost::TSaveDialog& Dialog) {
            Dialog.FileName = c.Chosen;
            Dialog.FilterIndex = c.Filter;
            return true;
        };
        // Marked modified so the test can see a successful Save As clear the flag.
        document->Modified = true;
        EXPECT_TRUE(document->SaveAs());
        EXPECT_EQ(document->SavedAs, (std::vector<std::string>{c.Final})) << c.Chosen;
        EXPECT_EQ(document->FileName(), c.Final);
        EXPECT_EQ(document->Caption(), c.Final);
        EXPECT_FALSE(document->Modified);
    }
}

TEST_F(DocumentTest, SaveDialogIsPresetFromTheDocument)
{
    FakeDocument* untitled = View.Add(Controller, dkTranslationDatabase, "Untitled1.tdb");
    FakeDocument* named = View.Add(Controller, dkRegionDatabase, "x");
    named->Init("/data/my.regions");
    std::vector<IDocumentHost::TSaveDialog> shown;
    Controller.SaveDialog = [&](IDocumentHost::TSaveDialog& Dialog) {
        shown.push_back(Dialog);
        return false;
    };
    // An untitled document has no file name, so Save goes through the dialog; the stub cancels it
    // and both calls answer false.
    EXPECT_FALSE(untitled->Save());  // no file name: Save is SaveAs
    EXPECT_FALSE(named->SaveAs());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].ProposedName, "Untitled1.tdb");
    EXPECT_EQ(shown[0].FilterIndex, 1);
    EXPECT_EQ(shown[0].Filter, "Translation databases (*.tdb)|*.tdb|Comma Separated Value files (*.csv)|*.csv|"
                               "All files (*.*)|*.*");
    // A named document presets the dialog with its folder and bare file name; this region database
    // gets filter index 2.
    EXPECT_EQ(shown[1].InitialDir, "/data/");
    EXPECT_EQ(shown[1].ProposedName, "my.regions");
    EXPECT_EQ(shown[1].FilterIndex, 2);
    EXPECT_TRUE(untitled->SavedAs.empty());
    EXPECT_TRUE(Controller.RecentFiles().Items().empty());  // cancelled: the old name stays off the list
}

// A Save As under a new name puts the old name, not the new one, on the recent files.
TEST_F(DocumentTest, SaveAsPutsTheOldNameOnTheRecentFiles)
{
    FakeDocument* document = View.Add(Controller, dkTranslationDatabase, "x");
    document->Init("/d/old.tdb");
    Controller.SaveDialog = [&](IDocumentHost::TSaveDialog& Dialog) {
        Dialog.FileName = "/d/new.tdb";
        return true;
    };
    EXPECT_TRUE(document->SaveAs());
    EXPECT_EQ(Controller.RecentFiles().Items(), (std::vector<std::string>{"/d/old.tdb"}));
}

TEST_F(DocumentTest, CloseAsksForModifiedDocuments)
{
    struct Case {
        TkelButton Answer;
        bool SaveWorks;
        bool Closes;
        size_t Saves;
    };
    // No closes without saving; Cancel and closing the dialog keep the document; Yes saves and
    // closes, unless the save fails.
    const Case cases[] = {
        {mbtnNo, true, true, 0},         {mbtnCancel, true, false, 0}, {mbtnCloseDlg, true, false, 0},
        {mbtnYes, true, true, 1},        {mbtnYes, false, false, 1},
    };
    for (const Case& c : cases) {
        FakeDocument* document = View.Add(Controller, dkRegionDatabase, "x");
        document->Init("/d/r.rdb");
        document->Modified = true;
        document->SaveWorks = c.SaveWorks;
        // Queues the answer the fake dialogs give to the save question.
        Dialogs.Expect(100001, c.Answer);
        EXPECT_EQ(document->Close(true), c.Closes);
        EXPECT_EQ(Dialogs.Requests().back().Text, "Save changes to region database 'r.rdb'?");
        EXPECT_EQ(View.Contains(document), !c.Closes);
        if (!c.Closes) {
            // Saves is read only while the document is still in the view.
            EXPECT_EQ(document->Saves.size(), c.Saves);
        }
        // Closing puts the name on top of the recent files, also when cancelled.
        EXPECT_EQ(Controller.RecentFiles().Items().front(), "/d/r.rdb");
        // Cleared so each case sees only its own entry at the front.
        Controller.RecentFiles().Clear();
    }
}

TEST_F(DocumentTest, CloseOfAnUntitledDocumentAsksWithItsCaption)
{
    FakeDocument* document = View.Add(Controller, dkTranslationDatabase, "Untitled1.tdb");
    document->Modified = true;
    Dialogs.Expect(100001, mbtnYes);
    Controller.SaveDialog = [](IDocumentHost::TSaveDialog&) { return false; };
    // The save question is asked with the caption, since there is no file name, and an untitled
    // document adds nothing to the recent files.
    EXPECT_FALSE(document->Close(true));  // Yes, then the save dialog is cancelled: stays open
    EXPECT_EQ(Dialogs.Requests().back().Text, "Save changes to translation database 'Untitled1.tdb'?");
    EXPECT_TRUE(Controller.RecentFiles().Items().empty());
    EXPECT_TRUE(View.Contains(document));
    // BeforeCloseCalls at 1 shows the close was attempted once despite being refused.
    EXPECT_EQ(document->BeforeCloseCalls, 1);
}

TEST_F(DocumentTest, ConfirmedClosingDoesNotAskAgain)
{
    FakeDocument* document = View.Add(Controller, dkTranslationDatabase, "a");
    document->Modified = true;
    // With the close already confirmed, CloseRequested succeeds without any queued dialog answer.
    document->ClosingConfirmed = true;
    EXPECT_TRUE(document->CloseRequested());
}

}  // namespace
