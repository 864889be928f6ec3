/*
 * Drives TRDBModel over a small two-region, two-zone database parsed from text. Each test checks
 * what a call stores, which notifications it sends to registered views and in what order, and
 * whether the document is marked modified. SpyView turns every IRDBView callback into a string, so
 * a whole sequence can be compared at once. WitnessView instead queries the model from inside each
 * callback, to show whether the notification comes before or after its change. The fixture builds
 * the model afresh for every test with the spy already registered, so each test starts from the
 * first region and zone of kDatabase.
 */
#include "RDBModel.h"

#include "EdMainController.h"
#include "EditorTestSupport.h"
#include "FakeDocuments.h"
#include "kelCustomDateTime.h"
#include "kelRegion.h"
#include "kelSets.h"

namespace {

// Milliseconds for a calendar date and time: the day number times the length of a day, plus hours
// and minutes. For example, Ms(2024, 3, 31, 1) is the start of 31 March 2024 plus one hour, so two
// results differ by exactly the spans the tests reason about.
int64_t Ms(int y, int m, int d, int hh = 0, int mm = 0)
{
    return TkelCustomDateTime::DayNumber(y, m, d) * kelMSecsPerDay + hh * kelMSecsPerHour + mm * kelMSecsPerMinute;
}

std::string Name(rtl::TObject* Item)
{
    // Accepts any named rtl object, so one helper serves both regions and time zones; a null
    // pointer gives "nil", which is how the logs show a cleared current region or default zone.
    return Item ? TObjectToIkelNameOrderedItem(Item)->GetName() : "nil";
}

// Records every notification as "Name(source,argument)".
class SpyView : public IRDBView {
public:
    // Holds one entry per callback in arrival order; tests clear it before the step they examine,
    // so notifications from setup do not show.
    std::vector<std::string> Log;

