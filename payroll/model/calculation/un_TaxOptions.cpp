/*
 * Gathers an employee's tax data (allowances, supplements, settlements, loans, advances, tax cars,
 * illness, contract and French data, an option tree and named settings) and reads and writes it
 * through the relational serializer. Named settings live in a TSettings bound to a
 * TTaxOptionsSettingsContext, which lists the supported names and frees a released setting's
 * value. CreateExpressionTree joins the option tree, computed summaries for allowances, loans,
 * advances and cars, per-item trees and a "Settings" subtree into one tree. The period type used
 * for car figures can be cached per thread while a TPeriodTypeScope is alive.
 */
#include "un_TaxOptions.h"

#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "Exceptions.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelExpression.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_Allowance.h"
#include "un_CarteOrange.h"
#include "un_CorrectionAllowance.h"
#include "un_EmployeeAdvance.h"
#include "un_EmployeeAllowance.h"
#include "un_EmployeeContract.h"
#include "un_EmployeeCorrections.h"
#include "un_EmployeeIllnessData.h"
#include "un_EmployeeLoan.h"
#include "un_EmployeeOptionFrance.h"
#include "un_EmployeePeriodExtraData.h"
#include "un_EmployeeRecord.h"
#include "un_EmployeeSettlements.h"
#include "un_EmployeeSupplement.h"
#include "un_EmployeeTaxCar.h"
#include "un_ExperienceYearsSupplement.h"
#include "un_HourItem.h"
#include "un_HourSettings.h"
#include "un_ItemSummarizer.h"
#include "un_PersonnelRelations.h"
#include "un_JubilateSupplement.h"
#include "un_Precarite.h"
#include "un_SettingsReaders.h"
#include "un_TaxAllowances.h"
#include "un_TaxIllnessSettings.h"
#include "un_TaxVacationReservationSettings.h"
#include "un_TreeBlob.h"
#include "un_WageMessages.h"
#include "un_WagePeriod.h"

#include <cmath>
#include <cstdlib>
#include <optional>

RTL_IMPLEMENT_CLASS(ETaxOptionsException, rtl::Exception)
RTL_IMPLEMENT_CLASS(TTaxOptionsSettingsContext, TkelNonReferenceCountedInterfacedObject)
RTL_IMPLEMENT_CLASS(TTaxOptions, TkelNonReferenceCountedInterfacedObject,
    .Property("ID", &TTaxOptions::GetID, &TTaxOptions::SetID)
    .Property("Employee", &TTaxOptions::GetEmployee, &TTaxOptions::SetEmployee)
    .Property("Period", &TTaxOptions::GetPeriod, &TTaxOptions::SetPeriod))

namespace {

// Error kind passed to LogWhenRegistered when a supplement is refused on read.
constexpr int32_t LogErrorKind = 5;
constexpr const char* ReadSource = "TTaxOptions.RelationalReadObject";

// The store's settings that leave the experience-years and jubilee
// supplements out when any of them is "T".
constexpr const char* TableSupplementSettings[] = {"Hourwage and group conversion", "VET Bonus", "VFT Rights"};

// Creates a settings store on each call and stops at the first setting whose value is "T". It runs
// on every read of tax options.
bool TableSupplementsOff()
{
    rtl::Owned<TDmInstellingen> store(rtl::New<TDmInstellingen>());
    for (const char* description : TableSupplementSettings)
        if (store->GetSetting(description, "", 0, 0) == "T")
            return true;
    return false;
}

// Inserts Tree (a new tree) with its root below Target's root and frees it.
void InsertTree(TkelExpressionTree* Target, TkelExpressionTree* Tree)
{
    // Taking ownership before Insert frees the tree even when Insert throws.
    rtl::Owned<TkelExpressionTree> owned(Tree);
    Target->Insert(owned.Get(), true, false);
}

void InsertItemTree(TkelExpressionTree* Target, rtl::TObject* Item)
{
    // A missing item adds nothing, so absent data leaves no subtree rather than an empty one.
    if (Item)
        InsertTree(Target, TEmployeeIntf::CreateItemTree(Item));
}

template <class T, class F>
double SumOver(TkelOrderedSet* Set, F Value)
{
    // Each element is cast to T with rtl::As. A null set sums to 0.
    double sum = 0;
    if (!Set)
        return sum;
    rtl::Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext())
        sum += Value(rtl::As<T>(it->Next()));
    return sum;
}

