// A wage run's read of many employees: above the literal limit the readers
// select the employees through the table of id lists, which must give the
// rows, in the order, of the literal list. 250 copies of the seed's employee,
// whose row keys run against the employees' order.
#include "AlgDatabase.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "un_DataReaders.h"
#include "un_TaxEmployee.h"
#include "un_TaxEmployeeReaders.h"
#include "un_WagePeriod.h"
#include "CalculationTestSupport.h"
#include "EmployeeCopies.h"
#include "TreeTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calculationtest;

namespace {

constexpr int32_t kCopies = 249;
constexpr int32_t kStep = 200;

// Every dataset of Sets: its name, then each record as field=value pairs.
std::vector<std::string> Rows(TkelNameOrderedSet* Sets)
{
    std::vector<std::string> rows;
    for (int32_t i = 0; i < Sets->GetSize(); ++i) {
        auto* item = dynamic_cast<TkelDataSetItem*>(Sets->GetElement(i));
        if (!item)
            continue;
        rows.push_back("== " + item->GetName());
        db::TDataSet* data = item->DataSet();
        if (!data || !data->Active())
            continue;
        for (data->First(); !data->Eof(); data->Next()) {
            std::string row;
            for (int32_t f = 0; f < data->FieldCount(); ++f) {
                db::TField* field = data->Fields()->Fields(f);
                row += field->FieldName() + "=" + (field->IsNull() ? "<null>" : field->AsString()) + ";";
            }
            rows.push_back(row);
        }
        data->First();
    }
    return rows;
}

class LongIdListRead : public ::testing::Test {
protected:
    LongIdListRead()
    {
        StoreTaxOptionsSeedTrees(false);
        CopyEmployee101(FDatabase.Connection(), kCopies, kStep, true);
        FPeriod->SetID(5);
        for (int32_t k = 0; k <= kCopies; ++k)
            FIds += (k ? "," : "") + std::to_string(101 + k * kStep);
    }
    ~LongIdListRead() override { SetIdListLiteralLimit(FLimit); }

    // The employee data of the period and the tax employees, read with lists
    // of more than Limit ids in the table; Lists is set to the number of
    // lists the read wrote.
    std::vector<std::string> Read(int32_t Limit, bool EvaluatedOnly, bool Recalculate, int32_t& Lists)
    {
        SetIdListLiteralLimit(Limit);
        const int32_t before = IdListsWritten();
        Owned<TkelNameOrderedSet> sets(
            TTaxEmployeeDataReader::ReadEmployeeData(FPeriod.Get(), FIds, EvaluatedOnly, Recalculate));
        sets->Add(TTaxEmployeeDataReader(TTaxEmployee::StaticClass()).Read(FIds));
        Lists = IdListsWritten() - before;
        SetIdListLiteralLimit(FLimit);
        return Rows(sets.Get());
    }

    const int32_t FLimit = IdListLiteralLimit();
    TPayrollTestDatabase FDatabase{{TPayrollTestDatabase::Schema, "payroll/model/calculation/tests/data/tax-options.sql",
                                    "payroll/model/calculation/tests/data/tax-employee.sql"}};
    rtl::ItemRef<TWagePeriod> FPeriod{NewMonth(5, 2012)};
    std::string FIds;
};

}  // namespace

// Through the table (with the default limit and with a limit of 8 ids) the
// employee data and the tax employees are the rows, in the order, of the
// read with literal lists; every copied employee is read; the employee data
// writes its list once for all its readers, the tax employees once more; and
// the table is empty after each read.
TEST_F(LongIdListRead, TheTableReadsWhatTheLiteralListReads)
{
    struct Case {
        bool evaluatedOnly;
        bool recalculate;
    } const cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        int32_t lists = -1;
        const std::vector<std::string> literal = Read(1 << 30, c.evaluatedOnly, c.recalculate, lists);
        EXPECT_EQ(lists, 0);
        for (int32_t limit : {FLimit, 8}) {
            const std::vector<std::string> table = Read(limit, c.evaluatedOnly, c.recalculate, lists);
            EXPECT_EQ(lists, 2) << limit;
            EXPECT_EQ(FDatabase.Rows("select count(*) from TMP_ID_LISTS"), std::vector<std::string>{"0"});
            ASSERT_EQ(table.size(), literal.size()) << limit;
            for (size_t i = 0; i < literal.size(); ++i)
                ASSERT_EQ(table[i], literal[i]) << "limit " << limit << ", row " << i;
        }
        const std::string last = "TaxEmployee" + std::to_string(101 + kCopies * kStep) + ";";
        size_t found = 0;
        for (const std::string& row : literal)
            found += row.find("=" + last) != std::string::npos;
        EXPECT_EQ(found, 1u) << literal.size();
        EXPECT_GT(literal.size(), 20u * (kCopies + 1));
    }
}
