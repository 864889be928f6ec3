// The personnel model without a database: comparisons, names, the employee's
// expression tree, function years, back references and the relational round
// trip through the dataset writer and reader.
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelCustomDateTime.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelSets.h"
#include "kelTreeSet.h"
#include "un_Account.h"
#include "un_Address.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxTemplate.h"
#include "un_Compare.h"
#include "un_PersonProfession.h"
#include "PersonnelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Class implementation for TPersonnelLog with TkelLog as its base. The round-trip tests pass it to
// the writer and reader and read its Problems text.
RTL_IMPLEMENT_CLASS(TPersonnelLog, TkelLog)

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Heap item with both the id and the category id set to Id. The caller or the receiving setter
// holds it.
template <class T>
T* Category(int32_t Id, const std::string& Description)
{
    auto* item = new T();
    item->SetID(Id);
    item->SetCategoryID(Id);
    item->SetDescription(Description);
    return item;
}

// Upper may be nullptr for an open-ended period, as in the function-year test.
TkelDatePeriod* Period(TkelDate* Lower, TkelDate* Upper)
{
    return new TkelDatePeriod(Lower, Upper);
}

// UsePeriodWage is true exactly when PeriodWage is non-zero. Function(401, false, 0, 1500.25) uses
// its period wage; Function(400, true, 12.5, 0) does not.
TEmployeeFunction* Function(int32_t Id, bool IsDefault, double HourlyWage, double PeriodWage)
{
    auto* function = new TEmployeeFunction();
    function->SetID(Id);
    function->SetIsDefault(IsDefault);
    function->SetHourlyWage(HourlyWage);
    function->SetPeriodWage(PeriodWage);
    function->SetUsePeriodWage(PeriodWage != 0);
    return function;
}

TPersonalData* Personal(int32_t Id, const std::string& LastName, const std::string& Initials)
{
    auto* data = new TPersonalData();
    data->SetID(Id);
    data->SetLastName(LastName);
    data->SetInitials(Initials);
    return data;
}

