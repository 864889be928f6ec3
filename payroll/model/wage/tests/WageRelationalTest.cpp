// Wage calculations, wage periods, tax periods and tax years through the
// relational dataset writer and reader, including the stored tree blobs.
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelSets.h"
#include "un_TreeBlob.h"
#include "un_WageCalculation.h"
#include "un_WagePeriod.h"
#include "WageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Keeps the texts of the problems (errors and warnings) logged.
class TWageTestLog : public TkelLog {
    RTL_DECLARE_CLASS(TWageTestLog)
public:
    // Starts at level llAll; WriteMessage then keeps every message whose type is not mtkDebug.
    TWageTestLog() { SetLevel(llAll); }
    // One line per kept message, each ended by a newline; it stays empty while only debug messages
    // arrive.
    std::string Problems;

protected:
    void WriteMessage(const TkelMessage& m) override
    {
        if (m.GetMessageType() != mtkDebug)
            Problems += m.Text() + "\n";
    }
};
RTL_IMPLEMENT_CLASS(TWageTestLog, TkelLog)

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// The datasets a writer filled, and readers over them.
struct TStore {
    // The writer's output: one dataset item per written class, found by class name in DataSet.
    Owned<TkelNameOrderedSet> sets{rtl::New<TkelNameOrderedSet>()};
    // Rebuilt by each Read and kept as a member so the reader's item sets outlive the call.
    Owned<TkelNameOrderedSet> readerSets;
    Owned<TWageTestLog> log{rtl::New<TWageTestLog>()};
    Owned<TkelDataSetReader> reader;

    // Each call makes a new writer over the same sets and log, so several writes add to the same
    // datasets.
    void Write(const std::string& Name, rtl::TObject* Obj)
    {
        Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(sets.Get(), log.Get()));
        writer->WriteObject(Name, Obj);
    }

    // Null when no object of that class was written.
    db::TDataSet* DataSet(const std::string& ClassName)
    {
        auto* item = rtl::As<TkelDataSetItem>(sets->GetByName(ClassName));
        return item ? item->DataSet() : nullptr;
    }

    // Sets the blob Field of the record with ID Id of ClassName's dataset.
    void SetBlob(const std::string& ClassName, int32_t Id, const std::string& Field, const std::string& Bytes)
    {
        db::TDataSet* dataSet = DataSet(ClassName);
        // ASSERT_TRUE leaves only this helper on failure. Locate also moves the cursor to the
        // record that Edit and Post change.
        ASSERT_TRUE(dataSet->Locate("ID", db::Variant(Id)));
        dataSet->Edit();
        dataSet->FieldByName(Field)->SetAsString(Bytes);
        dataSet->Post();
    }

    // Each reader item wraps the written item with its item class, so a read sees the datasets as
    // they are now, including blobs replaced by SetBlob after writing.
    rtl::TObject* Read(const std::string& Name)
    {
        readerSets.Reset(rtl::New<TkelNameOrderedSet>());
        for (int32_t i = 0; i < sets->GetSize(); ++i) {
            auto* written = rtl::As<TkelClassWriterDataSetItem>(sets->GetElement(i));
            readerSets->Add(rtl::New<TkelClassReaderDataSetItem>(written, written->ItemClass()));
        }
        reader.Reset(rtl::New<TkelDataSetReader>(readerSets.Get(), log.Get()));
        return reader->ReadObject(Name);
    }
};

// The expression sits at Name.Expression: Tree("Calculation", "Wages", ...) is found at
// "Calculation.Wages". The caller owns the tree.
TkelExpressionTree* Tree(const std::string& Name, const std::string& Expression, const std::string& Text)
{
    auto* tree = rtl::New<TkelExpressionTree>(Name);
    tree->AddExpression(Expression, Text);
    return tree;
}

std::string Text(TkelTreeItem* Tree, const std::string& Location)
{
    auto* expression = Tree ? dynamic_cast<TkelExpression*>(Tree->GetByLocation(Location)) : nullptr;
    return expression ? expression->ExpressionText() : "<none>";
}

// The bytes of a tree blob as the evaluation stores it.
std::string StoredTree(const std::string& Name, TkelExpressionTree* Tree, bool Compressed)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    TTreeBlob::Write(stream.Get(), Name, Tree, nullptr, Compressed);
    // The whole stream, from its start to Size, is copied so it can go into a blob field through
    // SetBlob.
    return std::string(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
}

