#include "kelCounterStack.h"
#include "kelObjectReference.h"

#include "kelIterator.h"
#include "kelList.h"
#include "kelStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Objects that the tables only compare by address and never touch.
rtl::TObject* FakeObject(uintptr_t address)
{
    return reinterpret_cast<rtl::TObject*>(address);
}

}  // namespace

TEST(kelObjectReferenceTest, WriterTableHandsOutIdsInOrder)
{
    TkelWriterObjectReferenceTable* table = rtl::New<TkelWriterObjectReferenceTable>();
    EXPECT_EQ(table->GetCapacity(), 10000);
    EXPECT_EQ(table->GetBlockSize(), 20000);
    EXPECT_FALSE(table->IsFull());

    std::vector<rtl::TObject*> objects = {rtl::New<rtl::TObject>(), rtl::New<rtl::TObject>(), rtl::New<rtl::TObject>()};
    for (int32_t i = 0; i < 3; ++i) {
        TkelObjectReference* ref = table->AddObjectReference(objects[i], -1);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->SerializationId(), i);
        EXPECT_EQ(ref->ReferencedObject(), objects[i]);
        EXPECT_FALSE(rtl::As<TkelWriterObjectReference>(ref)->WrittenAsRoot());
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table->GetByObject(objects[i])->SerializationId(), i);
        EXPECT_EQ(table->GetByReference(i)->ReferencedObject(), objects[i]);
        EXPECT_TRUE(table->ContainsObject(objects[i]));
        EXPECT_TRUE(table->ContainsReference(i));
    }
    EXPECT_EQ(table->GetByReference(3), nullptr);
    EXPECT_FALSE(table->ContainsReference(-1));
    table->Free();
    for (rtl::TObject* obj : objects)
        obj->Free();  // the table neither owned nor counted them
}

TEST(kelObjectReferenceTest, AddingAnObjectTwiceGivesNilAndUsesUpNoId)
{
    TkelWriterObjectReferenceTable* table = rtl::New<TkelWriterObjectReferenceTable>();
    rtl::TObject* a = FakeObject(0x1000);
    rtl::TObject* b = FakeObject(0x2000);
    ASSERT_NE(table->AddObjectReference(a, -1), nullptr);
    EXPECT_EQ(table->AddObjectReference(a, -1), nullptr);
    EXPECT_EQ(table->AddObjectReference(a, 17), nullptr);  // also under an id of the caller's
    EXPECT_EQ(table->NextId(), 1);
    EXPECT_EQ(table->AddObjectReference(b, -1)->SerializationId(), 1);
    EXPECT_EQ(table->GetSize(), 2);
    table->Free();
}

TEST(kelObjectReferenceTest, WriterTableComparesWholeAddresses)
{
    // Two addresses that agree in their low 32 bits are two objects.
    TkelWriterObjectReferenceTable* table = rtl::New<TkelWriterObjectReferenceTable>();
    rtl::TObject* low = FakeObject(uintptr_t{0x1} << 32 | 0x1000);
    rtl::TObject* high = FakeObject(uintptr_t{0x2} << 32 | 0x1000);
    rtl::TObject* negative32 = FakeObject(0x80001000);  // negative as a signed 32-bit value
    ASSERT_NE(table->AddObjectReference(high, -1), nullptr);
    ASSERT_NE(table->AddObjectReference(low, -1), nullptr);
    ASSERT_NE(table->AddObjectReference(negative32, -1), nullptr);
    EXPECT_EQ(table->GetByObject(high)->SerializationId(), 0);
    EXPECT_EQ(table->GetByObject(low)->SerializationId(), 1);
    EXPECT_EQ(table->GetByObject(negative32)->SerializationId(), 2);
    EXPECT_EQ(table->GetByObject(FakeObject(0x1000)), nullptr);
    // Ascending by address, whole and unsigned.
    EXPECT_EQ(rtl::As<TkelObjectReference>(table->GetElement(0))->ReferencedObject(), negative32);
    EXPECT_EQ(rtl::As<TkelObjectReference>(table->GetElement(2))->ReferencedObject(), high);
    table->Free();
}

