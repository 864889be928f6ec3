/*
 * Implements TTydData, a table whose fields are declared in its constructor rather than taken from
 * the table, together with two item lists and three slots for objects handed over to it.
 * BeforeDestruction frees the slots, then the lists, and then runs the base cleanup. SetOwned
 * frees a slot's old object when a different one replaces it.
 */
#include "UurDbf.h"

#include "ClassBuilder.h"
#include "Fields.h"
#include "kelList.h"

RTL_IMPLEMENT_CLASS(TTydData, TUniKvTable)

namespace {

template <class TFieldClass>
void DeclareField(TTydData* Table, const char* Name, bool Required)
{
    // The field is created with the table as owner and is attached to it by SetDataSet.
    auto* field = rtl::New<TFieldClass>(Table);
    field->SetFieldName(Name);
    field->SetRequired(Required);
    field->SetDataSet(Table);
}

}  // namespace

TTydData::TTydData(rtl::TComponent* AOwner)
    : TUniKvTable(AOwner), FItems(rtl::New<TkelList>()), FDataItems(rtl::New<TkelList>())
{
    DeclareField<db::TIntegerField>(this, "OBJ_NUM", true);
    DeclareField<db::TIntegerField>(this, "PARM1", false);
    DeclareField<db::TIntegerField>(this, "PARM2", false);
    DeclareField<db::TIntegerField>(this, "PARM3", false);
    DeclareField<db::TBlobField>(this, "DATA", false);
}

TTydData::~TTydData() = default;

void TTydData::BeforeDestruction()
{
    for (rtl::TObject*& owned : FOwned)
        rtl::FreeAndNil(owned);
    rtl::FreeAndNil(FDataItems);
    rtl::FreeAndNil(FItems);
    TUniKvTable::BeforeDestruction();
}

void TTydData::SetOwned(size_t Index, rtl::TObject* Value)
{
    // at() throws std::out_of_range for an Index above 2 before anything is freed.
    rtl::TObject*& slot = FOwned.at(Index);
    // Setting the same object again keeps it, rather than freeing an object that is still in use.
    if (slot == Value)
        return;
    rtl::Free(slot);
    slot = Value;
}
