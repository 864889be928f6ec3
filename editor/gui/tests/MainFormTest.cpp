// The main window driven offscreen through its actions, every dialog answered
// by a script: the user messages by TkelScriptedMessageDialogs, the file,
// font and modal dialogs by TScriptedEditorDialogs.
#include "MainForm.h"

#include "AboutForm.h"
#include "DateField.h"
#include "EdDialogs.h"
#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdQt.h"
#include "EdSettings.h"
#include "GlobalsForm.h"
#include "MDIChildForm.h"
#include "PreferencesForm.h"
#include "RDBForm.h"
#include "RDBRegionFrame.h"
#include "RDBTimeZoneFrame.h"
#include "RDBTimeZones.h"
#include "RegionDialogs.h"
#include "VerbatixProgram.h"
#include "kelCustomDateTime.h"
#include "kelRegion.h"
#include "kelSets.h"
#include "kelTranslationDB.h"
#include "kelScriptedMessageDialogs.h"
#include "kelUserMessages.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Falls back to the working directory when KEL_SOURCE_DIR is unset, so the examples are found when
// the tests run from the source tree.
std::string SourceDir()
{
    const char* dir = std::getenv("KEL_SOURCE_DIR");
    return dir ? dir : ".";
}

// Reads the whole file as bytes. A missing file extracts nothing and gives an empty string.
std::string ReadFile(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A document window whose document is a plain text.
class TestDocumentForm : public TMDIChildForm {
public:
    // The editor is parented to the form, so Qt deletes it with the form. The layout makes it fill
    // the window.
    TestDocumentForm(IDocumentHost& Host, TDocumentKind Kind) : TMDIChildForm(Host, Kind), Editor(new QPlainTextEdit(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Editor);
    }
    // Writes the editor's text as raw bytes. FailSave makes the save report failure without
    // touching the file.
    bool DoSave(const std::string& FileName) override
    {
        if (FailSave)
            return false;
        std::ofstream(FileName, std::ios::binary) << S(Editor->toPlainText());
        return true;
    }
    void BeforeClose() override {}
    void SetUIEnabled(bool Enabled) override { Editor->setEnabled(Enabled); }
    // Records each command name in the fixture's list. Commands must point at a vector before any
    // command arrives; Make sets it.
    bool ExecuteCommand(const std::string& Action) override
    {
        Commands->push_back(Action);
        return true;
    }
    bool CommandEnabled(const std::string&) const override { return true; }

    QPlainTextEdit* Editor;
    bool FailSave = false;
    std::vector<std::string>* Commands = nullptr;
};

// Base fixture. Each test gets a fresh temporary directory holding copies of the example
// databases, Start builds the program there, and TearDown requires that every scripted message and
// dialog answer was used.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrently running test processes apart. remove_all
        // clears what an earlier aborted run with the same id may have left.
        Dir = std::filesystem::temp_directory_path() / ("verbatix-gui-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        // copy_file throws if an example is missing, so a wrong KEL_SOURCE_DIR fails at setup
        // instead of later.
        for (const char* db : {"translations.tdb", "dxquantumgrid.tdb", "dxbars.tdb", "regions.rdb"})
            std::filesystem::copy_file(SourceDir() + "/examples/" + db, Dir / db);
    }
    void TearDown() override
    {
        // The program is destroyed first, so messages asked during shut-down are counted by Done
        // and its files are written and released before the directory is removed.
        Program.reset();
        EXPECT_TRUE(Messages.Done()) << Messages.Report();
        // Reports the first failure, or only that answers were left unused.
        EXPECT_TRUE(Dialogs.Done()) << (Dialogs.Failures.empty() ? "answers left" : Dialogs.Failures.front());
        std::filesystem::remove_all(Dir);
    }

    // Openers for the test document window, chosen by extension. A file of the other extension
    // throws, and a new document gets the caption its caller passes.
    TDocumentKinds Kinds()
    {
        TDocumentKinds kinds;
        auto opener = [this](TDocumentKind Kind, const char* Extension) {
            // Kind and Extension are captured by value. Extension points to a string literal, so
            // it outlives the returned function.
            return [this, Kind, Extension](const std::string& FileName, TkelLog*) -> TDocumentController* {
                // The extension includes its dot, as the ".tdb" and ".rdb" literals do.
                if (ed::ExtractFileExt(FileName) != Extension)
                    throw rtl::Exception("not of this kind");
                TestDocumentForm* form = Make(Kind);
                form->Init(FileName);
                // The window starts with the file's bytes, so a later save writes them back unless
                // edited.
                form->Editor->setPlainText(Q(ReadFile(FileName)));
                return form;
            };
        };
        kinds.OpenTDB = opener(dkTranslationDatabase, ".tdb");
        kinds.OpenRDB = opener(dkRegionDatabase, ".rdb");
        kinds.NewTDB = [this](const std::string& Caption) { return New(dkTranslationDatabase, Caption); };
        kinds.NewRDB = [this](const std::string& Caption) { return New(dkRegionDatabase, Caption); };
        return kinds;
    }
    TestDocumentForm* Make(TDocumentKind Kind)
    {
        // The main window's controller is the document's host, and the form is added to the main
        // window's documents at once.
        auto* form = new TestDocumentForm(Main()->Controller(), Kind);
        form->Commands = &Commands;
        Main()->AddDocument(form);
        return form;
    }
    TDocumentController* New(TDocumentKind Kind, const std::string& Caption)
    {
        TestDocumentForm* form = Make(Kind);
        // An empty file name leaves the document untitled; the caller gives a caption such as
        // "Untitled1.tdb".
        form->Init("");
        form->SetCaption(Caption);
        return form;
    }

    // A settings file is written only when Ini is non-empty, so most tests start without one. With
    // WithKinds false the kinds are left empty; the region tests use that and get the program's
    // own TRDBForm windows.
    void Start(const std::string& Ini = "", const std::vector<std::string>& Files = {}, bool WithKinds = true)
    {
        if (!Ini.empty())
            std::ofstream(Dir / "verbatix.ini", std::ios::binary) << Ini;
        TStartupOptions options;
        options.Files = LocateProgramFiles(Dir.string(), "verbatix");
        // The title "Verbatix 1.2.3", the About comment and the "[verbatix/1.2.3/" build label
        // that the tests check come from these values.
        options.Version = {"1.2.3", "Verbatix", "verbatix", "Editor of translation and region databases."};
        options.Dialogs = &Messages;
        Program = std::make_unique<TVerbatixProgram>(options, Dialogs, WithKinds ? Kinds() : TDocumentKinds{},
                                                     (Dir / "translations.tdb").string());
        Program->StartUp(Files);
    }
    TMainForm* Main() const { return Program->MainForm(); }
    // Enabled states are refreshed before the check. An ASSERT inside this void helper returns
    // only from the helper, so the calling test goes on after a failure here.
    void Trigger(const char* Name)
    {
        QAction* action = Main()->Action(Name);
        ASSERT_NE(action, nullptr) << Name;
        Main()->UpdateActions();
        ASSERT_TRUE(action->isEnabled()) << Name;
        action->trigger();
        // Lets work posted by the action, such as opening or closing windows, finish before the
        // caller counts or inspects windows.
        QApplication::processEvents();
    }
    std::string File(const std::string& Name, const std::string& Text = "text")
    {
        std::string file = (Dir / Name).string();
        std::ofstream(file, std::ios::binary) << Text;
        return file;
    }
    // Counts the document windows the main window holds.
    size_t WindowCount() const { return Main()->Documents().size(); }

    std::filesystem::path Dir;
    TkelScriptedMessageDialogs Messages;
    TScriptedEditorDialogs Dialogs;
    std::vector<std::string> Commands;
    std::unique_ptr<TVerbatixProgram> Program;
};

