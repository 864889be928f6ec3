/*
 * Builds the general code-table module: one table and one data source per AlgemeenTables entry, a
 * few fixed queries and two memory tables. Its events give new rows keys and defaults, fill
 * calculated text fields, and refuse posts or deletes that would leave codes unreferenced. Delete
 * checks count a code's uses through the shared FQryCheckSQL or ask AlgKeyValueUnused, and stop
 * with RefuseOperation or db::DatabaseError. Every table must exist before BindEvents runs, since
 * it finds them by component name. The address source forwards its record changes to
 * OnAddressChange.
 */
#include "DMAlgemeen.h"

#include "AdminDataSets.h"
#include "AlgCol.h"
#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "KvMessages.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <utility>

RTL_IMPLEMENT_CLASS(TDM_Algemeen, TDataModule)

namespace {

// Component name and table of the module's tables, in creation order.
constexpr std::pair<const char*, const char*> AlgemeenTables[] = {
    {"Tbl_geslacht", "Tbl_Algemeen_Geslacht"},
    {"Tbl_FunctieNiveau", "Tbl_Algemeen_Funktie_NIVO"},
    {"Tbl_BurgStaat", "Tbl_Algemeen_Kode_Burgelijke"},
    {"TBl_kodeZiekenfonds", "Tbl_Algemeen_Kode_Ziekenfonds"},
    {"Tbl_KodeBank", "TBL_ALGEMEEN_KODE_BANK"},
    {"Tbl_KodeAanhef", "Tbl_Algemeen_Kode_Aanhef"},
    {"Tbl_Soortloonstrook", "Tbl_Algemeen_Soort_Loonstrook"},
    {"Tbl_Kodeland", "Tbl_Algemeen_Kode_Land"},
    {"Tbl_Bl_kodetariefgroep", "Tbl_Belasting_Tariefgroepen"},
    {"Tbl_Algemeen_Kode_Registratie", "Tbl_Algemeen_Kode_Registratie"},
    {"Tbl_Algemeen_Kode_Taal", "Tbl_Algemeen_Kode_Taal"},
    {"Tbl_Algemeen_Kode_Titel", "Tbl_Algemeen_Kode_Titel"},
    {"Tbl_Algemeen_Bijzondere_Dagen", "Tbl_Algemeen_Bijzondere_Dagen"},
    {"TBL_ALGEMEEN_SOORT_WERK", "TBL_ALGEMEEN_SOORT_WERK"},
    {"Tbl_Bao_toeslagen", "TBL_BAO_TOESLAGEN"},
    {"Tbl_Bao_Vergoedingen", "TBL_BAO_VERGOEDINGEN"},
    {"Tbl_Belasting_Type_Vergoeding", "TBL_BELASTING_TYPE_VERGOEDING"},
    {"Tbl_Werknemer_Soort_loner", "TBL_WERKNEMER_SOORT_LONER"},
    {"Tbl_Algemeen_Dagnamen", "TBL_ALGEMEEN_DAGNAMEN"},
    {"Tbl_Nationailteit", "TBL_ALGEMEEN_KODE_NATIONALITEIT"},
    {"TBL_ALG_GROEPKODELOONSTROOK", "TBL_ALG_GROEPKODELOONSTROOK"},
    {"TBL_ALG_UITZENDBURO", "TBL_ALG_UITZENDBURO"},
    {"TBL_ALG_GROEPWERKZAAMHEDEN", "TBL_ALG_GROEPWERKZAAMHEDEN"},
    {"TBL_ALG_UITBETALENPER", "TBL_ALG_UITBETALENPER"},
    {"TBL_ALG_OMSCHRPERIODE", "TBL_ALG_OMSCHRPERIODE"},
    {"TBL_ALG_SOORT_ZIEKTE", "TBL_ALG_SOORT_ZIEKTE"},
    {"Tbl_Adressen", "TBL_ALG_ADRES"},
    {"Tbl_Bao_Correctie", "TBL_BAO_CORRECTIE"},
    {"Tbl_Versie", "ZZZ_BIJSLUITTABEL"},
    {"Tbl_KorVane", "TBL_KORVANE"},
    {"Tbl_Hulp_Soort_Ziekte", "Tbl_Alg_Soort_Ziekte"},
    {"Tbl_BankNames", "TBL_BANK_NAMES"},
};

// The tables whose rows hold an allowance code, in the order they are asked.
constexpr std::pair<const char*, const char*> AllowanceUses[] = {
    {"TBL_HULP_VERGOEDINGEN", "PV_KODE_VERGOEDING"},
    {"TBL_WERKNEMER_VERGOEDINGEN", "WV_KODE_VERGOEDING"},
    {"TBL_LOONRUN_VERGOEDINGEN", "PV_KODE_VERGOEDING"},
    {"TBL_LOONRUN_COR_VERGOEDINGEN", "CV_KODE_VERGOEDING"},
};

// The allowance handlers serve both allowance tables; a table without the
// allowance columns (the fiscal allowance types) is left to itself.
bool HoldsAllowances(db::TDataSet* DataSet) { return DataSet->FindField("VG_KODE_VERGOEDING") != nullptr; }

// Each of the three allowance choices must be set. They are checked in this order, and the first
// empty one stops the post with its own message.
void AllowanceBeforePost(db::TDataSet* DataSet)
{
    if (!HoldsAllowances(DataSet))
        return;
    if (DataSet->FieldByName("VG_IS_VERGOEDING_OF_INHOUDING")->IsNull())
        RefuseOperation("Er is niet gekozen tussen een vergoeding of inhouding");
    if (DataSet->FieldByName("VG_KODE_VERMENIGVULDIG")->IsNull())
        RefuseOperation("Kies tussen vergoeding per periode of gewerkte dag");
    if (DataSet->FieldByName("VG_KODE_BEREKENING")->IsNull())
        RefuseOperation("U dient een vergoedingssoort aan te geven");
}

// Fills omschrVergInh from the kind column: 1 gives the translated "Vergoeding" and 2 gives
// "Inhouding". Null or any other value leaves the field unset.
void AllowanceCalcFields(db::TDataSet* DataSet)
{
    if (!HoldsAllowances(DataSet))
        return;
    db::TField* kind = DataSet->FieldByName("VG_IS_VERGOEDING_OF_INHOUDING");
    if (kind->IsNull())
        return;
    if (kind->AsInteger() == 1)
        DataSet->FieldByName("omschrVergInh")->SetAsString(TranslateText("Vergoeding"));
    else if (kind->AsInteger() == 2)
        DataSet->FieldByName("omschrVergInh")->SetAsString(TranslateText("Inhouding"));
}

// Surcharges are checked before the row is stored, so that a refused row
// never reaches the table.
void SurchargeBeforePost(db::TDataSet* DataSet)
{
    // TU_BEDRAG_OF_PERC is a boolean choice. True requires TU_PERCENTAGE, false requires
    // TU_BEDRAGE, and an amount of -5 is refused. New rows start at false through the defaults
    // given in BindEvents.
    db::TField* kind = DataSet->FieldByName("TU_BEDRAG_OF_PERC");
    if (kind->IsNull())
        RefuseOperation("Er dient gekozen te worden tussen een bedrag of percentage");
    if (kind->AsBoolean()) {
        if (DataSet->FieldByName("TU_PERCENTAGE")->IsNull())
            RefuseOperation(
                "U kiest een voor toeslagpercentage, geef een pecentage tussen een en honderd op in het veld "
                "percentage ");
    } else if (db::TField* amount = DataSet->FieldByName("TU_BEDRAGE"); amount->IsNull() || amount->AsFloat() < 0) {
        RefuseOperation("U kiest een voor toeslag bedrag, u dient een waarde groter als nul in het veld bedrag op te "
                        "geven");
    }
}

void SurchargeBeforeDelete(db::TDataSet* DataSet)
{
    // Codes 0, 1 and 2 are fixed surcharges and can never be deleted. For example, code 2 is
    // refused and code 3 is deleted normally.
    const int32_t code = DataSet->FieldByName("TU_KODE_TOESLAG")->AsInteger();
    if (code >= 0 && code <= 2)
        RefuseOperation("Persoonlijke, Functie- en Jubileumtoeslag kunt u niet laten vervallen");
}

void SpecialDayBeforePost(db::TDataSet* DataSet)
{
    // Country, date and description are each required, checked in this order; the first missing
    // one stops the post.
    if (DataSet->FieldByName("BD_KODE_LAND")->IsNull())
        RefuseOperation("U moet een land nationaliteit");
    if (DataSet->FieldByName("BD_DATUM")->IsNull())
        RefuseOperation("U moet een datum opgeven");
    if (DataSet->FieldByName("BD_OMSCHRIJVING")->IsNull())
        RefuseOperation("U moet een omschrijving aan de feestdag meegeven");
}

}  // namespace

