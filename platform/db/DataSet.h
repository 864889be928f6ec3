// The dataset core: an open dataset holds its records in memory and shows them
// through a view (the records that pass the filter, in the sort order), with a
// current record, the original platform's states (browse, edit, insert, ...),
// navigation, editing, searching, filtering, sorting and events.
//
// Descendants supply the records and write changes elsewhere:
//   InternalInitFieldDefs  describes the columns (FieldDefs) before the fields are
//                          made; a source that knows its columns replaces them;
//   InternalLoadRecords    fills the store (AddLoadedRecord) when the dataset opens;
//   InternalPost / InternalDelete  write a posted or deleted record through
//                          (a database query writes it back; raise to refuse);
//                          InternalPost may fill in what the database gave the
//                          new values (keys from triggers, defaults);
//   InternalClose          releases what the descendant holds.
// A forward-only source (IsUniDirectional) loads only its first record when it
// opens and gives the next one from FetchNext when the dataset moves on; the
// store then keeps only the current record. Such a dataset moves forward only
// (Next, MoveBy ahead, Last; First while still on the first record) and is not
// edited; anything else raises "Operation not allowed on a unidirectional dataset".
// A FetchNext that raises closes the dataset before the failure goes on.
// The memory dataset is this class with nothing added but the creation calls.
//
// Records hold one Variant per field in the field's canonical kind: texts and
// blobs String, integer types Integer, floats Float, BCD Currency, FMTBcd
// Decimal, Booleans Boolean, dates and times DateTime.
#pragma once

#include "DbCommon.h"
#include "Fields.h"

#include "Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class TDataSource;
class TDataSet;

namespace detail {
class FilterExpr;
}

enum class TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

enum class TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
};

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

// Identifies a record for GotoBookmark; 0 is no record.
using TBookmark = uint64_t;

using TRecordBuffer = std::vector<Variant>;

class TDataSet : public rtl::TComponent {
    RTL_DECLARE_CLASS(TDataSet)
public:
    explicit TDataSet(rtl::TComponent* AOwner = nullptr);
    ~TDataSet() override;
    void BeforeDestruction() override;

    // ---- opening and state
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    // A field of the current record was changed since Edit/Insert/Append.
    bool Modified() const { return FModified; }
    // Raises EDatabaseError "Cannot perform this operation on a closed dataset".
    void CheckActive() const;
    void CheckInactive() const;

    // ---- structure
    TFieldDefs* FieldDefs() const { return FFieldDefs; }
    TFields* Fields() const { return FFields; }
    int32_t FieldCount() const { return FFields->Count(); }
    TField* FindField(const std::string& FieldName) const { return FFields->FindField(FieldName); }
    TField* FieldByName(const std::string& FieldName) const;
    // The fields were made from the definitions when the dataset opened (and go
    // when it closes), rather than declared beforehand.
    bool DefaultFields() const { return FDefaultFields; }
    Variant FieldValues(const std::string& FieldName) const { return FieldByName(FieldName)->AsVariant(); }
    void SetFieldValues(const std::string& FieldName, const Variant& Value)
    {
        FieldByName(FieldName)->SetAsVariant(Value);
    }
    // Fills FieldDefs from the source without opening.
    void InitFieldDefs();

