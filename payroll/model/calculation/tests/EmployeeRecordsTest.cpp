// The employee's period records without a database: the company car's days in
// use and prorated catalogue value, ordering, the expression trees and the
// relational form.
#include "DateUtils.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "kelSets.h"
#include "RecordTestSupport.h"
#include "un_EmployeeAdvance.h"
#include "un_EmployeeContract.h"
#include "un_EmployeeHourWages.h"
#include "un_EmployeeLoan.h"
#include "un_EmployeeNettoComponents.h"
#include "un_EmployeeOptionFrance.h"
#include "un_EmployeePeriodExtraData.h"
#include "un_EmployeeTaxCar.h"
#include "un_EmployeeWagedAllowances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
using Owned = rtl::Owned<T>;
template <class T>
using Ref = rtl::ItemRef<T>;
using recordtest::Date;
using Strings = std::vector<std::string>;

// One company-car case: the car's bounds as year, month and day, its catalogue value, and the days
// in use and prorated value expected in June 2026. For example, TenOfThirtyDays starts on 21 June,
// so days 21 to 30 count as 10, and 25000 × 10 / 30 = 8333.33 is expected as 8333.
struct TCarCase {
    const char* Name;
    int32_t Lower[3];
    int32_t Upper[3];  // {0} for none, {1, 1, 1} for the null date
    int32_t CatalogusValue;
    // Days of June the car is in use, counted from the later of its lower bound and 1 June to the
    // earlier of its upper bound and 30 June. EndsAfterThePeriod counts 11 to 30, giving 20; a car
    // whose bounds miss June gives 0.
    int32_t DaysInUse;
    // Catalogue value prorated over June's 30 days: OneDay gives 30000 / 30 = 1000, and
    // EndsAfterThePeriod gives 30000 × 20 / 30 = 20000.
    int32_t PeriodValue;
};

// June 2026 has 30 days.
const TCarCase CarCases[] = {
    {"WholePeriod", {2026, 1, 1}, {2026, 12, 31}, 30000, 30, 30000},
    {"OpenEndNullDate", {2026, 3, 1}, {1, 1, 1}, 30000, 30, 30000},
    {"OpenEndNoDate", {2026, 3, 1}, {0}, 30000, 30, 30000},
    {"StartsAfterThePeriod", {2026, 7, 1}, {1, 1, 1}, 30000, 0, 0},
    {"EndedBeforeThePeriod", {2026, 1, 1}, {2026, 5, 31}, 30000, 0, 0},
    {"TenOfThirtyDays", {2026, 6, 21}, {1, 1, 1}, 25000, 10, 8333},
    {"EndsWithinThePeriod", {2026, 1, 1}, {2026, 6, 10}, 25000, 10, 8333},
    {"EndsAfterThePeriod", {2026, 6, 11}, {2026, 8, 31}, 30000, 20, 20000},
    {"OneDay", {2026, 6, 30}, {2026, 6, 30}, 30000, 1, 1000},
};

// Parameterised over CarCases; the fixture holds no state of its own.
class CompanyCar : public ::testing::TestWithParam<TCarCase> {};

TEST_P(CompanyCar, DaysInUseAndPeriodCatalogueValue)
{
    const TCarCase& c = GetParam();
    // June's wage period, against which the car's days and prorated value are measured.
    Ref<TWagePeriod> june(recordtest::NewMonth(6, 6));
    Ref<TEmployeeTaxCar> car(new TEmployeeTaxCar());
    car->SetName("Car71");
    car->SetPeriod(june.Get());
    car->SetCatalogusValue(c.CatalogusValue);
    car->SetLowerBound(Date(c.Lower[0], c.Lower[1], c.Lower[2]));
    // Only a non-zero year sets an upper bound. {0} leaves the car without one and {1, 1, 1} sets
    // the null date; both act as an open end, so a car from 1 March gets all 30 days.
    if (c.Upper[0] != 0)
        car->SetUpperBound(Date(c.Upper[0], c.Upper[1], c.Upper[2]));
    EXPECT_EQ(car->GetPeriodCatalogusValue(), c.PeriodValue);
    EXPECT_EQ(car->GetDaysInUse(), c.DaysInUse);
    // The tree must carry the same day count as plain integer text under DaysInUseThisPeriod.
    Owned<TkelExpressionTree> tree(car->CreateExpressionTree());
    EXPECT_EQ(recordtest::Text(tree.Get(), "DaysInUseThisPeriod"), rtl::IntToStr(c.DaysInUse));
    // Asked again after the tree is built, to show that building it leaves the day count
    // unchanged.
    EXPECT_EQ(car->GetDaysInUse(), c.DaysInUse);
}

