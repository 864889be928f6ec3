/*
 * Persists the relations an employee holds beyond those of TPerson, and builds the expression tree
 * that exposes values derived from them. Define, write and read name the same relations through
 * shared constants, each after the TPerson part. The illness collection is made in the constructor
 * and made again at the start of every read, so cases from an earlier state never mix with those
 * read. The tree visitor sums the functions' period wages, takes a default hourly wage and a birth
 * year, and renders them as expression text.
 */
#include "un_Employee.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_Illness.h"
#include "un_IllnessCollection.h"
#include "un_PersonnelRelations.h"

#include <string>

RTL_IMPLEMENT_CLASS(TEmployee, TPerson,
    .Property("Partner", &TEmployee::GetPartner, &TEmployee::SetPartner)
    .Property("LabourAgreements", &TEmployee::GetLabourAgreements, &TEmployee::SetLabourAgreements)
    .Property("Areas", &TEmployee::GetAreas, &TEmployee::SetAreas)
    .Property("Departments", &TEmployee::GetDepartments, &TEmployee::SetDepartments)
    .Property("Registrations", &TEmployee::GetRegistrations, &TEmployee::SetRegistrations)
    .Property("BankingAccounts", &TEmployee::GetBankingAccounts, &TEmployee::SetBankingAccounts)
    .Property("TaxTemplates", &TEmployee::GetTaxTemplates, &TEmployee::SetTaxTemplates)
    .Property("InBranch", &TEmployee::GetInBranch, &TEmployee::SetInBranch)
    .Property("InService", &TEmployee::GetInService, &TEmployee::SetInService)
    .Property("Seniority", &TEmployee::GetSeniority, &TEmployee::SetSeniority)
    .Property("OutOfService", &TEmployee::GetOutOfService, &TEmployee::SetOutOfService)
    .Property("LastWorkedDate", &TEmployee::GetLastWorkedDate, &TEmployee::SetLastWorkedDate)
    .Property("LabourRelation", &TEmployee::GetLabourRelation, &TEmployee::SetLabourRelation)
    .Property("HealthService", &TEmployee::GetHealthService, &TEmployee::SetHealthService)
    .Property("HealthInsurance", &TEmployee::GetHealthInsurance, &TEmployee::SetHealthInsurance)
    .Property("WageKind", &TEmployee::GetWageKind, &TEmployee::SetWageKind)
    .Property("SocialSecurityNumber", &TEmployee::GetSocialSecurityNumber, &TEmployee::SetSocialSecurityNumber)
    .Property("Illness", &TEmployee::GetIllness, nullptr))

namespace {

// These relation names are shared by define, write and read; renaming one in only one place would
// stop a written employee from reading back.
constexpr const char* FunctionsName = "Functions";
constexpr const char* PartnerName = "Partner";
constexpr const char* BankingAccountsName = "BankingAccounts";
constexpr const char* LabourRelationName = "LabourRelation";
constexpr const char* HealthInsuranceName = "HealthInsurance";
constexpr const char* HealthServiceName = "HealthService";
constexpr const char* TaxTemplatesName = "TaxTemplates";
constexpr const char* WageKindName = "WageKind";
constexpr const char* IllnessName = "Illness";
// Position i of DateNames must match position i of the date arrays in the write and read methods,
// which pair InBranch, InService, Seniority and OutOfService in this order.
constexpr const char* DateNames[] = {"InBranch", "InService", "Seniority", "OutOfService"};
// These four sets are written as relations with no elements, and on read each is replaced by a new
// empty set, so their contents are not persisted by these methods.
constexpr const char* EmptySetNames[] = {"LabourAgreements", "Areas", "Departments", "Registrations"};

// Each employee function of Functions, in set order.
template <class Fn>
void ForEachFunction(TkelOrderedSet* Functions, Fn&& Visit)
{
    // A null set visits nothing, so callers need not check for a missing Functions set.
    if (!Functions)
        return;
    // The iterator is freed when it goes out of scope; any element that is not a TEmployeeFunction
    // is skipped.
    rtl::Owned<TkelIterator> it(Functions->Iterator());
    while (it->HasNext())
        if (auto* function = dynamic_cast<TEmployeeFunction*>(it->Next()))
            Visit(function);
}

std::string NumberText(double Value)
{
    // A copy of the global settings with '.' as separator, so the text does not depend on the
    // locale; 1234.5 becomes "1234.5", never "1234,5".
    rtl::TFormatSettings settings = rtl::FormatSettings;
    settings.DecimalSeparator = '.';
    return rtl::FloatToStr(Value, settings);
}

}  // namespace

