// Income taxes, templates and employee templates through the relational
// dataset writer and reader.
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelSets.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxTemplate.h"

#include <gtest/gtest.h>

#include <string>

// Keeps the texts of the problems (errors and warnings) logged.
class TProblemLog : public TkelLog {
    RTL_DECLARE_CLASS(TProblemLog)
public:
    // Sets the level to llAll so that debug messages also reach WriteMessage; without it, All
    // would hold only what the default level lets through.
    TProblemLog() { SetLevel(llAll); }
    // Holds the text of every non-debug message, each ending in "\n". The test compares it to
    // exact text and clears it between the write and read phases.
    std::string Problems;
    // Holds every message, including debug ones. It is streamed out only when reading fails, to
    // show what the reader did.
    std::string All;

protected:
    // Appends each message to All, and to Problems only when its type is not mtkDebug. Errors and
    // warnings therefore appear in both strings, in the order they were logged.
    void WriteMessage(const TkelMessage& m) override
    {
        All += m.Text() + "\n";
        if (m.GetMessageType() != mtkDebug)
            Problems += m.Text() + "\n";
    }
};
RTL_IMPLEMENT_CLASS(TProblemLog, TkelLog)

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Builds a heap tax that belongs to template 3 with the description "<Name> premium". Its
// attributes tree holds a single expression, Rate. The read-back test later finds that expression
// at "EmployeeIncomeTaxTemplate.<Name>.Rate".
TIncomeTax* Tax(int32_t Id, const std::string& Name, const std::string& Rate)
{
    auto* tax = new TIncomeTax();
    tax->SetID(Id);
    // Template 3 matches the id given to the income-tax template in the test, so each tax points
    // back at the template that lists it.
    tax->SetTemplate(3);
    tax->SetName(Name);
    tax->SetDescription(Name + " premium");
    Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Attributes"));
    tree->AddExpression("Rate", Rate);
    tax->SetAttributes(tree.Get());
    return tax;
}

// Writes a chain of link, template and two taxes through the memory writer, then checks the tax
// dataset's fields and the exact log. It then reads "Link" back through reader items built over
// the written datasets and checks the values and the expression tree.
TEST(IncomeTaxRelational, AnEmployeeTemplateWritesAndReadsBack)
{
    auto* incomeTemplate = new TIncomeTaxTemplate();
    incomeTemplate->SetID(3);
    incomeTemplate->SetDescription("Schoonmaak");
    rtl::ItemRef<TkelOrderedSet> taxes(new TkelOrderedSet());
    taxes->Add(Tax(11, "AOW", "17.9"));
    taxes->Add(Tax(12, "Caf\xE9", "5.1"));
    incomeTemplate->SetIncomeTaxes(taxes.Get());
    rtl::ItemRef<TEmployeeIncomeTaxTemplate> link(new TEmployeeIncomeTaxTemplate());  // the writer's items hold it too
    link->SetID(40);
    link->SetIncomeTaxTemplate(incomeTemplate);
    rtl::ItemRef<TkelDatePeriod> period(
        new TkelDatePeriod(rtl::New<TkelDate>(2013, 1, 1), rtl::New<TkelDate>(2013, 6, 30)));
    link->SetActivePeriod(period.Get());

    // Collects one dataset item per class written, by name ("TIncomeTax" and so on). The same log
    // serves both the writer and, later, the reader.
    Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    Owned<TProblemLog> log(rtl::New<TProblemLog>());
    {
        // The writer lives in its own block, so it is released before the datasets are inspected
        // and read.
        Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(sets.Get(), log.Get()));
        writer->WriteObject("Link", link.Get());
    }
    // The taxes' dataset holds what the income-tax writer stores.
    auto* taxItem = rtl::As<TkelDataSetItem>(sets->GetByName("TIncomeTax"));
    // Uses ASSERT because the loop below dereferences the item.
    ASSERT_NE(taxItem, nullptr);
    // Each listed field must exist in the tax dataset; the field name is streamed into the failure
    // message.
    for (const char* field : {"ID", "Template", "Name", "Description", "Attributes"})
        EXPECT_NE(taxItem->DataSet()->FindField(field), nullptr) << field;

    // Defining skips the object-valued published properties (logged); those
    // travel as relations, dates and the blob.
    EXPECT_EQ(log->Problems, "Cannot write property: type 'TIncomeTaxTemplate' not supported for property "
                             "'IncomeTaxTemplate'.\nCannot write property: type 'TkelDatePeriod' not supported for "
                             "property 'ActivePeriod'.\nCannot write property: type 'TkelOrderedSet' not supported "
                             "for property 'IncomeTaxes'.\nCannot write property: type 'TkelExpressionTree' not "
                             "supported for property 'Attributes'.\n");
    // Clears the writing problems so the check after reading sees only what the reader logged.
    log->Problems.clear();
    // The reader reads reader items over the written datasets.
    Owned<TkelNameOrderedSet> readerSets(rtl::New<TkelNameOrderedSet>());
    // Wraps each written item in a reader item of the same item class. The reader finds them by
    // name in readerSets, not in the writer's sets.
    for (int32_t i = 0; i < sets->GetSize(); ++i) {
        auto* written = rtl::As<TkelClassWriterDataSetItem>(sets->GetElement(i));
        readerSets->Add(rtl::New<TkelClassReaderDataSetItem>(written, written->ItemClass()));
    }
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(readerSets.Get(), log.Get()));
    // "Link" is the object name passed to WriteObject above.
    Owned<TEmployeeIncomeTaxTemplate> read(rtl::As<TEmployeeIncomeTaxTemplate>(reader->ReadObject("Link")));
    ASSERT_TRUE(read) << log->All;
    EXPECT_EQ(log->Problems, "");
    EXPECT_EQ(read->GetID(), 40);
    ASSERT_TRUE(read->GetActivePeriod());
    // The upper bound was 2013-06-30, so the month read back is 6.
    EXPECT_EQ(read->GetActivePeriod()->GetUpperBound()->GetMonth(), 6);
    ASSERT_TRUE(read->GetIncomeTaxTemplate());
    EXPECT_EQ(read->GetIncomeTaxTemplate()->GetDescription(), "Schoonmaak");
    ASSERT_TRUE(read->GetIncomeTaxTemplate()->GetIncomeTaxes());
    // Two taxes, ids 11 and 12, were added to the template before writing.
    EXPECT_EQ(read->GetIncomeTaxTemplate()->GetIncomeTaxes()->GetSize(), 2);
    Owned<TkelExpressionTree> tree(read->CreateExpressionTree());
    auto text = [&](const std::string& location) {
        auto* expression = rtl::As<TkelExpression>(tree->GetByLocation(location));
        return expression ? expression->ExpressionText() : std::string("<none>");
    };
    EXPECT_EQ(text("EmployeeIncomeTaxTemplate.AOW.Rate"), "17.9");
    // The name with the 8-bit byte is used unchanged as a part of the location.
    EXPECT_EQ(text("EmployeeIncomeTaxTemplate.Caf\xE9.Rate"), "5.1");
}

}  // namespace
