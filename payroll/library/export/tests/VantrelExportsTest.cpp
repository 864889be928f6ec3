// libvantrel.so as a host sees it: its dynamic symbol table and its exports
// called through dlopen.
#include "vantrel.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <typeinfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The host's functions: exactly these, with C linkage.
const std::set<std::string> ExportNames = {
    "LoadAdmindllD2", "ExecUpdateSQLScript", "ExecSQLScript",
    "Update20130101", "Update20130102", "Update20130103", "Update20130104", "Update20130105", "Update20130106",
    "Update20130108", "Update20130109", "Update20130110", "Update20130111",
    "Update20130201", "Update20130202", "Update20130203", "Update20130204", "Update20130205", "Update20130206",
    "Update20130207", "Update20130208", "Update20130209", "Update20130210", "Update20130211", "Update20130213",
    "Update20130401", "Update20130402", "Update20130403", "Update20130404",
    "Update20130501", "Update20130502", "Update20130503", "Update20130504", "Update20130505", "Update20130506",
    "Update20130507", "Update20130508", "Update20130509",
    "Update20130601", "Update20130602", "Update20130604", "Update20130605", "Update20130606", "Update20130608",
    "Update20130801", "Update20130802", "Update20130803", "Update20130804", "Update20130805", "Update20130806",
    "Update20130807", "Update20130808", "Update20130809", "Update20130810",
    "Update20130901", "Update20130902", "Update20130903", "Update20130904",
    "Update20131001", "Update20131101", "Update20131102", "Update20131104", "Update20131105",
    "Update20131401", "Update20131402", "Update20131403",
    "uitloggen", "inloggen", "Exportpdf"};

// Besides them only the exception class's type information.
const std::set<std::string> TypeInfoNames = {"_ZTI13TVantrelError", "_ZTS13TVantrelError"};

// The defined dynamic symbols, sorted by nm's type letter. Functions takes the "T" entries and
// Others takes every other letter, so a weak function ("W") or a data symbol lands in Others and
// fails the second comparison.
struct DefinedSymbols {
    std::set<std::string> Functions;
    std::set<std::string> Others;
};

DefinedSymbols ReadDynamicSymbols()
{
    DefinedSymbols symbols;
    // The path is put in single quotes so that a blank in it stays one argument to the shell that
    // popen starts.
    const std::string command = std::string("nm -D --defined-only '") + VANTREL_LIBRARY + "'";
    // pclose is the deleter, so the pipe is closed and the child process waited for on every
    // return.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // A failed popen is recorded as a test failure, and the empty result then also fails both set
    // comparisons.
    EXPECT_TRUE(pipe) << command;
    if (!pipe)
        return symbols;
    std::array<char, 512> line{};
    while (fgets(line.data(), line.size(), pipe.get())) {
        std::istringstream fields(line.data());
        std::string address, type, name;
        fields >> address >> type >> name;
        if (type == "A")
            continue;  // the version node
        // A versioned name carries "@" or "@@" followed by its version node; cutting at the first
        // "@" leaves only the bare name to compare.
        const auto at = name.find('@');
        if (at != std::string::npos)
            name.resize(at);
        (type == "T" ? symbols.Functions : symbols.Others).insert(name);
    }
    return symbols;
}

