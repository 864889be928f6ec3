/*
 * Loads, as dataset items, the tax employees, their tax years and everything one wage period's
 * calculation reads. ReadEmployeeData checks the period is stored and then runs one reader after
 * another for the same employee ids. It collects single items and united bundles into one set,
 * which it hands to the caller. Reservations and their accruals are read per reservation kind.
 * Accruals with a name already present are merged into the item of that name rather than added
 * twice.
 */
#include "un_TaxEmployeeReaders.h"

#include "AlgDatabase.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "KvMessages.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "un_Allowance.h"
#include "un_AllowanceCategories.h"
#include "un_CorrectionAllowance.h"
#include "un_EmployeeAdvance.h"
#include "un_EmployeeAllowance.h"
#include "un_EmployeeContract.h"
#include "un_EmployeeHourWages.h"
#include "un_EmployeeIllnessData.h"
#include "un_EmployeeLoan.h"
#include "un_EmployeeNettoComponents.h"
#include "un_EmployeeOptionFrance.h"
#include "un_EmployeePeriodExtraData.h"
#include "un_EmployeeSettlements.h"
#include "un_EmployeeSupplement.h"
#include "un_EmployeeTaxCar.h"
#include "un_EmployeeWagedAllowances.h"
#include "un_ExperienceYearsSupplement.h"
#include "AlgDatabase.h"
#include "StringList.h"
#include "un_HourItem.h"
#include "un_HourKind.h"
#include "un_Illness.h"
#include "un_IllnessCourse.h"
#include "un_HourSettings.h"
#include "un_JubilateSupplement.h"
#include "un_LeaveItem.h"
#include "un_PeriodAllowanceReaders.h"
#include "un_PeriodEmployeeReaders.h"
#include "un_PeriodMoneyReaders.h"
#include "un_ReservationReaders.h"
#include "un_Reservations.h"
#include "un_SettingsReaders.h"
#include "un_TaxIllnessSettings.h"
#include "un_TaxOptions.h"
#include "un_TaxPeriodReaders.h"
#include "un_TaxVacationReservationSettings.h"
#include "un_VFTReservations.h"
#include "un_WagePeriod.h"
#include "un_WageReservations.h"

namespace {

// Bound to :RelationalKind in TTaxEmployeeDataReader::Read, so only relations of this kind are
// selected.
constexpr int32_t EmployeeRelationKind = 13;

// Adds every item of Bundle (the caller's, freed here) to Target.
void Unite(TkelNameOrderedSet* Target, TkelNameOrderedSet* Bundle)
{
    // Owned frees the bundle on return and also when an Add throws.
    rtl::Owned<TkelNameOrderedSet> bundle(Bundle);
    for (int32_t i = 0; i < bundle->GetSize(); ++i)
        Target->Add(bundle->GetElement(i));
}

// Adds Item (the caller's) to Target; when Target holds an item of that class
// already (the accruals of both reservation kinds), Item's rows are appended
// to it and Item goes.
void AddOrAppend(TkelNameOrderedSet* Target, TkelClassReaderDataSetItem* Item)
{
    // The same name means an item read by an earlier call. The cast gives null when that item is
    // not a class reader item.
    auto* present = dynamic_cast<TkelClassReaderDataSetItem*>(Target->GetByName(Item->GetName()));
    // Merging only happens into a TMemDataSet; otherwise Item is added as is, just as on the first
    // sight of its name.
    auto* rows = present ? dynamic_cast<db::TMemDataSet*>(present->DataSet()) : nullptr;
    if (!rows) {
        Target->Add(Item);
        return;
    }
    rtl::Owned<TkelClassReaderDataSetItem> item(Item);  // nobody else holds it
    // Copies Item's rows into the present dataset. For example, the kind 2 accrual rows end up in
    // the item that holds the kind 1 accruals. Item is then freed by Owned.
    AppendDataSet(item->DataSet(), rows);
}

}  // namespace

// The nine model classes given to the tax options reader, whose ReadSettings reads the settings
// items.
TTaxSettingsClasses TaxSettingsModelClasses()
{
    return TTaxSettingsClasses{TTaxHourSettings::StaticClass(),
                               TTaxIllnessSettings::StaticClass(),
                               TExperienceYearsSupplement::StaticClass(),
                               TJubilateSupplement::StaticClass(),
                               TEmployeeSupplement::StaticClass(),
                               TTaxIllnessSettingsHourKind::StaticClass(),
                               TTaxVFTSettingsHourKind::StaticClass(),
                               TTaxVFTSettings::StaticClass(),
                               TTaxVFTReservationSettings::StaticClass()};
}

