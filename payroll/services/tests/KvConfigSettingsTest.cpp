/*
 * Tests the local configuration reader, the locale table, the module logger, the translator
 * registry and the application settings. The Config fixture builds a fresh temporary folder,
 * points the registry's machine and user folders and VANTREL_CONFIG into it, and records host
 * termination requests instead of letting them end the run. Each test writes registry.ini,
 * korvane.ini or dremsal.ini text and then calls Read, which collects every message shown while
 * ReadRegistrySettings runs plus any EConfigurationError text. TearDown undoes each global change,
 * so the next test starts with a fresh LocalConfig and default database credentials; tests that
 * set PeriodState reset its division kind themselves.
 */
#include "KvConfig.h"
#include "AlgDatabase.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "Registry.h"
#include "kelComponent.h"
#include "kelMessage.h"
#include "kelTranslator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A registry and data folder in a temporary folder; messages recorded.
class Config : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the trailing XXXXXX in place and returns null on failure, so the
        // pattern must be a writable array and the result is asserted.
        char pattern[] = "/tmp/kel-config-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        // The kel subfolders are where Machine writes registry.ini; data is where Ini writes
        // dremsal.ini.
        std::filesystem::create_directories(folder + "/machine/kel");
        std::filesystem::create_directories(folder + "/user/kel");
        std::filesystem::create_directories(folder + "/data");
        // From here on, registry reads go to the temporary folders rather than the real ones.
        rtl::SetRegistryFolders(folder + "/machine", folder + "/user");
        ::setenv("VANTREL_CONFIG", (folder + "/korvane.ini").c_str(), 1);
        // The previous handler is kept for TearDown; the lambda stores each termination reason so
        // a test can count the requests.
        previous = SetHostTerminationHandler([this](const std::string& r) { terminations.push_back(r); });
        // Resets the global configuration so values left by an earlier test cannot satisfy an
        // assertion.
        LocalConfig() = TLocalConfiguration();
    }
    void TearDown() override
    {
        // Restored first because the installed lambda captures this and must not outlive the
        // fixture.
        SetHostTerminationHandler(previous);
        rtl::SetRegistryFolders("", "");
        ::unsetenv("VANTREL_CONFIG");
        std::filesystem::remove_all(folder);
        LocalConfig() = TLocalConfiguration();
        // Credentials come from a korvane.ini [Database] section into global state, so they are
        // cleared between tests.
        SetDatabaseCredentials({});
    }
    void Machine(const std::string& lines)
    {
        // Each call overwrites the whole file under one section header, so earlier values are
        // dropped, not merged; lines use the quoted name, quoted string or dword: hex form.
        std::ofstream(folder + "/machine/kel/registry.ini") << "[Software\\KorVane]\n" << lines;
    }
    // dremsal.ini gives IniValue1 on its first line and DivisionKind on its second, as
    // LocalModeReadsTheIniFile shows with 12 and 5.
    void Ini(const std::string& text) { std::ofstream(folder + "/data/dremsal.ini") << text; }
    std::vector<std::string> Read()
    {
        std::vector<std::string> shown;
        // Routes every message dialog into shown, only while this scope lives.
        rtl::TMessageHandlerScope scope([&](rtl::TMsgDlgType, const std::string& t) { shown.push_back(t); });
        try {
            ReadRegistrySettings();
        } catch (const EConfigurationError& e) {
            // The raised error is appended after the shown messages, so a failing read ends with
            // one "raised: " entry.
            shown.push_back(std::string("raised: ") + e.what());
        }
        return shown;
    }

    std::string folder;
    std::vector<std::string> terminations;
    THostTerminationHandler previous;
};

TEST_F(Config, MissingKeyTellsTheHostAndRaises)
{
    // With no registry.ini at all, the read shows one message, raises, and asks the host to
    // terminate exactly once.
    auto shown = Read();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Uw Korvane entry in de registry kan niet gelezen worden");
    EXPECT_EQ(terminations.size(), 1u);
}

