// The relational dataset reader: the written graph read back, records reached
// twice, missing fields and relations, and datasets laid out by hand as the SQL
// data readers lay them out.
#include "TestGraph.h"

#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"

#include "DataSet.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "kelDateTime.h"
#include "Streams.h"
#include "kelObjectRegistry.h"
#include "kelSets.h"
#include "kelTime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dstest;

namespace {

// Reader items over the datasets of a written set (class items), and the
// written link items themselves.
TkelNameOrderedSet* ReaderSet(TkelNameOrderedSet* Written)
{
    auto* sets = rtl::New<TkelNameOrderedSet>();
    for (int32_t i = 0; i < Written->GetSize(); ++i) {
        rtl::TObject* item = Written->GetElement(i);
        if (auto* classItem = dynamic_cast<TkelClassWriterDataSetItem*>(item))
            sets->Add(rtl::New<TkelClassReaderDataSetItem>(classItem, classItem->ItemClass()));
        else
            sets->Add(item);
    }
    return sets;
}

class DataSetReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtl::Owned<TkelNameOrderedSet> written(rtl::New<TkelNameOrderedSet>());
        {
            rtl::Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(written.Get(), nullptr));
            rtl::ItemRef<TRoot> root(MakeGraph());  // the written set's items hold it too
            writer->WriteObject("Root", root.Get());
        }
        // The written set goes; the reader items keep what they read.
        FSets.Reset(ReaderSet(written.Get()));
    }

    TRoot* Read(const std::string& Name) { return rtl::As<TRoot>(FReader->ReadObject(Name)); }

    TRegisteredGraphClasses FClasses;
    rtl::Owned<TkelNameOrderedSet> FSets;
    rtl::Owned<TRecordingLog> FLog{rtl::New<TRecordingLog>()};
    rtl::Owned<TkelDataSetReader> FReader;

    void MakeReader() { FReader.Reset(rtl::New<TkelDataSetReader>(FSets.Get(), FLog.Get())); }
};

