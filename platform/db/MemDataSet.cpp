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
    if (!Source->Active() && Source->FieldCount() == 0)
        Source->InitFieldDefs();
    FieldDefs()->Clear();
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
    std::vector<Map> map;
    for (TField* field : *Fields()) {
        if (field->FieldKind() != TFieldKind::fkData)
            continue;
        TField* source = Source->FindField(field->FieldName());
        if (!source)
            continue;
        int32_t size = rtl::Is<TStringField>(field) ? field->Size() : 0;
        map.push_back({static_cast<size_t>(field->FieldNo() - 1), source, detail::CanonicalKind(field->DataType()),
                       size});
    }

    TBookmark position = Source->GetBookmark();
    Source->DisableControls();
    try {
        for (Source->First(); !Source->Eof(); Source->Next()) {
            TRecordBuffer values = EmptyRecord();
            for (const Map& m : map) {
                const Variant& value = m.source->GetData();
                if (value.IsNull())
                    continue;
                Variant& target = values[m.slot];
                if (!detail::ConvertTo(m.kind, value, target))
                    DatabaseError("Cannot convert the value '" + value.AsString() + "' of field '" +
                                      m.source->FieldName() + "'",
                                  this);
                if (m.size > 0 && target.StringRef().size() > static_cast<size_t>(m.size))
                    target = Variant(target.StringRef().substr(0, static_cast<size_t>(m.size)));
            }
            AddLoadedRecord(std::move(values));
        }
    } catch (...) {
        Resync();
        Source->EnableControls();
        throw;
    }
    if (position != 0 && Source->BookmarkValid(position))
        Source->GotoBookmark(position);
    Source->EnableControls();
    Resync();
}

}  // namespace db
