// Report definition files: the compound-file wrapper, row texts, the file's
// layouts by version, and export and import against payroll databases.
#include "ReportDefinitionFile.h"

#include "CompoundFile.h"
#include "DMKVReport.h"
#include "FbConnection.h"
#include "Handles.h"
#include "MessageSeam.h"
#include "Params.h"
#include "StringList.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Joins the lines with the library's line separator, so a test builds stream text the same way the
// code under test splits it.
std::string Lines(std::initializer_list<std::string> Lines) { return JoinTextLines(Lines); }

// Copies a TStrings into a vector so gtest can compare and print the message lists.
std::vector<std::string> Strings(const rtl::TStrings& List)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < List.Count(); ++i)
        lines.push_back(List.Strings(i));
    return lines;
}

bool Contains(const std::vector<std::string>& Lines, const std::string& Line)
{
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}


// Reads the whole file in binary. A missing file gives an empty string, not an error.
std::string ReadFile(const std::string& Name)
{
    std::ifstream in(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------- compound files

TEST(CompoundFile, StreamsReadBackWithTheFormatsSignatureAndVersion3Header)
{
    // A 200,000-byte stream of repeating non-text bytes spans many sectors and exercises a long
    // sector chain.
    std::string binary(200000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7 % 256);
    TCompoundFile file;
    ASSERT_TRUE(file.SetStream("Version", "2.0\r\n"));
    ASSERT_TRUE(file.SetStream("Report", binary));
    ASSERT_TRUE(file.SetStream("Empty", ""));
    ASSERT_TRUE(file.SetStream("flt_sel_Caf\xE9", "8-bit name"));  // Windows-1252 "é"
    // 31 characters is the longest name SetStream accepts; 32 is refused in the next test.
    ASSERT_TRUE(file.SetStream(std::string(31, 'n'), "longest name"));
    const std::string bytes = file.SaveToBytes();

    ASSERT_GE(bytes.size(), 512u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(bytes[0x1A], 3);  // major version
    EXPECT_EQ(bytes[0x1E], 9);  // 512-byte sectors

    const TCompoundFile read = TCompoundFile::LoadFromBytes(bytes);
    EXPECT_EQ(read.StreamNames().size(), 5u);
    ASSERT_TRUE(read.Stream("Report"));
    EXPECT_EQ(*read.Stream("Report"), binary);
    EXPECT_EQ(*read.Stream("VERSION"), "2.0\r\n");  // names without regard to case
    EXPECT_EQ(*read.Stream("empty"), "");
    EXPECT_EQ(*read.Stream("flt_sel_Caf\xE9"), "8-bit name");
    EXPECT_EQ(*read.Stream("FLT_SEL_CAF\xC9"), "8-bit name");
    EXPECT_EQ(*read.Stream(std::string(31, 'n')), "longest name");
    EXPECT_EQ(read.Stream("Missing"), nullptr);
}

TEST(CompoundFile, NamesTheFormatCannotHoldAreRefused)
{
    TCompoundFile file;
    for (const std::string& name : {std::string(32, 'n'), std::string(), std::string("a/b"), std::string("a:b"),
                                    std::string("a!b"), std::string("a\\b"), std::string("\x05Summary")})
        EXPECT_FALSE(file.SetStream(name, "x")) << name;
    EXPECT_TRUE(file.StreamNames().empty());
    ASSERT_TRUE(file.SetStream("Report", "first"));
    // Names are matched without case: the second call replaces the content and keeps the first
    // spelling "Report".
    ASSERT_TRUE(file.SetStream("REPORT", "second"));  // the same stream
    EXPECT_EQ(file.StreamNames(), std::vector<std::string>{"Report"});
    EXPECT_EQ(*TCompoundFile::LoadFromBytes(file.SaveToBytes()).Stream("Report"), "second");
}

TEST(CompoundFile, DamagedOrForeignBytesRaise)
{
    TCompoundFile file;
    // 5000 bytes makes the stream long enough to sit in regular sectors.
    file.SetStream("SQL", std::string(5000, 's'));
    const std::string bytes = file.SaveToBytes();
    std::string flipped = bytes;
    // Overwrites 16 header bytes with 0xFF so the sector numbers that lead to the allocation table
    // point nowhere.
    for (size_t i = 0x4C; i < 0x4C + 16; ++i)  // the first sectors of the allocation table
        flipped[i] = '\xFF';
    // Empty input, plain text, only the header sector, half the file and the damaged table must
    // each raise ECompoundFileError; none may yield a partial file.
    for (const std::string& damaged : {std::string(), std::string("plain text"), bytes.substr(0, 512),
                                       bytes.substr(0, bytes.size() / 2), flipped})
        EXPECT_THROW(TCompoundFile::LoadFromBytes(damaged), ECompoundFileError) << damaged.size();
    EXPECT_THROW(TCompoundFile::LoadFromFile("/nonexistent/file.dat"), ECompoundFileError);
}

// Reads a little-endian 32-bit value, e.g. bytes 01 02 03 04 give 0x04030201.
uint32_t Get32(const std::string& Bytes, size_t At)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(Bytes[At + i]);
    return value;
}

// Writes Value little-endian, the inverse of Get32.
void Put32(std::string& Bytes, size_t At, uint32_t Value)
{
    for (int i = 0; i < 4; ++i)
        Bytes[At + i] = static_cast<char>(Value >> (8 * i));
}

// The offset of the directory entry named Name (UTF-16 in the file).
size_t EntryOf(const std::string& Bytes, const std::string& Name)
{
    // Pairs each byte with a zero byte, which is UTF-16LE for ASCII names.
    std::string utf16;
    for (const char c : Name)
        utf16 += std::string{c, '\0'};
    // The two trailing zero bytes are the name's terminator, so a name is not found as the start
    // of a longer name. A miss fails the expectation and returns npos.
    const size_t at = Bytes.find(utf16 + std::string(2, '\0'));
    EXPECT_NE(at, std::string::npos) << Name;
    return at;
}

// A version 3 compound file whose root holds Count empty streams "s1", "s2",
// ... chained as right siblings one behind the other: the deepest tree a
// directory of that many entries can make.
std::string SiblingChain(size_t Count)
{
    const uint32_t none = 0xFFFFFFFF, end = 0xFFFFFFFE;
    // A 512-byte sector holds four 128-byte entries, and the root needs one more slot. Count 3
    // gives (3+1+3)/4 = 1 sector; Count 40000 gives 10001.
    const size_t dirSectors = (Count + 1 + 3) / 4;
    size_t fatSectors = 1;
    // Each allocation sector maps 128 sectors and must cover itself and the directory. For 10001
    // directory sectors the loop stops at 79, since 79*128 = 10112 ≥ 10080.
    while (fatSectors * 128 < fatSectors + dirSectors)
        ++fatSectors;
    std::string bytes(512 * (1 + fatSectors + dirSectors), '\0');
    bytes.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    bytes[24] = 0x3E;
    bytes[26] = 3;
    bytes[28] = '\xFE';
    bytes[29] = '\xFF';
    bytes[30] = 9;
    bytes[32] = 6;
    Put32(bytes, 44, static_cast<uint32_t>(fatSectors));
    Put32(bytes, 48, static_cast<uint32_t>(fatSectors));
    Put32(bytes, 56, 4096);
    Put32(bytes, 60, end);
    Put32(bytes, 68, end);
    // The header's slots take the allocation sector numbers 0..fatSectors-1, and the rest are set
    // to none. 79 sectors fit the 109 slots.
    for (size_t i = 0; i < 109; ++i)
        Put32(bytes, 76 + 4 * i, i < fatSectors ? static_cast<uint32_t>(i) : none);
    // Allocation sectors get their own mark, directory sectors chain to the next one and the last
    // ends with end, and every other entry stays none.
    for (size_t i = 0; i < fatSectors * 128; ++i) {
        uint32_t next = none;
        if (i < fatSectors)
            next = 0xFFFFFFFD;
        else if (i < fatSectors + dirSectors)
            next = i + 1 < fatSectors + dirSectors ? static_cast<uint32_t>(i + 1) : end;
        Put32(bytes, 512 + 4 * i, next);
    }
    // The directory follows the header and the allocation sectors.
    const size_t directory = 512 * (1 + fatSectors);
    for (size_t i = 0; i < dirSectors * 4; ++i) {
        const size_t at = directory + 128 * i;
        const std::string name = i == 0 ? "Root Entry" : "s" + std::to_string(i);
        for (size_t c = 0; c < name.size(); ++c)
            bytes[at + 2 * c] = name[c];
        // The name length counts UTF-16 bytes with the terminator: "s1" gives 6 and "Root Entry"
        // gives 22.
        bytes[at + 64] = static_cast<char>(2 * (name.size() + 1));
        // The root, the Count streams and the unused entries that pad the last sector each get a
        // distinct type byte.
        bytes[at + 66] = i == 0 ? 5 : i <= Count ? 2 : 0;
        Put32(bytes, at + 68, none);
        // Entry i's right sibling is i+1 for every stream but the last, which builds one chain of
        // depth Count.
        Put32(bytes, at + 72, i > 0 && i < Count ? static_cast<uint32_t>(i + 1) : none);
        // The root's child is entry 1, the head of the chain. An empty root has none.
        Put32(bytes, at + 76, i == 0 && Count > 0 ? 1 : none);
        // Every stream starts at end, so all are empty and no data sectors are needed.
        Put32(bytes, at + 116, end);
    }
    return bytes;
}

// Damage that libgsf used to pass by, dropping the streams behind it: every
// case is an error now, and a tree of 40,000 siblings is refused without
// walking it on the call stack.
TEST(CompoundFile, DamagedDirectoriesAreErrors)
{
    TCompoundFile file;
    file.SetStream("SQL", std::string(5000, 's'));
    file.SetStream("Report", std::string(300, 'r'));
    file.SetStream("Filters", "Land=PE_LAND\r\n");
    const std::string bytes = file.SaveToBytes();
    // The undamaged file reads back all three streams, so each failure below comes from its single
    // patch.
    ASSERT_EQ(TCompoundFile::LoadFromBytes(bytes).StreamNames().size(), 3u);

    const size_t sql = EntryOf(bytes, "SQL"), report = EntryOf(bytes, "Report"), filters = EntryOf(bytes, "Filters");
    // The sector number at header offset 48 is the directory's first sector. Adding one for the
    // header and multiplying by 512 gives its byte offset, and the root is its first entry.
    const size_t directory = 512 * (1 + Get32(bytes, 48)), root = directory;
    // Turns an entry's byte offset into its directory index, 128 bytes per entry.
    const auto idOf = [&](size_t Entry) { return static_cast<uint32_t>((Entry - directory) / 128); };
    // An entry with a right sibling: pointing its left one there too reaches
    // that sibling twice.
    size_t linked = sql;
    // Takes the last of the three entries that has a right sibling, falling back to sql if none
    // does.
    for (const size_t entry : {sql, report, filters})
        if (Get32(bytes, entry + 72) != 0xFFFFFFFF)
            linked = entry;
    // Each case is one 32-bit write into an entry. The offsets follow the case names: +68 left
    // sibling, +72 right sibling, +116 start sector, +120 size, +64 name length.
    const struct {
        const char* What;
        size_t At;
        uint32_t Value;
    } cases[] = {
        {"a long stream that declares more than its sectors hold", sql + 120, 5000 + 1024},
        {"a short stream that declares more than its short sectors hold", report + 120, 300 + 200},
        {"a short stream that declares itself long", report + 120, 4096},
        {"a long stream whose sectors the short streams' container holds", sql + 116, Get32(bytes, root + 116)},
        {"a left sibling pointing back to the root", report + 68, 0},
        {"a right sibling pointing back to the root", filters + 72, 0},
        {"a sibling pointing to itself", sql + 68, idOf(sql)},
        {"a sibling reached twice", linked + 68, Get32(bytes, linked + 72)},
        {"a sibling outside the directory", filters + 68, 4000},
        {"a stream that starts outside the file", sql + 116, 100000},
        {"a name without its end", report + 64, 66},
    };
    for (const auto& c : cases) {
        std::string damaged = bytes;
        // The new value must differ from the old one, or the case would load an undamaged file and
        // test nothing.
        ASSERT_NE(Get32(damaged, c.At), c.Value) << c.What;
        Put32(damaged, c.At, c.Value);
        EXPECT_THROW(TCompoundFile::LoadFromBytes(damaged), ECompoundFileError) << c.What;
    }

    // A short chain reads back in entry order, which shows that SiblingChain builds a valid file.
    EXPECT_EQ(TCompoundFile::LoadFromBytes(SiblingChain(3)).StreamNames(),
              (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_THROW(TCompoundFile::LoadFromBytes(SiblingChain(40000)), ECompoundFileError);
    // The same chain closed into a loop.
    std::string loop = SiblingChain(3);
    // Pointing s3's right sibling at entry 1 closes the loop s1, s2, s3, s1.
    Put32(loop, EntryOf(loop, "s3") + 72, 1);
    EXPECT_THROW(TCompoundFile::LoadFromBytes(loop), ECompoundFileError);
}

// Files written on other systems carry the standard property-set streams at
// the root; their names begin with the character 5, which no stream of ours
// can have. They are passed by, as storages are.
TEST(CompoundFile, PropertySetStreamsArePassedBy)
{
    TCompoundFile file;
    file.SetStream("SQL", "60\r\n");
    // At 5000 bytes the stream needs the file's regular sectors; the 200-byte one beside it is
    // short.
    file.SetStream("XSummaryInformation", std::string(5000, 'p'));  // long: in the file's own sectors
    file.SetStream("XDocumentSummaryInformation", std::string(200, 'd'));
    file.SetStream("Report", "r");
    std::string bytes = file.SaveToBytes();
    // Patching the first UTF-16 byte after saving gives the names the character 5 that SetStream
    // refuses.
    for (const char* name : {"XSummaryInformation", "XDocumentSummaryInformation"})
        bytes[EntryOf(bytes, name)] = '\x05';

    const TCompoundFile read = TCompoundFile::LoadFromBytes(bytes);
    EXPECT_EQ(read.StreamNames().size(), 2u);
    ASSERT_TRUE(read.Stream("SQL") && read.Stream("Report"));
    EXPECT_EQ(*read.Stream("SQL"), "60\r\n");
    EXPECT_EQ(*read.Stream("Report"), "r");
    // The property-set streams are skipped entirely and cannot be looked up by name.
    EXPECT_EQ(read.Stream("\x05SummaryInformation"), nullptr);

    // Any other name that no stream can have still makes the file damaged.
    std::string other = file.SaveToBytes();
    // +2 is the second UTF-16 character. A 1 there gives a control character in the middle of a
    // name, which is not one of the skipped system names.
    other[EntryOf(other, "XSummaryInformation") + 2] = '\x01';
    EXPECT_THROW(TCompoundFile::LoadFromBytes(other), ECompoundFileError);
}

// Many writers add the object's class stream "\x01CompObj" (and object data
// such as "\x01Ole" or "\x03ObjInfo") at the root: names the format keeps for
// the writing system, passed by like the property sets, so that the file reads
// as the report definition it carries.
TEST(CompoundFile, CompObjAndOtherSystemStreamsArePassedBy)
{
    // The string is split in two literals so that "\x01" is not read together with the hex letters
    // that follow it.
    for (const std::string system : {"\x01" "CompObj", "\x01" "Ole", "\x03" "ObjInfo", "\x02" "OlePres000"}) {
        TCompoundFile file;
        file.SetStream("Version", Lines({"2.0"}));
        file.SetStream("SQL", Lines({"60", "Loonstaat", "", "WFD_KIND, WFD_DESCRIPTION", "60", "Loonstaat"}));
        std::string placeholder = system;
        // SetStream refuses a leading control character, so the stream is stored under 'X' and the
        // first character is patched into the bytes afterwards.
        placeholder[0] = 'X';
        // 76 bytes is below the short-stream size, so the entry lives in the short-stream
        // container.
        file.SetStream(placeholder, std::string(76, 'c'));
        std::string bytes = file.SaveToBytes();
        bytes[EntryOf(bytes, placeholder)] = system[0];

        const TCompoundFile read = TCompoundFile::LoadFromBytes(bytes);
        EXPECT_EQ(read.StreamNames().size(), 2u) << system.substr(1);
        EXPECT_FALSE(read.HasStream(system));
        // The definition is still read from Version and SQL, with the system stream ignored.
        EXPECT_EQ(ReadReportDefinition(read).ReportName(), "Loonstaat");
    }
}

TEST(CompoundFile, SavingReplacesTheFileOnlyWhenComplete)
{
    TempFolder folder;
    const std::string name = folder.File("report.dat");
    TCompoundFile file;
    file.SetStream("SQL", "one");
    file.SaveToFile(name);
    file.SetStream("SQL", "two");
    file.SaveToFile(name);
    EXPECT_EQ(*TCompoundFile::LoadFromFile(name).Stream("SQL"), "two");
    // After two saves the folder holds only the report file, so no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    // Saving into a folder that does not exist raises ECompoundFileError.
    EXPECT_THROW(file.SaveToFile(folder.File("missing/report.dat")), ECompoundFileError);
}

// ---------------------------------------------------------------- row texts and layouts

TEST(RowText, ValuesKeepTheirLineBreaksAndDamagedTextsRaise)
{
    // The first value has a CR LF pair, the second a lone LF and a trailing lone CR, and the third
    // is empty.
    const TRowText row{{"A", "B", "C"}, {"one\r\ntwo", "lone\nline\r", ""}};
    const std::vector<std::string> lines = RowTextLines(row);
    // Names are joined with ", ". Only CR LF is written as "#13#10"; a lone "\n" or "\r" stays raw
    // and the empty value still takes a line.
    EXPECT_EQ(lines, (std::vector<std::string>{"A, B, C", "one#13#10two", "lone\nline\r", ""}));
    // Joining and splitting keeps the lone LF and CR inside the value, so the text parses back
    // equal.
    EXPECT_EQ(ParseRowText(SplitTextLines(JoinTextLines(lines))), row);
    // Value looks names up without regard to case and returns a pointer to the value.
    EXPECT_EQ(*row.Value("b"), "lone\nline\r");

    struct {
        std::vector<std::string> Lines;
        std::vector<std::string> Names;
    } const cases[] = {
        {{}, {}},
        {{""}, {}},
        {{"A,B,", "1", "2"}, {"A", "B"}},  // a trailing comma
        {{"A", "1", "extra"}, {"A"}},
    };
    // These texts all parse: no lines or a blank line give no names, a trailing comma adds no
    // empty name, and extra value lines are ignored.
    for (const auto& c : cases)
        EXPECT_EQ(ParseRowText(c.Lines).Names, c.Names);
    // Fewer values than names raises EReportDefinitionError.
    EXPECT_THROW(ParseRowText({"A, B", "1"}), EReportDefinitionError);
    // An empty name between two commas raises even when enough values follow.
    EXPECT_THROW(ParseRowText({"A,,B", "1", "2", "3"}), EReportDefinitionError);
}

// A file of each layout, made with the wrapper as older programs wrote them.
TEST(ReportDefinitionLayout, VersionsTellWhichHeaderLinesTheFileHas)
{
    struct {
        const char* Version;  // nil: no "Version" stream
        std::string Sql;
        int32_t Kind;
        std::string Name;
        std::string Tab;
    } const cases[] = {
        {"2.0", Lines({"60", "Loonstaat", "Personeel", "WFD_KIND, WFD_DESCRIPTION", "61", "In rij"}), 60,
         "Loonstaat", "Personeel"},
        {"1.0", Lines({"Personeel", "WFD_KIND, WFD_DESCRIPTION", "61", "In rij"}), 61, "In rij", "Personeel"},
        {nullptr, Lines({"WFD_KIND, WFD_DESCRIPTION", "62", "Oud"}), 62, "Oud", ""},
    };
    for (const auto& c : cases) {
        TCompoundFile file;
        if (c.Version)
            file.SetStream("Version", Lines({c.Version}));
        file.SetStream("SQL", c.Sql);
        const TReportDefinition definition = ReadReportDefinition(TCompoundFile::LoadFromBytes(file.SaveToBytes()));
        EXPECT_EQ(definition.ReportKind(), c.Kind) << c.Sql;
        EXPECT_EQ(definition.ReportName(), c.Name);
        EXPECT_EQ(definition.TabCaption, c.Tab);
        EXPECT_EQ(definition.Catalogue.Names, (std::vector<std::string>{"WFD_KIND", "WFD_DESCRIPTION"}));
        // Writing the definition and reading it back gives an equal definition.
        EXPECT_EQ(ReadReportDefinition(WriteReportDefinition(definition)), definition);
    }
}

TEST(ReportDefinitionLayout, FilesWithoutCatalogueRowOrWithBrokenHeadersAreDamaged)
{
    // The failures are: no SQL stream at all, a kind that is not a number, a header without its
    // catalogue row, an empty 1.0 SQL stream, and a row with fewer values than names.
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, ""},  // a compound file without "SQL"
        {"2.0", Lines({"sixty", "Naam", "Tab", "A", "1"})},
        {"2.0", Lines({"60"})},
        {"1.0", ""},
        {"2.0", Lines({"60", "Naam", "Tab", "A, B", "1"})},
    };
    for (const auto& [version, sql] : cases) {
        TCompoundFile file;
        if (version)
            file.SetStream("Version", Lines({version}));
        // The SQL stream is set only if there is text or a version, so the first case is a
        // compound file with no streams.
        if (!sql.empty() || version)
            file.SetStream("SQL", sql);
        EXPECT_THROW(ReadReportDefinition(file), EReportDefinitionError) << sql;
    }
}

TEST(ReportDefinitionLayout, OnlyAViewOfTheSelectionsOwnTableIsRun)
{
    // Runs only one CREATE VIEW of the given name, with an optional column list, followed by AS
    // and a select or WITH query. Semicolons inside quotes and comments do not count, and a single
    // trailing semicolon is allowed.
    const std::pair<const char*, bool> cases[] = {
        {"CREATE VIEW VW_LANDEN(DS_VALUE,DS_DESCRIPTION) AS select DS_VALUE, DS_DESCRIPTION from X", true},
        {"create view vw_landen (A) as\r\n select 'a;b', \"c;d\" from X /* ; */ -- ;\r\n;  ", true},
        {"CREATE VIEW VW_LANDEN(A) AS select 1 from X; drop table TBL_WORKFLOW_DESC", false},
        {"CREATE VIEW VW_OTHER(A) AS select 1 from X", false},
        {"CREATE VIEW TBL_WORKFLOW_DESC(A) AS select 1 from X", false},
        {"CREATE OR ALTER VIEW VW_LANDEN(A) AS select 1 from X", false},
        {"CREATE VIEW VW_LANDEN(A) AS select 'unclosed from X", false},
        {"CREATE VIEW VW_LANDEN(A) AS select 1 from X /* unclosed", false},
        {"CREATE VIEW VW_LANDEN(A,) AS select 1 from X", false},
        {"create view VW_LANDEN as select DS_VALUE as LAND_ID from X", true},
        {"CREATE VIEW VW_LANDEN AS select 1 from X; delete from Y", false},
        {"create view VW_LANDEN (A) as with C as (select 1 as A from X) select A from C", true},
        {"create view VW_LANDEN (A) as insert into X values (1)", false},
        {"CREATE VIEW VW_LANDEN select 1 from X", false},
        {"CREATE VIEW VW_LANDEN (A) select 1 from X", false},
        {"DROP TABLE VW_LANDEN", false},
        {"", false},
    };
    for (const auto& [statement, runs] : cases)
        EXPECT_EQ(IsOwnViewStatement(statement, "VW_LANDEN"), runs) << statement;
    // A view named TBL_X is refused even when that is the name asked for.
    EXPECT_FALSE(IsOwnViewStatement("CREATE VIEW TBL_X(A) AS select 1 from X", "TBL_X"));
}

// ---------------------------------------------------------------- export and import

// Loads a blob or text into a statement parameter of the library's database.
void Exec(const std::string& Sql, const std::vector<std::pair<std::string, std::string>>& Blobs = {})
{
    // Uses the library's default database, not a TPayrollTestDatabase object.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(Sql);
    for (const auto& [name, bytes] : Blobs)
        query->ParamByName(name)->SetAsBlob(bytes);
    query->ExecSQL();
}

// Sizes the string from the array length minus the terminator. Embedded zeros are kept, where a
// const char* constructor would stop at the first one, e.g. after "<report>".
template <size_t N>
std::string Bytes(const char (&Text)[N])
{
    return std::string(Text, N - 1);
}
const std::string ReportBytes = Bytes("<report>\0\xFF\x01 bytes</report>");
const std::string ImageBytes = Bytes("\x89PNG\r\n\x1A\n\0\0image");

// The source administration: report 7 "Loonstaat \xE9" (8-bit text) of kind 60
// on tab 3 "Personeel", the group's description with a picture, two filters
// with selections (one over the view VW_LANDEN) and a third without.
void SeedSource(TPayrollTestDatabase& Database)
{
    // RunSql takes plain statements. Rows with binary columns go through Exec and its blob
    // parameters below.
    Database.RunSql(
        "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'RPTAB', 3, 'Personeel');"
        "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (5, 'LND', 1, 'Nederland');"
        "create view VW_LANDEN (LAND_ID, LAND) as select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS "
        "where DS_GROUP = 'LND';"
        "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, SEL_TYPE, "
        "SEL_FILTER) values (1, 'TBL_AFDELINGEN', 'AF_ID', 'AF_NAAM', 'Afdeling', 1, 'regel 1' || ascii_char(13) "
        "|| ascii_char(10) || 'regel 2');"
        "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, SEL_TYPE) "
        "values (2, 'VW_LANDEN', 'LAND_ID', 'LAND', 'Land', 2);");
    Exec("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION, DS_PROJECT, DS_IMAGE) "
         "values (2, 'RPGRP', 60, 'Loonrapporten', 9, :IMG)",
         {{"IMG", ImageBytes}});
    Exec("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_REPORT, WFD_GROUP, "
         "WFD_REPORTORDER, WFD_FILTER, WFD_PARAMS, WFD_FROM, WFD_SYSTEM, WFD_DOCREFNR, WFD_DATE_INSERTED) values "
         "(7, 'Loonstaat \xE9', 60, 'TDMKVDesignReport', :REP, 3, 4, :FLT, :PAR, 2, 0, 'Ref: één', '2013-01-02')",
         {{"REP", ReportBytes},
          {"FLT", "Afdeling=WE_AFDELING#13#10Land=PE_LAND\r\nPeriodes=WP_ID"},
          {"PAR", "Totaal=TKvRPCheckBox;Checked=True\r\nSoort=TKvRPRadioGroup;ITEM=A"}});
}

// Points the report log at File for the scope.
class TReportLogScope {
public:
    explicit TReportLogScope(const std::string& File) { ReportSettings().LogFileName = File; }
    ~TReportLogScope() { ReportSettings().LogFileName = FSaved; }
    TReportLogScope(const TReportLogScope&) = delete;
    TReportLogScope& operator=(const TReportLogScope&) = delete;

private:
    // A default member initializer runs before the constructor body, so the old log name is saved
    // before it is replaced.
    std::string FSaved = ReportSettings().LogFileName;
};

class ReportDefinitionFiles : public ::testing::Test {
protected:
    // Exports report 7 of a seeded source administration to File.
    std::vector<std::string> ExportSource(const std::string& File)
    {
        // The source database lives only for this call. The file written to File is what survives.
        TPayrollTestDatabase source;
        SeedSource(source);
        rtl::Owned<rtl::TStringList> messages(new rtl::TStringList());
        ExportReportDefinition(File, 7, messages.Get());
        return Strings(*messages);
    }

    // Target is neither named nor passed on, since ImportReportDefinition takes no database.
    // ReportOrder -1, no Overwrite and an empty NewName are the defaults the tests rely on.
    std::vector<std::string> Import(TPayrollTestDatabase& /*Target*/, const std::string& File, bool Overwrite = false,
                                    const std::string& NewName = "", int32_t ReportOrder = -1)
    {
        rtl::Owned<rtl::TStringList> messages(new rtl::TStringList());
        ImportReportDefinition(File, messages.Get(), ReportOrder, Overwrite, NewName);
        return Strings(*messages);
    }

    // Each test gets a new folder, and file is the export path inside it.
    TempFolder folder;
    std::string file = folder.File("Loonstaat.dat");
};

TEST_F(ReportDefinitionFiles, TheExportWritesEveryStreamOfTheReport)
{
    const std::vector<std::string> messages = ExportSource(file);
    EXPECT_EQ(messages.front(), "Start exporting report to file...");
    EXPECT_EQ(messages.back(), "Export finished.");
    for (const char* line : {"SQL Saved", "Report definition saved", "Filter_sel flt_sel_Afdeling saved",
                             "Filter_sel flt_sel_Land saved", "Filter_qry flt_qry_Land saved"})
        EXPECT_TRUE(Contains(messages, line)) << line;

    const TCompoundFile compound = TCompoundFile::LoadFromFile(file);
    EXPECT_EQ(*compound.Stream("Version"), "2.0\r\n");
    const std::vector<std::string> sql = SplitTextLines(*compound.Stream("SQL"));
    ASSERT_GE(sql.size(), 4u);
    EXPECT_EQ(sql[0], "60");
    EXPECT_EQ(sql[1], "Loonstaat \xE9");
    EXPECT_EQ(sql[2], "Personeel");
    // No key, no report, no dates, no NULL columns.
    EXPECT_EQ(sql[3], "WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, WFD_REPORTORDER, WFD_FILTER, "
                      "WFD_PARAMS, WFD_FROM, WFD_SYSTEM, WFD_DOCREFNR");
    // Params text keeps its CR LF as "#13#10" inside the row text.
    EXPECT_TRUE(Contains(sql, "Totaal=TKvRPCheckBox;Checked=True#13#10Soort=TKvRPRadioGroup;ITEM=A"));
    EXPECT_EQ(*compound.Stream("Report"), ReportBytes);
    EXPECT_EQ(*compound.Stream("Description_img"), ImageBytes);
    EXPECT_EQ(*compound.Stream("Filters"), Lines({"Afdeling=WE_AFDELING", "Land=PE_LAND", "Periodes=WP_ID"}));
    // The selection's row text lists its columns without SEL_ID or NULL columns; the SEL_FILTER
    // value has its CR LF written as "#13#10".
    EXPECT_EQ(SplitTextLines(*compound.Stream("flt_sel_Afdeling"))[0],
              "SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, SEL_TYPE, SEL_FILTER");
    EXPECT_TRUE(Contains(SplitTextLines(*compound.Stream("flt_sel_Afdeling")), "regel 1#13#10regel 2"));
    // Periodes has no selection row, so it gets no stream.
    EXPECT_EQ(compound.Stream("flt_sel_Periodes"), nullptr);
    const std::string view = *compound.Stream("flt_qry_Land");
    // rfind from position 0 checks that the stored statement starts with this prefix.
    EXPECT_EQ(view.rfind("CREATE VIEW VW_LANDEN(LAND_ID,LAND) AS ", 0), 0u) << view;
}

TEST_F(ReportDefinitionFiles, ARoundTripIntoAnotherAdministration)
{
    ExportSource(file);
    TPayrollTestDatabase target;
    // The generators are set so the new row gets id 41. The target already has tab 1, so Personeel
    // must be added as tab 2.
    target.RunSql("set generator GN_WORKFLOW_DESC to 40;"
                  "set generator GN_DESCRIPTOINS to 10;"
                  "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'RPTAB', 1, "
                  "'Algemeen');"
                  "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'LND', 4, "
                  "'Belgie');");
    const std::vector<std::string> messages = Import(target, file);
    for (const char* line : {"tbl_workflow_desc imported", "tbl_description imported", "tbl_selections Afdeling updated",
                             "tbl_selections Land updated", "View Land created"})
        EXPECT_TRUE(Contains(messages, line)) << line;

    // A new id; the tab made with the next number; the row's own values.
    EXPECT_EQ(target.Rows("select WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, WFD_REPORTORDER, "
                          "WFD_FROM, WFD_SYSTEM, WFD_DOCREFNR, WFD_DATE_INSERTED, WFD_SECURITY from TBL_WORKFLOW_DESC"),
              std::vector<std::string>{"41|Loonstaat \xE9|60|TDMKVDesignReport|2|4|2|0|Ref: één||"});
    EXPECT_EQ(target.Rows("select WFD_REPORT, WFD_FILTER, WFD_PARAMS from TBL_WORKFLOW_DESC"),
              std::vector<std::string>{ReportBytes + "|Afdeling=WE_AFDELING\r\nLand=PE_LAND\r\nPeriodes=WP_ID|" +
                                       "Totaal=TKvRPCheckBox;Checked=True\r\nSoort=TKvRPRadioGroup;ITEM=A"});
    EXPECT_EQ(target.Rows("select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB' "
                          "order by DS_VALUE"),
              (std::vector<std::string>{"1|Algemeen", "2|Personeel"}));
    EXPECT_EQ(target.Rows("select DS_VALUE, DS_DESCRIPTION, DS_PROJECT, DS_IMAGE from TBL_DESCRIPTIONS "
                          "where DS_GROUP = 'RPGRP'"),
              std::vector<std::string>{"60|Loonrapporten|9|" + ImageBytes});
    EXPECT_EQ(target.Rows("select SEL_REFERENCE, SEL_TABLE, SEL_TYPE, SEL_FILTER from TBL_SELECTIONS "
                          "order by SEL_REFERENCE"),
              (std::vector<std::string>{"Afdeling|TBL_AFDELINGEN|1|regel 1\r\nregel 2", "Land|VW_LANDEN|2|"}));
    // The view made in the target reads the target's own LND row.
    EXPECT_EQ(target.Rows("select LAND_ID, LAND from VW_LANDEN"), std::vector<std::string>{"4|Belgie"});

    // Again with Overwrite: one row, with the highest old id; the tab is found.
    target.RunSql("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND) values (45, 'Loonstaat \xE9', 60);"
                  "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND) values (46, 'Loonstaat \xE9', 61);");
    const std::vector<std::string> again = Import(target, file, true);
    EXPECT_TRUE(Contains(again, "Filter Afdeling exists"));
    EXPECT_TRUE(Contains(again, "View Land already exists"));
    EXPECT_TRUE(Contains(again, "tbl_description was not updated because there already exists a record with values:"));
    EXPECT_TRUE(Contains(again, "DS_GROUP=RPGRP and DS_VALUE=60"));
    // Row 41 is gone and 45 holds the import. Row 46, of kind 61, is untouched and its group stays
    // empty.
    EXPECT_EQ(target.Rows("select WFD_ID, WFD_KIND, WFD_GROUP from TBL_WORKFLOW_DESC order by WFD_ID"),
              (std::vector<std::string>{"45|60|2", "46|61|"}));
    // Two seeded descriptions plus the tab and the group from the first import make 4; the second
    // import added none.
    EXPECT_EQ(target.Rows("select count(*) from TBL_DESCRIPTIONS"), std::vector<std::string>{"4"});

    // Without Overwrite, under another name and order: a second row.
    Import(target, file, false, "Loonstaat kopie", 9);
    // The report order comes from ReportOrder 9, not from the file's 4.
    EXPECT_EQ(target.Rows("select WFD_ID, WFD_DESCRIPTION, WFD_REPORTORDER from TBL_WORKFLOW_DESC where WFD_KIND = 60 "
                          "order by WFD_ID"),
              (std::vector<std::string>{"43|Loonstaat kopie|9", "45|Loonstaat \xE9|4"}));
    // ReportExists matches both the name and the kind.
    EXPECT_TRUE(ReportExists("Loonstaat kopie", 60));
    EXPECT_FALSE(ReportExists("Loonstaat kopie", 61));
}

// Older layouts and rows the target does not take as they are.
TEST_F(ReportDefinitionFiles, ImportsOfOlderAndOddFiles)
{
    struct {
        const char* Name;
        const char* Version;  // nil: no "Version" stream
        std::vector<std::string> Sql;
        std::string Expected;  // WFD_DESCRIPTION|WFD_KIND|WFD_GROUP|WFD_OWNED_BY|WFD_SECURITY
    } const cases[] = {
        {"version 1.0 takes the tab line", "1.0", {"Personeel", "WFD_KIND, WFD_DESCRIPTION, WFD_GROUP", "60", "Oud", "9"},
         "Oud|60|3||"},
        {"version 0.0 lists the report on the default tab", nullptr, {"WFD_DESCRIPTION, WFD_KIND, WFD_GROUP", "Ouder", "61", "9"},
         "Ouder|61|0||"},
        {"a column the target lacks is left out", "2.0",
         {"62", "Nieuw", "Personeel", "WFD_DESCRIPTION, WFD_UNKNOWN, WFD_KIND, WFD_OWNED_BY", "Nieuw", "x", "62", "Hoofd"},
         "Nieuw|62||Hoofd|"},
        {"NULL columns are absent and stay NULL", "2.0", {"63", "Leeg", "", "WFD_DESCRIPTION, WFD_KIND", "Leeg", "63"},
         "Leeg|63|||"},
    };
    TPayrollTestDatabase target;
    target.RunSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (1, 'RPTAB', 3, "
                  "'Personeel');");
    for (const auto& c : cases) {
        TCompoundFile compound;
        if (c.Version)
            compound.SetStream("Version", Lines({c.Version}));
        compound.SetStream("SQL", JoinTextLines(c.Sql));
        compound.SetStream("Report", "r");
        compound.SaveToFile(file);
        // The table is emptied between cases so that Rows sees one row.
        target.RunSql("delete from TBL_WORKFLOW_DESC");
        Import(target, file);
        EXPECT_EQ(target.Rows("select WFD_DESCRIPTION, WFD_KIND, WFD_GROUP, WFD_OWNED_BY, WFD_SECURITY "
                              "from TBL_WORKFLOW_DESC"),
                  std::vector<std::string>{c.Expected})
            << c.Name;
    }
    // No case added a tab description; only the seeded one remains.
    EXPECT_EQ(target.Rows("select count(*) from TBL_DESCRIPTIONS"), std::vector<std::string>{"1"});
}

// The rows that are there are the ones the report reads: the import keeps
// them, and makes the file's view of a selection only when the selection that
// is there reads that view (one that reads another makes nothing, and the
// import says so); a selection that is there and lacks its view gets it.
TEST_F(ReportDefinitionFiles, ExistingDescriptionAndSelectionRowsAreNotTouched)
{
    ExportSource(file);
    struct {
        const char* Name;
        const char* Table;
        bool Made;
    } const cases[] = {
        {"the selection reads another view", "VW_ANDERS", false},
        {"the selection reads a table", "TBL_DESCRIPTIONS", false},
        {"the selection reads the file's view", "vw_landen ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPayrollTestDatabase target;
        // The target already has group 60 and a selection Afdeling of its own. Land's selection
        // reads c.Table; VW_ANDERS exists so that the first case reads a real view.
        target.RunSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (8, 'RPGRP', "
                      "60, 'Eigen groep');"
                      "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_REFERENCE, SEL_TYPE) values (3, 'EIGEN', "
                      "'Afdeling', 7);"
                      "create view VW_ANDERS (LAND_ID, LAND) as select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS;"
                      "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE) "
                      "values (4, '" + std::string(c.Table) + "', 'LAND_ID', 'LAND', 'Land');");
        const std::vector<std::string> messages = Import(target, file);
        EXPECT_EQ(target.Rows("select DS_ID, DS_DESCRIPTION, DS_IMAGE from TBL_DESCRIPTIONS where DS_GROUP = 'RPGRP'"),
                  std::vector<std::string>{"8|Eigen groep|"});
        EXPECT_EQ(target.Rows("select SEL_ID, SEL_TABLE, SEL_TYPE from TBL_SELECTIONS where SEL_REFERENCE = "
                              "'Afdeling'"),
                  std::vector<std::string>{"3|EIGEN|7"});
        EXPECT_EQ(target.Rows("select SEL_ID, SEL_TABLE from TBL_SELECTIONS where SEL_REFERENCE = 'Land'"),
                  std::vector<std::string>{"4|" + std::string(c.Table)});
        EXPECT_EQ(target.Rows("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'VW_LANDEN'"),
                  std::vector<std::string>{c.Made ? "1" : "0"});
        EXPECT_EQ(Contains(messages, "View Land created"), c.Made) << ::testing::PrintToString(messages);
        EXPECT_EQ(Contains(messages, "View Land not created: the selection Land that is there reads " +
                                         std::string(c.Table) + ", not the file's view"),
                  !c.Made)
            << ::testing::PrintToString(messages);
    }
}

TEST_F(ReportDefinitionFiles, AnImportIsAllOrNothing)
{
    ExportSource(file);
    TPayrollTestDatabase target;
    // A selection whose type the target stores as a number fails after the
    // catalogue row and the description were written: nothing stays.
    TReportDefinition definition = ReadReportDefinition(TCompoundFile::LoadFromFile(file));
    ASSERT_EQ(definition.Filters.size(), 2u);
    // The second filter of the exported file is Land.
    TRowText& land = *definition.Filters[1].Selection;
    for (size_t i = 0; i < land.Names.size(); ++i)
        if (land.Names[i] == "SEL_TYPE")
            land.Values[i] = "two";
    // Imports the changed definition straight, without a file or a message list.
    EXPECT_ANY_THROW(ImportReportDefinition(definition, nullptr, -1, false, ""));
    EXPECT_EQ(target.Rows("select (select count(*) from TBL_WORKFLOW_DESC), (select count(*) from TBL_DESCRIPTIONS), "
                          "(select count(*) from TBL_SELECTIONS) from RDB$DATABASE"),
              std::vector<std::string>{"0|0|0"});

    // Inside the caller's transaction the caller decides.
    TUniKvConnection* connection = target.Connection();
    // The connection's own transaction is in progress, so the import leaves committing or rolling
    // back to the caller.
    connection->StartTransaction();
    Import(target, file);
    connection->Rollback();
    EXPECT_EQ(target.Rows("select count(*) from TBL_WORKFLOW_DESC"), std::vector<std::string>{"0"});
    connection->StartTransaction();
    Import(target, file);
    connection->Commit();
    EXPECT_EQ(target.Rows("select count(*) from TBL_WORKFLOW_DESC"), std::vector<std::string>{"1"});
}

// Two imports at once may both miss a tab or group and add it: the second one
// fails on the key (and its import is undone) rather than adding it twice.
TEST_F(ReportDefinitionFiles, OneTabAndOneGroupPerNumber)
{
    TPayrollTestDatabase target;
    // Two LND rows with one value are accepted, so the uniqueness covers only the RPTAB and RPGRP
    // groups.
    target.RunSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE) values (1, 'RPTAB', 2);"
                  "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE) values (2, 'RPGRP', 2);"
                  "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE) values (3, 'LND', 2);"
                  "insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE) values (4, 'LND', 2);");
    EXPECT_THROW(target.RunSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE) values (5, 'RPTAB', 2);"),
                 rtl::Exception);
    EXPECT_THROW(target.RunSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE) values (6, 'RPGRP', 2);"),
                 rtl::Exception);
}