// The fixture employee: every member filled.
TEmployee* FixtureEmployee()
{
    // Ids 100 to 500 and the category ids are distinct and are checked one by one in the round
    // trip.
    auto* employee = new TEmployee();
    employee->SetID(100);
    employee->SetReference("JANSEN");
    employee->SetReferenceNumber(7);
    // Kind 13 with relation type rtEmployee; the read-back kind must compare equal to this one.
    auto* kind = Category<TRelationKind>(13, "Werknemer");
    kind->SetRelationType(rtEmployee);
    employee->SetKind(kind);

    auto* personal = Personal(200, "Jansen", "J.");
    personal->SetFirstName("Zo\xEB");  // 8-bit text
    // RelId is the employee's own id, 100.
    personal->SetRelId(100);
    personal->SetSex(sxFemale);
    personal->SetBirthDate(rtl::New<TkelDate>(1970, 5, 17));
    personal->SetTitle(Category<TTitle>(3, "Drs."));
    personal->SetCivilStatus(Category<TCivilStatus>(2, "Gehuwd"));
    employee->SetPersonalData(personal);
    // The partner is separate personal data (id 201); the round trip reads back its last name
    // "Bakker".
    employee->SetPartner(Personal(201, "Bakker", "P."));

    auto* address = rtl::New<TAddress>();
    address->SetID(300);
    address->SetStreet("Dorpsstraat");
    address->SetZipCode("1234 AB");
    // Address kind 2 is checked after reading, to show that the kind travels as its own field.
    address->GetKind()->SetValue(2);
    auto* addresses = new TkelOrderedSet();
    addresses->Add(address);
    employee->SetAddresses(addresses);

    auto* functions = new TkelOrderedSet();
    // The default function, paid by the hour at 12.5 with no period wage. The round trip expects
    // it as GetDefaultFunction, with id 400.
    TEmployeeFunction* main = Function(400, true, 12.5, 0);
    main->SetFunctionItem(Category<TFunction>(9, "Schoonmaker"));
    main->SetWageGroup(Category<TWageGroup>(4, "Groep 4"));
    main->SetActivePeriod(Period(rtl::New<TkelDate>(2010, 1, 1), rtl::New<TkelDate>(2010, 12, 31)));
    main->SetExpYears(2.5f);
    // Sets the back reference that the round trip must rebuild to point at the read employee.
    main->SetPerson(employee);
    functions->Add(main);
    // A second function that is not the default and is paid by period (1500.25). This value is the
    // tree's PeriodWage for the fixture.
    TEmployeeFunction* extra = Function(401, false, 0, 1500.25);
    extra->SetActivePeriod(Period(rtl::New<TkelDate>(2011, 1, 1), rtl::New<TkelDate>(2011, 12, 31)));
    extra->SetPerson(employee);
    functions->Add(extra);
    employee->SetFunctions(functions);

    auto* account = new TAccount();
    account->SetID(500);
    account->SetNumber("NL91ABNA0417164300");
    account->SetIsDefault(true);
    account->SetAccountType(atGAccount);
    auto* bank = new TBank();
    bank->SetID(8);
    bank->SetDescription("ABN");
    account->SetBank(bank);
    auto* accounts = new TkelOrderedSet();
    accounts->Add(account);
    employee->SetBankingAccounts(accounts);

    auto* incomeTemplate = new TIncomeTaxTemplate();
    incomeTemplate->SetID(3);
    incomeTemplate->SetDescription("Standaard");
    // An empty taxes set, so the template is written with no income taxes.
    incomeTemplate->SetIncomeTaxes(new TkelOrderedSet());
    auto* link = new TEmployeeIncomeTaxTemplate();
    link->SetID(40);
    link->SetIncomeTaxTemplate(incomeTemplate);
    link->SetActivePeriod(Period(rtl::New<TkelDate>(2013, 1, 1), rtl::New<TkelDate>(2013, 12, 31)));
    auto* templates = new TkelOrderedSet();
    templates->Add(link);
    employee->SetTaxTemplates(templates);

    // In-service 2010, in-branch 2009 and seniority 2010 are the years checked after reading.
    employee->SetInService(rtl::New<TkelDate>(2010, 1, 1));
    employee->SetInBranch(rtl::New<TkelDate>(2009, 3, 1));
    employee->SetSeniority(rtl::New<TkelDate>(2010, 2, 1));
    employee->SetLabourRelation(Category<TLabourRelation>(1, "Vast"));
    employee->SetHealthInsurance(Category<THealthInsurance>(1001, "Zilveren Kruis"));
    employee->SetHealthService(Category<THealthService>(12, "Arbo Unie"));
    employee->SetWageKind(Category<TWageKind>(4, "Maandloner"));
    employee->SetSocialSecurityNumber("123456782");
    return employee;
}

// Walks the tree depth first and records every item's location, inner nodes such as "Data"
// included.
std::vector<std::string> TreeLocations(TkelExpressionTree* Tree)
{
    std::vector<std::string> locations;
    Owned<TkelTreeItemIterator> it(Tree->ItemIterator(tiDepthFirst));
    while (it->HasNext())
        locations.push_back(rtl::As<TkelTreeItem>(it->Next())->GetLocation());
    return locations;
}

std::string Text(TkelExpressionTree* Tree, const std::string& Location)
{
    auto* expression = rtl::As<TkelExpression>(Tree->GetByLocation(Location));
    return expression ? expression->ExpressionText() : "<none>";
}

// ---------------------------------------------------------------- comparisons