// The allowance summary as the tree "Allowances": the correction allowances
// that correct their own period and every employee allowance.
TkelExpressionTree* AllowancesTree(TEmployeeCorrections* Corrections, TTaxAllowances* Allowances)
{
    // Without corrections the set starts empty, so the summary holds only employee allowances.
    rtl::Owned<TkelOrderedSet> all(Corrections ? Corrections->CorrectionAllowancesFor(nullptr) : new TkelOrderedSet());
    // The correction allowances are read without their allowance: one whose
    // code names no allowance has no taxability to be summarised under.
    rtl::Owned<TkelIterator> corrections(all->Iterator());
    // The check runs before any employee allowance is added, so only corrections can raise it, and
    // one bad correction aborts the whole tree.
    while (corrections->HasNext()) {
        auto* correction = rtl::As<TEmployeeAllowance>(corrections->Next());
        if (!correction->GetAllowance())
            throw ETaxOptionsException("Correction allowance " + std::to_string(correction->GetID()) +
                                       " of employee " + std::to_string(correction->GetEmployee()) +
                                       " has an allowance code that does not exist");
    }
    // Employee allowances join the same set as the corrections, so both are summarised in one
    // pass.
    if (Allowances) {
        rtl::Owned<TkelIterator> it(Allowances->Allowances()->Iterator());
        while (it->HasNext())
            all->Add(it->Next());
    }
    rtl::Owned<TkelIterator> items(all->Iterator());
    rtl::Owned<TItemSummarizer> summary(TEmployeeAllowance::BuildAllowanceSummary(items.Get()));
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(TTaxOptionsTreeNames::Allowances()));
    const rtl::TFormatSettings format;  // "." and ","
    for (int32_t i = 0; i < summary->GetSize(); ++i)
        TEmployeeIntf::PublishSummary(tree.Get(), rtl::As<TItemSummary>(summary->GetElement(i)), "", format);
    // Release hands the tree to the caller. On any throw above, its owner frees it.
    return tree.Release();
}

}  // namespace

void TTaxOptions::BuildFrenchItem(TFrenchPeriodItem* Item, const std::string& Name, TkelExpressionTree* Tree)
{
    // Location points the item at the TaxOptions tree, and BuildIn adds it to Tree using this
    // object's period and employee.
    Item->Name = Name;
    Item->Location = TTaxOptionsTreeNames::TaxOptions();
    Item->BuildIn(Tree, FPeriod, FEmployee);
}

// ---------------------------------------------------------------- settings context

TTaxOptionsSettingsContext::TTaxOptionsSettingsContext() : FNames(rtl::New<TkelNameOrderedSet>())
{
    // These three names are the only ones IsSupported accepts. CreateSettingsTree and ReadSettings
    // use the same three names.
    for (const std::string& name :
         {TTaxOptionsSettingNames::Hours(), TTaxOptionsSettingNames::Illness(),
          TTaxOptionsSettingNames::VacationFreeTime()})
        FNames->Add(rtl::New<TkelStringItem>(name));
}

TTaxOptionsSettingsContext::~TTaxOptionsSettingsContext() = default;

bool TTaxOptionsSettingsContext::IsSupported(const std::string& Name)
{
    return FNames->GetByName(Name) != nullptr;
}

void TTaxOptionsSettingsContext::ReleaseSetting(TSetting* Setting)
{
    // Only object settings carry a value to free, and any other setting is left alone. The value
    // is detached before it is freed, so the setting never points at freed memory.
    auto* setting = dynamic_cast<TObjectSetting*>(Setting);
    if (!setting)
        return;
    rtl::TObject* value = setting->GetSettingValue();
    setting->SetSettingValue(nullptr);
    rtl::Free(value);
}

// ---------------------------------------------------------------- tax options

TTaxOptions::TTaxOptions()
    : FAllowances(new TTaxAllowances()),
      FSupplements(new TkelOrderedSet()),
      FCorrections(new TEmployeeCorrections()),
      FSettingsContext(new TTaxOptionsSettingsContext()),
      FSettings(rtl::New<TSettings>(FSettingsContext.Get()))
{
}

