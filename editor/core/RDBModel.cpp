/*
 * Keeps the editor's document model of a region database. TRDBEx copies the file to a backup
 * before saving. TRDBModel changes regions, time zones and daylight-saving periods, marks the
 * owning document modified and tells every registered view, passing the change source along. A
 * current region and a current zone select what the per-field setters work on, and with none set
 * those setters do nothing. Free functions on top add and remove chosen regions and zones, and
 * import regions from another database as copies, asking the user on each name clash.
 */
#include "RDBModel.h"

#include "ClassBuilder.h"
#include "EdDocument.h"
#include "EdFileNames.h"
#include "EdGlobals.h"
#include "SysUtils.h"
#include "kelCustomDateTime.h"
#include "kelRegion.h"
#include "kelSets.h"

#include <algorithm>
#include <filesystem>
#include <set>

RTL_IMPLEMENT_CLASS(TRDBEx, TkelRegionDB)

void TRDBEx::Save(const std::string& FileName)
{
    // An empty FileName saves to the database's own file. An existing target is first copied to
    // the same name with ".bak", overwriting an older backup. If that copy fails, an exception is
    // thrown and nothing is saved.
    const std::string target = FileName.empty() ? this->FileName() : FileName;
    if (ed::FileExists(target)) {
        const std::string backup = ed::ChangeFileExt(target, ".bak");
        std::error_code error;
        std::filesystem::copy_file(target, backup, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            throw EkelI18nDBError(rtl::Format("Cannot make the backup %s of region database %s: %s.",
                                              {backup, target, error.message()}));
    }
    TkelRegionDB::Save(target);
}

// Every non-overlapping occurrence of From, found from left to right in Text, becomes To. An empty
// From would match everywhere, so the text is returned unchanged. Example: ReplaceAll("dd.MM.yy",
// ".", "/") gives "dd/MM/yy".
std::string ReplaceAll(const std::string& Text, const std::string& From, const std::string& To)
{
    if (From.empty())
        return Text;
    std::string result;
    size_t start = 0;
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, start)) {
        result.append(Text, start, at - start).append(To);
        // The search resumes in Text after the match, never in the inserted To. Example: "aaa"
        // with From "aa" and To "b" gives one replacement, "ba".
        start = at + From.size();
    }
    return result.append(Text, start);
}

namespace {

// Items compare through the item interface's IsEqual, not by pointer; a null on either side never
// counts as the same.
bool SameItem(rtl::TObject* A, rtl::TObject* B)
{
    return A && B && TObjectToIkelItem(A)->IsEqual(B);
}

}  // namespace

// A database passed in is used as it is; otherwise one is opened from FileName with GLog. Either
// way the model adds its own reference, which the destructor releases.
TRDBModel::TRDBModel(const std::string& FileName, TDocumentController* Owner, TRDBEx* Database)
    : FDatabase(Database ? Database : rtl::New<TRDBEx>(FileName, GLog)), FOwner(Owner)
{
    TObjectItemAddRef(FDatabase);
    // The first region and the first zone become current. The remembered separators start from the
    // current region's, when there is one.
    FCurrentRegion = rtl::As<TkelRegion>(Regions()->GetElement(0));
    if (FCurrentRegion) {
        FLastDateSeparator = FCurrentRegion->DateSeparator;
        FLastTimeSeparator = FCurrentRegion->TimeSeparator;
    }
    FCurrentTimeZone = rtl::As<TkelTimeZone>(TimeZones()->GetElement(0));
}

TRDBModel::~TRDBModel()
{
    // The views are forgotten without being told, and then the model gives up its reference to the
    // database.
    FViews.clear();
    TObjectItemRelease(FDatabase);
}

TkelNameOrderedSet* TRDBModel::Regions() const
{
    return FDatabase->Regions();
}

TkelNameOrderedSet* TRDBModel::TimeZones() const
{
    return FDatabase->TimeZones();
}