TEST(kelObjectReferenceTest, WriterTableKeepsAddressOrderForScatteredEntries)
{
    TkelWriterObjectReferenceTable* table = rtl::New<TkelWriterObjectReferenceTable>();
    std::vector<rtl::TObject*> objects;
    for (uintptr_t i = 0; i < 200; ++i)
        objects.push_back(FakeObject(0x1000 + (i * 7919 % 200) * 16));  // each address once, scattered
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(table->AddObjectReference(objects[i], -1)->SerializationId(), static_cast<int32_t>(i));
    EXPECT_EQ(table->AddObjectReference(objects[100], -1), nullptr);
    EXPECT_EQ(table->NextId(), 200);
    for (int32_t i = 0; i < table->GetSize(); ++i)
        EXPECT_EQ(rtl::As<TkelObjectReference>(table->GetElement(i))->ReferencedObject(), FakeObject(0x1000 + i * 16));
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(table->GetByObject(objects[i])->SerializationId(), static_cast<int32_t>(i));
    EXPECT_EQ(table->GetByObject(FakeObject(0x1008)), nullptr);
    table->Free();
}

namespace {

rtl::TObject* ObjectOf(rtl::TObject* entry)
{
    return rtl::As<TkelObjectReference>(entry)->ReferencedObject();
}

std::vector<rtl::TObject*> ObjectsOf(TkelIterator* it)
{
    std::vector<rtl::TObject*> objects;
    while (it->HasNext())
        objects.push_back(ObjectOf(it->Next()));
    it->Free();
    return objects;
}

std::vector<rtl::TObject*> ObjectsByPosition(TkelItemStructure* structure)
{
    std::vector<rtl::TObject*> objects;
    for (int32_t i = 0; i < structure->GetSize(); ++i)
        objects.push_back(ObjectOf(structure->GetElement(i)));
    return objects;
}

// The objects in the order that Copy holds them once Copy.Fill(Source) is done;
// Copy is freed.
std::vector<rtl::TObject*> ObjectsCopied(TkelItemStructure* Copy, void (TkelItemStructure::*Fill)(TkelItemStructure*),
                                         TkelItemStructure* Source)
{
    (Copy->*Fill)(Source);
    std::vector<rtl::TObject*> objects = ObjectsByPosition(Copy);
    Copy->Free();
    return objects;
}

// Asks the table about each object through an entry for it made by the caller
// (equal to the table's entry, not the same); Ask answers the object the table
// answered with, or nil.
std::vector<rtl::TObject*> ObjectsAskedFor(const std::vector<rtl::TObject*>& objects,
                                           const std::function<rtl::TObject*(TkelWriterObjectReference*)>& Ask)
{
    std::vector<rtl::TObject*> answers;
    for (rtl::TObject* obj : objects) {
        auto* probe = rtl::New<TkelWriterObjectReference>(obj, -1);
        answers.push_back(Ask(probe));
        probe->Free();
    }
    return answers;
}

}  // namespace

