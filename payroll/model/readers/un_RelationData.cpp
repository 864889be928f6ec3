/*
 * Reads relation data into reader datasets: category tables, relation kinds, banks, income tax
 * templates, income taxes, bank accounts, addresses and personal data. Each Read builds its select
 * on a TReaderRun: AddSelectList writes the columns, AddFromWhereOrder or AddWhereInList add the
 * tables, the optional id filter and the ordering, and Finish runs the select and returns the
 * run's result. An empty Ids adds no id filter, so all rows are read. Income taxes are also
 * filtered after the select by organisation units. Accounts are read with a two-part union when
 * the employer's country code, cached under a mutex, is FR.
 */
#include "un_RelationData.h"

#include "AlgDatabase.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvSession.h"
#include "MemDataSet.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "un_Account.h"
#include "un_Address.h"
#include "un_EmployeeCategories.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxTemplate.h"
#include "un_PersonalData.h"
#include "un_RelationCategories.h"
#include "un_RelationKind.h"

#include <mutex>

// An entry with an empty Alias is added exactly as given, so it must carry its own "as" and comma.
// Every other entry becomes "  expression as alias", followed by a comma unless it is last. For
// example, {"ID","BN_ID"},{"Description","X"} gives "  BN_ID as ID," and "  X as Description".
void AddSelectList(TReaderRun& Run, const std::vector<TSelectColumn>& Columns)
{
    Run.Add("select");
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TSelectColumn& column = Columns[i];
        if (column.Alias.empty())
            Run.Add(column.Expression);
        else
            Run.Add("  " + column.Expression + " as " + column.Alias + (i + 1 < Columns.size() ? "," : ""));
    }
}