TSqlLines TaxEmployeeSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // Employee and TaxOptions both carry REL_ID, so both relations resolve to objects keyed by the
    // employee's relation id.
    AddColumns(lines, "  ", {{"SerializationId", "rel.REL_ID"},
                             {"SerializationName", "\"TaxEmployee\" || rel.REL_ID"},
                             {"Employee", "rel.REL_ID"},
                             {"TaxOptions", "rel.REL_ID"},
                             {"WageCalculation", "wage.WE_WAGE_CALCULATION"}});
    // The inner join leaves out relations of the kind that have no row in
    // TBL_WERKNEMER_LOONTECHNISCH.
    AddLines(lines, {"from", "  TBL_RELATIONS rel inner join TBL_WERKNEMER_LOONTECHNISCH wage",
                     "    on (rel.REL_KIND_ID = :RelationalKind) ", "    and (rel.REL_ID = wage.WE_REL_ID) "});
    AddEmployeeFilterLines(lines, "where", "rel.REL_ID", EmployeeIds);
    AddLines(lines, {"order by", "  rel.REL_ID"});
    return lines;
}

TSqlLines TaxYearSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"select"};
    // TaxYears carries TY_EMPLOYEE, so each year is attached to its employee's TaxYears relation.
    AddColumns(lines, "  ", {{"TaxYears", "TY_EMPLOYEE"},
                             {"SerializationId", "TY_ID"},
                             {"SerializationName", "\"TaxYear\" || TY_ID"},
                             {"ID", "TY_ID"},
                             {"TaxYear", "TY_YEAR"},
                             {"Employee", "TY_EMPLOYEE"}});
    AddLines(lines, {"from", "  TBL_TAX_YEARS"});
    AddEmployeeFilterLines(lines, "where", "TY_EMPLOYEE", EmployeeIds);
    AddLines(lines, {"order by", "  TY_ID"});
    return lines;
}

TkelClassReaderDataSetItem* TTaxEmployeeDataReader::Read(const std::string& EmployeeIds) const
{
    TReaderRun run(FServed);
    run.AddLines(TaxEmployeeSql(EmployeeIds));
    // The parameter is bound after AddLines, once the SQL naming it is in place.
    run.Query()->ParamByName("RelationalKind")->SetAsInteger(EmployeeRelationKind);
    run.Select();
    return run.Finish();
}

TkelNameOrderedSet* TTaxEmployeeDataReader::ReadCalculationData()
{
    // Owned frees the set if a reader throws; Release hands it to the caller only after all six
    // reads succeed.
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    sets->Add(TWageCalculationDataReader().Read(""));
    sets->Add(TStoredWageCalculationDataReader().Read(""));
    sets->Add(TWagePeriodDataReader().Read(""));
    sets->Add(TAllowanceDistributionDataReader(TAllowanceDistribution::StaticClass()).Read(""));
    sets->Add(TAllowanceTaxabilityKindDataReader(TAllowanceTaxabilityKind::StaticClass()).Read(""));
    sets->Add(TAllowanceDataReader(TAllowance::StaticClass()).Read(""));
    return sets.Release();
}

namespace {

// A period that is not in TBL_WAGE_PERIODS would read as a period without
// any data: the read stops and says which period it was given.
void RequireStoredWagePeriod(TWagePeriod* Period)
{
    // Without a period nothing is checked, and the readers below run with period-less arguments.
    if (!Period)
        return;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("select WP_ID from TBL_WAGE_PERIODS where WP_ID = :ID");
    query->ParamByName("ID")->SetAsInteger(Period->GetID());
    query->Open();
    // No row for the id raises EMissingWagePeriod. For example, id 7 gives "wage period 7 does not
    // exist".
    if (query->IsEmpty())
        throw EMissingWagePeriod("wage period " + std::to_string(Period->GetID()) + " does not exist");
}

}  // namespace

