// The region database (.rdb): the regions a program knows, with their number,
// date and time conventions, and the time zones with their offsets from
// Greenwich and their daylight-saving periods.
//
// The file, as Save writes it (each line ends with CR LF; names in name order):
//   [Header]
//   Version=1.0.0
//   Compression=None
//   Regions=en_GB,nl_NL
//   TimeZones=Europe/Amsterdam,Europe/London
//   [nl_NL]                          a section per region
//   DecimalSymbol=','                the nine settings, when not empty
//   TimeZones=Europe/Amsterdam       the zones it offers, when any
//   TimeZone=Europe/Amsterdam        the selected zone, when any
//   [Europe/Amsterdam]               a section per zone
//   GMTDiff=3600000                  milliseconds, when not 0
//   DSTChanges=(lower,upper,diff),...  UTC milliseconds, when any
// A region's zones are zones of the database, shared by item reference count.
//
// A key given twice for one region or zone, also in a second section of the
// same name, is read again and the value read last counts (for the lists
// TimeZones and DSTChanges: the list read last); each repetition is warned
// about with both lines, since a file that lost a section line would otherwise
// be read silently into the section before it.
#pragma once

#include "kelI18nDB.h"

#include <map>
#include <string>
#include <utility>

class TkelNameOrderedSet;
class TkelRegion;
class TkelTimeZone;

class TkelRegionDB : public TkelI18nDB {
    RTL_DECLARE_CLASS(TkelRegionDB)
    RTL_NEW_ONLY
public:
    // Reads the file FileName unless it is empty (in AfterConstruction: create
    // with rtl::New). A read that fails raises EkelI18nDBError "Error reading
    // region database." after logging every fault; a file that cannot be opened
    // raises EFOpenError.
    TkelRegionDB(const std::string& FileName, TkelLog* Log);
    // Reads Text instead of a file; FileName names the database in diagnostics.
    TkelRegionDB(const std::string& FileName, TkelLog* Log, std::string Text);
    ~TkelRegionDB() override;

    void AfterConstruction() override;

    // Writes version 1.0.0. Raises EkelI18nDBError, before anything is written,
    // when the database holds what could not be read back: a region or zone name
    // that is not an identifier (regions: two codes of two characters; zones: not
    // a keyword either), a setting that is not in the escaped form, a region that
    // refers to a zone the database does not hold, a daylight-saving period
    // without bounds, or the number -9223372036854775808.
    void Save(const std::string& FileName) override;
    // The bytes Save writes, after the same checks.
    std::string SaveToText() const;

    // Every zone (TkelTimeZone), ordered by name; owned.
    TkelNameOrderedSet* TimeZones() const { return FTimeZones; }
    // Every region (TkelRegion), ordered by name; owned.
    TkelNameOrderedSet* Regions() const { return FRegions; }

    // The region Language_Country, nil when none.
    TkelRegion* GetRegion(const std::string& Language, const std::string& Country) const;

protected:
    void Parse();
    void ParseRegion(TkelRegion* Region);
    void ParseTimeZone(TkelTimeZone* Zone);
    void ParseStringKey(TTokens Kind, std::string& Value);
    int64_t ParseIntegerKey(TTokens Kind);

private:
    TkelTimeZone* FindZone(const std::string& Name) const;
    // Notes the start of the section Name (at the current line); warns when
    // a section of that name came before.
    void BeginSection(const std::string& Name);
    // Notes the key Kind of the current section; true, after a warning that
    // names both lines, when the section had it before.
    bool RepeatedKey(TTokens Kind, const std::string& Caller);
    // The file's contents as Save writes them (after checking them).
    std::string SaveText() const;

    TkelNameOrderedSet* FTimeZones;
    TkelNameOrderedSet* FRegions;
    // While reading: the line of each section's first start, and of each key's
    // last occurrence per section.
    std::string FSection;
    std::map<std::string, int32_t> FSectionLines;
    std::map<std::pair<std::string, TTokens>, int32_t> FKeyLines;
};
