/*
 * Tests the logs under a frozen clock and a temporary folder. TCaptureLog checks level filtering
 * and that a log neither keeps nor frees a message. The HTML and text logs are checked by reading
 * their files back, and the timing log by its numbered lines. The helpers read, write, split and
 * count text. OpenElements checks that an HTML log is a well-nested page after any session,
 * including sessions that append to a cut-off file.
 */
#include "kelHTMLLog.h"
#include "kelLog.h"
#include "kelLogLibrary.h"
#include "kelMessage.h"
#include "kelTXTLog.h"

#include "ClassBuilder.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "StringList.h"
#include "kelDTFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 2024-03-05 14:07:09.042, local time; the counter runs at 1000 ticks a second.
class TFrozenClock : public rtl::IClock {
public:
    // A fixed local time, so every stamp written to a file can be compared literally. NowUTC
    // returns the same value.
    rtl::TDateTime Now() override { return rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 42); }
    rtl::TDateTime NowUTC() override { return Now(); }
    int64_t PerformanceCounter() override { return counter; }
    int64_t PerformanceFrequency() override { return 1000; }
    // Tests set this field to produce counter readings. At 1000 ticks a second, one tick is one
    // millisecond.
    int64_t counter = 0;
};

// A log that keeps the texts of what it writes.
class TCaptureLog : public TkelLog {
    RTL_DECLARE_CLASS(TCaptureLog)
public:
    std::vector<std::string> written;

protected:
    // Only the text is kept, so tests identify messages by giving each one a distinctive text.
    void WriteMessage(const TkelMessage& Message) override { written.push_back(Message.Text()); }
};

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place, turning the buffer into the new folder's
        // path. If it fails, path stays empty and the destructor removes nothing.
        std::string pattern = ::testing::TempDir() + "kellog-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

