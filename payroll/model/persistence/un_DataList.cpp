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
    Initialize();
}

void TDataItem::BeforeDestruction()
{
    TkelOrderedItem::BeforeDestruction();
    Finalize();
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
    FQuery->Close();
    FQuery->SQL()->Assign(const_cast<rtl::TStrings*>(Statement));
    Bind();
    FQuery->ExecSQL();
}

void TDataItem::Insert()
{
    rtl::Owned<TInsertSQL> sql(FStructure->CreateInsertSQL());
    SetID(FStructure->NewID());
    Execute(sql.Get(), [this] { AssignParams(FQuery); });
}

void TDataItem::Update()
{
    rtl::Owned<TUniUpdateSql> sql(FStructure->CreateUpdateSQL());
    Execute(sql.Get(), [this] { AssignParams(FQuery); });
}

void TDataItem::Delete()
{
    rtl::Owned<TDeleteSQL> sql(FStructure->CreateDeleteSQL());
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
