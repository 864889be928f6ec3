/*
 * Reads employees, their functions and their income-tax template periods through TReaderRun, each
 * as one select ordered by its key whose rows become a new item. It also bundles several readers'
 * items into a new name-ordered set. The function reader serves both the plain read and the read
 * at a reference date from one select builder, and the reference date also picks the period wage
 * through WagePeriodNumberAt, which runs a query of its own. Each bundle opens an id list scope
 * first, so the readers in it that get the same long employee list share one list in TMP_ID_LISTS
 * until the bundle returns.
 */
#include "un_EmployeeData.h"

#include "AlgDatabase.h"
#include "Fields.h"
#include "Handles.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelSets.h"
#include "un_Employee.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_RelationData.h"

#include <vector>

// One row per employee: the relation id serves as key, ID, Partner and TaxOptions, so the
// serialization ids are the relation ids themselves and are not renumbered. The inner joins drop
// any relation that lacks a contact, a wage-technical row or a miscellaneous row.
TkelClassReaderDataSetItem* TEmployeeDataReader::Read(const std::string& EmployeeIds) const
{
    TReaderRun run(TEmployee::StaticClass());
    AddSelectList(run, {{"SerializationId", "rel.REL_ID"},
                        {"SerializationName", "\"Employee\" || rel.REL_ID"},
                        {"ID", "rel.REL_ID"},
                        {"Reference", "con.CN_SEARCHNAME"},
                        {"ReferenceNumber", "con.CN_MORE_ID"},
                        {"Kind", "rel.REL_KIND_ID"},
                        {"PersonalData", "rel.REL_NAME_ID"},
                        {"Partner", "rel.REL_ID"},
                        {"InBranch", "emp_wage.WE_BRANCHE_DATUM"},
                        {"InService", "emp_wage.WE_DATUM_IN_DIENST"},
                        {"Seniority", "emp_wage.WE_DATE_SENIORITY"},
                        {"OutOfService", "emp_wage.WE_DATUM_UIT_DIENST"},
                        {"LastWorkedDate", "emp_wage.WE_LAST_WORKED_DATE"},
                        {"LabourRelation", "emp_wage.WE_KODE_ARBEIDSVERHOUDING"},
                        {"HealthService", "emp_wage.WE_KODE_ARBODIENST"},
                        {"HealthInsurance", "emp_wage.WE_KODE_ZIEKTEVERZEKERING"},
                        {"WageKind", "emp_wage.WE_KODE_SOORT_LONER"},
                        {"", "  emp_div.WE_FISCAALNUMMER as SocialSecurityNumber, "},
                        {"TaxOptions", "rel.REL_ID"}});
    for (const char* line : {"from", "  TBL_RELATIONS rel", "  inner join TBL_CONTACTS con",
                             "    on (rel.REL_NAME_ID = con.CN_ID)", "  inner join TBL_WERKNEMER_LOONTECHNISCH emp_wage",
                             "    on (rel.REL_ID = emp_wage.WE_REL_ID)", "  inner join TBL_WERKNEMER_DIVERSEN emp_div",
                             "    on (rel.REL_ID = emp_div.WE_REL_ID)"})
        run.Add(line);
    // An empty list adds no where clause and reads every employee. A list longer than
    // IdListLiteralLimit() becomes a TMP_ID_LISTS subselect, because the run holds a live scope.
    run.AddEmployeeFilter("where", "rel.REL_ID", EmployeeIds);
    run.Add("order by");
    run.Add("  rel.REL_ID");
    // The only select of the run, so its columns make the dataset's fields.
    run.Select();
    return run.Finish();
}