// Start-up with a stored place, a hidden toolbar, Dutch, and two recent files, one of which does
// not exist. The menus and actions come out in Dutch, the window gets its stored size, and both
// recent files stay listed in stored order.
TEST_F(MainFormTest, StartUpTranslatesTheFormsAndRestoresTheWindow)
{
    std::string recent = File("recent.tdb");
    Start("[Position]\nTop=40\nLeft=30\nHeight=500\nWidth=700\n[View]\nShowAlfabetBar=0\n[I18n]\nLanguage=nl\n"
          "Country=NL\n[Files]\nSize=2\nFile0=" +
          recent + "\nFile1=/gone.tdb\n");
    TMainForm* main = Main();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(Program->SplashForm()->isVisible());
    EXPECT_EQ(main->windowTitle(), "Verbatix");
    EXPECT_EQ(Program->ApplicationTitle(), "Verbatix 1.2.3");
    // Only the stored size is compared, 700 by 500 from Width and Height.
    EXPECT_EQ(main->geometry().size(), QSize(700, 500));
    // Translated into Dutch through the example databases.
    EXPECT_EQ(main->Menu("bsFile")->title(), "&Bestand");
    EXPECT_EQ(main->Menu("bsEdit")->title(), "Be&werken");
    EXPECT_EQ(main->Action("actFileOpen")->text(), "&Openen...");
    EXPECT_EQ(main->Action("actFileExit")->text(), "&Afsluiten");
    EXPECT_EQ(Program->PreferencesForm()->btnCancel->text(), "&Annuleren");
    EXPECT_EQ(Program->AboutForm()->lblNameVer->text(), "Verbatix 1.2.3");
    // Every menu of the bar and every command of Tools, Region, View, Window
    // and Help is in Dutch.
    const std::pair<const char*, const char*> menus[] = {
        {"bsTools", "E&xtra"}, {"bsRegion", "&Regio"}, {"bsView", "Beel&d"}, {"bsWindow", "&Venster"},
        {"bsHelp", "&Help"}};
    for (const auto& [name, dutch] : menus)
        EXPECT_EQ(main->Menu(name)->title(), dutch) << name;
    const std::pair<const char*, const char*> commands[] = {
        {"actToolsTranslateDB", "Database &vertalen..."},
        {"actToolsCharacterMap", "&Tekentabel..."},
        {"actRegionImport", "I&mporteren..."},
        {"actRegionAdd", "&Toevoegen..."},
        {"actRegionRemove", "&Verwijderen..."},
        {"actViewStatusColumns", "&Statuskolommen tonen"},
        {"actViewImmediateEditor", "&Direct bewerken"},
        {"actWindowCascade", "&Trapsgewijs"},
        {"actWindowTileHorizontal", "&Horizontaal naast elkaar"},
        {"actWindowTileVertical", "&Verticaal naast elkaar"},
        {"actWindowMinimizeAll", "Alles &minimaliseren"},
        {"actWindowArrange", "&Schikken"},
        {"actHelpAbout", "&Info..."},
    };
    for (const auto& [name, dutch] : commands)
        EXPECT_EQ(main->Action(name)->text(), dutch) << name;
    // The status submenu keeps the stored status names.
    QList<QAction*> statuses = main->Menu("bsTDBStatus")->actions();
    // Five entries, whose status names stay English although the interface is Dutch.
    ASSERT_EQ(statuses.size(), 5);
    EXPECT_EQ(statuses[1]->text(), "To be translated");
    // Bars by name, the Alfabet toolbar hidden as stored.
    ASSERT_NE(main->Bar("Alfabet Toolbar"), nullptr);
    EXPECT_FALSE(main->Bar("Alfabet Toolbar")->isVisible());
    EXPECT_TRUE(main->Bar("TDB Toolbar")->isVisible());
    EXPECT_TRUE(main->Bar("Main Toolbar")->isVisible());
    EXPECT_EQ(main->menuBar()->windowTitle(), "Main Menu");
    // Recent files in stored order; the translation and region menus hidden.
    QList<QAction*> files = main->Menu("bbFileRecentFiles")->actions();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0]->data().toString(), Q(recent));
    // With no document open, the translation and region menus and the character-map command are
    // hidden.
    EXPECT_FALSE(main->Menu("bsTranslation")->menuAction()->isVisible());
    EXPECT_FALSE(main->Menu("bsRegion")->menuAction()->isVisible());
    EXPECT_FALSE(main->Action("actToolsCharacterMap")->isVisible());
    // Only the first 33 characters, the filter's leading description and patterns, are compared.
    EXPECT_EQ(main->OpenFilter().substr(0, 33), "Supported file types (*.tdb;*.rdb");
    EXPECT_EQ(main->Action("actAlfabetB")->toolTip(), "Goes to the next sentence that starts with 'B'");
}

// The translations chain, "&Cancel" to "&Close" and "&Close" to "&Sluiten", so a second pass over
// a form shows in its buttons.
TEST_F(MainFormTest, EachFormIsTranslatedOnceAndTheCaptionsCarryNoProgramTitle)
{
    // "&Close" is both a translation and an English text: a form translated
    // twice would show "&Sluiten" where "&Close" belongs.
    auto* db = rtl::New<TkelTranslationDB>("", nullptr);
    db->SupportedRegions()->AddRegion("en", "US");
    db->SupportedRegions()->AddRegion("nl", "NL");
    for (const auto& [english, dutch] : std::vector<std::pair<std::string, std::string>>{
             {"&Cancel", "&Close"}, {"&Close", "&Sluiten"}, {"About", "Info"}}) {
        auto* item = rtl::New<TkelSentencesItem>();
        item->Add(rtl::New<TkelSentenceItem>(english, ""));
        item->Add(rtl::New<TkelSentenceItem>(dutch, ""));
        db->Sentences()->Add(item);
    }
    // Overwrites the copied example database before start-up reads it; the object is freed once
    // saved.
    db->Save((Dir / "translations.tdb").string());
    rtl::Free(db);
    Start("[I18n]\nLanguage=nl\nCountry=NL\n");
    EXPECT_EQ(Program->PreferencesForm()->btnCancel->text(), "&Close");
    EXPECT_EQ(Main()->Action("actFileClose")->text(), "&Sluiten");
    EXPECT_EQ(Program->AboutForm()->windowTitle(), "Info");
    // The window system appends Qt's display name to every caption: the
    // program's title (name and version) is not it.
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains("1.2.3"));
    EXPECT_EQ(Program->ApplicationTitle(), "Verbatix 1.2.3");
}

TEST_F(MainFormTest, ASavedPlaceThatDoesNotFitIsBroughtOntoTheScreen)
{
    // A stored place partly off screen and taller than most screens. The frame must end up inside
    // the screen's available area.
    Start("[Position]\nTop=-200\nLeft=5000\nHeight=3000\nWidth=900\n");
    const QRect available = Main()->screen()->availableGeometry();
    const QRect frame = Main()->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                           << frame.height();
}

TEST_F(MainFormTest, ASettingsFileThatCannotBeReadStartsWithDefaultsAndStays)
{
    // A directory where the settings file belongs makes reading fail.
    std::filesystem::create_directory(Dir / "verbatix.ini");
    Messages.Expect(0);  // the settings could not be read
    Start();
    EXPECT_TRUE(Main()->isVisible());
    // The defaults apply, here English.
    EXPECT_EQ(GSettings->Language, "en");
    Program.reset();
    // Shut-down leaves the directory in place and does not replace it with a file.
    EXPECT_TRUE(std::filesystem::is_directory(Dir / "verbatix.ini"));
}

// Every category label fits in the tree from its left edge. The dialog is at most 800 pixels wide
// and no narrower than its layout needs; pictures of two pages and the About form are saved.
TEST_F(MainFormTest, ThePreferencesDialogIsSizedToItsPages)
{
    Start();
    TPreferencesForm* form = Program->PreferencesForm();
    form->Init();
    form->show();
    QApplication::processEvents();
    QTreeWidget* tree = form->findChild<QTreeWidget*>("tvPreferenceCategories");
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const QRect text = tree->visualItemRect(item);
        EXPECT_GE(tree->viewport()->width() - text.left(),
                  QFontMetrics(tree->font()).horizontalAdvance(item->text(0)))
            << item->text(0).toStdString();
    }
    EXPECT_LE(form->width(), 800) << "no wider than its pages need";
    EXPECT_GE(form->width(), form->minimumSizeHint().width());
    QDir().mkpath("verbatix_png");
    EXPECT_TRUE(form->grab().save("verbatix_png/PreferencesForm.png"));
    tree->setCurrentItem(tree->topLevelItem(1));
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save("verbatix_png/PreferencesFormUserMessages.png"));
    EXPECT_TRUE(Program->AboutForm()->grab().save("verbatix_png/AboutForm.png"));
    form->hide();
}

// Keys are parsed as portable text, so "Ctrl" means the same on every platform.
TEST_F(MainFormTest, ShortcutsAreThoseOfTheTable)
{
    Start();
    struct Case {
        const char* Name;
        const char* Keys;
    };
    for (Case c : {Case{"actEditCut", "Ctrl+X"}, Case{"actFileSave", "Ctrl+S"}, Case{"actFileSaveAll", "Ctrl+Shift+S"},
                   Case{"actEditReplace", "Ctrl+H"}, Case{"actEditSearchAgain", "F3"}, Case{"actHelpAbout", "F1"},
                   Case{"actTranslationInsert", "Ins"}, Case{"actTranslationImport", "Ctrl+Alt+I"},
                   Case{"actTranslationNextUntranslated", "Ctrl+Space"}, Case{"actTranslationSelectNone", "Ctrl+Shift+A"}})
        EXPECT_EQ(Main()->Action(c.Name)->shortcut(), QKeySequence(c.Keys, QKeySequence::PortableText)) << c.Name;
}

// Two files from the command line: the last one opened is active. The menus follow whichever
// window is active, and alphabet and insert commands reach that document's ExecuteCommand.
TEST_F(MainFormTest, CommandLineFilesOpenAndTheMenusFollowTheActiveWindow)
{
    std::string tdb = File("a.tdb", "alpha");
    std::string rdb = File("b.rdb", "beta");
    Start("", {tdb, rdb});
    ASSERT_EQ(WindowCount(), 2u);
    TMainForm* main = Main();
    EXPECT_EQ(main->ActiveDocument()->Caption(), rdb);
    EXPECT_TRUE(main->Menu("bsRegion")->menuAction()->isVisible());
    EXPECT_FALSE(main->Menu("bsTranslation")->menuAction()->isVisible());
    EXPECT_FALSE(main->Action("actAlfabetA")->isEnabled());
    // A named document that is unmodified has nothing to save.
    EXPECT_FALSE(main->Action("actFileSave")->isEnabled());  // named and not modified

    main->ShowDocument(main->Documents()[0]);
    main->UpdateMenus();
    EXPECT_TRUE(main->Menu("bsTranslation")->menuAction()->isVisible());
    EXPECT_TRUE(main->Action("actAlfabetA")->isEnabled());
    main->ActiveDocument()->Modified = true;
    main->UpdateActions();
    EXPECT_TRUE(main->Action("actFileSave")->isEnabled());
    Trigger("actAlfabetK");
    Trigger("actTranslationInsert");
    EXPECT_EQ(Commands, (std::vector<std::string>{"actAlfabetK", "actTranslationInsert"}));
    // Closing the main window asks once about the modified translation database; "No to all"
    // closes everything without saving.
    Messages.Expect(100002, mbtnNoToAll);
    EXPECT_TRUE(main->close());
}

// The first open answer carries the file and an empty name, and yields one window. Opening the
// same file again only activates its window, and the count stays at two.
TEST_F(MainFormTest, OpenThroughTheDialogAndOpenAgainOnlyActivates)
{
    Start();
    std::string file = File("a.tdb");
    Dialogs.OpenAnswers.push_back({file, ""});
    Trigger("actFileOpen");
    ASSERT_EQ(WindowCount(), 1u);
    Trigger("actFileNewRDB");
    EXPECT_EQ(Main()->ActiveDocument()->Caption(), "Untitled1.rdb");
    Dialogs.OpenAnswers.push_back({file});
    Trigger("actFileOpen");
    EXPECT_EQ(WindowCount(), 2u);
    EXPECT_EQ(Main()->ActiveDocument()->FileName(), file);
    EXPECT_EQ(Dialogs.Requests, (std::vector<std::string>{"open", "open"}));
}

