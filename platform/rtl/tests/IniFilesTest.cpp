/*
 * Tests the ini-file classes against real files in a fresh temporary folder for each test. The
 * fixture creates the folder, names a settings file inside it, and removes everything afterwards.
 * The memory form (TMemIniFile) is checked for case-insensitive lookups, first-match rules,
 * byte-exact rewriting on UpdateFile, erasing, refusing names and values that would change the
 * structure, failures that leave the file untouched, and updates through a symbolic link. The file
 * form (TIniFile) is checked for reading and writing the file on each call. Helpers read and write
 * raw bytes so that line endings and byte-order marks are compared exactly.
 */
#include "IniFiles.h"

#include "Handles.h"
#include "StringList.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace rtl;

namespace {

namespace fs = std::filesystem;

class IniFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "inifilestest-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, so afterwards pattern holds
        // the created folder's name. A null return means no folder was made, and the test stops.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "settings.ini").string();
    }
    void TearDown() override
    {
        // Write and search rights are restored first because FailuresNeverLoseTheFile can leave
        // the folder read-only if it skips or fails; remove_all could not delete the entries
        // otherwise.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }

    static std::string ReadFile(const std::string& file)
    {
        // Binary mode keeps CR LF pairs and the byte-order mark as they stand, so the comparisons
        // see every byte.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteFile(const std::string& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string Joined(TStrings* strings)
    {
        std::string all;
        for (int32_t i = 0; i < strings->Count(); ++i)
            all += (i ? "|" : "") + strings->Get(i);
        return all;
    }

    fs::path dir;
    std::string path;
};

// A file as the original program leaves it: CR LF, a byte-order mark, comments,
// blanks around "=", a repeated section and key, Windows-1252 bytes.
const std::string kOriginal =
    "\xEF\xBB\xBF[Main]\r\n"
    "; window placement\r\n"
    "Left = 10\r\n"
    "Top=0x1F\r\n"
    "Width=wide\r\n"
    "Caption=Caf\xE9 \"quoted\" = text\r\n"
    "\r\n"
    "[Recent]\r\n"
    "File1=/data/a.tdb\r\n"
    "file1=/data/second.tdb\r\n"
    "[main]\r\n"
    "Extra=1\r\n";

TEST_F(IniFilesTest, ReadsWindowsFilesWithoutRegardToCase)
{
    WriteFile(path, kOriginal);
    auto ini = MakeOwned<TMemIniFile>(path);
    // Section and key names match regardless of case, and the blanks around "=" are dropped from
    // both the key and the value.
    EXPECT_EQ(ini->ReadString("MAIN", "left", "?"), "10");
    // "0x1F" is read as hexadecimal 31. "Width=wide" is not a number, so its default of 640 comes
    // back.
    EXPECT_EQ(ini->ReadInteger("Main", "Top", 0), 31);          // hexadecimal
    EXPECT_EQ(ini->ReadInteger("Main", "Width", 640), 640);     // not a number
    EXPECT_EQ(ini->ReadInteger("Main", "Missing", -1), -1);
    EXPECT_EQ(ini->ReadString("Main", "Caption", ""), "Caf\xE9 \"quoted\" = text");  // bytes as they stand
    // When File1 and file1 are both present, the first in file order wins.
    EXPECT_EQ(ini->ReadString("Recent", "FILE1", ""), "/data/a.tdb");  // the first of two
    EXPECT_EQ(ini->ReadString("main", "Extra", ""), "1");        // in the repeated section
    EXPECT_EQ(ini->ReadString("Nowhere", "Left", "dflt"), "dflt");
    EXPECT_TRUE(ini->ReadBool("Main", "Extra", false));
    EXPECT_FALSE(ini->ReadBool("Main", "Missing", false));
    EXPECT_TRUE(ini->SectionExists("recent"));
    // "window placement" appears only in a comment line, so it is neither a section nor a key.
    EXPECT_FALSE(ini->SectionExists("window placement"));
    EXPECT_TRUE(ini->ValueExists("Main", "TOP"));
    EXPECT_FALSE(ini->ValueExists("Main", "; window placement"));

    auto list = MakeOwned<TStringList>();
    ini->ReadSections(list.Get());
    // The repeated section is listed once, under its first spelling. ReadSection then merges the
    // keys of [Main] and [main] in file order.
    EXPECT_EQ(Joined(list.Get()), "Main|Recent");
    ini->ReadSection("main", list.Get());
    EXPECT_EQ(Joined(list.Get()), "Left|Top|Width|Caption|Extra");
    ini->ReadSectionValues("Recent", list.Get());
    // A duplicated key appears only once here, as a name=value pair with its first value.
    EXPECT_EQ(Joined(list.Get()), "File1=/data/a.tdb");
}

TEST_F(IniFilesTest, MemoryFormWritesOnlyOnUpdateAndKeepsEveryOtherByte)
{
    WriteFile(path, kOriginal);
    auto ini = MakeOwned<TMemIniFile>(path);
    // Writes change only the copy in memory; the file stays as it was until UpdateFile.
    ini->WriteInteger("main", "LEFT", 25);
    ini->WriteBool("Main", "Maximized", true);
    ini->WriteString("Fonts", "Name", "DejaVu Sans \xC3\xA9");
    ini->WriteFloat("Fonts", "Size", 10.5);
    EXPECT_EQ(ReadFile(path), kOriginal);  // nothing written yet

    ini->UpdateFile();
    // The existing key keeps its spelling "Left" but loses its blanks. The new key goes after the
    // last key of the first [Main], before the blank line. The new section is appended after a
    // blank line. Every other byte, including the byte-order mark and the CR LF endings, is kept.
    EXPECT_EQ(ReadFile(path),
              "\xEF\xBB\xBF[Main]\r\n"
              "; window placement\r\n"
              "Left=25\r\n"
              "Top=0x1F\r\n"
              "Width=wide\r\n"
              "Caption=Caf\xE9 \"quoted\" = text\r\n"
              "Maximized=1\r\n"
              "\r\n"
              "[Recent]\r\n"
              "File1=/data/a.tdb\r\n"
              "file1=/data/second.tdb\r\n"
              "[main]\r\n"
              "Extra=1\r\n"
              "\r\n"
              "[Fonts]\r\n"
              "Name=DejaVu Sans \xC3\xA9\r\n"
              "Size=10.5\r\n");
    auto again = MakeOwned<TMemIniFile>(path);
    EXPECT_DOUBLE_EQ(again->ReadFloat("fonts", "size", 0), 10.5);
    EXPECT_EQ(again->ReadString("Fonts", "Name", ""), "DejaVu Sans \xC3\xA9");
    // "wide" is not a float, so the default is returned.
    EXPECT_EQ(again->ReadFloat("Main", "Width", 1.25), 1.25);
}

TEST_F(IniFilesTest, EraseAndDelete)
{
    WriteFile(path, kOriginal);
    auto ini = MakeOwned<TMemIniFile>(path);
    // EraseSection removes [Main] and [main] together with their lines. DeleteKey removes only the
    // first matching key and ignores a key that is missing.
    ini->EraseSection("MAIN");  // both occurrences
    ini->DeleteKey("Recent", "file1");
    ini->DeleteKey("Recent", "Nothing");
    EXPECT_EQ(ini->Text(), "[Recent]\r\nfile1=/data/second.tdb\r\n");  // the blank line was Main's
    EXPECT_FALSE(ini->SectionExists("Main"));
}

TEST_F(IniFilesTest, FileFormGoesToTheFileOnEveryCall)
{
    // Two objects on one path: a write by the first is seen by the second's next read. A file
    // created from scratch gets LF line endings.
    auto first = MakeOwned<TIniFile>(path);
    auto second = MakeOwned<TIniFile>(path);
    EXPECT_EQ(first->ReadString("S", "K", "none"), "none");  // a missing file reads as empty
    first->WriteString("S", "K", "v1");
    EXPECT_EQ(ReadFile(path), "[S]\nK=v1\n");
    EXPECT_EQ(second->ReadString("s", "k", ""), "v1");
    second->WriteDate("S", "Day", EncodeDate(2024, 2, 29));
    EXPECT_EQ(first->ReadDate("S", "Day", 0), EncodeDate(2024, 2, 29));
    // "v1" is not a date, so the default 1.0 comes back.
    EXPECT_EQ(first->ReadDate("S", "K", 1.0), 1.0);
}

TEST_F(IniFilesTest, NamesAndValuesThatWouldChangeTheStructureAreRefused)
{
    auto ini = MakeOwned<TMemIniFile>(path);
    // A line break in a value, "=" in a key, "]" or a line break in a section name, and a key made
    // only of blanks all throw EIniFileException. None of them adds anything, so Text() stays
    // empty.
    EXPECT_THROW(ini->WriteString("S", "K", "one\nTwo=2"), EIniFileException);
    EXPECT_THROW(ini->WriteString("S", "K=2", "v"), EIniFileException);
    EXPECT_THROW(ini->WriteString("S]x", "K", "v"), EIniFileException);
    EXPECT_THROW(ini->WriteString("S\r\n[T", "K", "v"), EIniFileException);
    EXPECT_THROW(ini->WriteString("S", " ", "v"), EIniFileException);
    EXPECT_EQ(ini->Text(), "");
}

TEST_F(IniFilesTest, FailuresNeverLoseTheFile)
{
    // A file that cannot be read is not taken for an empty one.
    fs::create_directory(dir / "folder.ini");
    // A folder cannot be read as a file, so the constructor throws instead of starting out empty.
    EXPECT_THROW(MakeOwned<TMemIniFile>((dir / "folder.ini").string()), EFOpenError);

    auto lost = MakeOwned<TMemIniFile>((dir / "no-such-folder" / "x.ini").string());
    lost->WriteString("S", "K", "v");
    // The parent folder is missing, so the update cannot create the file.
    EXPECT_THROW(lost->UpdateFile(), EFCreateError);

    WriteFile(path, kOriginal);
    auto ini = MakeOwned<TMemIniFile>(path);
    ini->WriteString("Main", "Left", "1");
    // A read-only folder stops any new file from being created in it. A process with rights that
    // ignore this cannot run the check, so the test skips.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(dir.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_THROW(ini->UpdateFile(), EFCreateError);
    fs::permissions(dir, fs::perms::owner_all);
    // After the failed update the file still holds its old bytes. The folder holds exactly two
    // entries, settings.ini and folder.ini.
    EXPECT_EQ(ReadFile(path), kOriginal);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary left
}

TEST_F(IniFilesTest, UpdateThroughASymbolicLinkKeepsTheLink)
{
    const std::string real = (dir / "real.ini").string();
    WriteFile(real, "[A]\nB=1\n");
    // This mode has to survive the update, as the last check shows.
    chmod(real.c_str(), 0640);
    fs::create_symlink(real, path);
    auto ini = MakeOwned<TMemIniFile>(path);
    ini->WriteString("A", "B", "2");
    ini->UpdateFile();
    // The link itself stays in place, and the target it points to receives the new content.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(real), "[A]\nB=2\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
