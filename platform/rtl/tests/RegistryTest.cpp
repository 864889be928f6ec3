/*
 * Tests the file-backed registry, where each root key maps to a registry.ini file under a machine
 * or user folder. TRegistry objects open keys by backslash path, read and write typed values, and
 * store them in that file. The fixture points both roots at a fresh temporary folder before each
 * test and restores the default locations afterwards. Tests either write a file by hand to check
 * parsing, or reopen a key through a second TRegistry to check what was stored. One test forks a
 * child to check that two writers merge their values.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace rtl;

namespace {

// Both roots in a temporary folder for the test.
class RegistryTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed, and afterwards
    // it holds the created folder's name.
    void SetUp() override
    {
        std::string pattern = "/tmp/kel-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        SetRegistryFolders(folder + "/machine", folder + "/user");
    }
    void TearDown() override
    {
        // Empty folders bring back the default locations before the temporary tree is removed.
        SetRegistryFolders("", "");
        std::filesystem::remove_all(folder);
    }
    // RegistryFileName places the file in a kel subfolder of the root folder, and std::ofstream
    // does not create folders, so the subfolder is made first.
    void WriteMachineFile(const std::string& text)
    {
        std::filesystem::create_directories(folder + "/machine/kel");
        std::ofstream(RegistryFileName(TRootKey::HKEY_LOCAL_MACHINE)) << text;
    }
    // Returns the stored file's text, or an empty string when the file does not exist, so tests
    // can check the exact on-disk form.
    std::string ReadFile(TRootKey root)
    {
        std::ifstream in(RegistryFileName(root));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string folder;
};

}  // namespace

// With empty folders, the machine root falls back to /etc/xdg. The user root falls back to
// XDG_CONFIG_HOME, or to HOME/.config when that variable is unset.
TEST_F(RegistryTest, DefaultFoldersFollowXdg)
{
    SetRegistryFolders("", "");
    EXPECT_EQ(RegistryFileName(TRootKey::HKEY_LOCAL_MACHINE), "/etc/xdg/kel/registry.ini");
    // A later setenv may invalidate getenv's pointer, so the value is copied into saved before the
    // variable is changed.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/srv/someone/.cfg", 1);
    EXPECT_EQ(RegistryFileName(TRootKey::HKEY_CURRENT_USER), "/srv/someone/.cfg/kel/registry.ini");
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(RegistryFileName(TRootKey::HKEY_CURRENT_USER), std::string(home) + "/.config/kel/registry.ini");
    }
    // XDG_CONFIG_HOME is restored only if it was set before; otherwise the unsetenv above already
    // matches the starting environment.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(RegistryTest, ReadsTypedValuesFromAnExport)
{
    // The export has a header line and a blank line, then quoted names with backslash escapes. It
    // also has a dword in hexadecimal (0000000a is 10), a hex blob continued onto the next line by
    // a trailing backslash, a ';' comment, and a sub-key whose default value is written as @.
    WriteMachineFile("Windows Registry Editor Version 5.00\n"
                     "\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KorVane]\n"
                     "\"NetOfLocal\"=\"Network\"\n"
                     "\"Servernaam\"=\"db1\"\n"
                     "\"Path\"=\"C:\\\\data\\\\\\\"quoted\\\"\"\n"
                     "\"DebugLevel\"=dword:0000000a\n"
                     "\"Blob\"=hex:01,ff,\\\n"
                     "  00\n"
                     "; a comment\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KorVane\\Sub]\n"
                     "@=\"default\"\n");
    TRegistry reg(TRootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\korvane"));  // key names in any case
    EXPECT_EQ(reg.ReadString("NetOfLocal"), "Network");
    EXPECT_EQ(reg.ReadString("netoflocal"), "Network");
    EXPECT_EQ(reg.ReadString("Path"), "C:\\data\\\"quoted\"");
    // A missing value reads as an empty string here, while ReadInteger throws for one.
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(reg.ReadInteger("DebugLevel"), 10);
    // The continuation joins 01,ff with 00, giving three bytes including a zero byte, so the
    // expected string is built with an explicit length.
    EXPECT_EQ(reg.ReadBinaryData("Blob"), std::string("\x01\xff\x00", 3));
    EXPECT_EQ(reg.GetDataType("DebugLevel"), TRegDataType::rdInteger);
    // The string db1 gives a size of 4, one more than its three characters; a name that does not
    // exist gives -1.
    EXPECT_EQ(reg.GetDataSize("Servernaam"), 4);
    EXPECT_EQ(reg.GetDataSize("Missing"), -1);
    // ReadInteger throws on a string value and on a missing name, and ReadString throws on a dword
    // value.
    EXPECT_THROW(reg.ReadInteger("Servernaam"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
    EXPECT_THROW(reg.ReadString("DebugLevel"), ERegistryException);
    // Only direct sub-keys are listed, spelled as in the file.
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Sub"});
    ASSERT_TRUE(reg.OpenKeyReadOnly("Sub"));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\korvane\\Sub");  // the path as it was asked for
    // An empty name reads the key's default value, the @ entry.
    EXPECT_EQ(reg.ReadString(""), "default");
    // A leading backslash starts the path at the root, and a key that is not in the file fails to
    // open without throwing.
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\SOFTWARE\\Other"));
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE"));  // a parent of a key exists
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);  // opened for reading
}

// A default-constructed TRegistry uses the user root. The file is checked while user is still
// open, so every write reaches the file at once.
TEST_F(RegistryTest, WritesRoundTripAndRootsAreSeparate)
{
    TRegistry user;
    // The second argument creates any missing keys along the path.
    ASSERT_TRUE(user.OpenKey("Software\\KorVane", true));
    user.WriteString("Netbestanden", "/srv/u/data\nsecond line");
    user.WriteExpandString("Expand", "$HOME/x");
    user.WriteInteger("Count", -5);
    user.WriteBool("Flag", true);
    user.WriteBinaryData("Bytes", std::string("\x00\x10", 2));
    user.WriteString("netbestanden", "/srv/u/other");  // replaces, keeps the name's case

    TRegistry again(TRootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(again.OpenKeyReadOnly("SOFTWARE\\KORVANE"));
    EXPECT_EQ(again.ReadString("Netbestanden"), "/srv/u/other");
    EXPECT_EQ(again.ReadString("Expand"), "$HOME/x");
    EXPECT_EQ(again.GetDataType("Expand"), TRegDataType::rdExpandString);
    EXPECT_EQ(again.ReadInteger("Count"), -5);
    EXPECT_TRUE(again.ReadBool("Flag"));
    EXPECT_EQ(again.ReadBinaryData("Bytes"), std::string("\x00\x10", 2));
    // Value names keep the order in which they were first written, and the lowercase rewrite did
    // not add a second entry.
    EXPECT_EQ(again.GetValueNames(), (std::vector<std::string>{"Netbestanden", "Expand", "Count", "Flag", "Bytes"}));
    // Negative integers are stored as a 32-bit two's-complement dword, so -5 becomes fffffffb.
    EXPECT_NE(ReadFile(TRootKey::HKEY_CURRENT_USER).find("\"Count\"=dword:fffffffb"), std::string::npos);

    TRegistry machine(TRootKey::HKEY_LOCAL_MACHINE);
    // The machine root is a separate file, so the key written to the user root is absent there.
    EXPECT_FALSE(machine.OpenKeyReadOnly("Software\\KorVane"));

    ASSERT_TRUE(user.DeleteValue("Count"));
    EXPECT_FALSE(user.ValueExists("Count"));
    // Deleting a value that is already gone returns false rather than throwing.
    EXPECT_FALSE(user.DeleteValue("Count"));
    // Closing first makes the next paths start at the root, since a path without a leading
    // backslash is taken relative to an open key.
    user.CloseKey();
    ASSERT_TRUE(user.OpenKey("Software\\KorVane\\Deeper\\Still", true));
    user.CloseKey();
    EXPECT_TRUE(user.DeleteKey("Software\\KorVane"));  // with its sub-keys
    EXPECT_FALSE(user.KeyExists("Software\\KorVane\\Deeper"));
    // With the create flag false, opening the deleted key fails instead of recreating it.
    EXPECT_FALSE(user.OpenKey("Software\\KorVane", false));
}

TEST_F(RegistryTest, BrokenLinesNameTheirPlace)
{
    WriteMachineFile("[Key]\n\"A\"=\"ok\"\n\"B\"=dword:xyz\n");
    TRegistry reg(TRootKey::HKEY_LOCAL_MACHINE);
    try {
        reg.OpenKeyReadOnly("Key");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find("registry.ini:3"), std::string::npos) << e.what();
    }
}

// A CR or LF in a value name, in a key passed to CreateKey, or in a path opened with creation
// throws. Values themselves may hold line breaks and read back unchanged.
TEST_F(RegistryTest, NamesWithLineBreaksAreRefused)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\KorVane", true));
    for (const char* name : {"two\nlines", "carriage\rreturn"}) {
        EXPECT_THROW(reg.WriteString(name, "x"), ERegistryException) << name;
        EXPECT_THROW(reg.CreateKey(std::string("\\Software\\") + name), ERegistryException) << name;
        TRegistry other;
        EXPECT_THROW(other.OpenKey(std::string("Software\\") + name, true), ERegistryException) << name;
    }
    reg.WriteString("Kept", "value\nwith a line break");  // values may hold them
    TRegistry again;
    ASSERT_TRUE(again.OpenKeyReadOnly("Software\\KorVane"));
    // None of the refused writes left anything behind, so Kept is the only value.
    EXPECT_EQ(again.GetValueNames(), std::vector<std::string>{"Kept"});
    EXPECT_EQ(again.ReadString("Kept"), "value\nwith a line break");
}

// The parent and a forked child each write 40 values under their own prefix into the same user
// key. All 80 must be there afterwards, so each write has to merge with what the other process
// already stored.
TEST_F(RegistryTest, TwoProcessesWritingOneRootLoseNothing)
{
    constexpr int kValues = 40;
    auto writeValues = [](const std::string& prefix) {
        TRegistry reg;
        if (!reg.OpenKey("Software\\Shared", true))
            return false;
        for (int i = 0; i < kValues; ++i)
            reg.WriteInteger(prefix + std::to_string(i), i);
        return true;
    };
    // The child inherits the fixture's folder settings through fork, so both processes write the
    // same file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = false;
        // No exception may escape the child into the test framework's copy of the process. Any
        // failure becomes exit code 1, and _exit skips the framework's cleanup in the child.
        try {
            ok = writeValues("Child");
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    bool parentOk = writeValues("Parent");
    int status = 0;
    // The child is waited for before any assertion, so a failed ASSERT cannot return while the
    // child is still running.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Shared"));
    EXPECT_EQ(reg.GetValueNames().size(), 2u * kValues);
    for (int i = 0; i < kValues; ++i) {
        EXPECT_TRUE(reg.ValueExists("Child" + std::to_string(i))) << i;
        EXPECT_TRUE(reg.ValueExists("Parent" + std::to_string(i))) << i;
    }
}