// Each instance is named after its case, so a failure reads as
// Cases/CompanyCar.DaysInUseAndPeriodCatalogueValue/OneDay and the like.
INSTANTIATE_TEST_SUITE_P(Cases, CompanyCar, ::testing::ValuesIn(CarCases),
                         [](const ::testing::TestParamInfo<TCarCase>& info) { return info.param.Name; });

// Without a wage period, both the tree and the prorated value throw EMissingWagePeriod. Once June
// is set, a car from 16 June with no upper bound counts days 16 to 30, which is 15, and
// IsPrivateUse, never set, still appears as False.
TEST(CompanyCarTree, EntriesInOrderAndNoPeriodNoDays)
{
    Ref<TWagePeriod> june(recordtest::NewMonth(6, 6));
    Ref<TEmployeeTaxCar> car(new TEmployeeTaxCar());
    car->SetName("Car71");
    car->SetDescription("Lease");
    car->SetLicensePlate("AB-12-CD");
    car->SetBrand("Merk");
    car->SetModel("Kombi");
    car->SetOwnerShip("Eigendom");
    car->SetCatalogusValue(35000);
    car->SetIsFiscaleBijtelling(true);
    car->SetLowerBound(Date(2026, 6, 16));
    // The call must throw before any tree exists, so the temporary Owned never receives one.
    EXPECT_THROW(Owned<TkelExpressionTree>(car->CreateExpressionTree()), EMissingWagePeriod);
    EXPECT_THROW(car->GetPeriodCatalogusValue(), EMissingWagePeriod);
    car->SetPeriod(june.Get());
    Owned<TkelExpressionTree> tree(car->CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "Car71");
    // Children are kept in name order.
    EXPECT_EQ(recordtest::Entries(tree.Get()),
              (Strings{"Brand=Merk", "CatalogusValue=35000", "DaysInUseThisPeriod=15", "Description=Lease",
                       "IsFiscaleBijtelling=True", "IsPrivateUse=False", "LicensePlate=AB-12-CD", "Model=Kombi",
                       "OwnerShip=Eigendom"}));
}

// The contract's dates enter its tree as day serials from rtl::EncodeDate; both the null date (1,
// 1, 1) and no end date at all give EndDate=0.
TEST(EmployeeContract, TreeGivesDatesAsDaySerialsAndNoEndDateAsZero)
{
    Ref<TEmployeeContract> contract(new TEmployeeContract());
    contract->SetMainKind(1);
    contract->SetContractType(2);
    contract->SetCalculationType(3);
    contract->SetStartDate(Date(2026, 1, 1));
    contract->SetEndDate(Date(1, 1, 1));
    Owned<TkelExpressionTree> tree(contract->CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "Contract");
    // Expected start text: the serial of 1 January 2026, cast to int64_t so that IntToStr formats
    // it as a whole number.
    const std::string start = rtl::IntToStr(static_cast<int64_t>(rtl::EncodeDate(2026, 1, 1)));
    EXPECT_EQ(recordtest::Entries(tree.Get()), (Strings{"CalculationType=3", "ContractType=2", "EndDate=0",
                                                        "MainKind=1", "StartDate=" + start}));
    // Clearing the end date with nullptr must give the same 0 as the null date did.
    contract->SetEndDate(nullptr);
    Owned<TkelExpressionTree> open(contract->CreateExpressionTree());
    EXPECT_EQ(recordtest::Text(open.Get(), "EndDate"), "0");
}

// The properties ZoneFranceh and PrimeVPayAtVacation appear in the tree as ZoneFranche and
// PrimeDeVacancePayAtVacation; every other flag keeps its name, and the unset ones read False.
TEST(EmployeeOptionFrance, TreeRenamesTwoFlags)
{
    Ref<TEmployeeOptionFrance> options(new TEmployeeOptionFrance());
    options->ZoneFranceh = true;
    options->PrimeVPayAtVacation = true;
    options->Bocal = true;
    Owned<TkelExpressionTree> tree(options->CreateExpressionTree());
    EXPECT_EQ(tree->GetName(), "France");
    EXPECT_EQ(recordtest::Entries(tree.Get()),
              (Strings{"Abattement=False", "Administratif=False", "Bocal=True", "CaisseDeConges=False",
                       "Conges=False", "IndemniteJournaliere=False", "IndemniteJournaliser=False",
                       "Precarite=False", "Prime13MoisMethodCalcul=False", "Prime13emeMois=False",
                       "PrimeDeVacance=False", "PrimeDeVacancePayAtVacation=True", "PrimeTransport=False",
                       "SubrogationSalaire=False", "Supplementair=False", "TransfertCP=False",
                       "TransfertCPmois=False", "ZoneFranche=True"}));
}

