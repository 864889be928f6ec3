// Employees: persons in service of the employer, with what the wage engine
// reads of them.
#pragma once

#include "un_Account.h"
#include "un_EmployeeCategories.h"
#include "un_EmployeeSupport.h"
#include "un_Person.h"

#include <string>

class TEmployeeFunction;
class TIllnessCollection;

// Published in addition: Partner, LabourAgreements, Areas, Departments,
// Registrations, BankingAccounts (TAccount), TaxTemplates
// (TEmployeeIncomeTaxTemplate), InBranch, InService, Seniority, OutOfService,
// LastWorkedDate, LabourRelation, HealthService, HealthInsurance, WageKind,
// SocialSecurityNumber; objects held by one item reference each; and the
// read-only Illness, the employee's illness cases, owned by the employee, made
// empty with it and again when it is read.
//
// Persisted as a person plus: the one-to-many relation "Functions"
// (TEmployeeFunction), the dates "InBranch", "InService", "Seniority" and
// "OutOfService", the one-to-one relation "Partner", the four empty
// one-to-many relations "LabourAgreements", "Areas", "Departments" and
// "Registrations" (written, never defined; read as empty sets),
// "BankingAccounts", the one-to-one relations "LabourRelation",
// "HealthInsurance" and "HealthService", "TaxTemplates", "WageKind" and the
// one-to-many relation "Illness" (TIllnessItem), whose cases are read into
// Illness.
class TEmployee : public TPerson, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployee)
public:
    TEmployee();
    ~TEmployee() override;

    TPersonalData* GetPartner() const { return FPartner.Get(); }
    void SetPartner(TPersonalData* Value) { FPartner.Reset(Value); }
    TkelOrderedSet* GetLabourAgreements() const { return FLabourAgreements.Get(); }
    void SetLabourAgreements(TkelOrderedSet* Value) { FLabourAgreements.Reset(Value); }
    TkelOrderedSet* GetAreas() const { return FAreas.Get(); }
    void SetAreas(TkelOrderedSet* Value) { FAreas.Reset(Value); }
    TkelOrderedSet* GetDepartments() const { return FDepartments.Get(); }
    void SetDepartments(TkelOrderedSet* Value) { FDepartments.Reset(Value); }
    TkelOrderedSet* GetRegistrations() const { return FRegistrations.Get(); }
    void SetRegistrations(TkelOrderedSet* Value) { FRegistrations.Reset(Value); }
    TkelOrderedSet* GetBankingAccounts() const { return FBankingAccounts.Get(); }
    void SetBankingAccounts(TkelOrderedSet* Value) { FBankingAccounts.Reset(Value); }
    TkelOrderedSet* GetTaxTemplates() const { return FTaxTemplates.Get(); }
    void SetTaxTemplates(TkelOrderedSet* Value) { FTaxTemplates.Reset(Value); }
    TkelDate* GetInBranch() const { return FInBranch.Get(); }
    void SetInBranch(TkelDate* Value) { FInBranch.Reset(Value); }
    TkelDate* GetInService() const { return FInService.Get(); }
    void SetInService(TkelDate* Value) { FInService.Reset(Value); }
    TkelDate* GetSeniority() const { return FSeniority.Get(); }
    void SetSeniority(TkelDate* Value) { FSeniority.Reset(Value); }
    TkelDate* GetOutOfService() const { return FOutOfService.Get(); }
    void SetOutOfService(TkelDate* Value) { FOutOfService.Reset(Value); }
    TkelDate* GetLastWorkedDate() const { return FLastWorkedDate.Get(); }
    void SetLastWorkedDate(TkelDate* Value) { FLastWorkedDate.Reset(Value); }
    TLabourRelation* GetLabourRelation() const { return FLabourRelation.Get(); }
    void SetLabourRelation(TLabourRelation* Value) { FLabourRelation.Reset(Value); }
    THealthService* GetHealthService() const { return FHealthService.Get(); }
    void SetHealthService(THealthService* Value) { FHealthService.Reset(Value); }
    THealthInsurance* GetHealthInsurance() const { return FHealthInsurance.Get(); }
    void SetHealthInsurance(THealthInsurance* Value) { FHealthInsurance.Reset(Value); }
    TWageKind* GetWageKind() const { return FWageKind.Get(); }
    void SetWageKind(TWageKind* Value) { FWageKind.Reset(Value); }
    const std::string& GetSocialSecurityNumber() const { return FSocialSecurityNumber; }
    void SetSocialSecurityNumber(const std::string& Value) { FSocialSecurityNumber = Value; }
    TIllnessCollection* GetIllness() const { return FIllness.Get(); }

    // The first employee function of Functions (set order) that is the
    // default one; nil when none is.
    TEmployeeFunction* GetDefaultFunction() const;

    // TEmployeeTreeVisitor::CreateTree.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    rtl::ItemRef<TkelDate> FInService;
    rtl::ItemRef<TkelDate> FSeniority;
    rtl::ItemRef<TkelDate> FOutOfService;
    rtl::ItemRef<TkelDate> FLastWorkedDate;
    rtl::ItemRef<TkelOrderedSet> FDepartments;
    rtl::ItemRef<TkelOrderedSet> FLabourAgreements;
    rtl::ItemRef<TkelOrderedSet> FAreas;
    rtl::ItemRef<TkelOrderedSet> FBankingAccounts;
    rtl::ItemRef<TkelOrderedSet> FRegistrations;
    rtl::ItemRef<THealthInsurance> FHealthInsurance;
    rtl::ItemRef<THealthService> FHealthService;
    rtl::ItemRef<TLabourRelation> FLabourRelation;
    rtl::ItemRef<TPersonalData> FPartner;
    rtl::ItemRef<TkelOrderedSet> FTaxTemplates;
    rtl::ItemRef<TWageKind> FWageKind;
    std::string FSocialSecurityNumber;
    rtl::ItemRef<TkelDate> FInBranch;
    rtl::Owned<TIllnessCollection> FIllness;
};

// Builds the expression tree an employee gives the wage engine: "Data" with
// "PeriodWage" (the sum of PeriodWage over the functions that use it),
// "DefaultHourlyWage" (the HourlyWage of the last default function in set
// order, 0 without one) and "BirthYear" (the year of the birth date). The
// numbers are written in the general format with up to 15 significant digits
// and "." as decimal separator, whatever the process's number settings.
class TEmployeeTreeVisitor {
public:
    // A new tree the caller owns.
    static TkelExpressionTree* CreateTree(TEmployee* Employee);
    // A new tree "Functions" with PeriodWage and DefaultHourlyWage.
    static TkelExpressionTree* CreateFunctionsTree(TkelOrderedSet* Functions);
};