namespace {

// The select of employee functions; Reference is the line of the reference
// date (nil: the plain reader's select, without one).
TkelClassReaderDataSetItem* ReadFunctions(const std::string& EmployeeIds, const char* PeriodWage,
                                          const std::string* Reference)
{
    // PeriodWage is SQL text placed as the PeriodWage column, such as "LC_TARIEF" or
    // "LC_TARIEF/4". UsePeriodWage is always "F" and EndDate always null, while
    // ActivePeriodLowerBound and StartDate both take the function's start date.
    TReaderRun run(TEmployeeFunction::StaticClass());
    std::vector<TSelectColumn> columns{{"SerializationId", "FC_ID"},
                                       {"SerializationName", "\"EmployeeFunction\" || FC_ID"},
                                       {"Functions", "FC_REL_ID"},
                                       {"ID", "FC_ID"},
                                       {"ExpYears", "FC_FUNCJARENBIJSTART"},
                                       {"IsDefault", "FC_STANDAARDFUNCTIE"},
                                       {"HourlyWage", "FL_LOON"},
                                       {"UsePeriodWage", "\"F\""},
                                       {"PeriodWage", PeriodWage},
                                       {"Description", "FC_DESCRIPTION"},
                                       {"Person", "FC_REL_ID"},
                                       {"FunctionItem", "FC_FUNCTIEKODE"},
                                       {"ActivePeriodLowerBound", "FC_STARTDATUM"},
                                       {"StartDate", "FC_STARTDATUM"},
                                       {"EndDate", "cast(NULL as TIMESTAMP)"},
                                       {"WageGroup", "FL_LOONGROEPKODE"},
                                       {"Niveau", "FC_Niveau"},
                                       {"Qualification", "FC_Qualification"}};
    // With a reference line, Qualification is replaced by a written-out line that ends in a comma,
    // so that the reference-date line can follow it as the last select column.
    if (Reference) {
        columns.back() = {"", "  FC_Qualification as Qualification,"};
        columns.push_back({"", *Reference});
    }
    AddSelectList(run, columns);
    run.Add("from");
    run.Add("  TBL_WERKNEMER_FUNCTIES");
    // The plain read writes short lists through AddIdFilter, which checks each id, and long ones
    // through IdListCondition. The read at a date leaves both cases to AddEmployeeFilter. An empty
    // list reads every function in both.
    if (!Reference) {
        if (!EmployeeIds.empty()) {
            run.Add("where");
            if (IsLongIdList(EmployeeIds))
                run.Add("  " + IdListCondition("FC_REL_ID", EmployeeIds));
            else
                run.AddIdFilter("  (FC_REL_ID in (%s))", EmployeeIds);
        }
    } else {
        run.AddEmployeeFilter("where", "FC_REL_ID", EmployeeIds);
    }
    run.Add("order by");
    run.Add("  FC_ID");
    run.Select();
    return run.Finish();
}

}  // namespace

TkelClassReaderDataSetItem* TEmployeeFunctionDataReader::Read(const std::string& EmployeeIds) const
{
    // With no reference line, ReferenceDate is not selected at all and the period wage is the full
    // tariff.
    return ReadFunctions(EmployeeIds, "LC_TARIEF", nullptr);
}

TkelClassReaderDataSetItem* TEmployeeFunctionDataReader::ReadAtDate(const std::string& EmployeeIds,
                                                                    TkelDate* ReferenceDate) const
{
    // Only a date inside wage period 14 quarters the wage. A date in period 3 gives LC_TARIEF, and
    // so does a date in no period (number 0). A null date skips the lookup.
    const char* periodWage = ReferenceDate && WagePeriodNumberAt(ReferenceDate) == 14 ? "LC_TARIEF/4" : "LC_TARIEF";
    // A given date becomes one literal cast to DATE, the same for every row; without a date, each
    // function's start date is its reference date.
    std::string reference = ReferenceDate
                                ? "Cast(" + QuotedSQLDate(ReferenceDate->AsDateTime()) + " as DATE) as ReferenceDate"
                                : std::string("  FC_STARTDATUM as ReferenceDate");
    return ReadFunctions(EmployeeIds, periodWage, &reference);
}

TkelClassReaderDataSetItem* TEmployeeIncomeTaxTemplateDataReader::Read(const std::string& EmployeeIds) const
{
    // One row per template period, keyed by WPT_ID and owned by the employee through TaxTemplates.
    TReaderRun run(TEmployeeIncomeTaxTemplate::StaticClass());
    AddSelectList(run, {{"TaxTemplates", "WPT_REL_ID"},
                        {"SerializationId", "WPT_ID"},
                        {"SerializationName", "\"EmployeeIncomeTaxTemplate\" || WPT_ID"},
                        {"ID", "WPT_ID"},
                        {"IncomeTaxTemplate", "WPT_BPT_ID"},
                        {"ActivePeriodLowerBound", "WPT_DATUM_START_TEMPLATE"},
                        {"ActivePeriodUpperBound", "WPT_DATUM_EINDE_TEMPLATE"}});
    run.Add("from");
    run.Add("  TBL_WERKNEMER_PREMIE_TEMPLATE");
    run.AddEmployeeFilter("where", "WPT_REL_ID", EmployeeIds);
    run.Add("order by");
    run.Add("  WPT_ID");
    run.Select();
    return run.Finish();
}

