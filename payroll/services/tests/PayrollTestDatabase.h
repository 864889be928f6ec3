// Test support for the payroll library: a scratch payroll database.
//
// TPayrollTestDatabase creates an empty SQL dialect 1 database (or the dialect given) (character set
// NONE, embedded engine) in a new temporary folder, runs SQL scripts of the
// source tree on it in order, and registers its connection under a database name
// (DefaultDatabaseName unless another is given), so that every query bound by
// name finds it. Freeing it closes the connection, removes the registration and
// deletes the folder.
//
// Tests of later parts include it as "tests/PayrollTestDatabase.h" and list the
// schema and their own seed scripts:
//
//   TPayrollTestDatabase db({"examples/payroll/schema.sql", "payroll/model/tests/data/employees.sql"});
//
// Given the test program's Firebird server (test-support/FbTestServer.h), the
// database is made on that server, in a folder of the server's, and the
// connection reaches it through the server.
#pragma once

#include "AlgDatabase.h"
#include "FbScript.h"
#include "FbTestServer.h"
#include "Fields.h"
#include "Handles.h"
#include "StringList.h"
#include "UniKv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

class TPayrollTestDatabase {
public:
    static constexpr const char* Schema = "examples/payroll/schema.sql";

    explicit TPayrollTestDatabase(const std::vector<std::string>& Scripts = {Schema},
                                  const std::string& Name = DefaultDatabaseName, int32_t Dialect = 1,
                                  TFbTestServer* Server = nullptr)
    {
        if (Server) {
            FFolder = Server->NewFolder();
        } else {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kel-payroll-XXXXXX";
            if (!mkdtemp(pattern.data()))
                throw std::runtime_error("Cannot make a temporary folder for the test database");
            FFolder = pattern;
        }
        FFileName = FFolder + "/payroll.fdb";
        FLocation = Server ? Server->Location(FFileName) : FFileName;
        FConnection = rtl::New<TUniKvConnection>();
        try {
            FConnection->SetDatabase(FLocation);
            if (Server) {
                FConnection->SetUsername(Server->User());
                FConnection->SetPassword(Server->Password());
            }
            // A scratch database: the engine need not wait for the disk.
            FConnection->CreateDatabase(Dialect, 8192, false);
            FConnection->SetDatabaseName(Name);
            for (const std::string& script : Scripts)
                RunScript(script);
        } catch (...) {
            Release();
            throw;
        }
    }

    ~TPayrollTestDatabase() { Release(); }

    TPayrollTestDatabase(const TPayrollTestDatabase&) = delete;
    TPayrollTestDatabase& operator=(const TPayrollTestDatabase&) = delete;

    TUniKvConnection* Connection() const { return FConnection; }
    const std::string& FileName() const { return FFileName; }
    // What a connection is given: the file, or "127.0.0.1/<port>:<file>" on a server.
    const std::string& Location() const { return FLocation; }
    const std::string& Folder() const { return FFolder; }

    // Runs a script given by its path in the source tree.
    void RunScript(const std::string& RelativePath)
    {
        std::ifstream in(SourcePath(RelativePath), std::ios::binary);
        if (!in)
            throw std::runtime_error("Cannot read the script " + SourcePath(RelativePath));
        std::stringstream text;
        text << in.rdbuf();
        RunSql(text.str());
    }

    // One text per row of a query on this database: the columns joined by "|".
    std::vector<std::string> Rows(const std::string& SQL) const
    {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(FConnection->DatabaseName()));
        query->SQL()->SetText(SQL);
        query->Open();
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) {
            std::string row;
            for (int32_t i = 0; i < query->FieldCount(); ++i)
                row += (i ? "|" : "") + query->Fields()->Fields(i)->AsString();
            rows.push_back(row);
        }
        query->Close();
        return rows;
    }

    // Runs statements separated by ";".
    void RunSql(const std::string& Script) { db::ExecuteSqlScript(FConnection, Script); }

    // The full path of a file of the source tree: below KEL_SOURCE_DIR when the
    // test runs under CTest, else found from this header's own place.
    static std::string SourcePath(const std::string& RelativePath)
    {
        if (const char* root = std::getenv("KEL_SOURCE_DIR"); root && *root)
            return std::string(root) + "/" + RelativePath;
        std::filesystem::path here(__FILE__);
        return (here.parent_path() / "../../.." / RelativePath).lexically_normal().string();
    }

private:
    void Release()
    {
        if (FConnection)
            rtl::Destroy(FConnection);
        FConnection = nullptr;
        std::error_code ignored;
        if (!FFolder.empty())
            std::filesystem::remove_all(FFolder, ignored);
    }

    std::string FFolder;
    std::string FFileName;
    std::string FLocation;
    TUniKvConnection* FConnection = nullptr;
};

// Points $VANTREL_CONFIG at File for the scope (a missing file: the registry
// store answers), and puts the previous value back.
class TConfigurationFileScope {
public:
    explicit TConfigurationFileScope(const std::string& File)
    {
        if (const char* previous = std::getenv("VANTREL_CONFIG")) {
            FHadPrevious = true;
            FPrevious = previous;
        }
        ::setenv("VANTREL_CONFIG", File.c_str(), 1);
    }
    ~TConfigurationFileScope()
    {
        if (FHadPrevious)
            ::setenv("VANTREL_CONFIG", FPrevious.c_str(), 1);
        else
            ::unsetenv("VANTREL_CONFIG");
    }
    TConfigurationFileScope(const TConfigurationFileScope&) = delete;
    TConfigurationFileScope& operator=(const TConfigurationFileScope&) = delete;

private:
    bool FHadPrevious = false;
    std::string FPrevious;
};