TEST_F(DataSetReader, TheWrittenGraphReadsBack)
{
    MakeReader();
    TRoot* root = Read("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name, "Anna");
    EXPECT_EQ(root->Count, 3);
    EXPECT_EQ(root->Amount, 1.5);
    EXPECT_TRUE(root->Active);
    EXPECT_EQ(root->Born->GetYear(), 2020);
    EXPECT_EQ(root->Born->GetMonth(), 2);
    EXPECT_EQ(root->Born->GetDay(), 29);
    EXPECT_EQ(root->Notes, std::string("blob\0bytes", 10));
    ASSERT_NE(root->Partner.Get(), nullptr);
    EXPECT_EQ(root->Partner->GetLabel(), "Partner");
    EXPECT_EQ(root->Parent, nullptr);
    EXPECT_EQ(root->Missing.Get(), nullptr);

    // The self relation: children in dataset order, each with its own elements.
    ASSERT_EQ(root->Children.size(), 2u);
    TRoot* bob = root->Children[0].Get();
    TRoot* cleo = root->Children[1].Get();
    EXPECT_EQ(bob->Name, "Bob");
    EXPECT_EQ(cleo->Name, "Cleo");
    ASSERT_EQ(bob->Children.size(), 1u);
    EXPECT_EQ(bob->Children[0]->Name, "Dirk");
    EXPECT_TRUE(cleo->Children.empty());
    // Back-references reach the objects being read.
    EXPECT_EQ(bob->Parent, root);
    EXPECT_EQ(cleo->Parent, root);
    EXPECT_EQ(bob->Children[0]->Parent, bob);

    // The owner's record stays current across a relation of its own class:
    // Bob has no friends of his own, Cleo has one, the root two.
    EXPECT_TRUE(bob->Friends.empty());
    ASSERT_EQ(cleo->Friends.size(), 1u);
    ASSERT_EQ(root->Friends.size(), 2u);
    // Equal leaves stay distinct objects; a record reached twice is one object.
    EXPECT_NE(root->Friends[0].Get(), root->Friends[1].Get());
    EXPECT_EQ(root->Friends[0]->CompareTo(root->Friends[1].Get()), cmpEqual);
    EXPECT_EQ(cleo->Friends[0].Get(), root->Friends[0].Get());

    // Only the relations written without an object: nil and 3558 (the
    // children have no partner, the root no parent, nobody a missing leaf).
    std::vector<std::string> expected;
    for (const char* relation :
         {"Parent", "Missing", "Missing", "Missing", "Missing", "Partner", "Partner", "Partner"})
        expected.push_back(std::string("3558 TkelDataSetReader.ReadRelation(): No record found in dataset ") +
                           (std::string(relation) == "Parent" ? "TRoot" : "TLeaf") + " for relation " + relation +
                           " with identifier -1");
    std::vector<std::string> problems = FLog->Problems();
    std::sort(problems.begin(), problems.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(problems, expected);
    root->Free();
}

TEST_F(DataSetReader, ASecondReadMakesANewRootThatSharesTheRest)
{
    MakeReader();
    TRoot* first = Read("Root");
    // The caller lets go of the first root before reading again; the reader
    // items still hold what they read.
    first->Free();
    TRoot* second = Read("Root");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ASSERT_EQ(second->Children.size(), 2u);
    // The children are the records' objects, read with the first root.
    EXPECT_EQ(second->Children[0]->Parent, first);
    EXPECT_EQ(second->Children[0]->Parent->Name, "Anna");
    // Freeing the set while the caller still holds its root.
    FReader.Reset();
    FSets.Reset();
    EXPECT_EQ(second->Children[1]->Friends[0]->GetLabel(), "Friend");
    second->Free();
}

TEST_F(DataSetReader, UnknownRootsAndClasses)
{
    MakeReader();
    EXPECT_EQ(FReader->ReadObject("Nobody"), nullptr);
    EXPECT_EQ(FReader->ReadObject("root"), nullptr);  // names match exactly
    EXPECT_EQ(FLog->Problems(),
              (std::vector<std::string>{
                  "3523 TkelDataSetReader.ReadObject(): Cannot read top level object: no such object 'Nobody'.",
                  "3523 TkelDataSetReader.ReadObject(): Cannot read top level object: no such object 'root'."}));

    // Without the leaves' dataset, relations to leaves read nothing.
    FSets->Remove(FSets->GetByName("TLeaf"));
    FLog->Lines.clear();
    TRoot* root = Read("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Partner.Get(), nullptr);
    EXPECT_TRUE(root->Friends.empty());
    std::vector<std::string> problems = FLog->Problems();
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "3557 TkelDataSetReader.ReadOneToOneRelation(): Dataset for classtype 'TLeaf' not found."),
              problems.end());
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "3555 TkelDataSetReader.BeginReadManyToManyRelation(): Cannot read relation: many-to-many "
                        "relation 'Friends' is not defined."),
              problems.end());
    root->Free();

    // A class the registry does not know.
    GetClassRegistry()->UnregisterClass(TRoot::StaticClass());
    FLog->Lines.clear();
    EXPECT_EQ(FReader->ReadObject("Root"), nullptr);
    EXPECT_EQ(FLog->Problems(), std::vector<std::string>{"3522 TkelDataSetReader.CreateObject(): Metaclass 'TRoot' "
                                                         "unregistered: instance cannot be instantiated."});
    GetClassRegistry()->RegisterClass(TRoot::StaticClass());
}

// Reads every kind of property by names its dataset lacks.
class TProbe : public TkelItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TProbe)
public:
    bool IsEqual(rtl::TObject* obj) override { return obj == this; }
    void RelationalDefineObject(TkelRelationalSerializationWriter*) override {}
    void RelationalWriteObject(TkelRelationalSerializationWriter*) override {}
    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override
    {
        Text = Reader->ReadStringProperty("Text");
        Wide = Reader->ReadWideStringProperty("Wide");
        Letter = Reader->ReadCharProperty("Letter");
        Flag = Reader->ReadBooleanProperty("Flag");
        Kind = Reader->ReadEnumProperty("Kind");
        Number = Reader->ReadIntegerProperty("Number");
        Big = Reader->ReadInt64Property("Big");
        Real = Reader->ReadRealProperty("Real");
        Day.Reset(Reader->ReadDateProperty("Day"));
        Time.Reset(Reader->ReadTimeProperty("Time"));
        Moment.Reset(Reader->ReadDateTimeProperty("Moment"));
        rtl::TMemoryStream blob;
        Reader->ReadBlobProperty("Blob", &blob);
        BlobSize = static_cast<int32_t>(blob.Size());
        Empty = Reader->ReadCharProperty("SerializationName");
        Other = Reader->ReadOneToOneRelation("Other", &TProbe::StaticClass());
        Reader->BeginReadOneToManyRelation("Items", &TLeaf::StaticClass());
        ElementWithoutRelation = Reader->ReadOneToManyRelationElement();
        EndAnswer = Reader->EndReadOneToManyRelation();
    }

    std::string Text = "x";
    std::u16string Wide = u"x";
    char Letter = 'x';
    bool Flag = true;
    int32_t Kind = 9, Number = 9;
    int64_t Big = 9;
    double Real = 9;
    rtl::ItemRef<TkelDate> Day;
    rtl::ItemRef<TkelTime> Time;
    rtl::ItemRef<TkelDateTime> Moment;
    int32_t BlobSize = 9;
    char Empty = 'x';
    rtl::TObject* Other = this;
    rtl::TObject* ElementWithoutRelation = this;
    bool EndAnswer = false;
};