// The queries and memory tables are owned by the module. FQryCheckSQL starts empty because
// UsageCount writes its SQL on each call.
TDM_Algemeen::TDM_Algemeen(rtl::TComponent* AOwner)
    : TDataModule(AOwner),
      FQryInsert(NewAdminQuery(this, "Qry_Insert", {"SELECT MAX(BK_KODE_BANK)  FROM TBL_ALGEMEEN_KODE_BANK"})),
      FQryCheckSQL(NewAdminQuery(this, "Qry_CheckSQL", {})),
      FQryZiekteVerzekeraar(NewAdminQuery(this, "Qry_ZiekteVerzekeraar",
                                          {"Select * from tbl_alg_adres where ad_nummer > 1000", "order by ad_naam"})),
      FQryArbodienst(NewAdminQuery(this, "Qry_Arbodienst",
                                   {"Select * from tbl_alg_adres where ad_nummer < 1000", "order by ad_naam"})),
      FQryRegistration(NewAdminQuery(this, "QryRegistration",
                                     {"Select REG.*, DES.DS_DESCRIPTION ",
                                      "from TBL_ALGEMEEN_KODE_REGISTRATIE REG inner join",
                                      "  TBL_DESCRIPTIONS DES on (DES.DS_GROUP = 'REGTYPE' and REG.SR_TYPE",
                                      "  = DES.DS_VALUE)", "order by REG.SR_OMSCHRIJVING"})),
      FJournalMapping(rtl::New<TKvkbmMemTable>(this)),
      FVATMapping(rtl::New<TKvkbmMemTable>(this))
{
    FJournalMapping->SetName("kbmJournalMapping");
    FVATMapping->SetName("kbmVATMapping");
    // Every table and its source are created before any lookup by name, including the filter setup
    // and BindEvents below.
    for (const auto& [name, table] : AlgemeenTables) {
        TUniKvTable* created = NewAdminTable(this, name, table);
        // The address source has the name its screens know it by.
        NewAdminSource(this, std::string(name) == "Tbl_Adressen" ? std::string("DS_Adres") : "Ds" + std::string(name),
                       created);
    }
    // The filter keeps only rows whose zk_nummer is above 3 visible in this table.
    TUniKvTable* sickness = Table("Tbl_Hulp_Soort_Ziekte");
    sickness->SetFilter("zk_nummer > 3");
    sickness->SetFiltered(true);
    // BindEvents finds tables by name and uses them directly, so it must run after the loop.
    BindEvents();

    // rtl::Owned frees the query when the constructor ends. IsEmpty is checked first, so an empty
    // settings table leaves ShowDisplayName false without reading a field.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("Select display_naam from tbl_werkgever_berekening");
    query->Open();
    ShowDisplayName = !query->IsEmpty() && query->FieldByName("DISPLAY_NAAM")->AsBoolean();
    query->Close();
}

