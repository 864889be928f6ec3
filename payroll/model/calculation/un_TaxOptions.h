// An employee's tax options: everything the employee brings to one wage-period
// evaluation besides hours and leave (allowances, supplements, settlements,
// loans, advances, cars, the period's extra data, illness data, contract,
// French options, corrections), the employee's option tree and the three
// typed settings "Hours", "Illness" and "VacationFreeTime". The tax employee
// owns one and inserts its tree "TaxOptions" into the data tree.
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_EmployeeSupport.h"
#include "un_Settings.h"

#include <cstdint>
#include <string>

class TEmployeeContract;
class TEmployeeCorrections;
class TEmployeeIllnessData;
class TEmployeeOptionFrance;
class TEmployeePeriodExtraData;
class TEmployeeSettlement;
class TFrenchPeriodItem;
class TkelExpressionTree;
class TkelNameOrderedSet;
class TkelOrderedSet;
class TTaxAllowances;
class TTaxHourSettings;

// A tree asked of tax options that have no option tree.
RTL_DECLARE_EXCEPTION(ETaxOptionsException, rtl::Exception)

class TTaxOptionsTreeNames {
public:
    static std::string TaxOptions() { return "TaxOptions"; }
    static std::string Allowances() { return "Allowances"; }
    static std::string Loans() { return "Loans"; }
    static std::string Advances() { return "Advances"; }
    static std::string Cars() { return "Cars"; }
    static std::string Settings() { return "Settings"; }
};

class TTaxOptionsRelationNames {
public:
    static std::string Allowances() { return "Allowances"; }
    static std::string ExperienceYearsSupplements() { return "ExperienceYearsSupplements"; }
    static std::string JubilateSupplements() { return "JubilateSupplements"; }
    static std::string Supplements() { return "Supplements"; }
    static std::string VacationFreeTimeSettlement() { return "VacationFreeTimeSettlement"; }
    static std::string HolidayAllowanceSettlement() { return "HolidayAllowanceSettlement"; }
    static std::string EndYearsPaymentSettlement() { return "EndYearsPaymentSettlement"; }
    static std::string Loans() { return "Loans"; }
    static std::string Advances() { return "Advances"; }
    static std::string Cars() { return "Cars"; }
    static std::string PeriodExtraData() { return "PeriodExtraData"; }
    static std::string IllnessData() { return "IllnessData"; }
    static std::string CorrectionAllowances() { return "CorrectionAllowances"; }
    static std::string CorrectionHours() { return "CorrectionHours"; }
    static std::string HourSettings() { return "HourSettings"; }
    static std::string IllnessSettings() { return "IllnessSettings"; }
    static std::string VFTSettings() { return "VFTSettings"; }
    static std::string Options() { return "Options"; }
    static std::string EmployeeContract() { return "EmployeeContract"; }
    static std::string EmployeeOptionFrance() { return "EmployeeOptionFrance"; }
};

class TTaxOptionsSettingNames {
public:
    static std::string Hours() { return "Hours"; }
    static std::string Illness() { return "Illness"; }
    static std::string VacationFreeTime() { return "VacationFreeTime"; }
};