namespace {

std::string Quoted(const char* Text)
{
    return std::string("\"") + Text + "\"";
}

// The key columns every relational reader starts with.
std::vector<TSelectColumn> KeyColumns(const char* Prefix, const std::string& Key, const std::string& NameKey)
{
    // For the prefix RelationKind and the name key DS_VALUE, the name column is "RelationKind" ||
    // DS_VALUE.
    return {{"SerializationId", Key}, {"SerializationName", Quoted(Prefix) + " || " + NameKey}};
}

// "from", the table lines, the filter (with ids: Filter with the ids; without:
// AllRows, when given), "order by" and the order line.
void AddFromWhereOrder(TReaderRun& Run, std::initializer_list<const char*> From, const char* Filter,
                       std::initializer_list<const char*> AllRows, const char* Order, const std::string& Ids)
{
    // Filter is used only when Ids is non-empty, which is why TIncomeTaxDataReader can pass
    // nullptr together with empty ids. Without ids, the AllRows lines are added instead, and these
    // may be none.
    Run.Add("from");
    for (const char* line : From)
        Run.Add(line);
    if (!Ids.empty())
        Run.AddIdFilter(Filter, Ids);
    else
        for (const char* line : AllRows)
            Run.Add(line);
    Run.Add("order by");
    Run.Add(Order);
}

// The one-line employee filter "where " + the in-list condition, with ids.
void AddWhereInList(TReaderRun& Run, const std::string& Column, const std::string& Ids)
{
    // Without ids no where clause is added, so the select reads all rows.
    if (!Ids.empty())
        Run.Add("where " + IdListCondition(Column, Ids));
}

TkelClassReaderDataSetItem* Finish(TReaderRun& Run)
{
    // The select must run before Finish so that the result holds the rows.
    Run.Select();
    return Run.Finish();
}

// The category is the literal "Civil" and the name is an empty string literal. The key is used
// both as a number and in the name.
const TCategoryTable CivilStates{"CivilStatus", "BS_KODE_BURGELIJKE_STAAT", "BS_KODE_BURGELIJKE_STAAT",
                                 "\"Civil\"", "\"\"", "BS_OMSCHRIJVING", nullptr, nullptr,
                                 "  TBL_ALGEMEEN_KODE_BURGELIJKE", "where (BS_KODE_BURGELIJKE_STAAT in (%s))",
                                 nullptr, nullptr, "  BS_KODE_BURGELIJKE_STAAT"};
// The ids and the category id use the code cast to an integer, while the name and the order use
// the raw FO_KODE_FUNCTIE. One extra column, FunctionNiveau, is added.
const TCategoryTable Functions{"Function", "cast(FO_KODE_FUNCTIE as INTEGER)", "FO_KODE_FUNCTIE", "\"FUNC\"",
                               "\"\"", "FO_OMSCHRIJVING", "FunctionNiveau", "FO_KODEFUNKTIENIVO",
                               "  TBL_CAO_FUNKTIE_OMSCHRIJVINGEN", "where (FO_KODE_FUNCTIE in (%s))", nullptr,
                               nullptr, "  FO_KODE_FUNCTIE"};
// Unlike the other tables, Name comes from a real column, TITEL_ID.
const TCategoryTable Titles{"Title", "AKT_ID", "AKT_ID", "\"TITLE\"", "TITEL_ID", "OMSCHRIJVING", nullptr, nullptr,
                            "  TBL_ALGEMEEN_KODE_TITEL", "where (AKT_ID in (%s))", nullptr, nullptr, "  AKT_ID"};
// Insurances and services read the same address table. Without ids, insurances are the numbers
// from 1000 up; with ids, only the in-list filter applies.
const TCategoryTable HealthInsurances{"HealthInsurance", "AD_NUMMER", "AD_NUMMER", "\"HI\"", "\"\"", "AD_NAAM",
                                      nullptr, nullptr, "  TBL_ALG_ADRES", "where (AD_NUMMER in (%s))",
                                      "  (AD_NUMMER >= 1000)", "where", "  AD_NUMMER"};
// Services are the addresses numbered below 1000, again only when no ids are given.
const TCategoryTable HealthServices{"HealthService", "AD_NUMMER", "AD_NUMMER", "\"HS\"", "\"\"", "AD_NAAM",
                                    nullptr, nullptr, "  TBL_ALG_ADRES", "WHERE (AD_NUMMER in (%s))",
                                    "  (AD_NUMMER < 1000)", "WHERE", "  AD_NUMMER"};
const TCategoryTable LabourRelations{"LabourRelation", "AA_ID", "AA_ID", "\"LabRel\"", "\"\"", "AA_OMSCHRIJVING",
                                     nullptr, nullptr, "  TBL_ALGEMEEN_ARBEIDSVERHOUDING", "where (AA_ID in (%s))",
                                     nullptr, nullptr, "  AA_ID"};
const TCategoryTable WageGroups{"WageGroup", "LC_KODE_LOONGROEP", "LC_KODE_LOONGROEP", "\"WG\"", "\"\"",
                                "LC_OMSCHRIJVING", nullptr, nullptr, "  TBL_CAO_LOONGROEPEN",
                                "where (LC_KODE_LOONGROEP in (%s))", nullptr, nullptr, "  LC_KODE_LOONGROEP"};
// The name is nullptr, so ReadCategoryTable selects no Name column for wage kinds.
const TCategoryTable WageKinds{"WageKind", "SL_KODE_SOORT_LONER", "SL_KODE_SOORT_LONER", "\"WK\"", nullptr,
                               "SL_OMSCHRIJVING", nullptr, nullptr, "  TBL_WERKNEMER_SOORT_LONER",
                               "where (SL_KODE_SOORT_LONER in (%s))", nullptr, nullptr, "  SL_KODE_SOORT_LONER"};

}  // namespace

// Key is selected three times: as SerializationId, as ID and as CategoryID. Name and the extra
// column are added only when the table gives them.
TkelClassReaderDataSetItem* ReadCategoryTable(const TCategoryTable& Table, const rtl::ClassInfo& ItemClass,
                                              const std::string& Ids)
{
    TReaderRun run(ItemClass);
    std::vector<TSelectColumn> columns = KeyColumns(Table.Prefix, Table.Key, Table.KeyColumn);
    columns.push_back({"ID", Table.Key});
    columns.push_back({"Category", Table.Category});
    columns.push_back({"CategoryID", Table.Key});
    if (Table.Name)
        columns.push_back({"Name", Table.Name});
    columns.push_back({"Description", Table.Description});
    if (Table.ExtraAlias)
        columns.push_back({Table.ExtraAlias, Table.ExtraExpression});
    AddSelectList(run, columns);
    // Tables with an all-rows condition get the where word and that condition when no ids are
    // given.
    if (Table.AllRowsWhere)
        AddFromWhereOrder(run, {Table.Table}, Table.Filter, {Table.WhereWord, Table.AllRowsWhere},
                          Table.OrderColumn, Ids);
    else
        AddFromWhereOrder(run, {Table.Table}, Table.Filter, {}, Table.OrderColumn, Ids);
    return Finish(run);
}

