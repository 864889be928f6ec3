// Tax options: the car figures over the period type, the settings context,
// and the tree "TaxOptions" of an employee read through the readers from a
// seeded payroll database (SQL dialect 1), with the store's settings that
// leave the table supplements out and a supplement the set refuses.
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "Streams.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_Allowance.h"
#include "un_AllowanceCategories.h"
#include "un_CorrectionAllowance.h"
#include "un_EmployeeAdvance.h"
#include "un_EmployeeAllowance.h"
#include "un_EmployeeContract.h"
#include "un_EmployeeData.h"
#include "un_EmployeeIllnessData.h"
#include "un_EmployeeLoan.h"
#include "un_EmployeeOptionFrance.h"
#include "un_EmployeePeriodExtraData.h"
#include "un_EmployeeSettlements.h"
#include "un_EmployeeSupplement.h"
#include "un_EmployeeTaxCar.h"
#include "un_ExperienceYearsSupplement.h"
#include "un_HourItem.h"
#include "un_HourSettings.h"
#include "un_JubilateSupplement.h"
#include "un_PeriodAllowanceReaders.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_PeriodMoneyReaders.h"
#include "un_SettingsReaders.h"
#include "un_TaxIllnessSettings.h"
#include "un_TaxAllowances.h"
#include "un_TaxEmployeeReaders.h"
#include "un_TaxOptions.h"
#include "un_TaxVacationReservationSettings.h"
#include "un_TreeBlob.h"
#include "CalculationTestSupport.h"
#include "TreeTestSupport.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/WageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace calculationtest;