TTaxOptions::~TTaxOptions() = default;

void TTaxOptions::SetPeriodExtraData(TEmployeePeriodExtraData* Value)
{
    FPeriodExtraData.Reset(Value);
}

void TTaxOptions::SetIllnessData(TEmployeeIllnessData* Value)
{
    FIllnessData.Reset(Value);
}

void TTaxOptions::SetContract(TEmployeeContract* Value)
{
    FContract.Reset(Value);
}

void TTaxOptions::SetOptionFrance(TEmployeeOptionFrance* Value)
{
    FOptionFrance.Reset(Value);
}

void TTaxOptions::SetOptions(TkelExpressionTree* Value)
{
    FOptions.Reset(Value);
}

// The three settlements are replaced together, and null for one leaves that settlement empty.
void TTaxOptions::SetSettlements(TEmployeeSettlement* VacationFreeTime, TEmployeeSettlement* HolidayAllowance,
                                 TEmployeeSettlement* EndYearsPayment)
{
    FVacationFreeTimeSettlement.Reset(VacationFreeTime);
    FHolidayAllowanceSettlement.Reset(HolidayAllowance);
    FEndYearsPaymentSettlement.Reset(EndYearsPayment);
}

void TTaxOptions::SetSetting(const std::string& Name, rtl::TObject* Value)
{
    // The value is the settings' from here on, also when the set refuses it:
    // the refused setting goes and its context frees the value.
    auto* setting = rtl::New<TObjectSetting>(Name, Value);
    setting->SetContext(FSettingsContext.Get());
    // Any earlier setting of the same name is removed first, so at most one setting per name is
    // held.
    if (rtl::TObject* old = FSettings->GetByName(Name))
        FSettings->Remove(old);
    // Freeing the refused setting here keeps the failure from leaking it, and the exception still
    // reaches the caller.
    try {
        FSettings->Add(setting);
    } catch (...) {
        rtl::Free(setting);
        throw;
    }
}

rtl::TObject* TTaxOptions::SettingValue(const std::string& Name) const
{
    // Returns null when no setting has the name or when it is not an object setting.
    auto* setting = dynamic_cast<TObjectSetting*>(FSettings->GetByName(Name));
    return setting ? setting->GetSettingValue() : nullptr;
}

TTaxHourSettings* TTaxOptions::HourSettings() const
{
    // Also null when the hours setting holds some other class.
    return dynamic_cast<TTaxHourSettings*>(SettingValue(TTaxOptionsSettingNames::Hours()));
}

// ---------------------------------------------------------------- trees

TTaxCarFigures TTaxOptions::CarFigures(TkelOrderedSet* Cars, int32_t PeriodType)
{
    TTaxCarFigures figures;
    // Period type 4 spreads values over 12 periods and type 5 over 13. Any other type gives 0,
    // which skips both per-period figures below.
    const double periods = PeriodType == 4 ? 12 : PeriodType == 5 ? 13 : 0;
    if (!Cars)
        return figures;
    rtl::Owned<TkelIterator> it(Cars->Iterator());
    while (it->HasNext()) {
        auto* car = rtl::As<TEmployeeTaxCar>(it->Next());
        // Only cars flagged for the fiscal addition add to the sums. Example: a period catalogus
        // value of 30000 with type 4 and a fiscal add of 22 adds 30000 / 12 * 22 / 100 = 550 to
        // PeriodeBijtelling.
        if (car->GetIsFiscaleBijtelling()) {
            const int32_t value = car->GetPeriodCatalogusValue();
            figures.SumCatalogusValue += value;
            if (periods > 0)
                figures.PeriodeBijtelling += value / periods * car->GetFiscalAdd() / 100;
        }
        // This is set for every car, flagged or not, so the percentage reported is that of the
        // last car iterated.
        figures.FiscalAddPercentage = car->GetFiscalAdd();
    }
    // With the 30000 car alone and 12 periods this gives 2500.
    if (periods > 0)
        figures.PeriodCatalogusValue = figures.SumCatalogusValue / periods;
    return figures;
}