// A failed login names the configuration file that was looked for and why it
// was not read.
TEST_F(Config, ConfigurationFileProblemNamesTheFile)
{
    const std::string file = folder + "/korvane.ini";
    // SetUp pointed VANTREL_CONFIG at a path that does not exist yet, and the text names where the
    // path came from.
    EXPECT_EQ(ConfigurationFileProblem(), "The configuration file " + file + " (from VANTREL_CONFIG) is missing.");
    // A directory at that path gives "is not a file"; a regular file with a section then gives an
    // empty result.
    std::filesystem::create_directories(file);
    EXPECT_EQ(ConfigurationFileProblem(), "The configuration file " + file + " (from VANTREL_CONFIG) is not a file.");
    std::filesystem::remove(file);
    std::ofstream(file) << "[KorVane]\n";
    EXPECT_EQ(ConfigurationFileProblem(), "");
    ::unsetenv("VANTREL_CONFIG");
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A null pointer means the variable was unset, which decides below whether XDG_CONFIG_HOME is
    // set back or left unset.
    const std::string previousHome = home ? home : "", previousXdg = xdg ? xdg : "";
    ::setenv("HOME", folder.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // Without VANTREL_CONFIG and XDG_CONFIG_HOME, the default path is
    // HOME/.config/korvane/korvane.ini.
    EXPECT_EQ(ConfigurationFileProblem(), "The configuration file " + folder +
                                              "/.config/korvane/korvane.ini (the default: VANTREL_CONFIG is not set) is missing.");
    ::setenv("HOME", previousHome.c_str(), 1);
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", previousXdg.c_str(), 1);
}

TEST_F(Config, LocalModeReadsTheIniFile)
{
    // Local mode, language 8, a data folder, DebugLevel as dword 3, loguren "t" and a Tlgn naming
    // the service desk.
    Machine("\"language\"=\"8\"\n\"NetOfLocal\"=\"local\"\n\"Bestanden\"=\"" + folder +
            "/data\"\n\"DebugLevel\"=dword:00000003\n\"loguren\"=\"t\"\n\"Tlgn\"=\"KvServicedesk\"\n");
    // Only the first two lines are read: 12 becomes IniValue1 and 5 DivisionKind; the third line
    // is ignored.
    Ini("12\n5\nignored\n");
    EXPECT_TRUE(Read().empty());
    const TLocalConfiguration& c = LocalConfig();
    EXPECT_EQ(c.LanguageSetting, "8");
    EXPECT_EQ(c.PrimaryLocale, (TLocale{"nl", "BE"}));
    EXPECT_EQ(c.FallbackLocale, (TLocale{"nl", "NL"}));
    EXPECT_FALSE(c.NetworkMode);
    EXPECT_EQ(c.DivisionKind, 5);
    EXPECT_EQ(c.IniValue1, 12);
    // The division kind is also copied into PeriodState, which the fixture does not reset, hence
    // the reset at the end.
    EXPECT_EQ(PeriodState().PeriodDivisionKind, 5);
    EXPECT_EQ(c.DebugLevel, 3);
    EXPECT_TRUE(c.LogHours);
    EXPECT_TRUE(c.IsServiceDesk);
    EXPECT_EQ(c.DatabaseLocation, folder + "/data");
    EXPECT_TRUE(terminations.empty());
    PeriodState().PeriodDivisionKind = 0;
}

TEST_F(Config, ConfigurationFileIsTheKeyOfBothRoots)
{
    Machine("\"NetOfLocal\"=\"network\"\n\"language\"=\"2\"\n");  // not read while the file exists
    std::filesystem::create_directories(folder + "/mine");
    std::ofstream(folder + "/mine/dremsal.ini") << "1\n4\n";
    // The [KorVane] keys use the registry's value names; an empty logon value still turns
    // UseLogonFile on.
    std::ofstream(folder + "/korvane.ini") << "[KorVane]\nNetOfLocal=local\nBestanden=" << folder
                                           << "/data\nNetbestanden=" << folder
                                           << "/mine\nDebugLevel=2\nlanguage=5\nlogon=\n"
                                              "[Database]\nUser=KVADMIN\nPassword=geheim-é\n";
    EXPECT_TRUE(Read().empty());
    const TLocalConfiguration& c = LocalConfig();
    EXPECT_FALSE(c.NetworkMode);
    EXPECT_EQ(c.DataFolder, folder + "/data");
    EXPECT_EQ(c.UserDataFolder, folder + "/mine");  // the file's Netbestanden is the user's too
    EXPECT_TRUE(c.UserFolderOverride);
    // DebugLevel 2 is plain text in the file, where the registry used a dword.
    EXPECT_EQ(c.DebugLevel, 2);  // a number as text
    EXPECT_EQ(c.LanguageSetting, "5");
    EXPECT_TRUE(c.UseLogonFile);
    // 4 is the second line of the dremsal.ini in the Netbestanden folder; no dremsal.ini was
    // written in the data folder here.
    EXPECT_EQ(c.DivisionKind, 4);
    EXPECT_EQ(DatabaseCredentials().User, "KVADMIN");
    EXPECT_EQ(DatabaseCredentials().Password, "geheim-é");

    // Without an account in the file the defaults come back.
    std::ofstream(folder + "/korvane.ini") << "[KorVane]\nNetOfLocal=Both\n";
    // NetOfLocal=Both is read without any message.
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(DatabaseCredentials().User, TDatabaseCredentials().User);
    EXPECT_EQ(DatabaseCredentials().Password, TDatabaseCredentials().Password);
    PeriodState().PeriodDivisionKind = 0;
}

TEST_F(Config, OneLineIniFailsWithBothMessages)
{
    Machine("\"NetOfLocal\"=\"LOCAL\"\n\"Bestanden\"=\"" + folder + "/data\"\n");
    Ini("12\n");
    auto shown = Read();
    // At least two entries, because a raise entry can follow the two messages.
    ASSERT_GE(shown.size(), 2u);
    // Upper-case LOCAL is taken as local mode, since the read reaches dremsal.ini; its single line
    // lacks the division kind, so the path is reported, then the initlocal message, and one
    // termination is requested.
    EXPECT_EQ(shown[0], "Fout met lezen dremsali.ini " + folder + "/data/dremsal.ini");
    EXPECT_EQ(shown[1], "Er zijn problemen met initlocal");
    EXPECT_EQ(terminations.size(), 1u);
}

TEST_F(Config, ModesAndServerKinds)
{
    // Both counts as not network mode; "LANGUAGE" does not match "language", so the setting stays
    // at its default "0".
    Machine("\"NetOfLocal\"=\"Both\"\n\"LANGUAGE\"=\"5\"\n");
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(LocalConfig().LanguageSetting, "0");  // names are case-sensitive
    EXPECT_FALSE(LocalConfig().NetworkMode);

    // This call replaces the previous file, so the LANGUAGE line is gone.
    Machine("\"Serverkind\"=\"interbase\"\n\"NetOfLocal\"=\"NETWORK\"\n");
    EXPECT_TRUE(Read().empty());
    EXPECT_FALSE(LocalConfig().NetworkMode);  // neither Interbase nor MSSQL: nothing read

    // Network mode without a Serverkind: DatabaseLocation is Servernaam, a colon and Localhost,
    // giving "srv:/db".
    Machine("\"NetOfLocal\"=\"network\"\n\"TypeServer\"=\"Linux\"\n\"Servernaam\"=\"srv\"\n\"Localhost\"=\"/db\"\n"
            "\"Mapping\"=\"" + folder + "\"\n\"Netbestanden\"=\"/data\"\n");
    // The dremsal.ini is found at Mapping joined with Netbestanden, folder plus "/data", which
    // yields DivisionKind 7.
    Ini("1\n7\n");
    EXPECT_TRUE(Read().empty());
    EXPECT_TRUE(LocalConfig().NetworkMode);
    EXPECT_EQ(LocalConfig().DatabaseLocation, "srv:/db");
    // "Linux" with a capital L keeps the backslash separator.
    EXPECT_EQ(LocalConfig().PathSeparator, '\\');  // only "linux" gives "/"
    EXPECT_EQ(LocalConfig().DivisionKind, 7);
    PeriodState().PeriodDivisionKind = 0;
}

TEST(Locales, Table)
{
    struct Case {
        const char* setting;
        TLocale primary, fallback;
    } cases[] = {{"2", {"en", "US"}, {"en", "US"}}, {"5", {"fr", "FR"}, {"en", "US"}},
                 {"8", {"nl", "BE"}, {"nl", "NL"}}, {"x", {"nl", "NL"}, {"en", "US"}}};
    for (const Case& c : cases) {
        LocalConfig().LanguageSetting = c.setting;
        SetLocales();
        EXPECT_EQ(LocalConfig().PrimaryLocale, c.primary) << c.setting;
        EXPECT_EQ(LocalConfig().FallbackLocale, c.fallback) << c.setting;
    }
    // LocalConfig is global and not covered by a fixture here, so it is reset by hand.
    LocalConfig() = TLocalConfiguration();
}

// A log that keeps the texts and kinds it was given.
class TRecordingLog : public TkelLog {
    RTL_DECLARE_CLASS(TRecordingLog)
public:
    // Lowest level, so every message kind reaches WriteMessage.
    TRecordingLog() { SetLevel(llAll); }
    // Static, so the test can read the lines without a pointer to the log object it handed to
    // Logger.
    static inline std::vector<std::string> Lines;

protected:
    // The message class name shows which kind each log call produced.
    void WriteMessage(const TkelMessage& m) override { Lines.push_back(m.ClassName() + ":" + m.Text()); }
};

}  // namespace