std::string ReadFile(const std::string& fileName)
{
    // Binary mode reads back the bytes exactly as written, with no line-ending translation.
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& fileName, const std::string& text)
{
    std::ofstream(fileName, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n' and still returns a last line that has no break.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // Searching resumes after each match, so matches do not overlap: "aaa" contains "aa" once.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The elements still open at the end of an HTML text, outermost first; a
// closing tag that does not match the innermost open element is reported as
// "mismatch". Void elements need no closing tag.
std::vector<std::string> OpenElements(const std::string& html)
{
    static const std::vector<std::string> voids = {"!DOCTYPE", "meta", "br", "hr", "link"};
    std::vector<std::string> open;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        size_t end = html.find('>', at);
        if (end == std::string::npos)
            return {"unterminated tag"};
        bool closing = html[at + 1] == '/';
        size_t nameStart = at + (closing ? 2 : 1);
        // The name ends at a blank or '>', so attributes are skipped: "<div class=\"entry\">"
        // gives "div".
        size_t nameEnd = html.find_first_of(" >", nameStart);
        std::string name = html.substr(nameStart, nameEnd - nameStart);
        if (closing) {
            // Stops at the first closing tag that does not close the innermost open element and
            // reports its name instead of the open list.
            if (open.empty() || open.back() != name)
                return {"mismatch at " + name};
            open.pop_back();
        } else if (std::find(voids.begin(), voids.end(), name) == voids.end()) {
            open.push_back(name);
        }
        if (name == "style" && !closing)
            at = html.find("</style>", end) - 1;  // CSS is not markup
    }
    return open;
}

// Each kind gets its own origin, code (11 to 16) and caption, so file tests can tell entries
// apart. Any other value, including mtkNone, gives a plain TkelMessage with code 17.
TkelMessage* NewMessage(TkelMessageType type, const std::string& text)
{
    switch (type) {
    case mtkQuestion: return rtl::New<TkelQNMessage>("TAsker.Ask", 11, text, "Question caption", TkelAnswer{0});
    case mtkInformation: return rtl::New<TkelIFMessage>("TReader.Read", 12, text, "Info caption");
    case mtkDebug: return rtl::New<TkelDGMessage>("TReader.Read", 13, text, "Debug caption");
    case mtkWarning: return rtl::New<TkelWAMessage>("Check()", 14, text, "Warning caption");
    case mtkError: return rtl::New<TkelERMessage>("Load()", 15, text, "Error caption");
    case mtkFatalError: return rtl::New<TkelFEMessage>("Main()", 16, text, "Fatal caption");
    default: return rtl::New<TkelMessage>("Plain()", 17, text, "Plain caption");
    }
}

// Logs one message and frees it, as senders do.
void LogOne(TkelLog* log, TkelMessageType type, const std::string& text)
{
    TkelMessage* message = NewMessage(type, text);
    // The message is freed only after Log returns; a log must not keep a pointer to it.
    log->Log(message);
    message->Free();
}

class kelLogTest : public ::testing::Test {
protected:
    // Members are built in order: the clock, then the override that installs it for the test, then
    // the folder. They are destroyed in reverse, so the folder goes while the frozen clock is
    // still in place.
    TFrozenClock clock;
    rtl::TClockOverride frozen{clock};
    TempDir dir;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TCaptureLog, TkelLog)

TEST_F(kelLogTest, EachLevelLetsThroughTheKindsBelowIt)
{
    // Per level, the kinds in the order none, question, information, debug,
    // warning, error, fatal error.
    struct Case {
        TkelLogLevel level;
        const char* passes;
    };
    // One position per kind, in the order of letters. For example, llNormal "-Q--WEF" lets
    // question, warning, error and fatal error through, and drops none, information and debug.
    const Case cases[] = {
        {llNone, "-------"},          {llErrors, "-----EF"},  {llNormal, "-Q--WEF"},
        {llInformational, "-QI-WEF"}, {llDebug, "-QIDWEF"},   {llAll, "NQIDWEF"},
    };
    const char letters[] = "NQIDWEF";
    for (const Case& c : cases) {
        TCaptureLog* log = rtl::New<TCaptureLog>();
        log->SetLevel(c.level);
        // Kind values 0..6 index letters, so each message's text is its kind's single letter.
        for (TkelMessageType type = mtkNone; type <= mtkFatalError; ++type)
            LogOne(log, type, std::string(1, letters[type]));
        std::string passed(7, '-');
        for (const std::string& text : log->written)
            passed[std::string(letters).find(text)] = text[0];
        EXPECT_EQ(passed, c.passes) << "level " << int(c.level);
        log->Free();
    }
}

TEST_F(kelLogTest, TheLogNeitherKeepsNorFreesAMessage)
{
    TCaptureLog* log = rtl::New<TCaptureLog>();
    // A new log starts at llNormal, which lets errors through.
    EXPECT_EQ(log->Level(), llNormal);
    TkelMessage* message = NewMessage(mtkError, "still mine");
    log->Log(message);
    // A second Log of the same object must see the same text, showing the first call changed
    // nothing.
    log->Log(message);  // the sender's message is untouched by the first call
    EXPECT_EQ(message->Text(), "still mine");
    message->Free();
    // A nil message is ignored, so written still holds only the two earlier texts.
    log->Log(nullptr);
    EXPECT_EQ(log->written, (std::vector<std::string>{"still mine", "still mine"}));
    log->Free();
}

TEST_F(kelLogTest, HTMLLogIsAWholePageWithOneEntryPerMessage)
{
    std::string fileName = dir.File("log.html");
    // A nil format gives the default stamps, "2024-03-05" and "14:07:09.042" from the frozen
    // clock.
    TkelHTMLLog* log = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
    log->SetAppName("Verbatix");
    log->SetAppVersion("1.2.3.4");
    log->SetLevel(llAll);
    // 7 kinds × 3 messages plus the error below gives 22 entries: 4 of kind error, 3 of every
    // other kind.
    for (TkelMessageType type = mtkNone; type <= mtkFatalError; ++type)
        for (int i = 0; i < 3; ++i)
            LogOne(log, type, "message " + std::to_string(i));
    // The text holds markup characters, both quote characters, LF and CR LF breaks, a control byte
    // and a script tag, all of which must come out escaped.
    LogOne(log, mtkError, "a < b & c > \"d\" 'e'\nsecond line\r\nthird\x01 <script>alert(1)</script>");
    EXPECT_FALSE(log->WriteFailed());
    log->Free();

    std::string html = ReadFile(fileName);
    std::vector<std::string> lines = Lines(html);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "<!DOCTYPE html>");
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>log.html</title>"), std::string::npos);
    // Every element but html and body is closed: the page is whole after any line.
    EXPECT_EQ(OpenElements(html), (std::vector<std::string>{"html", "body"}));

    EXPECT_EQ(Count(html, "<p class=\"session\">Log opened 2024-03-05 14:07:09.042</p>"), 1u);
    // The entry classes: "message" is used for mtkNone and "fatal" for mtkFatalError.
    const char* kinds[] = {"message", "question", "information", "debug", "warning", "error", "fatal"};
    for (const char* kind : kinds)
        EXPECT_EQ(Count(html, std::string("<div class=\"entry ") + kind + "\">"),
                  std::string(kind) == "error" ? 4u : 3u)
            << kind;
    // One entry per line.
    size_t entryLines = 0;
    for (const std::string& line : lines)
        if (line.rfind("<div class=\"entry ", 0) == 0) {
            ++entryLines;
            EXPECT_EQ(line.substr(line.size() - 6), "</div>");
        }
    EXPECT_EQ(entryLines, 22u);

    EXPECT_NE(html.find("<span class=\"text\">a &lt; b &amp; c &gt; &quot;d&quot; &#39;e&#39;<br>second line"
                        "<br>third\xEF\xBF\xBD &lt;script&gt;alert(1)&lt;/script&gt;</span>"),
              std::string::npos);
    // No raw "<script" may appear anywhere; only the escaped form may.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"date\">2024-03-05</span><span class=\"time\">14:07:09.042</span>"
                        "<span class=\"app\">Verbatix</span><span class=\"version\">1.2.3.4</span>"
                        "<span class=\"kind\">Error</span><span class=\"code\">15</span>"
                        "<span class=\"origin\">Load()</span><span class=\"caption\">Error caption</span>"),
              std::string::npos);
}