void TDM_Algemeen::BeforeDestruction()
{
    // Open datasets are closed before the base class tears down the owned components.
    CloseTables();
    TDataModule::BeforeDestruction();
}

// Returns nullptr for an unknown name or a component that is not a table.
TUniKvTable* TDM_Algemeen::Table(const std::string& Name) const { return FindAdminTable(this, Name); }

void TDM_Algemeen::BindEvents()
{
    // Every BindNewKey call here shares FQryInsert, which takes the highest value of the named key
    // field plus one.
    BindNewKey(Table("Tbl_KodeBank"), FQryInsert, "BK_KODE_BANK");
    Table("Tbl_KodeBank")->BeforeDelete = [this](db::TDataSet* DataSet) { BankBeforeDelete(DataSet); };
    BindNewKey(Table("TBl_kodeZiekenfonds"), FQryInsert, "ZF_KODE_ZIEKENFONDS");
    Table("TBl_kodeZiekenfonds")->BeforeDelete = [this](db::TDataSet* DataSet) { HealthInsurerBeforeDelete(DataSet); };
    Table("Tbl_Kodeland")->BeforeDelete = [this](db::TDataSet* DataSet) { CountryBeforeDelete(DataSet); };
    Table("Tbl_Nationailteit")->BeforeDelete = [this](db::TDataSet* DataSet) { NationalityBeforeDelete(DataSet); };
    Table("Tbl_Algemeen_Kode_Taal")->BeforeDelete = [this](db::TDataSet* DataSet) { LanguageBeforeDelete(DataSet); };

    TUniKvTable* specialDays = Table("Tbl_Algemeen_Bijzondere_Dagen");
    // New special days start as not national, and the Nationaal calculated field shows that flag
    // as translated yes or no.
    BindNewKey(specialDays, FQryInsert, "BD_ID",
               [](db::TDataSet* DataSet) { DataSet->FieldByName("BD_NATIONALE_FEESTDAG")->SetAsBoolean(false); });
    specialDays->BeforePost = SpecialDayBeforePost;
    // The calculated field is added before OnCalcFields writes to it by name.
    AddCalculatedTextFields(specialDays, {"Nationaal"});
    specialDays->OnCalcFields = [](db::TDataSet* DataSet) {
        SetYesNoText(DataSet, "Nationaal", "BD_NATIONALE_FEESTDAG");
    };

    TUniKvTable* registration = Table("Tbl_Algemeen_Kode_Registratie");
    BindNewKey(registration, FQryInsert, "SR_KODE_SOORT_REGISTRATIE",
               [](db::TDataSet* DataSet) { DataSet->FieldByName("SR_OFFICEEL")->SetAsBoolean(false); });
    AddCalculatedTextFields(registration, {"Officieel"});
    registration->OnCalcFields = [](db::TDataSet* DataSet) { SetYesNoText(DataSet, "Officieel", "SR_OFFICEEL"); };

    TUniKvTable* surcharges = Table("Tbl_Bao_toeslagen");
    BindNewKey(surcharges, FQryInsert, "TU_KODE_TOESLAG",
               [](db::TDataSet* DataSet) { DataSet->FieldByName("TU_BEDRAG_OF_PERC")->SetAsBoolean(false); });
    surcharges->BeforePost = SurchargeBeforePost;
    surcharges->BeforeDelete = SurchargeBeforeDelete;
    AddCalculatedTextFields(surcharges, {"Bedrag_Perc"});
    // True shows "Percentage" and false shows "Bedrag", the same reading of the flag that
    // SurchargeBeforePost uses.
    surcharges->OnCalcFields = [](db::TDataSet* DataSet) {
        DataSet->FieldByName("Bedrag_Perc")
            ->SetAsString(
                TranslateText(DataSet->FieldByName("TU_BEDRAG_OF_PERC")->AsBoolean() ? "Percentage" : "Bedrag"));
    };

    // Both allowance tables get the same four handlers, and each handler first checks
    // HoldsAllowances, so a table without allowance columns is left alone.
    for (const char* name : {"Tbl_Bao_Vergoedingen", "Tbl_Belasting_Type_Vergoeding"}) {
        TUniKvTable* allowances = Table(name);
        allowances->OnNewRecord = [this](db::TDataSet* DataSet) { AllowanceNewRecord(DataSet); };
        allowances->BeforePost = AllowanceBeforePost;
        allowances->BeforeDelete = [this](db::TDataSet* DataSet) { AllowanceBeforeDelete(DataSet); };
        allowances->OnCalcFields = AllowanceCalcFields;
    }
    // Only this table gets omschrVergInh, and AllowanceCalcFields writes it only after
    // HoldsAllowances passes.
    AddCalculatedTextFields(Table("Tbl_Bao_Vergoedingen"), {"omschrVergInh"});

    BindNewKey(Table("TBL_ALGEMEEN_SOORT_WERK"), FQryInsert, "KODE_SOORT_WERK");
    BindNewKey(Table("TBL_ALG_UITZENDBURO"), FQryInsert, "UIT_NUMMER",
               [](db::TDataSet* DataSet) { DataSet->FieldByName("UIT_COEF")->SetAsFloat(1.0); });
    BindNewKey(Table("TBL_ALG_GROEPWERKZAAMHEDEN"), FQryInsert, "AWG_NUMMER");
    BindNewKey(Table("Tbl_BankNames"), FQryInsert, "BNS_ID");
    // This table alone takes its new number from AlgNewId on Tbl_Alg_Soort_Ziekte instead of
    // BindNewKey.
    Table("Tbl_Hulp_Soort_Ziekte")->OnNewRecord = [](db::TDataSet* DataSet) {
        DataSet->FieldByName("Zk_Nummer")
            ->SetAsInteger(AlgNewId(DefaultDatabaseName, "Tbl_Alg_Soort_Ziekte", "Zk_Nummer"));
    };

    TUniKvTable* addresses = Table("Tbl_Adressen");
    AddCalculatedTextFields(addresses, {"ArboOfZiek"});
    // Numbers above 999 show "Ziekteverz." and the rest show "Arbo dienst": 1001 gives the first,
    // 999 the second. This matches the split at 1000 in the two address queries.
    addresses->OnCalcFields = [](db::TDataSet* DataSet) {
        DataSet->FieldByName("ArboOfZiek")
            ->SetAsString(
                TranslateText(DataSet->FieldByName("AD_NUMMER")->AsInteger() > 999 ? "Ziekteverz." : "Arbo dienst"));
    };
    // DS_Adres always exists because the constructor's loop makes it. The handler passes the
    // current AD_NUMMER only when a listener is set and the dataset is open.
    rtl::As<db::TDataSource>(FindComponent("DS_Adres"))->OnDataChange = [this](db::TDataSource* Source, db::TField*) {
        db::TDataSet* DataSet = Source->DataSet();
        if (OnAddressChange && DataSet && DataSet->Active())
            OnAddressChange(DataSet->FieldByName("AD_NUMMER")->AsInteger());
    };
}

