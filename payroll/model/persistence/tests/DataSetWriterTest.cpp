// The relational dataset writer: the layout of a small registered graph, the
// duplicate-id cases, relation definitions in the wrong order and misuse that
// is only logged.
#include "TestGraph.h"

#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"

#include "DataSet.h"
#include "Handles.h"
#include "kelObjectReference.h"
#include "kelSets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

using namespace dstest;

namespace {

// Objects of T made in one place of their own while that place is free, as a
// heap hands out a block freed just before (a checking heap does not).
template <class T>
class TOnePlace {
public:
    // As rtl::New, with T's own operator new.
    template <class... Args>
    static T* Make(Args&&... A)
    {
        // Constructing through T's class-scope operator new lets the object land in the reserved
        // place. AfterConstruction runs only once the constructor has returned, so a throwing
        // constructor never reaches it.
        T* obj = new T(std::forward<Args>(A)...);
        obj->AfterConstruction();
        return obj;
    }
    static void* operator new(std::size_t Size)
    {
        // A request too big for the place, or one made while the place is taken, goes to the
        // global heap. So the place holds at most one object at a time. Example: Make, delete,
        // Make yields the same address twice, while Make, Make yields the place and then a heap
        // block.
        if (Size > sizeof(FPlace) || FPlaceTaken)
            return ::operator new(Size);
        FPlaceTaken = true;
        return FPlace;
    }
    static void operator delete(void* P)
    {
        // The place is recognised by its address and only marked free, never handed to the global
        // delete. The next object made afterwards gets exactly the address just freed.
        if (P == FPlace)
            FPlaceTaken = false;
        else
            ::operator delete(P);
    }
    // Lets a test assert that an object really sits at the reused address, so that reuse of a
    // freed address is actually exercised.
    static bool InPlace(const void* P) { return P == FPlace; }

private:
    // Each instantiation of the template has its own static place and flag, so TReusedLeaf and
    // TReusedRecord never compete for one place. The max_align_t alignment lets any T with
    // ordinary alignment be built there.
    alignas(std::max_align_t) static inline unsigned char FPlace[1024];
    static inline bool FPlaceTaken = false;
};

// Only the allocation differs from TLeaf. Its own class name makes its rows go to a separate
// TReusedLeaf dataset, as the expected dump shows.
class TReusedLeaf : public TLeaf, public TOnePlace<TReusedLeaf> {
    RTL_DECLARE_CLASS(TReusedLeaf)
public:
    using TLeaf::TLeaf;
};

// A written object that is not an item: its writer cannot hold it.
class TPlainRecord : public rtl::TObject {
    RTL_DECLARE_CLASS(TPlainRecord)
public:
    // Getter and setter are registered at the bottom as the published property "Size", which is
    // the one column the writer finds for these records.
    int32_t GetSize() const { return FSize; }
    void SetSize(int32_t Value) { FSize = Value; }

private:
    int32_t FSize = 0;
};

// Adds nothing but the reused place; the Size column comes from TPlainRecord's registration.
class TReusedRecord : public TPlainRecord, public TOnePlace<TReusedRecord> {
    RTL_DECLARE_CLASS(TReusedRecord)
};

// Member order matters. FSets and FLog are built before FWriter, which receives their pointers,
// and they are destroyed after it, so the writer can still reach both while it goes away.
class DataSetWriter : public ::testing::Test {
protected:
    TRegisteredGraphClasses FClasses;
    rtl::Owned<TkelNameOrderedSet> FSets{rtl::New<TkelNameOrderedSet>()};
    rtl::Owned<TRecordingLog> FLog{rtl::New<TRecordingLog>()};
    rtl::Owned<TkeldxMemDataSetWriter> FWriter{rtl::New<TkeldxMemDataSetWriter>(FSets.Get(), FLog.Get())};
};

// Expected dump of MakeGraph's objects. An id of -1 marks an absent reference, and names trace the
// path by which each object was first reached. Partner 0 refers to TLeaf row 0, Dirk's Parent 1
// refers to Bob, and the link table pairs Root (0) with leaves 1 and 2 and Cleo (3) with leaf 1.
const char GraphLayout[] =
    "TLeaf: SerializationId Integer SerializationName String(128) Label String(128) Size Integer\n"
    "  0|Root_Partner|Partner|1\n"
    "  1|Root_Children_Friends|Friend|2\n"
    "  2|Root_Friends|Friend|2\n"
    "TRoot: SerializationId Integer SerializationName String(128) Name String(40) Count Integer Amount Float "
    "Active Boolean Born Date Notes Blob Partner Integer Parent Integer Missing Integer Children Integer\n"
    "  0|Root|Anna|3|1.5|true|2020-02-29|blob\0bytes|0|-1|-1|-1\n"
    "  1|Root_Children|Bob|0|0|false|null||-1|0|-1|0\n"
    "  2|Root_Children_Children|Dirk|0|0|false|null||-1|1|-1|1\n"
    "  3|Root_Children|Cleo|0|0|false|null||-1|0|-1|0\n"
    "TRoot_Friends_TLeaf: TRootSId Integer TLeafDId Integer\n"
    "  0|1\n"
    "  0|2\n"
    "  3|1\n";

TEST_F(DataSetWriter, AGraphLiesInOneDataSetPerClassAndRelation)
{
    rtl::ItemRef<TRoot> root(MakeGraph());
    FWriter->WriteObject("Root", root.Get());
    FWriter->Flush();
    // The writer is destroyed before the dump, so the comparison shows that the datasets outlive
    // it.
    FWriter.Reset();
    root.Reset();  // the items hold what was written
    // The expected text contains an embedded NUL in the Blob value, so it is built from the array
    // with an explicit length. sizeof minus one drops only the terminating NUL; a plain char
    // pointer would cut the string at "blob".
    EXPECT_EQ(DumpDataSets(FSets.Get()), std::string(GraphLayout, sizeof(GraphLayout) - 1) );
    // The children have no date of birth.
    const std::string noDate = "1333 TkeldxMemDataSetWriter.WriteDateProperty(): Cannot write property: property "
                               "'Born' of type 'TkelDate' is not defined.";
    // Three rows carry a null Born date (Bob, Dirk, Cleo), so the same problem is logged once for
    // each.
    EXPECT_EQ(FLog->Problems(), std::vector<std::string>(3, noDate));
    // The datasets belong to their items, the items to the set.
    auto* item = rtl::As<TkelClassWriterDataSetItem>(FSets->GetByName("TRoot"));
    EXPECT_TRUE(item->OwnsDataSet());
    EXPECT_TRUE(item->Defined());
    EXPECT_EQ(item->DataSet()->Name(), "TRoot");
    // The relation column keeps the name Children in the layout, but its field inside the dataset
    // carries the class name as a prefix.
    EXPECT_EQ(item->DataSet()->FieldByName("Children")->Name(), "TRootChildren");
}

// Objects written and then let go by their creator, each made where the one
// before was freed (as a heap hands a freed block out again): the items hold
// what they wrote, so each is a new object with a record of its own.
TEST_F(DataSetWriter, AnObjectLetGoAfterItsWriteIsNotTakenForTheNext)
{
    // Each leaf is released at the end of its iteration, so the next Make gets the same address.
    // Ids 0 to 4 in the dump show that no later leaf was taken for the one written before it.
    for (int32_t i = 0; i < 5; ++i) {
        rtl::ItemRef<TReusedLeaf> leaf(TReusedLeaf::Make("Leaf", i));
        FWriter->WriteObject("Leaf" + std::to_string(i), leaf.Get());
    }
    EXPECT_EQ(DumpDataSets(FSets.Get()),
              "TReusedLeaf: SerializationId Integer SerializationName String(128) Label String(128) Size Integer\n"
              "  0|Leaf0|Leaf|0\n  1|Leaf1|Leaf|1\n  2|Leaf2|Leaf|2\n  3|Leaf3|Leaf|3\n  4|Leaf4|Leaf|4\n");
    EXPECT_TRUE(FLog->Problems().empty());
}

// Objects that are not items are freed by their creators once written, each
// made where the one before was freed: each is a new object with a record of
// its own, and the writer and its items, going afterwards, never touch them
// again (a checking heap reports any read of the freed objects).
TEST_F(DataSetWriter, ObjectsThatAreNotItemsAreNotTouchedAfterTheirWrite)
{
    for (int32_t i = 0; i < 3; ++i) {
        rtl::Owned<TReusedRecord> record(TReusedRecord::Make());
        // Guards the premise: without reuse of the address, the test would not exercise what it
        // claims.
        ASSERT_TRUE(TReusedRecord::InPlace(record.Get()));
        record->SetSize(i);
        FWriter->WriteObject("Record" + std::to_string(i), record.Get());
    }
    // Given ids stay taken by the records written under them.
    {
        // The inner scope frees Record7 before the next Make, so the record at the outer scope
        // sits at Record7's address.
        rtl::Owned<TReusedRecord> record(TReusedRecord::Make());
        record->SetSize(7);
        FWriter->WriteObject("Record7", record.Get(), 7);
    }
    rtl::Owned<TReusedRecord> record(TReusedRecord::Make());
    // Id 7 stays taken after its record was freed, so a new object at the same address is still
    // refused. Its row is absent from the dump.
    EXPECT_THROW(FWriter->WriteObject("Again7", record.Get(), 7), EDuplicateSerializationId);
    FWriter->Flush();
    FWriter.Reset();
    EXPECT_EQ(DumpDataSets(FSets.Get()),
              "TReusedRecord: SerializationId Integer SerializationName String(128) Size Integer\n"
              "  0|Record0|0\n  1|Record1|1\n  2|Record2|2\n  7|Record7|7\n");
    // The items are torn down here while the test body still runs, after every written record has
    // been freed.
    FSets.Reset();
}

// On first sight of a class the writer defines its fields (1270/1271 pairs) before writing
// anything. It then writes SerializationId and SerializationName ahead of the object's own
// properties, giving this first TLeaf id 0.
TEST_F(DataSetWriter, TracesFrameEachOperation)
{
    rtl::ItemRef<TLeaf> leaf(rtl::New<TLeaf>("L", 4));
    FWriter->WriteObject("Leaf", leaf.Get());
    const std::vector<std::string> expected = {
        "1205 TkeldxMemDataSetWriter.WriteObject(): Writer : entry : writing object 'Leaf'.",
        "1282 TkeldxMemDataSetWriter.DefineObject(): Writer : entry : defining object 'TLeaf' by defining its native type published properties.",
        "1270 TkeldxMemDataSetWriter.DefineStringProperty(): Writer : entry : defining field 'Label' of type 'String'.",
        "1271 TkeldxMemDataSetWriter.DefineStringProperty(): Writer : exit : defining field 'Label' of type 'String'.",
        "1270 TkeldxMemDataSetWriter.DefineIntegerProperty(): Writer : entry : defining field 'Size' of type 'Integer'.",
        "1271 TkeldxMemDataSetWriter.DefineIntegerProperty(): Writer : exit : defining field 'Size' of type 'Integer'.",
        "1283 TkeldxMemDataSetWriter.DefineObject(): Writer : exit : defining object 'TLeaf' by defining its native type published properties.",
        "1219 TkeldxMemDataSetWriter.WriteIntegerProperty(): Writer : entry : writing property 'SerializationId' of type 'Integer'.",
        "1220 TkeldxMemDataSetWriter.WriteIntegerProperty(): Writer : exit : writing property 'SerializationId' of type 'Integer'.",
        "1219 TkeldxMemDataSetWriter.WriteStringProperty(): Writer : entry : writing property 'SerializationName' of type 'String'.",
        "1220 TkeldxMemDataSetWriter.WriteStringProperty(): Writer : exit : writing property 'SerializationName' of type 'String'.",
        "1210 TkeldxMemDataSetWriter.WriteObjectToDataSet(): Writer : writing serialization id for object 'TLeaf' id 0.",
        "1203 TkeldxMemDataSetWriter.WriteObjectToDataSet(): Writer : entry : writing published properties of object 'TLeaf'.",
        "1219 TkeldxMemDataSetWriter.WriteStringProperty(): Writer : entry : writing property 'Label' of type 'String'.",
        "1220 TkeldxMemDataSetWriter.WriteStringProperty(): Writer : exit : writing property 'Label' of type 'String'.",
        "1219 TkeldxMemDataSetWriter.WriteIntegerProperty(): Writer : entry : writing property 'Size' of type 'Integer'.",
        "1220 TkeldxMemDataSetWriter.WriteIntegerProperty(): Writer : exit : writing property 'Size' of type 'Integer'.",
        "1204 TkeldxMemDataSetWriter.WriteObjectToDataSet(): Writer : exit : writing published properties of object 'TLeaf'.",
        "1208 TkeldxMemDataSetWriter.WriteObject(): Writer : exit : writing object 'Leaf'.",
    };
    // Lines holds every logged line, entries and exits included, not just the problems.
    EXPECT_EQ(FLog->Lines, expected);
}

TEST_F(DataSetWriter, DuplicateRootsAndIds)
{
    rtl::ItemRef<TLeaf> a(rtl::New<TLeaf>("Same", 1));
    // Equal contents do not make b the same object. The writer tells objects apart by identity, as
    // the refusal of id 5 below shows.
    rtl::ItemRef<TLeaf> b(rtl::New<TLeaf>("Same", 1));  // equal to a, but another object

    // The same root twice: logged, nothing changes.
    FWriter->WriteObject("A", a.Get(), 5);
    std::string before = DumpDataSets(FSets.Get());
    // The same object written again under another name: the 1331 problem is logged, no exception
    // is thrown, and the dump stays unchanged.
    FWriter->WriteObject("A again", a.Get());
    EXPECT_EQ(DumpDataSets(FSets.Get()), before);
    EXPECT_EQ(FLog->Problems(),
              std::vector<std::string>{"1331 TkeldxMemDataSetWriter.WriteObject(): Cannot write object 'A again', "
                                       "object already written; writer does not support writing duplicate root "
                                       "objects."});

    // Another object under an id in use.
    try {
        // Id 5 is taken by a, so a different object under it throws instead of being logged.
        FWriter->WriteObject("B", b.Get(), 5);
        FAIL();
    } catch (const EDuplicateSerializationId& e) {
        EXPECT_STREQ(e.what(), "Error writing object 'B', another object (of type 'TLeaf') already written with "
                               "serialization id 5.");
    }

    // Automatic ids pass over the ids given.
    rtl::ItemRef<TLeaf> c(rtl::New<TLeaf>("C", 1));
    rtl::ItemRef<TLeaf> d(rtl::New<TLeaf>("D", 1));
    FWriter->WriteObject("C", c.Get(), 0);
    // B failed earlier and is now written fresh. Id 0 is taken by C, so the automatic id moves on
    // to 1, and D then gets 2. Rows keep write order, not id order.
    FWriter->WriteObject("B", b.Get());
    FWriter->WriteObject("D", d.Get());
    EXPECT_EQ(DumpDataSets(FSets.Get()),
              "TLeaf: SerializationId Integer SerializationName String(128) Label String(128) Size Integer\n"
              "  5|A|Same|1\n  0|C|C|1\n  1|B|Same|1\n  2|D|D|1\n");
}

TEST_F(DataSetWriter, AnElementWrittenLaterAsARoot)
{
    rtl::ItemRef<TRoot> root(MakeGraph());
    // Partner is TLeaf row 0 and Friends[1] is TLeaf row 2, as in GraphLayout.
    TLeaf* partner = root->Partner.Get();
    TLeaf* second = root->Friends[1].Get();
    FWriter->WriteObject("Root", root.Get());

    // Same id: the record keeps it and takes the root's name.
    FWriter->WriteObject("ThePartner", partner, 0);
    try {
        // Second was written as an element with id 2. Asking for 7 conflicts, so it throws, and
        // the message reports the id already in use.
        FWriter->WriteObject("Second", second, 7);
        FAIL();
    } catch (const EDuplicateSerializationId& e) {
        EXPECT_STREQ(e.what(), "Object 'Second' has already been written with serialization id 2.");
    }
    // Without an id it simply becomes a root.
    FWriter->WriteObject("Second", second);
    std::string layout = DumpDataSets(FSets.Get());
    EXPECT_NE(layout.find("  0|ThePartner|Partner|1\n"), std::string::npos) << layout;
    EXPECT_NE(layout.find("  2|Second|Friend|2\n"), std::string::npos) << layout;
    // A root written once more now is a duplicate root.
    FWriter->WriteObject("ThePartner", partner);
    // The duplicate root is still framed by the exit trace 1208, with the 1331 problem logged just
    // before it.
    EXPECT_EQ(FLog->Codes.back(), 1208);
    EXPECT_EQ(FLog->Problems().back().substr(0, 4), "1331");
}

// A class whose one-to-many relation is defined by its one side after the many
// side was defined, and that writes what it has not defined.
class TLateOwner : public TkelItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TLateOwner)
public:
    bool IsEqual(rtl::TObject* obj) override { return obj == this; }
    void RelationalReadObject(TkelRelationalSerializationReader*) override {}
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override
    {
        // TLeaf was defined (written at the start of the test) without a matching many-to-one
        // column. So this definition is refused with 1273, and Leaves stays undefined.
        Writer->DefineOneToManyRelation("Leaves", &TLeaf::StaticClass());
        // Likewise refused, since TLeaf has no one-to-many 'Back'. Even so, the dump shows a Back
        // column in TLateOwner. The repeated definition on the next line logs nothing more and
        // adds no second column.
        Writer->DefineManyToOneRelation("Back", &TLeaf::StaticClass());
        Writer->DefineManyToOneRelation("Back", &TLeaf::StaticClass());
    }
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override
    {
        // Each write below names something undefined or writes in the wrong state. Each logs a
        // 1333 or 1334 problem and writes nothing; Back is a relation column, not a date.
        Writer->WriteIntegerProperty("Nothing", 1);
        Writer->WriteDateProperty("Back", nullptr);
        Writer->BeginWriteOneToManyRelation("Leaves");
        // No one-to-many relation is open, because the Begin above was refused, so the element
        // logs the relation with an empty name. The same happens after End on the call below.
        Writer->WriteOneToManyRelationElement(Leaf);
        Writer->EndWriteOneToManyRelation();
        Writer->WriteOneToManyRelationElement(Leaf);
        Writer->WriteOneToOneRelation("Leaves", this);
    }
    TLeaf* Leaf = nullptr;
};