TEST(PersonnelModel, CategoriesCompareByNameCategoryAndId)
{
    Owned<TCategoryItem> a(Category<TCategoryItem>(1, "Vast contract"));
    Owned<TCategoryItem> same(Category<TCategoryItem>(1, "Vast contract"));  // equal but distinct
    Owned<TCategoryItem> otherId(Category<TCategoryItem>(2, "Vast contract"));
    Owned<TCategoryItem> otherName(Category<TCategoryItem>(1, "Tijdelijk"));
    EXPECT_EQ(a->CompareTo(same.Get()), cmpEqual);
    // Same description but id 1 against id 2, so a orders first.
    EXPECT_EQ(a->CompareTo(otherId.Get()), cmpSmaller);
    EXPECT_NE(a->CompareTo(otherName.Get()), cmpEqual);
    otherId->SetCategory("X");
    EXPECT_NE(a->CompareTo(otherId.Get()), cmpEqual);

    // Wrong classes raise with the class's own name.
    Owned<TAccount> account(new TAccount());
    // A call that must throw, paired with the exact message it must throw.
    struct Case {
        std::function<void()> Compare;
        const char* Text;
    };
    Owned<TPersonalData> personal(new TPersonalData());
    Owned<TBank> bank(new TBank());
    Owned<TRelation> relation(new TRelation());
    Owned<TPersonProfession> profession(new TPersonProfession());
    Owned<TPersonFunction> function(new TPersonFunction());
    Owned<TEmployee> employee(new TEmployee());
    const Case cases[] = {
        {[&] { a->CompareTo(account.Get()); }, "Invalid typecast. TCategoryItem expected."},
        {[&] { personal->CompareTo(account.Get()); }, "Invalid typecast. TPersonalData expected."},
        {[&] { bank->CompareTo(account.Get()); }, "Invalid typecast. TBank expected."},
        {[&] { account->CompareTo(bank.Get()); }, "Invalid typecast. TAccount expected."},
        {[&] { relation->CompareTo(account.Get()); }, "Invalid typecast. TRelation expected."},
        {[&] { employee->ComparePerson(relation.Get()); }, "Invalid typecast. TPerson expected."},
        {[&] { profession->CompareTo(account.Get()); }, "Invalid typecast. TPersonProfession expected."},
        {[&] { function->CompareTo(account.Get()); }, "Invalid typecast. TPersonFunction expected."},
    };
    // Each case must raise rtl::EInvalidCast naming the receiver's class. A call that returns
    // normally is reported with the expected text.
    for (const Case& c : cases) {
        try {
            c.Compare();
            ADD_FAILURE() << c.Text;
        } catch (const rtl::EInvalidCast& e) {
            EXPECT_EQ(std::string(e.what()), c.Text);
        }
    }
    // TAddress raises EIncompatibleTypes instead, with the same message form.
    Owned<TAddress> address(rtl::New<TAddress>());
    try {
        address->CompareTo(account.Get());
        ADD_FAILURE();
    } catch (const EIncompatibleTypes& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid typecast. TAddress expected.");
    }
}

TEST(PersonnelModel, ACategoryNameComesOnceFromItsDescription)
{
    Owned<TCategoryItem> item(Category<TCategoryItem>(1, "Vast contract"));
    // The name is derived from the description through MakeValidName.
    std::string name = item->GetName();
    EXPECT_EQ(name, TkelExpression::MakeValidName("Vast contract"));
    EXPECT_FALSE(name.empty());
    // Changing the description later keeps the derived name; only an explicit SetName replaces it.
    item->SetDescription("Anders");
    EXPECT_EQ(item->GetName(), name);
    item->SetName("Eigen");
    EXPECT_EQ(item->GetName(), "Eigen");
}

