// Reading one wage period's calculation data: the tax employees, their tax
// years, and the united items of every reader read back as objects, against
// the tax-options seed (SQL dialect 1) with tax years and periods.
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "un_TaxEmployeeReaders.h"
#include "un_TaxOptions.h"
#include "un_WagePeriod.h"
#include "CalculationTestSupport.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calculationtest;

namespace {

// Each test gets its own database built from the schema and the tax-options seed; the
// constructor's SQL runs against it, since both members are set up before the constructor body
// runs.
class TaxEmployeeReaders : public ::testing::Test {
protected:
    TaxEmployeeReaders()
    {
        // Marks employee 101 for wage calculation, then adds tax year 20 (2026) for that employee
        // and a tax period that links year 20 to wage period 5 as evaluated ('T').
        FDatabase.RunSql(
            "update TBL_WERKNEMER_LOONTECHNISCH set WE_WAGE_CALCULATION = 1 where WE_REL_ID = 101;"
            "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (20, 101, 2026);"
            "insert into TBL_TAX_PERIODS (TP_ID, TP_TAX_YEAR, TP_WAGE_PERIOD, TP_EMPLOYEE, TP_IS_EVALUATED) "
            "  values (1, 20, 5, 101, 'T');");
        // The ID must match TP_WAGE_PERIOD of the inserted tax period (5) for the period readers
        // to find it.
        FPeriod->SetID(5);
    }

    // The item's dataset as "name|field=value..." per record for the fields given.
    static std::vector<std::string> Records(TkelClassReaderDataSetItem* Item, std::vector<const char*> Fields)
    {
        // Each record becomes its SerializationName followed by "|field=value" for each given
        // field, in the order given. For example,
        // "TaxEmployee101|Employee=101|TaxOptions=101|WageCalculation=1".
        std::vector<std::string> rows;
        db::TDataSet* data = Item->DataSet();
        // Starts from First, so it does not matter where an earlier walk left the cursor; it
        // leaves the cursor at Eof.
        for (data->First(); !data->Eof(); data->Next()) {
            std::string row = data->FieldByName("SerializationName")->AsString();
            for (const char* field : Fields)
                row += std::string("|") + field + "=" + data->FieldByName(field)->AsString();
            rows.push_back(row);
        }
        return rows;
    }

    // Declared before FPeriod, so the database exists before the period is made and before the
    // constructor's SQL runs.
    TPayrollTestDatabase FDatabase{{TPayrollTestDatabase::Schema, "payroll/model/calculation/tests/data/tax-options.sql"}};
    rtl::ItemRef<TWagePeriod> FPeriod{NewMonth(5)};
};

TEST_F(TaxEmployeeReaders, TaxEmployeesAndYears)
{
    // Exactly one record is expected, and WageCalculation=1 comes from the constructor's update of
    // employee 101.
    Owned<TkelClassReaderDataSetItem> employees(
        TTaxEmployeeDataReader(TkelReferenceOrderedItem::StaticClass()).Read("101"));
    EXPECT_EQ(Records(employees.Get(), {"Employee", "TaxOptions", "WageCalculation"}),
              std::vector<std::string>{"TaxEmployee101|Employee=101|TaxOptions=101|WageCalculation=1"});
    // An empty key still yields only tax year 20, the one the constructor inserted, with TaxYears
    // and Employee both 101.
    Owned<TkelClassReaderDataSetItem> years(TTaxYearDataReader().Read(""));
    EXPECT_EQ(Records(years.Get(), {"TaxYears", "TaxYear", "Employee"}),
              std::vector<std::string>{"TaxYear20|TaxYears=101|TaxYear=2026|Employee=101"});
}

// The united items read the employee's tax options with their records and
// settings; the French options only for a French employer.
TEST_F(TaxEmployeeReaders, ThePeriodsDataReadsBackAsObjects)
{
    // Both countries run on the same fixture database; each pass overwrites the employer's country
    // before reading, so the NL pass does not leak into the FR pass.
    for (const char* country : {"NL", "FR"}) {
        SCOPED_TRACE(country);
        FDatabase.RunSql(std::string("update TBL_WERKGEVER_NAW set WG_KODE_LAND = '") + country + "';");
        Owned<TkelNameOrderedSet> sets(TTaxEmployeeDataReader::ReadEmployeeData(FPeriod.Get(), "101", true, false));
        {
            // Items of the calculation data are added only under names the employee data lacks, so
            // an item already read for the period is kept. The inner block ends the calculation
            // set's handle before the reader is built.
            Owned<TkelNameOrderedSet> calculation(TTaxEmployeeDataReader::ReadCalculationData());
            for (int32_t i = 0; i < calculation->GetSize(); ++i)
                if (!sets->GetByName(rtl::As<TkelDataSetItem>(calculation->GetElement(i))->GetName()))
                    sets->Add(calculation->GetElement(i));
        }
        // The French options item is present only when the employer's country is FR.
        EXPECT_EQ(sets->GetByName("TEmployeeOptionFrance") != nullptr, std::string(country) == "FR");
        ASSERT_NE(sets->GetByName("TTaxPeriod"), nullptr);
        EXPECT_EQ(sets->GetByName("TTaxPeriod")->ClassName(), std::string("TkelClassReaderDataSetItem"));
        // The reader works over the united sets; it must be built after the merge to see the
        // calculation items.
        Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
        // The dynamic_cast gives null if the object read is not a TTaxOptions, and the assertion
        // that follows then stops this pass.
        Owned<TTaxOptions> options(dynamic_cast<TTaxOptions*>(reader->ReadObject("TaxOptions101")));
        ASSERT_TRUE(options);
        // The one loan and two cars come from the seed for employee 101.
        EXPECT_EQ(options->Loans()->GetSize(), 1);
        EXPECT_EQ(options->TaxCars()->GetSize(), 2);
        EXPECT_NE(options->HourSettings(), nullptr);
        EXPECT_EQ(options->OptionFrance() != nullptr, std::string(country) == "FR");
    }
}

}  // namespace
