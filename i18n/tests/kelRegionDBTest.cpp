/*
 * Checks TkelRegionDB, a text database with a [Header] listing region names (language_COUNTRY) and
 * time zone names, followed by one section per region or zone. The tests cover reading, byte-exact
 * saving, the errors and warnings the reader logs with a "file(line)" prefix, and the writer's
 * refusal of data it could not read back. The fixture holds a capturing log and a temporary
 * directory. Read replaces the database and clears the log each time, so every check sees only the
 * messages of the latest read. A failed read throws one generic EkelI18nDBError, while the details
 * and numeric codes go to the log.
 */
#include "kelRegionDB.h"

#include "I18nTestSupport.h"
#include "kelCustomDateTime.h"
#include "kelRegion.h"
#include "kelSets.h"
#include "kelVersion.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Ends every line, the last one included, with CR LF. Save writes the same way, which is why
// kGolden can be compared with saved bytes.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string Header(const std::string& regions, const std::string& zones, const std::string& version = "1.0.0")
{
    return Lines({"[Header]", "Version=" + version, "Compression=None", "Regions=" + regions, "TimeZones=" + zones});
}

// A database as Save writes it, with every kind of line.
const std::string kGolden =
    Header("en_US,fr_FR,nl_NL", "Europe/Amsterdam,GMT,US/Eastern") +
    Lines({"[en_US]", "DecimalSymbol='.'", "DigitGroupingSymbol=','", "DateSeparator='/'", "TimeSeparator=':'",
           "CurrencySymbol='$'", "ShortDateFormat='MM/dd/yyyy'", "LongDateFormat='dddd, MMMM d, yyyy'",
           "ShortTimeFormat='H:mm AP'", "LongTimeFormat='H:mm:ss AP'", "TimeZones=US/Eastern", "TimeZone=US/Eastern",
           "[fr_FR]", "[nl_NL]", "DecimalSymbol=','", "CurrencySymbol='\xE2\x82\xAC'",
           "LongDateFormat='d MMMM yyyy \\'s avonds\\\\n'", "TimeZones=Europe/Amsterdam,GMT", "TimeZone=Europe/Amsterdam",
           "[Europe/Amsterdam]", "GMTDiff=3600000",
           "DSTChanges=(63846176400000,63864316800000,3600000),(63877626000000,63895766400000,7200000)", "[GMT]",
           "[US/Eastern]", "GMTDiff=-18000000", "DSTChanges=(-5,9223372036854775807,1)"});

// Each test gets its own log and directory; db stays null until a test reads or constructs one.
class RegionDBTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        rtl::Free(db);
        rtl::Free(log);
    }

    // FreeAndNil leaves db null, so a constructor that throws does not leave TearDown freeing the
    // old database again. The name "r.rdb" is never opened: the text comes from the argument, and
    // the name shows only in messages. A failure returns false once the generic message has been
    // checked.
    bool Read(const std::string& text)
    {
        rtl::FreeAndNil(db);
        log->Messages.clear();
        try {
            db = rtl::New<TkelRegionDB>("r.rdb", log, text);
            return true;
        } catch (const EkelI18nDBError& e) {
            EXPECT_EQ(e.Message(), "Error reading region database.");
            return false;
        }
    }

    // Saves into the temporary directory and returns the raw bytes, line endings included.
    std::string SaveBytes()
    {
        db->Save(dir.File("saved.rdb"));
        return ReadFileBytes(dir.File("saved.rdb"));
    }

    // Looks a zone up by name in the database. The tests compare the result by pointer to check
    // that regions hold the same objects.
    TkelTimeZone* Zone(const std::string& name) { return rtl::As<TkelTimeZone>(db->TimeZones()->GetByName(name)); }

    // Freed in TearDown after the database.
    TCapturingLog* log = rtl::New<TCapturingLog>();
    TkelRegionDB* db = nullptr;
    TempDir dir;
};