// The collection is given this employee when it is made, and the employee owns it from the start.
TEmployee::TEmployee() : FIllness(new TIllnessCollection(this)) {}
TEmployee::~TEmployee() = default;

TEmployeeFunction* TEmployee::GetDefaultFunction() const
{
    TEmployeeFunction* found = nullptr;
    // The first default function in set order wins, and later defaults are ignored; the result is
    // null when there is no set or no default.
    ForEachFunction(GetFunctions(), [&](TEmployeeFunction* function) {
        if (!found && function->GetIsDefault())
            found = function;
    });
    return found;
}

TkelExpressionTree* TEmployee::CreateExpressionTree()
{
    return TEmployeeTreeVisitor::CreateTree(this);
}


void TEmployee::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    // The TPerson definitions come first, in the same order the write and read methods follow.
    TPerson::RelationalDefineObject(Writer);
    Writer->DefineOneToManyRelation(FunctionsName, &TEmployeeFunction::StaticClass());
    for (const char* name : DateNames)
        Writer->DefineDateProperty(name);
    Writer->DefineOneToOneRelation(PartnerName, &TPersonalData::StaticClass());
    Writer->DefineOneToManyRelation(BankingAccountsName, &TAccount::StaticClass());
    Writer->DefineOneToOneRelation(LabourRelationName, &TLabourRelation::StaticClass());
    Writer->DefineOneToOneRelation(HealthInsuranceName, &THealthInsurance::StaticClass());
    Writer->DefineOneToOneRelation(HealthServiceName, &THealthService::StaticClass());
    Writer->DefineOneToManyRelation(TaxTemplatesName, &TEmployeeIncomeTaxTemplate::StaticClass());
    Writer->DefineOneToOneRelation(WageKindName, &TWageKind::StaticClass());
    Writer->DefineOneToManyRelation(IllnessName, &TIllnessItem::StaticClass());
}

void TEmployee::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TPerson::RelationalWriteObject(Writer);
    PersonnelRelations::WriteMany<TEmployeeFunction>(Writer, FunctionsName, GetFunctions());
    // This array follows the order of DateNames.
    TkelDate* dates[] = {FInBranch.Get(), FInService.Get(), FSeniority.Get(), FOutOfService.Get()};
    for (size_t i = 0; i < std::size(DateNames); ++i)
        Writer->WriteDateProperty(DateNames[i], dates[i]);
    PersonnelRelations::WriteOne(Writer, PartnerName, FPartner.Get());
    // A begin/end pair with nothing between them writes each name as a relation with no elements.
    for (const char* name : EmptySetNames) {
        Writer->BeginWriteOneToManyRelation(name);
        Writer->EndWriteOneToManyRelation();
    }
    PersonnelRelations::WriteMany<TAccount>(Writer, BankingAccountsName, FBankingAccounts.Get());
    PersonnelRelations::WriteOne(Writer, LabourRelationName, FLabourRelation.Get());
    PersonnelRelations::WriteOne(Writer, HealthInsuranceName, FHealthInsurance.Get());
    PersonnelRelations::WriteOne(Writer, HealthServiceName, FHealthService.Get());
    PersonnelRelations::WriteMany<TEmployeeIncomeTaxTemplate>(Writer, TaxTemplatesName, FTaxTemplates.Get());
    PersonnelRelations::WriteOne(Writer, WageKindName, FWageKind.Get());
    PersonnelRelations::WriteMany<TIllnessItem>(Writer, IllnessName, FIllness->GetItems());
}