TkelNameOrderedSet* TTaxEmployeeDataReader::ReadEmployeeData(TWagePeriod* Period, const std::string& EmployeeIds,
                                                            bool EvaluatedPeriodOnly, bool RecalculatePeriod)
{
    const TIdListScope idLists;  // long id lists live until the read is done
    // The readers run one select after the other for the same employees; a
    // select that comes again stays prepared until the read is done.
    const TAlgStatementCache prepared(DefaultDatabaseName);
    const std::string& ids = EmployeeIds;
    // The check runs before the first reader, so a missing period stops the read before any
    // employee data is selected.
    RequireStoredWagePeriod(Period);
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    auto add = [&sets](TkelClassReaderDataSetItem* Item) { sets->Add(Item); };

    add(TEmployeeDataReader().Read(ids));
    Unite(sets.Get(), TEmployeeDataReader::ReadCodeTables(ids));
    // The relation data is read as of the period's lower bound, or with null when there is no
    // period.
    Unite(sets.Get(), TEmployeeDataReader::ReadRelationData(ids, Period ? Period->GetLowerBound() : nullptr));
    // The employees' illness cases with their courses (TEmployee.Illness), and
    // the hour kinds that correction hours and the settings' hour-kind entries
    // refer to.
    add(TIllnessCaseDataReader(TIllnessItem::StaticClass()).Read(ids));
    add(TIllnessCourseDataReader(TIllnessCourseItem::StaticClass()).Read(ids));
    add(THourKindDataReader(THourKind::StaticClass()).Read(""));

    // One reader gives both the options item and a bundle of their settings, which is united into
    // the set.
    const TTaxOptionsDataReader options(TTaxOptions::StaticClass(), TaxSettingsModelClasses());
    add(options.Read(ids));
    Unite(sets.Get(), options.ReadSettings(ids));

    // These readers receive Period as given, which may be null.
    add(TEmployeeAllowanceDataReader(TEmployeeAllowance::StaticClass()).Read(Period, ids));
    add(TVacationFreeTimeSettlementDataReader(TVacationFreeTimeSettlement::StaticClass()).Read(Period, ids));
    add(THolidayAllowanceSettlementDataReader(THolidayAllowanceSettlement::StaticClass()).Read(Period, ids));
    add(TEndYearsPaymentSettlementDataReader(TEndYearsPaymentSettlement::StaticClass()).Read(Period, ids));
    add(TEmployeeContractDataReader(TEmployeeContract::StaticClass()).Read(Period, ids));
    // For any other employer country the set holds no item of the French option class.
    if (IsEmployerCountry("FR"))
        add(TEmployeeOptionFranceDataReader(TEmployeeOptionFrance::StaticClass()).Read(Period, ids));
    add(TEmployeePeriodExtraDataDataReader(TEmployeePeriodExtraData::StaticClass()).Read(Period, ids));
    add(TEmployeeIllnessDataDataReader(TEmployeeIllnessData::StaticClass()).Read(Period, ids));
    add(TEmployeeLoanDataReader(TEmployeeLoan::StaticClass()).Read(Period, ids));
    add(TEmployeeAdvanceDataReader(TEmployeeAdvance::StaticClass()).Read(Period, ids));
    add(TEmployeeHourWagesDataReader(TEmployeeHourWages::StaticClass()).Read(Period, ids));
    add(TEmployeeTaxCarDataReader(TEmployeeTaxCar::StaticClass()).Read(Period, ids));
    add(TEmployeeWagedAllowancesDataReader(TEmployeeWagedAllowances::StaticClass()).Read(Period, ids));
    add(TEmployeeNettoComponentsDataReader(TEmployeeNettoComponents::StaticClass()).Read(Period, ids));
    add(TCorrectionAllowanceDataReader(TCorrectionAllowance::StaticClass()).Read(Period, ids));
    add(TCorrectionHourItemDataReader(TCorrectionHourItem::StaticClass()).Read(Period, ids));

    add(TTaxYearDataReader().Read(ids));
    add(TLeaveItemDataReader(TLeaveItem::StaticClass()).Read(Period, ids));

    // EvaluatedPeriodOnly wins over RecalculatePeriod. For example, (true, true) gives 2, (false,
    // true) gives 3 and (false, false) gives 1.
    const int32_t kind = EvaluatedPeriodOnly ? 2 : RecalculatePeriod ? 3 : 1;
    // Without a period the id is -1, and ReadTaxPeriods then ignores kind and EvaluatedPeriodOnly.
    Unite(sets.Get(), TTaxYearDataReader::ReadTaxPeriods(ids, Period ? Period->GetID() : -1, kind,
                                                         EvaluatedPeriodOnly));

    // One reader serves both reservation classes, chosen by the kind passed to ReadByKind.
    const TVFTReservationsDataReader reservations(TVFTReservation::StaticClass(), TSYEReservation::StaticClass());
    const TVFTReservationAccrueDataReader accruals(TReservationAccrue::StaticClass());
    // Kinds 1 and 2 are read in turn. An item whose name is already in the set, such as the
    // accruals of the second kind, has its rows appended to the present item.
    for (int32_t reservationKind : {1, 2}) {
        AddOrAppend(sets.Get(), reservations.ReadByKind(ids, reservationKind));
        AddOrAppend(sets.Get(), accruals.ReadByKind(ids, reservationKind));
    }
    return sets.Release();
}

TkelClassReaderDataSetItem* TTaxYearDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    // The select is built from TaxYearSql and read into TTaxYear items.
    return ReadSingleSelect(TTaxYear::StaticClass(), TaxYearSql(EmployeeIds), nullptr);
}

TkelNameOrderedSet* TTaxYearDataReader::ReadTaxPeriods(const std::string& EmployeeIds, int32_t PeriodId, int32_t Kind,
                                                       bool EvaluatedOnly)
{
    const TIdListScope idLists;  // long id lists live until the read is done
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    // All of the employees' periods, read with their predecessor and not restricted to evaluated
    // ones. Kind and EvaluatedOnly play no part here.
    if (PeriodId == -1)
        sets->Add(TTaxPeriodDataReader::ReadPeriods(EmployeeIds, -1, TTaxPeriodKind::WithPredecessor, false));
    else
        sets->Add(TTaxPeriodDataReader::ReadPeriods(EmployeeIds, PeriodId, static_cast<TTaxPeriodKind>(Kind),
                                                    EvaluatedOnly));
    return sets.Release();
}
