/*
 * Reads and writes the region database. Parse walks the scanner's tokens in a fixed order: header,
 * version and compression, the Regions and TimeZones lists that create the objects, then any
 * number of bracketed sections, each filled by ParseRegion or ParseTimeZone until a token that is
 * not one of their keys ends it. FSectionLines and FKeyLines remember where each section and key
 * appeared, so repeats are warned about with both lines. FHasErrors is only tested after the whole
 * text has been read, so one read logs every fault before the single exception. SaveToText
 * rebuilds the text in the same order from the sets, refusing before returning anything when a
 * value could not be read back.
 */
#include "kelRegionDB.h"

#include "ClassBuilder.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelCustomDateTime.h"
#include "kelRegion.h"
#include "kelSets.h"
#include "kelVersion.h"

#include <cstdint>

RTL_IMPLEMENT_CLASS(TkelRegionDB, TkelI18nDB)

namespace {

// One hour in milliseconds (60 * 60 * 1000), the difference of a DSTChanges period written without
// a third number.
constexpr int64_t kDefaultDSTDiff = 3600000;

// Links a setting's token to the TkelRegion string member that stores it, so reading and writing
// share one table.
struct SettingKey {
    TTokens kind;
    std::string TkelRegion::*field;
};

// The settings of a region in the order of the file.
constexpr SettingKey kSettings[] = {
    {tkDecimalSymbol, &TkelRegion::DecimalSymbol},       {tkDigitGroupingSymbol, &TkelRegion::DigitGroupingSymbol},
    {tkDateSeparator, &TkelRegion::DateSeparator},       {tkTimeSeparator, &TkelRegion::TimeSeparator},
    {tkCurrencySymbol, &TkelRegion::CurrencySymbol},     {tkShortDateFormat, &TkelRegion::ShortDateFormat},
    {tkLongDateFormat, &TkelRegion::LongDateFormat},     {tkShortTimeFormat, &TkelRegion::ShortTimeFormat},
    {tkLongTimeFormat, &TkelRegion::LongTimeFormat},
};

// Linear search over the nine entries; nil for any other token, which ParseRegion takes as the end
// of the section.
const SettingKey* FindSetting(TTokens Kind)
{
    for (const SettingKey& key : kSettings)
        if (key.kind == Kind)
            return &key;
    return nullptr;
}

// The names of a name-ordered set's elements, in order, separated by ",".
std::string JoinNames(TkelNameOrderedSet* Set)
{
    std::string result;
    for (int32_t i = 0; i < Set->GetSize(); ++i) {
        if (i > 0)
            result += ',';
        // Elements come in the set's name order, so the joined list is sorted, e.g. "en_GB,nl_NL".
        result += TObjectToIkelNameOrderedItem(Set->GetElement(i))->GetName();
    }
    return result;
}

}  // namespace

TkelRegionDB::TkelRegionDB(const std::string& FileName, TkelLog* Log)
    : TkelI18nDB(FileName, Log),
      FTimeZones(rtl::New<TkelNameOrderedSet>()),
      FRegions(rtl::New<TkelNameOrderedSet>())
{
}

// The text is only stored here; AfterConstruction parses it once construction is complete.
TkelRegionDB::TkelRegionDB(const std::string& FileName, TkelLog* Log, std::string Text)
    : TkelRegionDB(FileName, Log)
{
    SetPendingText(std::move(Text));
}

TkelRegionDB::~TkelRegionDB()
{
    // Regions are freed before the zones they refer to.
    rtl::Free(FRegions);
    rtl::Free(FTimeZones);
}

void TkelRegionDB::AfterConstruction()
{
    TkelI18nDB::AfterConstruction();
    // With neither pending text nor a file name nothing is read and both sets stay empty.
    if (HasPendingText() || !FFileName.empty())
        Parse();
}