namespace {

// Per-thread cache state: Scopes counts the live TPeriodTypeScope objects on this thread, and
// Value holds the period type once it has been read inside them.
struct TKeptPeriodType {
    int32_t Scopes = 0;
    std::optional<int32_t> Value;
};

TKeptPeriodType& KeptPeriodType()
{
    thread_local TKeptPeriodType kept;
    return kept;
}

// Reads wage period "1" through a data-set reader and parses its attribute Attributes.PeriodType.
// A missing period, attribute tree or attribute gives 0.
int32_t ReadPeriodTypeOfWagePeriodOne()
{
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    sets->Add(TWagePeriodDataReader().Read("1"));
    rtl::Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), nullptr));
    rtl::Owned<TWagePeriod> period(dynamic_cast<TWagePeriod*>(reader->ReadObject("WagePeriod1")));
    TkelExpressionTree* attributes = period ? period->GetAttributes() : nullptr;
    auto* type = attributes ? dynamic_cast<TkelExpression*>(attributes->GetByLocation("Attributes.PeriodType"))
                            : nullptr;
    return type ? rtl::StrToInt(type->ExpressionText()) : 0;
}

}  // namespace

int32_t TTaxOptions::ReadPeriodTypeOfFirstWagePeriod()
{
    TKeptPeriodType& kept = KeptPeriodType();
    // Outside any scope the period is read anew on every call. Inside one, the first call reads it
    // and later calls on the same thread reuse the value until the last scope ends.
    if (kept.Scopes == 0)
        return ReadPeriodTypeOfWagePeriodOne();
    if (!kept.Value)
        kept.Value = ReadPeriodTypeOfWagePeriodOne();
    return *kept.Value;
}

TTaxOptions::TPeriodTypeScope::TPeriodTypeScope()
{
    ++KeptPeriodType().Scopes;
}

TTaxOptions::TPeriodTypeScope::~TPeriodTypeScope()
{
    TKeptPeriodType& kept = KeptPeriodType();
    // Only the end of the outermost scope clears the cache, so nested scopes share one read.
    if (--kept.Scopes == 0)
        kept.Value.reset();
}

TkelExpressionTree* TTaxOptions::CreateSettingsTree()
{
    // Absent settings add nothing, so this subtree may be empty.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(TTaxOptionsTreeNames::Settings()));
    for (const std::string& name :
         {TTaxOptionsSettingNames::Hours(), TTaxOptionsSettingNames::Illness(),
          TTaxOptionsSettingNames::VacationFreeTime()})
        InsertItemTree(tree.Get(), SettingValue(name));
    return tree.Release();
}

