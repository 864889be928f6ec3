// The income-tax data module: income taxes read as model objects from the
// database and written back, as the database updates change them.
#include "AdminFixture.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "StringList.h"
#include "UniKv.h"
#include "dm_WageIncomeTax.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "un_IncomeTax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture with two premium templates, 1 and 2. The generators start at 20 and 40, so the two
// written taxes get ids 21 and 22 and their template-1 links get ids 41 and 42. Link 50 then ties
// template 2 to tax 21 as well.
class WageIncomeTax : public TAdminFixture {
protected:
    WageIncomeTax()
    {
        Database.RunSql("insert into TBL_BEREKENING_PREMIES_TEMPLATE (BPT_ID, BPT_OMSCHRIJVING) values (1, 'Vast');"
                        "insert into TBL_BEREKENING_PREMIES_TEMPLATE (BPT_ID, BPT_OMSCHRIJVING) values (2, 'Oproep');"
                        "set generator GN_INCOME_TAXES to 20;"
                        "set generator GN_INCOME_TAXES_TEMPLATE to 40;");
        // Two taxes written the way the screens write them; the first is
        // linked to both templates.
        rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
        module->WriteIncomeTax(NewTax("WW", {{"MaxDayWage", "189.46"}, {"Rate", "if(Age < 65, 2.85, 0)"}}).Get());
        module->WriteIncomeTax(NewTax("ZVW", {{"MaxDayWage", "190"}, {"Rate", "7.75"}}).Get());
        Database.RunSql("insert into TBL_INCOME_TAXES_TEMPLATE (ITT_ID, ITT_BPT_ID, ITT_IT_ID) values (50, 2, 21);");
    }

    // Every tax made here belongs to template 1, with description "Premie " plus its name. Each
    // pair becomes a named expression in an "Attributes" tree.
    static rtl::ItemRef<TIncomeTax> NewTax(const std::string& Name,
                                           const std::vector<std::pair<std::string, std::string>>& Attributes)
    {
        rtl::ItemRef<TIncomeTax> tax(new TIncomeTax());
        tax->SetTemplate(1);
        tax->SetName(Name);
        tax->SetDescription("Premie " + Name);
        rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Attributes"));
        for (const auto& [name, text] : Attributes)
            tree->AddExpression(name, text);
        tax->SetAttributes(tree.Get());
        return tax;
    }

    static std::string Attribute(TIncomeTax* Tax, const std::string& Name)
    {
        rtl::TObject* found = Tax->GetAttributes() ? Tax->GetAttributes()->GetByPath(Name) : nullptr;
        return found ? rtl::As<TkelExpression>(found)->ExpressionText() : "<none>";
    }

    // Each row comes back as its columns joined by "|", for example "21|1|WW|Premie WW".
    std::vector<std::string> Taxes() const
    {
        return Rows("select IT_ID, IT_TEMPLATE, IT_NAME, IT_DESCRIPTION from TBL_INCOME_TAXES order by IT_ID");
    }
    std::vector<std::string> Links() const
    {
        return Rows("select ITT_ID, ITT_BPT_ID, ITT_IT_ID from TBL_INCOME_TAXES_TEMPLATE order by ITT_ID");
    }
    // Gives the stored attribute column of one tax, used to check that writing another tax leaves
    // it as it was.
    std::string Blob(int32_t Id) const
    {
        return Rows("select IT_ATTRIBUTES from TBL_INCOME_TAXES where IT_ID = " + std::to_string(Id)).at(0);
    }
};