// Numbers go into the trees with "." whatever the process's separators are.
TEST(RecordTrees, NumbersUseAPointWhateverTheProcessSeparator)
{
    // The process-wide settings are saved, then switched to a comma decimal and a point thousands
    // separator, so a tree that used them would show a comma where a point is expected.
    const rtl::TFormatSettings saved = rtl::FormatSettings;
    rtl::FormatSettings.DecimalSeparator = ',';
    rtl::FormatSettings.ThousandSeparator = '.';
    Ref<TEmployeeLoan> loan(new TEmployeeLoan());
    loan->SetName("Loan1");
    loan->SetDescription("Fiets");
    loan->SetLoanValue(1250.75);
    Ref<TEmployeeAdvance> advance(new TEmployeeAdvance());
    advance->SetName("Advance7");
    advance->SetAdvanceValue(0.5);
    advance->SetWageRoundToAdvance(true);
    Owned<TkelExpressionTree> loanTree(loan->CreateExpressionTree());
    Owned<TkelExpressionTree> advanceTree(advance->CreateExpressionTree());
    // Restored before any expectation runs, so later tests see the original separators whatever
    // these checks find.
    rtl::FormatSettings = saved;
    EXPECT_EQ(loanTree->GetName(), "Loan1");
    EXPECT_EQ(recordtest::Entries(loanTree.Get()), (Strings{"Description=Fiets", "LoanValue=1250.75"}));
    // An advance without a description still gets a Description entry, with empty text.
    EXPECT_EQ(recordtest::Entries(advanceTree.Get()),
              (Strings{"AdvanceValue=0.5", "Description=", "WageRoundToAdvance=True"}));
}

// ---------------------------------------------------------------- ordering

TEST(RecordOrdering, LoansByEmployeeNameDescendingAndPeriod)
{
    Ref<TWagePeriod> may(recordtest::NewMonth(5, 5));
    Ref<TWagePeriod> june(recordtest::NewMonth(6, 6));
    // Sets only employee, name and period, so the cases differ in just these three keys.
    auto loan = [&](int32_t Employee, const char* Name, TWagePeriod* Period) {
        Ref<TEmployeeLoan> made(new TEmployeeLoan());
        made->SetEmployee(Employee);
        made->SetName(Name);
        made->SetPeriod(Period);
        return made;
    };
    // Loans compare by employee ascending, then by name descending, then by period, with no period
    // first; the cases pin each key in turn.
    struct TCase {
        Ref<TEmployeeLoan> A, B;
        TkelCompare Expected;
    } cases[] = {
        {loan(101, "Fiets", may.Get()), loan(102, "Fiets", may.Get()), cmpSmaller},
        {loan(101, "Fiets", may.Get()), loan(101, "Auto", may.Get()), cmpSmaller},  // names descending
        {loan(101, "Fiets", may.Get()), loan(101, "Fiets", june.Get()), cmpSmaller},
        {loan(101, "Fiets", june.Get()), loan(101, "Fiets", may.Get()), cmpGreater},
        {loan(101, "Fiets", nullptr), loan(101, "Fiets", may.Get()), cmpSmaller},
        {loan(101, "Fiets", nullptr), loan(101, "Fiets", nullptr), cmpEqual},
    };
    // The streamed names identify the failing pair.
    for (TCase& c : cases)
        EXPECT_EQ(c.A->CompareTo(c.B.Get()), c.Expected) << c.A->GetName() << " " << c.B->GetName();

    // Two loans of one employee and name in different periods both stay in a set.
    Ref<TkelOrderedSet> set(new TkelOrderedSet());
    // Same employee and name in different periods compare unequal, so both Adds are accepted.
    EXPECT_TRUE(set->Add(loan(101, "Fiets", june.Get()).Get()));
    EXPECT_TRUE(set->Add(loan(101, "Fiets", may.Get()).Get()));
    EXPECT_EQ(set->GetSize(), 2);
    // Element 0 is May's loan, although it was added second.
    EXPECT_EQ(rtl::As<TEmployeeLoan>(set->GetElement(0))->GetPeriod(), may.Get());
}