namespace {

// Every car starts its use on 1 January 2026 and is given May as its period, so it covers the
// whole month and counts its full catalogue value.
TEmployeeTaxCar* NewCar(int32_t CatalogusValue, int32_t FiscalAdd, bool Counts)
{
    auto* car = new TEmployeeTaxCar();
    car->SetCatalogusValue(CatalogusValue);
    car->SetFiscalAdd(FiscalAdd);
    car->SetIsFiscaleBijtelling(Counts);
    car->SetLowerBound(NewDate(2026, 1, 1));
    car->SetPeriod(NewMonth(5));
    return car;
}

// Cars in use for the whole of May count their whole catalogue value.
TEST(TaxOptionsCars, FiguresOverThePeriodType)
{
    // Sum is the summed catalogue value of the counting cars. PeriodValue is that sum spread over
    // the periods of the year. Percentage is the FiscalAdd published, and Addition is the period
    // value times each car's percentage.
    struct TCase {
        const char* Name;
        std::vector<std::tuple<int32_t, int32_t, bool>> Cars;
        int32_t PeriodType;
        int64_t Sum;
        double PeriodValue;
        int32_t Percentage;
        double Addition;
    };
    // Worked examples: monthly gives 36000 / 12 = 3000 and 3000 × 25% = 750. Four-weekly gives
    // 39000 / 13 = 3000 and 3000 × 20% = 600. Two counting cars give 36000 + 24000 = 60000 and
    // 60000 / 12 = 5000, with 750 + 2000 × 10% = 950. The car that does not count leaves the sum
    // at 36000 but still sets the percentage to 30.
    const TCase cases[] = {
        {"monthly", {{36000, 25, true}}, 4, 36000, 3000, 25, 750},
        {"four-weekly divides by 13", {{39000, 20, true}}, 5, 39000, 3000, 20, 600},
        {"type 1 gives 0", {{36000, 25, true}}, 1, 36000, 0, 25, 0},
        {"type 0 (no wage period 1) gives 0", {{36000, 25, true}}, 0, 36000, 0, 25, 0},
        {"no cars", {}, 4, 0, 0, 0, 0},
        {"a car that does not count publishes its percentage last",
         {{36000, 25, true}, {48000, 30, false}},
         4,
         36000,
         3000,
         30,
         750},
        {"two counting cars", {{36000, 25, true}, {24000, 10, true}}, 4, 60000, 5000, 10, 950},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::ItemRef<TkelOrderedSet> cars(new TkelOrderedSet());
        int32_t id = 0;
        // IDs start at 1, so the listed cars are named Car8, Car7 and so on.
        for (const auto& [value, add, counts] : c.Cars) {
            TEmployeeTaxCar* car = NewCar(value, add, counts);
            car->SetID(++id);
            // Names descend, as the set orders them, so the set keeps the listed order.
            car->SetName("Car" + std::to_string(9 - id));
            cars->Add(car);
        }
        // A static call: the figures depend only on the cars and the period type, with no options
        // object.
        const TTaxCarFigures figures = TTaxOptions::CarFigures(cars.Get(), c.PeriodType);
        EXPECT_EQ(figures.SumCatalogusValue, c.Sum);
        EXPECT_DOUBLE_EQ(figures.PeriodCatalogusValue, c.PeriodValue);
        EXPECT_EQ(figures.FiscalAddPercentage, c.Percentage);
        EXPECT_DOUBLE_EQ(figures.PeriodeBijtelling, c.Addition);
    }
}

// Names are compared exactly: "hours" differs from "Hours" only in case and is refused, as are an
// unknown name and the empty string.
TEST(TaxOptionsSettings, TheContextKnowsThreeNamesAndFreesTheValues)
{
    TTaxOptionsSettingsContext context;
    for (const char* name : {"Hours", "Illness", "VacationFreeTime"})
        EXPECT_TRUE(context.IsSupported(name)) << name;
    for (const char* name : {"hours", "Cars", ""})
        EXPECT_FALSE(context.IsSupported(name)) << name;

    Owned<TTaxOptions> options(new TTaxOptions());
    auto* hours = new TTaxHourSettings();
    hours->SetMaxNightshiftPause(0.5);
    // The options object takes the settings value under the name "Hours", and HourSettings hands
    // back that same pointer.
    options->SetSetting("Hours", hours);
    EXPECT_EQ(options->HourSettings(), hours);
    // A second value of the same name replaces (and frees) the first.
    options->SetSetting("Hours", new TTaxHourSettings());
    EXPECT_NE(options->HourSettings(), nullptr);
    // A new TTaxHourSettings has a pause of 0, unlike the 0.5 set earlier, which shows that the
    // second value took the place of the first.
    EXPECT_EQ(options->HourSettings()->GetMaxNightshiftPause(), 0);
    // A name the context does not support throws ESettingNotSupported.
    EXPECT_THROW(options->SetSetting("Cars", new TTaxHourSettings()), ESettingNotSupported);
    // A value without a tree of its own refuses the settings tree.
    options->SetSetting("Illness", new TkelNonReferenceCountedInterfacedObject());
    // The Owned wrapper would free the tree had the call returned one.
    EXPECT_THROW(Owned<TkelExpressionTree>(options->CreateSettingsTree()), rtl::EIntfCastError);
}

TEST(TaxOptionsTree, NotWithoutAnOptionTree)
{
    Owned<TTaxOptions> options(new TTaxOptions());
    // A fresh TTaxOptions has no option tree, and building its expression tree throws
    // ETaxOptionsException instead of giving an empty tree.
    EXPECT_THROW(Owned<TkelExpressionTree>(options->CreateExpressionTree()), ETaxOptionsException);
}

// Records the wage-calculation log.
class TRecordingLog : public TkelLog {
    // Pairs with RTL_IMPLEMENT_CLASS below, which names TkelLog as the base class.
    RTL_DECLARE_CLASS(TRecordingLog)
public:
    // Level llAll lets every message reach WriteMessage, where the filtering is done.
    TRecordingLog() { SetLevel(llAll); }
    std::vector<std::string> Lines;

protected:
    void WriteMessage(const TkelMessage& m) override
    {
        // Debug messages are dropped, so Lines holds only the texts a test expects or requires to
        // be absent.
        if (m.GetMessageType() != mtkDebug)
            Lines.push_back(m.Text());
    }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TRecordingLog, TkelLog)

namespace {

// Employee 101 of the seed, read as the tax employee's reading unites the
// readers' items for May.
class TaxOptionsDatabase : public ::testing::Test {
protected:
    // The seed trees are stored before any read, and the log is registered so that messages from
    // reading land in FLog->Lines.
    TaxOptionsDatabase()
    {
        StoreTaxOptionsSeedTrees(true);
        RegisterLog();
    }
    // The reader was built over FSets, so it is released first. Unregistering the wage-calculation
    // log ends FLog's use before the next test registers a new one.
    ~TaxOptionsDatabase() override
    {
        FReader.Reset();
        FSets.Reset();
        Logger()->Unregister(miWageCalculation);
    }