TEST_F(kelLogTest, OutputSwitchesLeaveItemsOut)
{
    std::string fileName = dir.File("switches.html");
    TkelHTMLLog* log = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
    log->SetAppName("Verbatix");
    log->SetAppVersion("1.0");
    log->SetUserName("anna");
    // The editor's choice: no user name, no originator.
    const bool editor[kelLogItemCount] = {true, true, false, true, true, false, true, true};
    for (int i = 0; i < kelLogItemCount; ++i)
        log->SetSwitch(static_cast<TkelLogItem>(i), editor[i]);
    LogOne(log, mtkWarning, "w");
    for (int i = 0; i < kelLogItemCount; ++i)
        log->SetSwitch(static_cast<TkelLogItem>(i), false);
    LogOne(log, mtkWarning, "bare");
    log->Free();

    std::vector<std::string> lines = Lines(ReadFile(fileName));
    ASSERT_GE(lines.size(), 2u);
    // The entry for "w" is the second-to-last line of the file, just before the "bare" entry.
    EXPECT_EQ(lines[lines.size() - 2],
              "<div class=\"entry warning\"><span class=\"date\">2024-03-05</span>"
              "<span class=\"time\">14:07:09.042</span><span class=\"app\">Verbatix</span>"
              "<span class=\"version\">1.0</span><span class=\"kind\">Warning</span><span class=\"code\">14</span>"
              "<span class=\"caption\">Warning caption</span><span class=\"text\">w</span></div>");
    EXPECT_EQ(lines.back(),
              "<div class=\"entry warning\"><span class=\"caption\">Warning caption</span>"
              "<span class=\"text\">bare</span></div>");
}

TEST_F(kelLogTest, TimeStampsFollowTheGivenFormat)
{
    TkelDTFormat* format = rtl::New<TkelDTFormat>();
    // Only the short date format is set, yet the expected time below has no milliseconds, so a
    // given format changes the time layout too.
    format->SetShortDateFormat("dd.MM.yyyy");
    std::string fileName = dir.File("format.html");
    TkelHTMLLog* log = rtl::New<TkelHTMLLog>(fileName, true, format);
    LogOne(log, mtkError, "e");
    log->Free();
    // The format is freed after the log, since the log uses it but does not own it.
    format->Free();
    EXPECT_NE(ReadFile(fileName).find("<span class=\"date\">05.03.2024</span><span class=\"time\">14:07:09</span>"),
              std::string::npos);
}