TEST_F(ReportDefinitionFiles, ADamagedOrForeignFileRaisesBeforeAnythingIsWritten)
{
    ExportSource(file);
    const std::string bytes = ReadFile(file);
    TPayrollTestDatabase target;
    TCompoundFile foreign;
    foreign.SetStream("WordDocument", "text");
    TCompoundFile brokenRow = TCompoundFile::LoadFromFile(file);
    brokenRow.SetStream("flt_sel_Land", Lines({"SEL_TABLE, SEL_REFERENCE", "VW_LANDEN"}));
    // Damage in the directory that once left the file without the streams
    // behind it (the group, the selections, the view): a sibling pointing back
    // to the root, a stream longer than its chain.
    std::string siblingToRoot = bytes, longer = bytes;
    // Sets the right sibling of flt_sel_Land to 0, the root.
    Put32(siblingToRoot, EntryOf(bytes, "flt_sel_Land") + 72, 0);
    // Gives Description_sql a size of 3000, more than its chain holds.
    Put32(longer, EntryOf(bytes, "Description_sql") + 120, 3000);
    // The files are: one cut 700 bytes short, plain text, a compound file without SQL, a row with
    // fewer values than names, the two directory patches and the 40,000-entry chain.
    const std::string damaged[] = {bytes.substr(0, bytes.size() - 700), "no compound file", foreign.SaveToBytes(),
                                   brokenRow.SaveToBytes(), siblingToRoot, longer, SiblingChain(40000)};
    for (const std::string& content : damaged) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        try {
            Import(target, file);
            ADD_FAILURE() << "imported " << content.size() << " bytes";
        } catch (const EReportDefinitionError& e) {
            // The file, then what is wrong with it.
            const std::string head = "Het bestand kan niet geopend worden \"" + file + "\"! ";
            EXPECT_EQ(e.Message().rfind(head, 0), 0u) << e.Message();
            EXPECT_GT(e.Message().size(), head.size() + 10) << e.Message();
        }
    }
    EXPECT_EQ(target.Rows("select count(*) from TBL_WORKFLOW_DESC"), std::vector<std::string>{"0"});
    // Prefilled so the check shows that a failed read empties both outputs.
    std::string name = "x", kind = "y";
    EXPECT_FALSE(ReadReportNameAndKind(file, name, kind));
    EXPECT_EQ(name + kind, "");
}