TEST_F(MainFormTest, CloseWithAndWithoutSaving)
{
    Start();
    std::string file = File("a.tdb", "old");
    Main()->Controller().OpenFile(file);
    auto* form = dynamic_cast<TestDocumentForm*>(Main()->ActiveDocument());
    ASSERT_NE(form, nullptr);
    form->Editor->setPlainText("new");
    form->Modified = true;

    // Cancel keeps the window open.
    Messages.Expect(100001, mbtnCancel);
    Trigger("actFileClose");
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_EQ(Messages.Requests().back().Text, "Save changes to translation database 'a.tdb'?");

    // Yes saves before closing, so the file holds the edited text.
    Messages.Expect(100001, mbtnYes);
    Trigger("actFileClose");
    EXPECT_EQ(WindowCount(), 0u);
    EXPECT_EQ(ReadFile(file), "new");
    // The closed file is the newest recent file; clicking it opens it again.
    QList<QAction*> recent = Main()->Menu("bbFileRecentFiles")->actions();
    ASSERT_EQ(recent.size(), 1);
    // Reopening a recent file removes it from the list.
    recent[0]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_TRUE(Main()->Menu("bbFileRecentFiles")->actions().isEmpty());

    // An untitled document: No closes it without saving.
    Trigger("actFileNewTDB");
    Main()->ActiveDocument()->Modified = true;
    Messages.Expect(100001, mbtnNo);
    Trigger("actFileClose");
    EXPECT_EQ(WindowCount(), 1u);
    // Close all closes the reopened file without asking, since it was not modified. With no
    // document left, the translation menu is hidden again.
    Trigger("actFileCloseAll");
    QApplication::processEvents();
    EXPECT_EQ(WindowCount(), 0u);
    EXPECT_TRUE(Main()->Menu("bsTranslation")->menuAction()->isVisible() == false);
}

// Saving an untitled document opens the save dialog on filter 1. A name without an extension gets
// ".tdb" added, and the document is sent no commands.
TEST_F(MainFormTest, SaveAsAnUntitledDocumentThroughTheDialog)
{
    Start();
    Trigger("actFileNewTDB");
    auto* form = dynamic_cast<TestDocumentForm*>(Main()->ActiveDocument());
    form->Editor->setPlainText("saved");
    std::string target = (Dir / "list.txt").string();
    Dialogs.SaveAnswers.push_back([&](IDocumentHost::TSaveDialog& Dialog) {
        EXPECT_EQ(Dialog.FilterIndex, 1);
        Dialog.FileName = target;
        return true;
    });
    Trigger("actFileSave");
    EXPECT_EQ(Dialogs.Requests.back(), "save:Untitled1.tdb");
    EXPECT_EQ(form->FileName(), target + ".tdb");
    EXPECT_EQ(ReadFile(target + ".tdb"), "saved");
    EXPECT_EQ(Commands, (std::vector<std::string>{}));
}

// Shut-down asks about each modified document. Cancel stops it with both windows open; two No
// answers close it without saving.
TEST_F(MainFormTest, ShutDownAsksAndStoresTheWindowInTheSettings)
{
    Start("[Files]\nSize=1\nFile0=/x/old.tdb\n");
    Main()->Controller().OpenFile(File("a.tdb"));
    Main()->Controller().OpenFile(File("b.rdb"));
    for (TDocumentController* document : Main()->Documents())
        document->Modified = true;
    Main()->Bar("TDB Toolbar")->hide();

    Messages.Expect(100002, mbtnCancel);
    EXPECT_FALSE(Main()->close());
    EXPECT_EQ(WindowCount(), 2u);

    Messages.Expect(100002, mbtnNo);
    Messages.Expect(100002, mbtnNo);
    EXPECT_TRUE(Main()->close());
    QApplication::processEvents();
    // The hidden toolbar, the width and the recent files are stored when the window closes. The
    // two files just closed come before the older entry.
    EXPECT_FALSE(GSettings->ShowTDBBar);
    EXPECT_TRUE(GSettings->ShowMainBar);
    EXPECT_EQ(GSettings->Width, Main()->width());
    EXPECT_EQ(GSettings->RecentFiles->Names(),
              (std::vector<std::string>{(Dir / "a.tdb").string(), (Dir / "b.rdb").string(), "/x/old.tdb"}));
    // Destroying the program writes the settings file. The recent list, now three long, puts the
    // old entry at File2.
    Program.reset();  // shut-down writes the settings file
    std::string ini = ReadFile((Dir / "verbatix.ini").string());
    EXPECT_NE(ini.find("ShowTDBBar=0"), std::string::npos);
    EXPECT_NE(ini.find("File2=/x/old.tdb"), std::string::npos);
}

// Side by side, the second window starts where the first one ends. Stacked, it starts below the
// first. Cascaded, each window starts lower. Arrange puts the first at the left edge again.
TEST_F(MainFormTest, WindowCommandsArrangeTheDocuments)
{
    Start();
    Trigger("actFileNewTDB");
    Trigger("actFileNewRDB");
    Trigger("actWindowTileVertical");
    QList<QMdiSubWindow*> windows = Main()->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->geometry().left(), 0);
    EXPECT_EQ(windows[1]->geometry().left(), windows[0]->geometry().width());
    Trigger("actWindowTileHorizontal");
    EXPECT_EQ(windows[1]->geometry().top(), windows[0]->geometry().height());
    Trigger("actWindowCascade");
    EXPECT_GT(windows[1]->geometry().top(), windows[0]->geometry().top());
    Trigger("actWindowMinimizeAll");
    EXPECT_TRUE(windows[0]->isMinimized() && windows[1]->isMinimized());
    Trigger("actWindowArrange");
    EXPECT_EQ(windows[0]->geometry().left(), 0);
    Trigger("actFileCloseAll");
}

TEST_F(MainFormTest, PreferencesAndAboutAreShownModally)
{
    Start();
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        auto& form = dynamic_cast<TPreferencesForm&>(Dialog);
        // Apply is disabled until a setting changes. OK then applies log level index 4, which the
        // settings hold as llDebug.
        EXPECT_FALSE(form.btnApply->isEnabled());
        form.cbLogLevel->setCurrentIndex(4);
        EXPECT_TRUE(form.btnApply->isEnabled());
        form.btnOK->click();
        return form.result();
    });
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        auto& about = dynamic_cast<TAboutForm&>(Dialog);
        EXPECT_EQ(about.lblComments->text(), "Editor of translation and region databases.");
        EXPECT_TRUE(about.lblBuild->text().startsWith("[verbatix/1.2.3/"));
        about.btnOK->click();
        return about.result();
    });
    Trigger("actEditPreferences");
    EXPECT_EQ(GSettings->LogLevel, llDebug);
    Trigger("actHelpAbout");
    EXPECT_EQ(Dialogs.Requests, (std::vector<std::string>{"modal:PreferencesForm", "modal:AboutForm"}));
}

// The font dialog starts from Tahoma. The chosen font goes to the settings and to the grid styles,
// and the open document receives "ApplyTranslationsFont".
TEST_F(MainFormTest, TheFontGoesToTheSettingsAndTheGridStyles)
{
    Start();
    Trigger("actFileNewTDB");
    Dialogs.FontAnswers.push_back([](TTranslationsFont& Font) {
        EXPECT_EQ(Font.Name, "Tahoma");
        Font.Name = "DejaVu Sans";
        Font.Size = 12;
        return true;
    });
    Trigger("actTranslationSelectFont");
    EXPECT_EQ(GSettings->TranslationsFont.Name, "DejaVu Sans");
    EXPECT_EQ(Program->GlobalsForm()->cxStyleNormalRegionColumn->Font.pointSize(), 12);
    EXPECT_EQ(Program->GlobalsForm()->cxStyleBaseRegionColumn->Color, QColor(255, 242, 224));
    EXPECT_EQ(Program->GlobalsForm()->cxStyleBaseRegionColumnReadOnly->TextColor, QColor(Qt::gray));
    EXPECT_EQ(Commands, (std::vector<std::string>{"ApplyTranslationsFont"}));
    // Cleared so that closing all windows asks nothing.
    Main()->ActiveDocument()->Modified = false;
    Trigger("actFileCloseAll");
}

// The Tools command shows the wizard modally by object name. Rejected, it opens no window.
TEST_F(MainFormTest, ToolsCommandShowsTheTranslateDatabaseWizard)
{
    Start("", {}, false);
    Dialogs.ModalAnswers.push_back([](QDialog& Dialog) {
        EXPECT_EQ(Dialog.objectName(), "TranslateIBDBForm");
        return int(QDialog::Rejected);
    });
    Trigger("actToolsTranslateDB");
    EXPECT_EQ(WindowCount(), 0u);
}

// An exception leaving a handler is caught and reported as a message containing its text, and the
// call answers false. A handler that returns normally passes its true through.
TEST_F(MainFormTest, AnExceptionLeavingAHandlerIsReported)
{
    Start();
    Messages.Expect(999999);
    EXPECT_FALSE(GuardedNotify([]() -> bool { throw rtl::Exception("broken handler"); }));
    EXPECT_NE(Messages.Requests().at(0).Text.find("broken handler"), std::string::npos);
    EXPECT_TRUE(GuardedNotify([] { return true; }));
}

// Saves a picture of the Dutch main window with two cascaded documents at 900 by 600.
TEST_F(MainFormTest, WritesTheMainWindowToPNG)
{
    Start("[I18n]\nLanguage=nl\nCountry=NL\n");
    Trigger("actFileNewTDB");
    Trigger("actFileNewRDB");
    Trigger("actWindowCascade");
    Main()->resize(900, 600);
    QApplication::processEvents();
    QDir().mkpath("verbatix_png");
    EXPECT_TRUE(Main()->grab().save("verbatix_png/MainForm.png"));
    Trigger("actFileCloseAll");
}