// An object that is no item (no reference count), owned by whoever reads it.
class TPlainSetting : public TkelNonReferenceCountedInterfacedObject, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TPlainSetting)
public:
    void RelationalDefineObject(TkelRelationalSerializationWriter*) override {}
    void RelationalWriteObject(TkelRelationalSerializationWriter*) override {}
    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override
    {
        Size = Reader->ReadIntegerProperty("Size");
    }
    int32_t Size = 0;
};

// A part whose read fails for a negative size, as a model object refuses a
// bad row.
class TFragilePart : public TPlainSetting {
    RTL_DECLARE_CLASS(TFragilePart)
public:
    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override
    {
        TPlainSetting::RelationalReadObject(Reader);
        if (Size < 0)
            throw rtl::Exception("a part of negative size");
    }
};

// No item either, as the setting: it owns the setting it reads and frees it
// when it goes. Its parts are only read (and freed at once).
class TSettingOwner : public TkelNonReferenceCountedInterfacedObject, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TSettingOwner)
public:
    ~TSettingOwner() override { rtl::Destroy(Setting); }
    void RelationalDefineObject(TkelRelationalSerializationWriter*) override {}
    void RelationalWriteObject(TkelRelationalSerializationWriter*) override {}
    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override
    {
        Setting = dynamic_cast<TPlainSetting*>(Reader->ReadOneToOneRelation("Setting", &TPlainSetting::StaticClass()));
        // The same record through a second relation within the read.
        Again = dynamic_cast<TPlainSetting*>(Reader->ReadOneToOneRelation("Setting", &TPlainSetting::StaticClass()));
        Reader->BeginReadOneToManyRelation("Parts", &TFragilePart::StaticClass());
        while (!Reader->EndReadOneToManyRelation()) {
            rtl::Destroy(Reader->ReadOneToManyRelationElement());
            ++Parts;
        }
    }
    TPlainSetting* Setting = nullptr;
    TPlainSetting* Again = nullptr;
    int32_t Parts = 0;
};

}  // namespace

#include "ClassBuilder.h"
RTL_IMPLEMENT_CLASS(TProbe, TkelItem)
RTL_IMPLEMENT_CLASS(TPlainSetting, TkelNonReferenceCountedInterfacedObject)
RTL_IMPLEMENT_CLASS(TSettingOwner, TkelNonReferenceCountedInterfacedObject)
RTL_IMPLEMENT_CLASS(TFragilePart, TPlainSetting)