    void RegisterLog() { Logger()->Register(miWageCalculation, FLog, true); }

    // Reads the settings set first, then adds one item per reader for employee 101 and May, and
    // builds the reader last over the full set. Each call replaces FSets and FReader, so a test
    // can read again after changing the database.
    void ReadAll()
    {
        // The settings model classes tell the reader which settings classes ReadSettings may
        // create.
        const TTaxOptionsDataReader reader(TTaxOptions::StaticClass(), TaxSettingsModelClasses());
        FSets.Reset(reader.ReadSettings("101"));
        auto add = [this](TkelClassReaderDataSetItem* Item) { FSets->Add(Item); };
        add(reader.Read("101"));
        add(TAllowanceDataReader(TAllowance::StaticClass()).Read(""));
        add(TAllowanceDistributionDataReader(TAllowanceDistribution::StaticClass()).Read(""));
        add(TAllowanceTaxabilityKindDataReader(TAllowanceTaxabilityKind::StaticClass()).Read(""));
        add(TWagePeriodDataReader().Read(""));
        add(TEmployeeFunctionDataReader().Read(""));
        add(TEmployeeAllowanceDataReader(TEmployeeAllowance::StaticClass()).ReadPeriod(May, "101", false));
        add(TCorrectionAllowanceDataReader(TCorrectionAllowance::StaticClass()).ReadPeriod(May, "101"));
        add(TCorrectionHourItemDataReader(TCorrectionHourItem::StaticClass()).ReadPeriod(May, "101"));
        add(TEmployeeLoanDataReader(TEmployeeLoan::StaticClass()).ReadPeriod(May, "101"));
        add(TEmployeeAdvanceDataReader(TEmployeeAdvance::StaticClass()).ReadPeriod(May, "101"));
        add(TEmployeeTaxCarDataReader(TEmployeeTaxCar::StaticClass()).ReadPeriod(May, "101"));
        add(TEmployeePeriodExtraDataDataReader(TEmployeePeriodExtraData::StaticClass()).ReadPeriod(May, "101"));
        add(TEmployeeIllnessDataDataReader(TEmployeeIllnessData::StaticClass()).ReadPeriod(May, "101"));
        add(TEmployeeContractDataReader(TEmployeeContract::StaticClass()).ReadPeriod(May, "101"));
        // The French options are added only when a test sets FFrench, after it has made the
        // employer French.
        if (FFrench)
            add(TEmployeeOptionFranceDataReader(TEmployeeOptionFrance::StaticClass()).ReadPeriod(May, "101"));
        add(TVacationFreeTimeSettlementDataReader(TVacationFreeTimeSettlement::StaticClass()).ReadPeriod(May, "101"));
        add(THolidayAllowanceSettlementDataReader(THolidayAllowanceSettlement::StaticClass()).ReadPeriod(May, "101"));
        add(TEndYearsPaymentSettlementDataReader(TEndYearsPaymentSettlement::StaticClass()).ReadPeriod(May, "101"));
        // Built after every add, so ReadObject can resolve the references between all the items.
        FReader.Reset(rtl::New<TkelDataSetReader>(FSets.Get(), nullptr));
    }

    // Uses EXPECT and not ASSERT, because an ASSERT cannot return from a function with a value;
    // callers assert on the result themselves.
    Owned<TTaxOptions> Read()
    {
        ReadAll();
        Owned<TTaxOptions> options(dynamic_cast<TTaxOptions*>(FReader->ReadObject("TaxOptions101")));
        EXPECT_TRUE(options);
        return options;
    }