// Writes itself into relations meant for leaves.
class TWrongElements : public TkelItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TWrongElements)
public:
    bool IsEqual(rtl::TObject* obj) override { return obj == this; }
    void RelationalReadObject(TkelRelationalSerializationReader*) override {}
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override
    {
        // Defining these relations is enough to create an empty TLeaf dataset with only the two
        // fixed columns, as the dump shows.
        Writer->DefineOneToOneRelation("Partner", &TLeaf::StaticClass());
        Writer->DefineManyToManyRelation("Friends", &TLeaf::StaticClass());
    }
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override
    {
        // The object passed is of this class, not a TLeaf, so both writes are refused with 1335.
        // Partner stays -1 and the link table stays empty.
        Writer->WriteOneToOneRelation("Partner", this);
        Writer->BeginWriteManyToManyRelation("Friends");
        Writer->WriteManyToManyRelationElement(this);
        Writer->EndWriteManyToManyRelation();
    }
};

}  // namespace

#include "ClassBuilder.h"
RTL_IMPLEMENT_CLASS(TReusedLeaf, TLeaf)
RTL_IMPLEMENT_CLASS(TLateOwner, TkelItem)
RTL_IMPLEMENT_CLASS(TWrongElements, TkelItem)
RTL_IMPLEMENT_CLASS(TPlainRecord, rtl::TObject, .Property("Size", &TPlainRecord::GetSize, &TPlainRecord::SetSize))
RTL_IMPLEMENT_CLASS(TReusedRecord, TPlainRecord)