TkelRegion* TRDBModel::GetRegion(TkelRegion* Region) const
{
    return Region ? rtl::As<TkelRegion>(Regions()->Element(Region)) : nullptr;
}

TkelTimeZone* TRDBModel::GetTimeZone(TkelTimeZone* Zone) const
{
    return Zone ? rtl::As<TkelTimeZone>(TimeZones()->Element(Zone)) : nullptr;
}

TkelRegion* TRDBModel::RegionByName(const std::string& Name) const
{
    return rtl::As<TkelRegion>(Regions()->GetByName(Name));
}

TkelTimeZone* TRDBModel::TimeZoneByName(const std::string& Name) const
{
    return rtl::As<TkelTimeZone>(TimeZones()->GetByName(Name));
}

void TRDBModel::AddView(IRDBView* View)
{
    FViews.push_back(View);
}

void TRDBModel::RemoveView(IRDBView* View)
{
    std::erase(FViews, View);
}

// P is deduced from the notification's parameters and A from the call, so the arguments only need
// to convert. A view that registers during a round is first told on the next one.
template <class... P, class... A>
void TRDBModel::Notify(void (IRDBView::*Notification)(TRDBChangeSource, P...), TRDBChangeSource Source, A&&... Args)
{
    // A view may register or leave while it is told: tell those registered now.
    const std::vector<IRDBView*> views = FViews;
    for (IRDBView* view : views)
        (view->*Notification)(Source, Args...);
}

// Without an owning controller, changes still happen, but nothing records that the document was
// modified.
void TRDBModel::MarkModified()
{
    if (FOwner)
        FOwner->Modified = true;
}

// Views are told before the database writes, so anything they store into it on that notice is
// saved too. The modified flag clears only when Save did not throw.
void TRDBModel::Save(TRDBChangeSource Source, const std::string& FileName)
{
    Notify(&IRDBView::Saved, Source);
    FDatabase->Save(FileName);
    if (FOwner)
        FOwner->Modified = false;
}

// ---------------------------------------------------------------- regions

void TRDBModel::AddRegion(TRDBChangeSource Source, TkelRegion* Region)
{
    if (!Regions()->Add(Region))
        return;  // a region of that name is present
    // Only a region the set accepted marks the document modified and reaches the views.
    MarkModified();
    Notify(&IRDBView::RegionAdded, Source, Region);
}

void TRDBModel::RemoveRegion(TRDBChangeSource Source, TkelRegion* Region)
{
    // The region removed is the stored one equal to Region, which can be a different object from
    // the argument.
    TkelRegion* stored = GetRegion(Region);
    if (!stored)
        return;
    // The reference keeps the region alive through the notice and the removal; views hear of it
    // while it is still in the set.
    const TObjectItemRef hold(stored);
    Notify(&IRDBView::RegionRemoved, Source, stored);
    Regions()->Remove(stored);
    MarkModified();
    // The caller chooses the next current region; nothing refers to this one.
    if (FCurrentRegion == stored)
        FCurrentRegion = nullptr;
}

// Swaps the stored region equal to Old for New without telling views of a removal or an addition.
// Only when the replaced region was current does a current-region change go out, now naming New.
// With nothing stored, New is simply added.
void TRDBModel::ReplaceRegion(TkelRegion* Old, TkelRegion* New)
{
    TkelRegion* stored = GetRegion(Old);
    const TObjectItemRef holdNew(New);
    bool wasCurrent = false;
    if (stored) {
        const TObjectItemRef hold(stored);
        wasCurrent = stored == FCurrentRegion;
        Regions()->Remove(stored);
        if (wasCurrent)
            FCurrentRegion = nullptr;
    }
    Regions()->Add(New);
    MarkModified();
    if (wasCurrent)
        SetCurrentRegion(rcsModel, New);
}

// The remembered separators follow the new current region, so a later separator edit replaces that
// region's text in its patterns. A null region leaves them empty, which turns the replacement off.
void TRDBModel::SetCurrentRegion(TRDBChangeSource Source, TkelRegion* Region)
{
    FCurrentRegion = Region;
    FLastDateSeparator = Region ? Region->DateSeparator : "";
    FLastTimeSeparator = Region ? Region->TimeSeparator : "";
    Notify(&IRDBView::CurrentRegionChanged, Source, Region);
}