TkelRegion* TkelRegionDB::GetRegion(const std::string& Language, const std::string& Country) const
{
    // Uses the same Language_Country form that GetName builds, so the match is byte for byte.
    return rtl::As<TkelRegion>(FRegions->GetByName(Language + "_" + Country));
}

TkelTimeZone* TkelRegionDB::FindZone(const std::string& Name) const
{
    return rtl::As<TkelTimeZone>(FTimeZones->GetByName(Name));
}

void TkelRegionDB::BeginSection(const std::string& Name)
{
    FSection = Name;
    const int32_t line = ScannerLine();
    auto [at, isNew] = FSectionLines.emplace(Name, line);
    if (!isNew)
        LogMsg(999937, "Parse", {FFileName, line, Name, at->second});
}

bool TkelRegionDB::RepeatedKey(TTokens Kind, const std::string& Caller)
{
    const int32_t line = ScannerLine();
    auto [at, isNew] = FKeyLines.emplace(std::make_pair(FSection, Kind), line);
    if (isNew)
        return false;
    LogMsg(999936, Caller, {FFileName, line, TkelI18nScanner::TokenToStr(Kind), FSection, at->second});
    at->second = line;
    return true;
}

void TkelRegionDB::Parse()
{
    // Reset so a second Parse starts without old errors or remembered lines; the region and zone
    // sets themselves are not emptied.
    FHasErrors = false;
    FSectionLines.clear();
    FKeyLines.clear();
    {
        // The scanner scope ends with this block, so the scanner is released before the error
        // check below and also when a parse step throws.
        ScannerScope scanner(this);
        Accept(tkLeftBrace);
        Accept(tkHeader);
        Accept(tkRightBrace);
        ParseVersion();
        if (!FVersion->IsEqual(1, 0, 0, 0))
            LogMsg(999930, "Parse", {FFileName, ScannerLine(), FVersion->ToString()});
        Accept(tkCompression);
        Accept(tkEquals);
        Check(tkIdent);
        // Only the identifier None passes without a message; the value has no other effect.
        if (FToken->Text != "None")
            LogMsg(999923, "Parse", {FFileName, ScannerLine()});
        NextToken();

        // Commas between the names are optional.
        Accept(tkRegions);
        Accept(tkEquals);
        std::string language;
        std::string country;
        // The list ends at the first token that is not an identifier, which must then be the
        // TimeZones key.
        while (FToken->Kind == tkIdent) {
            ParseRegionId(language, country);
            auto* region = rtl::New<TkelRegion>(language, country);
            // Add fails for a name already in the set; the duplicate is freed and the first region
            // kept.
            if (!FRegions->Add(region)) {
                LogMsg(999924, "Parse", {FFileName, ScannerLine(), region->GetName()});
                rtl::Free(region);
            }
            if (FToken->Kind == tkComma)
                NextToken();
        }

        Accept(tkTimeZones);
        Accept(tkEquals);
        while (FToken->Kind == tkIdent) {
            // Zones start with offset 0; their GMTDiff and periods come from their own sections
            // later.
            auto* zone = rtl::New<TkelTimeZone>(FToken->Text, 0);
            if (!FTimeZones->Add(zone)) {
                LogMsg(999931, "Parse", {FFileName, ScannerLine(), zone->GetName()});
                rtl::Free(zone);
            }
            NextToken();
            if (FToken->Kind == tkComma)
                NextToken();
        }

        // After [ Name, a following _ marks a region section and a following ] a zone section;
        // anything else is logged and ends the loop unless that token is itself [.
        while (FToken->Kind == tkLeftBrace) {
            Accept(tkLeftBrace);
            Check(tkIdent);
            std::string section = FToken->Text;
            NextToken();
            if (FToken->Kind == tkUnderScore) {
                // A region section. A bad language code leaves the language of
                // the region identifier read before.
                if (section.size() == 2)
                    language = section;
                else
                    LogMsg(999921, "Parse", {FFileName, ScannerLine()});
                Accept(tkUnderScore);
                ParseCountryCode(country);
                BeginSection(language + "_" + country);
                Accept(tkRightBrace);
                // The section of an unknown region is read into a region that is
                // then dropped, so that reading goes on behind it.
                auto* temporary = rtl::New<TkelRegion>(language, country);
                // The try frees the temporary region when ParseRegion throws; otherwise it is
                // freed just after, whether or not it was used.
                try {
                    TkelRegion* region = GetRegion(language, country);
                    if (!region) {
                        LogMsg(999933, "Parse", {FFileName, ScannerLine(), temporary->GetName()});
                        region = temporary;
                    }
                    ParseRegion(region);
                } catch (...) {
                    rtl::Free(temporary);
                    throw;
                }
                rtl::Free(temporary);
            } else if (FToken->Kind == tkRightBrace) {
                BeginSection(section);
                Accept(tkRightBrace);
                // A listed zone is filled in place and continue skips the throw-away path.
                if (TkelTimeZone* zone = FindZone(section)) {
                    ParseTimeZone(zone);
                    continue;
                }
                // An unlisted zone's section is read into a throw-away zone and dropped, as for
                // unknown regions.
                auto* temporary = rtl::New<TkelTimeZone>(section, 0);
                try {
                    LogMsg(999932, "Parse", {FFileName, ScannerLine(), section});
                    ParseTimeZone(temporary);
                } catch (...) {
                    rtl::Free(temporary);
                    throw;
                }
                rtl::Free(temporary);
            } else {
                LogMsg(999934, "Parse", {FFileName, ScannerLine()});
            }
        }
        CheckEndOfText();
    }
    // Tested once the scanner scope has closed, so every fault in the file is already logged.
    if (FHasErrors)
        throw EkelI18nDBError("Error reading region database.");
    LogMsg(999939, "Parse",
           {FFileName, FVersion->ToString(), FRegions->GetSize(), FRegions->ToString(), FTimeZones->GetSize(),
            FTimeZones->ToString()});
}

