/*
 * Builds the collective-agreement module: a table and a "Ds"-named source per CaoTables entry,
 * handlers for functions, time blocks, surcharge hours and overtime, and the hour-wage display
 * format from the settings. The constructor points the global CurrentCaoModule at itself and fills
 * the global CaoStartDate. BeforeDestruction clears the pointer only while it still points at this
 * module. Edits and inserts on surcharge and overtime hours set the matching changed flags.
 */
#include "DMCao.h"

#include "AdminDataSets.h"
#include "AlgCol.h"
#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMessages.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(TDM_Cao, TDataModule)

std::string CaoStartDate;
// Set by the most recently constructed module and cleared when that module is destroyed.
TDM_Cao* CurrentCaoModule = nullptr;

namespace {

// Component name and table of the agreement tables, in creation order; the
// first fourteen are the ones CloseTables closes.
constexpr std::pair<const char*, const char*> CaoTables[] = {
    {"Tbl_Cao_Algemeen", "Tbl_Cao_Algemeen"},
    {"Tbl_Cao_Funktie_Omschrijvingen", "Tbl_Cao_Funktie_Omschrijvingen"},
    {"Tbl_Cao_Uren_Toeslaguren", "Tbl_Cao_Uren_Toeslaguren"},
    {"Tbl_Cao_VS_Senioren", "Tbl_Cao_VS_Senioren"},
    {"Tbl_Cao_VS_Leeftijd", "Tbl_Cao_VS_Leeftijd"},
    {"Tbl_Cao_loongroepen", "Tbl_Cao_loongroepen"},
    {"Tbl_Cao_Perm_Inc", "Tbl_Cao_Perm_Inc"},
    {"Tbl_Cao_tijdsblokken", "Tbl_Cao_tijdsblokken"},
    {"Tbl_Cao_Toeslag_Dienstjaren", "Tbl_Cao_Toeslag_Dienstjaren"},
    {"Tbl_Cao_Toeslag_Jubilea", "Tbl_Cao_Toeslag_Jubilea"},
    {"Tbl_Cao_Uren_Overuren", "Tbl_Cao_Uren_Overuren"},
    {"Tbl_Cao_Uurlonen", "Tbl_Cao_Uurlonen"},
    {"Tbl_Cao_VS_Dienstjaren", "Tbl_Cao_VS_Dienstjaren"},
    {"Tbl_CAO_Toeslag_Funktiejaren", "Tbl_CAO_Toeslag_Funktiejaren"},
    {"Tbl_Cao_Oude_Toeslag", "TBL_CAO_TOESLAG_OUDE_TOESLAG"},
    {"Tbl_Cao_TijdsPeriode", "Tbl_Cao_TijdsPeriode"},
};
// CloseTables closes only the first 14 entries; the old-surcharge and time-period tables are left
// as they are.
constexpr size_t ClosedByCloseTables = 14;

// Module number passed to GetSetting when reading the wage decimals.
constexpr int32_t HourWageSettingModule = 23;
// The decimals setting and HourWageDisplayFormat both clamp to this upper bound.
constexpr int32_t MaxHourWageDecimals = 10;

// Null times show as empty text instead of a converted time.
std::string TimeText(const db::Variant& Value) { return Value.IsNull() ? "" : rtl::TimeToStr(Value.AsDateTime()); }

}  // namespace

std::string HourWageDisplayFormat(int32_t Decimals)
{
    // The count is clamped to 0..10, so a negative count gives no zeros. For example, 2 gives
    // "#,##0.00;-#,##0.00;0.00" for positive, negative and zero values.
    const std::string zeros(static_cast<size_t>(std::clamp(Decimals, 0, MaxHourWageDecimals)), '0');
    return "#,##0." + zeros + ";-#,##0." + zeros + ";0." + zeros;
}