TEST_F(kelLogTest, AppendingKeepsTheOldLogAndRewritingReplacesIt)
{
    std::string fileName = dir.File("log.html");
    TkelHTMLLog* first = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
    LogOne(first, mtkError, "first session");
    first->Free();

    TkelHTMLLog* second = rtl::New<TkelHTMLLog>(fileName, false, nullptr);
    LogOne(second, mtkError, "second session");
    second->Free();
    std::string html = ReadFile(fileName);
    // Appending adds a second session header but no second page head.
    EXPECT_EQ(Count(html, "<!DOCTYPE html>"), 1u);
    EXPECT_EQ(Count(html, "class=\"session\""), 2u);
    EXPECT_NE(html.find("first session"), std::string::npos);
    EXPECT_NE(html.find("second session"), std::string::npos);
    EXPECT_EQ(OpenElements(html), (std::vector<std::string>{"html", "body"}));

    // A rewrite with no messages at all still replaces the old file, leaving one session.
    TkelHTMLLog* third = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
    third->Free();
    html = ReadFile(fileName);
    EXPECT_EQ(html.find("first session"), std::string::npos);
    EXPECT_EQ(Count(html, "class=\"session\""), 1u);
    // No temporary file is left beside the log.
    auto files = std::filesystem::directory_iterator(dir.path);
    // Only log.html itself is in the folder.
    EXPECT_EQ(std::distance(begin(files), end(files)), 1);
}

// Reopening for appending removes nothing, not even a line cut short: the file
// only gets the line break it lacks, so that the next entry has a line of its own.
TEST_F(kelLogTest, AppendingNeverCutsTheLastLineOfAnExistingFile)
{
    struct Case {
        const char* what;
        std::string old;
        std::string completion;  // what ends the cut line
    };
    const Case cases[] = {
        {"a log cut short", "", "\"></span></div>"},
        {"a file that is not a log", "notes\nthe last line, without a break", ""},
    };
    for (const Case& c : cases) {
        std::string fileName = dir.File("log.html");
        std::string old = c.old;
        if (old.empty()) {
            TkelHTMLLog* log = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
            LogOne(log, mtkError, "whole");
            log->Free();
            // A real log followed by an entry cut off inside an attribute name. The expected
            // completion closes that span and div.
            old = ReadFile(fileName) + "<div class=\"entry error\"><span class=\"te";
        }
        WriteFile(fileName, old);

        TkelHTMLLog* log = rtl::New<TkelHTMLLog>(fileName, false, nullptr);
        LogOne(log, mtkError, "after reopening");
        log->Free();
        std::string html = ReadFile(fileName);
        // A prefix test: the old bytes stay unchanged, followed only by the completion, one line
        // break and the new session's header.
        EXPECT_EQ(html.rfind(old + c.completion + "\n<p class=\"session\">", 0), 0u) << c.what << ": " << html;
        EXPECT_NE(html.find("after reopening"), std::string::npos) << c.what;
    }
}

// A full disk cuts the log anywhere, in its head or inside an entry: the next
// session that appends to it leaves a whole page, with its own entries at the
// top level of the body.
TEST_F(kelLogTest, AnHTMLLogCutShortIsAWholePageAgainAfterTheNextSession)
{
    const std::string fileName = dir.File("cut.html");
    TkelHTMLLog* first = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
    LogOne(first, mtkError, "a <b> & \"c\"\nd");
    LogOne(first, mtkWarning, "caf\xC3\xA9");
    first->Free();
    const std::string whole = ReadFile(fileName);
    // Every cut from one byte up to one byte short of the whole file is tried, including cuts
    // inside the page head and inside multi-byte characters.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        WriteFile(fileName, whole.substr(0, cut));
        TkelHTMLLog* next = rtl::New<TkelHTMLLog>(fileName, false, nullptr);
        LogOne(next, mtkFatalError, "next session");
        next->Free();
        const std::string html = ReadFile(fileName);
        // Appending never rewrites what was already in the file.
        ASSERT_EQ(html.rfind(whole.substr(0, cut), 0), 0u) << "cut at " << cut;
        ASSERT_EQ(OpenElements(html), (std::vector<std::string>{"html", "body"})) << "cut at " << cut << ":\n" << html;
        // The fatal entry is the new session's own. Everything but html and body is closed before
        // it, so it sits at the top level of the body.
        const size_t entry = html.rfind("<div class=\"entry fatal\">");
        ASSERT_NE(entry, std::string::npos) << "cut at " << cut;
        EXPECT_EQ(OpenElements(html.substr(0, entry)), (std::vector<std::string>{"html", "body"}))
            << "cut at " << cut << ":\n" << html;
    }
}