TkelClassReaderDataSetItem* TCivilStatusDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(CivilStates, TCivilStatus::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* TFunctionDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(Functions, TFunction::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* TTitleDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(Titles, TTitle::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* THealthInsuranceDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(HealthInsurances, THealthInsurance::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* THealthServiceDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(HealthServices, THealthService::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* TLabourRelationDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(LabourRelations, TLabourRelation::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* TWageGroupDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(WageGroups, TWageGroup::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* TWageKindDataReader::Read(const std::string& Ids) const
{
    return ReadCategoryTable(WageKinds, TWageKind::StaticClass(), Ids);
}

TkelClassReaderDataSetItem* TRelationKindDataReader::Read(const std::string& Ids) const
{
    TReaderRun run(TRelationKind::StaticClass());
    // The serialization key and the category id cast DS_VALUE to an integer, while ID is the
    // description row's own DS_ID.
    std::vector<TSelectColumn> columns = KeyColumns("RelationKind", "cast(DS_VALUE as INTEGER)", "DS_VALUE");
    columns.insert(columns.end(), {{"ID", "DS_ID"},
                                   {"Category", "DS_GROUP"},
                                   {"CategoryID", "cast(DS_VALUE as INTEGER)"},
                                   {"Name", "\"\""},
                                   {"Description", "DS_DESCRIPTION"},
                                   {"RelationType", "DS_PROJ_ID"}});
    AddSelectList(run, columns);
    run.Add("from");
    run.Add("  TBL_DESCRIPTIONS");
    run.Add("where");
    run.Add("  (DS_GROUP = \"RS\")");
    // The filter starts with "and" because the where clause already limits the rows to group RS.
    run.AddIdFilter("and (DS_VALUE in (%s))", Ids);
    run.Add("order by");
    run.Add("  DS_ID");
    return Finish(run);
}

TkelClassReaderDataSetItem* TBankDataReader::Read(const std::string& Ids) const
{
    TReaderRun run(TBank::StaticClass());
    // The two raw entries carry their own aliases and commas. The last raw entry has no comma
    // because nothing follows it.
    AddSelectList(run, {{"SerializationId", "BK_KODE_BANK"},
                        {"", "  \"Bank\" || BK_KODE_BANK  as SerializationName,"},
                        {"ID", "BK_KODE_BANK"},
                        {"", "  BK_BANKNAAM as Description "}});
    AddFromWhereOrder(run, {"  TBL_ALGEMEEN_KODE_BANK"}, "where (BK_KODE_BANK in (%s))", {}, "  BK_KODE_BANK",
                      Ids);
    return Finish(run);
}

TkelClassReaderDataSetItem* TIncomeTaxTemplateDataReader::Read(const std::string& Ids) const
{
    TReaderRun run(TIncomeTaxTemplate::StaticClass());
    std::vector<TSelectColumn> columns = KeyColumns("IncomeTaxTemplate", "BPT_ID", "BPT_ID");
    columns.insert(columns.end(), {{"ID", "BPT_ID"}, {"Description", "BPT_OMSCHRIJVING"}});
    AddSelectList(run, columns);
    AddFromWhereOrder(run, {"  TBL_BEREKENING_PREMIES_TEMPLATE"}, "WHERE (BPT_ID IN (%s))", {}, "  BPT_ID", Ids);
    return Finish(run);
}

// ---------------------------------------------------------------- income taxes

namespace {

// The value is read from the first field of the first row, so the SQL must be a single count.
int32_t CountOf(const std::string& SQL)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(SQL);
    query->Open();
    int32_t count = query->Fields()->Fields(0)->AsInteger();
    query->Close();
    return count;
}

// Whether the tax of TaxId applies to one of the employees: it has no
// organisation units, or a row filter ties one of the employees (relation
// kind 13) to one of its units.
bool TaxAppliesTo(int32_t TaxId, const std::string& EmployeeIds)
{
    std::string tax = rtl::IntToStr(TaxId);
    // A tax tied to no organisation unit applies to everybody and is kept without the second
    // query.
    if (CountOf("select count(*) from TBL_INCOME_TAX_ORGUNIT \n where ITO_TAX_ID = " + tax) == 0)
        return true;
    // The second count looks for row filters of rf_rd_id 13 for the given employees whose unit
    // carries this tax. A count of 1 or more keeps the tax.
    return CountOf("select count(*) from tbl_rowfilter \n inner join tbl_orgunit_units on (rf_ou_id = ou_id)\n"
                   " inner join  TBL_INCOME_TAX_ORGUNIT on (ITO_ORGUNIT_ID = ou_id)\n where (" +
                   IdListCondition("rf_row_id", EmployeeIds) +
                   ") and (rf_rd_id = 13)\n and (ITO_TAX_ID = " + tax + ")") > 0;
}

// Drops the taxes that apply to none of the employees.
void FilterByOrganisationUnits(db::TMemDataSet* Taxes, const std::string& EmployeeIds)
{
    db::TField* id = Taxes->FieldByName("ID");
    Taxes->First();
    // The cursor advances only when a tax is kept, because after Delete it already stands on the
    // following row.
    while (!Taxes->Eof()) {
        if (TaxAppliesTo(id->AsInteger(), EmployeeIds))
            Taxes->Next();
        else
            Taxes->Delete();
    }
    // The cursor is put back on the first tax that remains.
    Taxes->First();
}

bool UsesOrganisationUnits()
{
    TKVSession* session = CurrentSession();
    // With no current session, organisation units count as unused and nothing is filtered.
    return session && session->UseOrganizationUnits();
}

}  // namespace

TkelClassReaderDataSetItem* TIncomeTaxDataReader::Read(const std::string& Ids) const
{
    TReaderRun run(TIncomeTax::StaticClass());
    // The owner key IncomeTaxes is the template id, and ID is the tax id from the template row.
    AddSelectList(run, {{"IncomeTaxes", "Template.ITT_BPT_ID"},
                        {"SerializationId", "Template.ITT_ID"},
                        {"SerializationName", "\"IncomeTax\" || Template.ITT_ID"},
                        {"ID", "Template.ITT_IT_ID"},
                        {"Template", "Template.ITT_BPT_ID"},
                        {"Name", "Income.IT_NAME"},
                        {"Description", "Income.IT_DESCRIPTION"},
                        {"Attributes", "Income.IT_ATTRIBUTES"}});
    // The select has no id filter; the Ids given here are employee ids, used only in the filtering
    // below.
    AddFromWhereOrder(run,
                      {"  TBL_INCOME_TAXES Income inner join TBL_INCOME_TAXES_TEMPLATE Template",
                       "  on Income.IT_ID = Template.ITT_IT_Id"},
                      nullptr, {}, "  Template.ITT_ID, Income.IT_ID", "");
    run.Select();
    // Taxes are dropped only when employee ids are given and the session uses organisation units.
    // Otherwise every template's taxes are returned.
    if (!Ids.empty() && UsesOrganisationUnits())
        FilterByOrganisationUnits(run.DataSet(), Ids);
    return run.Finish();
}

// ---------------------------------------------------------------- accounts

namespace {

// The mutex guards employerCountry, which the static Get and Forget methods share.
std::mutex countryMutex;
std::string employerCountry;

// The columns of an account; Bank and the IsDefault line vary.
std::vector<TSelectColumn> AccountColumns(const char* Bank)
{
    return {{"SerializationId", "BN_ID"},
            {"SerializationName", "\"Account\" || BN_ID"},
            {"ID", "BN_ID"},
            {"", "  BN_REL_ID as BankingAccounts, "},
            {"Description", "BN_DESCRIPTION"},
            {"Number", "BN_NUMBER"},
            {"Guichet", "BN_CODE2"},
            {"CodeBanc", "BN_CODE1"},
            {"CodeRIB", "BN_CODE3"},
            {"AccountType", "BN_KIND_ID"},
            {"Bank", Bank},
            {"Ascription", "BN_TENAAMSTELLINGOMSCHR"},
            {"Place", "BN_PLAATSBEGUNSTIGDE"},
            {"IsDefault", "BN_STANDAARD"}};
}

// The first period not yet calculated; 0 when every period is.
int32_t FirstOpenPeriod(TReaderRun& Run)
{
    Run.Add("select MIN(PI_PERIODENUMMER) from ");
    Run.Add("TBL_BEREKENING_PERIODE_INDELING where ");
    Run.Add("PI_BEREKEND = \"F\" ");
    TUniKvQuery* query = Run.Query();
    query->Open();
    int32_t period = query->FieldByName("MIN")->AsInteger();
    query->Close();
    query->SQL()->Clear();
    return period;
}

// One of the two French selects: "where ", the employees with "and", the
// default accounts of kind 1, and Conditions.
void AddFrenchSelect(TReaderRun& Run, const char* Bank, const char* LeavingJoin, const std::string& Ids,
                     std::initializer_list<const char*> Conditions)
{
    std::vector<TSelectColumn> columns = AccountColumns(Bank);
    columns.back() = {"", "  BN_STANDAARD as IsDefault,"};
    columns.push_back({"Period", "d.periode"});
    AddSelectList(Run, columns);
    Run.Add("from");
    Run.Add("  TBL_BANKNUMMERS b");
    Run.Add(LeavingJoin);
    Run.Add("left join tbl_werknemer_loontechnisch wl on wl.we_rel_id = b.bn_rel_id");
    Run.Add("where ");
    if (!Ids.empty()) {
        Run.Add(IdListCondition("bn_rel_id", Ids));
        Run.Add("and");
    }
    Run.Add("bn_kind_id = 1 and bn_standaard=\"T\"");
    for (const char* line : Conditions)
        Run.Add(line);
}

}  // namespace

std::string TAccountDataReader::GetEmployerCountryCode()
{
    std::lock_guard<std::mutex> lock(countryMutex);
    // Only a non-empty code is cached. A missing row or an empty code sends the query again on the
    // next call.
    if (!employerCountry.empty())
        return employerCountry;
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("SELECT WG_KODE_LAND FROM TBL_WERKGEVER_NAW");
    query->Open();
    if (!query->Eof())
        employerCountry = query->FieldByName("WG_KODE_LAND")->AsString();
    query->Close();
    return employerCountry;
}

void TAccountDataReader::ForgetEmployerCountryCode()
{
    std::lock_guard<std::mutex> lock(countryMutex);
    // Clearing the cache makes the next GetEmployerCountryCode read the table again.
    employerCountry.clear();
}

TkelClassReaderDataSetItem* TAccountDataReader::Read(const std::string& Ids) const
{
    bool french = GetEmployerCountryCode() == "FR";
    TReaderRun run(TAccount::StaticClass());
    // For any other country, the read is one plain select of all accounts, or of the given
    // employees' accounts.
    if (!french) {
        AddSelectList(run, AccountColumns("BN_BANK_ID"));
        run.Add("from");
        run.Add("  TBL_BANKNUMMERS");
        if (!Ids.empty()) {
            run.Add("where ");
            run.Add(IdListCondition("bn_rel_id", Ids));
        }
        run.Add("order by");
        run.Add("  BN_ID");
        return Finish(run);
    }
    // This must run before the French selects are added, because it uses the run's own query and
    // clears its SQL.
    int32_t period = FirstOpenPeriod(run);
    // The first part reads default accounts of employees who have no leave date and no leaving row
    // in the open period, with the bank taken from BN_BANK_ID.
    AddFrenchSelect(run, "BN_BANK_ID", "left join TBL_LOONRUN_DATUM_UIT_DIENST d on d.REL_ID=b.bn_rel_id", Ids,
                    {"and ", "(wl.we_datum_uit_dienst is null)", "and ",
                     "((d.periode is null) or (d.periode <> :Period))"});
    run.Add("union all");
    // The second part reads default accounts of employees leaving in the open period, with the
    // bank taken from their leaving row's LDU_BANK_ID.
    AddFrenchSelect(run, "LDU_BANK_ID", "inner join TBL_LOONRUN_DATUM_UIT_DIENST d on d.REL_ID=b.bn_rel_id", Ids,
                    {"and ", "(d.periode = :Period)"});
    run.Add("order by");
    // Position 1 is BN_ID and position 15 is the period, so an account's rows with a period come
    // first.
    run.Add("  1, 15 desc");
    // A single bind serves both :Period uses in the union.
    run.BindPeriod(period);
    return Finish(run);
}

// ---------------------------------------------------------------- addresses and personal data

TkelClassReaderDataSetItem* TAddressDataReader::Read(const std::string& Ids) const
{
    TReaderRun run(TAddress::StaticClass());
    // Each row is one address of a relation, linked through TBL_ADRES_CONTACT. The owner key
    // Addresses and ResourceID both hold the relation id.
    AddSelectList(run, {{"Addresses", "rel.REL_ID"},
                        {"SerializationId", "addr.AW_ID"},
                        {"SerializationName", "\"Address\" || addr.AW_ID"},
                        {"ID", "addr.AW_ID"},
                        {"Street", "addr.AW_STREET"},
                        {"HouseNumber", "addr.AW_HOUSENUMBER"},
                        {"HouseNumberSuffix", "addr.AW_HOUSE_NUMBER_SUFFIX"},
                        {"ZipCode", "addr.AW_ZIPCODE"},
                        {"City", "addr.AW_CITY"},
                        {"CityState", "addr.AW_STATE"},
                        {"Country", "addr.AW_COUNTRY"},
                        {"Attention", "addr.AW_TAV"},
                        {"ResourceID", "rel.REL_ID"},
                        {"ResourceKind", "rel.REL_KIND_ID"},
                        {"Kind", "ac.AC_KIND_ID"}});
    for (const char* line : {"from", "  TBL_ADR_CITY addr", "  inner join TBL_ADRES_CONTACT ac",
                             "    on (addr.AW_ID = ac.AC_AW_ID)", "  inner join TBL_RELATIONS rel",
                             "    on (ac.AC_NAME_ID = rel.REL_ID)"})
        run.Add(line);
    AddWhereInList(run, "rel.rel_id", Ids);
    run.Add("order by");
    run.Add("  addr.AW_ID");
    return Finish(run);
}

TkelClassReaderDataSetItem* TPersonalDataDataReader::Read(const std::string& Ids) const
{
    TReaderRun run(TPersonalData::StaticClass());
    // The last two entries are raw, and only the final one lacks a comma. Infix is always null.
    AddSelectList(run, {{"SerializationId", "con.CN_ID"},
                        {"SerializationName", "\"PersonalData\" || con.CN_ID"},
                        {"ID", "con.CN_ID"},
                        {"FirstName", "con.CN_FIRSTNAME"},
                        {"LastName", "con.CN_LASTNAME"},
                        {"Prefix", "emp.PE_VOORVOEGSELS"},
                        {"RelId", "emp.PE_REL_ID"},
                        {"Infix", "null"},
                        {"Initials", "emp.PE_INITIALEN"},
                        {"NamePartner", "emp.PE_NAAM_MAN"},
                        {"Sex", "emp.PE_GESLACHT"},
                        {"Title", "AKT.AKT_ID"},
                        {"CivilStatus", "emp.PE_KODE_BURGELIJKE_STAAT"},
                        {"", "  emp.PE_GEBOORTEDATUM as BirthDate, "},
                        {"", "  emp.PE_KODE_LAND as CountryOfBirth "}});
    // The title join is a left join, so employees without a title are still read, with a null
    // Title.
    for (const char* line : {"from", "  TBL_CONTACTS con", "  inner join TBL_RELATIONS rel",
                             "    on (con.CN_ID = rel.REL_NAME_ID)", "  inner join TBL_WERKNEMER_NAW emp",
                             "    on (rel.REL_ID = emp.PE_REL_ID)", "  left join TBL_ALGEMEEN_KODE_TITEL AKT",
                             "    on (emp.PE_TITEL_ID = AKT.AKT_ID)"})
        run.Add(line);
    AddWhereInList(run, "rel.REL_ID", Ids);
    run.Add("order by");
    run.Add("  con.CN_ID");
    return Finish(run);
}