TEST_F(WageIncomeTax, AChangedAttributeReadsBackChangedAndTheRestStays)
{
    EXPECT_EQ(Taxes(), (std::vector<std::string>{"21|1|WW|Premie WW", "22|1|ZVW|Premie ZVW"}));
    const std::vector<std::string> links = Links();
    EXPECT_EQ(links, (std::vector<std::string>{"41|1|21", "42|1|22", "50|2|21"}));
    // The attribute column of tax 22, kept here and compared after tax 21 is written.
    const std::string other = Blob(22);

    {
        rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
        // One row per tax, also for a tax that two templates link.
        EXPECT_EQ(module->dsIncomeTax()->DataSet()->RecordCount(), 2);
        ASSERT_TRUE(module->LocateIncomeTax(21));
        rtl::Owned<TIncomeTax> tax(module->ReadCurrentIncomeTax());
        ASSERT_TRUE(tax);
        EXPECT_EQ(tax->GetID(), 21);
        EXPECT_EQ(tax->GetName(), "WW");
        EXPECT_EQ(Attribute(tax.Get(), "MaxDayWage"), "189.46");
        // Only MaxDayWage changes. The module of this block is freed before the taxes are read
        // again by a new one.
        rtl::As<TkelExpression>(tax->GetAttributes()->GetByPath("MaxDayWage"))->SetExpressionText("201.18");
        module->WriteIncomeTax(tax.Get());
    }

    rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
    ASSERT_TRUE(module->LocateIncomeTax(21));
    rtl::Owned<TIncomeTax> tax(module->ReadCurrentIncomeTax());
    ASSERT_TRUE(tax);
    EXPECT_EQ(Attribute(tax.Get(), "MaxDayWage"), "201.18");
    EXPECT_EQ(Attribute(tax.Get(), "Rate"), "if(Age < 65, 2.85, 0)");
    EXPECT_EQ(Taxes(), (std::vector<std::string>{"21|1|WW|Premie WW", "22|1|ZVW|Premie ZVW"}));
    // Writing an existing tax adds no link rows and changes none.
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(Blob(22), other);
}

TEST_F(WageIncomeTax, ReadingFollowsTheCurrentRowUntilTheTaxesAreReadAnew)
{
    rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
    EXPECT_FALSE(module->LocateIncomeTax(99));
    ASSERT_TRUE(module->LocateIncomeTax(22));
    rtl::Owned<TIncomeTax> first(module->ReadCurrentIncomeTax());
    rtl::Owned<TIncomeTax> again(module->ReadCurrentIncomeTax());
    // Each read makes a new object, but two reads of one row compare equal.
    EXPECT_NE(first.Get(), again.Get());
    EXPECT_EQ(first->CompareTo(again.Get()), cmpEqual);
    EXPECT_EQ(first->GetName(), "ZVW");
    Database.RunSql("update TBL_INCOME_TAXES set IT_NAME = 'ZVW 2013' where IT_ID = 22;");
    // A change made straight in the database shows only after the taxes are read anew.
    module->OpenIncomeTaxes();
    ASSERT_TRUE(module->LocateIncomeTax(22));
    rtl::Owned<TIncomeTax> fresh(module->ReadCurrentIncomeTax());
    EXPECT_NE(fresh.Get(), first.Get());
    EXPECT_EQ(fresh->GetName(), "ZVW 2013");
    EXPECT_EQ(first->GetName(), "ZVW");  // the object read before stays as it was

    Database.RunSql("delete from TBL_INCOME_TAXES_TEMPLATE;");
    module->OpenIncomeTaxes();
    // With no template links left, no tax row is current, so reading gives nothing.
    EXPECT_EQ(module->ReadCurrentIncomeTax(), nullptr);
}

TEST_F(WageIncomeTax, TemplatesListTheirTaxes)
{
    rtl::Owned<TdmWageIncomeTax> module(rtl::New<TdmWageIncomeTax>());
    module->qrIncomeTaxTemplates()->Open();
    // Once template 2 is the current row, only the taxes that template links are listed: WW,
    // through link 50.
    ASSERT_TRUE(module->qrIncomeTaxTemplates()->Locate("BPT_ID", 2));
    module->qrIncomeTaxes()->Open();
    std::vector<std::string> names;
    for (module->qrIncomeTaxes()->First(); !module->qrIncomeTaxes()->Eof(); module->qrIncomeTaxes()->Next())
        names.push_back(module->qrIncomeTaxes()->FieldByName("TEMPLATEID")->AsString() + "|" +
                        module->qrIncomeTaxes()->FieldByName("NAME")->AsString());
    EXPECT_EQ(names, std::vector<std::string>{"2|WW"});
    module->mtbIncomeTaxes()->Open();
    EXPECT_NE(module->mtbIncomeTaxes()->FindField("MAX_DAY_WAGE"), nullptr);
    // The memory table of taxes has 11 fields, among them MAX_DAY_WAGE.
    EXPECT_EQ(module->mtbIncomeTaxes()->FieldCount(), 11);
}

}  // namespace