    void RegionAdded(TRDBChangeSource S, TkelRegion* R) override { Add("RegionAdded", S, Name(R)); }
    void RegionRemoved(TRDBChangeSource S, TkelRegion* R) override { Add("RegionRemoved", S, Name(R)); }
    void CurrentRegionChanged(TRDBChangeSource S, TkelRegion* R) override
    {
        Add("CurrentRegionChanged", S, Name(R));
    }
    void ShortDateFormatChanged(TRDBChangeSource S, const std::string& T) override { Add("ShortDate", S, T); }
    void LongDateFormatChanged(TRDBChangeSource S, const std::string& T) override { Add("LongDate", S, T); }
    void ShortTimeFormatChanged(TRDBChangeSource S, const std::string& T) override { Add("ShortTime", S, T); }
    void LongTimeFormatChanged(TRDBChangeSource S, const std::string& T) override { Add("LongTime", S, T); }
    void CurrencySymbolChanged(TRDBChangeSource S, const std::string& T) override { Add("Currency", S, T); }
    void DigitGroupingSymbolChanged(TRDBChangeSource S, const std::string& T) override { Add("Grouping", S, T); }
    void DecimalSymbolChanged(TRDBChangeSource S, const std::string& T) override { Add("Decimal", S, T); }
    void DateSeparatorChanged(TRDBChangeSource S, const std::string& T) override { Add("DateSep", S, T); }
    void TimeSeparatorChanged(TRDBChangeSource S, const std::string& T) override { Add("TimeSep", S, T); }
    void SupportedTimeZoneAdded(TRDBChangeSource S, TkelTimeZone* Z) override { Add("SupportedAdded", S, Name(Z)); }
    void SupportedTimeZoneRemoved(TRDBChangeSource S, TkelTimeZone* Z) override
    {
        Add("SupportedRemoved", S, Name(Z));
    }
    void DefaultTimeZoneChanged(TRDBChangeSource S, TkelTimeZone* Z) override { Add("Default", S, Name(Z)); }
    void TimeZoneAdded(TRDBChangeSource S, TkelTimeZone* Z) override { Add("ZoneAdded", S, Name(Z)); }
    void TimeZoneRemoved(TRDBChangeSource S, TkelTimeZone* Z) override { Add("ZoneRemoved", S, Name(Z)); }
    void CurrentTimeZoneChanged(TRDBChangeSource S, TkelTimeZone* Z) override { Add("CurrentZone", S, Name(Z)); }
    void GMTDiffChanged(TRDBChangeSource S, int64_t D) override { Add("GMTDiff", S, std::to_string(D)); }
    // The DST callbacks log no period, only the source and, where given, the new bound or
    // difference as a plain number of milliseconds.
    void DSTPeriodAdded(TRDBChangeSource S, TkelDSTPeriod*) override { Add("DSTAdded", S, ""); }
    void DSTPeriodRemoved(TRDBChangeSource S, TkelDSTPeriod*) override { Add("DSTRemoved", S, ""); }
    void DSTLowerBoundChanged(TRDBChangeSource S, TkelDSTPeriod*, int64_t R) override
    {
        Add("Lower", S, std::to_string(R));
    }
    void DSTUpperBoundChanged(TRDBChangeSource S, TkelDSTPeriod*, int64_t R) override
    {
        Add("Upper", S, std::to_string(R));
    }
    void DSTDiffChanged(TRDBChangeSource S, TkelDSTPeriod*, int64_t D) override { Add("DSTDiff", S, std::to_string(D)); }
    void Saved(TRDBChangeSource S) override { Add("Saved", S, ""); }

private:
    void Add(const std::string& What, TRDBChangeSource S, const std::string& Arg)
    {
        // The source is written as its integer value, so expectations such as (2,...) compare a
        // number, not an enumerator name.
        Log.push_back(What + "(" + std::to_string(S) + "," + Arg + ")");
    }
};

// Sections use CRLF line ends. The header lists en_GB before nl_NL and Europe/Amsterdam before
// Europe/London, which fixes what the model picks as current at start. en_GB supports only London
// and has only a date separator and a short date. nl_NL supports both zones, uses Amsterdam as its
// default and has every pattern and separator, which the separator tests rewrite. Amsterdam is one
// hour ahead of GMT; London has no entries.
const char* const kDatabase =
    "[Header]\r\nVersion=1.0.0\r\nCompression=None\r\nRegions=en_GB,nl_NL\r\n"
    "TimeZones=Europe/Amsterdam,Europe/London\r\n"
    "[en_GB]\r\nDateSeparator='/'\r\nShortDateFormat='dd/MM/yyyy'\r\nTimeZones=Europe/London\r\n"
    "TimeZone=Europe/London\r\n"
    "[nl_NL]\r\nDateSeparator='-'\r\nTimeSeparator=':'\r\nShortDateFormat='dd-MM-yyyy'\r\n"
    "LongDateFormat='d-MMMM-yyyy (dd-MM)'\r\nShortTimeFormat='hh:mm'\r\nLongTimeFormat='hh:mm:ss'\r\n"
    "TimeZones=Europe/Amsterdam,Europe/London\r\nTimeZone=Europe/Amsterdam\r\n"
    "[Europe/Amsterdam]\r\nGMTDiff=3600000\r\n"
    "[Europe/London]\r\n";

class RDBModelTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Every test gets a freshly parsed database, so changes never carry from one test to the
        // next; the spy is added right after, so it sees everything the test body does.
        Model = std::make_unique<TRDBModel>("", &Document, Read(kDatabase));
        Model->AddView(&Spy);
    }
    void TearDown() override
    {
        // The model is destroyed first, while the document and views it was given still exist.
        Model.reset();
        CatalogueFixture::TearDown();
    }
    // Parses Text as a database named r.rdb; the result goes straight into a model, or is held by
    // a test with its own reference.
    static TRDBEx* Read(const std::string& Text) { return rtl::New<TRDBEx>("r.rdb", nullptr, Text); }
    TkelRegion* Region(const std::string& N) { return Model->RegionByName(N); }
    TkelTimeZone* Zone(const std::string& N) { return Model->TimeZoneByName(N); }
    TkelDSTPeriod* AddPeriod(TkelTimeZone* Z, int64_t Lower, int64_t Upper, int64_t Diff)
    {
        // The period goes into the zone's set directly, not through the model, so no view is told
        // and the document is not marked; tests use this to arrange state before the call under
        // test.
        auto* period = new TkelDSTPeriod(new TkelDSTDateTime(Lower), new TkelDSTDateTime(Upper), Diff);
        Z->GetDSTChanges()->Add(period);
        return period;
    }

    // Declaration order matters: members are built top to bottom, and the controller and document
    // take references to the view and controller declared above them.
    FakeView View;
    TMainController Controller{View, {}};
    FakeDocument Document{View, Controller, dkRegionDatabase, "r.rdb"};
    SpyView Spy;
    std::unique_ptr<TRDBModel> Model;
};