// Null and any value other than 1 or 2 give an empty string; 2, for example, gives "UITGEBREID
// CONTRACT".
std::string TDM_Algemeen::ContractKindText(const db::TField* Field)
{
    if (Field->IsNull())
        return "";
    switch (Field->AsInteger()) {
    case 1: return "STANDAARD CONTRACT";
    case 2: return "UITGEBREID CONTRACT";
    default: return "";
    }
}

void TDM_Algemeen::CloseTables() { CloseOpenDataSets(this); }

// Column and Table are pasted into the SQL text, and every caller here passes literal names; the
// code value is bound as the CODE parameter. For example, ("WE_TAALCODE",
// "TBL_WERKNEMER_DIVERSEN", field) gives "Select WE_TAALCODE FROM TBL_WERKNEMER_DIVERSEN WHERE
// WE_TAALCODE = :CODE". The query is closed before its SQL is replaced and again after counting.
int32_t TDM_Algemeen::UsageCount(const std::string& Column, const std::string& Table, db::TField* Code)
{
    FQryCheckSQL->Close();
    FQryCheckSQL->SQL()->Clear();
    FQryCheckSQL->SQL()->Add("Select " + Column + " FROM " + Table + " WHERE " + Column + " = :CODE");
    FQryCheckSQL->ParamByName("CODE")->SetValue(Code->AsVariant());
    FQryCheckSQL->Open();
    const int32_t count = FQryCheckSQL->RecordCount();
    FQryCheckSQL->Close();
    return count;
}