TkelExpressionTree* TTaxOptions::CreateExpressionTree()
{
    // Throws before separators change or any tree is built.
    if (!FOptions)
        throw ETaxOptionsException("Tax options of employee " + std::to_string(FEmployee) +
                                     " have no option tree");
    // The scope is declared before the separators switch to English, so it spans the whole build
    // while every subtree below formats its numbers.
    TSeparatorScope separators;
    AlgSetEnglishSeparators();
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(TTaxOptionsTreeNames::TaxOptions()));
    // The stored option tree is inserted but not freed, because FOptions keeps it.
    tree->Insert(FOptions.Get(), true, false);

    InsertTree(tree.Get(), AllowancesTree(FCorrections.Get(), FAllowances.Get()));

    const double loans = SumOver<TEmployeeLoan>(FLoans.Get(), [](TEmployeeLoan* l) { return l->GetLoanValue(); });
    const double amortization =
        SumOver<TEmployeeAllowance>(FAllowances->Allowances(), [](TEmployeeAllowance* a) {
            // Only allowances whose allowance has ID 1 count, each by absolute value: values -200
            // and 150 sum to 350. An allowance with no allowance counts 0.
            return a->GetAllowance() && a->GetAllowance()->GetID() == 1 ? std::fabs(a->GetValue()) : 0.0;
        });
    InsertTree(tree.Get(), RecordTree::NewTree(TTaxOptionsTreeNames::Loans(),
                                               {{"SumLoans", RecordTree::Number(loans)},
                                                {"LoanAmortization", RecordTree::Number(amortization)}}));
    const double advances =
        SumOver<TEmployeeAdvance>(FAdvances.Get(), [](TEmployeeAdvance* a) { return a->GetAdvanceValue(); });
    InsertTree(tree.Get(), RecordTree::NewTree(TTaxOptionsTreeNames::Advances(),
                                               {{"SumAdvances", RecordTree::Number(advances)}}));

    // The car figures use the period type of wage period one, read through the per-thread cache,
    // not this object's Period.
    const TTaxCarFigures cars = CarFigures(FTaxCars.Get(), ReadPeriodTypeOfFirstWagePeriod());
    InsertTree(tree.Get(),
               RecordTree::NewTree(TTaxOptionsTreeNames::Cars(),
                                   {{"SumCatalogusValue", RecordTree::Integer(cars.SumCatalogusValue)},
                                    {"PeriodCatalogusValue", RecordTree::Number(cars.PeriodCatalogusValue)},
                                    {"FiscalAddPercentage", RecordTree::Integer(cars.FiscalAddPercentage)},
                                    {"PeriodeBijtelling", RecordTree::Number(cars.PeriodeBijtelling)}}));

    // Period extra data builds its own tree. Illness data, contract and French option go through
    // the generic item tree and are skipped when absent.
    if (FPeriodExtraData)
        InsertTree(tree.Get(), FPeriodExtraData->CreateExpressionTree());
    InsertItemTree(tree.Get(), FIllnessData.Get());
    InsertItemTree(tree.Get(), FContract.Get());
    InsertItemTree(tree.Get(), FOptionFrance.Get());

    // The French items are built only when a French option exists. The first is freed before the
    // second is created, so each lives only while it builds into the tree.
    if (FOptionFrance) {
        rtl::Owned<TPrecarite> precarite(new TPrecarite());
        BuildFrenchItem(precarite.Get(), "Precarite", tree.Get());
        precarite.Reset();
        rtl::Owned<TCarteOrange> carteOrange(new TCarteOrange());
        BuildFrenchItem(carteOrange.Get(), "CarteOrange", tree.Get());
    }

    // The settings subtree goes in last, after every data subtree.
    InsertTree(tree.Get(), CreateSettingsTree());
    return tree.Release();
}

// ---------------------------------------------------------------- relational form

void TTaxOptions::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxOptionsRelationNames;
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToManyRelation(Names::Allowances(), &TEmployeeAllowance::StaticClass());
    Writer->DefineOneToManyRelation(Names::ExperienceYearsSupplements(), &TExperienceYearsSupplement::StaticClass());
    Writer->DefineOneToManyRelation(Names::JubilateSupplements(), &TJubilateSupplement::StaticClass());
    Writer->DefineOneToManyRelation(Names::Supplements(), &TEmployeeSupplement::StaticClass());
    Writer->DefineOneToOneRelation(Names::VacationFreeTimeSettlement(), &TVacationFreeTimeSettlement::StaticClass());
    Writer->DefineOneToOneRelation(Names::HolidayAllowanceSettlement(), &THolidayAllowanceSettlement::StaticClass());
    Writer->DefineOneToOneRelation(Names::EndYearsPaymentSettlement(), &TEndYearsPaymentSettlement::StaticClass());
    Writer->DefineOneToManyRelation(Names::Loans(), &TEmployeeLoan::StaticClass());
    Writer->DefineOneToManyRelation(Names::Advances(), &TEmployeeAdvance::StaticClass());
    Writer->DefineOneToManyRelation(Names::Cars(), &TEmployeeTaxCar::StaticClass());
    Writer->DefineOneToOneRelation(Names::PeriodExtraData(), &TEmployeePeriodExtraData::StaticClass());
    Writer->DefineOneToOneRelation(Names::IllnessData(), &TEmployeeIllnessData::StaticClass());
    Writer->DefineOneToOneRelation(Names::EmployeeContract(), &TEmployeeContract::StaticClass());
    Writer->DefineOneToOneRelation(Names::EmployeeOptionFrance(), &TEmployeeOptionFrance::StaticClass());
    Writer->DefineBlobProperty(Names::Options());
}

