/*
 * Keeps one row of TBL_DESCRIPTIONS in an item. Initialize builds the item's own structure, and
 * SetTypeGroup keeps one equality filter on the group column in that structure's where clause.
 * ReadItem adds a temporary filter on code and group, runs the select on the item's query and
 * loads the row through ReadFromDataSet. AssignParams and WriteToDataSet move the same four values
 * out under the data names the structure defines, so statement parameters and select aliases
 * match. Finalize frees the structure and drops the filter pointer into it.
 */
#include "un_CoreDataItem.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "un_DataStructure.h"
#include "un_WhereFilter.h"

RTL_IMPLEMENT_CLASS(TCoreDataItem, TDataItem,
    .Property("Value", &TCoreDataItem::GetValue, &TCoreDataItem::SetValue)
    .Property("TypeGroup", &TCoreDataItem::GetTypeGroup, &TCoreDataItem::SetTypeGroup)
    .Property("Description", &TCoreDataItem::GetDescription, &TCoreDataItem::SetDescription))

namespace {

// Data names: the aliases of the select and the parameter names of the statements, so the reading
// and binding methods below meet the structure under these names.
const char* const KeyData = "ID";
const char* const GroupData = "SelectionGroup";
const char* const ValueData = "SelectionValue";
const char* const DescriptionData = "Description";

}  // namespace