// Five trees and the description are written, the six blob fields of the calculation dataset are
// checked, and each tree's expression must read back unchanged.
TEST(WageRelational, AWageCalculationKeepsItsTrees)
{
    rtl::ItemRef<TWageCalculation> calc(new TWageCalculation());
    calc->SetID(3);
    calc->SetDescription("Standaard loonberekening \xC3\xA9t\xE9");
    Owned<TkelExpressionTree> t1(Tree("Calculation", "Wages", "Self.Hours*12.5"));
    Owned<TkelExpressionTree> t2(Tree("JournalData", "Ledger", "1"));
    Owned<TkelExpressionTree> t3(Tree("ReportData", "Slip", "2"));
    Owned<TkelExpressionTree> t4(Tree("InitialPeriod", "Start", "3"));
    Owned<TkelExpressionTree> t5(Tree("PaymentData", "NetWage", "4"));
    calc->SetCalculation(t1.Get());
    calc->SetJournalData(t2.Get());
    calc->SetReportData(t3.Get());
    calc->SetInitialPeriod(t4.Get());
    calc->SetPaymentData(t5.Get());
    TStore store;
    store.Write("Calc", calc.Get());
    for (const char* field : {"Calculation", "ReportData", "PaymentData", "Settings", "JournalData", "InitialPeriod"})
        EXPECT_NE(store.DataSet("TWageCalculation")->FindField(field), nullptr) << field;

    Owned<TWageCalculation> read(rtl::As<TWageCalculation>(store.Read("Calc")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetID(), 3);
    EXPECT_EQ(read->GetDescription(), calc->GetDescription());
    EXPECT_EQ(Text(read->GetCalculation(), "Calculation.Wages"), "Self.Hours*12.5");
    EXPECT_EQ(Text(read->GetJournalData(), "JournalData.Ledger"), "1");
    EXPECT_EQ(Text(read->GetReportData(), "ReportData.Slip"), "2");
    EXPECT_EQ(Text(read->GetInitialPeriod(), "InitialPeriod.Start"), "3");
    EXPECT_EQ(Text(read->GetPaymentData(), "PaymentData.NetWage"), "4");
    EXPECT_NE(read->Evaluator(), nullptr);
}

TEST(WageRelational, EmptyCalculationBlobsReadAsEmptyTrees)
{
    rtl::ItemRef<TWageCalculation> calc(new TWageCalculation());
    calc->SetID(4);
    TStore store;
    store.Write("Calc", calc.Get());
    // The four blobs are emptied after the write, so the reader sees empty bytes where the writer
    // stored trees.
    for (const char* blob : {"Calculation", "JournalData", "PaymentData", "InitialPeriod"})
        store.SetBlob("TWageCalculation", 4, blob, "");
    Owned<TWageCalculation> read(rtl::As<TWageCalculation>(store.Read("Calc")));
    ASSERT_TRUE(read);
    // "ReportData" holds a document with nothing in it: also an empty tree.
    for (TkelExpressionTree* tree : {read->GetCalculation(), read->GetJournalData(), read->GetReportData(),
                                     read->GetInitialPeriod()}) {
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetNumChildren(), 0);
    }
    EXPECT_EQ(read->GetCalculation()->GetName(), "Calculation");
    EXPECT_EQ(read->GetInitialPeriod()->GetName(), "InitialPeriod");
    // Unlike the others, an empty payment blob reads as a tree that already has its NetWage,
    // SavingsWage and CourseOfLifeWage nodes.
    ASSERT_NE(read->GetPaymentData(), nullptr);
    for (const char* node : {"PaymentData.NetWage", "PaymentData.SavingsWage", "PaymentData.CourseOfLifeWage"})
        EXPECT_NE(read->GetPaymentData()->GetItemByLocation(node), nullptr) << node;
}

// A year of three months of employee 7: January and February evaluated.
struct TYearFixture {
    rtl::ItemRef<TTaxYear> year{new TTaxYear()};
    rtl::ItemRef<TStoredWageCalculation> stored{new TStoredWageCalculation()};