void TEmployee::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    // A new collection replaces the old one before anything is read, so earlier illness cases are
    // dropped and the read cases join a collection that is empty.
    FIllness.Reset(new TIllnessCollection(this));
    TPerson::RelationalReadObject(Reader);
    SetFunctions(PersonnelRelations::ReadMany(Reader, FunctionsName, TEmployeeFunction::StaticClass()));
    rtl::ItemRef<TkelDate>* dates[] = {&FInBranch, &FInService, &FSeniority, &FOutOfService};
    for (size_t i = 0; i < std::size(DateNames); ++i)
        PersonnelRelations::ReadDate(Reader, DateNames[i], *dates[i]);
    PersonnelRelations::ReadOne(Reader, PartnerName, FPartner);
    // These sets are not read from the reader; each gets a new empty set, matching the empty
    // relations the write method emits.
    for (auto* set : {&FLabourAgreements, &FAreas, &FDepartments, &FRegistrations})
        set->Reset(new TkelOrderedSet());
    PersonnelRelations::ReadMany<TAccount>(Reader, BankingAccountsName, FBankingAccounts);
    PersonnelRelations::ReadOne(Reader, HealthInsuranceName, FHealthInsurance);
    PersonnelRelations::ReadOne(Reader, HealthServiceName, FHealthService);
    PersonnelRelations::ReadOne(Reader, LabourRelationName, FLabourRelation);
    PersonnelRelations::ReadMany<TEmployeeIncomeTaxTemplate>(Reader, TaxTemplatesName, FTaxTemplates);
    PersonnelRelations::ReadOne(Reader, WageKindName, FWageKind);
    // The illness cases join the employee's collection, which makes them his
    // (their order compares the employees). Every case counts: one that the
    // collection refuses (a second case with its id) stops the read.
    Reader->BeginReadOneToManyRelation(IllnessName, &TIllnessItem::StaticClass());
    // Null elements are skipped; every other element must be a TIllnessItem, which rtl::As
    // enforces.
    while (!Reader->EndReadOneToManyRelation())
        if (rtl::TObject* element = Reader->ReadOneToManyRelationElement()) {
            auto* illness = rtl::As<TIllnessItem>(element);
            if (!FIllness->Add(illness))
                throw rtl::EReadError("Employee " + std::to_string(GetID()) + " has two illness cases with id " +
                                      std::to_string(illness->GetID()));
        }
}

TkelExpressionTree* TEmployeeTreeVisitor::CreateFunctionsTree(TkelOrderedSet* Functions)
{
    // Every function that uses a period wage adds to the sum. The hourly wage comes from the last
    // default function in set order. Example: A uses a period wage of 1000, is default, hourly 20;
    // B does not use its period wage of 500, is default, hourly 25. This gives PeriodWage 1000 and
    // DefaultHourlyWage 25.
    double periodWage = 0;
    double defaultHourlyWage = 0;
    ForEachFunction(Functions, [&](TEmployeeFunction* function) {
        if (function->GetUsePeriodWage())
            periodWage += function->GetPeriodWage();
        if (function->GetIsDefault())
            defaultHourlyWage = function->GetHourlyWage();
    });
    // The tree stays owned until Release, so it is freed if adding an expression throws.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Functions"));
    tree->AddExpression("PeriodWage", NumberText(periodWage));
    tree->AddExpression("DefaultHourlyWage", NumberText(defaultHourlyWage));
    return tree.Release();
}

TkelExpressionTree* TEmployeeTreeVisitor::CreateTree(TEmployee* Employee)
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Data"));
    {
        // The functions subtree is built from the employee's set; when that set is null, both of
        // its values are 0.
        rtl::Owned<TkelExpressionTree> functions(CreateFunctionsTree(Employee->GetFunctions()));
        tree->Insert(functions.Get(), false, false);
    }
    TPersonalData* personal = Employee->GetPersonalData();
    TkelDate* birthDate = personal ? personal->GetBirthDate() : nullptr;
    // BirthYear is 0 when there is no personal data or no birth date.
    tree->AddExpression("BirthYear", rtl::IntToStr(birthDate ? birthDate->GetYear() : 0));
    return tree.Release();
}