// ---------------------------------------------------------------- region databases

// What the user types into a field: the text, with the edit signal.
void Type(QLineEdit* Edit, const char* Text)
{
    // setText does not emit textEdited, which Qt sends only for the user's own edits, so it is
    // emitted by hand to run the handlers that listen for user edits.
    Edit->setText(QString::fromUtf8(Text));
    Q_EMIT Edit->textEdited(Edit->text());
}

// Region tests use the program's own document windows, with TestDocumentForm kinds left out. Open
// fixes the examples' clock so that the time examples are the same on every run.
class RegionDatabaseTest : public MainFormTest {
protected:
    TRDBForm* Open()
    {
        Start("", {}, false);
        Main()->Controller().OpenFile((Dir / "regions.rdb").string());
        auto* form = dynamic_cast<TRDBForm*>(Main()->ActiveDocument());
        EXPECT_NE(form, nullptr);
        if (form) {
            // 2024-07-01 10:00 UTC
            form->RDBExamplesFrame->Clock = [] { return int64_t{63855424800000}; };
            // The examples were computed when the file opened, with the real clock, so they are
            // computed again with the fixed one.
            form->RDBExamplesFrame->UpdateExamples();
        }
        return form;
    }
};

// Opens the example file with six regions, de_DE shown first, and its local and internal example
// times two hours apart at the fixed clock.
TEST_F(RegionDatabaseTest, OpensAndEditsThroughTheModel)
{
    TRDBForm* form = Open();
    ASSERT_NE(form, nullptr);
    TRDBRegionFrame* frame = form->RDBRegionFrame;
    EXPECT_EQ(frame->cmbRegion->count(), 6);
    EXPECT_EQ(frame->cmbRegion->currentText(), "de_DE");
    EXPECT_EQ(frame->ledShortDateFormat->text(), "dd.MM.yyyy");
    EXPECT_EQ(frame->cxlvTimeZones->count(), 2);
    EXPECT_EQ(frame->cmbDefaultTimeZone->currentText(), "Europe/Berlin");
    EXPECT_EQ(frame->cmbSelectTimeZone->count(), 7);
    EXPECT_TRUE(frame->ledShortDateFormat->toolTip().startsWith("Date format specifiers:\n\nd - "));
    EXPECT_EQ(form->RDBExamplesFrame->lblLocalTime->text(), "12:00");
    EXPECT_EQ(form->RDBExamplesFrame->lblInternalTime->text(), "10:00");
    EXPECT_EQ(form->RDBExamplesFrame->lblDigitsAndCurrency->text(), "€ 123.456,78");

    // A new time separator carries into both time patterns and the examples;
    // the field typed in keeps what the user typed.
    Type(frame->edtTimeSeparator, ".");
    EXPECT_EQ(frame->ledShortTimeFormat->text(), "hh.mm");
    EXPECT_EQ(frame->ledLongTimeFormat->text(), "hh.mm.ss");
    EXPECT_EQ(frame->edtTimeSeparator->text(), ".");
    EXPECT_EQ(form->RDBExamplesFrame->lblLocalTime->text(), "12.00");
    EXPECT_TRUE(form->Modified);

    // "None" as default: local time is universal time.
    frame->cmbDefaultTimeZone->setCurrentIndex(0);
    Q_EMIT frame->cmbDefaultTimeZone->activated(0);
    EXPECT_EQ(form->Model()->CurrentRegion()->TimeZone(), nullptr);
    EXPECT_EQ(form->RDBExamplesFrame->lblLocalTime->text(), "10.00");

    // Removing the offered zone that is the default sets "None".
    frame->cmbDefaultTimeZone->setCurrentIndex(1);
    Q_EMIT frame->cmbDefaultTimeZone->activated(1);
    const QString zone = frame->cmbDefaultTimeZone->currentText();
    frame->cxlvTimeZones->setCurrentItem(frame->cxlvTimeZones->findItems(zone, Qt::MatchExactly).at(0));
    Trigger("actRDBRegionPopupRemoveSelectedTimeZone");
    EXPECT_EQ(frame->cmbDefaultTimeZone->currentText(), "None");
    EXPECT_EQ(frame->cxlvTimeZones->count(), 1);
    EXPECT_EQ(form->Model()->CurrentRegion()->TimeZone(), nullptr);

    // It comes back through the add command.
    frame->cmbSelectTimeZone->setCurrentIndex(frame->cmbSelectTimeZone->findText(zone));
    Trigger("actRDBRegionAddSupportedTimeZone");
    EXPECT_EQ(frame->cxlvTimeZones->count(), 2);

    // Another region: all fields follow.
    frame->cmbRegion->setCurrentIndex(frame->cmbRegion->findText("en_GB"));
    // activated is emitted again by hand so that the frame loads en_GB's settings.
    Q_EMIT frame->cmbRegion->activated(frame->cmbRegion->currentIndex());
    EXPECT_EQ(frame->ledShortDateFormat->text(), "dd/MM/yyyy");
    EXPECT_EQ(form->RDBExamplesFrame->lblDigitsAndCurrency->text(), "£ 123,456.78");

    // Saving keeps the previous file as a backup.
    const std::string before = ReadFile((Dir / "regions.rdb").string());
    Trigger("actFileSave");
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(ReadFile((Dir / "regions.bak").string()), before);
    EXPECT_NE(ReadFile((Dir / "regions.rdb").string()).find("ShortTimeFormat='hh.mm'"), std::string::npos);
    Trigger("actFileCloseAll");
}

// Changes made on the model, not through the frame, still update every field.
TEST_F(RegionDatabaseTest, TheFramesFollowChangesFromElsewhere)
{
    TRDBForm* form = Open();
    ASSERT_NE(form, nullptr);
    TRDBRegionFrame* frame = form->RDBRegionFrame;
    // A region added by the window's commands becomes the one shown, empty.
    AddNewRegion(*form->Model(), "nl", "AW");
    EXPECT_EQ(frame->cmbRegion->count(), 7);
    EXPECT_EQ(frame->cmbRegion->currentText(), "nl_AW");
    EXPECT_EQ(frame->edtDecimalSymbol->text(), "");
    EXPECT_EQ(frame->cmbDefaultTimeZone->currentText(), "None");
    EXPECT_EQ(form->RDBExamplesFrame->lblDigitsAndCurrency->text(), " 12345678");
    // Removed, the first region left is shown.
    RemoveRegions(*form->Model(), {form->Model()->CurrentRegion()});
    EXPECT_EQ(frame->cmbRegion->count(), 6);
    EXPECT_EQ(frame->cmbRegion->currentText(), "de_DE");
    // A setting changed elsewhere is shown; a zone removed from the database
    // leaves the lists.
    form->Model()->SetCurrencySymbol(rcsDocument, "EUR");
    EXPECT_EQ(frame->edtCurrencySymbol->text(), "EUR");
    RemoveTimeZones(*form->Model(), {form->Model()->TimeZoneByName("Europe/Berlin")});
    EXPECT_EQ(frame->cmbDefaultTimeZone->currentText(), "None");
    EXPECT_EQ(frame->cxlvTimeZones->count(), 1);
    EXPECT_EQ(frame->cmbSelectTimeZone->findText("Europe/Berlin"), -1);
    form->Modified = false;
    Trigger("actFileCloseAll");
}

// A header the reader refuses gives one message and no window.
TEST_F(RegionDatabaseTest, AFileThatIsNoRegionDatabaseIsRefused)
{
    Start("", {}, false);
    Messages.Expect(100000);
    Main()->Controller().OpenFile(File("broken.rdb", "[Header]\r\nVersion=oops\r\n"));
    EXPECT_EQ(WindowCount(), 0u);
}

// A new region database has no regions, so the format fields are disabled and the examples are
// empty.
TEST_F(RegionDatabaseTest, NewDatabasesStartEmpty)
{
    Start("", {}, false);
    Trigger("actFileNewRDB");
    auto* form = dynamic_cast<TRDBForm*>(Main()->ActiveDocument());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Untitled1.rdb");
    EXPECT_EQ(form->RDBRegionFrame->cmbRegion->count(), 0);
    EXPECT_FALSE(form->RDBRegionFrame->ledShortDateFormat->parentWidget()->isEnabled());
    EXPECT_EQ(form->RDBExamplesFrame->lblLocalTime->text(), "");
    Trigger("actFileCloseAll");
}

// The main window's minimum size fits a 1024 by 768 screen. The chrome is the main window's size
// minus the viewport, and that plus the region window's minimum hint must also fit.
TEST_F(RegionDatabaseTest, TheMainWindowFitsTheScreenAfterOpeningARegionDatabase)
{
    Start("", {}, false);
    Main()->Controller().OpenFile((Dir / "regions.rdb").string());
    QApplication::processEvents();
    auto* form = dynamic_cast<TRDBForm*>(Main()->ActiveDocument());
    ASSERT_NE(form, nullptr);
    const QSize needed = Main()->minimumSizeHint().expandedTo(Main()->minimumSize());
    EXPECT_LE(needed.width(), 1024);
    EXPECT_LE(needed.height(), 768);
    EXPECT_TRUE(Main()->screen()->availableGeometry().contains(Main()->frameGeometry()));
    // On a 1024x768 screen the main window holds the region window whole.
    const QSize chrome = Main()->size() - Main()->MdiArea()->viewport()->size();
    const QSize document = form->SubWindow()->minimumSizeHint();
    EXPECT_LE(document.width() + chrome.width(), 1024);
    EXPECT_LE(document.height() + chrome.height(), 768) << document.height() << " + " << chrome.height();
    EXPECT_GE(form->SubWindow()->height(), document.height());
    QDir().mkpath("verbatix_png");
    EXPECT_TRUE(Main()->grab().save("verbatix_png/MainFormRDB.png"));
}