    TYearFixture()
    {
        year->SetID(20);
        year->SetEmployee(7);
        year->SetTaxYear(2013);
        stored->SetID(5);
        stored->SetDescription("Januari");
        stored->SetStoredCalculation(1);
        // 101 is the ID NewMonth gives January, the wage period of tax period 1.
        stored->SetPeriod(101);
        rtl::ItemRef<TkelOrderedSet> periods(new TkelOrderedSet());
        // Every month gets PeriodType 4 and WorkableDays.Period 99, and March then loses
        // WorkableDays. Tax period IDs equal the month numbers, January and February are
        // evaluated, and only January carries the stored calculation.
        for (int32_t nr = 1; nr <= 3; ++nr) {
            rtl::ItemRef<TWagePeriod> month(wagetest::NewMonth(nr));
            month->SetDescription("Maand " + rtl::IntToStr(nr));
            Owned<TkelExpressionTree> attributes(rtl::New<TkelExpressionTree>("Attributes"));
            attributes->AddExpressionByLocation("Attributes", "PeriodType", "4");
            attributes->Add("WorkableDays", nullptr);
            attributes->AddExpressionByLocation("Attributes.WorkableDays", "Period", "99");
            if (nr == 3)
                attributes->RemoveByLocation("Attributes.WorkableDays");
            month->SetAttributes(attributes.Get());
            TTaxPeriod* period = wagetest::NewTaxPeriod(nr, month.Get(), nr < 3);
            if (nr == 1)
                period->SetWageCalculation(stored.Get());
            Owned<TkelExpressionTree> report(Tree("ReportData", "Line", rtl::IntToStr(nr)));
            period->SetReportTree(report.Get());
            periods->Add(period);
        }
        year->Periods()->SetPeriods(periods.Get());
    }
};