TEST_F(RegionDBTest, SaveReadSaveGivesTheSameBytes)
{
    // kGolden is already in the form Save writes, so reading and saving it reproduces it byte for
    // byte. That includes the empty sections, the escapes and the bound of 9223372036854775807.
    ASSERT_TRUE(Read(kGolden));
    EXPECT_TRUE(log->Warnings().empty());
    EXPECT_EQ(SaveBytes(), kGolden);
}

TEST_F(RegionDBTest, RegionsShareTheDatabasesZones)
{
    ASSERT_TRUE(Read(kGolden));
    // The language and country are passed apart; a region absent from the database gives nullptr.
    TkelRegion* dutch = db->GetRegion("nl", "NL");
    ASSERT_NE(dutch, nullptr);
    EXPECT_EQ(db->GetRegion("de", "DE"), nullptr);
    EXPECT_EQ(dutch->DecimalSymbol, ",");
    // A key missing from a section reads as an empty string.
    EXPECT_EQ(dutch->DigitGroupingSymbol, "");
    EXPECT_EQ(dutch->CurrencySymbol, "\xE2\x82\xAC");
    // The escaped quote is unescaped to a plain quote, while the doubled backslash stays doubled.
    EXPECT_EQ(dutch->LongDateFormat, "d MMMM yyyy 's avonds\\\\n");  // escaped form kept
    // The region's zones are compared by pointer with the database's own zone objects.
    EXPECT_EQ(dutch->TimeZone(), Zone("Europe/Amsterdam"));
    // The offered zones keep the order in which the section lists them.
    ASSERT_EQ(dutch->TimeZones()->GetSize(), 2);
    EXPECT_EQ(dutch->TimeZones()->GetElement(0), Zone("Europe/Amsterdam"));
    EXPECT_EQ(dutch->TimeZones()->GetElement(1), Zone("GMT"));

    TkelTimeZone* amsterdam = Zone("Europe/Amsterdam");
    EXPECT_EQ(amsterdam->GetGMTDiff(), 3600000);
    // The periods keep the order of the DSTChanges line.
    ASSERT_EQ(amsterdam->GetDSTChanges()->GetSize(), 2);
    auto* second = rtl::As<TkelDSTPeriod>(amsterdam->GetDSTChanges()->GetElement(1));
    EXPECT_EQ(second->GetLowerBound()->GetDateTimeRepr(), 63877626000000);
    EXPECT_EQ(second->GetUpperBound()->GetDateTimeRepr(), 63895766400000);
    EXPECT_EQ(second->GetDSTDiff(), 7200000);
    EXPECT_EQ(Zone("US/Eastern")->GetGMTDiff(), -18000000);
    // A zone section with no keys gets GMTDiff 0 and no periods.
    EXPECT_EQ(Zone("GMT")->GetGMTDiff(), 0);
    EXPECT_TRUE(Zone("GMT")->GetDSTChanges()->IsEmpty());

    TkelRegion* french = db->GetRegion("fr", "FR");
    EXPECT_EQ(french->DecimalSymbol, "");
    EXPECT_TRUE(french->TimeZones()->IsEmpty());
    // A region with neither TimeZones nor TimeZone has an empty list and a null selected zone.
    EXPECT_EQ(french->TimeZone(), nullptr);
}

