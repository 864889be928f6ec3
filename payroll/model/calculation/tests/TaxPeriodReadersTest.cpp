// The tax periods of employees against a payroll database (SQL dialect 1):
// the kinds of reading as one table, and the stored trees walked by the
// iterator.
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "Streams.h"
#include "UniKv.h"
#include "AlgDatabase.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "un_TaxPeriodReaders.h"
#include "un_TreeBlob.h"
#include "CalculationTestSupport.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/WageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace calculationtest;

namespace {

using Rows = std::vector<std::string>;

// Employee 101 has periods 3 and 4 evaluated and 5 not; employee 102 periods
// 4 and 5 evaluated. Period 5 has a stored calculation (20) of calculation 1.
class TaxPeriods : public ::testing::Test {
protected:
    // Every test gets a new fixture, so each one starts from this same seed: employees 101 and 102
    // on wage calculation 1, tax years 20 and 21, the five tax periods 1 to 5 and the stored wage
    // calculation 20 on wage period 5.
    TaxPeriods()
    {
        // All the inserts go in one RunSql call as statements separated by semicolons; the stored
        // calculation row is what later shows as "20" on the period 5 rows.
        FDatabase.RunSql(
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (101, 1);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (102, 1);"
            "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (20, 101, 2026);"
            "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (21, 102, 2026);"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (1, 20, 3, 101, 'T');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (2, 20, 4, 101, 'T');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (3, 20, 5, 101, 'F');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (4, 21, 4, 102, 'T');"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (5, 21, 5, 102, 'T');"
            "insert into TBL_STORED_WAGE_CALCULATION (SWC_ID, SWC_WAGE_PERIOD, SWC_STORED_CALCULATION) "
            "  values (20, 5, 1);");
    }

    // "id:period:evaluated:calculation" per record, in dataset order.
    static Rows RowsOf(TkelClassReaderDataSetItem* Item)
    {
        // Each record becomes "id:period:evaluated:calculation", and a null WageCalculation is
        // written as "-"; for example, tax period 3 reads as "3:5:F:20".
        Rows rows;
        db::TDataSet* data = Item->DataSet();
        // The walk starts at First and stops at Eof, so a dataset with no records gives an empty
        // list.
        for (data->First(); !data->Eof(); data->Next()) {
            db::TField* calc = data->FieldByName("WageCalculation");
            rows.push_back(data->FieldByName("ID")->AsString() + ":" + data->FieldByName("Period")->AsString() + ":" +
                           data->FieldByName("IsEvaluated")->AsString() + ":" +
                           (calc->IsNull() ? std::string("-") : calc->AsString()));
        }
        return rows;
    }

    // Writes Bytes into the blob column Column of tax period TaxPeriod through the parameter :B;
    // Column and the id are pasted into the SQL text, so Column must name a column of
    // TBL_TAX_PERIODS.
    void StoreTree(int32_t TaxPeriod, const char* Column, const std::string& Bytes)
    {
        Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(std::string("update TBL_TAX_PERIODS set ") + Column + " = :B where TP_ID = " +
                              std::to_string(TaxPeriod));
        query->ParamByName("B")->SetAsBlob(Bytes);
        query->ExecSQL();
    }

    // Serializes Tree as the object Name with the last flag of TTreeBlob::Write set to true, which
    // is the compressed form the iterator test relies on.
    static std::string Stored(TkelExpressionTree* Tree, const std::string& Name)
    {
        Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        TTreeBlob::Write(stream.Get(), Name, Tree, nullptr, true);
        std::string bytes(static_cast<size_t>(stream->Size()), '\0');
        // The stream is rewound after writing so that Read copies all Size() bytes from the first
        // one.
        stream->SetPosition(0);
        stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }

    // The database the constructor seeds and the readers query.
    TPayrollTestDatabase FDatabase;
};

TEST_F(TaxPeriods, ReadPeriodsAsOneTable)
{
    // Ids is an employee list where "" means every employee; Period -1 means no period; Expected
    // lists rows in any order, because the test sorts both sides.
    struct TCase {
        const char* Name;
        TTaxPeriodKind Kind;
        int32_t Period;
        bool EvaluatedOnly;
        const char* Ids;
        Rows Expected;
    };
    using K = TTaxPeriodKind;
    // For example, WithPredecessor 5 reads periods 4 and 5 (rows 2 to 5), and with EvaluatedOnly
    // and "101" only row 2 is left, because row 3 is 'F'. Recalculation 5 shows the period 5 rows
    // as 'F' with no calculation. Recalculation 9 finds nothing for 101 and falls back to periods
    // up to 13, giving rows 1 to 3.
    const TCase cases[] = {
        {"the period and the one before",
         K::WithPredecessor,
         5,
         false,
         "",
         {"2:4:T:-", "3:5:F:20", "4:4:T:-", "5:5:T:20"}},
        {"evaluated ones of one employee", K::WithPredecessor, 5, true, "101", {"2:4:T:-"}},
        {"period 0 asks for -1 and 0", K::WithPredecessor, 0, false, "", {}},
        {"no period for employees: none", K::WithPredecessor, -1, false, "101", {}},
        {"no period, no employees: all",
         K::WithPredecessor,
         -1,
         false,
         "",
         {"1:3:T:-", "2:4:T:-", "3:5:F:20", "4:4:T:-", "5:5:T:20"}},
        {"exactly the period", K::Exact, 4, false, "", {"2:4:T:-", "4:4:T:-"}},
        {"every evaluated period", K::Exact, -1, true, "", {"1:3:T:-", "2:4:T:-", "4:4:T:-", "5:5:T:20"}},
        {"a recalculation resets every row of the period",
         K::Recalculation,
         5,
         false,
         "",
         {"2:4:T:-", "4:4:T:-", "3:5:F:-", "5:5:F:-"}},
        {"a recalculation that finds nothing reads the periods up to 13",
         K::Recalculation,
         9,
         false,
         "101",
         {"1:3:T:-", "2:4:T:-", "3:5:F:20"}},
        {"a recalculation of period 0", K::Recalculation, 0, false, "102", {"4:4:T:-", "5:5:T:20"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Owned<TkelClassReaderDataSetItem> item(
            TTaxPeriodDataReader::ReadPeriods(c.Ids, c.Period, c.Kind, c.EvaluatedOnly));
        // Rows come by tax year (the first column), a recalculation's by period.
        Rows rows = RowsOf(item.Get());
        Rows expected = c.Expected;
        // Only the recalculation of period 5 checks order: the period field of the last row, the
        // single character after the first ':', must be "5".
        if (c.Kind == K::Recalculation && !rows.empty() && c.Period == 5)  // the period last
            EXPECT_EQ(rows.back().substr(rows.back().find(':') + 1, 1), std::to_string(c.Period));
        // Both sides are sorted so the comparison ignores the order across tax years.
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
    }
}

// Trees stored zlib-compressed come back equal; a period not evaluated gives
// none without touching its (damaged) blob; an empty blob gives none; a
// damaged blob of an evaluated period names the tax period.
TEST_F(TaxPeriods, TheIteratorDecodesTheStoredTrees)
{
    // The data tree has a nested node (Hours.Normal), so comparing paths also covers depth.
    Owned<TkelExpressionTree> data(rtl::New<TkelExpressionTree>("DataTree"));
    data->AddExpressionByLocation("DataTree", "Year", "2026");
    data->AddExpressionByLocation("DataTree", "Hours", "0");
    data->AddExpressionByLocation("DataTree.Hours", "Normal", "12.5");
    Owned<TkelExpressionTree> report(rtl::New<TkelExpressionTree>("ReportTree"));
    report->AddExpressionByLocation("ReportTree", "Net", "1234.56");
    // Only tax period 2 gets real trees. Periods 3 and 5 get bytes that are not a tree blob:
    // period 3 is not evaluated, while period 5 is.
    StoreTree(2, "TP_DATA_TREE", Stored(data.Get(), "DataTree"));
    StoreTree(2, "TP_REPORT_TREE", Stored(report.Get(), "ReportTree"));
    StoreTree(3, "TP_DATA_TREE", "damaged");
    StoreTree(5, "TP_DATA_TREE", "damaged");

    // Exact with period -1 and no evaluated filter yields all five tax periods.
    Owned<TkelClassReaderDataSetItem> item(TTaxPeriodDataReader::ReadPeriods("", -1, TTaxPeriodKind::Exact, false));
    TEmployeeDataTreeIterator it(item.Get());
    std::vector<std::string> seen;
    while (it.HasNext()) {
        // The ID is read from the reader's dataset, so the test expects the iterator to keep that
        // dataset on the record it is at.
        const std::string id = item->DataSet()->FieldByName("ID")->AsString();
        // Period 5 is evaluated and its blob cannot be decoded, so GetDataTree must throw an
        // EReadError whose message contains "tax period 5"; if it returns instead, the test fails.
        if (id == "5") {
            try {
                Owned<TkelExpressionTree> tree(it.GetDataTree());
                ADD_FAILURE() << "read a damaged tree";
            } catch (const rtl::EReadError& e) {
                EXPECT_NE(e.Message().find("tax period 5"), std::string::npos) << e.Message();
            }
        } else {
            Owned<TkelExpressionTree> tree(it.GetDataTree());
            Owned<TkelExpressionTree> reportTree(it.GetReportTree());
            if (id == "2") {
                ASSERT_TRUE(tree && reportTree);
                EXPECT_EQ(wagetest::TreePaths(tree.Get()), wagetest::TreePaths(data.Get()));
                EXPECT_EQ(wagetest::TreePaths(reportTree.Get()), wagetest::TreePaths(report.Get()));
            } else {
                // Periods 1 and 4 have no stored trees, and period 3 is not evaluated, so its
                // damaged blob must not be decoded; all three give null for both trees.
                EXPECT_FALSE(tree) << id;  // not evaluated (3) or nothing stored
                EXPECT_FALSE(reportTree) << id;
            }
        }
        seen.push_back(id);
        it.Next();
    }
    // After sorting, the test checks that the iteration visited each of the five tax periods
    // exactly once.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

}  // namespace