void TkelRegionDB::ParseRegion(TkelRegion* Region)
{
    for (;;) {
        switch (FToken->Kind) {
        case tkTimeZones:
            // RepeatedKey runs before Accept, while the scanner still stands on the key, so the
            // logged line is the key's own line.
            if (RepeatedKey(tkTimeZones, "ParseRegion"))
                Region->TimeZones()->RemoveAll();
            Accept(tkTimeZones);
            Accept(tkEquals);
            while (FToken->Kind == tkIdent) {
                // Only zones listed in the header are in FTimeZones; any other name is logged and
                // skipped.
                if (TkelTimeZone* zone = FindZone(FToken->Text))
                    Region->TimeZones()->Add(zone);
                else
                    LogMsg(999932, "ParseRegion", {FFileName, ScannerLine(), FToken->Text});
                NextToken();
                if (FToken->Kind == tkComma)
                    NextToken();
            }
            break;
        case tkTimeZone:
            // The result is not needed: setting the zone again simply replaces the earlier
            // selection.
            RepeatedKey(tkTimeZone, "ParseRegion");
            Accept(tkTimeZone);
            Accept(tkEquals);
            Check(tkIdent);
            // An unknown name sets the selection to nil, clearing any zone chosen before, and is
            // then logged.
            Region->SetTimeZone(FindZone(FToken->Text));
            if (!Region->TimeZone())
                LogMsg(999932, "ParseRegion", {FFileName, ScannerLine(), FToken->Text});
            NextToken();
            break;
        default:
            // One of the settings, or the end of the section.
            const SettingKey* key = FindSetting(FToken->Kind);
            // Any token outside the table, the [ of the next section included, returns to Parse
            // without being consumed.
            if (!key)
                return;
            RepeatedKey(key->kind, "ParseRegion");
            // The member pointer picks the field, e.g. tkDecimalSymbol writes
            // Region->DecimalSymbol.
            ParseStringKey(key->kind, Region->*(key->field));
            break;
        }
    }
}

