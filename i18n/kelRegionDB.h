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
#pragma once

#include "kelI18nDB.h"

#include <string>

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
    // The file's contents as Save writes them (after checking them).
    std::string SaveText() const;

    TkelNameOrderedSet* FTimeZones;
    TkelNameOrderedSet* FRegions;
};