// New entries are appended and put into address order only when the table is
// read by position or searched; each way of doing so finds the address order,
// also for entries that came in after an earlier read (their addresses fall
// between the earlier ones).
TEST(kelObjectReferenceTest, EveryReadOfTheWriterTableFindsAddressOrder)
{
    using Read = std::function<std::vector<rtl::TObject*>(TkelWriterObjectReferenceTable*,
                                                          const std::vector<rtl::TObject*>& ascending)>;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"GetElement", [](auto* table, auto&) { return ObjectsByPosition(table); }},
        {"Iterator", [](auto* table, auto&) { return ObjectsOf(table->Iterator()); }},
        {"ReverseIterator",
         [](auto* table, auto&) {
             std::vector<rtl::TObject*> objects = ObjectsOf(table->ReverseIterator());
             std::reverse(objects.begin(), objects.end());
             return objects;
         }},
        {"Assign to another table",
         [](auto* table, auto&) {
             return ObjectsCopied(rtl::New<TkelWriterObjectReferenceTable>(), &TkelItemStructure::Assign, table);
         }},
        {"Union into a list",
         [](auto* table, auto&) { return ObjectsCopied(rtl::New<TkelList>(), &TkelItemStructure::Union, table); }},
        {"BinarySearch",
         [](auto* table, auto& ascending) {
             std::vector<rtl::TObject*> objects(ascending.size());
             ObjectsAskedFor(ascending, [table, &objects](TkelWriterObjectReference* probe) {
                 TSearchResult* result = table->BinarySearch(probe);
                 if (result->Found)
                     objects.at(static_cast<size_t>(result->Index)) = ObjectOf(result->Element);
                 result->Free();
                 return nullptr;
             });
             return objects;
         }},
        {"Element", [](auto* table, auto& ascending) {
             return ObjectsAskedFor(ascending, [table](TkelWriterObjectReference* probe) {
                 rtl::TObject* element = table->Element(probe);
                 return element ? ObjectOf(element) : nullptr;
             });
         }},
        {"Remove", [](auto* table, auto& ascending) {
             std::vector<rtl::TObject*> objects = ObjectsAskedFor(ascending, [table](TkelWriterObjectReference* probe) {
                 return table->Remove(probe) ? probe->ReferencedObject() : nullptr;
             });
             for (rtl::TObject* obj : ascending)
                 table->AddObjectReference(obj, -1);  // back for the next round
             return objects;
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        TkelWriterObjectReferenceTable* table = rtl::New<TkelWriterObjectReferenceTable>();
        std::vector<rtl::TObject*> ascending;
        for (uintptr_t round = 0; round < 2; ++round) {
            for (uintptr_t i = 0; i < 50; ++i) {
                rtl::TObject* obj = FakeObject(0x1000 + round * 16 + (i * 7919 % 50) * 32);  // scattered
                ASSERT_NE(table->AddObjectReference(obj, -1), nullptr);
                ascending.push_back(obj);
            }
            std::sort(ascending.begin(), ascending.end());
            EXPECT_EQ(read(table, ascending), ascending);
            EXPECT_EQ(ObjectsByPosition(table), ascending);
            for (size_t i = 0; i < ascending.size(); ++i)
                EXPECT_NE(table->GetByObject(ascending[i]), nullptr);
        }
        EXPECT_EQ(table->GetSize(), 100);
        table->Free();
    }
}

// Look-ups by object follow entries that come and go through the set's own
// operations, not only through AddObjectReference.
TEST(kelObjectReferenceTest, WriterLookUpsFollowTheSetOperations)
{
    TkelWriterObjectReferenceTable* table = rtl::New<TkelWriterObjectReferenceTable>();
    rtl::TObject* a = FakeObject(0x3000);
    rtl::TObject* b = FakeObject(0x1000);
    rtl::TObject* c = FakeObject(0x2000);
    table->AddObjectReference(a, -1);
    table->AddObjectReference(b, -1);

    // Remove with an equal probe drops the entry of that object.
    auto* probe = rtl::New<TkelWriterObjectReference>(b, -1);
    EXPECT_TRUE(table->Remove(probe));
    probe->Free();
    EXPECT_EQ(table->GetByObject(b), nullptr);
    EXPECT_EQ(table->AddObjectReference(b, -1)->SerializationId(), 2);

    // An entry added to the set directly is found and refuses a second add.
    auto* direct = rtl::New<TkelWriterObjectReference>(c, 40);
    EXPECT_TRUE(table->Add(direct));
    EXPECT_EQ(table->GetByObject(c), direct);
    EXPECT_EQ(table->AddObjectReference(c, -1), nullptr);
    EXPECT_EQ(table->NextId(), 3);

    // Assign: the copied entries, and only those.
    TkelWriterObjectReferenceTable* copy = rtl::New<TkelWriterObjectReferenceTable>();
    copy->AddObjectReference(FakeObject(0x9000), -1);
    copy->Assign(table);
    EXPECT_EQ(copy->GetByObject(FakeObject(0x9000)), nullptr);
    EXPECT_EQ(copy->GetByObject(c), direct);
    EXPECT_EQ(copy->GetByObject(a)->SerializationId(), 0);

    // RemoveAll empties the set behind the index's back; then one entry again.
    table->RemoveAll();
    EXPECT_EQ(table->GetByObject(a), nullptr);
    EXPECT_EQ(table->AddObjectReference(c, -1)->SerializationId(), 3);
    EXPECT_EQ(table->GetByObject(a), nullptr);
    EXPECT_EQ(table->GetByObject(c)->SerializationId(), 3);
    copy->RemoveAll();
    copy->AddObjectReference(c, -1);
    EXPECT_EQ(copy->GetByObject(c)->SerializationId(), 1);  // its own NextId
    EXPECT_EQ(copy->GetByObject(a), nullptr);
    table->Free();
    copy->Free();
}