namespace {

// The elements of Set, without identifiers.
void WriteElementsWithoutId(TkelRelationalSerializationWriter* Writer, const std::string& Name, TkelOrderedSet* Set)
{
    // Set must not be null. An empty set writes an empty relation.
    Writer->BeginWriteOneToManyRelation(Name);
    rtl::Owned<TkelIterator> it(Set->Iterator());
    while (it->HasNext())
        Writer->WriteOneToManyRelationElement(it->Next());
    Writer->EndWriteOneToManyRelation();
}

void WriteOneWithoutId(TkelRelationalSerializationWriter* Writer, const std::string& Name, rtl::TObject* Obj)
{
    // Nothing is written for a null object, so the relation is absent rather than empty.
    if (Obj)
        Writer->WriteOneToOneRelation(Name, Obj);
}

// Reads the one-to-one relation Name of class T into Target (none when the
// relation yields nothing).
template <class T, class Holder>
void ReadOneInto(TkelRelationalSerializationReader* Reader, const std::string& Name, Holder& Target)
{
    // The cast drops an object of another class, which leaves Target empty just as a missing
    // relation does.
    Target.Reset(dynamic_cast<T*>(Reader->ReadOneToOneRelation(Name, &T::StaticClass())));
}

}  // namespace

void TTaxOptions::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    using Names = TTaxOptionsRelationNames;
    // Allowances and settlements go through the local helpers, the rest through
    // PersonnelRelations, and the option tree is written as a blob property.
    Writer->WritePublishedProperties(this);
    WriteElementsWithoutId(Writer, Names::Allowances(), FAllowances->Allowances());
    WriteOneWithoutId(Writer, Names::VacationFreeTimeSettlement(), FVacationFreeTimeSettlement.Get());
    WriteOneWithoutId(Writer, Names::HolidayAllowanceSettlement(), FHolidayAllowanceSettlement.Get());
    WriteOneWithoutId(Writer, Names::EndYearsPaymentSettlement(), FEndYearsPaymentSettlement.Get());
    PersonnelRelations::WriteMany<TEmployeeLoan>(Writer, Names::Loans(), FLoans.Get());
    PersonnelRelations::WriteMany<TEmployeeAdvance>(Writer, Names::Advances(), FAdvances.Get());
    PersonnelRelations::WriteMany<TEmployeeTaxCar>(Writer, Names::Cars(), FTaxCars.Get());
    PersonnelRelations::WriteOne(Writer, Names::PeriodExtraData(), FPeriodExtraData.Get());
    PersonnelRelations::WriteOne(Writer, Names::IllnessData(), FIllnessData.Get());
    TTreeBlob::WriteProperty(Writer, Names::Options(), FOptions.Get(), false);
    PersonnelRelations::WriteOne(Writer, Names::EmployeeContract(), FContract.Get());
    PersonnelRelations::WriteOne(Writer, Names::EmployeeOptionFrance(), FOptionFrance.Get());
}

void TTaxOptions::ReadSupplements(TkelRelationalSerializationReader* Reader, const std::string& Name,
                                  const rtl::ClassInfo& Class)
{
    // Elements are read until the reader reports the end, and an element that is not a supplement
    // is skipped.
    Reader->BeginReadOneToManyRelation(Name, &Class);
    while (!Reader->EndReadOneToManyRelation()) {
        auto* supplement = dynamic_cast<TEmployeeSupplement*>(Reader->ReadOneToManyRelationElement());
        if (!supplement)
            continue;
        // The set holds the supplements it takes; a refused one stays the
        // reader's, which lets it go with its items.
        if (!FSupplements->Add(supplement)) {
            std::string text;
            // Message 4007 is filled with the refused supplement's ID and logged under the
            // wage-calculation module.
            TWageMessages::GetMessage(4007, {supplement->GetID()}, text);
            LogWhenRegistered(miWageCalculation, ReadSource, LogErrorKind, text);
        }
    }
}

void TTaxOptions::ReadSettings(TkelRelationalSerializationReader* Reader)
{
    using Names = TTaxOptionsRelationNames;
    // The old set is dropped before its context is replaced, since it was built on that context.
    // The new set is then bound to the new context.
    FSettings.Reset();
    FSettingsContext.Reset(new TTaxOptionsSettingsContext());
    FSettings.Reset(rtl::New<TSettings>(FSettingsContext.Get()));
    struct TEntry {
        std::string Relation;
        const rtl::ClassInfo* Class;
        std::string Setting;
    };
    const TEntry entries[] = {
        {Names::HourSettings(), &TTaxHourSettings::StaticClass(), TTaxOptionsSettingNames::Hours()},
        {Names::IllnessSettings(), &TTaxIllnessSettings::StaticClass(), TTaxOptionsSettingNames::Illness()},
        {Names::VFTSettings(), &TTaxVFTSettings::StaticClass(), TTaxOptionsSettingNames::VacationFreeTime()},
    };
    // A relation that yields nothing leaves its setting out, so after a read a setting exists only
    // if it was stored.
    for (const TEntry& entry : entries)
        if (rtl::TObject* value = Reader->ReadOneToOneRelation(entry.Relation, entry.Class))
            SetSetting(entry.Setting, value);
}

