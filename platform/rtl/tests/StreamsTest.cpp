/*
 * Tests the stream classes: memory and string streams hold bytes in memory, and file streams work
 * on a file opened in a chosen mode. They all share TStream's Read, Write and Seek, the raising
 * ReadBuffer and WriteBuffer, and CopyFrom. Each test gets its own temporary folder from the
 * fixture. The last tests cover WriteFileAtomically and TFileReplacement, which put new contents
 * in place of a file by renaming, following symbolic links to the final file. Error tests check
 * both the exception class and the exact message, which names the full path and the system's error
 * text.
 */
#include "Exceptions.h"
#include "Handles.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

using namespace rtl;

namespace {

namespace fs = std::filesystem;

template <class T, class... Args>
Owned<T> Make(Args&&... args)
{
    // Forwards to MakeOwned, so each stream is created in one short call.
    return MakeOwned<T>(std::forward<Args>(args)...);
}

class StreamsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp needs a writable buffer ending in XXXXXX and fills in the folder name in place.
        std::string pattern = (fs::temp_directory_path() / "streamstest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path dir;
};

// Holds CR LF, an embedded NUL and bytes at or above 0x80, to show that streams and files pass
// every byte through unchanged.
constexpr char kBinaryBytes[] = "line\r\n\0\xFF\x80 end";
// sizeof counts the literal's terminating zero, so one is subtracted; the constructor with a
// length keeps the embedded NUL.
const std::string kBinary(kBinaryBytes, sizeof(kBinaryBytes) - 1);

}  // namespace

TEST_F(StreamsTest, MemoryStreamReadsWritesAndSeeks)
{
    auto stream = Make<TMemoryStream>();
    EXPECT_EQ(stream->Write("abcdef", 6), 6);
    EXPECT_EQ(stream->Position(), 6);
    EXPECT_EQ(stream->Size(), 6);

    struct Case {
        int64_t offset;
        TSeekOrigin origin;
        int64_t expected;
    };
    // Each seek starts from where the last one left the position. 2 from the start gives 2, +1
    // gives 3, 2 back from the end of 6 gives 4, and 0 from the end gives 6.
    const Case seeks[] = {{2, soFromBeginning, 2}, {1, soFromCurrent, 3}, {-2, soFromEnd, 4}, {0, soFromEnd, 6}};
    for (const Case& c : seeks)
        EXPECT_EQ(stream->Seek(c.offset, c.origin), c.expected) << c.offset << " " << c.origin;

    char buffer[8] = {};
    stream->SetPosition(4);
    EXPECT_EQ(stream->Read(buffer, 8), 2);  // only what is left
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(stream->Read(buffer, 8), 0);
    // A negative count reads nothing rather than failing.
    EXPECT_EQ(stream->Read(buffer, -1), 0);

    // Writing beyond the end fills the gap with zeros.
    stream->SetPosition(8);
    stream->WriteBuffer("x", 1);
    // Position 8 is two past the end at 6, so bytes 6 and 7 become zeros and the size becomes 9.
    EXPECT_EQ(std::string(static_cast<const char*>(stream->Memory()), 9), std::string("abcdef\0\0x", 9));

    // Shrinking moves a position beyond the end to the end; growing reads zeros.
    stream->SetSize(3);
    // The position was 9, past the new size of 3, so it moves to 3.
    EXPECT_EQ(stream->Position(), 3);
    stream->SetSize(5);
    // Bytes 3 and 4 were added by growing and read as zeros, not as the old "de".
    EXPECT_EQ(std::string(static_cast<const char*>(stream->Memory()), 5), std::string("abc\0\0", 5));
    // A negative size throws EWriteError.
    EXPECT_THROW(stream->SetSize(-1), EWriteError);

    stream->Clear();
    EXPECT_EQ(stream->Size(), 0);
    EXPECT_EQ(stream->Position(), 0);
    // After Clear, Memory returns null rather than an empty buffer.
    EXPECT_EQ(stream->Memory(), nullptr);
}

TEST_F(StreamsTest, MemoryStreamGrowsAcrossManyWrites)
{
    // 20000 small writes force the buffer to grow many times, and the contents must stay in one
    // block and in order.
    auto stream = Make<TMemoryStream>();
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string piece = std::to_string(i) + ";";
        stream->WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
        expected += piece;
    }
    ASSERT_EQ(stream->Size(), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(stream->Memory()), expected.size()), expected);
}

