// The region-database document without its window: TRDBEx, the region
// database that keeps a backup on save, and TRDBModel, the only writer of the
// document's database. Every change goes through one model operation, which
// changes the data, marks the document modified and tells every registered
// view, naming who made the change so that the view that made it need not
// redraw what it already shows. The window's frames are such views; tests
// register a spy.
#pragma once

#include "kelRegionDB.h"
#include "kelUserMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDocumentController;
class TkelDSTPeriod;
class TkelLog;
class TkelNameOrderedSet;
class TkelRegion;
class TkelTimeZone;

// The region database of the editor. Save first copies an existing file of
// that name to the same name with the extension ".bak" (overwriting an older
// backup); a backup that cannot be made stops the save with an error, so
// that the previous content is never lost. The file itself is written to a
// temporary file that then replaces it.
class TRDBEx : public TkelRegionDB {
    RTL_DECLARE_CLASS(TRDBEx)
    RTL_NEW_ONLY
public:
    using TkelRegionDB::TkelRegionDB;
    void Save(const std::string& FileName) override;
};

// Who made a change.
enum TRDBChangeSource : uint8_t {
    rcsDocument = 0,        // the document window and its dialogs
    rcsModel = 1,           // a change the model makes as a consequence of another
    rcsRegionFrame = 2,
    rcsTimeZoneFrame = 3,
    rcsAddTimeZone = 6,     // the time-zone frame's add and remove commands
    rcsRemoveTimeZone = 7,
};

// A view of a region-database document. The model sends each notification
// at the moment its comment names ("after" or "before" the data changes);
// a view overrides those it acts on.
class IRDBView {
public:
    virtual void RegionAdded(TRDBChangeSource, TkelRegion*) {}                     // after
    virtual void RegionRemoved(TRDBChangeSource, TkelRegion*) {}                   // before
    virtual void CurrentRegionChanged(TRDBChangeSource, TkelRegion*) {}            // after; nil for none
    virtual void ShortDateFormatChanged(TRDBChangeSource, const std::string&) {}   // after
    virtual void LongDateFormatChanged(TRDBChangeSource, const std::string&) {}    // after
    virtual void ShortTimeFormatChanged(TRDBChangeSource, const std::string&) {}   // after
    virtual void LongTimeFormatChanged(TRDBChangeSource, const std::string&) {}    // after
    virtual void CurrencySymbolChanged(TRDBChangeSource, const std::string&) {}    // after
    virtual void DigitGroupingSymbolChanged(TRDBChangeSource, const std::string&) {}  // after
    virtual void DecimalSymbolChanged(TRDBChangeSource, const std::string&) {}     // after
    virtual void DateSeparatorChanged(TRDBChangeSource, const std::string&) {}     // after
    virtual void TimeSeparatorChanged(TRDBChangeSource, const std::string&) {}     // after
    virtual void SupportedTimeZoneAdded(TRDBChangeSource, TkelTimeZone*) {}        // after
    virtual void SupportedTimeZoneRemoved(TRDBChangeSource, TkelTimeZone*) {}      // after
    virtual void DefaultTimeZoneChanged(TRDBChangeSource, TkelTimeZone*) {}        // after; nil for none
    virtual void TimeZoneAdded(TRDBChangeSource, TkelTimeZone*) {}                 // after
    virtual void TimeZoneRemoved(TRDBChangeSource, TkelTimeZone*) {}               // before it leaves the database
    virtual void CurrentTimeZoneChanged(TRDBChangeSource, TkelTimeZone*) {}        // after; nil for none
    // After the difference is stored, before the periods' bounds move.
    virtual void GMTDiffChanged(TRDBChangeSource, int64_t /*Diff*/) {}
    virtual void DSTPeriodAdded(TRDBChangeSource, TkelDSTPeriod*) {}               // after
    virtual void DSTPeriodRemoved(TRDBChangeSource, TkelDSTPeriod*) {}             // before
    // Before the model stores the new value (UTC milliseconds; ms).
    virtual void DSTLowerBoundChanged(TRDBChangeSource, TkelDSTPeriod*, int64_t /*Repr*/) {}
    virtual void DSTUpperBoundChanged(TRDBChangeSource, TkelDSTPeriod*, int64_t /*Repr*/) {}
    virtual void DSTDiffChanged(TRDBChangeSource, TkelDSTPeriod*, int64_t /*Diff*/) {}
    virtual void Saved(TRDBChangeSource) {}                                        // before the write

protected:
    ~IRDBView() = default;
};