// A log whose name is a symbolic link: rewriting replaces the file the link
// points to and keeps the link; appending writes through it.
TEST_F(kelLogTest, ALogReachedThroughASymbolicLinkKeepsTheLink)
{
    ASSERT_EQ(mkdir(dir.File("logs").c_str(), 0700), 0);
    const std::string target = dir.File("logs/real.html");
    const std::string link = dir.File("log.html");
    WriteFile(target, "old contents\n");
    // A relative link target is resolved against the link's own folder, so it points to
    // logs/real.html.
    ASSERT_EQ(symlink("logs/real.html", link.c_str()), 0);

    TkelHTMLLog* log = rtl::New<TkelHTMLLog>(link, true, nullptr);
    LogOne(log, mtkError, "rewritten");
    log->Free();
    log = rtl::New<TkelHTMLLog>(link, false, nullptr);
    LogOne(log, mtkError, "appended");
    log->Free();

    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    std::string html = ReadFile(target);
    EXPECT_EQ(html.find("old contents"), std::string::npos);
    EXPECT_NE(html.find("rewritten"), std::string::npos);
    EXPECT_NE(html.find("appended"), std::string::npos);
    auto files = std::filesystem::directory_iterator(dir.File("logs"));
    // The only file in logs is real.html itself.
    EXPECT_EQ(std::distance(begin(files), end(files)), 1);  // no temporary file left
}

TEST_F(kelLogTest, RewritingInAFolderThatTakesNoNewFilesEmptiesTheLogInPlace)
{
    // Root can create files in a read-only folder, so the case cannot be set up when running as
    // root.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders: the case cannot be made";
    std::string fileName = dir.File("log.html");
    TkelHTMLLog* log = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
    LogOne(log, mtkError, "old session");
    log->Free();
    // Mode 0500 stops new files from being created in the folder, but the existing log stays
    // writable.
    ASSERT_EQ(chmod(dir.path.c_str(), 0500), 0);
    log = rtl::New<TkelHTMLLog>(fileName, true, nullptr);
    LogOne(log, mtkError, "new session");
    log->Free();
    // Write permission is restored so TempDir can delete the folder.
    chmod(dir.path.c_str(), 0700);
    std::string html = ReadFile(fileName);
    EXPECT_EQ(html.find("old session"), std::string::npos);
    EXPECT_NE(html.find("new session"), std::string::npos);
    EXPECT_EQ(Count(html, "<!DOCTYPE html>"), 1u);
}

TEST_F(kelLogTest, AFileThatCannotBeMadeRaises)
{
    std::string missing = dir.File("no such folder/log.html");
    EXPECT_THROW(rtl::New<TkelHTMLLog>(missing, true, nullptr), rtl::EFCreateError);
    // A missing folder raises EFCreateError when rewriting and EFOpenError when appending.
    EXPECT_THROW(rtl::New<TkelHTMLLog>(missing, false, nullptr), rtl::EFOpenError);
    try {
        rtl::New<TkelTXTLog>(missing, true, nullptr);
        FAIL();
    } catch (const rtl::EFCreateError& e) {
        // The message starts with the quoted file name followed by ". ". The text after that is
        // not checked.
        EXPECT_EQ(e.Message().rfind("Cannot create file \"" + missing + "\". ", 0), 0u) << e.Message();
    }
}