TEST(PersonnelModel, PersonsAndRelationsOrder)
{
    Owned<TPersonalData> a(Personal(1, "Jansen", "A."));
    Owned<TPersonalData> b(Personal(2, "Jansen", "B."));
    Owned<TPersonalData> aAgain(Personal(3, "Jansen", "A."));
    // With equal last names, the order follows a string comparison of the initials.
    EXPECT_EQ(a->CompareTo(b.Get()), TCompare::Strings("A.", "B."));
    EXPECT_EQ(a->CompareTo(aAgain.Get()), cmpEqual);
    aAgain->SetBirthDate(rtl::New<TkelDate>(1980, 1, 1));
    EXPECT_EQ(a->CompareTo(aAgain.Get()), cmpSmaller);  // no birth date first

    Owned<TRelation> first(new TRelation());
    Owned<TRelation> second(new TRelation());
    // The kinds are equal, so the references decide: "A" against "B" is unequal, and "A" against
    // "A" is equal.
    first->SetKind(Category<TRelationKind>(13, "Werknemer"));
    second->SetKind(Category<TRelationKind>(13, "Werknemer"));
    first->SetReference("A");
    second->SetReference("B");
    EXPECT_NE(first->CompareTo(second.Get()), cmpEqual);
    second->SetReference("A");
    EXPECT_EQ(first->CompareTo(second.Get()), cmpEqual);

    Owned<TAddress> home(rtl::New<TAddress>());
    Owned<TAddress> work(rtl::New<TAddress>());
    home->SetZipCode("1000");
    work->SetZipCode("2000");
    EXPECT_EQ(home->CompareTo(work.Get()), cmpSmaller);  // ascending byte order
    work->GetKind()->SetValue(1);
    EXPECT_EQ(home->CompareTo(work.Get()), cmpSmaller);  // kind first: -1 before 1
}

// ---------------------------------------------------------------- functions and tree

TEST(PersonnelModel, FunctionYearsAndTheDefaultFunction)
{
    // The period starts on 2010-03-01 with an open end. A reference date of 2013-03-01 gives 3
    // years; a reference before the start, or no period, gives 0.
    Owned<TEmployeeFunction> function(Function(1, true, 10, 0));
    function->SetActivePeriod(Period(rtl::New<TkelDate>(2010, 3, 1), nullptr));
    function->SetReferenceDate(rtl::New<TkelDate>(2013, 3, 1));
    function->CalculateFunctionYears();
    EXPECT_EQ(function->GetFunctionYears(), 3);
    function->SetReferenceDate(rtl::New<TkelDate>(2009, 1, 1));  // before the start
    function->CalculateFunctionYears();
    EXPECT_EQ(function->GetFunctionYears(), 0);
    function->SetActivePeriod(nullptr);
    function->CalculateFunctionYears();
    EXPECT_EQ(function->GetFunctionYears(), 0);

    Owned<TEmployee> employee(new TEmployee());
    // With no functions set, there is no default function.
    EXPECT_EQ(employee->GetDefaultFunction(), nullptr);
    auto* functions = new TkelOrderedSet();
    int32_t year = 2000;
    // Gives each added function its own start year (2001, 2002, 2003) so the set accepts all
    // three. Add's result is checked to prove it.
    auto add = [&](TEmployeeFunction* Function) {
        // Functions of one person, one function item and one period are equal.
        Function->SetActivePeriod(Period(rtl::New<TkelDate>(++year, 1, 1), nullptr));
        EXPECT_TRUE(functions->Add(Function));
        return Function;
    };
    add(Function(1, false, 9, 0));
    TEmployeeFunction* firstDefault = add(Function(2, true, 11, 0));
    add(Function(3, true, 13, 0));
    employee->SetFunctions(functions);
    // The first default function added (id 2) is the default, although the tree below uses the
    // last one's wage of 13.
    EXPECT_EQ(employee->GetDefaultFunction(), firstDefault);
    // The tree takes the last default function's hourly wage.
    Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
    EXPECT_EQ(Text(tree.Get(), "Data.DefaultHourlyWage"), "13");
}