    // The codes are sorted so that the comparison does not depend on the order in which the set
    // iterates.
    static std::vector<int32_t> SupplementCodes(TTaxOptions* Options)
    {
        std::vector<int32_t> codes;
        Owned<TkelIterator> it(Options->Supplements()->Iterator());
        while (it->HasNext())
            codes.push_back(rtl::As<TEmployeeSupplement>(it->Next())->GetSupplementCode());
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    // May 2026 from its first to its last day, given to every period reader in ReadAll.
    const TReaderPeriod May{5, 5, rtl::EncodeDate(2026, 5, 1), rtl::EncodeDate(2026, 5, 31)};
    TPayrollTestDatabase FDatabase{{TPayrollTestDatabase::Schema, "payroll/model/calculation/tests/data/tax-options.sql"}};
    TRecordingLog* FLog = rtl::New<TRecordingLog>();  // the logger's
    Owned<TkelNameOrderedSet> FSets;
    Owned<TkelDataSetReader> FReader;
    bool FFrench = false;  // the French options are read for a French employer only
};

TEST_F(TaxOptionsDatabase, TheTreeOfTheFixtureEmployee)
{
    // Read() has already built FReader over FSets.
    Owned<TTaxOptions> options = Read();
    ASSERT_TRUE(options);
    // The period is set before the tree is built.
    options->SetPeriod(5);
    // The settings outlive the reader that read them.
    FReader.Reset();
    FSets.Reset();
    ASSERT_NE(options->HourSettings(), nullptr);
    Owned<TkelExpressionTree> tree(options->CreateExpressionTree());
    EXPECT_EQ(wagetest::TreePaths(tree.Get()), GoldenLines("payroll/model/calculation/tests/data/tax-options-tree.txt"));
    // Building the tree logs no message other than debug ones.
    EXPECT_TRUE(FLog->Lines.empty());
}

// A French employer's employee also has the French options and the items
// Precarite and CarteOrange, filled with the rows of the period.
TEST_F(TaxOptionsDatabase, TheFrenchItemsOfAFrenchEmployer)
{
    // Adds a carte orange row and a precarite row for employee 101 in wage period 5 next to the
    // French employer.
    FDatabase.RunSql("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'FR';"
                     "insert into TBL_CARTE_ORANGE values (1, 101, 5, 'T', 20.5);"
                     "insert into TBL_ARBEIDSCONTRACT_PRECARITE values (1, 101, 5, 1, 2, 0, 4.5);");
    FFrench = true;
    Owned<TTaxOptions> options = Read();
    ASSERT_TRUE(options && options->OptionFrance());
    options->SetPeriod(5);
    Owned<TkelExpressionTree> tree(options->CreateExpressionTree());
    std::vector<std::string> french;
    // rfind with position 0 tests only whether the path starts with the prefix, so only the
    // France, Precarite and CarteOrange branches are collected.
    for (const std::string& path : wagetest::TreePaths(tree.Get()))
        if (path.rfind("TaxOptions.France", 0) == 0 || path.rfind("TaxOptions.Precarite", 0) == 0 ||
            path.rfind("TaxOptions.CarteOrange", 0) == 0)
            french.push_back(path);
    EXPECT_NE(std::find(french.begin(), french.end(), "TaxOptions.France"), french.end());
    EXPECT_NE(std::find(french.begin(), french.end(), "TaxOptions.Precarite.Heures=4.5"), french.end());
    EXPECT_NE(std::find(french.begin(), french.end(), "TaxOptions.CarteOrange.Tariff=20.5"), french.end());
    EXPECT_EQ(french.size(), 1u + 18u + 3u + 5u);  // France with its 18 options, the two items with their values
}

// Period type 0 without wage period 1 or without its attribute; a type that
// is no integer fails.
TEST_F(TaxOptionsDatabase, ThePeriodTypeOfWagePeriodOne)
{
    // With the seed's wage period 1 as it stands, the type read is 4.
    EXPECT_EQ(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), 4);
    Owned<TkelExpressionTree> attributes(rtl::New<TkelExpressionTree>("Attributes"));
    // An attributes tree without PeriodType gives 0.
    StoreBlob("update TBL_WAGE_PERIODS set WP_ATTRIBUTES = :B where WP_ID = 1", attributes.Get(), "Attributes");
    EXPECT_EQ(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), 0);
    // "Month" is not an integer, so the read throws EConvertError.
    attributes->AddExpression("PeriodType", "Month");
    StoreBlob("update TBL_WAGE_PERIODS set WP_ATTRIBUTES = :B where WP_ID = 1", attributes.Get(), "Attributes");
    EXPECT_THROW(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), rtl::EConvertError);
    // With no wage period 1 at all, the type is 0 again.
    FDatabase.RunSql("delete from TBL_WAGE_PERIODS where WP_ID = 1;");
    EXPECT_EQ(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), 0);
}