namespace {

// A class dataset as a data reader makes it: owned by its reader item.
TkelClassReaderDataSetItem* HandMadeItem(const rtl::ClassInfo& Class, const std::vector<std::string>& IntegerFields)
{
    auto* dataSet = rtl::New<db::TMemDataSet>();
    dataSet->SetName(Class.Name());
    dataSet->FieldDefs()->Add("SerializationId", db::TFieldType::ftInteger);
    dataSet->FieldDefs()->Add("SerializationName", db::TFieldType::ftString, 128);
    for (const std::string& name : IntegerFields)
        dataSet->FieldDefs()->Add(name, db::TFieldType::ftInteger);
    dataSet->Open();
    return rtl::New<TkelClassReaderDataSetItem>(dataSet, &Class);
}

TEST(DataSetReaderDefaults, MissingFieldsGiveDefaults)
{
    GetClassRegistry()->RegisterClass(TProbe::StaticClass());
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    TkelClassReaderDataSetItem* item = HandMadeItem(TProbe::StaticClass(), {});
    sets->Add(item);
    item->DataSet()->AppendRecord({7, std::string()});
    item->DataSet()->AppendRecord({8, std::string("Probe")});
    rtl::Owned<TRecordingLog> log(rtl::New<TRecordingLog>());
    rtl::Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), log.Get()));
    auto* probe = rtl::As<TProbe>(reader->ReadObject("Probe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Text, "");
    EXPECT_EQ(probe->Wide, u"");
    EXPECT_EQ(probe->Letter, '\0');
    EXPECT_FALSE(probe->Flag);
    EXPECT_EQ(probe->Kind, 0);
    EXPECT_EQ(probe->Number, 0);
    EXPECT_EQ(probe->Big, 0);
    EXPECT_EQ(probe->Real, 0.0);
    rtl::Owned<TkelDate> today(rtl::New<TkelDate>());
    EXPECT_EQ(probe->Day->CompareTo(today.Get()), cmpEqual);
    EXPECT_NE(probe->Time.Get(), nullptr);
    EXPECT_NE(probe->Moment.Get(), nullptr);
    EXPECT_EQ(probe->BlobSize, 0);
    EXPECT_EQ(probe->Empty, 'P');
    EXPECT_EQ(probe->Other, nullptr);
    EXPECT_EQ(probe->ElementWithoutRelation, nullptr);
    EXPECT_TRUE(probe->EndAnswer);
    const std::vector<std::string> expected = {
        "3556 TkelDataSetReader.ReadStringProperty(): Cannot read property: property 'Text' of type 'String' is not defined.",
        "3556 TkelDataSetReader.ReadWideStringProperty(): Cannot read property: property 'Wide' of type 'WideString' is not defined.",
        "3556 TkelDataSetReader.ReadCharProperty(): Cannot read property: property 'Letter' of type 'Char' is not defined.",
        "3556 TkelDataSetReader.ReadBooleanProperty(): Cannot read property: property 'Flag' of type 'Boolean' is not defined.",
        "3556 TkelDataSetReader.ReadEnumProperty(): Cannot read property: property 'Kind' of type 'Enumeration' is not defined.",
        "3556 TkelDataSetReader.ReadIntegerProperty(): Cannot read property: property 'Number' of type 'Integer' is not defined.",
        "3556 TkelDataSetReader.ReadInt64Property(): Cannot read property: property 'Big' of type 'Int64' is not defined.",
        "3556 TkelDataSetReader.ReadRealProperty(): Cannot read property: property 'Real' of type 'Real' is not defined.",
        "3556 TkelDataSetReader.ReadDateProperty(): Cannot read property: property 'Day' of type 'TkelDate' is not defined.",
        "3556 TkelDataSetReader.ReadTimeProperty(): Cannot read property: property 'Time' of type 'TkelTime' is not defined.",
        "3556 TkelDataSetReader.ReadDateTimeProperty(): Cannot read property: property 'Moment' of type 'TkelDateTime' is not defined.",
        "3556 TkelDataSetReader.ReadBlobProperty(): Cannot read property: property 'Blob' of type 'BLOB' is not defined.",
        "3555 TkelDataSetReader.ReadOneToOneRelation(): Cannot read relation: one-to-one relation 'Other' is not defined.",
        "3555 TkelDataSetReader.BeginReadOneToManyRelation(): Cannot read relation: one-to-many relation 'Items' is not defined.",
    };
    EXPECT_EQ(log->Problems(), expected);
    // The stack is back at the probe: End of a failed Begin changed nothing.
    EXPECT_TRUE(reader->EndReadOneToManyRelation());
    probe->Free();
    reader.Reset();
    sets.Reset();
    GetClassRegistry()->UnregisterClass(TProbe::StaticClass());
}

TEST(DataSetReaderLayout, KeysAsDataReadersWriteThem)
{
    TRegisteredGraphClasses classes;
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    // Roots keyed 10, 20, 30; a null partner key and one that names no leaf;
    // children listed out of owner order.
    TkelClassReaderDataSetItem* roots = HandMadeItem(TRoot::StaticClass(), {"Partner", "Children"});
    sets->Add(roots);
    db::TDataSet* r = roots->DataSet();
    r->AppendRecord({20, std::string("Root_Children"), db::Variant(), 10});
    r->AppendRecord({10, std::string("Root"), db::Variant(), db::Variant()});
    r->AppendRecord({30, std::string("Root_Children"), 99, 10});
    TkelClassReaderDataSetItem* leaves = HandMadeItem(TLeaf::StaticClass(), {});
    sets->Add(leaves);
    rtl::Owned<TRecordingLog> log(rtl::New<TRecordingLog>());
    rtl::Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), log.Get()));
    auto* root = rtl::As<TRoot>(reader->ReadObject("Root"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Partner.Get(), nullptr);
    ASSERT_EQ(root->Children.size(), 2u);
    EXPECT_EQ(root->Children[0]->Name, "");
    EXPECT_EQ(root->Children[1]->Partner.Get(), nullptr);
    std::vector<std::string> problems = log->Problems();
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "3558 TkelDataSetReader.ReadRelation(): No record found in dataset TLeaf for relation Partner "
                        "with identifier 99"),
              problems.end());
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "3558 TkelDataSetReader.ReadRelation(): No record found in dataset TLeaf for relation Partner "
                        "with identifier -1"),
              problems.end());
    root->Free();
}