// A file that is refused says why: the message and the report log name the
// file, the stream and what is wrong with it (a stream named twice, a control
// character in a name, a stream whose row text is broken).
TEST_F(ReportDefinitionFiles, ARefusedFileSaysWhichStreamIsWrongAndWhy)
{
    TReportLogScope log(folder.File("reportlog.txt"));
    TPayrollTestDatabase target;
    TCompoundFile good;
    good.SetStream("Version", Lines({"2.0"}));
    good.SetStream("SQL", Lines({"60", "Loonstaat", "", "WFD_KIND, WFD_DESCRIPTION", "60", "Loonstaat"}));
    good.SetStream("XQL", "x");
    good.SetStream("Report", "r");
    good.SetStream("Description_sql", Lines({"DS_GROUP,,DS_VALUE", "RPGRP"}));  // a name left empty
    std::string twice = good.SaveToBytes();
    twice[EntryOf(twice, "XQL")] = 's';  // "sQL": the name of "SQL" in another case
    std::string control = good.SaveToBytes();
    // +2 is the second character of "Report". The message shows the 1 escaped as "\\x01".
    control[EntryOf(control, "Report") + 2] = '\x01';
    const struct {
        std::string Bytes;
        std::string Why;
    } cases[] = {
        {twice, "The stream \"sQL\" is named twice (names are compared without regard to case)"},
        {control, "The stream \"R\\x01port\" has an invalid name: it holds a control character"},
        {good.SaveToBytes(), "The stream \"Description_sql\": A row text names an empty field"},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Bytes;
        try {
            Import(target, file);
            ADD_FAILURE() << "imported: " << c.Why;
        } catch (const EReportDefinitionError& e) {
            EXPECT_EQ(e.Message(), "Het bestand kan niet geopend worden \"" + file + "\"! " + c.Why);
        }
        // The log holds one line per refusal, ending in a newline, with the same reason the
        // exception gives.
        EXPECT_NE(ReadFile(ReportSettings().LogFileName)
                      .find("Report definition file \"" + file + "\" refused: " + c.Why + "\n"),
                  std::string::npos)
            << ReadFile(ReportSettings().LogFileName);
        std::string name, kind, why;
        // The optional last argument receives the reason the file was refused.
        EXPECT_FALSE(ReadReportNameAndKind(file, name, kind, &why));
        EXPECT_NE(why.find(c.Why), std::string::npos) << why;
    }
    EXPECT_EQ(target.Rows("select count(*) from TBL_WORKFLOW_DESC"), std::vector<std::string>{"0"});
}

