/*
 * Tests TSettings, which reads an ini file when constructed and keeps defaults for every key that
 * is missing or cannot be parsed. It writes the file back when it is freed. Section and key order,
 * 1/0 booleans, decimal numbers and enum names are written exactly, and the user-message section
 * is rebuilt from the catalogue's registered set. A stored answer is taken only when its text
 * matches the catalogue. A failed read prevents the final write, and a failed write at destruction
 * is reported through a dialog instead of being thrown.
 */
#include "EdSettings.h"

#include "EditorTestSupport.h"
#include "kelUserMessages.h"

namespace {

using SettingsTest = CatalogueFixture;

TEST_F(SettingsTest, MissingFileGivesDefaults)
{
    TSettings settings(Temp / "none.ini");
    // A missing file is not an error. Every field keeps its default, with position and size at -1.
    EXPECT_EQ(settings.Top, -1);
    EXPECT_EQ(settings.Left, -1);
    EXPECT_EQ(settings.Width, -1);
    EXPECT_EQ(settings.Height, -1);
    EXPECT_FALSE(settings.Maximized);
    EXPECT_TRUE(settings.ShowAlfabetBar && settings.ShowTDBBar && settings.ShowMainBar);
    EXPECT_TRUE(settings.ShowStatusColumns && settings.ImmediateEditor);
    // The default font equals a value-initialised TTranslationsFont, whose name is Tahoma.
    EXPECT_EQ(settings.TranslationsFont, TTranslationsFont{});
    EXPECT_EQ(settings.TranslationsFont.Name, "Tahoma");
    EXPECT_EQ(settings.Language, "en");
    EXPECT_EQ(settings.Country, "US");
    EXPECT_EQ(settings.LogLevel, llNormal);
    EXPECT_EQ(settings.RecentFiles->GetSize(), 0);
}

TEST_F(SettingsTest, SaveWritesTheLayoutExactly)
{
    auto* settings = rtl::New<TSettings>(Temp / "v.ini");
    settings->Top = 10;
    settings->Left = 20;
    settings->Height = 300;
    settings->Width = 400;
    settings->Maximized = true;
    settings->ShowTDBBar = false;
    // The initialiser order is name, character set, colour, size and style, the same order the
    // keys are written in. Colour 0x0000FF is written as 255 and style 0x05 as 5.
    settings->TranslationsFont = {"DejaVu Sans", 0, 0x0000FF, 11, 0x05};
    settings->Language = "nl";
    settings->Country = "NL";
    settings->LogLevel = llDebug;
    settings->RecentFiles->Add("/data/a.tdb");
    settings->RecentFiles->Add("/data/b.rdb");
    settings->UserMessageInfos->GetByCode(100109)->NeverShowAgain = true;
    settings->UserMessageInfos->GetByCode(100109)->Button = mbtnYes;
    // Freeing the settings, not a Save call, is what writes the file here.
    rtl::Free(settings);  // writes the file
    // Sections are separated by one blank line. All five registered messages are written in code
    // order with the catalogue's unformatted text, and those never answered store mbtnOK.
    EXPECT_EQ(ReadFile(Temp / "v.ini"),
              "[Position]\nTop=10\nLeft=20\nHeight=300\nWidth=400\nMaximized=1\n"
              "\n[View]\nShowAlfabetBar=1\nShowTDBBar=0\nShowMainBar=1\nShowStatusColumns=1\nImmediateEditor=1\n"
              "\n[TranslationsFont]\nName=DejaVu Sans\nCharSet=0\nColor=255\nSize=11\nStyle=5\n"
              "\n[I18n]\nLanguage=nl\nCountry=NL\n"
              "\n[Tools]\nLogLevel=llDebug\n"
              "\n[Files]\nSize=2\nFile0=/data/a.tdb\nFile1=/data/b.rdb\n"
              "\n[UserMessages]\nSize=5\n"
              "UserMessage0Code=100004\n"
              "UserMessage0Msg=You must restart the application for the language settings to have effect.\n"
              "UserMessage0NeverShowAgain=0\nUserMessage0Button=mbtnOK\n"
              "UserMessage1Code=100109\n"
              "UserMessage1Msg=Are you sure you want to delete the selected translations?\n"
              "UserMessage1NeverShowAgain=1\nUserMessage1Button=mbtnYes\n"
              "UserMessage2Code=100115\n"
              "UserMessage2Msg=Are you sure you want to delete the region '%s' from the translation database?\n"
              "UserMessage2NeverShowAgain=0\nUserMessage2Button=mbtnOK\n"
              "UserMessage3Code=100120\n"
              "UserMessage3Msg=The sentence '%s' contains a slash character that is used incorrect. A slash must "
              "always be succeeded by another slash, 'r', 't', or 'n'. The sentence is replaced by '%s'.\n"
              "UserMessage3NeverShowAgain=0\nUserMessage3Button=mbtnOK\n"
              "UserMessage4Code=100123\n"
              "UserMessage4Msg=The sentence '%s' has leading or trailing spaces.\n"
              "UserMessage4NeverShowAgain=0\nUserMessage4Button=mbtnOK\n");

    // Read back into a fresh run: the same values.
    TSettings again(Temp / "v.ini");
    // Reading the same keys back gives the same values, recent-file order included.
    EXPECT_EQ(again.Top, 10);
    EXPECT_TRUE(again.Maximized);
    EXPECT_FALSE(again.ShowTDBBar);
    EXPECT_EQ(again.TranslationsFont, (TTranslationsFont{"DejaVu Sans", 0, 0x0000FF, 11, 0x05}));
    EXPECT_EQ(again.LogLevel, llDebug);
    EXPECT_EQ(again.RecentFiles->Names(), (std::vector<std::string>{"/data/a.tdb", "/data/b.rdb"}));
    EXPECT_TRUE(again.UserMessageInfos->GetByCode(100109)->NeverShowAgain);
}

TEST_F(SettingsTest, LogLevelNamesAreExact)
{
    struct Case {
        const char* Text;
        TkelLogLevel Level;
    };
    // Names must match exactly, case included. "LLDEBUG", "debug" and an empty value fall back to
    // the default llNormal.
    for (Case c : {Case{"llNone", llNone}, Case{"llErrors", llErrors}, Case{"llNormal", llNormal},
                   Case{"llInformational", llInformational}, Case{"llDebug", llDebug}, Case{"llAll", llAll},
                   Case{"LLDEBUG", llNormal}, Case{"debug", llNormal}, Case{"", llNormal}}) {
        WriteFile(Temp / "l.ini", std::string("[Tools]\nLogLevel=") + c.Text + "\n");
        TSettings settings(Temp / "l.ini");
        EXPECT_EQ(settings.LogLevel, c.Level) << c.Text;
        // The round trip holds for every level, the fallback cases included.
        EXPECT_EQ(StrToLogLevel(LogLevelToStr(c.Level)), c.Level);
    }
}

TEST_F(SettingsTest, RememberedAnswersAreTakenOnlyWithTheExactCatalogueText)
{
    WriteFile(Temp / "u.ini",
              "[UserMessages]\nSize=4\n"
              "UserMessage0Code=100109\n"
              "UserMessage0Msg=Are you sure you want to delete the selected translations?\n"
              "UserMessage0NeverShowAgain=1\nUserMessage0Button=mbtnNo\n"
              "UserMessage1Code=100115\n"
              "UserMessage1Msg=Are you sure you want to delete the region '%s' from the translation database!\n"
              "UserMessage1NeverShowAgain=1\nUserMessage1Button=mbtnYes\n"
              "UserMessage2Code=100104\nUserMessage2Msg=\nUserMessage2NeverShowAgain=1\nUserMessage2Button=mbtnYes\n"
              "UserMessage3Code=100004\n"
              "UserMessage3Msg=You must restart the application for the language settings to have effect.\n"
              "UserMessage3NeverShowAgain=1\nUserMessage3Button=bogus\n"
              "UserMessage4Code=100123\n"
              "UserMessage4Msg=The sentence '%s' has leading or trailing spaces.\n"
              "UserMessage4NeverShowAgain=1\nUserMessage4Button=mbtnOK\n");
    auto* settings = rtl::New<TSettings>(Temp / "u.ini");
    TkelUserMessageInfoSet* infos = settings->UserMessageInfos;
    EXPECT_TRUE(infos->GetByCode(100109)->NeverShowAgain);  // exact text: taken
    EXPECT_EQ(infos->GetByCode(100109)->Button, mbtnNo);
    EXPECT_FALSE(infos->GetByCode(100115)->NeverShowAgain);  // one character differs: dropped
    EXPECT_EQ(infos->GetByCode(100115)->Button, mbtnOK);
    EXPECT_FALSE(infos->IsElement(100104));  // unknown number: dropped
    EXPECT_TRUE(infos->GetByCode(100004)->NeverShowAgain);
    // An unreadable button name becomes mbtnUnknown, while the NeverShowAgain flag of the same
    // entry is still taken.
    EXPECT_EQ(infos->GetByCode(100004)->Button, mbtnUnknown);
    EXPECT_FALSE(infos->GetByCode(100123)->NeverShowAgain);  // beyond Size: not read
    rtl::Free(settings);

    // The next save writes the catalogue's text and what the catalogue registered,
    // and keeps the stale key beyond the new Size.
    std::string text = ReadFile(Temp / "u.ini");
    // Entries are renumbered in the set's code order, so slot 2 now holds 100115. It is rewritten
    // with the catalogue's text ending in "?", and its dropped answer is reset.
    EXPECT_NE(text.find("UserMessage2Msg=Are you sure you want to delete the region '%s' from the translation "
                        "database?\nUserMessage2NeverShowAgain=0\nUserMessage2Button=mbtnOK\n"),
              std::string::npos)
        << text;
    // Slot 4 now holds 100123 from the catalogue. The NeverShowAgain=1 that lay beyond the old
    // Size was never read.
    EXPECT_NE(text.find("UserMessage4NeverShowAgain=0"), std::string::npos);
}

TEST_F(SettingsTest, TenFilesAllLoadAndStaleKeysStay)
{
    std::string ini = "[Files]\nSize=10\n";
    // Eleven keys are written against Size=10, so File10 lies beyond the size.
    for (int i = 0; i < 11; ++i)
        ini += "File" + std::to_string(i) + "=/f" + std::to_string(i) + "\n";
    WriteFile(Temp / "f.ini", ini);
    auto* settings = rtl::New<TSettings>(Temp / "f.ini");
    // All ten entries within Size load, and File10 is ignored.
    EXPECT_EQ(settings->RecentFiles->GetSize(), 10);
    settings->RecentFiles->RemoveAll();
    settings->RecentFiles->Add("/only");
    rtl::Free(settings);
    std::string text = ReadFile(Temp / "f.ini");
    // The save writes Size=1 and File0 but leaves the old File1 in place. It is not read back,
    // because reading stops at Size.
    EXPECT_NE(text.find("Size=1\nFile0=/only\nFile1=/f1\n"), std::string::npos) << text;
}

TEST_F(SettingsTest, NonNumericIntegerReadsAsDefaultAndHexIsAccepted)
{
    WriteFile(Temp / "n.ini", "[Position]\nTop=abc\nLeft=0x10\n[View]\nShowMainBar=0\n");
    TSettings settings(Temp / "n.ini");
    // "abc" keeps the default -1, and "0x10" reads as 16.
    EXPECT_EQ(settings.Top, -1);
    EXPECT_EQ(settings.Left, 16);
    EXPECT_FALSE(settings.ShowMainBar);
}

TEST_F(SettingsTest, AFailedWriteIsReportedNotRaised)
{
    auto* settings = rtl::New<TSettings>(Temp / "missing/v.ini");
    // An explicit Save throws when the target folder does not exist.
    EXPECT_THROW(settings->Save(), std::exception);
    Dialogs.Expect(0);  // the error message at destruction
    // The destructor's write fails the same way, but it shows one dialog instead of throwing.
    rtl::Free(settings);
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    EXPECT_NE(Dialogs.Requests()[0].Text.find("The settings could not be written to '"), std::string::npos);
}

TEST_F(SettingsTest, AFileThatCannotBeReadGivesDefaultsAndIsNotOverwritten)
{
    std::filesystem::create_directory(Temp / "v.ini");
    Dialogs.Expect(0);  // the error message at creation
    // A directory at the ini path cannot be read. Construction shows one dialog and leaves every
    // field at its default.
    auto* settings = rtl::New<TSettings>(Temp / "v.ini");
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    EXPECT_NE(Dialogs.Requests()[0].Text.find("The settings could not be read from '"), std::string::npos);
    EXPECT_EQ(settings->Top, -1);
    EXPECT_EQ(settings->Language, "en");
    EXPECT_EQ(settings->RecentFiles->GetSize(), 0);
    settings->Top = 5;
    rtl::Free(settings);  // writes nothing, reports nothing
    EXPECT_EQ(Dialogs.Requests().size(), 1u);
    // After the failed read nothing was written, so the directory is untouched.
    EXPECT_TRUE(std::filesystem::is_directory(Temp / "v.ini"));
}

}  // namespace