// Opens the library for one test and closes it when the test ends. RTLD_NOW resolves every
// undefined symbol at load, so a missing dependency shows up as a null handle with dlerror's text;
// RTLD_LOCAL keeps the library's symbols out of lookups made for libraries loaded later.
class Library {
public:
    Library() : FHandle(dlopen(VANTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (FHandle)
            dlclose(FHandle);
    }
    void* Handle() const { return FHandle; }
    // Casts the looked-up address to F without any check of the signature. The caller must name
    // the type the export really has, and gets null when Name is not exported.
    template <typename F>
    F Function(const char* Name) const
    {
        return reinterpret_cast<F>(dlsym(FHandle, Name));
    }

private:
    void* FHandle;
};

// Compares whole sets, so an extra export fails just as a missing one does. The size check pins
// the list at 69: three script functions, 63 update steps, and the logout, login and export
// functions.
TEST(VantrelExports, DynamicSymbolTableHoldsExactlyTheExports)
{
    const DefinedSymbols symbols = ReadDynamicSymbols();
    EXPECT_EQ(symbols.Functions, ExportNames);
    EXPECT_EQ(symbols.Others, TypeInfoNames);
    EXPECT_EQ(ExportNames.size(), 69u);
}

TEST(VantrelExports, EveryExportIsFoundByName)
{
    Library library;
    ASSERT_TRUE(library.Handle()) << dlerror();
    for (const std::string& name : ExportNames)
        EXPECT_TRUE(dlsym(library.Handle(), name.c_str())) << name;
    // VantrelInitialize must stay hidden, both under its C name and under its mangled C++ name.
    EXPECT_FALSE(dlsym(library.Handle(), "VantrelInitialize"));
    EXPECT_FALSE(dlsym(library.Handle(), "_Z9VantrelInitializev"));
}

// A step that fails (here: without a login) raises the library's error with a
// text that names it.
TEST(VantrelExports, AFailingStepRaisesAndNamesItself)
{
    Library library;
    ASSERT_TRUE(library.Handle()) << dlerror();
    for (const char* name : {"Update20130101", "Update20130608", "Update20131403"}) {
        auto step = library.Function<bool (*)()>(name);
        ASSERT_TRUE(step) << name;
        try {
            step();
            ADD_FAILURE() << name << " reported success";
        } catch (const std::runtime_error& E) {
            // typeid gives the mangled name of the dynamic type, so this checks that the exception
            // is exactly TVantrelError and not just some runtime_error.
            EXPECT_STREQ(typeid(E).name(), "13TVantrelError");
            EXPECT_NE(std::string(E.what()).find(name), std::string::npos) << E.what();
        }
    }
}

// Without its database the export fails with the library's error, and the
// error is in the report log.
TEST(VantrelExports, ExportWithoutDatabaseRaisesAndLogs)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "kel-vantrel-export").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The temporary stream is flushed and closed at the end of this statement, so the ini file is
    // complete before the library can read it. The file points the data folder and the report log
    // into the test folder.
    std::ofstream(folder + "/korvane.ini") << "[KorVane]\nBestanden=" << folder << "\n[Report]\nLogFile=" << folder
                                          << "/reportlog.txt\n";
    ::setenv("VANTREL_CONFIG", (folder + "/korvane.ini").c_str(), 1);
    // The variable is set before the library is opened and called, and it is removed after the
    // call so that later tests do not see it.
    Library library;
    ASSERT_TRUE(library.Handle()) << dlerror();
    auto exportPdf = library.Function<VantrelStream* (*)(const char*, const char*)>("Exportpdf");
    ASSERT_TRUE(exportPdf);
    try {
        exportPdf("Loonstrook", "{}");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(typeid(E).name(), "13TVantrelError");
    }
    ::unsetenv("VANTREL_CONFIG");
    // The report log exists at the LogFile named in the ini, which shows that the library read
    // that configuration.
    EXPECT_TRUE(std::filesystem::exists(folder + "/reportlog.txt"));
    std::filesystem::remove_all(folder);
}

// Two logouts with nobody logged in must both return; an exception escaping from either one fails
// the test.
TEST(VantrelExports, LogoutWhileLoggedOutIsHarmless)
{
    Library library;
    ASSERT_TRUE(library.Handle()) << dlerror();
    auto logout = library.Function<void (*)()>("uitloggen");
    ASSERT_TRUE(logout);
    logout();
    logout();
}

// No database is adopted through LoadAdmindllD2 here, so a missing file must be reported with
// exactly this text.
TEST(VantrelExports, ScriptWithoutFileIsRefusedBeforeAnyDatabaseWork)
{
    Library library;
    ASSERT_TRUE(library.Handle()) << dlerror();
    auto run = library.Function<void (*)(const char*)>("ExecSQLScript");
    ASSERT_TRUE(run);
    try {
        run("/nonexistent/folder/upd2013.sql");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& E) {
            EXPECT_STREQ(typeid(E).name(), "13TVantrelError");
        EXPECT_STREQ(E.what(), "SQL Script /nonexistent/folder/upd2013.sql does not exist");
    }
}

}  // namespace