// Tiled beside a translation database, the region window still shows the
// whole text of each format string, in every region.
TEST_F(RegionDatabaseTest, TiledTheFormatStringsAreShownWhole)
{
    TRDBForm* form = Open();
    ASSERT_NE(form, nullptr);
    Main()->resize(1024, 740);
    Trigger("actFileNewTDB");
    // The tiling command is triggered again after each region change, since another region's
    // format texts can change the frame's layout.
    for (const char* command : {"actWindowTileVertical", "actWindowTileHorizontal"}) {
        SCOPED_TRACE(command);
        Trigger(command);
        TRDBRegionFrame* frame = form->RDBRegionFrame;
        for (int region = 0; region < frame->cmbRegion->count(); ++region) {
            frame->cmbRegion->setCurrentIndex(region);
            Q_EMIT frame->cmbRegion->activated(region);
            Trigger(command);
            QApplication::processEvents();
            for (QLineEdit* edit : {frame->ledShortDateFormat, frame->ledLongDateFormat, frame->ledShortTimeFormat,
                                    frame->ledLongTimeFormat}) {
                const int text = edit->fontMetrics().horizontalAdvance(edit->text());
                // The edit must be at least 10 pixels wider than its text.
                EXPECT_GE(edit->width() - 10, text) << S(frame->cmbRegion->currentText()) << " " << S(edit->text());
            }
        }
    }
    QDir().mkpath("verbatix_png");
    EXPECT_TRUE(Main()->grab().save("verbatix_png/MainFormTiledRDB.png"));
    Trigger("actFileCloseAll");
}

// Without a stored place, the main window grows only as far as the region window needs. The window
// fills the area's full width and keeps at least its minimum height.
TEST_F(RegionDatabaseTest, ARegionDatabaseOpenedAtStartUpFillsTheArea)
{
    // Named on the command line, the file opens before the main window is
    // first shown.
    Start("", {(Dir / "regions.rdb").string()}, false);
    QApplication::processEvents();
    auto* form = dynamic_cast<TRDBForm*>(Main()->ActiveDocument());
    ASSERT_NE(form, nullptr);
    const QSize area = Main()->MdiArea()->viewport()->size();
    const QSize window = form->SubWindow()->size();
    EXPECT_EQ(window.width(), area.width());
    EXPECT_GE(window.height(), form->SubWindow()->minimumSizeHint().height());
    EXPECT_TRUE(Main()->screen()->availableGeometry().contains(Main()->frameGeometry()));
    EXPECT_LT(Main()->height(), Main()->screen()->availableGeometry().height()) << "grown only as far as needed";
}

// Saves pictures of the maximized region window's regions page and time-zones page.
TEST_F(RegionDatabaseTest, WritesTheRegionWindowToPNG)
{
    TRDBForm* form = Open();
    ASSERT_NE(form, nullptr);
    Main()->resize(900, 800);
    form->SubWindow()->showMaximized();
    Main()->UpdateActions();
    QApplication::processEvents();
    QDir().mkpath("verbatix_png");
    EXPECT_TRUE(form->grab().save("verbatix_png/RDBForm.png"));
    form->pcRDB->setCurrentWidget(form->tsTimeZones);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save("verbatix_png/RDBFormTimeZones.png"));
    Trigger("actFileCloseAll");
}

// ---------------------------------------------------------------- region dialogs

// Chooses Text in a combo box as the user would.
void Choose(QComboBox* Box, const char* Text)
{
    // The ASSERT stops only this helper; a missing text still fails the test. activated is emitted
    // because setCurrentIndex alone does not send it.
    const int index = Box->findText(QString::fromUtf8(Text));
    ASSERT_GE(index, 0) << Text;
    Box->setCurrentIndex(index);
    Q_EMIT Box->activated(index);
}

// The names of a region list's rows and whether each is checked ("+name" / "-name").
std::vector<std::string> Rows(QTreeWidget* List)
{
    std::vector<std::string> rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = List->topLevelItem(i);
        // Column 0 holds the check and column 1 the name, giving for example "+de_DE" or "-nl_NL".
        rows.push_back((row->checkState(0) == Qt::Checked ? "+" : "-") + S(row->text(1)));
    }
    return rows;
}

void Check(QTreeWidget* List, const char* Name, bool Checked = true)
{
    // The name must match exactly one row in column 1.
    const auto rows = List->findItems(Name, Qt::MatchExactly, 1);
    ASSERT_EQ(rows.size(), 1) << Name;
    rows.front()->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}

// The dialog lists every language and country, sorted, with the first entry chosen. nl_NL and
// nl_BE are refused with one message each and the dialog stays open; nl_AW is added and becomes
// the current region.
TEST_F(RegionDatabaseTest, TheAddRegionDialogRefusesARegionThatIsPresent)
{
    TRDBForm* form = Open();
    ASSERT_NE(form, nullptr);
    TAddRegionForm* dialog = Program->AddRegionForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GRegionDialogs.AddRegion, dialog);
    // Sorted names of every language and country, the first chosen.
    EXPECT_EQ(dialog->cmbLanguage->count(), 139);
    EXPECT_EQ(dialog->cmbCountry->count(), 240);
    EXPECT_EQ(dialog->cmbLanguage->currentIndex(), 0);
    EXPECT_LT(dialog->cmbLanguage->itemText(0), dialog->cmbLanguage->itemText(1));
    EXPECT_EQ(dialog->cmbLanguage->maxVisibleItems(), 15);

    Messages.Expect(100200);
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        EXPECT_EQ(dialog->Regions, form->Model()->Regions());
        Choose(dialog->cmbLanguage, "Dutch");
        Choose(dialog->cmbCountry, "Netherlands");
        dialog->btnAdd->click();
        EXPECT_TRUE(dialog->isVisible());  // refused: still open
        Choose(dialog->cmbCountry, "Belgium");
        dialog->btnAdd->click();
        EXPECT_TRUE(dialog->isVisible());  // nl_BE is there too
        Choose(dialog->cmbCountry, "Aruba");
        EXPECT_EQ(dialog->SelectedLanguageCode(), "nl");
        EXPECT_EQ(dialog->SelectedCountryCode(), "AW");
        dialog->btnAdd->click();
        return dialog->result();
    });
    Messages.Expect(100200);
    // The button stands for the main window's command.
    Main()->UpdateActions();
    // The frame's button stands for the main window's command, which is why the actions are
    // refreshed first.
    form->RDBRegionFrame->btnAddRegion->click();
    QApplication::processEvents();
    EXPECT_EQ(Dialogs.Requests, (std::vector<std::string>{"modal:AddRegionForm"}));
    EXPECT_EQ(Messages.Requests().at(0).Text, "You cannot add a region that is already supported.");
    EXPECT_EQ(form->RDBRegionFrame->cmbRegion->currentText(), "nl_AW");
    EXPECT_EQ(form->Model()->CurrentRegion()->GetName(), "nl_AW");
    EXPECT_TRUE(form->Modified);

    // Cancelled, nothing is added.
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        dialog->btnCanel->click();
        return dialog->result();
    });
    // The cancelled dialog leaves the region count at seven, six plus nl_AW.
    Trigger("actRegionAdd");
    EXPECT_EQ(form->Model()->Regions()->GetSize(), 7);
    form->Modified = false;
    Trigger("actFileCloseAll");
}

// de_DE is the current region and is removed, so en_GB, the first region left, becomes current.
// The dialog's chosen set is empty afterwards.
TEST_F(RegionDatabaseTest, TheRemoveRegionDialogRemovesTheCheckedRegions)
{
    TRDBForm* form = Open();
    ASSERT_NE(form, nullptr);
    TRemoveRegionForm* dialog = Program->RemoveRegionForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lvRegions->headerItem()->text(2), "Language");
    EXPECT_EQ(dialog->lvRegions->headerItem()->text(3), "Country");
    EXPECT_EQ(dialog->lvRegions->headerItem()->text(1), "");

    // Nothing checked: said so, the dialog stays; then two are removed, one of
    // them the current region, and the first one left becomes current.
    Messages.Expect(100103);
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        EXPECT_EQ(Rows(dialog->lvRegions),
                  (std::vector<std::string>{"-de_DE", "-en_GB", "-en_US", "-fr_FR", "-nl_BE", "-nl_NL"}));
        EXPECT_EQ(dialog->lvRegions->topLevelItem(5)->text(2), "Dutch");
        EXPECT_EQ(dialog->lvRegions->topLevelItem(5)->text(3), "Netherlands");
        dialog->btnRemove->click();
        EXPECT_TRUE(dialog->isVisible());
        Check(dialog->lvRegions, "de_DE");
        Check(dialog->lvRegions, "nl_BE");
        dialog->btnRemove->click();
        return dialog->result();
    });
    form->RDBRegionFrame->cmbRegion->setCurrentIndex(0);
    Main()->UpdateActions();
    EXPECT_TRUE(form->RDBRegionFrame->btnRemoveRegion->isEnabled());
    form->RDBRegionFrame->btnRemoveRegion->click();
    QApplication::processEvents();
    EXPECT_EQ(Messages.Requests().at(0).Text, "You must select at least one region from the list.");
    EXPECT_EQ(form->Model()->Regions()->ToString(), "en_GB, en_US, fr_FR, nl_NL");
    EXPECT_EQ(form->RDBRegionFrame->cmbRegion->currentText(), "en_GB");
    EXPECT_TRUE(dialog->Chosen->IsEmpty());

    // Every region removed: none is current, and the command is disabled.
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        for (const char* name : {"en_GB", "en_US", "fr_FR", "nl_NL"})
            Check(dialog->lvRegions, name);
        dialog->btnRemove->click();
        return dialog->result();
    });
    Trigger("actRegionRemove");
    EXPECT_EQ(form->Model()->CurrentRegion(), nullptr);
    EXPECT_EQ(form->RDBRegionFrame->cmbRegion->count(), 0);
    Main()->UpdateActions();
    EXPECT_FALSE(Main()->Action("actRegionRemove")->isEnabled());
    EXPECT_FALSE(form->RDBRegionFrame->btnRemoveRegion->isEnabled());
    form->Modified = false;
    Trigger("actFileCloseAll");
}

