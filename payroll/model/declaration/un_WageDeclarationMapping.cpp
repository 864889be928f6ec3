/*
 * Registers the mapping record classes and gives the Dutch 2006 record its ordering and relational
 * storage. Defining and writing handle the published properties first and then the Mapping blob.
 * Reading takes them in the same order, so these sequences must stay matched. The tree is held
 * through an item reference that SetMapping resets, and a read hands its tree to SetMapping.
 */
#include "un_WageDeclarationMapping.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "kelExpression.h"
#include "un_Compare.h"
#include "un_TreeBlob.h"

RTL_IMPLEMENT_CLASS(TWageDeclarationMapping, TkelOrderedItem,
    .Property("ID", &TWageDeclarationMapping::GetID, &TWageDeclarationMapping::SetID)
    .Property("Mapping", &TWageDeclarationMapping::GetMapping, &TWageDeclarationMapping::SetMapping))
RTL_IMPLEMENT_CLASS(TWageDeclarationMappingNl2006, TWageDeclarationMapping)

namespace {

// One property name is shared by define, write and read, so the blob is always found under the
// name it was stored with.
constexpr const char* MappingName = "Mapping";

}  // namespace

TWageDeclarationMapping::~TWageDeclarationMapping() = default;

void TWageDeclarationMapping::SetMapping(TkelExpressionTree* Value)
{
    FMapping.Reset(Value);
}

TkelCompare TWageDeclarationMappingNl2006::CompareTo(rtl::TObject* Obj)
{
    if (!rtl::Is<TWageDeclarationMappingNl2006>(Obj))
        throw rtl::EInvalidCast("Invalid typecast. TWageDeclarationMappingNl2006 expected.");
    // Records are ordered by ID alone, so two records with equal IDs compare equal.
    return TCompare::Integers(GetID(), rtl::As<TWageDeclarationMappingNl2006>(Obj)->GetID());
}

void TWageDeclarationMappingNl2006::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineBlobProperty(MappingName);
}

void TWageDeclarationMappingNl2006::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    TTreeBlob::WriteProperty(Writer, MappingName, GetMapping(), false);
}

void TWageDeclarationMappingNl2006::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // The read hands over the creator's reference: the record keeps the only one.
    rtl::Owned<TkelExpressionTree> mapping(TTreeBlob::ReadProperty(Reader, MappingName, false));
    SetMapping(mapping.Get());
}