TEST_F(RDBModelTest, StartsWithTheFirstRegionAndZone)
{
    // The current region is the first one listed, and the current zone is the header's first zone,
    // Amsterdam, even though en_GB's own default zone is London.
    EXPECT_EQ(Name(Model->CurrentRegion()), "en_GB");
    EXPECT_EQ(Name(Model->CurrentTimeZone()), "Europe/Amsterdam");
    EXPECT_EQ(Model->LastDateSeparator(), "/");
    // en_GB has no time separator, so the last one seen is empty.
    EXPECT_EQ(Model->LastTimeSeparator(), "");
    // A model with no document and no database has nothing to select.
    TRDBModel empty("", nullptr);
    EXPECT_EQ(empty.CurrentRegion(), nullptr);
    EXPECT_EQ(empty.CurrentTimeZone(), nullptr);
}

TEST_F(RDBModelTest, SettersChangeTheCurrentRegionAndMarkModified)
{
    // Pairs each setter with the region field it writes and the notification it must send, so one
    // loop checks all seven in the same way.
    struct Case {
        void (TRDBModel::*Set)(TRDBChangeSource, const std::string&);
        std::string TkelRegion::*Field;
        const char* Notification;
    };
    const Case cases[] = {
        {&TRDBModel::SetShortDateFormat, &TkelRegion::ShortDateFormat, "ShortDate"},
        {&TRDBModel::SetLongDateFormat, &TkelRegion::LongDateFormat, "LongDate"},
        {&TRDBModel::SetShortTimeFormat, &TkelRegion::ShortTimeFormat, "ShortTime"},
        {&TRDBModel::SetLongTimeFormat, &TkelRegion::LongTimeFormat, "LongTime"},
        {&TRDBModel::SetCurrencySymbol, &TkelRegion::CurrencySymbol, "Currency"},
        {&TRDBModel::SetDigitGroupingSymbol, &TkelRegion::DigitGroupingSymbol, "Grouping"},
        {&TRDBModel::SetDecimalSymbol, &TkelRegion::DecimalSymbol, "Decimal"},
    };
    // Making nl_NL current first means the setters must write to nl_NL, not to en_GB, which was
    // current at start.
    Model->SetCurrentRegion(rcsDocument, Region("nl_NL"));
    for (const Case& c : cases) {
        Spy.Log.clear();
        Document.Modified = false;
        ((*Model).*c.Set)(rcsRegionFrame, "€ é");
        // The non-ASCII value checks that text passes through unchanged; each setter sends exactly
        // one notification, logged with source 2.
        EXPECT_EQ(Region("nl_NL")->*c.Field, "€ é") << c.Notification;
        EXPECT_TRUE(Document.Modified) << c.Notification;
        EXPECT_EQ(Spy.Log, std::vector<std::string>{std::string(c.Notification) + "(2,€ é)"});
    }
    // Without a current region nothing happens.
    Model->SetCurrentRegion(rcsDocument, nullptr);
    // From here every region-bound call must be a no-op, including the separator, supported-zone
    // and default-zone setters: no notification, and Modified stays false.
    Spy.Log.clear();
    Document.Modified = false;
    for (const Case& c : cases)
        ((*Model).*c.Set)(rcsRegionFrame, "x");
    Model->SetDateSeparator(rcsRegionFrame, "x");
    Model->AddSupportedTimeZone(rcsRegionFrame, Zone("Europe/London"));
    Model->SetDefaultTimeZone(rcsRegionFrame, nullptr);
    EXPECT_TRUE(Spy.Log.empty());
    EXPECT_FALSE(Document.Modified);
}

