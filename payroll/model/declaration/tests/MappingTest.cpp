// The stored mapping record: its tree through the relational dataset writer
// and reader (blob "Mapping"), and its order.
#include "Exceptions.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "un_WageDeclarationMapping.h"

#include <gtest/gtest.h>

namespace {

// Writes Record into datasets and reads it back with a reader over them.
struct TMappingStore {
    // Receives the items the writer produces; the first test looks in it for the item named after
    // the record's class.
    rtl::Owned<TkelNameOrderedSet> written{rtl::New<TkelNameOrderedSet>()};
    // Kept as members so the reader's item set and the reader still exist after RoundTrip has
    // returned the object read through them.
    rtl::Owned<TkelNameOrderedSet> read;
    rtl::Owned<TkelDataSetReader> reader;

    // Writes Record under "Mapping", copies each written item into a reader item of the same
    // class, then reads the object back under the same name. The caller owns the result; the tests
    // wrap it in Owned.
    TWageDeclarationMappingNl2006* RoundTrip(TWageDeclarationMappingNl2006* Record)
    {
        {
            // The writer exists only inside this block, so it is released before any written item
            // is turned into a reader item.
            rtl::Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(written.Get(), nullptr));
            writer->WriteObject("Mapping", Record);
        }
        // A new reader set per round trip, filled from everything in written.
        read.Reset(rtl::New<TkelNameOrderedSet>());
        for (int32_t i = 0; i < written->GetSize(); ++i) {
            auto* item = rtl::As<TkelClassWriterDataSetItem>(written->GetElement(i));
            read->Add(rtl::New<TkelClassReaderDataSetItem>(item, item->ItemClass()));
        }
        reader.Reset(rtl::New<TkelDataSetReader>(read.Get(), nullptr));
        return rtl::As<TWageDeclarationMappingNl2006>(reader->ReadObject("Mapping"));
    }
};

}  // namespace

TEST(DeclarationMapping, TheTreeComesBackFromItsBlobWithOneReference)
{
    rtl::ItemRef<TWageDeclarationMappingNl2006> record(new TWageDeclarationMappingNl2006());
    record->SetID(7);
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Mapping"));
    tree->AddExpressionByLocation("Mapping", "NumIV", "Employee.Number");
    tree->Add("Bericht", nullptr);
    tree->AddExpressionByLocation("Mapping.Bericht", "IdBer", "\"LA-\" + Period.Name");
    record->SetMapping(tree.Get());
    // Two references: the local Owned and the record that received the tree through SetMapping.
    EXPECT_EQ(tree->RefCount(), 2);

    TMappingStore store;
    rtl::Owned<TWageDeclarationMappingNl2006> back(store.RoundTrip(record.Get()));
    ASSERT_NE(back.Get(), nullptr);
    EXPECT_EQ(back->GetID(), 7);
    TkelExpressionTree* mapping = back->GetMapping();
    ASSERT_NE(mapping, nullptr);
    // After reading, only the record refers to the tree, one reference, since the tree is rebuilt
    // from the blob and not shared.
    EXPECT_EQ(mapping->RefCount(), 1);
    EXPECT_EQ(mapping->GetName(), "Mapping");
    auto* number = dynamic_cast<TkelExpression*>(mapping->GetByLocation("Mapping.NumIV"));
    auto* id = dynamic_cast<TkelExpression*>(mapping->GetByLocation("Mapping.Bericht.IdBer"));
    ASSERT_TRUE(number && id);
    EXPECT_EQ(number->ExpressionText(), "Employee.Number");
    EXPECT_EQ(id->ExpressionText(), "\"LA-\" + Period.Name");
    // The record itself is stored as an item named after its class.
    EXPECT_NE(store.written->GetByName("TWageDeclarationMappingNl2006"), nullptr);
}

TEST(DeclarationMapping, ARecordWithoutTreeStaysWithout)
{
    rtl::ItemRef<TWageDeclarationMappingNl2006> record(new TWageDeclarationMappingNl2006());
    record->SetID(8);
    TMappingStore store;
    rtl::Owned<TWageDeclarationMappingNl2006> back(store.RoundTrip(record.Get()));
    ASSERT_NE(back.Get(), nullptr);
    EXPECT_EQ(back->GetMapping(), nullptr);
}

TEST(DeclarationMapping, RecordsOrderByIdAndOnlyAmongThemselves)
{
    rtl::ItemRef<TWageDeclarationMappingNl2006> a(new TWageDeclarationMappingNl2006());
    rtl::ItemRef<TWageDeclarationMappingNl2006> b(new TWageDeclarationMappingNl2006());
    a->SetID(1);
    b->SetID(2);
    // Ordering follows the IDs: 1 before 2, and a record equals itself.
    EXPECT_EQ(a->CompareTo(b.Get()), cmpSmaller);
    EXPECT_EQ(b->CompareTo(a.Get()), cmpGreater);
    EXPECT_EQ(a->CompareTo(a.Get()), cmpEqual);

    rtl::ItemRef<TkelIntegerItem> other(new TkelIntegerItem(1));
    // A record compares only with records: an item of another class throws EInvalidCast naming the
    // expected class, and a null argument throws the same.
    try {
        a->CompareTo(other.Get());
        FAIL() << "no exception";
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TWageDeclarationMappingNl2006 expected.");
    }
    EXPECT_THROW(a->CompareTo(nullptr), rtl::EInvalidCast);
}