TkelCompare TCoreDataItem::CompareTo(rtl::TObject* obj)
{
    auto* other = dynamic_cast<TCoreDataItem*>(obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TCoreDataItem expected");
    // Group decides first: ("AT", 7) sorts before ("LND", 1) whatever the codes; only equal groups
    // go on to compare Value.
    int c = FTypeGroup.compare(other->FTypeGroup);
    if (c == 0)
        c = FValue < other->FValue ? -1 : FValue > other->FValue ? 1 : 0;
    return c < 0 ? cmpSmaller : c > 0 ? cmpGreater : cmpEqual;
}

void TCoreDataItem::Initialize()
{
    FValue = -1;
    FTypeGroup.clear();
    FDescription.clear();
    FTypeGroupFilter = nullptr;
    // CreateStructure is virtual and Initialize runs from AfterConstruction, when the dynamic type
    // is complete, so a descendant's override is the one called here.
    SetStructureRef(CreateStructure());
}

void TCoreDataItem::Finalize()
{
    // The structure and group filter pointers are dropped before the structure is freed, since the
    // filter lives in that structure's clause; no member is left pointing at freed memory.
    TDataStructure* structure = Structure();
    SetStructureRef(nullptr);
    FTypeGroupFilter = nullptr;
    rtl::Free(structure);
}

TDataStructure* TCoreDataItem::CreateStructure()
{
    // Owned frees the half-built structure if a later step throws; Release hands it to the caller.
    rtl::Owned<TDataStructure> structure(rtl::New<TDataStructure>());
    structure->SetTableName("TBL_DESCRIPTIONS");
    structure->SetGeneratorName("GN_DESCRIPTOINS");
    // The key goes in by SetKeyField, not AddField, so it stays out of the field list and the
    // statements write it separately and first.
    structure->SetKeyField(rtl::New<TDataField>("DS_ID", KeyData, varInteger));
    structure->AddField("DS_GROUP", GroupData, varString);
    structure->AddField("DS_VALUE", ValueData, varInteger);
    structure->AddField("DS_DESCRIPTION", DescriptionData, varString);
    return structure.Release();
}

void TCoreDataItem::SetTypeGroup(const std::string& Value)
{
    TWhereClause* clause = Structure()->WhereClause();
    if (FTypeGroupFilter) {
        // The member is cleared before RemoveFilter runs, so a throwing removal leaves no pointer
        // to a filter the clause may no longer hold.
        TWhereFilter* old = std::exchange(FTypeGroupFilter, nullptr);
        clause->RemoveFilter(old);
    }
    FTypeGroup = Value;
    if (Value.empty())
        return;
    // Quoted, so the group goes in as an SQL string literal; TWhereFilter::GetText refuses an
    // unquoted value that is no number, such as AT.
    auto* filter = rtl::New<TWhereFilter>(Structure()->GetFieldName(GroupData), Value, loEqual);
    filter->SetQuoted(true);
    if (!clause->AddFilter(filter)) {
        // An equal filter is there already (not ours to remove later).
        rtl::Free(filter);
        return;
    }
    FTypeGroupFilter = filter;
}

void TCoreDataItem::AssignParams(TUniKvQuery* Query)
{
    Query->ParamByName(KeyData)->SetAsInteger(GetID());
    Query->ParamByName(GroupData)->SetAsString(FTypeGroup);
    Query->ParamByName(ValueData)->SetAsInteger(FValue);
    Query->ParamByName(DescriptionData)->SetAsString(FDescription);
}

void TCoreDataItem::ReadFromDataSet(db::TDataSet* DataSet)
{
    SetID(DataSet->FieldByName(KeyData)->AsInteger());
    // SetTypeGroup rather than a plain assignment, so the where clause's group filter follows the
    // group of the row read.
    SetTypeGroup(DataSet->FieldByName(GroupData)->AsString());
    FValue = DataSet->FieldByName(ValueData)->AsInteger();
    FDescription = DataSet->FieldByName(DescriptionData)->AsString();
    if (GetState() != rsUnchanged)
        SetState(rsModified);
}

void TCoreDataItem::WriteToDataSet(db::TDataSet* DataSet)
{
    TDataStructure* structure = Structure();
    // Insert opens a new row; SetFieldValue answers false for a field the dataset lacks, and that
    // value is then left unset in the row.
    DataSet->Insert();
    TDataStructure::SetFieldValue(DataSet, structure->KeyField(), GetID());
    TDataStructure::SetFieldValue(DataSet, structure->FindField(GroupData), FTypeGroup);
    TDataStructure::SetFieldValue(DataSet, structure->FindField(ValueData), FValue);
    TDataStructure::SetFieldValue(DataSet, structure->FindField(DescriptionData), FDescription);
    // A false answer returns with the row not posted.
    if (OnBeforePost && !OnBeforePost(DataSet))
        return;
    DataSet->Post();
}

TCoreDataItem* TCoreDataItem::Assign(TCoreDataItem* Source)
{
    if (!Source)
        throw rtl::EInvalidCast("Invalid typecast. TCoreDataItem expected");
    SetID(Source->GetID());
    // SetTypeGroup replaces this item's own filter by one for Source's group; Source's filter
    // stays in Source's structure.
    SetTypeGroup(Source->FTypeGroup);
    FValue = Source->FValue;
    FDescription = Source->FDescription;
    SetState(Source->GetState());
    return this;
}

void TCoreDataItem::ReadItem(int32_t Value, const std::string& Group)
{
    TDataStructure* structure = Structure();
    // The group ANDs the group column equal to Group, quoted, with the code column equal to Value;
    // the code may go unquoted because IntToStr gives a number, so 5 gives "(DS_VALUE = 5)". The
    // clause may also hold the item's own group filter, and clause items are joined with AND as
    // well.
    auto* group = rtl::New<TWhereFilterGroup>(wcAnd);
    rtl::ItemRef<TWhereFilterGroup> hold(group);
    auto* byGroup = rtl::New<TWhereFilter>(structure->GetFieldName(GroupData), Group, loEqual);
    byGroup->SetQuoted(true);
    group->Add(byGroup);
    group->Add(rtl::New<TWhereFilter>(structure->GetFieldName(ValueData), rtl::IntToStr(Value), loEqual));
    bool added = structure->WhereClause()->AddGroup(group);
    // Locals are destroyed in reverse order, so on every exit, thrown or not, this removes the
    // group before hold lets it go; a group AddGroup refused was never added by this call and is
    // left alone.
    struct RemoveGroup {
        TDataStructure* Structure;
        TWhereFilterGroup* Group;
        bool Added;
        ~RemoveGroup()
        {
            if (!Added)
                return;
            try {
                Structure->WhereClause()->RemoveGroup(Group);
            } catch (...) {  // a clause whose texts cannot be made keeps the group
            }
        }
    } removeGroup{structure, group, added};

    rtl::Owned<TSelectSQL> sql(structure->CreateSelectSQL());
    TUniKvQuery* query = Query();
    // The query is closed before its statement text is replaced.
    if (query->Active())
        query->Close();
    query->SQL()->Assign(sql.Get());
    try {
        query->Open();
        if (!query->IsEmpty())
            ReadFromDataSet(query);
    } catch (...) {
        // Closed and cleared on error just as on success, so the query never keeps this one-off
        // select.
        query->Close();
        query->SQL()->Clear();
        throw;
    }
    query->Close();
    query->SQL()->Clear();
}