// The elements of each owner, whose records lie between those of other owners,
// come in record order; records appended to the dataset after a read count in
// the next read.
TEST(DataSetReaderLayout, ElementsOfInterleavedOwnersAndOfRecordsAddedLater)
{
    TRegisteredGraphClasses classes;
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    TkelClassReaderDataSetItem* roots = HandMadeItem(TRoot::StaticClass(), {"Partner", "Children", "Count"});
    sets->Add(roots);
    sets->Add(HandMadeItem(TLeaf::StaticClass(), {}));
    db::TDataSet* r = roots->DataSet();
    const db::Variant none;
    r->AppendRecord({10, std::string("Root"), none, none, 0});
    r->AppendRecord({40, std::string("Other"), none, none, 0});
    const int children[][2] = {{21, 40}, {22, 10}, {23, -1}, {24, 40}, {25, 10}, {26, 40}};
    for (const auto& child : children)
        r->AppendRecord({child[0], std::string("Root_Children"), none, child[1] < 0 ? none : db::Variant(child[1]),
                         child[0]});
    auto counts = [&sets](const std::string& Name) {
        rtl::Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
        auto* root = rtl::As<TRoot>(reader->ReadObject(Name));
        std::vector<int32_t> found;
        if (root) {
            for (const auto& child : root->Children)
                found.push_back(child->Count);
            root->Free();
        }
        return found;
    };
    EXPECT_EQ(counts("Root"), (std::vector<int32_t>{22, 25}));
    EXPECT_EQ(counts("Other"), (std::vector<int32_t>{21, 24, 26}));
    r->AppendRecord({27, std::string("Root_Children"), none, 10, 27});
    EXPECT_EQ(counts("Root"), (std::vector<int32_t>{22, 25, 27}));
    EXPECT_EQ(counts("Other"), (std::vector<int32_t>{21, 24, 26}));
}

// A root is the first record of its name, also among records appended after
// an earlier read; its partner is the first leaf of the partner's id.
TEST(DataSetReaderLayout, RootsByNameAndPartnersByIdAlsoInRecordsAddedLater)
{
    TRegisteredGraphClasses classes;
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    TkelClassReaderDataSetItem* roots = HandMadeItem(TRoot::StaticClass(), {"Partner", "Count"});
    TkelClassReaderDataSetItem* leaves = HandMadeItem(TLeaf::StaticClass(), {});
    sets->Add(roots);
    sets->Add(leaves);
    db::TDataSet* r = roots->DataSet();
    r->AppendRecord({1, std::string("A"), 7, 1});
    r->AppendRecord({2, std::string("B"), 8, 2});
    r->AppendRecord({3, std::string("A"), 7, 3});
    leaves->DataSet()->AppendRecord({7, std::string("Leaf")});
    struct Case {
        const char* name;
        int32_t count;  // -1: no root
        bool partner;
    };
    auto check = [&sets](const Case& C) {
        rtl::Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
        auto* root = rtl::As<TRoot>(reader->ReadObject(C.name));
        EXPECT_EQ(root ? root->Count : -1, C.count) << C.name;
        if (root) {
            EXPECT_EQ(root->Partner.Get() != nullptr, C.partner) << C.name;
            root->Free();
        }
    };
    for (const Case& c : {Case{"A", 1, true}, Case{"B", 2, false}, Case{"C", -1, false}, Case{"a", -1, false}})
        check(c);
    r->AppendRecord({4, std::string("C"), 8, 4});
    leaves->DataSet()->AppendRecord({8, std::string("Leaf")});
    for (const Case& c : {Case{"A", 1, true}, Case{"B", 2, true}, Case{"C", 4, true}})
        check(c);
}

