/*
 * Implements the object graph used by the relational dataset writer and reader tests, plus the
 * helpers those tests inspect results with. TRoot describes its columns and relations to the
 * writer, writes its values in the same order, and reads them back in that order. TLeaf has no
 * relational methods; only its two registered properties describe it. TRegisteredGraphClasses
 * registers both classes for one scope. TRecordingLog keeps every message as text, and
 * DumpDataSets turns the resulting datasets into comparable text. MakeGraph builds the one graph
 * the tests share, with a leaf shared by two roots and two leaves that compare equal.
 */
#include "TestGraph.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelDataSetSn.h"
#include "kelObjectRegistry.h"
#include "kelSets.h"

// Label and Size are the only published properties, so they are all of a leaf that property-based
// serialisation can see.
RTL_IMPLEMENT_CLASS(TLeaf, TkelOrderedItem,
    .Property("Label", &TLeaf::GetLabel, &TLeaf::SetLabel)
    .Property("Size", &TLeaf::GetSize, &TLeaf::SetSize))
RTL_IMPLEMENT_CLASS(TRoot, TkelItem)
RTL_IMPLEMENT_CLASS(dstest::TRecordingLog, TkelLog)

TkelCompare TLeaf::CompareTo(rtl::TObject* obj)
{
    // The order is a plain byte-wise string compare of labels. For example, "Friend" against
    // "Partner" gives a negative value and so cmpSmaller. Size plays no part, so two "Friend"
    // leaves of any sizes are cmpEqual.
    int c = FLabel.compare(rtl::As<TLeaf>(obj)->FLabel);
    return c < 0 ? cmpSmaller : c > 0 ? cmpGreater : cmpEqual;
}

// Stores the child in Children and sets its Parent back-pointer, which holds no reference. It
// returns the child so calls can be chained, as MakeGraph does with Bob.
TRoot* TRoot::AddChild(TRoot* Child)
{
    Children.emplace_back(Child);
    Child->Parent = this;
    return Child;
}

// The leaf gets no link back to the root. The same leaf may therefore sit in the Friends of
// several roots, as Friend#1 does in Anna's and Cleo's.
TLeaf* TRoot::AddFriend(TLeaf* Friend)
{
    Friends.emplace_back(Friend);
    return Friend;
}

void TRoot::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefineStringProperty("Name", 40);
    Writer->DefineIntegerProperty("Count");
    Writer->DefineRealProperty("Amount");
    Writer->DefineBooleanProperty("Active");
    Writer->DefineDateProperty("Born");
    Writer->DefineBlobProperty("Notes");
    Writer->DefineOneToOneRelation("Partner", &TLeaf::StaticClass());
    Writer->DefineOneToOneRelation("Parent", &TRoot::StaticClass());
    // "Missing" is defined as a column here, but RelationalWriteObject never writes it. Reading it
    // therefore meets a relation that was defined but given no value.
    Writer->DefineOneToOneRelation("Missing", &TLeaf::StaticClass());
    Writer->DefineOneToManyRelation("Children", &TRoot::StaticClass());
    Writer->DefineManyToManyRelation("Friends", &TLeaf::StaticClass());
}

void TRoot::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WriteStringProperty("Name", Name);
    Writer->WriteIntegerProperty("Count", Count);
    Writer->WriteRealProperty("Amount", Amount);
    Writer->WriteBooleanProperty("Active", Active);
    Writer->WriteDateProperty("Born", Born.Get());
    // The blob goes through a memory stream of exactly Notes.size() bytes. Embedded NUL bytes are
    // kept, so "blob\0bytes" stays 10 bytes.
    rtl::TMemoryStream notes;
    notes.Write(Notes.data(), static_cast<int32_t>(Notes.size()));
    Writer->WriteBlobProperty("Notes", &notes);
    // Partner and Parent are only written when set. For the root Anna, Parent is null, so no
    // Parent relation is written for it.
    if (Partner)
        Writer->WriteOneToOneRelation("Partner", Partner.Get());
    if (Parent)
        Writer->WriteOneToOneRelation("Parent", Parent);
    // The Begin/End pair is written even when Children is empty, so the reader always finds the
    // relation's bounds.
    Writer->BeginWriteOneToManyRelation("Children");
    for (const auto& child : Children)
        Writer->WriteOneToManyRelationElement(child.Get());
    Writer->EndWriteOneToManyRelation();
    Writer->BeginWriteManyToManyRelation("Friends");
    for (const auto& leaf : Friends)
        Writer->WriteManyToManyRelationElement(leaf.Get());
    Writer->EndWriteManyToManyRelation();
}