// ---------------------------------------------------------------- time zones

int64_t Count(int y, int m, int d, int hh = 0, int mm = 0)
{
    // Milliseconds from the day origin of TkelCustomDateTime, so Count(2024, 4, 1, 1) is that
    // day's number times kelMSecsPerDay plus one kelMSecsPerHour, with the same origin that
    // GetDateTimeRepr uses.
    return TkelCustomDateTime::DayNumber(y, m, d) * kelMSecsPerDay + hh * kelMSecsPerHour + mm * kelMSecsPerMinute;
}

// What the user sets in a date editor: the value, then the end of the edit.
void Enter(gui::TDateField* Edit, const QDateTime& Value)
{
    // Sets the value directly, then emits the end of the edit by hand so that the page's handler
    // stores it.
    Edit->SetDateTime(Value);
    Q_EMIT Edit->EditingFinished();
}

// How a typed date is ended: Enter, or Tab to the next field.
enum class TDateEnd { Enter, Tab };

// Types Text into a date editor key by key, over what it shows, as the
// keyboard does: into the field's line edit (its focus proxy), which passes
// what it does not take (Enter) on to the field and its parents. Then ends
// the edit.
void TypeDate(gui::TDateField* Edit, const QString& Text, TDateEnd End = TDateEnd::Enter)
{
    QLineEdit* line = Edit->LineEdit();
    // Selecting everything first makes the typed text replace what the field shows.
    line->selectAll();
    const auto key = [line](int Key, const QString& Chars) {
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Chars);
        QApplication::sendEvent(line, &press);
        QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Chars);
        QApplication::sendEvent(line, &release);
    };
    // A digit maps to Qt::Key_0 plus its value. Any other character uses its upper-case code point
    // as the key, which for ASCII equals Qt's key code, so "/" sends Qt::Key_Slash.
    for (QChar c : Text)
        key(c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode(), QString(c));
    if (End == TDateEnd::Enter) {
        key(Qt::Key_Return, QStringLiteral("\r"));
        return;
    }
    // Tab is sent as a loss of focus with TabFocusReason, with no Tab key press.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(line, &out);
}

// Clicks row Index of a list.
void SelectRow(QTreeWidget* List, int Index)
{
    List->setCurrentItem(List->topLevelItem(Index));
}

// Time-zone tests open the example database on its time-zones tab. Zone is the model's current
// zone, and Period reads its daylight-saving periods by position. Close clears Modified so that
// closing all windows asks nothing.
class TimeZonePageTest : public RegionDatabaseTest {
protected:
    TRDBTimeZoneFrame* OpenZones()
    {
        Form = Open();
        if (!Form)
            return nullptr;
        Form->pcRDB->setCurrentWidget(Form->tsTimeZones);
        return Form->RDBTimeZoneFrame;
    }
    TkelTimeZone* Zone() const { return Form->Model()->CurrentTimeZone(); }
    TkelDSTPeriod* Period(int Index) const
    {
        return rtl::As<TkelDSTPeriod>(Zone()->GetDSTChanges()->GetElement(Index));
    }
    void Close()
    {
        Form->Modified = false;
        Trigger("actFileCloseAll");
    }
    TRDBForm* Form = nullptr;
};

// The page opens on Europe/Amsterdam, one hour ahead with seven periods.
TEST_F(TimeZonePageTest, TheGMTDifferenceIsEditedWithSignNumberAndUnit)
{
    TRDBTimeZoneFrame* frame = OpenZones();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Form->pcRDB->tabText(1), "&Timezones");
    EXPECT_EQ(frame->cmbTimeZone->count(), 7);
    EXPECT_EQ(frame->cmbTimeZone->currentText(), "Europe/Amsterdam");
    EXPECT_EQ(frame->cmbSign->currentText(), "+");
    EXPECT_EQ(frame->meGMTDiff->text(), "1");
    EXPECT_EQ(frame->cmbTimeUnitGMT->currentText(), "Hours");
    EXPECT_EQ(frame->cxlvDSTPeriods->topLevelItemCount(), 7);

    // -5 h shows "-" and 5; "+" makes it +5 h and the periods keep their local times.
    Choose(frame->cmbTimeZone, "US/Eastern");
    EXPECT_EQ(Zone()->GetName(), "US/Eastern");
    EXPECT_EQ(frame->cmbSign->currentText(), "-");
    EXPECT_EQ(frame->meGMTDiff->text(), "5");
    const QString firstStart = frame->cxlvDSTPeriods->topLevelItem(0)->text(0);
    Choose(frame->cmbSign, "+");
    // With the sign switched to "+", US/Eastern's difference becomes 5 times 3600000 milliseconds.
    EXPECT_EQ(Zone()->GetGMTDiff(), 5 * kelMSecsPerHour);
    EXPECT_EQ(frame->cxlvDSTPeriods->topLevelItem(0)->text(0), firstStart);
    EXPECT_TRUE(Form->Modified);

    // A number with the comma, in another unit; the unit list only rewrites the field.
    Type(frame->meGMTDiff, "5,5");
    // "5,5" hours is 5.5 times 3600000, which is 19800000 milliseconds.
    EXPECT_EQ(Zone()->GetGMTDiff(), 19800000);
    Choose(frame->cmbTimeUnitGMT, "Minutes");
    // Changing the unit only rewrites the field: 19800000 divided by 60000 gives "330".
    EXPECT_EQ(frame->meGMTDiff->text(), "330");
    Type(frame->meGMTDiff, "90");
    // 90 minutes times 60000 is 5400000. The minus sign then negates it, and an empty field gives
    // 0.
    EXPECT_EQ(Zone()->GetGMTDiff(), 5400000);
    Choose(frame->cmbSign, "-");
    EXPECT_EQ(Zone()->GetGMTDiff(), -5400000);
    Type(frame->meGMTDiff, "");
    EXPECT_EQ(Zone()->GetGMTDiff(), 0);
    // A change from elsewhere shows in hours.
    Form->Model()->SetGMTDiff(rcsDocument, -9000000);
    EXPECT_EQ(frame->cmbSign->currentText(), "-");
    EXPECT_EQ(frame->cmbTimeUnitGMT->currentText(), "Hours");
    EXPECT_EQ(frame->meGMTDiff->text(), "2,5");
    Close();
}