#include "ClassBuilder.h"
RTL_IMPLEMENT_CLASS(TRecordingLog, TkelLog)

namespace {

TEST(Modules, NamesAndUnknownIds)
{
    EXPECT_EQ(TKorvaneModules::ModuleName(miWage), "Wage");
    EXPECT_EQ(TKorvaneModules::ModuleName(miMsgFr), "UserMessagesFr");
    // 8 is outside the known module ids, so ModuleName raises instead of returning a text.
    EXPECT_THROW(TKorvaneModules::ModuleName(static_cast<TModuleId>(8)), EConstantException);
}

TEST(Modules, LoggerKindsSwitchAndPercentTexts)
{
    // Registered at start-up, disabled: nothing written, nothing raised.
    EXPECT_FALSE(Logger()->GetLog(miWage)->Enabled);
    // A disabled log accepts the call silently, even at level 5.
    Logger()->Log(miWage, "T.Op", 5, "quiet");
    // miDeclaration has no log yet, so both GetLog and Log raise ELogException naming the module.
    EXPECT_THROW(Logger()->GetLog(miDeclaration), ELogException);
    try {
        Logger()->Log(miDeclaration, "T.Op", 2, "x");
    } catch (const ELogException& e) {
        EXPECT_STREQ(e.what(), "No log exists for module Declaration");
    }

    TRecordingLog::Lines.clear();
    // Registered enabled, so the calls below reach the recording log.
    Logger()->Register(miDeclaration, new TRecordingLog(), true);
    // Level 4 gives a TkelWAMessage and leaves the percent sign as is; LogMessage formats "%d
    // rows" with 3 into a TkelIFMessage; LogError gives a TkelERMessage.
    Logger()->Log(miDeclaration, "T.Op", 4, "100% done");
    Logger()->LogMessage(miDeclaration, "T.Op", 2, "%d rows", {3});
    Logger()->LogError(miDeclaration, "T.Op", "bad");
    // Levels 0 and 7 are out of range: they raise and write nothing, as the three expected lines
    // show.
    EXPECT_THROW(Logger()->Log(miDeclaration, "T.Op", 0, "x"), ELogException);
    EXPECT_THROW(Logger()->Log(miDeclaration, "T.Op", 7, "x"), ELogException);
    EXPECT_EQ(TRecordingLog::Lines,
              (std::vector<std::string>{"TkelWAMessage:100% done", "TkelIFMessage:3 rows", "TkelERMessage:bad"}));
    // A disabled discard log replaces the recording one for later tests.
    Logger()->Register(miDeclaration, new TKvDiscardLog(), false);
}

// Wraps text in brackets so a test can tell whether translation happened.
class TUpper : public rtl::TInterfacedObject, public IkelTranslator {
    RTL_DECLARE_CLASS(TUpper)
    RTL_NEW_ONLY
public:
    TUpper() = default;
    std::string Translate(const std::string& Text) override { return "[" + Text + "]"; }
    void Translate(TkelComponent) override {}
};

}  // namespace