TEST_F(RDBModelTest, SeparatorsCarryIntoThePatterns)
{
    Model->SetCurrentRegion(rcsRegionFrame, Region("nl_NL"));
    Spy.Log.clear();
    // Changing the date separator from '-' to '.' rewrites both date patterns. Their changes are
    // sent after the separator's own, with source 1 rather than the caller's, as the expected log
    // shows.
    Model->SetDateSeparator(rcsRegionFrame, ".");
    EXPECT_EQ(Spy.Log, (std::vector<std::string>{"DateSep(2,.)", "ShortDate(1,dd.MM.yyyy)",
                                                 "LongDate(1,d.MMMM.yyyy (dd.MM))"}));
    // An empty separator leaves the patterns alone, since replacing an empty string changes
    // nothing. The next call still finds '.' in them and turns it into '/', so the empty value
    // never becomes the text that is later replaced.
    Model->SetDateSeparator(rcsRegionFrame, "");
    EXPECT_EQ(Region("nl_NL")->ShortDateFormat, "dd.MM.yyyy");
    Model->SetDateSeparator(rcsRegionFrame, "/");
    EXPECT_EQ(Region("nl_NL")->ShortDateFormat, "dd/MM/yyyy");
    EXPECT_EQ(Region("nl_NL")->LongDateFormat, "d/MMMM/yyyy (dd/MM)");
    // The time separator does the same for both time patterns: hh:mm becomes hh.mm.
    Model->SetTimeSeparator(rcsRegionFrame, ".");
    EXPECT_EQ(Region("nl_NL")->ShortTimeFormat, "hh.mm");
    EXPECT_EQ(Region("nl_NL")->LongTimeFormat, "hh.mm.ss");
    // ReplaceAll replaces every occurrence, including adjacent ones and a multi-byte replacement;
    // an empty search string returns the input unchanged.
    EXPECT_EQ(ReplaceAll("a--b-", "-", "–"), "a––b–");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST_F(RDBModelTest, RemovingTheCurrentRegionSelectsTheFirstLeft)
{
    Model->SetCurrentRegion(rcsDocument, Region("nl_NL"));
    Spy.Log.clear();
    // An equal but distinct region object names the stored one.
    auto* probe = rtl::New<TkelRegion>("nl", "NL");
    RemoveRegions(*Model, {probe});
    rtl::Free(probe);
    // The removal is announced before the current region moves to the first region left, both with
    // source 0.
    EXPECT_EQ(Spy.Log, (std::vector<std::string>{"RegionRemoved(0,nl_NL)", "CurrentRegionChanged(0,en_GB)"}));
    // Removing the last region leaves no current region, reported as nil.
    RemoveRegions(*Model, {Region("en_GB")});
    EXPECT_EQ(Model->CurrentRegion(), nullptr);
    EXPECT_EQ(Spy.Log.back(), "CurrentRegionChanged(0,nil)");
    EXPECT_TRUE(Document.Modified);
}

TEST_F(RDBModelTest, AddedRegionsHaveNoSettings)
{
    // The new region is named language_country, here fr_BE, and copies nothing from other regions.
    AddNewRegion(*Model, "fr", "BE");
    TkelRegion* region = Region("fr_BE");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->ShortDateFormat + region->DecimalSymbol + region->CurrencySymbol, "");
    EXPECT_EQ(Spy.Log, std::vector<std::string>{"RegionAdded(0,fr_BE)"});
}

TEST_F(RDBModelTest, RemovingAZoneClearsItFromEveryRegionFirst)
{
    Model->SetCurrentRegion(rcsDocument, Region("nl_NL"));
    Spy.Log.clear();
    // Amsterdam is first dropped from the current region nl_NL, which also clears nl_NL's default,
    // and only then is it removed from the database; the current zone then falls to London. Each
    // step carries its own source number in the log.
    RemoveTimeZones(*Model, {Zone("Europe/Amsterdam")});
    EXPECT_EQ(Spy.Log, (std::vector<std::string>{"SupportedRemoved(1,Europe/Amsterdam)", "Default(1,nil)",
                                                 "ZoneRemoved(7,Europe/Amsterdam)", "CurrentZone(0,Europe/London)"}));
    EXPECT_EQ(Region("nl_NL")->TimeZone(), nullptr);
    // A zone the current region does not show goes quietly from the others.
    Spy.Log.clear();
    // en_GB lists London and uses it as its default, but en_GB is not the current region, so its
    // changes are not announced. nl_NL is current, so it reports the supported-zone removal; no
    // Default line appears because nl_NL's default is already nil.
    RemoveTimeZones(*Model, {Zone("Europe/London")});
    EXPECT_EQ(Spy.Log, (std::vector<std::string>{"SupportedRemoved(1,Europe/London)", "ZoneRemoved(7,Europe/London)",
                                                 "CurrentZone(0,nil)"}));
    EXPECT_EQ(Region("en_GB")->TimeZone(), nullptr);
    EXPECT_TRUE(Region("en_GB")->TimeZones()->IsEmpty());
    // No zone name is left anywhere in the saved text, whether in the header's list or in either
    // region section.
    std::string text = Model->Database()->SaveToText();
    EXPECT_EQ(text.find("Europe"), std::string::npos);
}