TEST_F(RegionDBTest, LoosePunctuationAndDefaults)
{
    // Commas between names are optional, a trailing comma is allowed, keys come
    // in any order (the last of a repeated key wins), and a period's difference
    // defaults to one hour.
    ASSERT_TRUE(Read(Header("nl_NL en_US,", "Z1 Z2,") +
                     Lines({"[Z2]", "DSTChanges=(1,2)", "GMTDiff=5", "GMTDiff=-7", "[nl_NL]", "TimeZone=Z2",
                            "DecimalSymbol='a'", "DecimalSymbol='b'", "TimeZones=Z1 Z2,"})));
    // The names come back sorted whatever their order in the header: "nl_NL en_US" lists as
    // "en_US, nl_NL".
    EXPECT_EQ(db->Regions()->ToString(), "en_US, nl_NL");
    EXPECT_EQ(db->TimeZones()->ToString(), "Z1, Z2");
    // GMTDiff is given as 5 and then -7, and the later value is kept.
    EXPECT_EQ(Zone("Z2")->GetGMTDiff(), -7);
    auto* period = rtl::As<TkelDSTPeriod>(Zone("Z2")->GetDSTChanges()->GetElement(0));
    // "(1,2)" has no third number, so the difference takes the default.
    EXPECT_EQ(period->GetDSTDiff(), 3600000);
    TkelRegion* dutch = db->GetRegion("nl", "NL");
    EXPECT_EQ(dutch->DecimalSymbol, "b");
    EXPECT_EQ(dutch->TimeZones()->GetSize(), 2);
    // The selected zone need not be one of the region's offered zones.
    ASSERT_TRUE(Read(Header("nl_NL", "Z1,Z2") + Lines({"[nl_NL]", "TimeZones=Z1", "TimeZone=Z2"})));
    EXPECT_EQ(db->GetRegion("nl", "NL")->TimeZone(), Zone("Z2"));
    // "DSTChanges=" without a period.
    ASSERT_TRUE(Read(Header("", "Z1") + Lines({"[Z1]", "DSTChanges=", "GMTDiff=1"})));
    EXPECT_EQ(Zone("Z1")->GetGMTDiff(), 1);
    EXPECT_TRUE(Zone("Z1")->GetDSTChanges()->IsEmpty());
}

TEST_F(RegionDBTest, FaultsAreLoggedAndFailTheRead)
{
    struct FaultCase {
        const char* name;
        std::string text;
        std::vector<int32_t> errors;
        const char* firstText;
    };
    const FaultCase cases[] = {
        {"a region missing from the header", Header("nl_NL", "Z1") + Lines({"[de_DE]", "DecimalSymbol=','", "TimeZones=Z1"}),
         {999933}, "r.rdb(7): Region de_DE not found in header part."},
        {"a zone listed twice", Header("", "Z1,Z2,Z1"), {999931}, "r.rdb(5): Duplicate timezone Z1 in header part."},
        {"a selected zone that is not in the header", Header("nl_NL", "Z1") + Lines({"[nl_NL]", "TimeZone=Z9"}),
         {999932}, "r.rdb(7): Time zone Z9 not found in header part."},
        {"an offered zone that is not in the header", Header("nl_NL", "Z1") + Lines({"[nl_NL]", "TimeZones=Z1,Z9"}),
         {999932}, "r.rdb(7): Time zone Z9 not found in header part."},
        {"a zone section that is not in the header", Header("", "Z1") + Lines({"[Z9]", "GMTDiff=1", "[Z1]"}),
         {999932}, "r.rdb(7): Time zone Z9 not found in header part."},
        {"a malformed section", Header("", "Z1") + Lines({"[Z1,", "[Z1]"}), {999934},
         "r.rdb(6): Malformed region or timezone ideintifier."},
        {"a three-letter section language", Header("nl_NL", "") + Lines({"[nld_NL]"}), {999921},
         "r.rdb(6): Language code must be two characters."},
        {"another version", Header("", "", "1.0.1"), {999930}, "r.rdb(3): Region database version 1.0.1 not supported."},
        {"a setting that is not a string", Header("nl_NL", "") + Lines({"[nl_NL]", "DecimalSymbol=5"}), {999920},
         "r.rdb(7): String expected."},
    };
    // One log serves every row because Read clears it before reading.
    for (const FaultCase& c : cases) {
        EXPECT_FALSE(Read(c.text)) << c.name;
        EXPECT_EQ(log->Errors(), c.errors) << c.name;
        // ASSERT stops the test here so that front() is never called on an empty list.
        ASSERT_FALSE(log->Messages.empty()) << c.name;
        EXPECT_EQ(log->Messages.front().text, c.firstText) << c.name;
    }
}

