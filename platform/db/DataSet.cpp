/*
 * Implements a dataset that owns every loaded record as a row, keeps a view of pointers to the
 * rows that pass the filter in sort order, and moves a cursor (FCurrent) over that view, together
 * with the data sources and links that pass its change notifications on. Opening runs the
 * Internal* hooks to get field definitions and rows, binds each field to a slot, then compiles the
 * filter and sort and builds the view. Field reads and writes go through ActiveBuffer, whose
 * choice of buffer follows FState, so edits land in a separate edit buffer until Post writes them
 * into the row and places it in the view again. Each notification goes from the dataset to its
 * sources and from each source to its links, and is held back as one pending change while controls
 * are disabled.
 */
#include "DataSet.h"

#include "ClassBuilder.h"
#include "DataFilter.h"
#include "SysUtils.h"

#include <algorithm>

namespace db {

RTL_IMPLEMENT_CLASS(TDataSet, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TDataSource, rtl::TComponent)

namespace {

// A single static null held for the whole run, so GetFieldData can return a reference even for a
// field that has no slot, without returning a temporary.
const Variant& NullValue()
{
    static const Variant null;
    return null;
}

// Edit and insert are the only states that read and write FEditBuffer instead of a stored row.
bool IsEditing(TDataSetState state)
{
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// Splits a semicolon list, trims each part and drops empty ones; for example " A ; ;B" gives {"A",
// "B"}.
std::vector<std::string> SplitNames(const std::string& names)
{
    std::vector<std::string> result;
    std::string part;
    // The ';' added at the end flushes the last part inside the loop, so no separate step after it
    // is needed.
    for (char c : names + ";") {
        if (c == ';') {
            std::string t = rtl::Trim(part);
            if (!t.empty())
                result.push_back(t);
            part.clear();
        } else {
            part += c;
        }
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FFieldDefs(rtl::New<TFieldDefs>()), FFields(rtl::New<TFields>(this))
{
}

// Fields still in the list lose their link to this dataset before the lists are destroyed, so none
// of them refers to a dataset that is going away.
TDataSet::~TDataSet()
{
    // Normally BeforeDestruction has freed the fields already.
    for (TField* field : FFields->FList)
        field->FDataSet = nullptr;
    rtl::Destroy(FFields);
    rtl::Destroy(FFieldDefs);
}

// The state is set straight to inactive and the hooks are called directly, bypassing SetActive, so
// neither the close events nor a state notification fire during destruction.
void TDataSet::BeforeDestruction()
{
    // Closing runs no events while the dataset is going away.
    if (Active()) {
        FState = TDataSetState::dsInactive;
        InternalClose();
        ClearRecords();
    }
    // Each SetDataSet(nullptr) removes the source from FDataSources through RemoveDataSource,
    // which shrinks the list and ends the loop; taking from the back never touches an invalidated
    // iterator.
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
    FFields->Clear();
    rtl::TComponent::BeforeDestruction();
}

// Raises EDatabaseError through DatabaseError, which does not return.
void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError("Cannot perform this operation on an open dataset", this);
}

// Fires an event only when a handler is assigned.
void TDataSet::Fire(const TDataSetNotifyEvent& Event)
{
    if (Event)
        Event(this);
}

// Setting the same state does nothing. Any real change clears FModified and sends exactly one
// deUpdateState.
void TDataSet::SetState(TDataSetState Value)
{
    if (FState == Value)
        return;
    FState = Value;
    FModified = false;
    DataEvent(TDataEvent::deUpdateState);
}

// Unlike FindField, a missing name raises instead of giving null.
TField* TDataSet::FieldByName(const std::string& FieldName) const
{
    TField* field = FFields->FindField(FieldName);
    if (!field)
        DatabaseError("Field '" + FieldName + "' not found", this);
    return field;
}

// Only when closed, because an open dataset's fields hold slots bound against the current
// definitions.
void TDataSet::InitFieldDefs()
{
    if (Active())
        return;
    InternalInitFieldDefs();
}

// ---- opening and closing

void TDataSet::SetActive(bool Value)
{
    // Opening fires BeforeOpen, loads, notifies, then runs the after-open step, and fires
    // AfterScroll only when there is a record to be on. Closing mirrors this with the close hooks
    // around DoClose.
    if (Value == Active())
        return;
    if (Value) {
        Fire(BeforeOpen);
        DoOpen();
        DataEvent(TDataEvent::deUpdateState);
        DoAfterOpen();
        if (!IsEmpty())
            Fire(AfterScroll);
        return;
    }
    DoBeforeClose();
    DoClose();
    DataEvent(TDataEvent::deUpdateState);
    Fire(AfterClose);
}

// dsOpening marks the load in progress, so FetchForward does not close the dataset itself when a
// fetch fails. Definitions come first, then fields, then slots, because records are sized by the
// field count and the filter and sort need bound slots.
void TDataSet::DoOpen()
{
    FState = TDataSetState::dsOpening;
    try {
        InternalInitFieldDefs();
        // Default fields are made from the definitions only when no fields exist yet, so fields
        // that are already there are kept.
        if (FFields->Count() == 0)
            CreateFields();
        BindFields();
        InternalLoadRecords();
        CompileFilter();
        CompileSort();
        RebuildView();
        // A forward-only dataset starts on its first accepted row, which FetchForward pulls from
        // the source.
        if (IsUniDirectional() && FView.empty())
            FetchForward();
    } catch (...) {
        // On any failure the dataset closes quietly, drops its rows and its default fields so the
        // next open makes them again, and rethrows the first error; a second error from
        // InternalClose is swallowed.
        FState = TDataSetState::dsInactive;
        try {
            InternalClose();
        } catch (...) {
        }
        ClearRecords();
        if (FDefaultFields) {
            FFields->Clear();
            FDefaultFields = false;
        }
        throw;
    }
    // The cursor starts on the first record with Bof set; Eof is set only when the view is empty.
    FState = TDataSetState::dsBrowse;
    FModified = false;
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
}

// Clears the edit buffer, the compiled filter and the sort before the rows, then drops default
// fields. Fields that remain get FieldNo 0, which makes GetFieldData answer null and SetFieldData
// raise until the next open binds them.
void TDataSet::DoClose()
{
    FState = TDataSetState::dsInactive;
    FModified = false;
    FEditBuffer.clear();
    FFilter.reset();
    FSort.clear();
    InternalClose();
    ClearRecords();
    if (FDefaultFields) {
        FFields->Clear();
        FDefaultFields = false;
    }
    for (TField* field : *FFields)
        field->FFieldNo = 0;
    FBof = FEof = true;
}

// Makes one field per definition and marks them as default, so closing frees them again.
void TDataSet::CreateFields()
{
    for (int32_t i = 0; i < FFieldDefs->Count(); ++i)
        FFieldDefs->Items(i)->CreateField(this, this);
    FDefaultFields = true;
}

// Slots are numbered 1, 2, 3… in field order, calculated fields included, so a record buffer holds
// one value per field; for fields A, B and Calc the values sit at indexes 0, 1 and 2. A data field
// must name a definition whenever definitions exist.
void TDataSet::BindFields()
{
    int32_t slot = 0;
    for (TField* field : *FFields) {
        if (field->FieldKind() == TFieldKind::fkData && FFieldDefs->Count() > 0 &&
            FFieldDefs->IndexOf(field->FieldName()) < 0)
            DatabaseError("Field '" + field->FieldName() + "' not found", this);
        field->FFieldNo = ++slot;
    }
}

// Resizing gives every record exactly one slot per field, padding calculated slots with nulls.
// Each row gets the next id, and its calculated fields are worked out once on load.
void TDataSet::AddLoadedRecord(TRecordBuffer&& Values)
{
    Values.resize(static_cast<size_t>(FFields->Count()));
    auto row = std::make_unique<TRow>();
    row->Id = FNextId++;
    row->Values = std::move(Values);
    CalculateRecord(row->Values);
    FRows.push_back(std::move(row));
}

// While inserting, this answers the id that Post will give the new row, since Post also takes
// FNextId. Otherwise it is the current row's id, or 0 when there is none; ViewIndexOf treats 0 as
// no record.
TBookmark TDataSet::PostingBookmark() const
{
    if (FState == TDataSetState::dsInsert)
        return FNextId;
    return FCurrent >= 0 && FCurrent < static_cast<int32_t>(FView.size()) ? FView[static_cast<size_t>(FCurrent)]->Id
                                                                          : 0;
}

void TDataSet::ClearRecords()
{
    // The view holds raw pointers into FRows, so it is emptied before the rows are freed.
    FView.clear();
    FRows.clear();
    FCurrent = -1;
}

// ---- view: filter and order

void TDataSet::CompileFilter()
{
    // Reset comes first, so a constructor that raises on a syntax error or unknown field leaves no
    // filter compiled. A filter is built only when filtering is on and the text is not blank.
    FFilter.reset();
    if (FFiltered && !rtl::Trim(FFilterText).empty())
        FFilter = std::make_unique<detail::FilterExpr>(FFilterText, *FFields, FFilterOptions);
}

// Each item is a field name followed by optional ASC, DESC or CIS words, read from the right;
// "Price desc cis" gives field Price, descending, without regard to case.
void TDataSet::CompileSort()
{
    FSort.clear();
    for (const std::string& item : SplitNames(FIndexFieldNames)) {
        std::string name = item;
        SortKey key{nullptr, false, false};
        for (;;) {
            // The peeling stops at the first last word that is no keyword, and that word stays in
            // the name, so "Unit Price" still names the field "Unit Price".
            size_t blank = name.find_last_of(" \t");
            if (blank == std::string::npos)
                break;
            std::string word = rtl::UpperCase(name.substr(blank + 1));
            if (word == "DESC")
                key.descending = true;
            else if (word == "CIS")
                key.caseInsensitive = true;
            else if (word != "ASC")
                break;
            name = rtl::TrimRight(name.substr(0, blank));
        }
        // An unknown name raises here, after the earlier keys have already been added to FSort.
        key.field = FieldByName(name);
        FSort.push_back(key);
    }
}

// With filtering off every row passes. Otherwise the compiled expression is tried first and the
// OnFilterRecord handler runs only for rows that pass it.
bool TDataSet::Accepts(TRow* Row)
{
    if (!FFiltered)
        return true;
    if (FFilter && !FFilter->Matches(Row->Values))
        return false;
    if (!OnFilterRecord)
        return true;
    // A handler that leaves accept untouched keeps the row.
    bool accept = true;
    // In dsFilter, ActiveBuffer reads FFilterRow, so fields read inside the handler see the row
    // being tested; state and row are restored even when the handler raises.
    TDataSetState saved = FState;
    FState = TDataSetState::dsFilter;
    FFilterRow = Row;
    try {
        OnFilterRecord(this, accept);
    } catch (...) {
        FState = saved;
        FFilterRow = nullptr;
        throw;
    }
    FState = saved;
    FFilterRow = nullptr;
    return accept;
}

bool TDataSet::Less(const TRow* A, const TRow* B) const
{
    for (const SortKey& key : FSort) {
        // Sort fields are bound and open, so FieldNo is at least 1 here.
        auto slot = static_cast<size_t>(key.field->FieldNo() - 1);
        int c = detail::CompareValues(A->Values[slot], B->Values[slot], key.caseInsensitive);
        // The first key that differs decides, and DESC reverses it. Rows equal on all keys give
        // false, so stable_sort keeps their load order.
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    return false;
}

// Rebuilds the view from all rows in load order, then sorts it stably.
void TDataSet::RebuildView()
{
    FView.clear();
    FView.reserve(FRows.size());
    for (auto& row : FRows)
        if (Accepts(row.get()))
            FView.push_back(row.get());
    if (!FSort.empty())
        std::stable_sort(FView.begin(), FView.end(), [this](const TRow* a, const TRow* b) { return Less(a, b); });
    // The cursor is pulled back into range: index 7 in a view of 3 becomes 2, and any index in an
    // empty view becomes -1.
    if (FCurrent >= static_cast<int32_t>(FView.size()))
        FCurrent = static_cast<int32_t>(FView.size()) - 1;
    // A cursor of -1 moves to the first record once there are records.
    if (FCurrent < 0 && !FView.empty())
        FCurrent = 0;
}

void TDataSet::RebuildKeepingCurrent()
{
    // The bookmark is taken from the old view, before rebuilding changes the indexes. If that row
    // is no longer in the view, the clamped index from RebuildView stays.
    TBookmark current = GetBookmark();
    RebuildView();
    int32_t index = ViewIndexOf(current);
    if (index >= 0)
        FCurrent = index;
    // Bof is set only when the cursor lands on the first record or the view is empty.
    FBof = FView.empty() || FCurrent == 0;
    FEof = FView.empty();
}

// Puts a just-posted row back into the view. An edited current row is removed first, so it can
// move to the place its new values sort to, or drop out when the filter now rejects it.
void TDataSet::PlaceInView(TRow* Row, bool Inserted, bool Appended)
{
    // An edited record leaves its place first.
    if (!Inserted && FCurrent >= 0 && FCurrent < static_cast<int32_t>(FView.size()) &&
        FView[static_cast<size_t>(FCurrent)] == Row)
        FView.erase(FView.begin() + FCurrent);
    // A rejected row stays in FRows but not in the view; the cursor stays at the same index, which
    // now holds the following record, clamped to the end.
    if (!Accepts(Row)) {
        MoveTo(FCurrent);
        return;
    }
    auto place = FView.end();
    // With a sort order, upper_bound puts the row after any rows with equal keys; this relies on
    // the view already being sorted. Without one, an insert or edit goes at the cursor (the
    // Inserted record before the current one) and an append goes to the end.
    if (!FSort.empty())
        place = std::upper_bound(FView.begin(), FView.end(), Row,
                                 [this](const TRow* a, const TRow* b) { return Less(a, b); });
    else if (!Appended && FCurrent >= 0 && FCurrent <= static_cast<int32_t>(FView.size()))
        place = FView.begin() + FCurrent;
    // The cursor follows the row to wherever it was placed.
    auto inserted = FView.insert(place, Row);
    FCurrent = static_cast<int32_t>(inserted - FView.begin());
}

void TDataSet::Resync()
{
    // Rebuilds and goes back to the first record, dropping the old position, and then notifies.
    RebuildView();
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    DataEvent(TDataEvent::deDataSetChange);
}

int32_t TDataSet::ViewIndexOf(TBookmark Id) const
{
    // Linear search over the view; id 0 never matches.
    if (Id == 0)
        return -1;
    for (size_t i = 0; i < FView.size(); ++i)
        if (FView[i]->Id == Id)
            return static_cast<int32_t>(i);
    return -1;
}

void TDataSet::SetFilter(const std::string& Value)
{
    // When open and filtered, a pending edit is posted or cancelled first; if compiling raises,
    // the previous text is stored again before the error goes on. When closed or unfiltered the
    // text is only stored and is compiled at the next open or when filtering is turned on.
    if (Value == FFilterText)
        return;
    if (Active() && FFiltered) {
        CheckBrowseMode();
        std::string old = FFilterText;
        FFilterText = Value;
        try {
            CompileFilter();
        } catch (...) {
            FFilterText = old;
            throw;
        }
        RebuildView();
        First();
        return;
    }
    FFilterText = Value;
}

void TDataSet::SetFiltered(bool Value)
{
    // When open, a failing compile puts the flag back before the error goes on. On success the
    // view is rebuilt and the cursor goes to the first record.
    if (Value == FFiltered)
        return;
    if (!Active()) {
        FFiltered = Value;
        return;
    }
    CheckBrowseMode();
    FFiltered = Value;
    try {
        CompileFilter();
    } catch (...) {
        FFiltered = !Value;
        throw;
    }
    RebuildView();
    First();
}

void TDataSet::SetFilterOptions(TFilterOptions Value)
{
    // The options change how the expression compares texts, so an open, filtered dataset compiles
    // it again.
    if (Value == FFilterOptions)
        return;
    FFilterOptions = Value;
    if (Active() && FFiltered) {
        CheckBrowseMode();
        CompileFilter();
        RebuildView();
        First();
    }
}

void TDataSet::Refilter()
{
    // Runs the existing compiled filter and OnFilterRecord over all rows again without
    // recompiling, then goes to the first record.
    CheckActive();
    CheckBrowseMode();
    RebuildView();
    First();
}

void TDataSet::SetIndexFieldNames(const std::string& Value)
{
    // On a bad name the old names are restored and compiled again, so FSort matches
    // FIndexFieldNames before the error goes on. A good order re-sorts the view and keeps the
    // current record.
    if (Value == FIndexFieldNames)
        return;
    std::string old = FIndexFieldNames;
    FIndexFieldNames = Value;
    if (!Active())
        return;
    CheckBrowseMode();
    try {
        CompileSort();
    } catch (...) {
        FIndexFieldNames = old;
        CompileSort();
        throw;
    }
    RebuildKeepingCurrent();
    DataEvent(TDataEvent::deDataSetChange);
}

// ---- active record

TRecordBuffer& TDataSet::ActiveBuffer()
{
    // The writable overload uses the const one, so both pick the buffer the same way.
    return const_cast<TRecordBuffer&>(static_cast<const TDataSet*>(this)->ActiveBuffer());
}

// Picks the buffer by priority: a row being read through ReadViewRecord, then the buffer of
// OnCalcFields, the row of OnFilterRecord, the edit buffer, the current view row, and last a
// shared empty buffer.
const TRecordBuffer& TDataSet::ActiveBuffer() const
{
    static const TRecordBuffer empty;
    if (FPeekRow)
        return FPeekRow->Values;
    switch (FState) {
    case TDataSetState::dsCalcFields:
        return *FCalcBuffer;
    case TDataSetState::dsFilter:
        return FFilterRow->Values;
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        return FEditBuffer;
    default:
        break;
    }
    if (FCurrent >= 0 && FCurrent < static_cast<int32_t>(FView.size()))
        return FView[static_cast<size_t>(FCurrent)]->Values;
    return empty;
}

const Variant& TDataSet::GetFieldData(const TField* Field) const
{
    const TRecordBuffer& buffer = ActiveBuffer();
    // A field with no slot, or any field read against the empty buffer, gives null instead of
    // indexing out of range.
    auto slot = static_cast<size_t>(Field->FieldNo() - 1);
    if (Field->FieldNo() <= 0 || slot >= buffer.size())
        return NullValue();
    return buffer[slot];
}

// ---- reading other records of the view

template <class Read>
auto TDataSet::ReadViewRecord(int32_t ViewIndex, Read ReadField) const
{
    // The current record shows its edit buffer while it is edited.
    const bool edited = ViewIndex == FCurrent && (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert);
    // Saving and restoring the previous peek row lets reads nest. The current record under edit is
    // read with no peek row, so ActiveBuffer shows its edit buffer and not the stored values.
    const TRow* saved = FPeekRow;
    FPeekRow = edited ? nullptr : FView[static_cast<size_t>(ViewIndex)];
    try {
        auto result = ReadField();
        FPeekRow = saved;
        return result;
    } catch (...) {
        FPeekRow = saved;
        throw;
    }
}

// Answers an empty text when the field is missing, the dataset is closed or the index is outside
// the view; Display chooses DisplayText over Text.
std::string TDataSet::ViewFieldText(int32_t ViewIndex, const TField* Field, bool Display) const
{
    if (!Field || !Active() || ViewIndex < 0 || ViewIndex >= static_cast<int32_t>(FView.size()))
        return {};
    return ReadViewRecord(ViewIndex, [&] { return Display ? Field->DisplayText() : Field->Text(); });
}

// Answers null for the same cases that give an empty text in ViewFieldText.
Variant TDataSet::ViewFieldValue(int32_t ViewIndex, const TField* Field) const
{
    if (!Field || !Active() || ViewIndex < 0 || ViewIndex >= static_cast<int32_t>(FView.size()))
        return Variant();
    return ReadViewRecord(ViewIndex, [&] { return Field->AsVariant(); });
}

// Answers 0, the no-record bookmark, for a closed dataset or an index outside the view.
TBookmark TDataSet::ViewBookmark(int32_t ViewIndex) const
{
    if (!Active() || ViewIndex < 0 || ViewIndex >= static_cast<int32_t>(FView.size()))
        return 0;
    return FView[static_cast<size_t>(ViewIndex)]->Id;
}

Variant TDataSet::GetOldFieldData(const TField* Field) const
{
    // The stored row keeps its values until Post, so during an edit this gives the values from
    // before it; a new record has no old values.
    if (FState == TDataSetState::dsInsert || Field->FieldNo() <= 0)
        return Variant();
    if (FCurrent < 0 || FCurrent >= static_cast<int32_t>(FView.size()))
        return Variant();
    const TRecordBuffer& values = FView[static_cast<size_t>(FCurrent)]->Values;
    auto slot = static_cast<size_t>(Field->FieldNo() - 1);
    return slot < values.size() ? values[slot] : Variant();
}

void TDataSet::SetFieldData(TField* Field, const Variant& Value)
{
    auto slot = static_cast<size_t>(Field->FieldNo() - 1);
    // An unbound field raises the closed-dataset error.
    if (Field->FieldNo() <= 0)
        DatabaseError("Cannot perform this operation on a closed dataset", this);
    // While OnCalcFields runs, only calculated fields may be set, and they go into the buffer
    // being calculated; no change events fire.
    if (FState == TDataSetState::dsCalcFields) {
        if (Field->FieldKind() == TFieldKind::fkData)
            DatabaseError("Field '" + Field->DisplayName() + "' cannot be modified", this);
        (*FCalcBuffer)[slot] = Value;
        return;
    }
    // Order matters: OnValidate runs before the value is stored, so raising there rejects the
    // value. After storing, calculated fields are worked out again before sources and OnChange
    // hear of the change.
    if (!IsEditing(FState))
        DatabaseError("Dataset not in edit or insert mode", this);
    if (Field->ReadOnly())
        DatabaseError("Field '" + Field->DisplayName() + "' cannot be modified", this);
    if (Field->OnValidate)
        Field->OnValidate(Field);
    FEditBuffer[slot] = Value;
    FModified = true;
    CalculateRecord(FEditBuffer);
    DataEvent(TDataEvent::deFieldChange, Field);
    if (Field->OnChange)
        Field->OnChange(Field);
}

// Does nothing without an OnCalcFields handler or without calculated fields. Calculated slots are
// reset to null first, so the handler starts from empty values.
void TDataSet::CalculateRecord(TRecordBuffer& Values)
{
    if (!OnCalcFields)
        return;
    bool hasCalculated = false;
    for (TField* field : *FFields) {
        if (field->FieldKind() != TFieldKind::fkCalculated && field->FieldKind() != TFieldKind::fkInternalCalc)
            continue;
        hasCalculated = true;
        Values[static_cast<size_t>(field->FieldNo() - 1)] = Variant();
    }
    if (!hasCalculated)
        return;
    // Saving the state and buffer allows nested calculation; both are restored when the handler
    // raises.
    TDataSetState saved = FState;
    TRecordBuffer* savedBuffer = FCalcBuffer;
    FState = TDataSetState::dsCalcFields;
    FCalcBuffer = &Values;
    try {
        OnCalcFields(this);
    } catch (...) {
        FState = saved;
        FCalcBuffer = savedBuffer;
        throw;
    }
    FState = saved;
    FCalcBuffer = savedBuffer;
}

void TDataSet::CalculateFields()
{
    // Works the calculated fields out again in whatever buffer is active, such as the edit buffer
    // while editing.
    CheckActive();
    CalculateRecord(ActiveBuffer());
}

// ---- navigation

void TDataSet::DoBeforeScroll()
{
    // Fires BeforeScroll when assigned.
    Fire(BeforeScroll);
}

// Fires AfterScroll when assigned.
void TDataSet::DoAfterScroll()
{
    Fire(AfterScroll);
}

void TDataSet::MoveTo(int32_t ViewIndex)
{
    // Clamps into the view: with 4 records, 9 gives 3 and -2 gives 0; an empty view gives -1.
    FCurrent = FView.empty() ? -1 : std::clamp(ViewIndex, 0, static_cast<int32_t>(FView.size()) - 1);
}

void TDataSet::CheckBiDirectional() const
{
    // Raises for a dataset that reports itself unidirectional.
    if (IsUniDirectional())
        DatabaseError("Operation not allowed on a unidirectional dataset", this);
}

bool TDataSet::FetchForward()
try {
    // The loop takes the last row in FRows as the one just fetched. Rejected rows are freed at
    // once; an accepted one becomes the only row and the only view entry, so a forward-only
    // dataset keeps a single record. At the end of data it answers false and leaves the view as it
    // was.
    while (FetchNext()) {
        TRow* row = FRows.back().get();
        if (!Accepts(row)) {
            FRows.pop_back();
            continue;
        }
        FRows.erase(FRows.begin(), FRows.end() - 1);
        FView.assign(1, row);
        FCurrent = 0;
        return true;
    }
    return false;
} catch (...) {
    // A source that fails to give its next row cannot go on: the dataset closes
    // (the source lets go of what it holds) and the failure is raised. An open
    // that fails closes itself.
    if (FState != TDataSetState::dsOpening) {
        try {
            Close();
        } catch (...) {
            // The failure of the fetch is the one to report.
        }
    }
    throw;
}

void TDataSet::First()
{
    // At Bof a forward-only dataset may call First, since it is already on its first record.
    if (!FBof)
        CheckBiDirectional();  // a forward-only dataset cannot go back to its first record
    CheckBrowseMode();
    DoBeforeScroll();
    MoveTo(0);
    FBof = true;
    FEof = FView.empty();
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    // A forward-only dataset fetches until the data ends, so the single row left is the last one.
    if (IsUniDirectional())
        while (FetchForward())
            FBof = false;
    MoveTo(static_cast<int32_t>(FView.size()) - 1);
    FEof = true;
    FBof = FView.empty();
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Next()
{
    // Same as MoveBy(1).
    MoveBy(1);
}

void TDataSet::Prior()
{
    // Same as MoveBy(-1).
    MoveBy(-1);
}

int32_t TDataSet::MoveBy(int32_t Distance)
{
    // Answers how many records the cursor actually moved. BeforeScroll and AfterScroll fire even
    // when it moves none.
    if (Distance < 0)
        CheckBiDirectional();
    CheckBrowseMode();
    int32_t moved = 0;
    DoBeforeScroll();
    // Forward-only: each step fetches the next accepted row, and running out of data sets Eof and
    // stops.
    if (IsUniDirectional()) {
        while (moved < Distance) {
            if (!FetchForward()) {
                FEof = true;
                break;
            }
            FBof = false;
            ++moved;
        }
        if (moved != 0)
            DataEvent(TDataEvent::deDataSetScroll);
        DoAfterScroll();
        return moved;
    }
    // A move toward an end the cursor is already at does nothing.
    if ((Distance > 0 && !FEof) || (Distance < 0 && !FBof)) {
        FBof = false;
        FEof = false;
        // The target is clamped to the view and marks the end it hit: at index 3 of 5 records,
        // MoveBy(4) aims at 7, stops at 4 with Eof set, and answers 1.
        int32_t target = FCurrent + Distance;
        int32_t last = static_cast<int32_t>(FView.size()) - 1;
        if (target > last) {
            FEof = true;
            target = last;
        } else if (target < 0) {
            FBof = true;
            target = 0;
        }
        moved = target - FCurrent;
        FCurrent = target;
        if (moved != 0)
            DataEvent(TDataEvent::deDataSetScroll);
    }
    DoAfterScroll();
    return moved;
}

int32_t TDataSet::RecNo() const
{
    // Record numbers are 1-based; 0 means closed, empty or no current record.
    if (!Active() || FView.empty() || FCurrent < 0)
        return 0;
    return FCurrent + 1;
}

void TDataSet::SetRecNo(int32_t Value)
{
    // Numbers outside the view are clamped, so 0 goes to the first record and a number past the
    // end to the last. An empty view fires no events.
    CheckBiDirectional();
    CheckBrowseMode();
    if (FView.empty())
        return;
    DoBeforeScroll();
    MoveTo(Value - 1);
    FBof = false;
    FEof = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

int32_t TDataSet::RecordCount() const
{
    // Counts the records in the view, so filtered-out rows are not counted.
    return Active() ? static_cast<int32_t>(FView.size()) : 0;
}

bool TDataSet::IsEmpty() const
{
    // A record being inserted counts as content even when the view is empty.
    return FView.empty() && FState != TDataSetState::dsInsert;
}

// ---- editing

void TDataSet::CheckCanModify() const
{
    // Forward-only datasets are never modifiable; read-only ones raise as well.
    CheckActive();
    CheckBiDirectional();
    if (IsReadOnly())
        DatabaseError("Cannot modify a read-only dataset", this);
}

void TDataSet::CheckBrowseMode()
{
    // Sources hear deCheckBrowseMode first. A modified edit is then posted and an unmodified one
    // cancelled; this is how moving and refiltering settle a pending edit.
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (!IsEditing(FState))
        return;
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::Append()
{
    // FInsertIndex -1 marks an append: Post adds the row at the end of FRows and, without a sort,
    // at the end of the view.
    CheckCanModify();
    CheckBrowseMode();
    Fire(BeforeInsert);
    DoBeforeScroll();
    FEditBuffer = EmptyRecord();
    FInsertIndex = -1;
    FState = TDataSetState::dsInsert;
    DataEvent(TDataEvent::deUpdateState);
    // OnNewRecord runs in insert state, so it can set fields. FModified is reset afterwards, so a
    // record holding only those defaults is cancelled and not posted by CheckBrowseMode.
    Fire(OnNewRecord);
    FModified = false;
    FEof = true;
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

// Like Append, but remembers where the current row sits in FRows, so Post inserts the new row
// before it in load order.
void TDataSet::Insert()
{
    CheckCanModify();
    CheckBrowseMode();
    Fire(BeforeInsert);
    DoBeforeScroll();
    FEditBuffer = EmptyRecord();
    FInsertIndex = -1;
    // With no current record FInsertIndex stays -1, so the new record is appended.
    if (FCurrent >= 0 && FCurrent < static_cast<int32_t>(FView.size())) {
        const TRow* current = FView[static_cast<size_t>(FCurrent)];
        for (size_t i = 0; i < FRows.size(); ++i)
            if (FRows[i].get() == current)
                FInsertIndex = static_cast<int32_t>(i);
    }
    FState = TDataSetState::dsInsert;
    DataEvent(TDataEvent::deUpdateState);
    Fire(OnNewRecord);
    FModified = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Edit()
{
    // Editing again while already editing does nothing. On an empty view, Edit turns into Insert.
    if (IsEditing(FState))
        return;
    CheckCanModify();
    if (FView.empty()) {
        Insert();
        return;
    }
    Fire(BeforeEdit);
    // The edit buffer is a copy; the stored row changes only on Post, and Cancel only drops the
    // copy.
    FEditBuffer = FView[static_cast<size_t>(FCurrent)]->Values;
    FState = TDataSetState::dsEdit;
    FModified = false;
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::CheckRequiredFields()
{
    // Only writable data fields are checked; IsNull reads the edit buffer because the state is
    // edit or insert here.
    for (TField* field : *FFields)
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData && field->IsNull())
            DatabaseError("Field '" + field->DisplayName() + "' must have a value", this);
}

void TDataSet::Post()
{
    // Links hear deUpdateRecord before the state check, even when nothing is being edited.
    DataEvent(TDataEvent::deUpdateRecord);
    if (!IsEditing(FState))
        return;
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforePost);
    CheckRequiredFields();
    CalculateRecord(FEditBuffer);
    TRow* posted = nullptr;
    bool inserting = FState == TDataSetState::dsInsert;
    bool appending = inserting && FInsertIndex < 0;
    if (inserting) {
        // InternalPost runs before the record is stored, so if it raises, the dataset stays in
        // edit or insert state with the buffer intact. It gets null as the old values for a new
        // record.
        InternalPost(nullptr, FEditBuffer);
        auto row = std::make_unique<TRow>();
        row->Id = FNextId++;
        row->Values = std::move(FEditBuffer);
        posted = row.get();
        // FInsertIndex came from Insert; it is checked against the current row count before use.
        if (FInsertIndex >= 0 && FInsertIndex <= static_cast<int32_t>(FRows.size()))
            FRows.insert(FRows.begin() + FInsertIndex, std::move(row));
        else
            FRows.push_back(std::move(row));
    } else {
        // An edit replaces the values of the current row in place, so its id and bookmark stay the
        // same.
        posted = FView[static_cast<size_t>(FCurrent)];
        InternalPost(&posted->Values, FEditBuffer);
        posted->Values = std::move(FEditBuffer);
    }
    FEditBuffer.clear();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    // The row is placed after the state returns to browse, so a handler of OnFilterRecord called
    // by Accepts sees a browsing dataset.
    PlaceInView(posted, inserting, appending);
    // After a post the cursor counts as neither at Bof nor at Eof unless the view is empty.
    FBof = FView.empty();
    FEof = FView.empty();
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterPost);
}

void TDataSet::Cancel()
{
    // Cancelling outside edit or insert does nothing.
    if (!IsEditing(FState))
        return;
    bool wasInsert = FState == TDataSetState::dsInsert;
    Fire(BeforeCancel);
    FEditBuffer.clear();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    // A cancelled insert leaves the cursor where it was before Insert, since FCurrent was never
    // moved.
    if (wasInsert) {
        FEof = FView.empty();
        FBof = FView.empty();
    }
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting a record that is still being inserted just cancels it.
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (FView.empty())
        DatabaseError("Cannot perform this operation on an empty dataset", this);
    CheckCanModify();
    DataEvent(TDataEvent::deCheckBrowseMode);
    Fire(BeforeDelete);
    DoBeforeScroll();
    TRow* row = FView[static_cast<size_t>(FCurrent)];
    // InternalDelete runs before anything is removed, so a failure there leaves the record in
    // place.
    InternalDelete(row->Values);
    FEditBuffer.clear();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    FView.erase(FView.begin() + FCurrent);
    // The view entry goes first, by index, then the owning row by identity, since freeing the row
    // would leave the view pointer dangling.
    std::erase_if(FRows, [row](const std::unique_ptr<TRow>& r) { return r.get() == row; });
    // Clamping the same index makes the following record current, or the new last one when the
    // last was deleted.
    MoveTo(FCurrent);
    FBof = FView.empty();
    FEof = FView.empty();
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterDelete);
    DoAfterScroll();
}

void TDataSet::AppendRecord(const std::vector<Variant>& Values)
{
    // Values go to fields by position; extra values are ignored and missing ones leave what
    // EmptyRecord and OnNewRecord gave.
    Append();
    for (size_t i = 0; i < Values.size() && i < static_cast<size_t>(FFields->Count()); ++i)
        FFields->Fields(static_cast<int32_t>(i))->SetAsVariant(Values[i]);
    Post();
}

void TDataSet::InsertRecord(const std::vector<Variant>& Values)
{
    // Same as AppendRecord but inserts before the current record.
    Insert();
    for (size_t i = 0; i < Values.size() && i < static_cast<size_t>(FFields->Count()); ++i)
        FFields->Fields(static_cast<int32_t>(i))->SetAsVariant(Values[i]);
    Post();
}

// ---- searching

std::vector<TField*> TDataSet::FieldList(const std::string& Names) const
{
    // Raises for any name that is not a field.
    std::vector<TField*> fields;
    for (const std::string& name : SplitNames(Names))
        fields.push_back(FieldByName(name));
    return fields;
}

bool TDataSet::MatchesKeys(const TRow* Row, const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                           TLocateOptions Options) const
{
    // Keys are already in each field's canonical kind. Null matches only null, and a key of a
    // different kind matches nothing.
    bool caseInsensitive = Options & loCaseInsensitive;
    bool partial = Options & loPartialKey;
    for (size_t i = 0; i < Fields.size(); ++i) {
        const Variant& value = Row->Values[static_cast<size_t>(Fields[i]->FieldNo() - 1)];
        const Variant& key = Values[i];
        if (key.IsNull() || value.IsNull()) {
            if (key.IsNull() != value.IsNull())
                return false;
            continue;
        }
        if (key.Kind() != value.Kind())
            return false;  // the key could not be read in the field's type
        // A partial key compares only the start of a text: key "Sm" against "Smith" compares "Sm"
        // with "Sm" and matches; a value shorter than the key never matches.
        if (partial && key.Kind() == TVarKind::String) {
            const std::string& text = value.StringRef();
            const std::string& prefix = key.StringRef();
            if (text.size() < prefix.size() ||
                detail::CompareSameKind(Variant(text.substr(0, prefix.size())), key, caseInsensitive) != 0)
                return false;
            continue;
        }
        if (detail::CompareSameKind(value, key, caseInsensitive) != 0)
            return false;
    }
    return true;
}

bool TDataSet::Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues, TLocateOptions Options)
{
    // Raises when the number of values differs from the number of fields.
    CheckBiDirectional();
    CheckBrowseMode();
    std::vector<TField*> fields = FieldList(KeyFields);
    if (fields.size() != KeyValues.size())
        DatabaseError("Locate needs one value for each of the fields '" + KeyFields + "'", this);
    std::vector<Variant> keys(fields.size());
    // A value that cannot be read in its field's type can match no record, so the search ends at
    // once with false.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!detail::ConvertTo(detail::CanonicalKind(fields[i]->DataType()), KeyValues[i], keys[i]))
            return false;
    // The first match in view order becomes current; when nothing matches, the cursor stays put
    // and no scroll events fire.
    for (size_t i = 0; i < FView.size(); ++i) {
        if (!MatchesKeys(FView[i], fields, keys, Options))
            continue;
        DoBeforeScroll();
        FCurrent = static_cast<int32_t>(i);
        FBof = false;
        FEof = false;
        DataEvent(TDataEvent::deDataSetChange);
        DoAfterScroll();
        return true;
    }
    return false;
}

Variant TDataSet::Lookup(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                         const std::string& ResultField)
{
    // Searches the view for an exact match, with no options, without moving the cursor; answers
    // the result field's value from the first match, or null.
    CheckBiDirectional();
    CheckBrowseMode();
    std::vector<TField*> fields = FieldList(KeyFields);
    TField* result = FieldList(ResultField).at(0);
    if (fields.size() != KeyValues.size())
        DatabaseError("Lookup needs one value for each of the fields '" + KeyFields + "'", this);
    std::vector<Variant> keys(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        if (!detail::ConvertTo(detail::CanonicalKind(fields[i]->DataType()), KeyValues[i], keys[i]))
            return Variant();
    for (const TRow* row : FView)
        if (MatchesKeys(row, fields, keys, 0))
            return row->Values[static_cast<size_t>(result->FieldNo() - 1)];
    return Variant();
}

// ---- bookmarks and refresh

TBookmark TDataSet::GetBookmark() const
{
    // The id of the current row, which stays the same when filtering or sorting changes its place;
    // 0 when there is no current record.
    if (FCurrent < 0 || FCurrent >= static_cast<int32_t>(FView.size()))
        return 0;
    return FView[static_cast<size_t>(FCurrent)]->Id;
}

bool TDataSet::BookmarkValid(TBookmark Bookmark) const
{
    // False for 0, for deleted rows and for rows the filter hides.
    return ViewIndexOf(Bookmark) >= 0;
}

void TDataSet::GotoBookmark(TBookmark Bookmark)
{
    // Raises when the record is not in the view; the cursor moves only on success.
    CheckBiDirectional();
    CheckBrowseMode();
    int32_t index = ViewIndexOf(Bookmark);
    if (index < 0)
        DatabaseError("Record not found", this);
    DoBeforeScroll();
    FCurrent = index;
    FBof = false;
    FEof = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    Fire(BeforeRefresh);
    // Keep the position by the values of the current record: a reload gives new
    // record identities.
    int32_t position = FCurrent;
    // The values are copied before InternalRefresh, since the reload may replace the rows and
    // their ids.
    TRecordBuffer current;
    if (FCurrent >= 0 && FCurrent < static_cast<int32_t>(FView.size()))
        current = FView[static_cast<size_t>(FCurrent)]->Values;
    InternalRefresh();
    RebuildView();
    FCurrent = -1;
    // The first row with equal values becomes current, so with duplicates the first of them wins.
    for (size_t i = 0; i < FView.size() && !current.empty(); ++i)
        if (FView[i]->Values == current) {
            FCurrent = static_cast<int32_t>(i);
            break;
        }
    // When no row matches, the old index is reused, clamped to the new view.
    if (FCurrent < 0)
        MoveTo(position);
    FBof = FView.empty();
    FEof = FView.empty();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterRefresh);
}

// ---- links

void TDataSet::DisableControls()
{
    // Calls nest; each needs a matching EnableControls.
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    // An enable with no matching disable is ignored. Only the last one sends anything, and only if
    // events were held: all of them collapse into one deUpdateState and one deDataSetChange.
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0 || !FPendingChange)
        return;
    FPendingChange = false;
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent Event, TField* Field)
{
    // Every kind of event is held while disabled, deUpdateRecord and deCheckBrowseMode included,
    // so links do not get UpdateData from a Post made then.
    if (FDisableCount > 0) {
        FPendingChange = true;
        return;
    }
    // Iterating a copy lets handlers attach or detach sources; a source detached during the loop
    // is skipped by the find.
    const std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            source->DataEvent(Event, Field);
}

void TDataSet::AddDataSource(TDataSource* Source)
{
    // No duplicate check here; TDataSource::SetDataSet returns early when the dataset is
    // unchanged.
    FDataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source)
{
    // Removes every entry for the source.
    std::erase(FDataSources, Source);
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(rtl::TComponent* AOwner) : rtl::TComponent(AOwner)
{
}

void TDataSource::BeforeDestruction()
{
    // Detaches from the dataset first; each link's SetDataSource(nullptr) removes it from FLinks,
    // which ends the loop.
    SetDataSet(nullptr);
    while (!FLinks.empty())
        FLinks.back()->SetDataSource(nullptr);
    rtl::TComponent::BeforeDestruction();
}

void TDataSource::SetDataSet(TDataSet* Value)
{
    if (Value == FDataSet)
        return;
    // Leaving the old dataset also drops its free notification. FreeNotification makes the new
    // dataset's removal reach Notification, so the source never keeps a pointer to a freed
    // dataset.
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        RemoveFreeNotification(FDataSet);
    }
    FDataSet = Value;
    if (FDataSet) {
        FDataSet->AddDataSource(this);
        FreeNotification(FDataSet);
    }
    DataEvent(TDataEvent::deUpdateState, nullptr);
}

void TDataSource::SetEnabled(bool Value)
{
    // Links re-derive their active state from State(), which depends on this flag.
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    DataEvent(TDataEvent::deUpdateState, nullptr);
}

TDataSetState TDataSource::State() const
{
    // A disabled source or one without a dataset reports inactive, so its links become inactive on
    // the next deUpdateState.
    return FDataSet && FEnabled ? FDataSet->State() : TDataSetState::dsInactive;
}

void TDataSource::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    // The dataset being removed leaves this source; the links then see an inactive state.
    if (Operation == rtl::opRemove && AComponent == FDataSet) {
        FDataSet->RemoveDataSource(this);
        FDataSet = nullptr;
        DataEvent(TDataEvent::deUpdateState, nullptr);
    }
    rtl::TComponent::Notification(AComponent, Operation);
}

void TDataSource::DataEvent(TDataEvent Event, TField* Field)
{
    switch (Event) {
    case TDataEvent::deUpdateState:
        // OnStateChange receives the dataset, possibly null, and fires even while the source is
        // disabled; OnDataChange fires only when enabled.
        if (OnStateChange)
            OnStateChange(FDataSet);
        break;
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
        if (FEnabled && OnDataChange)
            OnDataChange(this, Field);
        break;
    case TDataEvent::deLayoutChange:
    case TDataEvent::deUpdateRecord:
    case TDataEvent::deCheckBrowseMode:
        break;
    }
    // Every event is passed on to the links, over a copy, with the same skip for links removed
    // during the loop.
    const std::vector<TDataLink*> links = FLinks;
    for (TDataLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->DataEvent(Event, Field);
}

void TDataSource::AddLink(TDataLink* Link)
{
    // Links are kept in attach order and notified in that order.
    FLinks.push_back(Link);
}

void TDataSource::RemoveLink(TDataLink* Link)
{
    // Removes every entry for the link.
    std::erase(FLinks, Link);
}

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink()
{
    // A link still attached leaves its source, so the source never calls a destroyed link.
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value)
{
    // Moving to another source re-derives the active and editing flags at once.
    if (Value == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = Value;
    if (FDataSource)
        FDataSource->AddLink(this);
    DataEvent(TDataEvent::deUpdateState, nullptr);
}

bool TDataLink::Active() const
{
    // Reflects the last deUpdateState, not the dataset directly.
    return FActive;
}

void TDataLink::DataEvent(TDataEvent Event, TField* Field)
{
    switch (Event) {
    case TDataEvent::deUpdateState: {
        // ActiveChanged and EditingChanged fire only when the derived flag actually changes.
        bool active = FDataSource && FDataSource->State() != TDataSetState::dsInactive;
        bool editing = FDataSource && IsEditing(FDataSource->State());
        if (active != FActive) {
            FActive = active;
            ActiveChanged();
        }
        if (editing != FEditing) {
            FEditing = editing;
            EditingChanged();
        }
        break;
    }
    case TDataEvent::deDataSetChange:
        // Data and record events reach an inactive link not at all.
        if (FActive)
            DataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        if (FActive)
            DataSetScrolled();
        break;
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        if (FActive)
            RecordChanged(Field);
        break;
    case TDataEvent::deUpdateRecord:
        if (FActive)
            UpdateData();
        break;
    case TDataEvent::deLayoutChange:
    case TDataEvent::deCheckBrowseMode:
        break;
    }
}

// ---------------------------------------------------------------- TMasterDataLink

void TMasterDataLink::ActiveChanged()
{
    // A master becoming active counts as a change of master record; becoming inactive fires
    // OnMasterDisable instead.
    if (Active()) {
        Changed();
        return;
    }
    if (OnMasterDisable)
        OnMasterDisable();
}

void TMasterDataLink::Changed()
{
    // Fires OnMasterChange when assigned.
    if (OnMasterChange)
        OnMasterChange();
}

}  // namespace db