// Looks at the data while it is told, to see each notification come before
// or after its change.
class WitnessView : public IRDBView {
public:
    // Holds a reference to the model and asks it about the object named in each callback.
    explicit WitnessView(TRDBModel& Model) : FModel(Model) {}
    // Each entry is a label followed by :yes or :no; the expected list spells out which callbacks
    // come after their change and which come before it.
    std::vector<std::string> Seen;

    void RegionAdded(TRDBChangeSource, TkelRegion* R) override { Note("added", FModel.HasRegion(R)); }
    void RegionRemoved(TRDBChangeSource, TkelRegion* R) override { Note("removed", FModel.HasRegion(R)); }
    void TimeZoneAdded(TRDBChangeSource, TkelTimeZone* Z) override { Note("zone added", FModel.HasTimeZone(Z)); }
    void TimeZoneRemoved(TRDBChangeSource, TkelTimeZone* Z) override { Note("zone removed", FModel.HasTimeZone(Z)); }
    void GMTDiffChanged(TRDBChangeSource, int64_t D) override
    {
        // Yes means the new GMT difference is already stored when views are told.
        Note("gmt stored", FModel.CurrentTimeZone()->GetGMTDiff() == D);
        // Compares the first period's lower bound with the value saved in FLower; yes means the
        // bounds are shifted only after this callback.
        Note("bounds unmoved", Lower() == FLower);
    }
    void DSTPeriodAdded(TRDBChangeSource, TkelDSTPeriod* P) override { Note("period added", Holds(P)); }
    void DSTPeriodRemoved(TRDBChangeSource, TkelDSTPeriod* P) override { Note("period removed", Holds(P)); }
    void DSTLowerBoundChanged(TRDBChangeSource, TkelDSTPeriod* P, int64_t R) override
    {
        // Yes means the new lower bound is announced while the period still holds the old one.
        Note("lower unstored", P->GetLowerBound()->GetDateTimeRepr() != R);
    }
    void DSTDiffChanged(TRDBChangeSource, TkelDSTPeriod* P, int64_t D) override
    {
        Note("diff unstored", P->GetDSTDiff() != D);
    }

    // Lower bound of the current zone's first period, saved by the test just before the GMT
    // change.
    int64_t FLower = 0;
    int64_t Lower() const
    {
        // Requires the current zone to hold at least one period; element 0 is the first in the
        // set's order.
        auto* period = rtl::As<TkelDSTPeriod>(FModel.CurrentTimeZone()->GetDSTChanges()->GetElement(0));
        return period->GetLowerBound()->GetDateTimeRepr();
    }

private:
    // Yes means the period is in the current zone's set at the time of the callback.
    bool Holds(TkelDSTPeriod* P) const { return FModel.CurrentTimeZone()->GetDSTChanges()->IsElement(P); }
    void Note(const std::string& What, bool Holds) { Seen.push_back(What + (Holds ? ":yes" : ":no")); }
    TRDBModel& FModel;
};

TEST_F(RDBModelTest, NotificationsComeBeforeOrAfterTheirChange)
{
    // Registered after the spy, so both receive every notification below.
    WitnessView witness(*Model);
    Model->AddView(&witness);
    AddNewRegion(*Model, "fr", "FR");
    RemoveRegions(*Model, {Region("fr_FR")});
    // The test takes a reference to the zone before handing it to the model and releases it only
    // after RemoveTimeZones, so the pointer stays usable throughout.
    auto* zone = new TkelTimeZone("UTC", 0);
    TObjectItemAddRef(zone);
    Model->AddTimeZone(rcsAddTimeZone, zone);
    RemoveTimeZones(*Model, {zone});
    TObjectItemRelease(zone);
    // A period from 31 March to 27 October 2024 with a difference of 1 ms, added to the current
    // zone Amsterdam. Like the zone, it is referenced by the test across its add and its removal.
    auto* period = new TkelDSTPeriod(new TkelDSTDateTime(Ms(2024, 3, 31)), new TkelDSTDateTime(Ms(2024, 10, 27)), 1);
    TObjectItemAddRef(period);
    Model->AddDSTPeriod(rcsTimeZoneFrame, period);
    // Saved after the add, so the check compares against the bound as it stood just before
    // SetGMTDiff.
    witness.FLower = witness.Lower();
    // Goes from 3600000 to 0. The new difference must be stored before views are told, but the
    // period bounds move only afterwards.
    Model->SetGMTDiff(rcsTimeZoneFrame, 0);
    Model->SetDSTLowerBound(rcsTimeZoneFrame, period, Ms(2024, 4, 1));
    Model->SetDSTDiff(rcsTimeZoneFrame, period, 2);
    Model->RemoveDSTPeriod(rcsTimeZoneFrame, period);
    TObjectItemRelease(period);
    EXPECT_EQ(witness.Seen,
              (std::vector<std::string>{"added:yes", "removed:yes", "zone added:yes", "zone removed:yes",
                                        "period added:yes", "gmt stored:yes", "bounds unmoved:yes",
                                        "lower unstored:yes", "diff unstored:yes", "period removed:yes"}));
}