// Shared by every text setter: Field is the region member and Notification is the matching view
// method. Without a current region nothing changes and no view is told.
void TRDBModel::SetRegionText(std::string TkelRegion::*Field,
                              void (IRDBView::*Notification)(TRDBChangeSource, const std::string&),
                              TRDBChangeSource Source, const std::string& Text)
{
    if (!FCurrentRegion)
        return;
    FCurrentRegion->*Field = Text;
    MarkModified();
    Notify(Notification, Source, Text);
}

void TRDBModel::SetShortDateFormat(TRDBChangeSource Source, const std::string& Text)
{
    SetRegionText(&TkelRegion::ShortDateFormat, &IRDBView::ShortDateFormatChanged, Source, Text);
}

void TRDBModel::SetLongDateFormat(TRDBChangeSource Source, const std::string& Text)
{
    SetRegionText(&TkelRegion::LongDateFormat, &IRDBView::LongDateFormatChanged, Source, Text);
}

void TRDBModel::SetShortTimeFormat(TRDBChangeSource Source, const std::string& Text)
{
    SetRegionText(&TkelRegion::ShortTimeFormat, &IRDBView::ShortTimeFormatChanged, Source, Text);
}

void TRDBModel::SetLongTimeFormat(TRDBChangeSource Source, const std::string& Text)
{
    SetRegionText(&TkelRegion::LongTimeFormat, &IRDBView::LongTimeFormatChanged, Source, Text);
}

void TRDBModel::SetCurrencySymbol(TRDBChangeSource Source, const std::string& Text)
{
    SetRegionText(&TkelRegion::CurrencySymbol, &IRDBView::CurrencySymbolChanged, Source, Text);
}

void TRDBModel::SetDigitGroupingSymbol(TRDBChangeSource Source, const std::string& Text)
{
    SetRegionText(&TkelRegion::DigitGroupingSymbol, &IRDBView::DigitGroupingSymbolChanged, Source, Text);
}

void TRDBModel::SetDecimalSymbol(TRDBChangeSource Source, const std::string& Text)
{
    SetRegionText(&TkelRegion::DecimalSymbol, &IRDBView::DecimalSymbolChanged, Source, Text);
}

// Besides the field itself, this rewrites the current region's short and long patterns through
// their own setters, replacing each occurrence of the last non-empty separator with the new one.
// Example: last "." and new "/" turn "dd.MM.yyyy" into "dd/MM/yyyy". An empty new separator
// changes only the field and keeps Last, so a later non-empty one still replaces the old text.
void TRDBModel::SetSeparator(std::string TkelRegion::*Separator, std::string& Last,
                             void (IRDBView::*Notification)(TRDBChangeSource, const std::string&),
                             std::string TkelRegion::*ShortFormat, std::string TkelRegion::*LongFormat,
                             void (TRDBModel::*SetShort)(TRDBChangeSource, const std::string&),
                             void (TRDBModel::*SetLong)(TRDBChangeSource, const std::string&),
                             TRDBChangeSource Source, const std::string& Text)
{
    if (!FCurrentRegion)
        return;
    SetRegionText(Separator, Notification, Source, Text);
    if (!Last.empty() && !Text.empty()) {
        TkelRegion* region = FCurrentRegion;
        (this->*SetShort)(rcsModel, ReplaceAll(region->*ShortFormat, Last, Text));
        (this->*SetLong)(rcsModel, ReplaceAll(region->*LongFormat, Last, Text));
    }
    if (!Text.empty())
        Last = Text;
}

void TRDBModel::SetDateSeparator(TRDBChangeSource Source, const std::string& Text)
{
    SetSeparator(&TkelRegion::DateSeparator, FLastDateSeparator, &IRDBView::DateSeparatorChanged,
                 &TkelRegion::ShortDateFormat, &TkelRegion::LongDateFormat, &TRDBModel::SetShortDateFormat,
                 &TRDBModel::SetLongDateFormat, Source, Text);
}