TDM_Cao::TDM_Cao(rtl::TComponent* AOwner)
    : TDataModule(AOwner),
      FQryInsert(NewAdminQuery(this, "Qry_Insert", {})),
      FQryBeroepen(NewAdminQuery(this, "QryBeroepen",
                                 {"Select ds_value as ID,", " ds_description as Beroep", "from TBL_STRING_DESCRIPTIONS",
                                  "where DS_GROUP = \"PENBER\" ", "order by DS_DESCRIPTION"}))
{
    for (const auto& [name, table] : CaoTables) {
        TUniKvTable* created = NewAdminTable(this, name, table);
        NewAdminSource(this, std::string("Ds") + name, created);
    }

    TUniKvTable* functions = Table("Tbl_Cao_Funktie_Omschrijvingen");
    // New functions start with an empty code, which FunctionBeforePost refuses until one is
    // entered.
    functions->OnNewRecord = [](db::TDataSet* DataSet) {
        DataSet->FieldByName("FO_KODE_FUNCTIE")->SetAsString("");
        DataSet->FieldByName("LEIDINGGEVEND")->SetAsBoolean(false);
    };
    functions->BeforePost = [this](db::TDataSet* DataSet) { FunctionBeforePost(DataSet); };
    // The delete is refused while an employee uses the function code. Otherwise the user must
    // confirm, and declining throws the silent EAbort without a message.
    functions->BeforeDelete = [](db::TDataSet* DataSet) {
        const std::string code = DataSet->FieldByName("FO_KODE_FUNCTIE")->AsString();
        if (!AlgKeyValueUnused(DefaultDatabaseName, "TBL_Werknemer_Functies", "FC_FunctieKode", code))
            RefuseOperation("Deze functie mag niet verwijderd worden omdat deze in gebruik is bij een werknemer.");
        if (!AlgConfirm(rtl::Format(TranslateText("Weet u zeker dat u de funktie %s wilt verwijderen ?"),
                                    {DataSet->FieldByName("FO_OMSCHRIJVING")->AsString()})))
            throw rtl::EAbort("Operation aborted");
    };
    AddCalculatedTextFields(functions, {"Leiding"});
    functions->OnCalcFields = [](db::TDataSet* DataSet) { SetYesNoText(DataSet, "Leiding", "LEIDINGGEVEND"); };

    TUniKvTable* timeBlocks = Table("Tbl_Cao_tijdsblokken");
    AddCalculatedTextFields(timeBlocks, {"tijdsBlok"});
    timeBlocks->OnCalcFields = [](db::TDataSet* DataSet) {
        DataSet->FieldByName("tijdsBlok")
            ->SetAsString(TimeText(DataSet->FieldByName("TS_BEGIN_TIJDSBLOK")->AsVariant()) + " " +
                          TimeText(DataSet->FieldByName("TS_EINDE_TIJDSBLOK")->AsVariant()));
    };

    TUniKvTable* surchargeHours = Table("Tbl_Cao_Uren_Toeslaguren");
    AddCalculatedTextFields(surchargeHours, {"PermInc", "BeginTijdsblok", "EindeTijdsblok"});
    // The time-block table is owned by the module, so the captured pointer lives as long as this
    // handler. Begin and end come from the block whose code matches TB_KODE_TIJDSBLOK, and a
    // permanent-or-incidental value of 1 shows "Permanent".
    surchargeHours->OnCalcFields = [timeBlocks](db::TDataSet* DataSet) {
        DataSet->FieldByName("PermInc")->SetAsString(
            TranslateText(DataSet->FieldByName("TB_PERMANENT_OF_INCIDENTEEL")->AsInteger() == 1 ? "Permanent"
                                                                                                 : "Incidenteel"));
        db::TField* block = DataSet->FieldByName("TB_KODE_TIJDSBLOK");
        DataSet->FieldByName("BeginTijdsblok")
            ->SetAsString(TimeText(LookupValue(timeBlocks, "TS_KODE_TIJDSBLOK", block, "TS_BEGIN_TIJDSBLOK")));
        DataSet->FieldByName("EindeTijdsblok")
            ->SetAsString(TimeText(LookupValue(timeBlocks, "TS_KODE_TIJDSBLOK", block, "TS_EINDE_TIJDSBLOK")));
    };
    surchargeHours->AfterEdit = [this](db::TDataSet*) { SurchargeHoursChanged = true; };
    // Inserts share the edit handler, so both set the flag.
    surchargeHours->AfterInsert = surchargeHours->AfterEdit;

    TUniKvTable* overtime = Table("Tbl_Cao_Uren_Overuren");
    BindNewKey(overtime, FQryInsert, "OP_KODE_OVERUREN");
    overtime->AfterEdit = [this](db::TDataSet*) { OvertimeChanged = true; };
    overtime->AfterInsert = overtime->AfterEdit;

    // ApplyHourWageFormat does nothing when UU_BEDRAG is missing or not numeric, so it is rerun
    // after every open of the wage table.
    Table("Tbl_Cao_Uurlonen")->AfterOpen = [this](db::TDataSet*) { ApplyHourWageFormat(); };

    // The global is set before the start date and wage format are loaded.
    CurrentCaoModule = this;
    LoadCaoStartDate();
    SetHourWageFormat();
}

