/*
 * Implements a dataset whose records live only in memory. It covers emptying the records, copying
 * another dataset's structure, bulk-loading another dataset's records, and recording changes.
 * While versioning is on, InternalPost and InternalDelete record each change in FChanges, keyed by
 * the record's posting bookmark. Resolve hands these changes to the delta handler one by one;
 * CheckPoint and InternalClose discard them.
 */
#include "MemDataSet.h"

#include "ClassBuilder.h"
#include "DataFilter.h"

namespace db {

RTL_IMPLEMENT_CLASS(TMemDataSet, TDataSet,
    .Property("ReadOnly", &TMemDataSet::ReadOnly, &TMemDataSet::SetReadOnly))

TMemDataSet::TMemDataSet(rtl::TComponent* AOwner) : TDataSet(AOwner)
{
}

void TMemDataSet::EmptyDataSet()
{
    CheckActive();
    Cancel();
    ClearRecords();
    Resync();
}

void TMemDataSet::CopyStructure(TDataSet* Source)
{
    CheckInactive();
    // A closed source that has no field objects gets InitFieldDefs first, so its FieldDefs can be
    // read.
    if (!Source->Active() && Source->FieldCount() == 0)
        Source->InitFieldDefs();
    FieldDefs()->Clear();
    // Without field objects the structure comes from the source's definitions, Precision included.
    // Otherwise it comes from its fields, and only data fields are kept; fields of any other kind
    // are skipped.
    if (Source->FieldCount() == 0) {
        for (int32_t i = 0; i < Source->FieldDefs()->Count(); ++i) {
            const TFieldDef* def = Source->FieldDefs()->Items(i);
            FieldDefs()->Add(def->Name, def->DataType, def->Size, false)->Precision = def->Precision;
        }
        return;
    }
    for (TField* field : *Source->Fields()) {
        if (field->FieldKind() != TFieldKind::fkData)
            continue;
        FieldDefs()->Add(field->FieldName(), field->DataType(), field->Size(), false);
    }
}

void TMemDataSet::LoadFromDataSet(TDataSet* Source, bool CopyStructure)
{
    if (!Source->Active())
        Source->Open();
    // The structure is replaced when asked, or when this dataset is closed and has neither fields
    // nor definitions to receive the values.
    if (CopyStructure || (!Active() && FieldCount() == 0 && FieldDefs()->Count() == 0)) {
        Close();
        Fields()->Clear();
        this->CopyStructure(Source);
    }
    if (!Active())
        Open();
    CheckBrowseMode();

    // Source field for every field of this dataset (by name).
    struct Map {
        size_t slot;
        TField* source;
        TVarKind kind;
        int32_t size;
    };
    // The map is built once per load. A slot is FieldNo minus one, so a field with FieldNo 3
    // writes values[2]. A size is kept only for string fields, which are cut to it.
    std::vector<Map> map;
    for (TField* field : *Fields()) {
        if (field->FieldKind() != TFieldKind::fkData)
            continue;
        TField* source = Source->FindField(field->FieldName());
        // A field with no namesake in Source gets no map entry, so its slot keeps the empty
        // record's value.
        if (!source)
            continue;
        int32_t size = rtl::Is<TStringField>(field) ? field->Size() : 0;
        map.push_back({static_cast<size_t>(field->FieldNo() - 1), source, detail::CanonicalKind(field->DataType()),
                       size});
    }

    // The source's position is saved so it can be restored once the whole source has been walked.
    TBookmark position = Source->GetBookmark();
    Source->DisableControls();
    FLoading = true;
    try {
        for (Source->First(); !Source->Eof(); Source->Next()) {
            TRecordBuffer values = EmptyRecord();
            for (const Map& m : map) {
                const Variant& value = m.source->GetData();
                // A null source value leaves the slot as EmptyRecord made it.
                if (value.IsNull())
                    continue;
                Variant& target = values[m.slot];
                // A value that cannot be converted to the field's kind stops the load through
                // DatabaseError, naming the value and the source field.
                if (!detail::ConvertTo(m.kind, value, target))
                    DatabaseError("Cannot convert the value '" + value.AsString() + "' of field '" +
                                      m.source->FieldName() + "'",
                                  this);
                // A converted string longer than the field is cut: with Size 5, "Hello world"
                // becomes "Hello".
                if (m.size > 0 && target.StringRef().size() > static_cast<size_t>(m.size))
                    target = Variant(target.StringRef().substr(0, static_cast<size_t>(m.size)));
            }
            AddLoadedRecord(std::move(values));
        }
    } catch (...) {
        // On any failure the loading flag is cleared, the view is resynced and the source's
        // controls are enabled again before the exception is rethrown.
        FLoading = false;
        Resync();
        Source->EnableControls();
        throw;
    }
    FLoading = false;
    // A bookmark of 0 means there is no position to return to.
    if (position != 0 && Source->BookmarkValid(position))
        Source->GotoBookmark(position);
    Source->EnableControls();
    Resync();
}

// ---- versioning

void TMemDataSet::InternalPost(const TRecordBuffer* OldValues, TRecordBuffer& NewValues)
{
    if (!FVersioning)
        return;
    TBookmark id = PostingBookmark();
    auto it = FChanges.find(id);
    // A null OldValues marks an insert, which has no original version.
    if (!OldValues) {
        FChanges[id] = TChange{TChangeKind::Inserted, {}, NewValues};
    } else if (it == FChanges.end()) {
        FChanges[id] = TChange{TChangeKind::Modified, *OldValues, NewValues};
    } else {
        it->second.Newest = NewValues;
    }
}

void TMemDataSet::InternalDelete(const TRecordBuffer& Values)
{
    if (!FVersioning)
        return;
    TBookmark id = PostingBookmark();
    auto it = FChanges.find(id);
    // An unchanged record being deleted stores its values as both Original and Newest.
    if (it == FChanges.end()) {
        FChanges[id] = TChange{TChangeKind::Deleted, Values, Values};
    } else if (it->second.Kind == TChangeKind::Inserted) {
        FChanges.erase(it);
    } else {
        // A modified record that is then deleted keeps the Original from its first change.
        it->second.Kind = TChangeKind::Deleted;
        it->second.Newest = Values;
    }
}

void TMemDataSet::InternalClose() { FChanges.clear(); }

void TMemDataSet::Resolve()
{
    if (!FDeltaHandler)
        DatabaseError("No delta handler assigned", this);
    CheckBrowseMode();
    // Changes are taken from the front of the map, so they go out in ascending bookmark order.
    // Each entry is erased only after the handler returns.
    while (!FChanges.empty()) {
        auto it = FChanges.begin();
        const TChange& change = it->second;
        switch (change.Kind) {
        case TChangeKind::Inserted: FDeltaHandler->InsertRecord(change.Newest); break;
        case TChangeKind::Modified: FDeltaHandler->ModifyRecord(change.Newest, change.Original); break;
        case TChangeKind::Deleted: FDeltaHandler->DeleteRecord(change.Newest, change.Original); break;
        }
        FChanges.erase(it);
    }
}

void TMemDataSet::CheckPoint()
{
    CheckBrowseMode();
    FChanges.clear();
}

}  // namespace db