// Each record's CompareTo accepts only its own class. Given any other class, it throws
// EInvalidCast with a message naming the expected class; compared with itself, it answers
// cmpEqual.
TEST(RecordOrdering, AnotherClassIsAnInvalidTypecast)
{
    Ref<TEmployeeLoan> loan(new TEmployeeLoan());
    Ref<TEmployeeAdvance> advance(new TEmployeeAdvance());
    Ref<TEmployeeTaxCar> car(new TEmployeeTaxCar());
    Ref<TEmployeeContract> contract(new TEmployeeContract());
    Ref<TEmployeeOptionFrance> france(new TEmployeeOptionFrance());
    Ref<TEmployeeWagedAllowances> waged(new TEmployeeWagedAllowances());
    Ref<TEmployeeHourWages> hours(new TEmployeeHourWages());
    Ref<TEmployeeNettoComponents> netto(new TEmployeeNettoComponents());
    const std::vector<std::pair<TkelOrderedItem*, const char*>> records = {
        {loan.Get(), "TEmployeeLoan"},         {advance.Get(), "TEmployeeAdvance"},
        {car.Get(), "TEmployeeTaxCar"},        {contract.Get(), "TEmployeeContract"},
        {france.Get(), "TEmployeeOptionFrance"}, {waged.Get(), "TEmployeeWagedAllowances"},
        {hours.Get(), "TEmployeeHourWages"},   {netto.Get(), "TEmployeeNettoComponents"},
    };
    for (size_t i = 0; i < records.size(); ++i) {
        // The next record in the list, wrapping from the last to the first, so every class is
        // compared with a different one.
        TkelOrderedItem* other = records[(i + 1) % records.size()].first;
        try {
            records[i].first->CompareTo(other);
            // Reached only if CompareTo did not throw.
            ADD_FAILURE() << records[i].second << " compared with another class";
        } catch (const rtl::EInvalidCast& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid typecast. ") + records[i].second + " expected.");
        }
        EXPECT_EQ(records[i].first->CompareTo(records[i].first), cmpEqual);
    }
}

// ---------------------------------------------------------------- relational form

TEST(RecordRelational, ACarKeepsItsDatesAndPeriod)
{
    // A car written to the store and read back keeps its ID, employee, fiscal add, plate, both
    // bounds and its period.
    Ref<TWagePeriod> june(recordtest::NewMonth(6, 6));
    Ref<TEmployeeTaxCar> car(new TEmployeeTaxCar());
    car->SetID(71);
    car->SetEmployee(101);
    car->SetName("Car71");
    car->SetFiscalAdd(22);
    car->SetLicensePlate("AB-12-CD");
    car->SetLowerBound(Date(2026, 3, 1));
    car->SetUpperBound(Date(1, 1, 1));
    car->SetPeriod(june.Get());
    recordtest::TStore store;
    store.Write("Car", car.Get());
    Owned<TEmployeeTaxCar> read(rtl::As<TEmployeeTaxCar>(store.Read("Car")));
    // Stops the test if nothing was read.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetID(), 71);
    EXPECT_EQ(read->GetEmployee(), 101);
    EXPECT_EQ(read->GetFiscalAdd(), 22);
    EXPECT_EQ(read->GetLicensePlate(), "AB-12-CD");
    ASSERT_TRUE(read->GetLowerBound() && read->GetUpperBound());
    EXPECT_EQ(read->GetLowerBound()->AsDateTime(), rtl::EncodeDate(2026, 3, 1));
    // The null date written as the upper bound reads back as the 0 serial, not as a missing bound.
    EXPECT_EQ(read->GetUpperBound()->AsDateTime(), 0);
    ASSERT_TRUE(read->GetPeriod());
    EXPECT_EQ(read->GetPeriod()->GetID(), 6);
    // No catalogue value was set, so the prorated value is 0. The days in use still cover all 30
    // of June, from a March start with an open end.
    EXPECT_EQ(read->GetPeriodCatalogusValue(), 0);
    EXPECT_EQ(read->GetDaysInUse(), 30);
}

// A record without a wage period is written without one and reads back
// without one.
TEST(RecordRelational, ARecordWithoutAPeriodIsWrittenWithoutOne)
{
    Ref<TEmployeeNettoComponents> netto(new TEmployeeNettoComponents());
    netto->SetID(3);
    netto->SetEmployee(101);
    netto->Description = "Voorschot";
    netto->NettoValue = 300;
    netto->NettoDeduction = true;
    recordtest::TStore store;
    store.Write("Netto", netto.Get());
    Owned<TEmployeeNettoComponents> read(rtl::As<TEmployeeNettoComponents>(store.Read("Netto")));
    ASSERT_TRUE(read);
    // The period reads back as nullptr, not as some default period.
    EXPECT_EQ(read->GetPeriod(), nullptr);
    EXPECT_EQ(read->Description, "Voorschot");
    EXPECT_EQ(read->NettoValue, 300);
    EXPECT_TRUE(read->NettoDeduction);
}

