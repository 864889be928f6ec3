/*
 * Tests the income-tax model: how taxes, tax templates and employee tax templates compare and
 * sort, how a tax holds its attribute tree, the expression trees built from a tax, a template and
 * an employee template, and the binary round trip of an attribute tree. That round trip includes
 * empty, cut and foreign input.
 */
#include "Handles.h"
#include "Streams.h"
#include "kelBinarySerialization.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelSets.h"
#include "kelTreeSet.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// The tree is named "Attributes", so its expressions are found at "Attributes.<name>". The caller
// owns the returned tree.
TkelExpressionTree* Attributes(std::initializer_list<std::pair<const char*, const char*>> Values)
{
    TkelExpressionTree* tree = rtl::New<TkelExpressionTree>("Attributes");
    for (const auto& [name, text] : Values)
        tree->AddExpression(name, text);
    return tree;
}

// The local Owned lets go of this function's hold on the tree once the tax has it; the tax is
// returned without a reference taken.
TIncomeTax* Tax(const std::string& Name, std::initializer_list<std::pair<const char*, const char*>> Values)
{
    auto* tax = new TIncomeTax();
    tax->SetName(Name);
    Owned<TkelExpressionTree> tree(Attributes(Values));
    tax->SetAttributes(tree.Get());
    return tax;
}

std::string Text(TkelExpressionTree* Tree, const std::string& Location)
{
    auto* expression = rtl::As<TkelExpression>(Tree->GetByLocation(Location));
    return expression ? expression->ExpressionText() : "<none>";
}

// "AOW" against "WAO" is greater because names compare descending. The two AOW taxes differ only
// in their rates and both trees are named "Attributes", so they compare equal and the set refuses
// the second.
TEST(IncomeTax, ComparesByNameInDescendingOrderThenByAttributes)
{
    Owned<TIncomeTax> aow(Tax("AOW", {{"Rate", "17.9"}}));
    Owned<TIncomeTax> wao(Tax("WAO", {{"Rate", "5.1"}}));
    Owned<TIncomeTax> aowAgain(Tax("AOW", {{"Rate", "1"}}));  // equal but distinct: same name, same tree name
    EXPECT_EQ(aow->CompareTo(wao.Get()), cmpGreater);
    EXPECT_EQ(wao->CompareTo(aow.Get()), cmpSmaller);
    EXPECT_EQ(aow->CompareTo(aowAgain.Get()), cmpEqual);
    Owned<TIncomeTax> bare(new TIncomeTax());
    bare->SetName("AOW");
    // A tax without an attribute tree sorts before one with a tree of the same name.
    EXPECT_EQ(bare->CompareTo(aow.Get()), cmpSmaller);  // no attributes first
    Owned<TkelOrderedSet> set(new TkelOrderedSet());
    EXPECT_TRUE(set->Add(aow.Get()));
    EXPECT_FALSE(set->Add(aowAgain.Get()));
    aow.Release();  // the set holds it now
    try {
        // Any object that is no tax raises EInvalidCast with this exact text.
        wao->CompareTo(set.Get());
        FAIL() << "no error";
    } catch (const rtl::EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid typecast. TIncomeTax expected.");
    }
}

// Freeing the creator's reference leaves the tree alive through the tax. Setting the same tree
// again must not free it first, and nullptr clears it.
TEST(IncomeTax, AttributesHoldAReference)
{
    Owned<TIncomeTax> tax(new TIncomeTax());
    TkelExpressionTree* tree = Attributes({{"Rate", "2"}});
    tax->SetAttributes(tree);
    tree->Free();  // the tax's reference keeps it
    EXPECT_EQ(Text(tax->GetAttributes(), "Attributes.Rate"), "2");
    tax->SetAttributes(tax->GetAttributes());  // the same tree again
    EXPECT_EQ(Text(tax->GetAttributes(), "Attributes.Rate"), "2");
    tax->SetAttributes(nullptr);
    EXPECT_EQ(tax->GetAttributes(), nullptr);
}

// A tax's tree is named after the tax, so its rates are at "AOW.Rate"; the template's tree has one
// child per tax.
TEST(IncomeTax, TreesOfTaxTemplateAndEmployeeTemplate)
{
    Owned<TIncomeTax> aow(Tax("AOW", {{"Rate", "17.9"}, {"Max", "33000"}}));
    Owned<TkelExpressionTree> taxTree(aow->CreateExpressionTree());
    EXPECT_EQ(taxTree->GetName(), "AOW");
    EXPECT_EQ(Text(taxTree.Get(), "AOW.Rate"), "17.9");
    EXPECT_EQ(Text(taxTree.Get(), "AOW.Max"), "33000");

    // No local owner; it is handed to the employee template below.
    auto* incomeTemplate = new TIncomeTaxTemplate();
    incomeTemplate->SetDescription("Standard");
    rtl::ItemRef<TkelOrderedSet> taxes(new TkelOrderedSet());
    // Release hands aow to the set, so it is not freed twice.
    taxes->Add(aow.Release());
    taxes->Add(Tax("WAO", {{"Rate", "5.1"}}));
    incomeTemplate->SetIncomeTaxes(taxes.Get());
    Owned<TkelExpressionTree> templateTree(incomeTemplate->CreateExpressionTree());
    EXPECT_EQ(templateTree->GetName(), "IncomeTaxTemplate");
    EXPECT_EQ(templateTree->GetNumChildren(), 2);
    EXPECT_EQ(Text(templateTree.Get(), "IncomeTaxTemplate.WAO.Rate"), "5.1");

    Owned<TEmployeeIncomeTaxTemplate> link(new TEmployeeIncomeTaxTemplate());
    link->SetIncomeTaxTemplate(incomeTemplate);
    Owned<TkelExpressionTree> linkTree(link->CreateExpressionTree());
    EXPECT_EQ(linkTree->GetName(), "EmployeeIncomeTaxTemplate");
    // The employee template's tree reaches the taxes directly under its own name, with the same
    // two children as the template.
    EXPECT_EQ(Text(linkTree.Get(), "EmployeeIncomeTaxTemplate.AOW.Rate"), "17.9");
    EXPECT_EQ(linkTree->GetNumChildren(), 2);

    // Two taxes of one name in a template (distinct attributes keep them apart
    // in the set): the tree refuses the second.
    Owned<TIncomeTax> twin(Tax("WAO", {{"Other", "1"}}));
    // Renaming the attribute tree separates the twin from WAO in the set, but both taxes still
    // give a tree child named "WAO".
    twin->GetAttributes()->SetName("Different");
    EXPECT_TRUE(taxes->Add(twin.Release()));
    EXPECT_THROW(Owned<TkelExpressionTree>(incomeTemplate->CreateExpressionTree()), EDuplicateTreeItem);
}