// New rows get the next VG_KODE_VERGOEDING and then 1, 1 and 6 in the three choices that
// AllowanceBeforePost requires, so an untouched new row passes that check.
void TDM_Algemeen::AllowanceNewRecord(db::TDataSet* DataSet)
{
    if (!HoldsAllowances(DataSet))
        return;
    AlgAppendWithNewKey(FQryInsert, DataSet, "VG_KODE_VERGOEDING", false);
    DataSet->FieldByName("VG_IS_VERGOEDING_OF_INHOUDING")->SetAsInteger(1);
    DataSet->FieldByName("VG_KODE_VERMENIGVULDIG")->SetAsInteger(1);
    DataSet->FieldByName("VG_KODE_BEREKENING")->SetAsInteger(6);
    DataSet->FieldByName("VG_DRUKT_OP_GEBOUWEN")->SetAsBoolean(true);
}

void TDM_Algemeen::AllowanceBeforeDelete(db::TDataSet* DataSet)
{
    if (!HoldsAllowances(DataSet))
        return;
    db::TField* code = DataSet->FieldByName("VG_KODE_VERGOEDING");
    // Codes up to 10 can never be deleted: 10 is refused, while 11 goes on to the usage checks.
    if (code->AsInteger() <= 10)
        RefuseOperation("Deze door KorVane aangemaakte vergoeding/inhhouding kan niet worden verwijderd");
    // The code is compared as text against each use table in AllowanceUses order.
    for (const auto& [table, column] : AllowanceUses)
        if (!AlgKeyValueUnused(DefaultDatabaseName, table, column, code->AsString()))
            RefuseOperation("Deze vergoeding/inhhouding kan niet worden verwijderd omdat hij in het systeem wordt "
                            "gebruikt");
}