TEST_F(TimeZonePageTest, PeriodsAreShownAndEditedInLocalTime)
{
    TRDBTimeZoneFrame* frame = OpenZones();
    ASSERT_NE(frame, nullptr);
    // Europe/Amsterdam, +1 h: 2024-03-31 01:00 UTC to 2024-10-27 00:59:59.999 UTC.
    QTreeWidgetItem* first = frame->cxlvDSTPeriods->topLevelItem(0);
    EXPECT_TRUE(first->isSelected());
    // The interface's region (en_US here) gives the patterns.
    EXPECT_EQ(first->text(0), "03/31/2024 2:00:00 AM");
    EXPECT_EQ(first->text(1), "10/27/2024 2:59:59 AM");
    EXPECT_EQ(frame->deDSTStart->DisplayFormat(), "MM/dd/yyyy h:mm:ss AP");
    EXPECT_EQ(first->text(2), "3600000");
    EXPECT_EQ(frame->deDSTStart->DateTime(), QDateTime(QDate(2024, 3, 31), QTime(2, 0), Qt::UTC));
    EXPECT_EQ(frame->deDSTEnd->DateTime(), QDateTime(QDate(2024, 10, 27), QTime(2, 59, 59, 999), Qt::UTC));
    EXPECT_EQ(frame->meDSTDiff->text(), "1");
    EXPECT_TRUE(frame->deDSTStart->isEnabled());

    // 90 minutes of summer time: the upper bound moves so that the local end stays.
    const QDateTime end = frame->deDSTEnd->DateTime();
    const int64_t upper = Period(0)->GetUpperBound()->GetDateTimeRepr();
    Choose(frame->cmbTimeUnitDST, "Minutes");
    EXPECT_EQ(frame->meDSTDiff->text(), "60");
    Type(frame->meDSTDiff, "90");
    EXPECT_EQ(Period(0)->GetDSTDiff(), 5400000);
    // Raising the daylight-saving difference from 60 to 90 minutes adds 1800000 milliseconds. The
    // upper bound moves back by the same amount, so GMT plus DST still ends at 2:59:59 local.
    EXPECT_EQ(Period(0)->GetUpperBound()->GetDateTimeRepr(), upper - 1800000);
    EXPECT_EQ(first->text(2), "5400000");
    EXPECT_EQ(frame->deDSTEnd->DateTime(), end);

    // An end equal to the start, or one that reaches into the next period, is
    // refused and the editor shows the period again.
    Messages.Expect(100203);
    Enter(frame->deDSTEnd, frame->deDSTStart->DateTime());
    EXPECT_EQ(frame->deDSTEnd->DateTime(), end);
    Messages.Expect(100204);
    Enter(frame->deDSTEnd, QDateTime(QDate(2025, 4, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(frame->deDSTEnd->DateTime(), end);
    EXPECT_EQ(Period(0)->GetUpperBound()->GetDateTimeRepr(), upper - 1800000);

    // A start one day later: stored as universal time, shown in the row.
    const QString before = first->text(0);
    Enter(frame->deDSTStart, QDateTime(QDate(2024, 4, 1), QTime(2, 0), Qt::UTC));
    // Local 02:00 minus Amsterdam's one hour gives 01:00 UTC on the new start day.
    EXPECT_EQ(Period(0)->GetLowerBound()->GetDateTimeRepr(), Count(2024, 4, 1, 1));
    EXPECT_NE(first->text(0), before);
    EXPECT_EQ(frame->deDSTStart->DateTime(), QDateTime(QDate(2024, 4, 1), QTime(2, 0), Qt::UTC));

    // Removing the selected second period selects the first.
    SelectRow(frame->cxlvDSTPeriods, 1);
    // Row 1 is the 2025 period, whose start is loaded into the editor when it is selected.
    EXPECT_EQ(frame->deDSTStart->DateTime().date(), QDate(2025, 3, 30));
    Main()->UpdateActions();
    ASSERT_TRUE(Main()->Action("actRDBTimeZonePopupRemoveDSTChange")->isEnabled());
    Trigger("actRDBTimeZonePopupRemoveDSTChange");
    EXPECT_EQ(Zone()->GetDSTChanges()->GetSize(), 6);
    EXPECT_EQ(frame->cxlvDSTPeriods->topLevelItemCount(), 6);
    EXPECT_TRUE(frame->cxlvDSTPeriods->topLevelItem(0)->isSelected());
    // After removal, the first row is selected again, showing the start edited above.
    EXPECT_EQ(frame->deDSTStart->DateTime().date(), QDate(2024, 4, 1));
    Close();
}

// A start typed key by key as a translator types it (in the region's order,
// month first here) is taken in the zone's local time; an impossible date is
// refused aloud in the program's language, in one sentence, once, whether
// Enter or Tab ends it, and the period keeps its start. The calendar speaks
// the program's language too.
TEST_F(TimeZonePageTest, ATypedStartIsTakenAndAnImpossibleOneRefusedOnce)
{
    // Typed in en_US order, month first. "4/1/2024 2:00" is 02:00 local, stored as 01:00 UTC.
    TRDBTimeZoneFrame* frame = OpenZones();
    ASSERT_NE(frame, nullptr);
    TypeDate(frame->deDSTStart, QStringLiteral("4/1/2024 2:00"));
    EXPECT_EQ(Period(0)->GetLowerBound()->GetDateTimeRepr(), Count(2024, 4, 1, 1));
    EXPECT_EQ(frame->deDSTStart->DateTime(), QDateTime(QDate(2024, 4, 1), QTime(2, 0), Qt::UTC));
    TypeDate(frame->deDSTStart, QStringLiteral("4/2/2024 2:00"), TDateEnd::Tab);
    EXPECT_EQ(Period(0)->GetLowerBound()->GetDateTimeRepr(), Count(2024, 4, 2, 1));

    const struct {
        TDateEnd End;
        QString Typed;
    } refused[] = {{TDateEnd::Enter, "02/30/2024 2:00:00 AM"}, {TDateEnd::Tab, "02/31/2024 2:00:00 AM"}};
    for (const auto& [end, typed] : refused) {
        // Messages are cleared for each case, so the count of one covers only this typed text.
        Messages.Clear();
        Messages.Expect(0);
        TypeDate(frame->deDSTStart, typed, end);
        ASSERT_EQ(Messages.Requests().size(), 1u) << typed.toStdString() << "\n" << Messages.Report();
        EXPECT_EQ(Messages.Requests().back().Text, "\"" + typed.toStdString() +
                                                       "\" is not a valid date and time. Type for example "
                                                       "03/15/1980 2:30:00 PM.");
        EXPECT_EQ(Period(0)->GetLowerBound()->GetDateTimeRepr(), Count(2024, 4, 2, 1));
    }
    // The calendar popup uses the program's English locale, so month 3 is "March".
    frame->deDSTStart->ShowCalendar();
    ASSERT_NE(frame->deDSTStart->Calendar(), nullptr);
    EXPECT_EQ(frame->deDSTStart->Calendar()->locale().monthName(3), QStringLiteral("March"));
    frame->deDSTStart->Calendar()->window()->hide();
    Close();
}

TEST_F(TimeZonePageTest, NewPeriodsFollowTheLastOrCoverToday)
{
    TRDBTimeZoneFrame* frame = OpenZones();
    ASSERT_NE(frame, nullptr);
    // After the last row, a year later.
    const QDateTime lastStart = frame->deDSTStart->DateTime();
    // The new period is added after the last row and selected. Its start and end are the previous
    // last period's moved one year on.
    Trigger("actRDBTimeZonePopupAddDSTChange");
    ASSERT_EQ(frame->cxlvDSTPeriods->topLevelItemCount(), 8);
    EXPECT_TRUE(frame->cxlvDSTPeriods->topLevelItem(7)->isSelected());
    SelectRow(frame->cxlvDSTPeriods, 6);
    const QDateTime start = frame->deDSTStart->DateTime();
    const QDateTime stop = frame->deDSTEnd->DateTime();
    SelectRow(frame->cxlvDSTPeriods, 7);
    EXPECT_EQ(frame->deDSTStart->DateTime(), start.addYears(1));
    EXPECT_EQ(frame->deDSTEnd->DateTime(), stop.addYears(1));
    // Confirms that the editor had shown the first period, not the last, before the command.
    EXPECT_NE(lastStart, start);

    // A zone without periods: today 00:00 to tomorrow 00:00 local, one hour.
    frame->Today = [] { return Count(2024, 7, 1); };
    Choose(frame->cmbTimeZone, "UTC");
    EXPECT_EQ(frame->cxlvDSTPeriods->topLevelItemCount(), 0);
    EXPECT_FALSE(frame->deDSTStart->isEnabled());
    Main()->UpdateActions();
    EXPECT_FALSE(Main()->Action("actRDBTimeZonePopupRemoveDSTChange")->isEnabled());
    Trigger("actRDBTimeZonePopupAddDSTChange");
    ASSERT_EQ(frame->cxlvDSTPeriods->topLevelItemCount(), 1);
    EXPECT_EQ(frame->deDSTStart->DateTime(), QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(frame->deDSTEnd->DateTime(), QDateTime(QDate(2024, 7, 2), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(frame->cxlvDSTPeriods->topLevelItem(0)->text(2), "3600000");
    EXPECT_TRUE(frame->deDSTStart->isEnabled());
    // A period longer than a year: the next one a year later would overlap
    // it, and is refused like an edited one.
    Enter(frame->deDSTEnd, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(LocalEnd(Zone(), Period(0)), Count(2026, 1, 1));
    Messages.Expect(100204);
    Trigger("actRDBTimeZonePopupAddDSTChange");
    EXPECT_EQ(Zone()->GetDSTChanges()->GetSize(), 1);
    EXPECT_EQ(frame->cxlvDSTPeriods->topLevelItemCount(), 1);
    EXPECT_TRUE(frame->meGMTDiff->isEnabled());
    Close();
}

// "Europe/Berlin" already exists and "America/New_York" is refused by a second message that names
// it. "Asia/Tokyo" is added with a zero difference and no periods, becomes current and is offered
// to the regions.
TEST_F(TimeZonePageTest, ZonesAreAddedAndRemovedThroughTheirDialogs)
{
    TRDBTimeZoneFrame* frame = OpenZones();
    ASSERT_NE(frame, nullptr);
    // An existing name and a name the file could not hold are refused.
    Messages.Expect(100205);
    Messages.Expect(100208);
    Dialogs.ModalAnswers.push_back([&](QDialog& Dialog) {
        auto& add = dynamic_cast<TAddTimeZoneForm&>(Dialog);
        EXPECT_EQ(add.windowTitle(), "Add Timezone");
        EXPECT_FALSE(add.btnAdd->isEnabled());
        add.ledTimeZoneIdentification->setText("Europe/Berlin");
        EXPECT_TRUE(add.btnAdd->isEnabled());
        add.btnAdd->click();
        EXPECT_TRUE(add.isVisible());
        add.ledTimeZoneIdentification->setText("America/New_York");
        add.btnAdd->click();
        EXPECT_TRUE(add.isVisible());
        add.ledTimeZoneIdentification->setText("Asia/Tokyo");
        add.btnAdd->click();
        return add.result();
    });
    Main()->UpdateActions();
    frame->btnAddTimeZone->click();
    QApplication::processEvents();
    EXPECT_NE(Messages.Requests().at(1).Text.find("'America/New_York'"), std::string::npos);
    EXPECT_EQ(Zone()->GetName(), "Asia/Tokyo");
    EXPECT_EQ(Zone()->GetGMTDiff(), 0);
    EXPECT_EQ(frame->cmbTimeZone->currentText(), "Asia/Tokyo");
    EXPECT_EQ(frame->cmbTimeZone->count(), 8);
    EXPECT_EQ(frame->cxlvDSTPeriods->topLevelItemCount(), 0);
    EXPECT_NE(Form->RDBRegionFrame->cmbSelectTimeZone->findText("Asia/Tokyo"), -1);

    // Nothing checked is refused; the current zone and one a region offers go.
    Messages.Expect(100206);
    // Nothing checked is refused with the dialog left open. Tokyo, the current zone, and Berlin
    // are then removed, and the current zone falls to Europe/Amsterdam.
    Dialogs.ModalAnswers.push_back([&](QDialog& Dialog) {
        auto& remove = dynamic_cast<TRemoveTimeZoneForm&>(Dialog);
        EXPECT_EQ(Rows(remove.lvTimeZones),
                  (std::vector<std::string>{"-Asia/Tokyo", "-Europe/Amsterdam", "-Europe/Berlin", "-Europe/Brussels",
                                            "-Europe/London", "-Europe/Paris", "-US/Eastern", "-UTC"}));
        remove.btnRemove->click();
        EXPECT_TRUE(remove.isVisible());
        Check(remove.lvTimeZones, "Asia/Tokyo");
        Check(remove.lvTimeZones, "Europe/Berlin");
        remove.btnRemove->click();
        return remove.result();
    });
    frame->btnRemoveTimeZone->click();
    QApplication::processEvents();
    EXPECT_EQ(Form->Model()->TimeZones()->GetSize(), 6);
    EXPECT_EQ(Zone()->GetName(), "Europe/Amsterdam");
    EXPECT_EQ(frame->cmbTimeZone->currentText(), "Europe/Amsterdam");
    EXPECT_EQ(frame->cmbTimeZone->findText("Europe/Berlin"), -1);
    EXPECT_EQ(Form->RDBRegionFrame->cxlvTimeZones->count(), 1);  // de_DE offered Berlin and UTC
    Close();
}

// A new database has no zones, so every field is disabled. Even after SetUIEnabled(true), typing a
// difference or adding a period changes nothing and the document stays unmodified.
TEST_F(TimeZonePageTest, WithoutZonesThePageIsDisabled)
{
    Start("", {}, false);
    Trigger("actFileNewRDB");
    auto* form = dynamic_cast<TRDBForm*>(Main()->ActiveDocument());
    ASSERT_NE(form, nullptr);
    TRDBTimeZoneFrame* frame = form->RDBTimeZoneFrame;
    EXPECT_FALSE(frame->meGMTDiff->isEnabled());
    EXPECT_EQ(frame->meGMTDiff->text(), "0");
    EXPECT_FALSE(frame->deDSTStart->isEnabled());
    Main()->UpdateActions();
    EXPECT_FALSE(Main()->Action("actRDBTimeZoneRemoveTimeZone")->isEnabled());
    EXPECT_TRUE(Main()->Action("actRDBTimeZoneAddTimeZone")->isEnabled());
    // Enabled after a busy phase, the handlers change nothing.
    form->SetUIEnabled(true);
    Type(frame->meGMTDiff, "3");
    Trigger("actRDBTimeZonePopupAddDSTChange");
    EXPECT_FALSE(form->Modified);
    Trigger("actFileCloseAll");
}

// ---------------------------------------------------------------- import wizard

// A region database with one region the example has (de_DE, other currency)
// and one it lacks (nl_AW, with a zone it lacks).
const char* const kImportSource =
    "[Header]\r\nVersion=1.0.0\r\nCompression=None\r\nRegions=de_DE,nl_AW\r\n"
    "TimeZones=America/Aruba,Europe/Berlin\r\n"
    "[de_DE]\r\nCurrencySymbol='DM'\r\nTimeZones=Europe/Berlin\r\nTimeZone=Europe/Berlin\r\n"
    "[nl_AW]\r\nDecimalSymbol=','\r\nTimeZones=America/Aruba\r\nTimeZone=America/Aruba\r\n"
    "[America/Aruba]\r\nGMTDiff=-14400000\r\n"
    "[Europe/Berlin]\r\nGMTDiff=7200000\r\n";

// Two refusals, one for a missing file and one for a damaged file, keep the wizard on its file
// page. The open dialog then supplies the source, and both of its regions are listed checked. Only
// nl_AW stays checked, so de_DE is not asked about, and nl_AW is added with its zone
// America/Aruba.
TEST_F(RegionDatabaseTest, TheImportWizardLoadsADatabaseAndPicksRegions)
{
    TRDBForm* form = Open();
    ASSERT_NE(form, nullptr);
    // The file name has a non-ASCII letter; the later check of the file-name field shows that it
    // comes back unchanged.
    const std::string source = File("bron-régions.rdb", kImportSource);
    const std::string broken = File("broken.rdb", "[Header]\r\nVersion=oops\r\n");
    TImportRegionsForm* wizard = Program->ImportRegionsForm();
    ASSERT_NE(wizard, nullptr);
    Messages.Expect(100003);
    Messages.Expect(100201);
    Dialogs.OpenAnswers.push_back({source});
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsIntroduction);
        EXPECT_EQ(wizard->lblTitle->text(), "Import regions");
        EXPECT_FALSE(wizard->btnBack->isEnabled());
        EXPECT_TRUE(wizard->btnNext->isEnabled());
        wizard->btnNext->click();
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsSelectRDB);
        EXPECT_EQ(wizard->lblTitle->text(), "Select region database");
        EXPECT_FALSE(wizard->btnNext->isEnabled());  // no file name yet
        // A missing file and a damaged one: said so, the wizard stays.
        wizard->edtFilename->setText(Q((Dir / "missing.rdb").string()));
        EXPECT_TRUE(wizard->btnNext->isEnabled());
        wizard->btnNext->click();
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsSelectRDB);
        wizard->edtFilename->setText(Q(broken));
        wizard->btnNext->click();
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsSelectRDB);
        EXPECT_EQ(wizard->Source, nullptr);
        // Chosen through the open dialog: every region listed, checked.
        wizard->btnSelectRDB->click();
        EXPECT_EQ(S(wizard->edtFilename->text()), source);
        wizard->btnNext->click();
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsSelectRegions);
        EXPECT_EQ(wizard->btnNext->text(), "&Finish");
        EXPECT_EQ(wizard->lblTitle->text(), "Select regions that must be imported");
        EXPECT_EQ(Rows(wizard->lvRegions), (std::vector<std::string>{"+de_DE", "+nl_AW"}));
        EXPECT_EQ(wizard->lvRegions->topLevelItem(1)->text(3), "Aruba");
        // Back goes to the file page; loading again replaces the list.
        wizard->btnBack->click();
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsSelectRDB);
        wizard->btnNext->click();
        EXPECT_EQ(Rows(wizard->lvRegions), (std::vector<std::string>{"+de_DE", "+nl_AW"}));
        wizard->btnBack->click();
        wizard->btnBack->click();
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsIntroduction);
        wizard->btnNext->click();
        wizard->btnNext->click();
        Check(wizard->lvRegions, "de_DE", false);
        wizard->btnNext->click();
        return wizard->result();
    });
    Trigger("actRegionImport");
    // The open dialog is requested from inside the modal wizard, after it was shown.
    EXPECT_EQ(Dialogs.Requests, (std::vector<std::string>{"modal:ImportRegionsForm", "open"}));
    EXPECT_EQ(form->Model()->Regions()->ToString(), "de_DE, en_GB, en_US, fr_FR, nl_AW, nl_BE, nl_NL");
    EXPECT_NE(form->Model()->TimeZoneByName("America/Aruba"), nullptr);
    EXPECT_EQ(form->RDBRegionFrame->cmbRegion->findText("nl_AW") >= 0, true);
    EXPECT_EQ(form->RDBTimeZoneFrame->cmbTimeZone->findText("America/Aruba") >= 0, true);

    // The next import starts again at the introduction, the file name kept;
    // unchecking everything imports nothing.
    Dialogs.ModalAnswers.push_back([&](QDialog&) {
        EXPECT_EQ(wizard->pcSteps->currentWidget(), wizard->tsIntroduction);
        EXPECT_EQ(S(wizard->edtFilename->text()), source);
        EXPECT_EQ(wizard->lvRegions->topLevelItemCount(), 0);
        wizard->btnNext->click();
        wizard->btnNext->click();
        Check(wizard->lvRegions, "de_DE", false);
        Check(wizard->lvRegions, "nl_AW", false);
        wizard->btnNext->click();
        return wizard->result();
    });
    form->Modified = false;
    Trigger("actRegionImport");
    EXPECT_EQ(form->Model()->Regions()->GetSize(), 7);
    EXPECT_FALSE(form->Modified);
    Trigger("actFileCloseAll");
}