TEST_F(RDBModelTest, AReplacedZoneTakesItsPlaceEverywhere)
{
    Model->SetCurrentRegion(rcsDocument, Region("nl_NL"));
    Spy.Log.clear();
    // A different object under the same name, with a two-hour difference; the test keeps a
    // reference until the model has taken it over.
    auto* zone = new TkelTimeZone("Europe/Amsterdam", 7200000);
    TObjectItemAddRef(zone);
    // The old Amsterdam is nl_NL's default, one of nl_NL's supported zones and the current zone,
    // so every one of those places must now hold the new object.
    Model->ReplaceTimeZone(Zone("Europe/Amsterdam"), zone);
    // The current region's default and the current zone were the old zone:
    // both views are told, so that none keeps it.
    EXPECT_EQ(Spy.Log, (std::vector<std::string>{"CurrentRegionChanged(1,nl_NL)", "CurrentZone(1,Europe/Amsterdam)"}));
    EXPECT_EQ(Zone("Europe/Amsterdam"), zone);
    EXPECT_EQ(Model->CurrentTimeZone(), zone);
    EXPECT_EQ(Region("nl_NL")->TimeZone(), zone);
    EXPECT_EQ(Region("nl_NL")->TimeZones()->GetByName("Europe/Amsterdam"), zone);
    // Replacing a zone marks the document as changed.
    EXPECT_TRUE(Document.Modified);
    TObjectItemRelease(zone);
    // After the test drops its reference the model still holds the new zone, so saving, which
    // reads every zone the regions refer to, succeeds.
    EXPECT_NO_THROW(Model->Database()->SaveToText());
}

TEST_F(RDBModelTest, GMTDiffKeepsTheLocalTimesOfThePeriods)
{
    TkelTimeZone* zone = Zone("Europe/Amsterdam");
    // With the zone at one hour, the local start is 02:00 and the local end is 03:00 (01:00 plus
    // one hour GMT plus one hour DST).
    TkelDSTPeriod* period = AddPeriod(zone, Ms(2024, 3, 31, 1), Ms(2024, 10, 27, 1), 3600000);
    // Raising GMT to two hours moves both stored bounds back one hour, to 00:00, so the sums give
    // the same local times: 00:00 + 2h = 02:00 and 00:00 + 2h + 1h = 03:00. Only the GMT change is
    // announced; the bound shifts send nothing.
    Model->SetGMTDiff(rcsTimeZoneFrame, 7200000);
    EXPECT_EQ(Spy.Log, std::vector<std::string>{"GMTDiff(3,7200000)"});
    EXPECT_EQ(period->GetLowerBound()->GetDateTimeRepr() + zone->GetGMTDiff(), Ms(2024, 3, 31, 2));
    EXPECT_EQ(period->GetUpperBound()->GetDateTimeRepr() + 7200000 + 3600000, Ms(2024, 10, 27, 3));
}

TEST_F(RDBModelTest, DSTDiffKeepsTheLocalEnd)
{
    TkelDSTPeriod* period = AddPeriod(Zone("Europe/Amsterdam"), Ms(2024, 3, 31, 1), Ms(2024, 10, 27, 1), 3600000);
    // The local end is 01:00 + 1h GMT + 1h DST = 03:00. With a DST difference of 1.5h the stored
    // end must become 00:30, since 00:30 + 1h + 1.5h is again 03:00; the start has no DST
    // difference in it and stays put. The difference is announced before the moved end, both with
    // source 3.
    Model->SetDSTDiff(rcsTimeZoneFrame, period, 5400000);
    EXPECT_EQ(Spy.Log, (std::vector<std::string>{"DSTDiff(3,5400000)",
                                                 "Upper(3," + std::to_string(Ms(2024, 10, 27, 0, 30)) + ")"}));
    EXPECT_EQ(period->GetDSTDiff(), 5400000);
    EXPECT_EQ(period->GetUpperBound()->GetDateTimeRepr(), Ms(2024, 10, 27, 0, 30));
}