TEST_F(kelLogTest, TXTLogWritesOneLinePerMessage)
{
    std::string fileName = dir.File("log.txt");
    TkelTXTLog* log = rtl::New<TkelTXTLog>(fileName, true, nullptr);
    log->SetAppName("Verbatix");
    // No app version was set, so this switch changes nothing in the output. AppName stays on and
    // shows.
    log->SetSwitch(liAppVersion, false);
    LogOne(log, mtkWarning, "two\nlines");
    // Debug is below the default llNormal, so this message writes no line.
    LogOne(log, mtkDebug, "filtered out at llNormal");
    LogOne(log, mtkError, "caf\xE9\x81");
    log->Free();
    // The header, then one line per passed message. The break in "two\nlines" is written as " / ",
    // and the bytes of the last text come out as the expected bytes shown.
    EXPECT_EQ(ReadFile(fileName),
              "--- Log opened 2024-03-05 14:07:09.042\n"
              "2024-03-05 | 14:07:09.042 | Verbatix | Warning | 14 | Check() | Warning caption | two / lines\n"
              "2024-03-05 | 14:07:09.042 | Verbatix | Error | 15 | Load() | Error caption | "
              "caf\xC3\xA9\xEF\xBF\xBD\n");
}

TEST_F(kelLogTest, HTMLEscape)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
        {"\"'", "&quot;&#39;"},
        {"a\nb\r\nc\rd", "a<br>b<br>c<br>d"},
        {"tab\there", "tab\there"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\x7F", "\xEF\xBF\xBD"},
        // Text that is not UTF-8 is Windows-1252, from the original's files.
        {"caf\xE9 \x80 5", "caf\xC3\xA9 \xE2\x82\xAC 5"},
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        // C1 control characters, in UTF-8 or as the Windows-1252 bytes without
        // a character of their own, are not shown.
        {"a\xC2\x85" "b\xC2\x9F" "c", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
        {"x\x81y", "x\xEF\xBF\xBDy"},
        {"\xC2\xA0\xC2", "\xC3\x82\xC2\xA0\xC3\x82"},  // not UTF-8 (cut short): Windows-1252
    };
    for (const Case& c : cases)
        EXPECT_EQ(TkelHTMLLog::Escape(c.text), c.escaped) << c.text;
}

// ---------------------------------------------------------------- timing log

TEST_F(kelLogTest, TimingLinesAreNumberedAndShowStartAndDuration)
{
    TLogClass* timing = rtl::New<TLogClass>();
    // The counter starts at 1 and goes up by one for each timing line.
    EXPECT_EQ(timing->Counter(), 1);
    EXPECT_EQ(timing->Frequency(), 1000);
    rtl::TDateTime start = rtl::EncodeTime(10, 20, 30, 400);
    timing->LogTiming("nothing", start, start);
    // Start 10:20:30.400 with a duration of 1 min 2.003 s. Each line reads "number : start :
    // duration text", with times as hh:mm:ss:zzz.
    timing->LogTiming("a while", start, start + rtl::EncodeTime(0, 1, 2, 3));
    ASSERT_EQ(timing->Lines()->Count(), 2);
    EXPECT_EQ(timing->Lines()->Strings(0), "1 : 10:20:30:400 : 00:00:00:000 nothing");
    EXPECT_EQ(timing->Lines()->Strings(1), "2 : 10:20:30:400 : 00:01:02:003 a while");
    EXPECT_EQ(timing->Counter(), 3);
    timing->Free();
}

TEST_F(kelLogTest, TimingWithCounterReadingsGoesThroughTheFrequency)
{
    TLogClass* timing = rtl::New<TLogClass>();
    // 3723004 ticks at 1000 a second is 3723.004 s, which is 1 h 2 min 3.004 s.
    clock.counter = 3723004;  // 1 h 2 min 3.004 s after the counter's origin
    int64_t start = TLogClass::GetCounter();
    // 1500 more ticks is a duration of 1.500 s.
    clock.counter += 1500;
    timing->LogTiming("counted", start, TLogClass::GetCounter());
    EXPECT_EQ(timing->Lines()->Strings(0), "1 : 01:02:03:004 : 00:00:01:500 counted");
    timing->Free();
}

TEST(kelLogLibraryTest, TheTimingLogLivesFromInitializeToFinalize)
{
    // The test main has initialised the library once; one more pair must leave
    // the process-wide timing log in place.
    TLogClass* timing = LogClass();
    ASSERT_NE(timing, nullptr);
    kelLogInitialize();
    EXPECT_EQ(LogClass(), timing);
    kelLogFinalize();
    EXPECT_EQ(LogClass(), timing);
}