RTL_IMPLEMENT_CLASS(TUpper, rtl::TInterfacedObject)

namespace {

TEST(Translation, RegistryAndLanguageSetting)
{
    IkelTranslator* saved = DefaultTranslator();
    // The extra reference keeps the previous default alive while it is replaced; it is dropped
    // after being restored.
    saved->_AddRef();
    SetDefaultTranslator(rtl::New<TUpper>());
    LocalConfig().LanguageSetting = "0";
    // Settings "0" and "" leave text untranslated; "2" sends it through the default translator.
    EXPECT_EQ(TranslateText("Hallo"), "Hallo");
    LocalConfig().LanguageSetting = "";
    EXPECT_EQ(TranslateText("Hallo"), "Hallo");
    LocalConfig().LanguageSetting = "2";
    EXPECT_EQ(TranslateText("Hallo"), "[Hallo]");
    EXPECT_EQ(TranslateTextEN("Hallo"), "[Hallo]");  // no module translator: the default one
    Translator()->Register(miMsgFr, NewPassThroughTranslator());
    // The pass-through translator now registered for miMsgFr returns the text unchanged.
    EXPECT_EQ(TranslateTextFR("Hallo"), "Hallo");
    // A module without its own translator gets the default one.
    EXPECT_EQ(Translator()->GetTranslator(miWage), DefaultTranslator());
    SetDefaultTranslator(saved);
    saved->_Release();
    LocalConfig().LanguageSetting = "0";
}

TEST(Settings, PathsAreMadeAndErrorsReported)
{
    char pattern[] = "/tmp/kel-settings-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    // The caller's XDG_DATA_HOME is saved, an empty text standing for unset, and restored after
    // the block.
    std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", pattern, 1);
    {
        TApplicationSettings settings;
        // The user path is XDG_DATA_HOME plus "/korvane", and constructing the settings already
        // made its logs folder.
        EXPECT_EQ(settings.PathSettings()->UserPath, std::string(pattern) + "/korvane");
        EXPECT_TRUE(std::filesystem::is_directory(std::string(pattern) + "/korvane/logs"));
        EXPECT_EQ(settings.VersionInfo()->ProductName, "Korvane");
        EXPECT_EQ(settings.VersionInfo()->Version, "2013.16.1.28");
        EXPECT_TRUE(settings.LogSettings()->EmptyLog);
        // The parent "missing" does not exist, and the expected error shows EnsureLogPath does not
        // make it.
        settings.PathSettings()->LogPath = std::string(pattern) + "/missing/logs";
        try {
            settings.PathSettings()->EnsureLogPath();
            // Reached only if no ESettingsException was raised.
            FAIL();
        } catch (const ESettingsException& e) {
            // The message quotes the path and the system error code.
            EXPECT_EQ(std::string(e.what()), "Creating the log path \"" + std::string(pattern) +
                                                 "/missing/logs\" failed with error code 2");
        }
    }
    if (saved.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    std::filesystem::remove_all(pattern);
}

}  // namespace