// A report without a definition, and a report group without a picture: NULL
// in, NULL out, through export and import.
TEST_F(ReportDefinitionFiles, NullDefinitionAndPictureComeBackNull)
{
    {
        TPayrollTestDatabase source;
        source.RunSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) values (2, 'RPGRP', "
                      "60, 'Loonrapporten');"
                      "insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS) values (7, "
                      "'Leeg', 60, 'TDMKVDesignReport');");
        rtl::Owned<rtl::TStringList> messages(new rtl::TStringList());
        ExportReportDefinition(file, 7, messages.Get());
    }
    TPayrollTestDatabase target;
    Import(target, file);
    // iif turns NULL into 1, so an empty string or empty blob would show 0.
    EXPECT_EQ(target.Rows("select WFD_DESCRIPTION, iif(WFD_REPORT is null, 1, 0) from TBL_WORKFLOW_DESC"),
              std::vector<std::string>{"Leeg|1"});
    EXPECT_EQ(target.Rows("select DS_DESCRIPTION, iif(DS_IMAGE is null, 1, 0) from TBL_DESCRIPTIONS where DS_GROUP = 'RPGRP'"),
              std::vector<std::string>{"Loonrapporten|1"});
}

// The view an import makes is the administration role's once the import has
// committed, so that the clerks (who work through the role) can read the
// selection; an administration without the role yet (it gets it at its
// owner's login) takes the view without the grant. The statement may leave out
// the column list, may be a WITH query, and a column may read the program's
// tables. A name counts for what it stands for where it stands: a program's
// column that bears the name of a table of the database administrator's, or
// of a computed column that he added to a table of his, reads neither.
TEST_F(ReportDefinitionFiles, AViewTheImportMakesIsTheAdministrationRoles)
{
    TReportLogScope log(folder.File("reportlog.txt"));
    ExportSource(file);
    const std::string exported = *TCompoundFile::LoadFromFile(file).Stream("flt_qry_Land");
    // Lists the role's privileges on VW_LANDEN; a grant reads "KV_ADMINISTRATIE S".
    const std::string rights = "select trim(RDB$USER) || ' ' || trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES where "
                               "RDB$RELATION_NAME = 'VW_LANDEN' and RDB$USER = 'KV_ADMINISTRATIE' order by 1";
    struct {
        const char* Name;
        std::string Statement;
        const char* Setup;
        bool Given;
    } const cases[] = {
        {"the exported view", exported, "", true},
        {"without the role", exported, "drop role KV_ADMINISTRATIE;", false},
        {"without a column list, a column over the program's tables",
         "create view VW_LANDEN as select DS_VALUE as LAND_ID, (select first 1 US_IDENT from TBL_USERS) as LAND "
         "from TBL_DESCRIPTIONS where DS_GROUP = 'LND'",
         "", true},
        {"a WITH query over the program's tables",
         "create view VW_LANDEN (LAND_ID, LAND) as with L as (select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS "
         "where DS_GROUP = 'LND') select DS_VALUE, DS_DESCRIPTION from L",
         "", true},
        {"program columns that bear the names of the administrator's table and computed column",
         "create view VW_LANDEN (LAND_ID, LAND) as select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS where "
         "DS_GROUP = 'LND'",
         "create table SALARIS (BEDRAG integer);"
         "create table DS_DESCRIPTION (A integer);"
         "create table EIGEN (A integer, DS_VALUE computed by ((select first 1 BEDRAG from SALARIS)));",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The exported file is reloaded and only the view statement is replaced for each case.
        TCompoundFile compound = TCompoundFile::LoadFromFile(file);
        compound.SetStream("flt_qry_Land", c.Statement);
        compound.SaveToFile(file);
        TPayrollTestDatabase target;
        target.RunSql(c.Setup);
        const std::vector<std::string> messages = Import(target, file);
        EXPECT_TRUE(Contains(messages, "View Land created")) << ::testing::PrintToString(messages);
        // The view exists and runs; the target has no LND rows, so it reads none.
        EXPECT_EQ(target.Rows("select count(*) from VW_LANDEN"), std::vector<std::string>{"0"});
        EXPECT_EQ(target.Rows(rights), c.Given ? (std::vector<std::string>{"KV_ADMINISTRATIE S"})
                                               : std::vector<std::string>{});
        // No message names the role, whether or not the grant was made.
        for (const std::string& message : messages)
            EXPECT_EQ(message.find("KV_ADMINISTRATIE"), std::string::npos) << message;
    }
}

// A selection over a view that the import does not make lists nothing, and a
// view that reads what the administration role does not cover would give
// every clerk what it reads, as would one whose statement cannot be read as
// the server reads it (what it reads cannot be judged): the import is refused
// whole, in its own transaction and in the caller's (which rolls back), says
// why, and the report log names the file (with the database's words when it
// refused the view). Only the selection's own CREATE VIEW runs; nothing else.
TEST_F(ReportDefinitionFiles, AnImportWhoseViewIsNotMadeWritesNothing)
{
    TReportLogScope log(folder.File("reportlog.txt"));
    ExportSource(file);
    // needs, outside and unreadable are the starts of the refusal messages; through and judged are
    // the ends that go with them.
    const std::string needs = "Het rapport \"Loonstaat \xE9\" is niet geïmporteerd: de selectie \"Land\" heeft de view "
                              "VW_LANDEN nodig, die niet in de database staat, en ";
    const std::string outside = "Het rapport \"Loonstaat \xE9\" is niet geïmporteerd: de view VW_LANDEN van de selectie "
                                "\"Land\" leest buiten de administratie: ";
    const std::string through = ". Via de view zou iedere gebruiker van de administratie dat kunnen lezen.";
    const std::string unreadable = "Het rapport \"Loonstaat \xE9\" is niet geïmporteerd: de opdracht in het bestand die "
                                   "de view VW_LANDEN van de selectie \"Land\" maakt, is niet in zijn geheel te lezen (";
    const std::string judged = "), en wat de view zou lezen is daardoor niet te beoordelen.";
    struct {
        const char* Name;
        const char* Statement;
        std::string Told;
        bool Whole;  // Told is the whole message, not its start
    } const cases[] = {
        {"the database refuses the view",
         "CREATE VIEW VW_LANDEN(LAND_ID,LAND) AS select DS_VALUE, DS_GEEN from TBL_DESCRIPTIONS",
         needs + "de database weigert de view aan te maken: ", false},
        {"another statement is not run",
         "CREATE VIEW VW_LANDEN(A) AS select 1 from RDB$DATABASE; delete from TBL_DESCRIPTIONS",
         needs + "het bestand bevat geen opdracht die alleen die view aanmaakt.", true},
        {"a column reads a table of the administrator's",
         "CREATE VIEW VW_LANDEN(LAND_ID,LAND) AS select DS_VALUE, (select first 1 BEDRAG from SALARIS) from "
         "TBL_DESCRIPTIONS",
         outside + "de tabel SALARIS" + through, true},
        {"a function and a generator of the administrator's",
         "create view VW_LANDEN as select DS_VALUE as LAND_ID, F_SALARIS() as LAND, gen_id(GN_SALARIS, 0) as N "
         "from TBL_DESCRIPTIONS",
         outside + "de functie F_SALARIS en de generator GN_SALARIS" + through, true},
        {"a column is a computed column that the administrator added",
         "CREATE VIEW VW_LANDEN(LAND_ID,LAND) AS select DS_VALUE, DS_GEHEIM from TBL_DESCRIPTIONS",
         outside + "de berekende kolom TBL_DESCRIPTIONS.DS_GEHEIM" + through, true},
        {"the condition reads a view of the administrator's",
         "CREATE VIEW VW_LANDEN(LAND_ID) AS select DS_VALUE from TBL_DESCRIPTIONS where exists (select 1 from "
         "v_salaris)",
         outside + "de view V_SALARIS" + through, true},
        {"a q-literal with a blank delimiter, which a later server refuses",
         "CREATE VIEW VW_LANDEN(LAND_ID) AS select q' ' ' from SALARIS where 'a' <> q' ' '",
         unreadable + "een tekst q'...' heeft witruimte als scheidingsteken" + judged, true},
        {"a q-literal that does not close",
         "CREATE VIEW VW_LANDEN(LAND_ID) AS select q'{' from SALARIS where 'a' <> '{'",
         unreadable + "een tekst q'...' sluit niet" + judged, true},
        {"a comment that does not close", "CREATE VIEW VW_LANDEN(LAND_ID) AS select DS_VALUE from TBL_DESCRIPTIONS /*",
         unreadable + "een commentaar (/* ...) sluit niet" + judged, true},
        {"every column of a table to which the administrator added a computed column",
         "create view VW_LANDEN as select * from TBL_DESCRIPTIONS where DS_GROUP = 'LND'",
         outside + "de berekende kolom TBL_DESCRIPTIONS.DS_GEHEIM" + through, true},
        {"a WITH query over a table of the administrator's",
         "create view VW_LANDEN (LAND_ID) as with S as (select BEDRAG from SALARIS) select BEDRAG from S",
         outside + "de tabel SALARIS" + through, true},
        {"parentheses that do not pair",
         "CREATE VIEW VW_LANDEN(LAND_ID) AS select DS_VALUE from TBL_DESCRIPTIONS where (1 = 1",
         "Het rapport \"Loonstaat \xE9\" is niet geïmporteerd: de opdracht in het bestand die de view VW_LANDEN van de "
         "selectie \"Land\" maakt, is geen query die te lezen is (de haakjes sluiten niet), en wat de view zou lezen "
         "is daardoor niet te beoordelen.",
         true},
    };
    // Counts the catalogue rows, descriptions, selections and the view in one row.
    const std::string written = "select (select count(*) from TBL_WORKFLOW_DESC), (select count(*) from "
                                "TBL_DESCRIPTIONS), (select count(*) from TBL_SELECTIONS), (select count(*) from "
                                "RDB$RELATIONS where RDB$RELATION_NAME = 'VW_LANDEN') from RDB$DATABASE";
    TPayrollTestDatabase target;
    // Row 900 is the only description, so a fully undone import reads "0|1|0|0". The other
    // statements create the table, view, computed column, generator and function that the view
    // statements must not read. "set term" lets the function body hold semicolons.
    target.RunSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE) values (900, 'LND', 1);"
                  "create table SALARIS (BEDRAG integer);"
                  "create view V_SALARIS (BEDRAG) as select BEDRAG from SALARIS;"
                  "alter table TBL_DESCRIPTIONS add DS_GEHEIM computed by ((select first 1 BEDRAG from SALARIS));"
                  "create generator GN_SALARIS;"
                  "set term ^;"
                  "create function F_SALARIS returns integer as begin return (select first 1 BEDRAG from SALARIS); "
                  "end^"
                  "set term ;^");
    rtl::Owned<rtl::TStringList> messages(new rtl::TStringList());
    // Counts the refusals logged so far; searching again from at+1 finds each one.
    const auto refusals = [this] {
        const std::string text = ReadFile(folder.File("reportlog.txt"));
        size_t count = 0;
        for (size_t at = text.find("refused: "); at != std::string::npos; at = text.find("refused: ", at + 1))
            ++count;
        return count;
    };
    for (const auto& c : cases) {
        TCompoundFile compound = TCompoundFile::LoadFromFile(file);
        compound.SetStream("flt_qry_Land", c.Statement);
        compound.SaveToFile(file);
        // Each statement is imported twice, once in the import's own transaction and once in the
        // caller's, which is then rolled back.
        for (const bool callers : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (callers ? ", in the caller's transaction" : ", in its own one"));
            messages->Clear();
            const size_t logged = refusals();
            if (callers)
                target.Connection()->StartTransaction();
            try {
                ImportReportDefinition(file, messages.Get(), -1, false, "");
                ADD_FAILURE() << "imported";
            } catch (const EReportDefinitionError& e) {
                EXPECT_EQ(c.Whole ? e.Message() : e.Message().substr(0, c.Told.size()), c.Told);
            }
            if (callers)
                target.Connection()->Rollback();
            else
                EXPECT_EQ(Strings(*messages).back(), "Import undone: nothing of the file was written");
            // The selection was already written when the refusal came, so nothing persists only
            // because the writes are undone.
            EXPECT_TRUE(Contains(Strings(*messages), "tbl_selections Land updated"));
            EXPECT_EQ(target.Rows(written), std::vector<std::string>{"0|1|0|0"});
            // Exactly one refusal is logged per attempt.
            EXPECT_EQ(refusals(), logged + 1);
            EXPECT_NE(ReadFile(folder.File("reportlog.txt"))
                          .find("Report definition file \"" + file + "\" refused: " + ReportLogText(c.Told)),
                      std::string::npos)
                << ReadFile(folder.File("reportlog.txt"));
        }
    }
    // The database's refusal names the missing column DS_GEEN, and that text reaches the log.
    EXPECT_NE(ReadFile(folder.File("reportlog.txt")).find("DS_GEEN"), std::string::npos);
}