TEST_F(RDBModelTest, BoundsKeepThePeriodSetInOrder)
{
    TkelTimeZone* zone = Zone("Europe/Amsterdam");
    // Added in date order, so first is element 0 and second is element 1 before the change.
    TkelDSTPeriod* first = AddPeriod(zone, Ms(2023, 3, 26), Ms(2023, 10, 29), 3600000);
    TkelDSTPeriod* second = AddPeriod(zone, Ms(2024, 3, 31), Ms(2024, 10, 27), 3600000);
    // Moving first a year past second reorders the set, so the set stays sorted by date after each
    // bound change.
    Model->SetDSTLowerBound(rcsTimeZoneFrame, first, Ms(2025, 3, 30));
    Model->SetDSTUpperBound(rcsTimeZoneFrame, first, Ms(2025, 10, 26));
    EXPECT_EQ(zone->GetDSTChanges()->GetElement(0), second);
    EXPECT_EQ(zone->GetDSTChanges()->GetElement(1), first);
    // The removal goes through the model and is announced with source 3 and no period text.
    Model->RemoveDSTPeriod(rcsTimeZoneFrame, second);
    EXPECT_EQ(zone->GetDSTChanges()->GetSize(), 1);
    EXPECT_EQ(Spy.Log.back(), "DSTRemoved(3,)");
    // A period of another zone is not the current zone's to change.
    TkelDSTPeriod* other = AddPeriod(Zone("Europe/London"), Ms(2024, 1, 1), Ms(2024, 2, 1), 1);
    Spy.Log.clear();
    Model->SetDSTDiff(rcsTimeZoneFrame, other, 5);
    EXPECT_TRUE(Spy.Log.empty());
}

TEST_F(RDBModelTest, SavingKeepsABackupAndClearsModified)
{
    // A file name with a non-ASCII letter checks that the backup path keeps it; the backup swaps
    // the extension for .bak.
    const std::string file = Temp / "régions.rdb";
    WriteFile(file, "old content");
    Document.Modified = true;
    // The previous content goes into the backup before the new text is written. The written file
    // is exactly SaveToText, Modified is cleared, and one Saved notification follows.
    Model->Save(rcsDocument, file);
    EXPECT_EQ(ReadFile(Temp / "régions.bak"), "old content");
    EXPECT_EQ(ReadFile(file), Model->Database()->SaveToText());
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(Spy.Log, std::vector<std::string>{"Saved(0,)"});
}

TEST_F(RDBModelTest, ABackupThatCannotBeMadeStopsTheSave)
{
    const std::string file = Temp / "r.rdb";
    WriteFile(file, "old content");
    // A directory with content stands where the backup should go, so the copy cannot be made.
    std::filesystem::create_directory(Temp / "r.bak");  // not a file to copy over
    WriteFile(Temp / "r.bak/keep", "");
    Document.Modified = true;
    // The save stops with EkelI18nDBError before writing, so the old file stays and the document
    // remains modified.
    EXPECT_THROW(Model->Save(rcsDocument, file), EkelI18nDBError);
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_TRUE(Document.Modified);
}