TEST_F(StreamsTest, ReadBufferAndWriteBufferRaiseWhenShort)
{
    auto stream = Make<TMemoryStream>();
    stream->WriteBuffer("abc", 3);
    stream->SetPosition(1);
    char buffer[4];
    try {
        // From position 1 only 2 of the 3 bytes are left, so ReadBuffer throws EReadError instead
        // of returning a short count.
        stream->ReadBuffer(buffer, 3);
        FAIL() << "read beyond the end";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    stream->SetPosition(0);
    stream->ReadBuffer(buffer, 0);  // nothing to read is no error
    EXPECT_EQ(stream->Position(), 0);

    WriteFile(PathOf("ro.bin"), "data");
    auto readOnly = Make<TFileStream>(PathOf("ro.bin"), fmOpenRead);
    // Write on a file opened for reading reports 0 bytes, and WriteBuffer turns that short write
    // into EWriteError.
    EXPECT_EQ(readOnly->Write("x", 1), 0);
    try {
        readOnly->WriteBuffer("x", 1);
        FAIL() << "wrote into a file opened for reading";
    } catch (const EWriteError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

TEST_F(StreamsTest, CopyFrom)
{
    auto source = Make<TStringStream>("0123456789");
    auto target = Make<TMemoryStream>();

    // Count 0: the whole source from its start, wherever its position was.
    source->Seek(0, soFromEnd);
    EXPECT_EQ(target->CopyFrom(source.Get(), 0), 10);
    EXPECT_EQ(std::string(static_cast<const char*>(target->Memory()), 10), "0123456789");

    // A count: from the source's position on.
    source->SetPosition(7);
    EXPECT_EQ(target->CopyFrom(source.Get(), 3), 3);
    // A copy writes at the target's position, which was 10 after the first copy, so the size
    // becomes 13.
    EXPECT_EQ(target->Size(), 13);
    EXPECT_EQ(std::string(static_cast<const char*>(target->Memory()) + 10, 3), "789");

    source->SetPosition(8);
    // From position 8 only 2 of the 5 bytes remain, so CopyFrom throws EReadError.
    EXPECT_THROW(target->CopyFrom(source.Get(), 5), EReadError);

    // More than one buffer's worth.
    const std::string big(200000, 'z');
    auto bigSource = Make<TStringStream>(big + "!");
    auto bigTarget = Make<TStringStream>();
    // The ! after the run of z checks that the very last byte is copied as well.
    EXPECT_EQ(bigTarget->CopyFrom(bigSource.Get(), 0), 200001);
    EXPECT_EQ(bigTarget->DataString(), big + "!");
}

TEST_F(StreamsTest, MemoryStreamFileRoundTrip)
{
    auto stream = Make<TMemoryStream>();
    stream->WriteBuffer(kBinary.data(), static_cast<int64_t>(kBinary.size()));
    stream->SaveToFile(PathOf("out.bin"));
    // SaveToFile writes the bytes unchanged, with no line-ending translation.
    EXPECT_EQ(ReadFile(PathOf("out.bin")), kBinary);

    auto loaded = Make<TMemoryStream>();
    loaded->LoadFromFile(PathOf("out.bin"));
    EXPECT_EQ(loaded->Size(), static_cast<int64_t>(kBinary.size()));
    // LoadFromFile leaves the position at 0, so the loaded data can be read at once.
    EXPECT_EQ(loaded->Position(), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(loaded->Memory()), kBinary.size()), kBinary);

    // LoadFromStream reads the whole source from its start and replaces the contents.
    auto source = Make<TStringStream>("new");
    source->Seek(0, soFromEnd);
    loaded->LoadFromStream(source.Get());
    EXPECT_EQ(std::string(static_cast<const char*>(loaded->Memory()), static_cast<size_t>(loaded->Size())), "new");

    auto copy = Make<TStringStream>();
    // SaveToStream writes the whole contents of loaded, which LoadFromStream just replaced with
    // three bytes.
    loaded->SaveToStream(copy.Get());
    EXPECT_EQ(copy->DataString(), "new");
}

TEST_F(StreamsTest, FileStreamModes)
{
    const std::string path = PathOf("modes.bin");
    {
        // Each stream sits in its own block, so the file is closed before it is read back.
        auto created = Make<TFileStream>(path, fmCreate);
        EXPECT_EQ(created->FileName(), path);
        created->WriteBuffer("hello world", 11);
        created->SetPosition(0);  // fmCreate opens for reading too
        char buffer[5];
        created->ReadBuffer(buffer, 5);
        EXPECT_EQ(std::string(buffer, 5), "hello");
    }
    EXPECT_EQ(ReadFile(path), "hello world");

    {
        auto readWrite = Make<TFileStream>(path, fmOpenReadWrite | fmShareExclusive);
        EXPECT_EQ(readWrite->Size(), 11);
        readWrite->Seek(-5, soFromEnd);
        readWrite->WriteBuffer("WORLD", 5);
        // Writing WORLD left the position at 11. Shrinking to 8 cuts off LD and moves the position
        // to the new end.
        readWrite->SetSize(8);
        EXPECT_EQ(readWrite->Position(), 8);
    }
    EXPECT_EQ(ReadFile(path), "hello WO");

    {
        auto writeOnly = Make<TFileStream>(path, fmOpenWrite | fmShareDenyNone);
        char c;
        // A stream opened only for writing cannot read, so Read returns 0; the write at position 0
        // then overwrites only the first byte.
        EXPECT_EQ(writeOnly->Read(&c, 1), 0);
        writeOnly->WriteBuffer("J", 1);
    }
    EXPECT_EQ(ReadFile(path), "Jello WO");

    // fmCreate empties an existing file.
    Make<TFileStream>(path, fmCreate);
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(StreamsTest, FileStreamErrorsNameTheFullPathAndTheSystemReason)
{
    fs::create_directory(dir / "sub");
    const std::string missing = (dir / "missing.txt").string();
    try {
        // The message names the path with sub/.. resolved, not the path as it was given.
        Make<TFileStream>((dir / "sub" / ".." / "missing.txt").string(), fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    try {
        Make<TFileStream>((dir / "nofolder" / "x.txt").string(), fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + (dir / "nofolder" / "x.txt").string() +
                                   "\". No such file or directory");
    }
    try {
        Make<TFileStream>((dir / "sub").string(), fmOpenRead);
        FAIL() << "opened a folder as a file";
    } catch (const EFOpenError& e) {
        // Opening a folder fails with the system's own reason in the message.
        EXPECT_EQ(e.Message(), "Cannot open file \"" + (dir / "sub").string() + "\". Is a directory");
    }
    // An access mode that the stream does not accept fails as an open error and creates nothing.
    EXPECT_THROW(Make<TFileStream>(missing, 3), EFOpenError);  // no such access mode
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(StreamsTest, StringStream)
{
    auto stream = Make<TStringStream>("abcdef");
    EXPECT_EQ(stream->Size(), 6);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(stream->ReadString(2), "ab");
    // Reading past the end returns only what remains, and after that an empty string.
    EXPECT_EQ(stream->ReadString(100), "cdef");
    EXPECT_EQ(stream->ReadString(1), "");

    // Seeking stays inside the string.
    EXPECT_EQ(stream->Seek(10, soFromBeginning), 6);
    EXPECT_EQ(stream->Seek(-10, soFromCurrent), 0);
    EXPECT_EQ(stream->Seek(-2, soFromEnd), 4);

    // Writing in the middle overwrites and extends, the rest stays.
    stream->SetPosition(1);
    stream->WriteString("XY");
    EXPECT_EQ(stream->DataString(), "aXYdef");
    stream->Seek(-1, soFromEnd);
    // The seek puts the position at 5, so 123 overwrites f and extends the string to 8 bytes,
    // leaving the position at 8.
    stream->WriteString("123");
    EXPECT_EQ(stream->DataString(), "aXYde123");
    EXPECT_EQ(stream->Position(), 8);

    // SetSize cuts the string and moves the position from 8 to the new end at 3.
    stream->SetSize(3);
    EXPECT_EQ(stream->DataString(), "aXY");
    EXPECT_EQ(stream->Position(), 3);

    auto binary = Make<TStringStream>();
    binary->WriteBuffer(kBinary.data(), static_cast<int64_t>(kBinary.size()));
    EXPECT_EQ(binary->DataString(), kBinary);
}

TEST_F(StreamsTest, SeekOverflowAndHugeSizesRaise)
{
    Owned<TStream> streams[] = {Make<TMemoryStream>(), Make<TStringStream>()};
    for (const Owned<TStream>& stream : streams) {
        stream->WriteBuffer("abc", 3);
        // Position sums are checked for overflow, so INT64_MAX from any nonzero base throws
        // EStreamError instead of wrapping.
        EXPECT_THROW(stream->Seek(INT64_MAX, soFromEnd), EStreamError);
        // After a failed seek the stream still works: -3 from the end of 3 is 0.
        EXPECT_EQ(stream->Seek(-3, soFromEnd), 0);
        stream->Seek(2, soFromBeginning);
        EXPECT_THROW(stream->Seek(INT64_MAX, soFromCurrent), EStreamError);
    }
    auto memory0 = Make<TMemoryStream>();
    // After a seek to INT64_MIN, one more step back must throw EStreamError.
    memory0->Seek(INT64_MIN, soFromBeginning);
    EXPECT_THROW(memory0->Seek(-1, soFromCurrent), EStreamError);
    // A size no stream can hold fails as an allocation does, before anything
    // is allocated, and the stream keeps its contents.
    auto memory = Make<TMemoryStream>();
    memory->WriteBuffer("abc", 3);
    // 2 to the 40th bytes is refused with EOutOfMemory.
    EXPECT_THROW(memory->SetSize(int64_t{1} << 40), EOutOfMemory);
    memory->Seek(INT64_MAX - 1, soFromBeginning);
    // A write at INT64_MAX - 1 would need a size beyond what the stream can hold, so it throws,
    // and the size stays 3.
    EXPECT_THROW(memory->Write("x", 1), EOutOfMemory);
    EXPECT_EQ(memory->Size(), 3);
    auto text = Make<TStringStream>("abc");
    EXPECT_THROW(text->SetSize(int64_t{1} << 40), EOutOfMemory);
    try {
        // A size just under 2 to the 62nd also surfaces as the library's EOutOfMemory with its own
        // message, and the text stays abc.
        text->SetSize(-1 + (int64_t{1} << 62));
        FAIL();
    } catch (const EOutOfMemory& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
    EXPECT_EQ(text->DataString(), "abc");
}

TEST_F(StreamsTest, StreamClassesAreDeclared)
{
    // Each stream class carries run-time class information with its name and its parent, so
    // InheritsFrom walks the chain up to TStream.
    const std::pair<const ClassInfo*, const char*> classes[] = {
        {&TStream::StaticClass(), "TStream"},
        {&TCustomMemoryStream::StaticClass(), "TCustomMemoryStream"},
        {&TMemoryStream::StaticClass(), "TMemoryStream"},
        {&THandleStream::StaticClass(), "THandleStream"},
        {&TFileStream::StaticClass(), "TFileStream"},
        {&TStringStream::StaticClass(), "TStringStream"},
    };
    for (const auto& [cls, name] : classes) {
        EXPECT_EQ(cls->Name(), name);
        EXPECT_TRUE(cls->InheritsFrom(TStream::StaticClass())) << name;
    }
    // TStream cannot be created bare, while TMemoryStream can.
    EXPECT_FALSE(TStream::StaticClass().CanCreateBare());
    EXPECT_TRUE(TMemoryStream::StaticClass().CanCreateBare());
    EXPECT_TRUE(TFileStream::StaticClass().InheritsFrom(THandleStream::StaticClass()));
}

// ---------------------------------------------------------------- replacing files

namespace {

// Counts a folder's entries, so tests can see that no temporary file remains after a replacement.
size_t EntriesIn(const fs::path& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

// Through a chain of relative links the final file is replaced and keeps its
// permissions; every link stays a link.
TEST_F(StreamsTest, ReplacingThroughLinksUpdatesTheFinalFile)
{
    fs::create_directory(dir / "data");
    const std::string real = PathOf("data/real.txt");
    WriteFile(real, "old");
    // 0640 means owner read and write plus group read, the permissions checked after the
    // replacement.
    chmod(real.c_str(), 0640);
    fs::create_symlink("data/real.txt", dir / "link.txt");
    fs::create_symlink("link.txt", dir / "second.txt");  // a link to the link
    // Each relative link is resolved from its own folder, through both links, to the real file. A
    // path that does not exist comes back as given.
    EXPECT_EQ(FinalLinkTarget(PathOf("second.txt")), PathOf("data/real.txt"));
    EXPECT_EQ(FinalLinkTarget(PathOf("missing.txt")), PathOf("missing.txt"));

    WriteFileAtomically(PathOf("second.txt"), kBinary);
    EXPECT_TRUE(fs::is_symlink(dir / "second.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadFile(real), kBinary);
    // The new file takes the old file's permissions instead of the process default.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntriesIn(dir / "data"), 1u);  // no temporary file left
}

TEST_F(StreamsTest, ReplacingThroughCircularLinksWritesNothing)
{
    fs::create_symlink("loop-b.txt", dir / "loop-a.txt");
    fs::create_symlink("loop-a.txt", dir / "loop-b.txt");
    // Two links pointing at each other have no final target, so FinalLinkTarget returns an empty
    // string.
    EXPECT_EQ(FinalLinkTarget(PathOf("loop-a.txt")), "");
    try {
        WriteFileAtomically(PathOf("loop-a.txt"), "x");
        FAIL() << "wrote through circular links";
    } catch (const EFCreateError& e) {
        // The error names the path as given, with the system's text for a link loop.
        EXPECT_EQ(e.Message(), "Cannot create file \"" + PathOf("loop-a.txt") + "\". Too many levels of symbolic links");
    }
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a.txt"));
    // Only the two links remain, so the failed write left no file behind.
    EXPECT_EQ(EntriesIn(dir), 2u);
}

// A failed or abandoned replacement leaves the old file as it was and no new
// file behind.
TEST_F(StreamsTest, AFailedReplacementLeavesTheOldFile)
{
    fs::create_directory(dir / "folder");  // a folder cannot be replaced by a file
    EXPECT_THROW(WriteFileAtomically(PathOf("folder"), "x"), EFCreateError);
    // A folder that does not exist on the path also fails as a create error.
    EXPECT_THROW(WriteFileAtomically(PathOf("no/such/folder.txt"), "x"), EFCreateError);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(EntriesIn(dir), 1u);

    WriteFile(PathOf("old.txt"), "old");
    {
        // Destroying a replacement without calling Commit discards what was written.
        TFileReplacement abandoned(PathOf("old.txt"));
        abandoned.Write("new");
    }
    EXPECT_EQ(ReadFile(PathOf("old.txt")), "old");
    // The two entries are the folder and old.txt, so the abandoned new file is gone.
    EXPECT_EQ(EntriesIn(dir), 2u);

    TFileReplacement done(PathOf("old.txt"));
    // Commit with nothing written replaces the file with an empty one.
    done.Commit();
    EXPECT_EQ(ReadFile(PathOf("old.txt")), "");
    // Once committed, the replacement is finished, so a further Write or Commit throws
    // EFCreateError and the file stays empty.
    EXPECT_THROW(done.Write("late"), EFCreateError);
    EXPECT_THROW(done.Commit(), EFCreateError);
    EXPECT_EQ(ReadFile(PathOf("old.txt")), "");
}

// Kept open after the rename, the descriptor is the file now in place.
TEST_F(StreamsTest, AReplacementKeptOpenWritesToTheNewFile)
{
    WriteFile(PathOf("log.txt"), "old contents");
    TFileReplacement replacement(PathOf("log.txt"));
    replacement.Write("header\n");
    // CommitAndKeepOpen puts the new file in place and hands its descriptor to the caller, who
    // closes it; writes through the descriptor follow the committed header.
    const int handle = replacement.CommitAndKeepOpen();
    ASSERT_GE(handle, 0);
    EXPECT_EQ(write(handle, "more\n", 5), 5);
    EXPECT_EQ(close(handle), 0);
    EXPECT_EQ(ReadFile(PathOf("log.txt")), "header\nmore\n");
    EXPECT_EQ(EntriesIn(dir), 1u);
}
