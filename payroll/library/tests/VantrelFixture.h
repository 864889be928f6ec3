// Test support for the library entry: a payroll database at a given version and
// year, a configuration file that points at it, and hooks that record what the
// library asked of its host.
#pragma once

#include "DMVersionManagement.h"
#include "FbClient.h"
#include "Handles.h"
#include "StringList.h"
#include "SysUtils.h"
#include "KvConfig.h"
#include "MessageSeam.h"
#include "UpdateSteps.h"
#include "VantrelLibrary.h"
#include "tests/PayrollTestDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// The rows of SQL on Database as PayrollTestDatabase writes them, with
// numbers and dates in the runtime's default formats (1234.5, 12/31/2013):
// the library's start has set its region's formats for the whole program.
inline std::vector<std::string> DefaultFormatRows(const TPayrollTestDatabase& Database, const std::string& SQL)
{
    struct TDefaultFormats {
        rtl::TFormatSettings Saved = std::exchange(rtl::FormatSettings, rtl::TFormatSettings());
        ~TDefaultFormats() { rtl::FormatSettings = Saved; }
    } formats;
    return Database.Rows(SQL);
}

struct THostRequest {
    int Kind;
    std::string Program;
    std::string Parameters;
};

class TVantrelFixture {
public:
    // A database with the schema, registered as "FIXTURE" (the login registers
    // its own connection under "KORVANE"), at Year and version V.S.B.
    TVantrelFixture(int32_t Year, int32_t Version, int32_t SubVersion, int32_t Build)
        : TVantrelFixture({TPayrollTestDatabase::Schema})
    {
        FDatabase.RunSql("insert into zzz_bijsluittabel (jaartal) values (" + std::to_string(Year) + ");"
                         "insert into TBL_VERSION (VER_VERSION, VER_SUBVERSION, VER_BUILD, VER_USER) values (" +
                         std::to_string(Version) + ", " + std::to_string(SubVersion) + ", " + std::to_string(Build) +
                         ", 'SETUP');");
    }

    // A database made by Scripts (which set its year and version). With
    // RunSteps the library's own update steps run; else they are recorded only.
    explicit TVantrelFixture(const std::vector<std::string>& Scripts, bool RunSteps = false)
        : FDatabase(Scripts, "FIXTURE"),
          FMessages([this](rtl::TMsgDlgType, const std::string& Text) { Messages.push_back(Text); })
    {
        TVersionHooks hooks;
        hooks.CallStep = [this, RunSteps](const std::string& Name) {
            Steps.push_back(Name);
            if (RunSteps)
                return UpdateSteps::RunStep(Name);
            if (Name == FailingStep) {
                RunSQL("insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (777, 'half done')");
                if (!FailingStepLacksRight)
                    throw rtl::Exception("step broke");
                // As the engine refuses a clerk's account a change of the schema.
                db::EFbError refusal("no permission for ALTER access to PROCEDURE SP_DAYS_PROJECT", 335544352, -551);
                refusal.SetLacksRight(true);
                throw refusal;
            }
            return true;
        };
        hooks.HostRequest = [this](int Kind, const std::string& Program, const std::string& Parameters) {
            Requests.push_back({Kind, Program, Parameters});
            return 0;
        };
        hooks.HostProgram = [] { return std::string("/opt/korvane/host"); };
        SetVersionHooks(hooks);
        WriteFile("dremsal.ini", "1\n4\n");
        WriteConfiguration(LocalConfiguration(FDatabase.Folder()));
    }

    ~TVantrelFixture() { SetVersionHooks({}); }

    // The configuration file's key section for local mode on Folder.
    static std::string LocalConfiguration(const std::string& Folder)
    {
        return "[KorVane]\nNetOfLocal=LOCAL\nBestanden=" + Folder + "\n";
    }

    // Writes the configuration file and reads the configuration.
    void WriteConfiguration(const std::string& Text) const
    {
        std::ofstream(FDatabase.Folder() + "/korvane.ini", std::ios::binary) << Text;
        ReadRegistrySettings();
    }

    void WriteFile(const std::string& Name, const std::string& Text) const
    {
        const std::string path = FDatabase.Folder() + "/" + Name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << Text;
    }

    // One text per row of a query on the fixture's own connection: the
    // columns joined by "|".
    std::vector<std::string> Rows(const std::string& SQL) const { return DefaultFormatRows(FDatabase, SQL); }

    std::vector<std::string> Versions() const
    {
        return Rows("select VER_VERSION || '.' || VER_SUBVERSION || '.' || VER_BUILD from TBL_VERSION "
                    "order by VER_VERSION, VER_SUBVERSION, VER_BUILD");
    }

    const TPayrollTestDatabase& Database() const { return FDatabase; }

    std::string FailingStep;
    // FailingStep fails as for a right that the login's account lacks.
    bool FailingStepLacksRight = false;
    std::vector<std::string> Steps;
    std::vector<THostRequest> Requests;
    std::vector<std::string> Messages;

private:
    TPayrollTestDatabase FDatabase;
    TConfigurationFileScope FConfiguration{FDatabase.Folder() + "/korvane.ini"};
    rtl::TMessageHandlerScope FMessages;
};