void TDM_Cao::BeforeDestruction()
{
    if (CurrentCaoModule == this)
        CurrentCaoModule = nullptr;
    TDataModule::BeforeDestruction();
}

TUniKvTable* TDM_Cao::Table(const std::string& Name) const { return FindAdminTable(this, Name); }

void TDM_Cao::FunctionBeforePost(db::TDataSet* DataSet)
{
    db::TField* code = DataSet->FieldByName("FO_KODE_FUNCTIE");
    // The code must be present and non-empty, the description present, and the code a whole
    // number; the code is then rewritten in canonical form, so "007" is stored as "7".
    if (code->IsNull() || code->AsString().empty())
        RefuseOperation("Er moet een kode aan de functie worden toegekend");
    if (DataSet->FieldByName("FO_OMSCHRIJVING")->IsNull())
        RefuseOperation("Er moet een omschrijving aan de functie worden toegekend");
    int32_t value = 0;
    if (!rtl::TryStrToInt(code->AsString(), value))
        RefuseOperation("Functiekode moet een getal zijn (geen punten etc.)");
    code->SetAsString(rtl::IntToStr(value));
}

void TDM_Cao::SetHourWageFormat()
{
    // rtl::Owned frees the settings object on return. The setting defaults to "2" and is clamped
    // to 0..10, so 15 becomes 10.
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    const int32_t decimals =
        rtl::StrToInt(settings->GetSetting("HOURWAGENBROFDECIMALS", "2", HourWageSettingModule, 0));
    HourWageDecimals = std::clamp(decimals, 0, MaxHourWageDecimals);
    FHourWageFormat = HourWageDisplayFormat(HourWageDecimals);
    ApplyHourWageFormat();
}

void TDM_Cao::ApplyHourWageFormat()
{
    TUniKvTable* wages = Table("Tbl_Cao_Uurlonen");
    if (db::TField* amount = wages->FindField("UU_BEDRAG"); amount && rtl::Is<db::TNumericField>(amount))
        rtl::As<db::TNumericField>(amount)->SetDisplayFormat(FHourWageFormat);
}

void TDM_Cao::LoadCaoStartDate()
{
    TUniKvTable* periods = Table("Tbl_Cao_TijdsPeriode");
    // The period table is left open after the lookup.
    periods->Open();
    // When no period has CAO_ID 2, the fixed fallback text becomes the start date.
    CaoStartDate = periods->Locate("CAO_ID", db::Variant(int64_t{2})) ? periods->FieldByName("DATE_FROM")->AsString()
                                                                      : "1-3-1999";
}

void TDM_Cao::CloseTables()
{
    // Every name comes from CaoTables, so each Table lookup finds its table.
    for (size_t i = 0; i < ClosedByCloseTables; ++i)
        Table(CaoTables[i].first)->Close();
}
