/*
 * Gives each data item its own forward-only query and runs its statements through it. Construction
 * creates the query, AfterConstruction calls the virtual Initialize, and BeforeDestruction calls
 * Finalize and frees the query. Insert, Update and Delete each take a fresh statement from the
 * structure, load it into the query and bind parameters before running it; Post picks among them
 * by the row state.
 */
#include "un_DataList.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "UniKv.h"
#include "un_DataStructure.h"

RTL_IMPLEMENT_CLASS(TDataItem, TkelOrderedItem,
    .Property("ID", &TDataItem::GetID, &TDataItem::SetID))
RTL_IMPLEMENT_CLASS(TStructuredDataItem, TDataItem)

// ---------------------------------------------------------------- TDataItem

TDataItem::TDataItem()
{
    FQuery = AlgCreateQuery(DefaultDatabaseName);
    FQuery->SetUniDirectional(true);
}

TDataItem::~TDataItem()
{
    if (FQuery)
        rtl::Destroy(FQuery);
}

void TDataItem::AfterConstruction()
{
    TkelOrderedItem::AfterConstruction();
    // Called here rather than in the constructor so the virtual call reaches the descendant's
    // Initialize.
    Initialize();
}

void TDataItem::BeforeDestruction()
{
    TkelOrderedItem::BeforeDestruction();
    Finalize();
    // Nulled so the destructor's check does not destroy the query a second time.
    rtl::Destroy(FQuery);
    FQuery = nullptr;
}

TDataItem* TDataItem::SetState(TRowState State)
{
    FState = State;
    return this;
}

template <class BindFn>
void TDataItem::Execute(const rtl::TStrings* Statement, BindFn&& Bind)
{
    // Closed first so the query can take the new text; Bind runs after the text is loaded, so it
    // sets the parameters of this statement.
    FQuery->Close();
    FQuery->SQL()->Assign(const_cast<rtl::TStrings*>(Statement));
    Bind();
    FQuery->ExecSQL();
}

namespace {

// The item's structure; without one there is no statement to post with, and
// the error names the item.
TDataStructure* RequireStructure(const TDataItem& Item)
{
    if (!Item.Structure())
        throw EIncompleteData("The objects datastructure is undefined: " + Item.ClassName() + " " +
                              std::to_string(Item.GetID()) + " has no data structure to post with");
    return Item.Structure();
}

}  // namespace

void TDataItem::Insert()
{
    rtl::Owned<TInsertSQL> sql(RequireStructure(*this)->CreateInsertSQL());
    // The identifier is set before the statement runs, so AssignParams binds the new key; it stays
    // set if the statement then fails.
    SetID(FStructure->NewID());
    Execute(sql.Get(), [this] { AssignParams(FQuery); });
}

void TDataItem::Update()
{
    rtl::Owned<TUniUpdateSql> sql(RequireStructure(*this)->CreateUpdateSQL());
    Execute(sql.Get(), [this] { AssignParams(FQuery); });
}

void TDataItem::Delete()
{
    rtl::Owned<TDeleteSQL> sql(RequireStructure(*this)->CreateDeleteSQL());
    // Only the key parameter is bound, under the key field's data name.
    Execute(sql.Get(), [this] { FQuery->ParamByName(FStructure->KeyField()->DataName())->SetAsInteger(GetID()); });
}

void TDataItem::Post()
{
    switch (FState) {
    case rsNew: Insert(); break;
    case rsModified: Update(); break;
    case rsDeleted: Delete(); break;
    case rsUnchanged: break;
    }
    FState = rsUnchanged;
}

// ---------------------------------------------------------------- TStructuredDataItem

void TStructuredDataItem::Initialize()
{
    SetStructure(nullptr);
}