void TTaxOptions::ReadOptions(TkelRelationalSerializationReader* Reader)
{
    const std::string name = TTaxOptionsRelationNames::Options();
    try {
        rtl::Owned<TkelExpressionTree> tree(TTreeBlob::ReadPropertyOrEmpty(Reader, name, false, name));
        FOptions.Reset(tree.Get());
    } catch (const rtl::EInvalidCast&) {
        throw;
    } catch (const rtl::Exception& e) {
        throw rtl::EReadError("The option tree of employee " + std::to_string(FEmployee) +
                              " cannot be read: " + e.Message());
    }
}

void TTaxOptions::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    using Names = TTaxOptionsRelationNames;
    Reader->ReadPublishedProperties(this);

    // Allowances, supplements and corrections get fresh containers before they are filled, so
    // nothing from an earlier read stays in them.
    FAllowances.Reset(new TTaxAllowances());
    PersonnelRelations::ReadManyInto(Reader, Names::Allowances(), TEmployeeAllowance::StaticClass(),
                                     FAllowances->Allowances());

    FSupplements.Reset(new TkelOrderedSet());
    // When the store switches table supplements off, the experience-years and jubilee relations
    // are not read at all. Plain supplements are read either way.
    if (!TableSupplementsOff()) {
        ReadSupplements(Reader, Names::ExperienceYearsSupplements(), TExperienceYearsSupplement::StaticClass());
        ReadSupplements(Reader, Names::JubilateSupplements(), TJubilateSupplement::StaticClass());
    }
    ReadSupplements(Reader, Names::Supplements(), TEmployeeSupplement::StaticClass());

    ReadOneInto<TVacationFreeTimeSettlement>(Reader, Names::VacationFreeTimeSettlement(), FVacationFreeTimeSettlement);
    ReadOneInto<THolidayAllowanceSettlement>(Reader, Names::HolidayAllowanceSettlement(), FHolidayAllowanceSettlement);
    ReadOneInto<TEndYearsPaymentSettlement>(Reader, Names::EndYearsPaymentSettlement(), FEndYearsPaymentSettlement);

    PersonnelRelations::ReadMany<TEmployeeLoan>(Reader, Names::Loans(), FLoans);
    PersonnelRelations::ReadMany<TEmployeeAdvance>(Reader, Names::Advances(), FAdvances);
    PersonnelRelations::ReadMany<TEmployeeTaxCar>(Reader, Names::Cars(), FTaxCars);

    ReadOneInto<TEmployeePeriodExtraData>(Reader, Names::PeriodExtraData(), FPeriodExtraData);
    ReadOneInto<TEmployeeIllnessData>(Reader, Names::IllnessData(), FIllnessData);

    // Correction allowances and hours are read into a fresh corrections object. AllowancesTree
    // later requires each correction allowance to have its allowance.
    FCorrections.Reset(new TEmployeeCorrections());
    PersonnelRelations::ReadManyInto(Reader, Names::CorrectionAllowances(), TCorrectionAllowance::StaticClass(),
                                     FCorrections->CorrectionAllowances());
    PersonnelRelations::ReadManyInto(Reader, Names::CorrectionHours(), TCorrectionHourItem::StaticClass(),
                                     FCorrections->CorrectionHours());

    // Settings and the option tree are read after the corrections and before the contract and
    // French option.
    ReadSettings(Reader);
    ReadOptions(Reader);

    ReadOneInto<TEmployeeContract>(Reader, Names::EmployeeContract(), FContract);
    ReadOneInto<TEmployeeOptionFrance>(Reader, Names::EmployeeOptionFrance(), FOptionFrance);
}