TEST(WageRelational, ATaxYearKeepsItsPeriodsAndStoredTrees)
{
    TYearFixture fixture;
    TStore store;
    store.Write("Year", fixture.year.Get());
    // The report trees are stored in zlib streams (level 9 header 78 DA).
    db::TDataSet* periods = store.DataSet("TTaxPeriod");
    // ID 2 is February's tax period; its report tree was written with the one expression "Line".
    ASSERT_TRUE(periods->Locate("ID", db::Variant(2)));
    std::string report = periods->FieldByName("ReportTree")->AsString();
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(report[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(report[1]), 0xDA);
    // The evaluation stores the data trees: one here, an empty one there.
    Owned<TkelExpressionTree> data(Tree("DataTree", "NetWage", "2100.55"));
    // January (ID 1) gets a compressed stored data tree and February an empty blob.
    store.SetBlob("TTaxPeriod", 1, "DataTree", StoredTree("DataTree", data.Get(), true));
    store.SetBlob("TTaxPeriod", 2, "DataTree", "");

    Owned<TTaxYear> read(rtl::As<TTaxYear>(store.Read("Year")));
    ASSERT_TRUE(read);
    store.reader.Reset();  // the year holds what it read
    store.readerSets.Reset();
    EXPECT_EQ(read->GetEmployee(), 7);
    EXPECT_EQ(read->GetTaxYear(), 2013);
    ASSERT_EQ(read->Periods()->Periods()->GetSize(), 3);
    auto period = [&](int32_t i) { return rtl::As<TTaxPeriod>(read->Periods()->Periods()->GetElement(i)); };
    // January: evaluated with its calculation and stored data tree.
    ASSERT_NE(period(0)->GetWageCalculation(), nullptr);
    EXPECT_EQ(period(0)->GetWageCalculation()->GetDescription(), "Januari");
    EXPECT_EQ(period(0)->GetWageCalculation()->GetPeriod(), 101);
    EXPECT_EQ(Text(period(0)->GetDataTree(), "DataTree.NetWage"), "2100.55");
    EXPECT_EQ(period(0)->GetJournalTree()->GetName(), "JournalData");
    EXPECT_EQ(period(0)->GetReportTree()->GetName(), "ReportData");
    EXPECT_EQ(period(0)->GetReportTree()->GetNumChildren(), 0);  // read by the reports
    // February: an empty stored data tree reads as an empty tree "Calculation".
    EXPECT_EQ(period(1)->GetDataTree()->GetName(), "Calculation");
    EXPECT_EQ(period(1)->GetDataTree()->GetNumChildren(), 0);
    // March: not evaluated, so no trees; the active period with February before it.
    EXPECT_EQ(period(2)->GetDataTree(), nullptr);
    ASSERT_NE(read->Periods()->ActiveCalculationPeriod(), nullptr);
    // March, the only period not evaluated, is active, and February is its predecessor.
    EXPECT_EQ(read->Periods()->ActiveCalculationPeriod()->GetActive(), period(2));
    EXPECT_EQ(read->Periods()->ActiveCalculationPeriod()->GetPredecessor(), period(1));
    // The wage periods with their dates and attributes; the workable days of
    // the period replace the stored text.
    TWagePeriod* january = period(0)->GetPeriod();
    ASSERT_NE(january, nullptr);
    EXPECT_EQ(january->GetID(), 101);
    EXPECT_EQ(january->GetDescription(), "Maand 1");
    // NewMonth's upper bound is the first of the month plus one month minus one day: 2013-01-01
    // becomes 2013-02-01 and then 2013-01-31.
    EXPECT_EQ(january->GetUpperBound()->GetDay(), 31);
    EXPECT_EQ(january->GetPayDate()->GetDay(), 25);
    // 23 and 20 are read back where 99 was written.
    EXPECT_EQ(Text(january->GetAttributes(), "Attributes.WorkableDays.Period"), "23");
    EXPECT_EQ(Text(period(1)->GetPeriod()->GetAttributes(), "Attributes.WorkableDays.Period"), "20");
    EXPECT_EQ(Text(period(2)->GetPeriod()->GetAttributes(), "Attributes.PeriodType"), "4");
    // March keeps PeriodType but has no WorkableDays node, as it was removed before writing.
    EXPECT_EQ(period(2)->GetPeriod()->GetAttributes()->GetItemByLocation("Attributes.WorkableDays"), nullptr);
}

TEST(WageRelational, DamagedStoredTreesAreReported)
{
    TYearFixture fixture;
    TStore store;
    store.Write("Year", fixture.year.Get());
    Owned<TkelExpressionTree> data(Tree("DataTree", "NetWage", "1"));
    std::string good = StoredTree("DataTree", data.Get(), true);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case replaces January's data blob; Read builds a new reader every time, so the cases do
    // not affect each other.
    const Case cases[] = {
        {"cut zlib stream", good.substr(0, good.size() / 2)},
        {"not zlib", std::string("plain text, no zlib")},
        {"zlib of no document", TTreeBlob::Deflate("garbage that is no binary document")},
    };
    // A damaged zlib stream raises EReadError; a stream that inflates to no
    // document raises what the binary reader raises.
    for (const Case& c : cases) {
        store.SetBlob("TTaxPeriod", 1, "DataTree", c.bytes);
        // Only the base rtl::Exception is expected here; the lines below pin the exact types.
        EXPECT_THROW(Owned<rtl::TObject>(store.Read("Year")), rtl::Exception) << c.what;
    }
    store.SetBlob("TTaxPeriod", 1, "DataTree", cases[0].bytes);
    EXPECT_THROW(Owned<rtl::TObject>(store.Read("Year")), rtl::EReadError);
    // A tree stored without compression is no zlib stream either.
    store.SetBlob("TTaxPeriod", 1, "DataTree", StoredTree("DataTree", data.Get(), false));
    EXPECT_THROW(Owned<rtl::TObject>(store.Read("Year")), rtl::EReadError);
    // Another object than a tree.
    rtl::ItemRef<TkelOrderedSet> set(new TkelOrderedSet());
    Owned<rtl::TMemoryStream> other(rtl::New<rtl::TMemoryStream>());
    TTreeBlob::Write(other.Get(), "DataTree", set.Get(), nullptr, true);
    store.SetBlob("TTaxPeriod", 1, "DataTree",
                  std::string(static_cast<const char*>(other->Memory()), static_cast<size_t>(other->Size())));
    // Bytes holding a set instead of a tree are read but fail the cast to a tree.
    EXPECT_THROW(Owned<rtl::TObject>(store.Read("Year")), rtl::EInvalidCast);
}

TEST(WageRelational, ATaxPeriodWithoutItsWagePeriodCannotPublishItself)
{
    // A tax period with no wage period set; the read keeps it null.
    rtl::ItemRef<TTaxPeriod> orphan(new TTaxPeriod());
    orphan->SetID(8);
    orphan->SetTaxYear(20);
    TStore store;
    store.Write("Orphan", orphan.Get());
    Owned<TTaxPeriod> read(rtl::As<TTaxPeriod>(store.Read("Orphan")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPeriod(), nullptr);
    EXPECT_THROW(Owned<TkelExpressionTree>(read->CreateExpressionTree()), EMissingWagePeriod);
}

TEST(WageRelational, ZlibRoundTripAndBound)
{
    // 100000 repeated bytes must inflate back byte for byte.
    std::string text(100000, 'x');
    EXPECT_EQ(TTreeBlob::Inflate(TTreeBlob::Deflate(text)), text);
    // One byte over MaxInflatedSize; zero bytes compress to a short stream, so the limit must
    // apply to the inflated size and not to the input size.
    std::string bomb = TTreeBlob::Deflate(std::string(static_cast<size_t>(TTreeBlob::MaxInflatedSize) + 1, '\0'));
    EXPECT_THROW(TTreeBlob::Inflate(bomb), rtl::EReadError);
}

}  // namespace