TEST(kelObjectReferenceTest, ReaderTableRefusesAnIdTwice)
{
    TkelReaderObjectReferenceTable* table = rtl::New<TkelReaderObjectReferenceTable>();
    rtl::TObject* a = FakeObject(0x1000);
    rtl::TObject* b = FakeObject(0x2000);
    ASSERT_NE(table->AddObjectReference(a, 5), nullptr);
    EXPECT_EQ(table->AddObjectReference(b, 5), nullptr);
    EXPECT_EQ(table->GetByReference(5)->ReferencedObject(), a);
    EXPECT_EQ(table->GetByObject(b), nullptr);
    // Ids from the stream are kept as they are; the table's own count is untouched.
    EXPECT_EQ(table->NextId(), 0);
    ASSERT_NE(table->AddObjectReference(b, 2), nullptr);
    EXPECT_EQ(table->GetByObject(b)->SerializationId(), 2);
    EXPECT_EQ(rtl::As<TkelObjectReference>(table->GetElement(0))->SerializationId(), 2);
    EXPECT_EQ(table->GetByReference(3), nullptr);
    // The same object under two ids is the reader's business: both are kept.
    EXPECT_NE(table->AddObjectReference(a, 9), nullptr);
    EXPECT_EQ(table->GetSize(), 3);
    for (int32_t id : {2, 5, 9})
        EXPECT_EQ(table->GetByReference(id)->SerializationId(), id);
    for (int32_t id : {-1, 0, 3, 6, 10})
        EXPECT_EQ(table->GetByReference(id), nullptr);
    table->Free();
}

TEST(kelObjectReferenceTest, CreateReferenceCountsOn)
{
    TkelReaderObjectReferenceTable* table = rtl::New<TkelReaderObjectReferenceTable>();
    EXPECT_EQ(table->CreateReference(), 0);
    EXPECT_EQ(table->CreateReference(), 1);
    EXPECT_EQ(table->AddObjectReference(FakeObject(0x1000), -1)->SerializationId(), 2);
    EXPECT_EQ(table->NextId(), 3);
    table->Free();
}

TEST(kelCounterStackTest, ElementNamesCountPerOpenList)
{
    TkelCounterStack* counters = rtl::New<TkelCounterStack>();
    counters->NewCounter();
    EXPECT_EQ(counters->TopCounterValue(), "elt_0");
    counters->IncTopCounter();
    counters->IncTopCounter();
    EXPECT_EQ(counters->TopCounterValue(), "elt_2");
    counters->NewCounter();  // a list inside the third element
    EXPECT_EQ(counters->TopCounter(), 0);
    counters->IncTopCounter();
    EXPECT_EQ(counters->TopCounterValue(), "elt_1");
    counters->DeleteCounter();
    EXPECT_EQ(counters->TopCounterValue(), "elt_2");
    EXPECT_EQ(counters->Counters()->GetSize(), 1);
    counters->Free();  // with a counter still open
}

TEST(kelCounterStackTest, NoOpenCounter)
{
    TkelCounterStack* counters = rtl::New<TkelCounterStack>();
    EXPECT_THROW(counters->TopCounter(), rtl::EListError);
    EXPECT_THROW(counters->IncTopCounter(), rtl::EListError);
    EXPECT_THROW(counters->DeleteCounter(), rtl::EOverflow);
    counters->Free();
}