    // ---- navigation over the view
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves up to Distance records (negative: backwards); answers how far it moved.
    int32_t MoveBy(int32_t Distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    // 1-based position of the current record in the view; 0 when there is none.
    int32_t RecNo() const;
    void SetRecNo(int32_t Value);
    // Records in the view (the filter applied).
    int32_t RecordCount() const;
    bool IsEmpty() const;

    // ---- editing
    bool CanModify() const { return Active() && !IsReadOnly() && !IsUniDirectional(); }
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit when something changed, else cancels it.
    void CheckBrowseMode();
    // Appends a record with these values in field order and posts it.
    void AppendRecord(const std::vector<Variant>& Values);
    void InsertRecord(const std::vector<Variant>& Values);
    // Computes the calculated fields of the active record (OnCalcFields).
    void CalculateFields();

    // ---- searching
    // KeyFields: field names separated by ";"; KeyValues: one per field.
    bool Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues, TLocateOptions Options = 0);
    bool Locate(const std::string& KeyFields, const Variant& KeyValue, TLocateOptions Options = 0)
    {
        return Locate(KeyFields, std::vector<Variant>{KeyValue}, Options);
    }
    // The values of ResultFields (one field: its value; several: not supported,
    // the first is given) of the first record matching; null when none. The
    // current record does not move.
    Variant Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                   const std::string& ResultField);

    // ---- filtering and order
    const std::string& Filter() const { return FFilterText; }
    void SetFilter(const std::string& Value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions Value);
    // Re-applies the filter after the OnFilterRecord handler changed its mind.
    void Refilter();
    // Sort order: field names separated by ";", each optionally followed by
    // " ASC", " DESC" or " CIS" (case-insensitive); empty keeps the load order.
    const std::string& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const std::string& Value);

    // ---- reading other records of the view (grids)
    // The text of Field (its DisplayText with Display, else its Text) and its
    // value in the record at ViewIndex (0-based, in the view), without moving
    // the current record; the current record while it is edited gives its
    // edited values. An index outside the view gives an empty text and null.
    std::string ViewFieldText(int32_t ViewIndex, const TField* Field, bool Display) const;
    Variant ViewFieldValue(int32_t ViewIndex, const TField* Field) const;
    // The bookmark of the record at ViewIndex; 0 outside the view.
    TBookmark ViewBookmark(int32_t ViewIndex) const;
    // The place in the view of the record Bookmark names; -1 when it is not there.
    int32_t ViewIndexOfBookmark(TBookmark Bookmark) const { return ViewIndexOf(Bookmark); }

    // ---- bookmarks
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark Bookmark) const;
    // Raises EDatabaseError "Record not found" for a bookmark that is not in the view.
    void GotoBookmark(TBookmark Bookmark);
    void FreeBookmark(TBookmark) {}

    // ---- data-aware links
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    // Re-reads the records (a database query runs again) and keeps the position
    // when the record is still there.
    void Refresh();

    // ---- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

    // ---- used by fields and links
    const Variant& GetFieldData(const TField* Field) const;
    void SetFieldData(TField* Field, const Variant& Value);
    Variant GetOldFieldData(const TField* Field) const;
    void DataEvent(TDataEvent Event, TField* Field = nullptr);

protected:
    struct TRow {
        TBookmark Id = 0;
        TRecordBuffer Values;
    };

    // Descendant hooks (see the top of this file).
    // The AfterOpen, AfterInsert and BeforeClose events run through these, so
    // that a descendant can act there and keep the events for its users.
    virtual void DoAfterOpen() { Fire(AfterOpen); }
    virtual void DoAfterInsert() { Fire(AfterInsert); }
    virtual void DoBeforeClose() { Fire(BeforeClose); }
    virtual void InternalInitFieldDefs() {}
    virtual void InternalLoadRecords() {}
    virtual void InternalPost(const TRecordBuffer* /*OldValues*/, TRecordBuffer& /*NewValues*/) {}
    virtual void InternalDelete(const TRecordBuffer& /*Values*/) {}
    virtual void InternalClose() {}
    // Reloads the records for Refresh (a query fetches anew); the default keeps them.
    virtual void InternalRefresh() {}
    virtual bool IsReadOnly() const { return false; }
    virtual bool IsUniDirectional() const { return false; }
    // A forward-only source adds its next record to the store (AddLoadedRecord);
    // false when there is none.
    virtual bool FetchNext() { return false; }
    // Raises "Operation not allowed on a unidirectional dataset" for a forward-only dataset.
    void CheckBiDirectional() const;

    // Record store for descendants.
    void AddLoadedRecord(TRecordBuffer&& Values);
    void ClearRecords();
    int32_t StoredRecordCount() const { return static_cast<int32_t>(FRows.size()); }
    // The values of the stored record at Index (load order).
    const TRecordBuffer& StoredRecord(int32_t Index) const { return FRows[static_cast<size_t>(Index)]->Values; }
    // A record sized to the fields, all null.
    TRecordBuffer EmptyRecord() const { return TRecordBuffer(static_cast<size_t>(FFields->Count())); }
    // Rebuilds the view after records were added to the store of an open dataset
    // and moves to the first record.
    void Resync();
    // The current record's identity while a post or delete runs (its bookmark;
    // for a record being inserted, the bookmark it will get).
    TBookmark PostingBookmark() const;
    // Creates the default fields from FieldDefs (owned by the dataset).
    void CreateFields();
    void SetState(TDataSetState Value);