// A file without a stream of bytes keeps what came before it and stops.
TEST_F(ReportDefinitionFiles, AMissingByteStreamEndsTheImportThere)
{
    ExportSource(file);
    const TCompoundFile full = TCompoundFile::LoadFromFile(file);
    struct {
        const char* Left;
        const char* Note;
        // The counts show the import order. Without Report only the catalogue row is left; without
        // Description_img the group's description is written but no selections follow.
        const char* Rows;  // catalogue rows with a report|descriptions|selections
    } const cases[] = {
        {"Report", "The stream \"Report\" was not opened", "0|0|0"},
        {"Description_img", "The stream \"Description_img\" was not opened", "1|1|0"},
    };
    for (const auto& c : cases) {
        TCompoundFile partial;
        // Copies every stream except c.Left into a new file.
        for (const std::string& name : full.StreamNames())
            if (name != c.Left)
                partial.SetStream(name, *full.Stream(name));
        partial.SaveToFile(file);
        TPayrollTestDatabase target;
        const std::vector<std::string> messages = Import(target, file);
        EXPECT_EQ(messages.back(), c.Note);
        EXPECT_EQ(target.Rows("select (select count(WFD_REPORT) from TBL_WORKFLOW_DESC), (select count(*) from "
                              "TBL_DESCRIPTIONS where DS_GROUP = 'RPGRP'), (select count(*) from TBL_SELECTIONS) "
                              "from RDB$DATABASE"),
                  std::vector<std::string>{c.Rows})
            << c.Left;
        // The catalogue row is written in both cases before the import stops.
        EXPECT_EQ(target.Rows("select count(*) from TBL_WORKFLOW_DESC"), std::vector<std::string>{"1"});
    }
}