// Codes 1 to 3 are fixed. After that, employee use and then the employer's three bank columns are
// checked, and the first use found raises db::DatabaseError.
void TDM_Algemeen::BankBeforeDelete(db::TDataSet* DataSet)
{
    db::TField* code = DataSet->FieldByName("BK_KODE_BANK");
    if (const int32_t value = code->AsInteger(); value >= 1 && value <= 3)
        RefuseOperation("Kode postbank, kasbetaling, bank naam niet bekend kunt U niet laten vervallen");
    if (int32_t n = UsageCount("WE_KODE_BANK", "TBL_WERKNEMER_DIVERSEN", code); n > 0)
        db::DatabaseError("Kode bank wordt nog " + rtl::IntToStr(n) +
                          "maal in werknemer gegevens gebruikt u kunt deze niet laten vervallen");
    // Each employer bank column is paired with the label that the error message names.
    constexpr std::pair<const char*, const char*> employerBanks[] = {
        {"WG_KODE_BANK", "bank 1"}, {"WG_KODE_BANK2", "bank 2"}, {"WG_KODE_BANKG", "G-rekening "}};
    for (const auto& [column, which] : employerBanks)
        if (UsageCount(column, "TBL_WERKGEVER_NAW", code) > 0)
            db::DatabaseError(std::string("Kode bank wordt nog gebruikt bij de werkgever ") + which +
                              ", u kunt deze niet laten vervallen");
}

void TDM_Algemeen::HealthInsurerBeforeDelete(db::TDataSet* DataSet)
{
    db::TField* code = DataSet->FieldByName("ZF_KODE_ZIEKENFONDS");
    // Code 1 is fixed; any other code is refused only while employees still use it.
    if (code->AsInteger() == 1)
        RefuseOperation("Kode ziekenfonds onbekend kunt U niet laten vervallen");
    if (int32_t n = UsageCount("WE_KODE_ZIEKENFONDS", "TBL_WERKNEMER_DIVERSEN", code); n > 0)
        db::DatabaseError("Kode ziekenfonds " + rtl::IntToStr(n) +
                          " maal in werknemer gegevens gebruikt u kunt deze niet laten vervallen");
}

void TDM_Algemeen::CountryBeforeDelete(db::TDataSet* DataSet)
{
    db::TField* code = DataSet->FieldByName("LD_KODE_LAND");
    // The three birth-country columns are checked in order, and the first one still using the code
    // stops the delete with the country name and the count.
    constexpr std::pair<const char*, const char*> uses[] = {
        {"WE_LAND_HERKOMST", " maal in het geboorteland (werknemergegevens) gebruikt, U kunt deze niet laten vervallen"},
        {"WE_GEBOORTEVADER",
         " maal in het geboorteland vader (werknemergegevens) gebruikt, U kunt deze niet laten vervallen"},
        {"WE_GEBOORTEMOEDER",
         " maal in het geboorteland moeder (werknemergegevens) gebruikt, U kunt deze niet laten vervallen"},
    };
    for (const auto& [column, tail] : uses)
        if (int32_t n = UsageCount(column, "TBL_WERKNEMER_DIVERSEN", code); n > 0)
            db::DatabaseError("Land : " + DataSet->FieldByName("LD_LANDNAAM")->AsString() + " wordt nog " +
                              rtl::IntToStr(n) + tail);
}

void TDM_Algemeen::NationalityBeforeDelete(db::TDataSet* DataSet)
{
    // The delete is refused while any employee row holds this nationality code; the message gives
    // the name and count.
    if (int32_t n = UsageCount("WE_NATIONALITEIT", "TBL_WERKNEMER_DIVERSEN", DataSet->FieldByName("KN_KODE_NATIONALITEIT"));
        n > 0)
        db::DatabaseError("Nationaliteit : " + DataSet->FieldByName("KN_NATIONALITEITNAAM")->AsString() +
                          " wordt nog " + rtl::IntToStr(n) +
                          " maal in nationaliteit (werknemergegevens) gebruikt, U kunt deze niet laten vervallen");
}

void TDM_Algemeen::LanguageBeforeDelete(db::TDataSet* DataSet)
{
    // The delete is refused while any employee row holds this language code; the message gives the
    // name and count.
    if (int32_t n = UsageCount("WE_TAALCODE", "TBL_WERKNEMER_DIVERSEN", DataSet->FieldByName("TA_TAALCODE")); n > 0)
        db::DatabaseError("talen : " + DataSet->FieldByName("TA_TAALNAAM")->AsString() + " wordt nog " +
                          rtl::IntToStr(n) +
                          " maal in taalcode (werknemergegevens) gebruikt, U kunt deze niet laten vervallen");
}