// Templates compare by description: "A" before "B". GetName returns the description, so a plain
// string item "A" is equal to a. A tax, which has no such name, raises EIntfCastError.
TEST(IncomeTax, TemplatesAndEmployeeTemplatesCompare)
{
    Owned<TIncomeTaxTemplate> a(new TIncomeTaxTemplate());
    a->SetDescription("A");
    Owned<TIncomeTaxTemplate> b(new TIncomeTaxTemplate());
    b->SetDescription("B");
    // The other's name against the own description, by the descending text
    // comparison: templates run in ascending order of their descriptions.
    EXPECT_EQ(a->CompareTo(b.Get()), cmpSmaller);
    EXPECT_EQ(b->CompareTo(a.Get()), cmpGreater);
    EXPECT_EQ(a->GetName(), "A");
    Owned<TkelStringItem> named(new TkelStringItem("A"));
    EXPECT_EQ(a->CompareTo(named.Get()), cmpEqual);
    Owned<TIncomeTax> unnamed(new TIncomeTax());
    EXPECT_THROW(a->CompareTo(unnamed.Get()), rtl::EIntfCastError);

    auto period = [](int FromMonth, int ToMonth) {
        // The period is returned without a reference; the temporary ItemRef at each call lets it
        // go after SetActivePeriod.
        return new TkelDatePeriod(rtl::New<TkelDate>(2013, FromMonth, 1), rtl::New<TkelDate>(2013, ToMonth, 28));
    };
    Owned<TEmployeeIncomeTaxTemplate> early(new TEmployeeIncomeTaxTemplate());
    early->SetActivePeriod(rtl::ItemRef<TkelDatePeriod>(period(1, 3)).Get());
    Owned<TEmployeeIncomeTaxTemplate> late(new TEmployeeIncomeTaxTemplate());
    late->SetActivePeriod(rtl::ItemRef<TkelDatePeriod>(period(4, 6)).Get());
    // January–March sorts before April–June.
    EXPECT_EQ(early->CompareTo(late.Get()), cmpSmaller);
    EXPECT_EQ(late->CompareTo(early.Get()), cmpGreater);
    try {
        early->CompareTo(a.Get());
        FAIL() << "no error";
    } catch (const rtl::EInvalidCast& e) {
        // Comparing with a tax template raises EInvalidCast with this text.
        EXPECT_STREQ(e.what(), "Invalid typecast. TEmployeeIncomeTaxTemplate expected");
    }
}

// An attribute tree with a number and a quoted UTF-8 text is written as a blob and read back
// unchanged.
TEST(IncomeTax, AttributeBlobRoundTripAndDamage)
{
    Owned<TkelExpressionTree> tree(Attributes({{"Rate", "17.9"}, {"Name", "\"Caf\xC3\xA9\""}}));
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    TIncomeTaxAttributes::Write(stream.Get(), tree.Get(), nullptr);
    stream->SetPosition(0);
    Owned<TkelExpressionTree> read(TIncomeTaxAttributes::Read(stream.Get(), nullptr));
    ASSERT_TRUE(read);
    EXPECT_EQ(Text(read.Get(), "Attributes.Rate"), "17.9");
    EXPECT_EQ(Text(read.Get(), "Attributes.Name"), "\"Caf\xC3\xA9\"");

    // No blob: no attributes.
    Owned<rtl::TMemoryStream> empty(rtl::New<rtl::TMemoryStream>());
    // An empty stream gives null rather than an error.
    EXPECT_EQ(TIncomeTaxAttributes::Read(empty.Get(), nullptr), nullptr);

    // A cut document never reads as clean.
    for (int64_t size : {int64_t(5), stream->Size() / 2, stream->Size() - 1}) {
        Owned<rtl::TMemoryStream> cut(rtl::New<rtl::TMemoryStream>());
        stream->SetPosition(0);
        cut->CopyFrom(stream.Get(), size);
        cut->SetPosition(0);
        EXPECT_THROW(TIncomeTaxAttributes::Read(cut.Get(), nullptr), rtl::Exception) << size;
    }

    // Another object under the name: an invalid cast.
    Owned<rtl::TMemoryStream> other(rtl::New<rtl::TMemoryStream>());
    Owned<TIncomeTax> tax(new TIncomeTax());
    {
        // Flush and the end of this block finish the writer before the stream is rewound.
        Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(other.Get(), nullptr, true, 32768));
        writer->WriteObject("Attributes", tax.Get());
        writer->Flush();
    }
    other->SetPosition(0);
    // The object under "Attributes" is a tax, not a tree, so reading raises EInvalidCast.
    EXPECT_THROW(TIncomeTaxAttributes::Read(other.Get(), nullptr), rtl::EInvalidCast);
}

}  // namespace