namespace {

TEST_F(DataSetWriter, MisuseIsLoggedAndChangesNothing)
{
    rtl::ItemRef<TLeaf> leaf(rtl::New<TLeaf>("L", 1));
    FWriter->WriteObject("Leaf", leaf.Get());
    rtl::ItemRef<TLateOwner> owner(rtl::New<TLateOwner>());
    owner->Leaf = leaf.Get();
    // The leaf is written first so that TLeaf is already defined when the owner defines its
    // relations, which is the wrong order the test needs.
    FWriter->WriteObject("Owner", owner.Get());
    const std::vector<std::string> expected = {
        "1273 TkeldxMemDataSetWriter.DefineOneToManyRelation(): Writer : one-to-many relation 'Leaves' should "
        "already be defined as many-to-one relation.",
        "1273 TkeldxMemDataSetWriter.DefineManyToOneRelation(): Writer : many-to-one relation 'Back' should already "
        "be defined as one-to-many relation.",
        "1333 TkeldxMemDataSetWriter.WriteIntegerProperty(): Cannot write property: property 'Nothing' of type 'Integer' is "
        "not defined.",
        "1333 TkeldxMemDataSetWriter.WriteDateProperty(): Cannot write property: property 'Back' of type 'TkelDate' is "
        "not defined.",
        "1334 TkeldxMemDataSetWriter.BeginWriteOneToManyRelation(): Cannot write relation: one-to-many relation "
        "'Leaves' is not defined.",
        "1334 TkeldxMemDataSetWriter.WriteOneToManyRelationElement(): Cannot write relation: one-to-many relation "
        "'' is not defined.",
        "1334 TkeldxMemDataSetWriter.WriteOneToManyRelationElement(): Cannot write relation: one-to-many relation "
        "'' is not defined.",
        "1334 TkeldxMemDataSetWriter.WriteOneToOneRelation(): Cannot write relation: one-to-one relation 'Leaves' "
        "is not defined.",
    };
    EXPECT_EQ(FLog->Problems(), expected);
    // Only the refused relation writes are left out; the owner's row and the leaf's row are still
    // written, and TLeaf gains no column.
    EXPECT_EQ(DumpDataSets(FSets.Get()),
              "TLateOwner: SerializationId Integer SerializationName String(128) Back Integer\n"
              "  0|Owner|-1\n"
              "TLeaf: SerializationId Integer SerializationName String(128) Label String(128) Size Integer\n"
              "  0|Leaf|L|1\n");
}

TEST_F(DataSetWriter, AnElementOfAnotherClassIsRefused)
{
    rtl::ItemRef<TWrongElements> wrong(rtl::New<TWrongElements>());
    FWriter->WriteObject("Wrong", wrong.Get());
    const std::vector<std::string> expected = {
        "1335 TkeldxMemDataSetWriter.WriteOneToOneRelation(): Cannot write object: the one-to-one relation 'Partner' "
        "from 'TWrongElements' to 'TLeaf' does not contain object type 'TWrongElements'.",
        "1335 TkeldxMemDataSetWriter.WriteManyToManyRelationElement(): Cannot write object: the many-to-many relation "
        "'Friends' from 'TWrongElements' to 'TLeaf' does not contain object type 'TWrongElements'.",
    };
    EXPECT_EQ(FLog->Problems(), expected);
    EXPECT_EQ(DumpDataSets(FSets.Get()),
              "TLeaf: SerializationId Integer SerializationName String(128)\n"
              "TWrongElements: SerializationId Integer SerializationName String(128) Partner Integer\n"
              "  0|Wrong|-1\n"
              "TWrongElements_Friends_TLeaf: TWrongElementsSId Integer TLeafDId Integer\n");
}

}  // namespace