void TRDBModel::SetTimeSeparator(TRDBChangeSource Source, const std::string& Text)
{
    SetSeparator(&TkelRegion::TimeSeparator, FLastTimeSeparator, &IRDBView::TimeSeparatorChanged,
                 &TkelRegion::ShortTimeFormat, &TkelRegion::LongTimeFormat, &TRDBModel::SetShortTimeFormat,
                 &TRDBModel::SetLongTimeFormat, Source, Text);
}

// ---------------------------------------------------------------- offered zones

void TRDBModel::AddSupportedTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    // Offers Zone in the current region. Nothing changes and no view is told when the zone is
    // null, when there is no current region, or when the region's set does not add the zone.
    if (!FCurrentRegion || !Zone || !FCurrentRegion->TimeZones()->Add(Zone))
        return;
    MarkModified();
    Notify(&IRDBView::SupportedTimeZoneAdded, Source, Zone);
}

void TRDBModel::RemoveSupportedTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    if (!FCurrentRegion || !Zone)
        return;
    // The element removed is the region's own one equal to Zone, not necessarily the argument
    // object.
    auto* offered = rtl::As<TkelTimeZone>(FCurrentRegion->TimeZones()->Element(Zone));
    if (!offered)
        return;
    const TObjectItemRef hold(offered);
    FCurrentRegion->TimeZones()->Remove(offered);
    MarkModified();
    Notify(&IRDBView::SupportedTimeZoneRemoved, Source, offered);
    // When the removed zone was the region's default, the default is cleared as well, reported
    // with rcsModel as the source.
    if (SameItem(FCurrentRegion->TimeZone(), offered))
        SetDefaultTimeZone(rcsModel, nullptr);
}

void TRDBModel::SetDefaultTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    if (!FCurrentRegion)
        return;
    FCurrentRegion->SetTimeZone(Zone);
    MarkModified();
    Notify(&IRDBView::DefaultTimeZoneChanged, Source, Zone);
}

// ---------------------------------------------------------------- database zones

void TRDBModel::AddTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    if (!Zone || !TimeZones()->Add(Zone))
        return;  // a zone of that name is present
    MarkModified();
    Notify(&IRDBView::TimeZoneAdded, Source, Zone);
}

// Before the zone leaves the database, every region that offers it stops offering it. The current
// region does so through RemoveSupportedTimeZone, so views hear of it. Other regions change
// directly and drop their default when it was this zone.
void TRDBModel::RemoveTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    TkelTimeZone* stored = GetTimeZone(Zone);
    if (!stored)
        return;
    const TObjectItemRef hold(stored);
    for (int32_t i = 0; i < Regions()->GetSize(); ++i) {
        auto* region = rtl::As<TkelRegion>(Regions()->GetElement(i));
        if (!region->TimeZones()->IsElement(stored))
            continue;
        if (region == FCurrentRegion) {
            RemoveSupportedTimeZone(rcsModel, stored);
        } else {
            if (SameItem(region->TimeZone(), stored))
                region->SetTimeZone(nullptr);
            region->TimeZones()->Remove(stored);
        }
    }
    // Views hear of the removal while the zone is still in the database's set.
    Notify(&IRDBView::TimeZoneRemoved, Source, stored);
    TimeZones()->Remove(stored);
    MarkModified();
    // The caller chooses the next current zone; nothing refers to this one.
    if (FCurrentTimeZone == stored)
        FCurrentTimeZone = nullptr;
}