// Inside a scope the type is read once and kept; the outermost scope's end
// lets it go, and a read that fails keeps nothing.
TEST_F(TaxOptionsDatabase, ThePeriodTypeIsReadOncePerScope)
{
    Owned<TkelExpressionTree> attributes(rtl::New<TkelExpressionTree>("Attributes"));
    attributes->AddExpression("PeriodType", "Month");
    {
        // The first read inside the scope caches 4, so the later change of the attributes to
        // "Month" goes unseen. The nested scope and the read after it still give 4.
        TTaxOptions::TPeriodTypeScope run;
        EXPECT_EQ(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), 4);
        StoreBlob("update TBL_WAGE_PERIODS set WP_ATTRIBUTES = :B where WP_ID = 1", attributes.Get(), "Attributes");
        {
            TTaxOptions::TPeriodTypeScope nested;
            EXPECT_EQ(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), 4);
        }
        EXPECT_EQ(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), 4);
    }
    // Once the outer scope has ended the cache is gone, and the stored "Month" is read and fails.
    EXPECT_THROW(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), rtl::EConvertError);
    {
        TTaxOptions::TPeriodTypeScope run;
        // The failed read caches nothing, so after the row is deleted the same scope reads 0.
        EXPECT_THROW(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), rtl::EConvertError);
        FDatabase.RunSql("delete from TBL_WAGE_PERIODS where WP_ID = 1;");
        EXPECT_EQ(TTaxOptions::ReadPeriodTypeOfFirstWagePeriod(), 0);
    }
}

TEST_F(TaxOptionsDatabase, TheStoreCanLeaveTheTableSupplementsOut)
{
    // By default the seed's supplements give codes -1, 2 and 4.
    EXPECT_EQ(SupplementCodes(Read().Get()), (std::vector<int32_t>{-1, 2, 4}));
    for (const char* setting : {"Hourwage and group conversion", "VET Bonus", "VFT Rights"}) {
        SCOPED_TRACE(setting);
        // Every setting is switched off before the one under test is switched on, so each pass
        // checks that one setting alone. Any one of the three leaves only code 4.
        FDatabase.RunSql("update TBL_INSTELLINGEN set INS_VALUE = 'F';");
        FDatabase.RunSql(std::string("update TBL_INSTELLINGEN set INS_VALUE = 'T' where INS_DESCRIPTION = '") +
                         setting + "';");
        // The Owned temporary lives until the end of the full expression, so Get() stays valid
        // while SupplementCodes runs.
        EXPECT_EQ(SupplementCodes(Read().Get()), std::vector<int32_t>{4});
    }
}

// A supplement that reaches the tax options twice (its record twice in the
// read data) is refused by the set the second time: message 4007 names it in
// the wage calculation's log, and reading goes on with the others.
TEST_F(TaxOptionsDatabase, ASupplementReadTwiceIsLoggedWithMessage4007)
{
    // Copies the first supplement record field by field into an appended record, so the same
    // supplement occurs twice in the dataset the reader uses.
    ReadAll();
    db::TDataSet* data = rtl::As<TkelDataSetItem>(FSets->GetByName("TEmployeeSupplement"))->DataSet();
    ASSERT_FALSE(data->IsEmpty());
    data->First();
    std::vector<db::Variant> row;
    for (int32_t i = 0; i < data->FieldCount(); ++i)
        row.push_back(data->Fields()->Fields(i)->AsVariant());
    data->Append();
    for (int32_t i = 0; i < data->FieldCount(); ++i)
        data->Fields()->Fields(i)->SetAsVariant(row[size_t(i)]);
    data->Post();
    // FReader already holds FSets, so this read sees the appended duplicate without a second
    // ReadAll.
    Owned<TTaxOptions> options(dynamic_cast<TTaxOptions*>(FReader->ReadObject("TaxOptions101")));
    ASSERT_TRUE(options);
    EXPECT_EQ(SupplementCodes(options.Get()), (std::vector<int32_t>{-1, 2, 4}));
    // The log holds exactly one line, so the duplicate was refused once and nothing else was
    // logged.
    EXPECT_EQ(FLog->Lines, std::vector<std::string>{"Supplement 63 can not be added to the set"});
}