void TkelRegionDB::ParseTimeZone(TkelTimeZone* Zone)
{
    for (;;) {
        // Keys may come in any order and repeat; the loop returns at the first token that is
        // neither GMTDiff nor DSTChanges.
        if (FToken->Kind == tkGMTDiff) {
            RepeatedKey(tkGMTDiff, "ParseTimeZone");
            Zone->SetGMTDiff(ParseIntegerKey(tkGMTDiff));
            continue;
        }
        if (FToken->Kind != tkDSTChanges)
            return;
        // A period is (lower, upper[, difference]); the difference is one hour
        // when left out.
        if (RepeatedKey(tkDSTChanges, "ParseTimeZone"))
            Zone->GetDSTChanges()->RemoveAll();
        Accept(tkDSTChanges);
        Accept(tkEquals);
        // With no ( after the equals sign no period is read and the loop looks for the next key.
        if (FToken->Kind != tkLeftPar)
            continue;
        for (;;) {
            Accept(tkLeftPar);
            Check(tkNumber);
            auto* lower = rtl::New<TkelDSTDateTime>(FToken->Number);
            NextToken();
            Accept(tkComma);
            Check(tkNumber);
            auto* upper = rtl::New<TkelDSTDateTime>(FToken->Number);
            NextToken();
            // Made with one hour and overwritten when a third number follows: (a,b) keeps 3600000,
            // (a,b,1800000) sets half an hour.
            auto* period = rtl::New<TkelDSTPeriod>(lower, upper, kDefaultDSTDiff);
            if (FToken->Kind == tkComma) {
                Accept(tkComma);
                Check(tkNumber);
                period->SetDSTDiff(FToken->Number);
                NextToken();
            }
            // The message reads lower and upper, so it comes before the period is freed.
            if (!Zone->GetDSTChanges()->Add(period)) {
                LogMsg(999935, "ParseTimeZone",
                       {FFileName, ScannerLine(), lower->GetDateTimeRepr(), upper->GetDateTimeRepr(), Zone->GetName()});
                rtl::Free(period);
            }
            Accept(tkRightPar);
            // Periods are separated by commas; any other token ends the list.
            if (FToken->Kind != tkComma)
                break;
            NextToken();
        }
    }
}

void TkelRegionDB::ParseStringKey(TTokens Kind, std::string& Value)
{
    Accept(Kind);
    Accept(tkEquals);
    Check(tkString);
    Value = FToken->Text;
    NextToken();
}

int64_t TkelRegionDB::ParseIntegerKey(TTokens Kind)
{
    Accept(Kind);
    Accept(tkEquals);
    Check(tkNumber);
    int64_t value = FToken->Number;
    NextToken();
    return value;
}

void TkelRegionDB::Save(const std::string& FileName)
{
    // An empty FileName writes back to the file the database was read from; the whole text is
    // built and checked before anything is written.
    rtl::WriteFileAtomically(FileName.empty() ? FFileName : FileName, SaveToText());
}