// Every region offering a zone equal to Old offers New in its place, and takes New as its default
// when Old was the default. Then the database's own set swaps them. Views hear only of a
// current-region refresh and of a current-zone change, each in the one case that calls for it.
void TRDBModel::ReplaceTimeZone(TkelTimeZone* Old, TkelTimeZone* New)
{
    const TObjectItemRef holdNew(New);
    TkelTimeZone* stored = GetTimeZone(Old);
    // Old's stored counterpart, or Old itself when none is stored, is held so it outlives its
    // removal from the regions and the database.
    const TObjectItemRef holdOld(stored ? stored : Old);
    for (int32_t i = 0; i < Regions()->GetSize(); ++i) {
        auto* region = rtl::As<TkelRegion>(Regions()->GetElement(i));
        auto* offered = rtl::As<TkelTimeZone>(region->TimeZones()->Element(Old));
        if (!offered)
            continue;
        const TObjectItemRef holdOffered(offered);
        if (SameItem(region->TimeZone(), Old))
            region->SetTimeZone(New);
        region->TimeZones()->Remove(offered);
        region->TimeZones()->Add(New);
    }
    // Re-setting the current region tells the views to reload it and resets the remembered
    // separators to its current ones.
    if (FCurrentRegion && SameItem(FCurrentRegion->TimeZone(), New))
        SetCurrentRegion(rcsModel, FCurrentRegion);
    // The current zone moves to New only when it equalled Old, through SetCurrentTimeZone below.
    const bool wasCurrent = FCurrentTimeZone && SameItem(FCurrentTimeZone, Old);
    if (stored)
        TimeZones()->Remove(stored);
    TimeZones()->Add(New);
    MarkModified();
    if (wasCurrent)
        SetCurrentTimeZone(rcsModel, New);
}

void TRDBModel::SetCurrentTimeZone(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    FCurrentTimeZone = Zone;
    Notify(&IRDBView::CurrentTimeZoneChanged, Source, Zone);
}

// ---------------------------------------------------------------- the current zone

void TRDBModel::SetGMTDiff(TRDBChangeSource Source, int64_t Diff)
{
    if (!FCurrentTimeZone)
        return;
    // Each DST bound's stored value changes by the old difference minus the new one. Example:
    // going from a difference of 60 to 120 moves every bound by 60 - 120 = -60. The bounds change
    // in place and the periods stay in their set.
    const int64_t old = FCurrentTimeZone->GetGMTDiff();
    FCurrentTimeZone->SetGMTDiff(Diff);
    MarkModified();
    Notify(&IRDBView::GMTDiffChanged, Source, Diff);
    // Every period moves by the same amount, so their order stays.
    TkelDSTPeriodSet* periods = FCurrentTimeZone->GetDSTChanges();
    for (int32_t i = 0; periods && i < periods->GetSize(); ++i) {
        auto* period = rtl::As<TkelDSTPeriod>(periods->GetElement(i));
        for (TkelDSTDateTime* bound : {period->GetLowerBound(), period->GetUpperBound()})
            if (bound)
                bound->SetDateTimeRepr(bound->GetDateTimeRepr() + old - Diff);
    }
}

// True only when Period is the very object held in the current zone's DST set. The elements are
// compared by pointer, not by IsEqual, so a copy with equal bounds is refused.
bool TRDBModel::OwnsPeriod(TkelDSTPeriod* Period) const
{
    if (!FCurrentTimeZone || !Period || !FCurrentTimeZone->GetDSTChanges())
        return false;
    const TItemArray periods = [&] {
        TItemArray all;
        TkelDSTPeriodSet* set = FCurrentTimeZone->GetDSTChanges();
        for (int32_t i = 0; i < set->GetSize(); ++i)
            all.push_back(set->GetElement(i));
        return all;
    }();
    return std::find(periods.begin(), periods.end(), Period) != periods.end();
}

void TRDBModel::AddDSTPeriod(TRDBChangeSource Source, TkelDSTPeriod* Period)
{
    // The set's Add decides: a refused period leaves the document unmodified and the views untold.
    if (!FCurrentTimeZone || !Period || !FCurrentTimeZone->GetDSTChanges()->Add(Period))
        return;
    MarkModified();
    Notify(&IRDBView::DSTPeriodAdded, Source, Period);
}

