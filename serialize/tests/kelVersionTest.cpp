/*
 * Tests of TkelVersion and its part-by-part comparison, of TkelSerializationHeader, which owns one
 * version, and of TkelPublishedPropertiesIterator, which lists a class's published properties.
 * PropertyNames runs the iterator to its end and gives the names in the order it yields them.
 * Several tests reach objects only through their type information (FindProperty, SetOrdProp,
 * SetObjectProp), the way a reader fills an object it made bare.
 */
#include "kelPublishedPropertiesIterator.h"
#include "kelSerializationHeader.h"
#include "kelVersion.h"

#include "kelDateTime.h"
#include "kelMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the list from HasNext and Next, then checks that Next after the end gives nullptr rather
// than a stale property.
std::vector<std::string> PropertyNames(rtl::TObject* obj)
{
    std::vector<std::string> names;
    TkelPublishedPropertiesIterator* it = rtl::New<TkelPublishedPropertiesIterator>(obj);
    while (it->HasNext())
        names.push_back(it->Next()->name);
    EXPECT_EQ(it->Next(), nullptr);
    it->Free();
    return names;
}

}  // namespace

TEST(kelVersionTest, CompareDecidesOnTheFirstDifferingPart)
{
    struct Case {
        int32_t mine[4];
        int32_t theirs[4];
        TkelCompare expected;
    };
    const Case cases[] = {
        {{1, 0, 1, 0}, {1, 0, 0, 0}, cmpGreater},
        {{1, 0, 1, 0}, {1, 0, 1, 5}, cmpSmaller},
        {{2, 0, 0, 0}, {1, 9, 9, 9}, cmpGreater},
        {{1, 9, 9, 9}, {2, 0, 0, 0}, cmpSmaller},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, cmpEqual},
        {{0, 0, 0, 0}, {0, 0, 0, -1}, cmpGreater},
    };
    for (const Case& c : cases) {
        TkelVersion* v = rtl::New<TkelVersion>(c.mine[0], c.mine[1], c.mine[2], c.mine[3]);
        EXPECT_EQ(v->Compare(c.theirs[0], c.theirs[1], c.theirs[2], c.theirs[3]), c.expected) << v->ToString();
        v->Free();
    }
}

TEST(kelVersionTest, EqualAtLeastAtMost)
{
    TkelVersion* v = rtl::New<TkelVersion>(1, 0, 1, 0);
    EXPECT_FALSE(v->IsEqual(1, 0, 0, 0));
    EXPECT_TRUE(v->IsAtLeast(1, 0, 0, 0));
    EXPECT_FALSE(v->IsAtMost(1, 0, 0, 0));
    EXPECT_TRUE(v->IsEqual(1, 0, 1, 0));
    EXPECT_TRUE(v->IsAtLeast(1, 0, 1, 0));
    EXPECT_TRUE(v->IsAtMost(1, 0, 1, 0));
    EXPECT_TRUE(v->IsAtMost(1, 0, 1, 1));
    v->Free();
}

TEST(kelVersionTest, ToStringShowsTheDeploymentOnlyWhenSet)
{
    TkelVersion* v = rtl::New<TkelVersion>(1, 0, 2, 0);
    // With deployment 0 the text has three parts; after SetDeployment(7) it gains "-r7".
    EXPECT_EQ(v->ToString(), "1.0.2");
    v->SetDeployment(7);
    EXPECT_EQ(v->ToString(), "1.0.2-r7");
    v->Free();
}

TEST(kelVersionTest, PublishedPartsInOrder)
{
    TkelVersion* v = rtl::New<TkelVersion>();
    EXPECT_EQ(PropertyNames(v), (std::vector<std::string>{"Major", "Minor", "Release", "Deployment"}));
    // The property found by name writes straight into the object: setting Minor to 9 this way is
    // what GetMinor then returns.
    const rtl::PropInfo* minor = v->ClassType().FindProperty("Minor");
    rtl::SetOrdProp(v, *minor, 9);
    EXPECT_EQ(v->GetMinor(), 9);
    EXPECT_EQ(minor->TypeName(), "Integer");
    v->Free();
}

TEST(kelSerializationHeaderTest, DefaultsAndOwnership)
{
    TkelSerializationHeader* header = rtl::New<TkelSerializationHeader>();
    ASSERT_NE(header->GetVersion(), nullptr);
    EXPECT_TRUE(header->GetVersion()->IsEqual(0, 0, 0, 0));
    EXPECT_TRUE(header->GetObjectReferencingOn());
    EXPECT_EQ(PropertyNames(header), (std::vector<std::string>{"Version", "ObjectReferencingOn"}));
    // The header owns its version: a new one replaces and frees the old one
    // (the sanitizer would report a leak otherwise).
    header->SetVersion(rtl::New<TkelVersion>(1, 0, 0, 0));
    // Setting the version the header already holds must not free it; the following check reads the
    // same object, still 1.0.0.0.
    header->SetVersion(header->GetVersion());
    EXPECT_TRUE(header->GetVersion()->IsEqual(1, 0, 0, 0));
    header->Free();

    header = rtl::New<TkelSerializationHeader>(1, 0, 0, 0, false);
    EXPECT_TRUE(header->GetVersion()->IsEqual(1, 0, 0, 0));
    EXPECT_FALSE(header->GetObjectReferencingOn());
    header->Free();
}

TEST(kelSerializationHeaderTest, ABareHeaderIsFilledThroughItsProperties)
{
    const rtl::ClassInfo& cls = TkelSerializationHeader::StaticClass();
    // A bare instance skips the usual defaults: no version object and referencing off, as the next
    // checks show.
    rtl::TObject* bare = cls.CreateBare();
    TkelSerializationHeader* header = rtl::As<TkelSerializationHeader>(bare);
    EXPECT_EQ(header->GetVersion(), nullptr);
    EXPECT_FALSE(header->GetObjectReferencingOn());
    // The version passed through the property becomes the header's, and bare->Free() below
    // releases it with the header.
    rtl::SetObjectProp(bare, *cls.FindProperty("Version"), rtl::New<TkelVersion>(1, 0, 0, 0));
    rtl::SetOrdProp(bare, *cls.FindProperty("ObjectReferencingOn"), 1);
    EXPECT_TRUE(header->GetVersion()->IsEqual(1, 0, 0, 0));
    EXPECT_TRUE(header->GetObjectReferencingOn());
    // Freed through its TObject pointer, the same object the header pointer names.
    bare->Free();
}

TEST(kelPublishedPropertiesIteratorTest, AncestorsFirst)
{
    // BareTag makes the value without its usual contents; only its published properties are read
    // here.
    TkelDateTime* value = rtl::New<TkelDateTime>(rtl::BareTag{});
    EXPECT_EQ(PropertyNames(value), (std::vector<std::string>{"DateTimeRepr", "TimeZone"}));
    value->Free();
}

TEST(kelPublishedPropertiesIteratorTest, AClassWithoutTypeInformationIsRefused)
{
    TkelMessage* message = rtl::New<TkelMessage>();
    try {
        // The iterator's constructor throws ENoRTTI for a class with no published type
        // information, so the FAIL() after it is never reached.
        rtl::New<TkelPublishedPropertiesIterator>(message);
        FAIL();
    } catch (const ENoRTTI& e) {
        EXPECT_EQ(e.Message(), "No runtime type information for class 'TkelMessage'.");
    }
    message->Free();
}