TEST_F(ReportDefinitionFiles, NameAndKindOfAFile)
{
    ExportSource(file);
    std::string name, kind;
    EXPECT_TRUE(ReadReportNameAndKind(file, name, kind));
    EXPECT_EQ(name, "Loonstaat \xE9");
    EXPECT_EQ(kind, "60");
}

TEST_F(ReportDefinitionFiles, AStreamTheFormatCannotNameIsShownAndLeftOut)
{
    TPayrollTestDatabase source;
    SeedSource(source);
    const std::string longName(24, 'L');  // "flt_sel_" + 24 characters: 32
    source.RunSql("update TBL_WORKFLOW_DESC set WFD_FILTER = '" + longName + "=X' where WFD_ID = 7;"
                  "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_REFERENCE) values (9, 'T', '" + longName + "');");
    std::vector<std::string> shown;
    // Catches the dialog the export would show, so the test can check its text.
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    rtl::Owned<rtl::TStringList> messages(new rtl::TStringList());
    ExportReportDefinition(file, 7, messages.Get());
    // The export shows one failure for the stream whose 32-character name the format cannot hold,
    // then goes on.
    EXPECT_EQ(shown, std::vector<std::string>{"Failed opening stream flt_sel_" + longName});
    EXPECT_EQ(messages->Strings(messages->Count() - 1), "Export finished.");
    // The file holds six streams, without the long-named one.
    EXPECT_EQ(TCompoundFile::LoadFromFile(file).StreamNames().size(), 6u);

    // A file that cannot be made leaves the old one and says so.
    messages->Clear();
    // A path in a missing folder ends the export with only that message.
    ExportReportDefinition(folder.File("missing/new.dat"), 7, messages.Get());
    EXPECT_EQ(Strings(*messages), std::vector<std::string>{"Export file cannot be created!"});
    // Report 99 does not exist, so the export raises.
    EXPECT_THROW(ExportReportDefinition(file, 99, messages.Get()), rtl::Exception);
    // Neither failed export touched the earlier file.
    EXPECT_EQ(TCompoundFile::LoadFromFile(file).StreamNames().size(), 6u);
}

}  // namespace