void TRDBModel::RemoveDSTPeriod(TRDBChangeSource Source, TkelDSTPeriod* Period)
{
    if (!OwnsPeriod(Period))
        return;
    // The reference keeps the period alive past its removal, and views are told while it is still
    // in the set.
    const TObjectItemRef hold(Period);
    Notify(&IRDBView::DSTPeriodRemoved, Source, Period);
    FCurrentTimeZone->GetDSTChanges()->Remove(Period);
    MarkModified();
}

// The period leaves its ordered set while its bound changes and comes back
// at its new place. Should an equal period be there already (the frame
// refuses overlaps, so only a careless caller gets here), the old bound
// comes back instead: nothing is lost.
void TRDBModel::StoreBound(TkelDSTPeriod* Period, int64_t Repr, bool Lower)
{
    TkelDSTDateTime* bound = Lower ? Period->GetLowerBound() : Period->GetUpperBound();
    // A missing bound is created and set on the period first, so Repr always has a bound to go
    // into.
    if (!bound) {
        bound = new TkelDSTDateTime();
        if (Lower)
            Period->SetLowerBound(bound);
        else
            Period->SetUpperBound(bound);
    }
    TkelDSTPeriodSet* periods = FCurrentTimeZone->GetDSTChanges();
    const TObjectItemRef hold(Period);
    // held records whether the period was in the set; one that was not is only changed in place
    // and never added.
    const bool held = periods->Remove(Period);
    const int64_t old = bound->GetDateTimeRepr();
    bound->SetDateTimeRepr(Repr);
    if (held && !periods->Add(Period)) {
        bound->SetDateTimeRepr(old);
        periods->Add(Period);
    }
    // Nothing is told to views here; both callers notify before they store.
    MarkModified();
}

void TRDBModel::SetDSTLowerBound(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Repr)
{
    if (!OwnsPeriod(Period))
        return;
    // Views hear the new bound before StoreBound stores it and moves the period.
    Notify(&IRDBView::DSTLowerBoundChanged, Source, Period, Repr);
    StoreBound(Period, Repr, true);
}

void TRDBModel::SetDSTUpperBound(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Repr)
{
    if (!OwnsPeriod(Period))
        return;
    Notify(&IRDBView::DSTUpperBoundChanged, Source, Period, Repr);
    StoreBound(Period, Repr, false);
}

// The upper bound shifts by the old difference minus the new one, as SetGMTDiff shifts every
// bound. Going through SetDSTUpperBound means views hear of it and the period is re-placed in its
// set. Example: a change of difference from 60 to 0 moves the upper bound by +60. The lower bound
// stays.
void TRDBModel::SetDSTDiff(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Diff)
{
    if (!OwnsPeriod(Period))
        return;
    const int64_t old = Period->GetDSTDiff();
    Notify(&IRDBView::DSTDiffChanged, Source, Period, Diff);
    Period->SetDSTDiff(Diff);
    MarkModified();
    if (TkelDSTDateTime* upper = Period->GetUpperBound())
        SetDSTUpperBound(Source, Period, upper->GetDateTimeRepr() + old - Diff);
}

// ---------------------------------------------------------------- commands

void AddNewRegion(TRDBModel& Model, const std::string& Language, const std::string& Country)
{
    // A new region starts with all nine listed patterns and symbols cleared, whatever its
    // constructor put there. The hold keeps the region alive across AddRegion, which ignores it
    // when a region of that name is present.
    auto* region = rtl::New<TkelRegion>(Language, Country);
    for (std::string TkelRegion::*setting :
         {&TkelRegion::ShortDateFormat, &TkelRegion::LongDateFormat, &TkelRegion::ShortTimeFormat,
          &TkelRegion::LongTimeFormat, &TkelRegion::CurrencySymbol, &TkelRegion::DateSeparator,
          &TkelRegion::DecimalSymbol, &TkelRegion::DigitGroupingSymbol, &TkelRegion::TimeSeparator})
        (region->*setting).clear();
    const TObjectItemRef hold(region);
    Model.AddRegion(rcsDocument, region);
}