int32_t WagePeriodNumberAt(TkelDate* Date)
{
    // A query of its own on the default database, made and freed on each call; the Owned holder
    // frees it also when Open throws.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("select WP_NR from tbl_wage_periods");
    query->SQL()->Add("where :ReferenceDate between WP_LOWER_BOUND and WP_UPPER_BOUND");
    // Only the calendar day of Date is bound, through EncodeDate of its year, month and day.
    query->ParamByName("ReferenceDate")
        ->SetAsDateTime(rtl::EncodeDate(Date->GetYear(), Date->GetMonth(), Date->GetDay()));
    query->Open();
    // When no period contains the date the answer is 0; when several do, the first row returned
    // decides.
    int32_t number = query->Eof() ? 0 : query->FieldByName("WP_NR")->AsInteger();
    query->Close();
    return number;
}

// ---------------------------------------------------------------- bundles

namespace {

// Set takes Item; an item it refuses (an equal one is there) is freed.
void AddItem(TkelNameOrderedSet* Set, TkelClassReaderDataSetItem* Item)
{
    // The holder frees Item unless the set takes it, so an item the set refuses as a duplicate is
    // freed here.
    rtl::Owned<TkelClassReaderDataSetItem> hold(Item);
    if (Set->Add(Item))
        hold.Release();
}

}  // namespace

TkelNameOrderedSet* TEmployeeDataReader::ReadCodeTables(const std::string& EmployeeIds)
{
    // Only the income-tax reader gets the employee list; every other reader gets an empty list and
    // so reads all rows.
    const TIdListScope idLists;  // long id lists live until the read is done
    rtl::Owned<TkelNameOrderedSet> set(rtl::New<TkelNameOrderedSet>());
    const TBankDataReader banks;
    const TCivilStatusDataReader civilStates;
    const TRelationKindDataReader relationKinds;
    const TTitleDataReader titles;
    const TLabourRelationDataReader labourRelations;
    const THealthServiceDataReader healthServices;
    const THealthInsuranceDataReader healthInsurances;
    const TFunctionDataReader functions;
    const TWageGroupDataReader wageGroups;
    const TWageKindDataReader wageKinds;
    for (const TRelationalDataReader* reader :
         std::initializer_list<const TRelationalDataReader*>{&banks, &civilStates, &relationKinds, &titles,
                                                             &labourRelations, &healthServices, &healthInsurances,
                                                             &functions, &wageGroups, &wageKinds})
        AddItem(set.Get(), reader->Read(""));
    AddItem(set.Get(), TIncomeTaxDataReader().Read(EmployeeIds));
    AddItem(set.Get(), TIncomeTaxTemplateDataReader().Read(""));
    // Until Release, the Owned holder frees the set if any reader throws.
    return set.Release();
}

TkelNameOrderedSet* TEmployeeDataReader::ReadRelationData(const std::string& EmployeeIds, TkelDate* ReferenceDate)
{
    // All five readers filter by the same EmployeeIds, so a long list is written into TMP_ID_LISTS
    // once and reused by the nested scopes of their runs.
    const TIdListScope idLists;  // long id lists live until the read is done
    rtl::Owned<TkelNameOrderedSet> set(rtl::New<TkelNameOrderedSet>());
    AddItem(set.Get(), TAccountDataReader().Read(EmployeeIds));
    AddItem(set.Get(), TAddressDataReader().Read(EmployeeIds));
    AddItem(set.Get(), TPersonalDataDataReader().Read(EmployeeIds));
    // ReferenceDate may be null; then each function's start date is its reference date.
    AddItem(set.Get(), TEmployeeFunctionDataReader().ReadAtDate(EmployeeIds, ReferenceDate));
    AddItem(set.Get(), TEmployeeIncomeTaxTemplateDataReader().Read(EmployeeIds));
    return set.Release();
}
