// A wage run's read of many employees: the readers write a long id list as a
// search tree of in-lists (AlgIdListCondition), which must select the same
// rows in the same order as the plain list. 250 copies of the seed's employee,
// whose row keys run against the employees' order.
#include "AlgDatabase.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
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

    // The employee data of the period and the tax employees, read with the
    // id trees' leaf size LeafSize.
    std::vector<std::string> Read(int32_t LeafSize, bool EvaluatedOnly, bool Recalculate)
    {
        const int32_t old = AlgIdTreeLeafSize();
        AlgSetIdTreeLeafSize(LeafSize);
        std::vector<std::string> rows;
        try {
            Owned<TkelNameOrderedSet> sets(
                TTaxEmployeeDataReader::ReadEmployeeData(FPeriod.Get(), FIds, EvaluatedOnly, Recalculate));
            sets->Add(TTaxEmployeeDataReader(TTaxEmployee::StaticClass()).Read(FIds));
            rows = Rows(sets.Get());
        } catch (...) {
            AlgSetIdTreeLeafSize(old);
            throw;
        }
        AlgSetIdTreeLeafSize(old);
        return rows;
    }

    TPayrollTestDatabase FDatabase{{TPayrollTestDatabase::Schema, "payroll/model/calculation/tests/data/tax-options.sql",
                                    "payroll/model/calculation/tests/data/tax-employee.sql"}};
    rtl::ItemRef<TWagePeriod> FPeriod{NewMonth(5, 2012)};
    std::string FIds;
};

}  // namespace

// Read as trees with leaves of 8 ids (250 ids: five levels) and of the
// default size, the employee data and the tax employees are the rows, in
// the order, of the read with the plain list; every copied employee is read.
TEST_F(LongIdListRead, TreesReadWhatThePlainListReads)
{
    struct Case {
        bool evaluatedOnly;
        bool recalculate;
    } const cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        const std::vector<std::string> plain = Read(1 << 30, c.evaluatedOnly, c.recalculate);
        for (int32_t leaf : {8, AlgIdTreeLeafSize()}) {
            ASSERT_TRUE(AlgIdListIsTree(FIds));
            const std::vector<std::string> tree = Read(leaf, c.evaluatedOnly, c.recalculate);
            ASSERT_EQ(tree.size(), plain.size()) << leaf;
            for (size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(tree[i], plain[i]) << "leaf " << leaf << ", row " << i;
        }
        const std::string last = "TaxEmployee" + std::to_string(101 + kCopies * kStep) + ";";
        size_t found = 0;
        for (const std::string& row : plain)
            found += row.find("=" + last) != std::string::npos;
        EXPECT_EQ(found, 1u) << plain.size();
        EXPECT_GT(plain.size(), 20u * (kCopies + 1));
    }
}