// The groups and options of the option tree, and cumulative result paths of
// the data tree.
namespace TaxOptionNames {
inline constexpr const char* Various = "Various";
inline constexpr const char* General = "General";
inline constexpr const char* CompanyCar = "CompanyCar";
inline constexpr const char* EmployeeHasCompanyCar = "EmployeeHasCompanyCar";
inline constexpr const char* TaxTable = "TaxTable";
inline constexpr const char* VacationFreeHours = "VacationFreeHours";
inline constexpr const char* BuildViaANumberOfDays = "BuildViaANumberOfDays";
inline constexpr const char* BuildViaAPercentage = "BuildViaAPercentage";
inline constexpr const char* BuildForShortTermLeave = "BuildForShortTermLeave";
inline constexpr const char* BuildForPublicHolidays = "BuildForPublicHolidays";
inline constexpr const char* AllowToBeNegative = "AllowToBeNegative";
inline constexpr const char* VacationAllowance = "VacationAllowance";
inline constexpr const char* Bonus = "Bonus";
inline constexpr const char* AwardBonusHoursAutomatically = "AwardBonusHoursAutomatically";
inline constexpr const char* ContributionsReductions = "ContributionsReductions";
inline constexpr const char* ApplyLowWages = "ApplyLowWages";
inline constexpr const char* ApplyEducation = "ApplyEducation";
inline constexpr const char* ApplyUnemployedForALongTime = "ApplyUnemployedForALongTime";
inline constexpr const char* HourTypesUsed = "HourTypesUsed";
inline constexpr const char* ContributionHoursUsed = "ContributionHoursUsed";
inline constexpr const char* WageSlipOptions = "WageSlipOptions";
inline constexpr const char* HourSpecificationPrint = "HourSpecificationPrint";
inline constexpr const char* HoursChargeThroughVFH = "HoursChargeThroughVFH";
inline constexpr const char* OvertimeHours = "OvertimeHours";
inline constexpr const char* SurchargeHours = "SurchargeHours";
inline constexpr const char* SaveYouEarnHours = "SaveYouEarnHours";
inline constexpr const char* HoursUsed = "HoursUsed";
inline constexpr const char* Apply = "Apply";
inline constexpr const char* Taxes = "Taxes";
inline constexpr const char* Declaration = "Declaration";
inline constexpr const char* BaseVacationAllowance =
    "DataTree.Calculation.Wages.Cumulative.Reservations.BaseVacationAllowance";
inline constexpr const char* TotalVFT = "DataTree.Calculation.Wages.Cumulative.Reservations.TotalVFT";
inline constexpr const char* TotalSavingHours = "DataTree.Calculation.Wages.Cumulative.Reservations.TotalSavingHours";
inline constexpr const char* SettlementNextPeriod = "DataTree.Calculation.Wages.Cumulative.Net.SettlementNextPeriod";
inline constexpr const char* TotalGrantedLoan = "DataTree.Calculation.Wages.Cumulative.Other.Loans.TotalGrantedLoan";
inline constexpr const char* TotalRedemptionOfLoan =
    "DataTree.Calculation.Wages.Cumulative.Other.Loans.TotalRedemptionOfLoan";
inline constexpr const char* EndYearsPayment = "DataTree.Calculation.Wages.Cumulative.Reservations.EndYearsPayment";
}  // namespace TaxOptionNames

// The context of the tax options' settings: it supports "Hours", "Illness"
// and "VacationFreeTime" and frees the value of an object setting that goes.
class TTaxOptionsSettingsContext : public TkelNonReferenceCountedInterfacedObject, public virtual ISettingsContext {
    RTL_DECLARE_CLASS(TTaxOptionsSettingsContext)
public:
    TTaxOptionsSettingsContext();
    ~TTaxOptionsSettingsContext() override;
    TTaxOptionsSettingsContext(const TTaxOptionsSettingsContext&) = delete;
    TTaxOptionsSettingsContext& operator=(const TTaxOptionsSettingsContext&) = delete;

    bool IsSupported(const std::string& Name) override;
    // Only a TObjectSetting: its value is taken, the field cleared and the
    // value freed.
    void ReleaseSetting(TSetting* Setting) override;

private:
    rtl::Owned<TkelNameOrderedSet> FNames;
};

// The car figures of the tree "Cars" for the period type of wage period 1
// (4 monthly: twelve periods, 5 four-weekly: thirteen, other types none).
struct TTaxCarFigures {
    int64_t SumCatalogusValue = 0;
    double PeriodCatalogusValue = 0;
    int32_t FiscalAddPercentage = 0;  // the last car's, counting or not; 0 without cars
    double PeriodeBijtelling = 0;
};

// Published: ID, Employee (the employee's relation id), Period (the wage
// period's id, set by the tax employee before the tree is built).
class TTaxOptions : public TkelNonReferenceCountedInterfacedObject,
                    public virtual IkelRelationalSerializable,
                    public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxOptions)