std::string TkelRegionDB::SaveToText() const
{
    // Every check throws through refuse, so a failure returns no partial text.
    auto refuse = [this](const std::string& reason) {
        throw EkelI18nDBError(rtl::Format("Cannot save region database %s: %s.", {FFileName, reason}));
    };
    // The scanner reads numbers up to 9223372036854775807 in size, so the lowest
    // 64-bit number cannot be read back.
    auto number = [&refuse](int64_t value, const std::string& what) {
        if (value == INT64_MIN)
            refuse(what + " is -9223372036854775808");
        return std::to_string(value);
    };
    // A zone counts as held only when the database's zone of that name is the very same object, so
    // a zone of equal name from elsewhere is refused.
    auto checkZone = [this, &refuse](TkelTimeZone* zone, const std::string& region) {
        if (FindZone(zone->GetName()) != zone)
            refuse("the region " + region + " refers to the time zone " + zone->GetName() +
                   ", which is not in the database");
    };

    std::string out = "[Header]\r\nVersion=1.0.0\r\nCompression=None\r\nRegions=" + JoinNames(FRegions) +
                      "\r\nTimeZones=" + JoinNames(FTimeZones) + "\r\n";
    std::string fault;
    for (int32_t i = 0; i < FRegions->GetSize(); ++i) {
        auto* region = rtl::As<TkelRegion>(FRegions->GetElement(i));
        const std::string name = region->GetName();
        // The reader takes a region name as a two-letter language, an underscore and a country
        // code, so both codes are checked.
        if (!IsRegionCode(region->Language()) || !IsRegionCode(region->Country()))
            refuse("the region name " + name + " cannot be read back");
        out += "[" + name + "]\r\n";
        for (const SettingKey& key : kSettings) {
            const std::string& value = region->*(key.field);
            // Empty settings are left out; reading the file back leaves those fields empty, as a
            // new region has them.
            if (value.empty())
                continue;
            // fault receives what IsEscapedText found, for the message.
            if (!IsEscapedText(value, &fault))
                refuse("the " + TkelI18nScanner::TokenToStr(key.kind) + " of region " + name + " holds " + fault);
            out += TkelI18nScanner::TokenToStr(key.kind) + "=";
            AppendQuoted(out, value);
            out += "\r\n";
        }
        TkelNameOrderedSet* zones = region->TimeZones();
        // Every offered zone is checked before the list is written; the selected zone is checked
        // on its own, since ParseRegion looks it up among all zones and it need not be offered.
        for (int32_t z = 0; z < zones->GetSize(); ++z)
            checkZone(rtl::As<TkelTimeZone>(zones->GetElement(z)), name);
        if (!zones->IsEmpty())
            out += "TimeZones=" + JoinNames(zones) + "\r\n";
        if (TkelTimeZone* selected = region->TimeZone()) {
            checkZone(selected, name);
            out += "TimeZone=" + selected->GetName() + "\r\n";
        }
    }
    for (int32_t i = 0; i < FTimeZones->GetSize(); ++i) {
        auto* zone = rtl::As<TkelTimeZone>(FTimeZones->GetElement(i));
        const std::string name = zone->GetName();
        if (!IsIdentifierName(name))
            refuse("the time zone name '" + name + "' cannot be read back");
        out += "[" + name + "]\r\n";
        // A zero offset is left out; the zone is then read back with the 0 it is created with.
        if (zone->GetGMTDiff() != 0)
            out += "GMTDiff=" + number(zone->GetGMTDiff(), "the GMTDiff of time zone " + name) + "\r\n";
        TkelDSTPeriodSet* periods = zone->GetDSTChanges();
        if (periods->IsEmpty())
            continue;
        out += "DSTChanges=";
        for (int32_t p = 0; p < periods->GetSize(); ++p) {
            auto* period = rtl::As<TkelDSTPeriod>(periods->GetElement(p));
            // Bounds may be nil in memory, but the file has no way to write an open bound.
            if (!period->GetLowerBound() || !period->GetUpperBound())
                refuse("a daylight-saving period of time zone " + name + " has an open bound");
            const std::string what = "a daylight-saving period of time zone " + name;
            // Periods after the first are preceded by a comma: (a,b,d),(c,e,d).
            out += p > 0 ? ",(" : "(";
            out += number(period->GetLowerBound()->GetDateTimeRepr(), what) + ",";
            out += number(period->GetUpperBound()->GetDateTimeRepr(), what) + ",";
            // The difference is written even when it is one hour, so every saved period has three
            // numbers.
            out += number(period->GetDSTDiff(), what) + ")";
        }
        out += "\r\n";
    }
    return out;
}