private:
    friend class TDataSource;
    friend class TField;
    friend class TFields;

    struct SortKey {
        TField* field;
        bool descending;
        bool caseInsensitive;
    };

    void DoOpen();
    // Moves a forward-only dataset to the next record that passes the filter,
    // dropping the records before it; false at the end (the current one stays).
    bool FetchForward();
    void DoClose();
    void BindFields();
    void RebuildView();
    void RebuildKeepingCurrent();
    void PlaceInView(TRow* Row, bool Inserted, bool Appended);
    bool Accepts(TRow* Row);
    bool MatchesKeys(const TRow* Row, const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                     TLocateOptions Options) const;
    std::vector<TField*> FieldList(const std::string& Names) const;
    void CompileFilter();
    void CompileSort();
    bool Less(const TRow* A, const TRow* B) const;
    void CalculateRecord(TRecordBuffer& Values);
    void MoveTo(int32_t ViewIndex);
    void CheckRequiredFields();
    void CheckCanModify() const;
    void DoBeforeScroll();
    void DoAfterScroll();

protected:
    void Fire(const TDataSetNotifyEvent& Event);

private:
    int32_t ViewIndexOf(TBookmark Id) const;
    // Runs ReadField with the fields reading the record at ViewIndex (in range).
    template <class Read>
    auto ReadViewRecord(int32_t ViewIndex, Read ReadField) const;
    TRecordBuffer& ActiveBuffer();
    const TRecordBuffer& ActiveBuffer() const;
    void AddDataSource(TDataSource* Source);
    void RemoveDataSource(TDataSource* Source);

    TFieldDefs* FFieldDefs;
    TFields* FFields;
    TDataSetState FState = TDataSetState::dsInactive;
    bool FDefaultFields = false;
    bool FModified = false;
    bool FBof = true;
    bool FEof = true;

    std::vector<std::unique_ptr<TRow>> FRows;
    std::vector<TRow*> FView;
    int32_t FCurrent = -1;  // index into FView
    TBookmark FNextId = 1;

    TRecordBuffer FEditBuffer;
    int32_t FInsertIndex = -1;  // inserting: place in FRows (-1: at the end)
    TRecordBuffer* FCalcBuffer = nullptr;
    TRow* FFilterRow = nullptr;
    // While set, the fields read this record (ViewFieldText, ViewFieldValue).
    mutable const TRow* FPeekRow = nullptr;
    TDataSetState FSavedState = TDataSetState::dsInactive;

    std::string FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions = 0;
    std::unique_ptr<detail::FilterExpr> FFilter;
    std::string FIndexFieldNames;
    std::vector<SortKey> FSort;

    int32_t FDisableCount = 0;
    bool FPendingChange = false;
    std::vector<TDataSource*> FDataSources;
};

// Connects data-aware objects (links) to a dataset.
class TDataLink;

class TDataSource : public rtl::TComponent {
    RTL_DECLARE_CLASS(TDataSource)
public:
    explicit TDataSource(rtl::TComponent* AOwner = nullptr);
    void BeforeDestruction() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TDataSetState State() const;

    std::function<void(TDataSource* Sender, TField* Field)> OnDataChange;
    TDataSetNotifyEvent OnStateChange;

    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent Event, TField* Field);
    void AddLink(TDataLink* Link);
    void RemoveLink(TDataLink* Link);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    std::vector<TDataLink*> FLinks;
};

// One data-aware client of a data source; descendants override the notifications.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    bool Active() const;

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled() {}
    virtual void RecordChanged(TField*) {}
    virtual void EditingChanged() {}
    // Post asks the links to write what their controls hold into the fields.
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEvent Event, TField* Field);

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
};

// The link of a detail dataset to its master: OnMasterChange runs when the
// master opens, moves to another record or changes, OnMasterDisable when it closes.
class TMasterDataLink : public TDataLink {
public:
    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override { Changed(); }
    void DataSetScrolled() override { Changed(); }

private:
    void Changed();
};

}  // namespace db
