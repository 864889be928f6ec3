/*
 * Implements income taxes and the blob format of their attributes. A tax compares by name and then
 * by its attribute trees, and builds its expression tree from the attributes. It persists the
 * attributes through TIncomeTaxAttributes: writing serializes the tree into a memory stream that
 * becomes the blob "Attributes", and reading fills a stream from that blob and parses it back, so
 * both sides must use one document name and format.
 */
#include "un_IncomeTax.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelBinarySerialization.h"
#include "kelExpression.h"
#include "un_Compare.h"

RTL_IMPLEMENT_CLASS(TIncomeTax, TkelOrderedItem,
    .Property("ID", &TIncomeTax::GetID, &TIncomeTax::SetID)
    .Property("Template", &TIncomeTax::GetTemplate, &TIncomeTax::SetTemplate)
    .Property("Name", &TIncomeTax::GetName, &TIncomeTax::SetName)
    .Property("Description", &TIncomeTax::GetDescription, &TIncomeTax::SetDescription)
    .Property("Attributes", &TIncomeTax::GetAttributes, &TIncomeTax::SetAttributes))

namespace {

constexpr const char* AttributesName = "Attributes";

// Lets go of what a reader handed over: one item reference of an item, or
// the object itself.
void Discard(rtl::TObject* Obj)
{
    if (!Obj)
        return;
    if (rtl::Query<IkelItem>(Obj))
        TObjectItemRelease(Obj);
    else
        rtl::Destroy(Obj);
}

}  // namespace

TkelCompare TIncomeTax::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TIncomeTax*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TIncomeTax expected.");
    TkelCompare byName = TCompare::Strings(FName, other->FName);
    if (byName != cmpEqual)
        return byName;
    // With a tree on one side only, 1 against 0 puts the missing tree first; with neither, 0
    // against 0 gives equal.
    if (!FAttributes || !other->FAttributes)
        return TCompare::Integers(FAttributes ? 1 : 0, other->FAttributes ? 1 : 0);
    return FAttributes->CompareTo(other->FAttributes.Get());
}

TkelExpressionTree* TIncomeTax::CreateExpressionTree()
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(FName));
    if (FAttributes)
        tree->Insert(FAttributes.Get(), false, false);
    return tree.Release();
}

void TIncomeTax::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineBlobProperty(AttributesName);
}

void TIncomeTax::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    TIncomeTaxAttributes::Write(stream.Get(), FAttributes.Get(), Writer->GetLog());
    // Rewinds the filled stream so the blob is taken from its first byte.
    stream->SetPosition(0);
    Writer->WriteBlobProperty(AttributesName, stream.Get());
}

void TIncomeTax::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Reader->ReadBlobProperty(AttributesName, stream.Get());
    // Rewinds before parsing, since the reader starts where the stream stands; an empty blob
    // yields a nil tree and so clears the attributes.
    stream->SetPosition(0);
    rtl::Owned<TkelExpressionTree> tree(TIncomeTaxAttributes::Read(stream.Get(), Reader->GetLog()));
    SetAttributes(tree.Get());
}

void TIncomeTaxAttributes::Write(rtl::TStream* Stream, TkelExpressionTree* Tree, TkelLog* Log)
{
    rtl::Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(Stream, Log, true, BufferSize));
    writer->WriteObject(AttributesName, Tree);
    writer->Flush();
}

TkelExpressionTree* TIncomeTaxAttributes::Read(rtl::TStream* Stream, TkelLog* Log)
{
    // An empty stream holds no document at all, so it yields nil instead of a read error.
    if (Stream->Size() == 0)
        return nullptr;
    rtl::Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(Stream, Log, BufferSize));
    rtl::TObject* read = reader->ReadObject(AttributesName);
    auto* tree = dynamic_cast<TkelExpressionTree*>(read);
    // Whatever was read is let go before raising, both on a damaged document and on an object of
    // another class; a damaged document decides the exception when both hold.
    if (reader->HasErrors() || (read && !tree)) {
        Discard(read);
        if (reader->HasErrors())
            throw rtl::EReadError("The attributes of an income tax cannot be read: the stored document is damaged");
        throw rtl::EInvalidCast("Invalid typecast. TkelExpressionTree expected.");
    }
    return tree;
}