TEST_F(TaxOptionsDatabase, ADamagedOptionTreeNamesTheEmployee)
{
    // A WE_OPTIONS value that is no stored tree makes ReadObject throw EReadError, and its message
    // contains "employee 101".
    FDatabase.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_OPTIONS = 'damaged' where WE_REL_ID = 101;");
    ReadAll();
    try {
        Owned<TTaxOptions> options(dynamic_cast<TTaxOptions*>(FReader->ReadObject("TaxOptions101")));
        FAIL() << "read a damaged option tree";
    } catch (const rtl::EReadError& e) {
        EXPECT_NE(e.Message().find("employee 101"), std::string::npos) << e.Message();
    }
}

// What is written reads back: loans, advances, cars, the records and the
// option tree. Supplements, corrections and settings are not written (the
// readers supply them), so they read back empty.
TEST_F(TaxOptionsDatabase, ARoundTripThroughTheDataSetWriter)
{
    Owned<TTaxOptions> written = Read();
    ASSERT_TRUE(written);
    // The reader and sets are dropped before writing, so what the store writes comes from the
    // options object alone.
    FReader.Reset();
    FSets.Reset();
    TStore store;
    store.Write("Options101", written.Get());
    Owned<TTaxOptions> read(dynamic_cast<TTaxOptions*>(store.Read("Options101")));
    ASSERT_TRUE(read);
    // Each check compares the read object with the written one or with the seed's figures: one
    // advance, two cars and contract 11.
    EXPECT_EQ(read->GetEmployee(), 101);
    EXPECT_EQ(read->Loans()->GetSize(), written->Loans()->GetSize());
    EXPECT_EQ(read->Advances()->GetSize(), 1);
    EXPECT_EQ(read->TaxCars()->GetSize(), 2);
    EXPECT_EQ(read->Allowances()->Allowances()->GetSize(), written->Allowances()->Allowances()->GetSize());
    ASSERT_TRUE(read->Contract() && read->PeriodExtraData() && read->IllnessData());
    EXPECT_EQ(read->Contract()->GetID(), 11);
    EXPECT_FALSE(read->VacationFreeTimeSettlement());  // none seeded
    ASSERT_TRUE(written->HolidayAllowanceSettlement() && written->EndYearsPaymentSettlement());
    ASSERT_TRUE(read->HolidayAllowanceSettlement() && read->EndYearsPaymentSettlement());
    // The settled value of 300 comes from the seed's holiday allowance settlement.
    EXPECT_EQ(read->HolidayAllowanceSettlement()->GetSettledValue(), 300);
    EXPECT_EQ(wagetest::TreePaths(read->Options()), wagetest::TreePaths(written->Options()));
    // Supplements and settings come only from the readers, and the round trip leaves the
    // supplements empty and the hour settings null.
    EXPECT_EQ(read->Supplements()->GetSize(), 0);
    EXPECT_EQ(read->HourSettings(), nullptr);
}

TEST_F(TaxOptionsDatabase, AnEmptyOptionBlobIsAnEmptyTree)
{
    // A null blob still gives an option tree, named "Options" and with no children, so callers
    // need not check for null.
    FDatabase.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_OPTIONS = null where WE_REL_ID = 101;");
    Owned<TTaxOptions> options = Read();
    ASSERT_TRUE(options && options->Options());
    EXPECT_EQ(options->Options()->GetName(), "Options");
    EXPECT_EQ(options->Options()->GetNumChildren(), 0);
}

}  // namespace
