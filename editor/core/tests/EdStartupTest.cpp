/*
 * Tests the start-up pieces: the build code and version texts, the placement of the settings and
 * log files, and TServices. The TServices constructor brings up the global log, settings,
 * translator, language and country sets, and its destructor clears them again. StartupTest copies
 * the example databases into a temporary program folder so each run starts from the same files.
 */
#include "EdStartup.h"

#include "EdVersion.h"
#include "EditorTestSupport.h"
#include "kelLanguages.h"
#include "kelTranslate.h"


namespace {

TEST(VersionTest, BuildCodeIsHexadecimalFields)
{
    std::tm parts{};
    parts.tm_mday = 19;
    parts.tm_mon = 5;
    parts.tm_year = 2006 - 1900;
    parts.tm_hour = 22;
    parts.tm_min = 22;
    parts.tm_sec = 17;
    parts.tm_isdst = -1;
    // Each field is written in hexadecimal. Day 19 gives 13, month (tm_mon 5 plus one) gives 06,
    // year 2006 gives 7D6, hour and minute 22 give 16 each, and second 17 gives 11. tm_isdst -1
    // lets mktime decide daylight saving, so the local fields come back as set.
    EXPECT_EQ(BuildCode(std::mktime(&parts)), "13067D6161611");
}

TEST(VersionTest, AboutAndSplashTextsLeaveMissingPartsOut)
{
    TVersionInfo full{"1.0.0", "Verbatix", "verbatix", "Editor."};
    TAboutTexts about = AboutTexts(full, "0102");
    // Name and version are joined by one blank. Build puts the internal name, version and build
    // code in brackets, separated by slashes.
    EXPECT_EQ(about.NameVer, "Verbatix 1.0.0");
    EXPECT_EQ(about.Comments, "Editor.");
    EXPECT_EQ(about.Build, "[verbatix/1.0.0/0102]");
    EXPECT_EQ(SplashBuildText(full, "0102"), "verbatix 1.0.0 build 0102");

    TVersionInfo none;
    // With no version info every text is empty, with no stray separators.
    about = AboutTexts(none, "");
    EXPECT_EQ(about.NameVer, "");
    EXPECT_EQ(about.Build, "");
    EXPECT_EQ(SplashBuildText(none, ""), "");
}

TEST(ProgramFilesTest, AReadOnlyProgramFolderSendsSettingsAndLogToTheUsersFolders)
{
    TempFolder temp;
    std::filesystem::create_directory(temp / "bin");
    // A writable folder keeps all files beside the program, named after it, with ExeDir ending in
    // a separator.
    TProgramFiles writable = LocateProgramFiles(temp / "bin", "verbatix");
    EXPECT_EQ(writable.ExeDir, temp / "bin/");
    EXPECT_EQ(writable.IniFileName, temp / "bin/verbatix.ini");
    EXPECT_EQ(writable.LogFileName, temp / "bin/log.html");

    // A folder the program cannot write to (one that does not exist serves
    // for any user, root included).
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
    // The variables are set only for this call and removed at once, so later tests see the normal
    // user folders.
    TProgramFiles readOnly = LocateProgramFiles(temp / "no/such/bin", "verbatix");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(readOnly.IniFileName, temp / "config/verbatix/verbatix.ini");
    EXPECT_EQ(readOnly.LogFileName, temp / "data/verbatix/log.html");
    // The settings folder under the config home is created.
    EXPECT_TRUE(std::filesystem::is_directory(temp / "config/verbatix"));
}

class StartupTest : public ::testing::Test {
protected:
    TStartupOptions Options(const TVersionInfo& Version)
    {
        for (const char* db : {"translations.tdb", "dxquantumgrid.tdb", "dxbars.tdb", "regions.rdb"})
            std::filesystem::copy_file(SourceDir() + "/examples/" + db, Temp / db,
                                       std::filesystem::copy_options::overwrite_existing);
        TStartupOptions options;
        options.Files = LocateProgramFiles(Temp.Path(), "verbatix");
        options.Version = Version;
        options.Dialogs = &Dialogs;
        return options;
    }
    TempFolder Temp;
    TkelScriptedMessageDialogs Dialogs;
};

TEST_F(StartupTest, ServicesComeUpInOrderAndTheSettingsTakeEffect)
{
    WriteFile(Temp / "verbatix.ini", "[I18n]\nLanguage=nl\nCountry=NL\n[Tools]\nLogLevel=llDebug\n");
    {
        // The block scope makes the destructor run before the files are checked.
        TServices services(Options({"2.5.1", "Verbatix", "verbatix", ""}));
        EXPECT_EQ(services.ApplicationTitle(), "Verbatix 2.5.1");
        EXPECT_EQ(GExeDir, Temp.Path());
        ASSERT_NE(GLog, nullptr);
        EXPECT_EQ(GLog->Level(), llDebug);
        EXPECT_EQ(GLog->AppVersion(), "2.5.1");
        // The log leaves out user name and originator but writes the message code.
        EXPECT_FALSE(GLog->GetSwitch(liUserName));
        EXPECT_FALSE(GLog->GetSwitch(liOriginator));
        EXPECT_TRUE(GLog->GetSwitch(liCode));
        // The Dutch region from the ini is loaded. A text from dxbars.tdb shows the extra
        // databases are searched too, while regions.rdb is not among the three counted.
        EXPECT_EQ(GTranslator->Translate("&File"), "&Bestand");
        EXPECT_EQ(GTranslator->Translate("Customize Toolbars"), "Werkbalken aanpassen");  // dxbars.tdb
        EXPECT_EQ(GTranslator->Databases()->GetSize(), 3);
        EXPECT_NE(GCountrySet, nullptr);
        EXPECT_NE(GLanguageSet, nullptr);
        GSettings->Top = 77;
    }
    // Leaving the scope ran the destructor, which cleared the globals.
    EXPECT_EQ(GLog, nullptr);
    EXPECT_EQ(GSettings, nullptr);
    EXPECT_EQ(GMessages, nullptr);
    // Written once at shut-down, with the catalogue's texts.
    std::string ini = ReadFile(Temp / "verbatix.ini");
    // Top was set during the run and appears in the file, so the file was written at shut-down and
    // not only at start.
    EXPECT_NE(ini.find("Top=77"), std::string::npos);
    EXPECT_NE(ini.find("UserMessage0Msg=You must restart the application"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Temp / "log.html"));
}

TEST_F(StartupTest, WithoutAVersionTheTitleEndsInABlank)
{
    TServices services(Options({}));
    // The blank between name and version is kept even when the version is empty.
    EXPECT_EQ(services.ApplicationTitle(), "Verbatix ");
    EXPECT_EQ(GLog->AppVersion(), "");
}

}  // namespace