TEST_F(RegionDBTest, UnknownSectionsAreReadAndDropped)
{
    // The reading goes on behind the sections that are not in the header.
    EXPECT_FALSE(Read(Header("nl_NL", "Z1") + Lines({"[de_DE]", "DecimalSymbol=','", "TimeZones=Z1", "[Z9]",
                                                       "DSTChanges=(1,2,3)", "[nl_NL]", "DecimalSymbol='x'"})));
    EXPECT_EQ(log->Errors(), (std::vector<int32_t>{999933, 999932}));
}

TEST_F(RegionDBTest, WhatTheReaderPassesOverIsWarnedAbout)
{
    // A misspelt key ends the section and the reading.
    ASSERT_TRUE(Read(Header("en_US,nl_NL", "") +
                     Lines({"[en_US]", "decimalSymbol='.'", "[nl_NL]", "DecimalSymbol=','"})));
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999913});
    EXPECT_EQ(log->TextOf(999913), "r.rdb(7): The text from here on is not read.");
    EXPECT_EQ(db->GetRegion("nl", "NL")->DecimalSymbol, "");

    // A key of a zone inside a region section does the same.
    ASSERT_TRUE(Read(Header("nl_NL", "Z1") + Lines({"[nl_NL]", "GMTDiff=1", "[Z1]"})));
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999913});

    // A region listed twice in the header only warns and is kept once; a zone listed twice is an
    // error.
    ASSERT_TRUE(Read(Header("nl_NL,nl_NL", "")));
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999924});
    EXPECT_EQ(db->Regions()->GetSize(), 1);

    // The second period has the same bounds (1,2) as the first and is dropped, so the first, with
    // difference 3, is the one kept.
    ASSERT_TRUE(Read(Header("", "Z1") + Lines({"[Z1]", "DSTChanges=(1,2,3),(1,2,4)"})));
    EXPECT_EQ(log->Warnings(), std::vector<int32_t>{999935});
    EXPECT_EQ(log->TextOf(999935),
              "r.rdb(7): Daylight-saving period (1,2) of time zone Z1 has the bounds of an earlier period and is not read.");
    ASSERT_EQ(Zone("Z1")->GetDSTChanges()->GetSize(), 1);
    EXPECT_EQ(rtl::As<TkelDSTPeriod>(Zone("Z1")->GetDSTChanges()->GetElement(0))->GetDSTDiff(), 3);
}

// A file that lost a section line reads the keys of the lost section into the
// section before it: each key given again is read again, and the value read
// last counts, but never silently.
TEST_F(RegionDBTest, ARepeatedKeyIsReadAgainWithAWarningNamingBothLines)
{
    ASSERT_TRUE(Read(Header("nl_NL", "Z1,Z2") +
                     Lines({"[Z1]", "GMTDiff=3600000", "DSTChanges=(1,2,3)", "GMTDiff=7200000", "DSTChanges=(4,5,6)"})));
    ASSERT_EQ(log->Warnings(), (std::vector<int32_t>{999936, 999936}));
    EXPECT_EQ(log->TextOf(999936), "r.rdb(9): GMTDiff of [Z1] was given before, on line 7; the value read last counts.");
    // TextOf gives the first message with a code, so the second 999936 warning is read by its
    // position in the list.
    EXPECT_EQ(log->Messages[1].text,
              "r.rdb(10): DSTChanges of [Z1] was given before, on line 8; the value read last counts.");
    EXPECT_EQ(Zone("Z1")->GetGMTDiff(), 7200000);
    ASSERT_EQ(Zone("Z1")->GetDSTChanges()->GetSize(), 1);
    EXPECT_EQ(rtl::As<TkelDSTPeriod>(Zone("Z1")->GetDSTChanges()->GetElement(0))->GetDSTDiff(), 6);

    // A section given twice: its keys are read into the same region.
    ASSERT_TRUE(Read(Header("nl_NL", "Z1,Z2") +
                     Lines({"[nl_NL]", "DecimalSymbol=','", "TimeZones=Z1", "CurrencySymbol='E'", "[nl_NL]",
                            "DecimalSymbol='.'", "TimeZones=Z2", "TimeZone=Z2"})));
    EXPECT_EQ(log->Warnings(), (std::vector<int32_t>{999937, 999936, 999936}));
    EXPECT_EQ(log->TextOf(999937), "r.rdb(10): Section [nl_NL] was given before, on line 6; the values read last count.");
    EXPECT_EQ(log->TextOf(999936),
              "r.rdb(11): DecimalSymbol of [nl_NL] was given before, on line 7; the value read last counts.");
    TkelRegion* dutch = db->GetRegion("nl", "NL");
    EXPECT_EQ(dutch->DecimalSymbol, ".");
    EXPECT_EQ(dutch->CurrencySymbol, "E");
    ASSERT_EQ(dutch->TimeZones()->GetSize(), 1);
    EXPECT_EQ(dutch->TimeZones()->GetElement(0), Zone("Z2"));
    EXPECT_EQ(dutch->TimeZone(), Zone("Z2"));
}