class TRDBModel {
public:
    // Uses Database when given (the model owns it from then on), otherwise
    // reads a TRDBEx from FileName with GLog (an empty name gives an empty
    // database). Owner is the document whose Modified flag the model keeps.
    // The current region is the first region and the current zone the first
    // zone, when there are any.
    TRDBModel(const std::string& FileName, TDocumentController* Owner, TRDBEx* Database = nullptr);
    ~TRDBModel();
    TRDBModel(const TRDBModel&) = delete;
    TRDBModel& operator=(const TRDBModel&) = delete;

    TRDBEx* Database() const { return FDatabase; }
    TkelNameOrderedSet* Regions() const;
    TkelNameOrderedSet* TimeZones() const;
    // The region (zone) of the database equal to Region (Zone) by name, or nil.
    bool HasRegion(TkelRegion* Region) const { return GetRegion(Region) != nullptr; }
    TkelRegion* GetRegion(TkelRegion* Region) const;
    bool HasTimeZone(TkelTimeZone* Zone) const { return GetTimeZone(Zone) != nullptr; }
    TkelTimeZone* GetTimeZone(TkelTimeZone* Zone) const;
    // By name; nil when none.
    TkelRegion* RegionByName(const std::string& Name) const;
    TkelTimeZone* TimeZoneByName(const std::string& Name) const;

    TkelRegion* CurrentRegion() const { return FCurrentRegion; }
    TkelTimeZone* CurrentTimeZone() const { return FCurrentTimeZone; }
    const std::string& LastDateSeparator() const { return FLastDateSeparator; }
    const std::string& LastTimeSeparator() const { return FLastTimeSeparator; }

    // Views are told in the order they were added; they are not owned.
    void AddView(IRDBView* View);
    void RemoveView(IRDBView* View);
    void ClearViews() { FViews.clear(); }

    // Tells the views, writes the database to FileName and clears Modified.
    void Save(TRDBChangeSource Source, const std::string& FileName);

    // Regions. The current-region selections are not modifications.
    void AddRegion(TRDBChangeSource Source, TkelRegion* Region);
    void RemoveRegion(TRDBChangeSource Source, TkelRegion* Region);
    // Old leaves, New comes in; when Old was current, New becomes current.
    void ReplaceRegion(TkelRegion* Old, TkelRegion* New);
    void SetCurrentRegion(TRDBChangeSource Source, TkelRegion* Region);

    // The settings of the current region (nothing happens without one).
    void SetShortDateFormat(TRDBChangeSource Source, const std::string& Text);
    void SetLongDateFormat(TRDBChangeSource Source, const std::string& Text);
    void SetShortTimeFormat(TRDBChangeSource Source, const std::string& Text);
    void SetLongTimeFormat(TRDBChangeSource Source, const std::string& Text);
    void SetCurrencySymbol(TRDBChangeSource Source, const std::string& Text);
    void SetDigitGroupingSymbol(TRDBChangeSource Source, const std::string& Text);
    void SetDecimalSymbol(TRDBChangeSource Source, const std::string& Text);
    // The separators also replace the last separator in the region's two
    // date (time) patterns, source rcsModel, when both are non-empty; an
    // emptied separator keeps the last one for the next replacement.
    void SetDateSeparator(TRDBChangeSource Source, const std::string& Text);
    void SetTimeSeparator(TRDBChangeSource Source, const std::string& Text);