// Removes each chosen region. If any of them equalled the current region, the first remaining
// region becomes current afterwards, reported as the document's change.
void RemoveRegions(TRDBModel& Model, const std::vector<TkelRegion*>& Chosen)
{
    bool current = false;
    for (TkelRegion* region : Chosen) {
        current = current || (Model.CurrentRegion() && SameItem(Model.CurrentRegion(), region));
        Model.RemoveRegion(rcsDocument, region);
    }
    if (current)
        Model.SetCurrentRegion(rcsDocument, rtl::As<TkelRegion>(Model.Regions()->GetElement(0)));
}

// Same as RemoveRegions for zones, except that the removals carry rcsRemoveTimeZone and only the
// new current zone carries rcsDocument.
void RemoveTimeZones(TRDBModel& Model, const std::vector<TkelTimeZone*>& Chosen)
{
    bool current = false;
    for (TkelTimeZone* zone : Chosen) {
        current = current || (Model.CurrentTimeZone() && SameItem(Model.CurrentTimeZone(), zone));
        Model.RemoveTimeZone(rcsRemoveTimeZone, zone);
    }
    if (current)
        Model.SetCurrentTimeZone(rcsDocument, rtl::As<TkelTimeZone>(Model.TimeZones()->GetElement(0)));
}

// ---------------------------------------------------------------- import

namespace {

// A fresh zone with the same name and difference, holding a new period for each period of Zone
// with copies of its bounds; a missing bound stays missing.
TkelTimeZone* CopyZone(TkelTimeZone* Zone)
{
    auto* copy = new TkelTimeZone(Zone->GetName(), Zone->GetGMTDiff());
    TkelDSTPeriodSet* periods = Zone->GetDSTChanges();
    auto bound = [](TkelDSTDateTime* Bound) {
        return Bound ? new TkelDSTDateTime(Bound->GetDateTimeRepr()) : nullptr;
    };
    for (int32_t i = 0; periods && i < periods->GetSize(); ++i) {
        auto* period = rtl::As<TkelDSTPeriod>(periods->GetElement(i));
        copy->GetDSTChanges()->Add(
            new TkelDSTPeriod(bound(period->GetLowerBound()), bound(period->GetUpperBound()), period->GetDSTDiff()));
    }
    return copy;
}

// A copy of Region whose zones are copies too, one per name: Zones holds
// them (and gains those it lacked).
TkelRegion* CopyRegion(TkelRegion* Region, TkelNameOrderedSet* Zones)
{
    // Copies are looked up by name, so regions that offer the same zone share a single copy, and
    // the first copy made is the one kept.
    auto zoneCopy = [Zones](TkelTimeZone* Zone) -> TkelTimeZone* {
        if (!Zone)
            return nullptr;
        if (auto* copy = rtl::As<TkelTimeZone>(Zones->GetByName(Zone->GetName())))
            return copy;
        TkelTimeZone* copy = CopyZone(Zone);
        Zones->Add(copy);
        return copy;
    };
    auto* copy = rtl::New<TkelRegion>(Region->Language(), Region->Country());
    // The twelve listed text settings are copied member by member.
    for (std::string TkelRegion::*text :
         {&TkelRegion::DecimalSymbol, &TkelRegion::DigitGroupingSymbol, &TkelRegion::DateSeparator,
          &TkelRegion::TimeSeparator, &TkelRegion::CurrencySymbol, &TkelRegion::ShortDateFormat,
          &TkelRegion::LongDateFormat, &TkelRegion::ShortTimeFormat, &TkelRegion::LongTimeFormat,
          &TkelRegion::PeriodText1, &TkelRegion::PeriodText2, &TkelRegion::PeriodText3})
        copy->*text = Region->*text;
    for (int32_t i = 0; i < Region->TimeZones()->GetSize(); ++i)
        copy->TimeZones()->Add(zoneCopy(rtl::As<TkelTimeZone>(Region->TimeZones()->GetElement(i))));
    // The default also goes through zoneCopy, so it is the same object as the offered copy of that
    // name, or a new copy added to Zones.
    copy->SetTimeZone(zoneCopy(Region->TimeZone()));
    return copy;
}

}  // namespace