TEST(PersonnelModel, TheFixtureEmployeePublishesThreeValuesUnderData)
{
    // Saves the global format settings and switches to a comma decimal separator. The check below
    // then shows CreateExpressionTree leaves the separator as it found it, and the texts still
    // read "1500.35" with a point.
    rtl::TFormatSettings saved = rtl::FormatSettings;
    rtl::FormatSettings.DecimalSeparator = ',';
    Owned<TEmployee> employee(FixtureEmployee());
    auto* functions = employee->GetFunctions();
    TEmployeeFunction* third = Function(402, false, 0, 0.1);  // 1500.25 + 0.1
    third->SetActivePeriod(Period(rtl::New<TkelDate>(2012, 1, 1), nullptr));
    third->SetPerson(employee.Get());
    ASSERT_TRUE(functions->Add(third));
    Owned<TkelExpressionTree> tree(employee->CreateExpressionTree());
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
    rtl::FormatSettings = saved;

    // A tree keeps its children ordered by name.
    EXPECT_EQ(TreeLocations(tree.Get()),
              (std::vector<std::string>{"Data", "Data.BirthYear", "Data.DefaultHourlyWage", "Data.PeriodWage"}));
    // 1500.25 from the fixture's period function plus 0.1 from the third one.
    EXPECT_EQ(Text(tree.Get(), "Data.PeriodWage"), "1500.35");
    EXPECT_EQ(Text(tree.Get(), "Data.DefaultHourlyWage"), "12.5");
    EXPECT_EQ(Text(tree.Get(), "Data.BirthYear"), "1970");

    // An employee with no data yields "0" for each of the three values.
    Owned<TEmployee> bare(new TEmployee());
    Owned<TkelExpressionTree> empty(bare->CreateExpressionTree());
    EXPECT_EQ(Text(empty.Get(), "Data.PeriodWage"), "0");
    EXPECT_EQ(Text(empty.Get(), "Data.DefaultHourlyWage"), "0");
    EXPECT_EQ(Text(empty.Get(), "Data.BirthYear"), "0");
}

TEST(PersonnelModel, AFunctionThatOutlivesItsPersonForgetsIt)
{
    TEmployeeFunction* function = nullptr;
    // The set keeps the first function alive after the employee that owns it is released.
    Owned<TkelOrderedSet> keep(new TkelOrderedSet());
    {
        Owned<TEmployee> employee(FixtureEmployee());
        function = rtl::As<TEmployeeFunction>(employee->GetFunctions()->GetElement(0));
        keep->Add(function);
        EXPECT_EQ(function->GetPerson(), employee.Get());
    }
    // Releasing the employee cleared the function's person reference.
    EXPECT_EQ(function->GetPerson(), nullptr);
    // Comparing it still works: no person, then by its function.
    Owned<TEmployeeFunction> other(Function(9, false, 0, 0));
    // Cast to int so that a mismatch prints numbers.
    EXPECT_EQ(static_cast<int>(function->CompareTo(other.Get())), static_cast<int>(cmpGreater));
}

// ---------------------------------------------------------------- round trip