TEST_F(RDBModelTest, ImportAsksForExistingRegionsAndZones)
{
    // A second database. de_DE is new to the model; en_GB and nl_NL carry decimal symbols the
    // model lacks. Amsterdam has a GMT difference of 0 against the model's 3600000, and Berlin is
    // new.
    TRDBEx* source = Read(
        "[Header]\r\nVersion=1.0.0\r\nCompression=None\r\nRegions=de_DE,en_GB,nl_NL\r\n"
        "TimeZones=Europe/Amsterdam,Europe/Berlin\r\n"
        "[de_DE]\r\nTimeZones=Europe/Berlin\r\nTimeZone=Europe/Berlin\r\n"
        "[en_GB]\r\nDecimalSymbol='.'\r\n"
        "[nl_NL]\r\nDecimalSymbol=','\r\nTimeZones=Europe/Amsterdam\r\nTimeZone=Europe/Amsterdam\r\n"
        "[Europe/Amsterdam]\r\nGMTDiff=0\r\n[Europe/Berlin]\r\nGMTDiff=3600000\r\n");
    // Held by the test so the region pointers taken from it below stay valid until it is released
    // near the end.
    TObjectItemAddRef(source);
    std::vector<TkelRegion*> regions;
    for (int32_t i = 0; i < source->Regions()->GetSize(); ++i)
        regions.push_back(rtl::As<TkelRegion>(source->Regions()->GetElement(i)));
    // Each case fixes the answers to the region and zone questions, and gives the expected record
    // of questions, the two decimal symbols and Amsterdam's difference afterwards.
    struct Case {
        TkelButton RegionAnswer;
        TkelButton ZoneAnswer;
        const char* Questions;
        const char* Decimals;  // en_GB, nl_NL after the import
        int64_t AmsterdamDiff;
    };
    // YesToAll on the first existing region, en_GB, answers for nl_NL too, so only one region
    // question is asked. The zone question then comes for Amsterdam, which both databases have: No
    // keeps 3600000 and Yes takes 0. NoToAll and Cancel keep the model's regions, and no zone
    // question follows; Berlin, being new, is never asked about.
    const Case cases[] = {
        {mbtnYesToAll, mbtnNo, "100202 en_GB|100207 Europe/Amsterdam|", ".,", 3600000},
        {mbtnYesToAll, mbtnYes, "100202 en_GB|100207 Europe/Amsterdam|", ".,", 0},
        {mbtnNoToAll, mbtnYes, "100202 en_GB|", "", 3600000},
        {mbtnCancel, mbtnYes, "100202 en_GB|", "", 3600000},
    };
    for (const Case& c : cases) {
        // A fresh model per case, so the answers of one case do not carry into the next.
        Model = std::make_unique<TRDBModel>("", &Document, Read(kDatabase));
        std::string questions;
        TRegionImport import;
        import.Ask = [&](int32_t Code, const std::string& N) {
            // Records each question as code and name, and sends code 100202 the region answer and
            // any other code the zone answer.
            questions += std::to_string(Code) + " " + N + "|";
            return Code == 100202 ? c.RegionAnswer : c.ZoneAnswer;
        };
        ImportRegions(*Model, regions, import);
        EXPECT_EQ(questions, c.Questions);
        EXPECT_EQ(Region("en_GB")->DecimalSymbol + Region("nl_NL")->DecimalSymbol, c.Decimals);
        EXPECT_EQ(Zone("Europe/Amsterdam")->GetGMTDiff(), c.AmsterdamDiff);
        // Whatever was answered, the database refers only to its own zones.
        EXPECT_NO_THROW(Model->Database()->SaveToText());
        // Except after Cancel, the new region de_DE arrives without a question and points at the
        // model's own Berlin.
        if (c.RegionAnswer != mbtnCancel) {
            ASSERT_NE(Region("de_DE"), nullptr);
            EXPECT_EQ(Region("de_DE")->TimeZone(), Zone("Europe/Berlin"));
        }
        // In every case nl_NL's default and first supported zone are the model's Amsterdam object,
        // not the source's.
        TkelRegion* nl = Region("nl_NL");
        EXPECT_EQ(nl->TimeZone(), Zone("Europe/Amsterdam"));
        EXPECT_EQ(nl->TimeZones()->GetElement(0), Zone("Europe/Amsterdam"));
    }
    Model.reset();
    // The document holds copies: editing them leaves the other database as
    // it was, and they outlive it.
    Model = std::make_unique<TRDBModel>("", &Document, Read(kDatabase));
    TRegionImport yes;
    yes.Ask = [](int32_t, const std::string&) { return mbtnYesToAll; };
    ImportRegions(*Model, regions, yes);
    // regions[2] is nl_NL by the source header's order. The imported nl_NL is a separate object
    // from it, and the source region still refers to the source's own Amsterdam.
    EXPECT_NE(Region("nl_NL"), regions[2]);
    EXPECT_EQ(regions[2]->TimeZone(), source->TimeZones()->GetByName("Europe/Amsterdam"));
    Model->SetCurrentRegion(rcsDocument, Region("nl_NL"));
    // Editing the copy leaves the source region's ',' as it was.
    Model->SetDecimalSymbol(rcsRegionFrame, "·");
    EXPECT_EQ(regions[2]->DecimalSymbol, ",");
    // After the source is released, the copy and its zone are still usable.
    TObjectItemRelease(source);
    EXPECT_EQ(Region("nl_NL")->DecimalSymbol, "·");
    Model->SetDecimalSymbol(rcsRegionFrame, ",");
    EXPECT_EQ(Region("nl_NL")->DecimalSymbol, ",");
    EXPECT_EQ(Name(Region("nl_NL")->TimeZone()), "Europe/Amsterdam");
}

}  // namespace