TEST_F(RegionDatabaseTest, TheImportAsksAboutExistingRegionsAndZones)
{
    // The answer about de_DE, then about Europe/Berlin (when asked); what
    // de_DE's currency and Berlin's difference are afterwards.
    struct Case {
        TkelButton Region;
        TkelButton Zone;  // mbtnCloseDlg: not asked
        const char* Currency;
        int64_t BerlinDiff;
        bool ArubaAdded;
    };
    // Yes and Yes take the source's "DM" and its 7200000-millisecond Berlin difference. Yes to all
    // with No keeps the example's 3600000 for Berlin. No on de_DE skips the zone question. Cancel
    // adds nothing at all, not even nl_AW.
    const Case cases[] = {
        {mbtnYes, mbtnYes, "DM", 7200000, true},
        {mbtnYesToAll, mbtnNo, "DM", 3600000, true},
        {mbtnNo, mbtnCloseDlg, "€", 3600000, true},
        {mbtnCancel, mbtnCloseDlg, "€", 3600000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Region);
        TRDBForm* form = Open();
        ASSERT_NE(form, nullptr);
        const std::string source = File("source.rdb", kImportSource);
        TImportRegionsForm* wizard = Program->ImportRegionsForm();
        Dialogs.ModalAnswers.push_back([&](QDialog&) {
            wizard->edtFilename->setText(Q(source));
            wizard->btnNext->click();
            wizard->btnNext->click();
            wizard->btnNext->click();
            return wizard->result();
        });
        Messages.Expect(100202, c.Region);
        if (c.Zone != mbtnCloseDlg)
            Messages.Expect(100207, c.Zone);
        Trigger("actRegionImport");
        EXPECT_EQ(Messages.Requests().at(0).Text, "Do you want to replace region 'de_DE'?");
        TkelRegion* german = form->Model()->RegionByName("de_DE");
        ASSERT_NE(german, nullptr);
        EXPECT_EQ(german->CurrencySymbol, c.Currency);
        EXPECT_EQ(form->Model()->TimeZoneByName("Europe/Berlin")->GetGMTDiff(), c.BerlinDiff);
        EXPECT_EQ(form->Model()->RegionByName("nl_AW") != nullptr, c.ArubaAdded);
        EXPECT_EQ(form->Model()->TimeZoneByName("America/Aruba") != nullptr, c.ArubaAdded);
        // The window shows the region asked about.
        EXPECT_EQ(form->RDBRegionFrame->cmbRegion->findText("de_DE") >= 0, true);
        form->Modified = false;
        Trigger("actFileCloseAll");
        // Each case opens the database with a fresh program. The old one is shut down and its
        // messages checked here, and the scripted logs are cleared for the next case.
        Program.reset();
        EXPECT_TRUE(Messages.Done()) << Messages.Report();
        Messages.Clear();
        Dialogs.Requests.clear();
    }
}

}  // namespace