TEST(PersonnelModel, TheFixtureEmployeeWritesAndReadsBack)
{
    rtl::ItemRef<TEmployee> employee(FixtureEmployee());  // the writer's items hold it too
    Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    Owned<TPersonnelLog> log(rtl::New<TPersonnelLog>());
    {
        Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(sets.Get(), log.Get()));
        // Passes the employee's id (100) along with the object name.
        writer->WriteObject("Employee", employee.Get(), employee->GetID());
    }
    auto* employees = rtl::As<TkelDataSetItem>(sets->GetByName("TEmployee"));
    ASSERT_NE(employees, nullptr);
    // Each listed field must exist, OutOfService included, although the fixture never sets it.
    for (const char* field : {"ID", "Reference", "ReferenceNumber", "SocialSecurityNumber", "Kind", "PersonalData",
                              "InBranch", "InService", "Seniority", "OutOfService", "Partner", "LabourRelation",
                              "HealthInsurance", "HealthService", "WageKind"})
        EXPECT_NE(employees->DataSet()->FindField(field), nullptr) << field;
    auto* addresses = rtl::As<TkelDataSetItem>(sets->GetByName("TAddress"));
    ASSERT_NE(addresses, nullptr);
    EXPECT_NE(addresses->DataSet()->FindField("Kind"), nullptr);

    // Reader items are built over the written items exactly as in the income-tax round trip.
    Owned<TkelNameOrderedSet> readerSets(rtl::New<TkelNameOrderedSet>());
    for (int32_t i = 0; i < sets->GetSize(); ++i) {
        auto* written = rtl::As<TkelClassWriterDataSetItem>(sets->GetElement(i));
        readerSets->Add(rtl::New<TkelClassReaderDataSetItem>(written, written->ItemClass()));
    }
    // Drops whatever writing logged, so a read failure shows only the reader's problems.
    log->Problems.clear();
    Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(readerSets.Get(), log.Get()));
    Owned<TEmployee> read(rtl::As<TEmployee>(reader->ReadObject("Employee")));
    ASSERT_TRUE(read) << log->Problems;
    // The reader builds new objects rather than handing back the written ones.
    EXPECT_NE(read.Get(), employee.Get());
    EXPECT_EQ(read->GetID(), 100);
    EXPECT_EQ(read->GetReference(), "JANSEN");
    EXPECT_EQ(read->GetReferenceNumber(), 7);
    EXPECT_EQ(read->GetSocialSecurityNumber(), "123456782");
    ASSERT_TRUE(read->GetKind());
    EXPECT_EQ(read->GetKind()->GetRelationType(), rtEmployee);
    // Compares with the original's kind, so every member that takes part in the comparison
    // survived the trip.
    EXPECT_EQ(read->GetKind()->CompareTo(employee->GetKind()), cmpEqual);

    TPersonalData* personal = read->GetPersonalData();
    ASSERT_TRUE(personal);
    EXPECT_EQ(personal->CompareTo(employee->GetPersonalData()), cmpEqual);
    EXPECT_EQ(personal->GetFirstName(), "Zo\xEB");
    EXPECT_EQ(personal->GetSex(), sxFemale);
    ASSERT_TRUE(personal->GetTitle());
    EXPECT_EQ(personal->GetTitle()->GetDescription(), "Drs.");
    ASSERT_TRUE(personal->GetCivilStatus());
    EXPECT_EQ(personal->GetCivilStatus()->GetID(), 2);
    ASSERT_TRUE(read->GetPartner());
    EXPECT_EQ(read->GetPartner()->GetLastName(), "Bakker");

    ASSERT_TRUE(read->GetAddresses());
    ASSERT_EQ(read->GetAddresses()->GetSize(), 1);
    auto* address = rtl::As<TAddress>(read->GetAddresses()->GetElement(0));
    EXPECT_EQ(address->GetStreet(), "Dorpsstraat");
    EXPECT_EQ(address->GetKind()->GetValue(), 2);
    ASSERT_TRUE(read->GetCommunication());
    // The fixture set no communication, yet an empty set is read back rather than nullptr.
    EXPECT_EQ(read->GetCommunication()->GetSize(), 0);
    ASSERT_TRUE(read->GetProfessions());

    ASSERT_TRUE(read->GetFunctions());
    ASSERT_EQ(read->GetFunctions()->GetSize(), 2);
    TEmployeeFunction* main = read->GetDefaultFunction();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetID(), 400);
    EXPECT_EQ(main->GetPerson(), read.Get());  // the back reference
    EXPECT_EQ(main->GetHourlyWage(), 12.5);
    EXPECT_FLOAT_EQ(main->GetExpYears(), 2.5f);
    EXPECT_FALSE(main->GetUsePeriodWage());
    ASSERT_TRUE(main->GetFunctionItem());
    EXPECT_EQ(main->GetFunctionItem()->GetDescription(), "Schoonmaker");
    ASSERT_TRUE(main->GetWageGroup());
    EXPECT_EQ(main->GetWageGroup()->GetID(), 4);
    ASSERT_TRUE(main->GetActivePeriod());
    EXPECT_EQ(main->GetActivePeriod()->GetLowerBound()->GetYear(), 2010);

    ASSERT_TRUE(read->GetBankingAccounts());
    ASSERT_EQ(read->GetBankingAccounts()->GetSize(), 1);
    auto* account = rtl::As<TAccount>(read->GetBankingAccounts()->GetElement(0));
    EXPECT_EQ(account->GetNumber(), "NL91ABNA0417164300");
    EXPECT_EQ(account->GetAccountType(), atGAccount);
    EXPECT_TRUE(account->GetIsDefault());
    ASSERT_TRUE(account->GetBank());
    EXPECT_EQ(account->GetBank()->GetDescription(), "ABN");

    ASSERT_TRUE(read->GetTaxTemplates());
    ASSERT_EQ(read->GetTaxTemplates()->GetSize(), 1);
    auto* link = rtl::As<TEmployeeIncomeTaxTemplate>(read->GetTaxTemplates()->GetElement(0));
    ASSERT_TRUE(link->GetIncomeTaxTemplate());
    EXPECT_EQ(link->GetIncomeTaxTemplate()->GetDescription(), "Standaard");

    // Each date must be present and carry the year given in the fixture.
    for (auto [date, year] : {std::pair{read->GetInService(), 2010}, std::pair{read->GetInBranch(), 2009},
                              std::pair{read->GetSeniority(), 2010}}) {
        ASSERT_TRUE(date);
        EXPECT_EQ(date->GetYear(), year);
    }
    EXPECT_EQ(read->GetLabourRelation()->GetDescription(), "Vast");
    EXPECT_EQ(read->GetHealthInsurance()->GetID(), 1001);
    EXPECT_EQ(read->GetHealthService()->GetID(), 12);
    EXPECT_EQ(read->GetWageKind()->GetDescription(), "Maandloner");
    // Sets the fixture never filled come back as empty sets, not nullptr.
    for (TkelOrderedSet* set : {read->GetLabourAgreements(), read->GetAreas(), read->GetDepartments(),
                                read->GetRegistrations()}) {
        ASSERT_TRUE(set);
        EXPECT_EQ(set->GetSize(), 0);
    }

    // The read employee gives the same tree.
    Owned<TkelExpressionTree> tree(read->CreateExpressionTree());
    // 1500.25 only: the third function from the earlier test is not part of this fixture.
    EXPECT_EQ(Text(tree.Get(), "Data.PeriodWage"), "1500.25");
    EXPECT_EQ(Text(tree.Get(), "Data.BirthYear"), "1970");
}

TEST(PersonnelModel, PersonalDataWithoutTitleOrCivilStatusWritesNoRelationForThem)
{
    rtl::ItemRef<TPersonalData> personal(Personal(5, "Smit", "K."));  // the writer's items hold it too
    Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    Owned<TPersonnelLog> log(rtl::New<TPersonnelLog>());
    {
        Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(sets.Get(), log.Get()));
        // Personal data written on its own under the name "Personal" with id 5, and no title or
        // civil status set.
        writer->WriteObject("Personal", personal.Get(), 5);
    }
    auto* item = rtl::As<TkelDataSetItem>(sets->GetByName("TPersonalData"));
    ASSERT_NE(item, nullptr);
    item->DataSet()->First();
    // A missing title or civil status is stored as -1 in its relation field.
    EXPECT_EQ(item->DataSet()->FieldByName("Title")->AsInteger(), -1);
    EXPECT_EQ(item->DataSet()->FieldByName("CivilStatus")->AsInteger(), -1);
    auto* titles = rtl::As<TkelDataSetItem>(sets->GetByName("TTitle"));
    // Passes when no TTitle item was created or the one created has no rows.
    EXPECT_TRUE(!titles || titles->DataSet()->RecordCount() == 0);
}

}  // namespace