    // The zones the current region offers, and its default zone.
    void AddSupportedTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone);
    // A removed default is cleared too (source rcsModel).
    void RemoveSupportedTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone);
    void SetDefaultTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone);

    // The database's zones.
    void AddTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone);
    // Removes Zone from every region that offers it first.
    void RemoveTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone);
    // New takes Old's place in the database and in every region.
    void ReplaceTimeZone(TkelTimeZone* Old, TkelTimeZone* New);
    void SetCurrentTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone);

    // The current zone (nothing happens without one). A new GMT difference
    // moves every period so that its local start and end stay.
    void SetGMTDiff(TRDBChangeSource Source, int64_t Diff);
    void AddDSTPeriod(TRDBChangeSource Source, TkelDSTPeriod* Period);
    void RemoveDSTPeriod(TRDBChangeSource Source, TkelDSTPeriod* Period);
    void SetDSTLowerBound(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Repr);
    void SetDSTUpperBound(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Repr);
    // A new difference moves the upper bound so that the local end stays.
    void SetDSTDiff(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Diff);

private:
    template <class... P, class... A>
    void Notify(void (IRDBView::*Notification)(TRDBChangeSource, P...), TRDBChangeSource Source, A&&... Args);
    void MarkModified();
    void SetRegionText(std::string TkelRegion::*Field, void (IRDBView::*Notification)(TRDBChangeSource, const std::string&),
                       TRDBChangeSource Source, const std::string& Text);
    void SetSeparator(std::string TkelRegion::*Separator, std::string& Last,
                      void (IRDBView::*Notification)(TRDBChangeSource, const std::string&),
                      std::string TkelRegion::*ShortFormat, std::string TkelRegion::*LongFormat,
                      void (TRDBModel::*SetShort)(TRDBChangeSource, const std::string&),
                      void (TRDBModel::*SetLong)(TRDBChangeSource, const std::string&), TRDBChangeSource Source,
                      const std::string& Text);
    // Stores a new bound, keeping the zone's ordered period set in order.
    void StoreBound(TkelDSTPeriod* Period, int64_t Repr, bool Lower);
    bool OwnsPeriod(TkelDSTPeriod* Period) const;

    TRDBEx* FDatabase;
    std::vector<IRDBView*> FViews;
    TDocumentController* FOwner;
    TkelTimeZone* FCurrentTimeZone = nullptr;
    TkelRegion* FCurrentRegion = nullptr;
    std::string FLastDateSeparator;
    std::string FLastTimeSeparator;
};

// Every occurrence of From in Text replaced by To (case-sensitive).
std::string ReplaceAll(const std::string& Text, const std::string& From, const std::string& To);

// The region commands of the document window, after their dialogs: a new
// region of the two codes with empty settings, added to the database; and
// the removal of Chosen, where a removed current region makes the first
// remaining region current (none when none is left).
void AddNewRegion(TRDBModel& Model, const std::string& Language, const std::string& Country);
void RemoveRegions(TRDBModel& Model, const std::vector<TkelRegion*>& Chosen);
// The removal of zones by the time-zone frame's remove command; a removed
// current zone makes the first remaining zone current.
void RemoveTimeZones(TRDBModel& Model, const std::vector<TkelTimeZone*>& Chosen);

// The merge of imported regions into a document, with the user's answers.
// Ask is the question about an existing region (100202) or zone (100207),
// with its name; it answers a button of the message catalogue.
struct TRegionImport {
    std::function<TkelButton(int32_t Code, const std::string& Name)> Ask;
};
// Adds Regions (of another database) to the model: an existing region is
// made current and asked about (Yes, Yes to all, No, No to all, Cancel);
// then the zones the imported regions offer, asked about the same way when
// the database has one of that name. Cancel or closing the question ends
// the import, keeping what was imported so far. Zones the imported regions
// need and the database lacks are always added, and a kept existing zone
// takes the imported one's place in the imported regions, so that the
// database never refers to a zone it does not hold. The document receives
// copies of the regions and their zones: Regions stay their database's.
void ImportRegions(TRDBModel& Model, const std::vector<TkelRegion*>& Regions, const TRegionImport& Import);