void TRoot::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Name = Reader->ReadStringProperty("Name");
    Count = Reader->ReadIntegerProperty("Count");
    Amount = Reader->ReadRealProperty("Amount");
    Active = Reader->ReadBooleanProperty("Active");
    Born.Reset(Reader->ReadDateProperty("Born"));
    rtl::TMemoryStream notes;
    Reader->ReadBlobProperty("Notes", &notes);
    // Notes is sized to the stream's full length. The stream is then rewound to 0, so the read
    // starts at the first byte wherever ReadBlobProperty left the position.
    Notes.assign(static_cast<size_t>(notes.Size()), '\0');
    notes.SetPosition(0);
    notes.Read(Notes.data(), static_cast<int32_t>(Notes.size()));
    Partner.Reset(rtl::As<TLeaf>(Reader->ReadOneToOneRelation("Partner", &TLeaf::StaticClass())));
    // Parent is a plain pointer, so the object read here is not held by this root.
    Parent = rtl::As<TRoot>(Reader->ReadOneToOneRelation("Parent", &TRoot::StaticClass()));
    Missing.Reset(rtl::As<TLeaf>(Reader->ReadOneToOneRelation("Missing", &TLeaf::StaticClass())));
    Reader->BeginReadOneToManyRelation("Children", &TRoot::StaticClass());
    // The loop reads elements until EndReadOneToManyRelation returns true. Elements are appended,
    // so reading into a root that already has children adds to them.
    while (!Reader->EndReadOneToManyRelation())
        Children.emplace_back(rtl::As<TRoot>(Reader->ReadOneToManyRelationElement()));
    Reader->BeginReadManyToManyRelation("Friends", &TLeaf::StaticClass());
    while (!Reader->EndReadManyToManyRelation())
        Friends.emplace_back(rtl::As<TLeaf>(Reader->ReadManyToManyRelation()));
}

namespace dstest {

TRegisteredGraphClasses::TRegisteredGraphClasses()
{
    // The destructor unregisters the two classes in the reverse order of registration.
    GetClassRegistry()->RegisterClass(TRoot::StaticClass());
    GetClassRegistry()->RegisterClass(TLeaf::StaticClass());
}

TRegisteredGraphClasses::~TRegisteredGraphClasses()
{
    GetClassRegistry()->UnregisterClass(TLeaf::StaticClass());
    GetClassRegistry()->UnregisterClass(TRoot::StaticClass());
}

void TRecordingLog::Log(const TkelMessage* Message)
{
    Codes.push_back(Message->Code());
    // The line is the code, a space, the origin, ": " and the text. Codes keeps the bare codes in
    // the same order.
    Lines.push_back(rtl::IntToStr(Message->Code()) + " " + Message->Origin() + ": " + Message->Text());
}

// A line is kept only if it contains none of the five marker substrings, which may appear anywhere
// in the line.
std::vector<std::string> TRecordingLog::Problems() const
{
    std::vector<std::string> problems;
    for (const std::string& line : Lines)
        if (line.find(": Writer : entry") == std::string::npos && line.find(": Writer : exit") == std::string::npos &&
            line.find(": Reader : entry") == std::string::npos && line.find(": Reader : exit") == std::string::npos &&
            line.find("writing serialization id") == std::string::npos)
            problems.push_back(line);
    return problems;
}

namespace {

// Null fields print "null", whatever their type. Dates print as yyyy-mm-dd only, so any time part
// never shows. Booleans print as true or false, and every other type uses AsString.
std::string ValueText(db::TField* Field)
{
    if (Field->IsNull())
        return "null";
    switch (Field->DataType()) {
    case db::TFieldType::ftDate: return rtl::FormatDateTime("yyyy-mm-dd", Field->AsDateTime());
    case db::TFieldType::ftBoolean: return Field->AsBoolean() ? "true" : "false";
    default: return Field->AsString();
    }
}

}  // namespace

// Each dataset gives a header line of its name followed by " field type" pairs; the type name has
// its first two characters dropped. "(size)" is added only for sizes above 0. An inactive dataset
// gives only its header. Active datasets get one line per record, indented two spaces, and the
// walk leaves each cursor at Eof.
std::string DumpDataSets(TkelNameOrderedSet* DataSets)
{
    std::string out;
    for (int32_t i = 0; i < DataSets->GetSize(); ++i) {
        auto* item = rtl::As<TkelDataSetItem>(DataSets->GetElement(i));
        db::TDataSet* dataSet = item->DataSet();
        out += item->GetName() + ":";
        for (db::TField* field : *dataSet->Fields()) {
            out += " " + field->FieldName() + " " + std::string(db::FieldTypeName(field->DataType())).substr(2);
            if (field->Size() > 0)
                out += "(" + rtl::IntToStr(field->Size()) + ")";
        }
        out += "\n";
        if (!dataSet->Active())
            continue;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            std::string row;
            for (db::TField* field : *dataSet->Fields())
                row += (row.empty() ? "" : "|") + ValueText(field);
            out += "  " + row + "\n";
        }
    }
    return out;
}

// Born is the leap day 2020-02-29. Notes is built with an explicit length of 10, so the NUL inside
// it is kept. The second "Friend" leaf compares equal to `first` but is a separate object. `first`
// is shared by Cleo and Anna.
TRoot* MakeGraph()
{
    auto* root = rtl::New<TRoot>("Anna");
    root->Count = 3;
    root->Amount = 1.5;
    root->Active = true;
    root->Born.Reset(rtl::New<TkelDate>(2020, 2, 29));
    root->Notes = std::string("blob\0bytes", 10);
    root->SetPartner(rtl::New<TLeaf>("Partner", 1));
    TRoot* bob = root->AddChild(rtl::New<TRoot>("Bob"));
    bob->AddChild(rtl::New<TRoot>("Dirk"));
    TRoot* cleo = root->AddChild(rtl::New<TRoot>("Cleo"));
    TLeaf* first = rtl::New<TLeaf>("Friend", 2);
    cleo->AddFriend(first);
    root->AddFriend(first);
    root->AddFriend(rtl::New<TLeaf>("Friend", 2));
    return root;
}

}  // namespace dstest