// Works in three passes. Regions are copied in, with a question on each name clash. Then every
// collected zone copy is added, or replaces the database's zone of that name when the user agrees.
// Finally the imported regions are pointed at the database's own zones wherever a copy was not
// taken.
void ImportRegions(TRDBModel& Model, const std::vector<TkelRegion*>& Regions, const TRegionImport& Import)
{
    // ends covers Cancel and closing the dialog; toAll makes an answer stick for the rest of its
    // pass.
    auto ends = [](TkelButton Answer) { return Answer == mbtnCancel || Answer == mbtnCloseDlg; };
    auto yes = [](TkelButton Answer) { return Answer == mbtnYes || Answer == mbtnYesToAll; };
    auto toAll = [](TkelButton Answer) { return Answer == mbtnNoToAll || Answer == mbtnYesToAll; };

    // The document takes copies: the regions and zones of the other database
    // stay that database's, however often they are imported and wherever.
    auto* zones = new TkelNameOrderedSet();
    const TObjectItemRef holdZones(zones);
    std::vector<TkelRegion*> imported;
    TkelButton answer = mbtnUnknown;
    for (TkelRegion* region : Regions) {
        if (ends(answer))
            break;
        TkelRegion* existing = Model.GetRegion(region);
        // A clash is shown by making the existing region current before asking. Once a Yes or No
        // to all has been given, no more questions are asked. After a Cancel, the loop stops
        // before the next region.
        if (existing && !toAll(answer)) {
            Model.SetCurrentRegion(rcsDocument, existing);
            answer = Import.Ask(100202, region->GetName());
        }
        // Any answer other than Yes or Yes to all leaves the existing region as it is.
        if (existing && !yes(answer))
            continue;
        TkelRegion* copy = CopyRegion(region, zones);
        const TObjectItemRef holdCopy(copy);
        if (existing)
            Model.ReplaceRegion(existing, copy);
        else
            Model.AddRegion(rcsDocument, copy);
        imported.push_back(copy);
    }

    TkelButton zoneAnswer = mbtnUnknown;
    for (int32_t i = 0; i < zones->GetSize(); ++i) {
        auto* zone = rtl::As<TkelTimeZone>(zones->GetElement(i));
        TkelTimeZone* existing = Model.GetTimeZone(zone);
        // A zone the database lacks is added even after a Cancel, because an imported region may
        // already refer to its copy.
        if (!existing) {
            Model.AddTimeZone(rcsDocument, zone);  // the imported regions need it
            continue;
        }
        // After a Cancel in either pass, no existing zone is replaced any more.
        if (ends(answer) || ends(zoneAnswer))
            continue;
        if (!toAll(zoneAnswer)) {
            Model.SetCurrentTimeZone(rcsDocument, existing);
            zoneAnswer = Import.Ask(100207, zone->GetName());
        }
        if (yes(zoneAnswer))
            Model.ReplaceTimeZone(existing, zone);
    }

    // A zone that was kept takes the copy's place in the imported regions,
    // so that they refer to the database's own zones.
    for (TkelRegion* region : imported) {
        for (int32_t i = region->TimeZones()->GetSize() - 1; i >= 0; --i) {
            auto* offered = rtl::As<TkelTimeZone>(region->TimeZones()->GetElement(i));
            TkelTimeZone* own = Model.GetTimeZone(offered);
            // own equals offered when the copy itself went into the database. Otherwise the
            // database kept its own zone, and the copy is swapped for it, including as the
            // region's default.
            if (!own || own == offered)
                continue;
            const TObjectItemRef hold(offered);
            const bool selected = region->TimeZone() == offered;
            region->TimeZones()->Remove(offered);
            region->TimeZones()->Add(own);
            if (selected)
                region->SetTimeZone(own);
        }
    }
}