// Objects that are no items are the reader's only while one read runs: their
// owners may free them at once, before the reader and its items go, and two
// reads never hand out one such object to two owners.
class DataSetReaderUnheldObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetClassRegistry()->RegisterClass(TPlainSetting::StaticClass());
        GetClassRegistry()->RegisterClass(TSettingOwner::StaticClass());
        GetClassRegistry()->RegisterClass(TFragilePart::StaticClass());
        TkelClassReaderDataSetItem* owners = HandMadeItem(TSettingOwner::StaticClass(), {"Setting"});
        FSets->Add(owners);
        owners->DataSet()->AppendRecord({1, std::string("First"), 5});
        owners->DataSet()->AppendRecord({2, std::string("Second"), 5});
        TkelClassReaderDataSetItem* settings = HandMadeItem(TPlainSetting::StaticClass(), {"Size"});
        FSets->Add(settings);
        settings->DataSet()->AppendRecord({5, db::Variant(), 42});
        // Owner 3 has a part that cannot be read, between two good ones.
        owners->DataSet()->AppendRecord({3, std::string("Broken"), 5});
        TkelClassReaderDataSetItem* parts = HandMadeItem(TFragilePart::StaticClass(), {"Parts", "Size"});
        FSets->Add(parts);
        const struct {
            int32_t Id, Owner, Size;
        } rows[] = {{7, 1, 1}, {8, 3, 1}, {9, 3, -1}, {10, 3, 1}};
        for (const auto& row : rows)
            parts->DataSet()->AppendRecord({row.Id, db::Variant(), row.Owner, row.Size});
        FReader.Reset(rtl::New<TkelDataSetReader>(FSets.Get(), nullptr));
    }
    void TearDown() override
    {
        FReader.Reset();
        FSets.Reset();
        GetClassRegistry()->UnregisterClass(TFragilePart::StaticClass());
        GetClassRegistry()->UnregisterClass(TSettingOwner::StaticClass());
        GetClassRegistry()->UnregisterClass(TPlainSetting::StaticClass());
    }
    TSettingOwner* Read(const std::string& Name) { return rtl::As<TSettingOwner>(FReader->ReadObject(Name)); }

    rtl::Owned<TkelNameOrderedSet> FSets{rtl::New<TkelNameOrderedSet>()};
    rtl::Owned<TkelDataSetReader> FReader;
};

TEST_F(DataSetReaderUnheldObjects, AnOwnerFreesItsSettingBeforeTheReaderGoes)
{
    TSettingOwner* first = Read("First");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->Setting, nullptr);
    EXPECT_EQ(first->Setting->Size, 42);
    EXPECT_EQ(first->Again, first->Setting);  // one object per record within a read
    rtl::Destroy(first);                      // frees the setting as well
    FReader.Reset();
    FSets.Reset();  // the items go without touching the freed setting
}

TEST_F(DataSetReaderUnheldObjects, EachReadMakesItsOwnSetting)
{
    TSettingOwner* first = Read("First");
    TSettingOwner* second = Read("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Setting, nullptr);
    EXPECT_NE(second->Setting, first->Setting);
    EXPECT_EQ(second->Setting->Size, 42);
    rtl::Destroy(first);
    // Reading after an owner went never hands out its freed setting (the
    // checking heap reports a read of it; a new object may take its address).
    TSettingOwner* again = Read("First");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Setting, second->Setting);
    EXPECT_EQ(again->Setting->Size, 42);
    rtl::Destroy(again);
    rtl::Destroy(second);
}

// A read that fails in the middle of a relation leaves the reader as it was:
// the reads after it find every relation and make their own objects, each read
// once more with the same reader.
TEST_F(DataSetReaderUnheldObjects, AFailedReadLeavesTheReaderSound)
{
    EXPECT_THROW(Read("Broken"), rtl::Exception);
    TSettingOwner* first = Read("First");
    TSettingOwner* second = Read("First");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (TSettingOwner* owner : {first, second}) {
        ASSERT_NE(owner->Setting, nullptr);
        EXPECT_EQ(owner->Setting->Size, 42);
        EXPECT_EQ(owner->Again, owner->Setting);
        EXPECT_EQ(owner->Parts, 1);
    }
    EXPECT_NE(first->Setting, second->Setting);
    rtl::Destroy(first);
    rtl::Destroy(second);
    EXPECT_THROW(Read("Broken"), rtl::Exception);
    TSettingOwner* third = Read("Second");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Setting->Size, 42);
    rtl::Destroy(third);
}

}  // namespace