// The selected zone is held like the offered ones: a zone removed from the
// database stays alive while a region selects it, and the writer refuses it.
TEST_F(RegionDBTest, ASelectedZoneRemovedFromTheDatabaseIsRefusedByTheWriter)
{
    // Removing Z1 from the database list leaves the region still holding it as its selected zone.
    ASSERT_TRUE(Read(Header("nl_NL", "Z1,Z2") + Lines({"[nl_NL]", "TimeZone=Z1"})));
    TkelTimeZone* removed = Zone("Z1");
    ASSERT_TRUE(db->TimeZones()->Remove(removed));
    TkelRegion* dutch = db->GetRegion("nl", "NL");
    ASSERT_EQ(dutch->TimeZone(), removed);
    // The removed zone is still alive and can be asked for its name.
    EXPECT_EQ(removed->GetName(), "Z1");
    try {
        // Writing to text refuses to save, naming the region and the zone.
        db->SaveToText();
        ADD_FAILURE() << "saved";
    } catch (const EkelI18nDBError& e) {
        EXPECT_EQ(e.Message(), "Cannot save region database r.rdb: the region nl_NL refers to the time zone Z1, which "
                               "is not in the database.");
    }
    dutch->SetTimeZone(Zone("Z2"));  // lets go of the removed zone, which dies
    // Once the region points at a zone in the database, saving works.
    EXPECT_NE(db->SaveToText().find("TimeZone=Z2"), std::string::npos);
}

TEST_F(RegionDBTest, LoadIsReported)
{
    ASSERT_TRUE(Read(kGolden));
    // A successful load logs one information message, which lists the names sorted and counted.
    ASSERT_EQ(log->Codes(mtkInformation), std::vector<int32_t>{999939});
    EXPECT_EQ(log->TextOf(999939), "Region database r.rdb, version 1.0.0, successfully loaded: 3 regions (en_US, fr_FR, "
                                   "nl_NL), 3 time zones (Europe/Amsterdam, GMT, US/Eastern).");
    EXPECT_EQ(log->Messages.back().origin, "TkelRegionDB.Parse()");
}

TEST_F(RegionDBTest, FilesAreReadByName)
{
    WriteFileBytes(dir.File("a.rdb"), kGolden);
    // Given only a file name, the constructor reads that file.
    db = rtl::New<TkelRegionDB>(dir.File("a.rdb"), log);
    EXPECT_EQ(db->Regions()->GetSize(), 3);
    // An empty name saves back to the file the database was loaded from, as the byte check shows.
    db->Save("");
    EXPECT_EQ(ReadFileBytes(dir.File("a.rdb")), kGolden);
    // A missing file raises the library's open error, not EkelI18nDBError.
    EXPECT_THROW(rtl::New<TkelRegionDB>(dir.File("missing.rdb"), log), rtl::EFOpenError);
}