// ZoneFranceh and SuppementFunctionId are stored under other column names; a round trip must still
// bring each value back to the same property.
TEST(RecordRelational, RenamedColumnsCarryTheirProperties)
{
    Ref<TEmployeeOptionFrance> options(new TEmployeeOptionFrance());
    options->SetID(101);
    options->ZoneFranceh = true;
    options->Conges = true;
    recordtest::TStore store;
    store.Write("Options", options.Get());
    Owned<TEmployeeOptionFrance> read(rtl::As<TEmployeeOptionFrance>(store.Read("Options")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->ZoneFranceh);
    EXPECT_TRUE(read->Conges);
    // Bocal was never set, so it must come back false, showing the set flags did not spill into
    // other columns.
    EXPECT_FALSE(read->Bocal);

    Ref<TEmployeeHourWages> wages(new TEmployeeHourWages());
    wages->SetID(1);
    wages->SuppementFunctionId = 32;
    wages->HourWage = 18.5;
    recordtest::TStore hourStore;
    hourStore.Write("Wages", wages.Get());
    Owned<TEmployeeHourWages> readWages(rtl::As<TEmployeeHourWages>(hourStore.Read("Wages")));
    ASSERT_TRUE(readWages);
    EXPECT_EQ(readWages->SuppementFunctionId, 32);
    EXPECT_EQ(readWages->HourWage, 18.5);
}

// Only the start date is set, yet the end date still reads back as a date object, holding the 0
// serial.
TEST(RecordRelational, AContractKeepsItsDates)
{
    Ref<TEmployeeContract> contract(new TEmployeeContract());
    contract->SetID(11);
    contract->SetEmployee(101);
    contract->SetDetermined(true);
    contract->SetStartDate(Date(2026, 1, 1));
    recordtest::TStore store;
    store.Write("Contract", contract.Get());
    Owned<TEmployeeContract> read(rtl::As<TEmployeeContract>(store.Read("Contract")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->GetDetermined());
    ASSERT_TRUE(read->GetStartDate() && read->GetEndDate());
    EXPECT_EQ(read->GetStartDate()->AsDateTime(), rtl::EncodeDate(2026, 1, 1));
    // The null date's 0 serial.
    EXPECT_EQ(read->GetEndDate()->AsDateTime(), 0);  // none written: the null date
}

// Every date property, the period, and fields of bool, integer, float and string type survive a
// round trip; LongUnemployedStartDate, never set, reads back as the 0 serial.
TEST(RecordRelational, PeriodExtraDataKeepsItsDatesAndPeriod)
{
    Ref<TWagePeriod> june(recordtest::NewMonth(6, 6));
    Ref<TEmployeePeriodExtraData> data(new TEmployeePeriodExtraData());
    data->SetID(101);
    data->SetEmployee(101);
    data->SetPeriod(june.Get());
    data->SetInService(Date(2020, 1, 15));
    data->SetOutOfService(Date(2026, 6, 10));
    data->SetBranchDate(Date(2010, 1, 1));
    data->SetSFStartDate(Date(2020, 3, 1));
    data->ApplyOvergangPremieVrijstelling = true;
    data->SaveRegulationKind = 3;
    data->LevensloopValue = 75.25;
    data->TextRuleOne = "Regel \xE9\xE9n";
    recordtest::TStore store;
    store.Write("Extra", data.Get());
    Owned<TEmployeePeriodExtraData> read(rtl::As<TEmployeePeriodExtraData>(store.Read("Extra")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetEmployee(), 101);
    ASSERT_TRUE(read->GetPeriod());
    EXPECT_EQ(read->GetPeriod()->GetID(), 6);
    EXPECT_EQ(read->GetInService()->AsDateTime(), rtl::EncodeDate(2020, 1, 15));
    EXPECT_EQ(read->GetOutOfService()->AsDateTime(), rtl::EncodeDate(2026, 6, 10));
    EXPECT_EQ(read->GetBranchDate()->AsDateTime(), rtl::EncodeDate(2010, 1, 1));
    EXPECT_EQ(read->GetSFStartDate()->AsDateTime(), rtl::EncodeDate(2020, 3, 1));
    EXPECT_EQ(read->GetLongUnemployedStartDate()->AsDateTime(), 0);
    EXPECT_TRUE(read->ApplyOvergangPremieVrijstelling);
    EXPECT_EQ(read->SaveRegulationKind, 3);
    EXPECT_EQ(read->LevensloopValue, 75.25);
    // The text holds non-ASCII bytes, so it must come back byte for byte.
    EXPECT_EQ(read->TextRuleOne, "Regel \xE9\xE9n");
}

}  // namespace