public:
    TTaxOptions();
    ~TTaxOptions() override;
    TTaxOptions(const TTaxOptions&) = delete;
    TTaxOptions& operator=(const TTaxOptions&) = delete;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }
    int32_t GetPeriod() const { return FPeriod; }
    void SetPeriod(int32_t Value) { FPeriod = Value; }

    // Owned; made by the constructor and again by a read.
    TTaxAllowances* Allowances() const { return FAllowances.Get(); }
    // TEmployeeSupplement in set order.
    TkelOrderedSet* Supplements() const { return FSupplements.Get(); }
    TkelOrderedSet* Loans() const { return FLoans.Get(); }
    void SetLoans(TkelOrderedSet* Value) { FLoans.Reset(Value); }
    TkelOrderedSet* Advances() const { return FAdvances.Get(); }
    void SetAdvances(TkelOrderedSet* Value) { FAdvances.Reset(Value); }
    TkelOrderedSet* TaxCars() const { return FTaxCars.Get(); }
    void SetTaxCars(TkelOrderedSet* Value) { FTaxCars.Reset(Value); }
    TEmployeePeriodExtraData* PeriodExtraData() const { return FPeriodExtraData.Get(); }
    void SetPeriodExtraData(TEmployeePeriodExtraData* Value);
    TEmployeeIllnessData* IllnessData() const { return FIllnessData.Get(); }
    void SetIllnessData(TEmployeeIllnessData* Value);
    TEmployeeContract* Contract() const { return FContract.Get(); }
    void SetContract(TEmployeeContract* Value);
    TEmployeeOptionFrance* OptionFrance() const { return FOptionFrance.Get(); }
    void SetOptionFrance(TEmployeeOptionFrance* Value);
    TEmployeeCorrections* Corrections() const { return FCorrections.Get(); }
    // The option tree; never nil once read (an empty blob gives an empty tree
    // "Options").
    TkelExpressionTree* Options() const { return FOptions.Get(); }
    void SetOptions(TkelExpressionTree* Value);
    TSettings* Settings() const { return FSettings.Get(); }
    TEmployeeSettlement* VacationFreeTimeSettlement() const { return FVacationFreeTimeSettlement.Get(); }
    TEmployeeSettlement* HolidayAllowanceSettlement() const { return FHolidayAllowanceSettlement.Get(); }
    TEmployeeSettlement* EndYearsPaymentSettlement() const { return FEndYearsPaymentSettlement.Get(); }
    void SetSettlements(TEmployeeSettlement* VacationFreeTime, TEmployeeSettlement* HolidayAllowance,
                        TEmployeeSettlement* EndYearsPayment);

    // Adds an object setting Name (one of TTaxOptionsSettingNames) holding
    // Value, which the settings then own; a setting of that name goes first.
    void SetSetting(const std::string& Name, rtl::TObject* Value);
    // The value of setting Name, or nil.
    rtl::TObject* SettingValue(const std::string& Name) const;
    TTaxHourSettings* HourSettings() const;

    // "TaxOptions" (ETaxOptionsException without an option tree): the option tree, "Allowances", "Loans", "Advances", the
    // period type's "Cars", the records' trees, the French items when the
    // French options are present, and "Settings".
    TkelExpressionTree* CreateExpressionTree() override;
    // "Settings" with the trees of the three settings that are set.
    TkelExpressionTree* CreateSettingsTree();

    // The figures of Cars (TEmployeeTaxCar) for PeriodType.
    static TTaxCarFigures CarFigures(TkelOrderedSet* Cars, int32_t PeriodType);
    // The period type of wage period 1 ("Attributes.PeriodType"), read through
    // the wage period reader and the dataset reader; 0 when the period or the
    // attribute is missing; EConvertError for a type that is no integer.
    static int32_t ReadPeriodTypeOfFirstWagePeriod();
    // While one is open on the thread (they nest), the period type of wage
    // period 1 is read once, when it is first needed, and kept until the
    // outermost closes: a run that builds the trees of many employees reads it
    // once. A read that fails keeps nothing.
    class TPeriodTypeScope {
    public:
        TPeriodTypeScope();
        ~TPeriodTypeScope();
        TPeriodTypeScope(const TPeriodTypeScope&) = delete;
        TPeriodTypeScope& operator=(const TPeriodTypeScope&) = delete;
    };

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    // Adds every element of the supplement relation Name to the supplements;
    // one refused by the set is logged (message 4007) and released.
    void ReadSupplements(TkelRelationalSerializationReader* Reader, const std::string& Name,
                         const rtl::ClassInfo& Class);
    void ReadSettings(TkelRelationalSerializationReader* Reader);
    void ReadOptions(TkelRelationalSerializationReader* Reader);
    // The French item Name below "TaxOptions" of Tree, filled for the
    // employee and the period.
    void BuildFrenchItem(TFrenchPeriodItem* Item, const std::string& Name, TkelExpressionTree* Tree);

    int32_t FID = -1;
    int32_t FEmployee = -1;
    int32_t FPeriod = -1;
    rtl::Owned<TTaxAllowances> FAllowances;
    rtl::ItemRef<TkelOrderedSet> FSupplements;
    rtl::ItemRef<TkelOrderedSet> FLoans;
    rtl::ItemRef<TkelOrderedSet> FAdvances;
    rtl::ItemRef<TkelOrderedSet> FTaxCars;
    rtl::ItemRef<TEmployeePeriodExtraData> FPeriodExtraData;
    rtl::ItemRef<TEmployeeIllnessData> FIllnessData;
    rtl::ItemRef<TEmployeeContract> FContract;
    rtl::ItemRef<TEmployeeOptionFrance> FOptionFrance;
    rtl::Owned<TEmployeeCorrections> FCorrections;
    rtl::ItemRef<TkelExpressionTree> FOptions;
    rtl::ItemRef<TEmployeeSettlement> FVacationFreeTimeSettlement;
    rtl::ItemRef<TEmployeeSettlement> FHolidayAllowanceSettlement;
    rtl::ItemRef<TEmployeeSettlement> FEndYearsPaymentSettlement;
    // The settings go before their context.
    rtl::Owned<TTaxOptionsSettingsContext> FSettingsContext;
    rtl::Owned<TSettings> FSettings;
};