TEST_F(RegionDBTest, SavingThroughASymbolicLinkKeepsTheLink)
{
    // The link is relative and points at an existing file with other content.
    WriteFileBytes(dir.File("real.rdb"), "old");
    std::filesystem::create_symlink("real.rdb", dir.File("link.rdb"));
    ASSERT_TRUE(Read(kGolden));
    // Saving through the link rewrites its target, and the link itself stays a link.
    db->Save(dir.File("link.rdb"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.rdb")));
    EXPECT_EQ(ReadFileBytes(dir.File("real.rdb")), kGolden);
}

TEST_F(RegionDBTest, WriterRefusesWhatCouldNotBeReadBack)
{
    // keep.rdb must still hold "old" after each refused save, so a refusal leaves the file it
    // targets untouched.
    WriteFileBytes(dir.File("keep.rdb"), "old");
    struct RefusalCase {
        const char* name;
        std::function<void(TkelRegionDB*)> change;
        const char* reason;
    };
    // Each change puts data into the database that the reader would reject or read differently,
    // and the message names that data.
    const RefusalCase cases[] = {
        {"a zone name with an underscore",
         [](TkelRegionDB* d) { d->TimeZones()->Add(rtl::New<TkelTimeZone>("America/New_York", 0)); },
         "the time zone name 'America/New_York' cannot be read back"},
        {"a zone named like a keyword",
         [](TkelRegionDB* d) { d->TimeZones()->Add(rtl::New<TkelTimeZone>("TimeZone", 0)); },
         "the time zone name 'TimeZone' cannot be read back"},
        {"a region code of three letters",
         [](TkelRegionDB* d) { d->Regions()->Add(rtl::New<TkelRegion>("nld", "NL")); },
         "the region name nld_NL cannot be read back"},
        {"a setting with an unknown escape", [](TkelRegionDB* d) { d->GetRegion("nl", "NL")->DateSeparator = "\\-"; },
         "the DateSeparator of region nl_NL holds the unknown escape sequence \\-"},
        {"a zone of another database",
         [](TkelRegionDB* d) {
             // This Z2 is a new object, and the database here lists only Z1.
             d->GetRegion("nl", "NL")->TimeZones()->Add(rtl::New<TkelTimeZone>("Z2", 0));
         },
         "the region nl_NL refers to the time zone Z2, which is not in the database"},
        {"the lowest number", [](TkelRegionDB* d) { rtl::As<TkelTimeZone>(d->TimeZones()->GetByName("Z1"))->SetGMTDiff(INT64_MIN); },
         "the GMTDiff of time zone Z1 is -9223372036854775808"},
        {"a period without bounds",
         [](TkelRegionDB* d) {
             rtl::As<TkelTimeZone>(d->TimeZones()->GetByName("Z1"))->GetDSTChanges()->Add(rtl::New<TkelDSTPeriod>());
         },
         "a daylight-saving period of time zone Z1 has an open bound"},
    };
    for (const RefusalCase& c : cases) {
        // Each row reads a new database, so no row's change carries over to the next.
        ASSERT_TRUE(Read(Header("nl_NL", "Z1") + Lines({"[nl_NL]", "TimeZones=Z1", "TimeZone=Z1"})));
        c.change(db);
        try {
            db->Save(dir.File("keep.rdb"));
            ADD_FAILURE() << c.name << ": saved";
        } catch (const EkelI18nDBError& e) {
            EXPECT_EQ(e.Message(), std::string("Cannot save region database r.rdb: ") + c.reason + ".") << c.name;
        }
        EXPECT_EQ(ReadFileBytes(dir.File("keep.rdb")), "old") << c.name;
    }
}

TEST_F(RegionDBTest, AnEmptyDatabase)
{
    // An empty name with no text gives an empty database. It saves as a header with empty lists,
    // and that text reads back without error.
    db = rtl::New<TkelRegionDB>("", log);
    EXPECT_TRUE(db->Regions()->IsEmpty());
    EXPECT_EQ(SaveBytes(), Header("", ""));
    ASSERT_TRUE(Read(Header("", "")));
    EXPECT_TRUE(db->TimeZones()->IsEmpty());
}

}  // namespace
