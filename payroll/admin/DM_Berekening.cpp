/*
 * Builds the calculation data module from a table list, making one table and one data source per
 * entry. It fills the shared period state whenever the period table opens. LoadPeriods returns
 * early once payroll periods exist. While it works it detaches the period table's AfterOpen
 * handler, so that opening does not call it again, and a scope guard puts the handler back even on
 * an exception. It reads the year from the last version row, then rebuilds the week periods and
 * the payroll periods, and derives the division kind and periods per year from the row count.
 */
#include "DM_Berekening.h"

#include "AdminDataSets.h"
#include "AlgCol.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "KvMessages.h"
#include "UniKv.h"

#include <algorithm>
#include <utility>

RTL_IMPLEMENT_CLASS(TDMBerekening, TDataModule)

namespace {

// Component name and table of the module's tables, in creation order.
constexpr std::pair<const char*, const char*> BerekeningTables[] = {
    {"Tbl_Berekening_Kode_CAO", "Tbl_Berekening_Kode_CAO"},
    {"Tbl_Berekening_Kode_Risico_Ziek", "Tbl_Berekening_Kode_Risico_Ziek"},
    {"Tbl_Berekening_Kode_Tabel", "Tbl_Berekening_Kode_Tabel"},
    {"Tbl_Berekening_Kode_Tabel_Kleur", "Tbl_Berekening_Kode_Tabel_Kleur"},
    {"Tbl_Berekening_Kode_Verm_Verg", "Tbl_Berekening_Kode_Verm_Verg"},
    {"Tbl_Berekening_Periode_Omschr", "Tbl_Berekening_Periode_Omschr"},
    {"Tbl_Berekening_Sociale_Verzek", "Tbl_Berekening_Sociale_Verzek"},
    {"Tbl_Berekening_Kode_Verg", "Tbl_Berekening_Kode_Verg"},
    {"Tbl_Berekening_Periode_Indeling", "Tbl_Berekening_Periode_Indeling"},
    {"Tbl_Versie", "ZZZ_BIJSLUITTABEL"},
    {"Tbl_Weken", "INDL_WEKEN"},
    {"Tbl_Fin_Premie_Desc", "TBL_FINANCE_PREMIE_DESC"},
    {"Tbl_Admin_Periode_Indeling", "TBL_ADMIN_PERIODE_INDELING"},
};

// A new list of periods in the shared state's slot (the old one freed): the
// periods made next number their days from it.
TPeriodes* NewPeriodList(TPeriodes*& Slot)
{
    // The old list is freed before the new one is made.
    rtl::FreeAndNil(Slot);
    Slot = new TPeriodes();
    return Slot;
}

// An instance id of 1 or 2 gives a translated text. A null id or any other id leaves
// InstantieOmschrijving untouched.
void InstanceDescription(db::TDataSet* DataSet)
{
    db::TField* instance = DataSet->FieldByName("FD_AFDRACHTINSTANTIE_ID");
    if (instance->IsNull())
        return;
    if (instance->AsInteger() == 1)
        DataSet->FieldByName("InstantieOmschrijving")->SetAsString(TranslateText("Uitvoering"));
    else if (instance->AsInteger() == 2)
        DataSet->FieldByName("InstantieOmschrijving")->SetAsString(TranslateText("Pensioen"));
}

}  // namespace

// The checks run in order, and 12 is tested first. 60 rows give {8, 60}, 53 rows give {7, 52} and
// 13 rows give {5, 13}. 0 and 14 rows also fall through to {5, 13}.
TPeriodDivision PeriodDivisionForRows(int32_t RowCount)
{
    if (RowCount == 12)
        return {4, 12};
    if (RowCount > 53)
        return {8, RowCount};
    if (RowCount >= 15)
        return {7, 52};
    return {5, 13};
}

TDMBerekening::TDMBerekening(rtl::TComponent* AOwner) : TDataModule(AOwner)
{
    for (const auto& [name, table] : BerekeningTables) {
        TUniKvTable* created = NewAdminTable(this, name, table);
        NewAdminSource(this, std::string("Ds") + name, created);
    }
    // These are found by the names from the list; a name that is not in the list gives nil.
    FPeriodeIndeling = Table("Tbl_Berekening_Periode_Indeling");
    FAdminPeriodeIndeling = Table("Tbl_Admin_Periode_Indeling");
    FVersie = Table("Tbl_Versie");
    FWeken = Table("Tbl_Weken");
    FFinPremieDesc = Table("Tbl_Fin_Premie_Desc");

    AddCalculatedTextFields(FPeriodeIndeling, {"Berekend"});
    FPeriodeIndeling->OnCalcFields = [](db::TDataSet* DataSet) {
        DataSet->FieldByName("Berekend")
            ->SetAsString(TranslateText(DataSet->FieldByName("PI_BEREKEND")->AsBoolean() ? "Berekend" : "Niet"));
    };
    // From here on, any Open of the period table loads the periods.
    FPeriodeIndeling->AfterOpen = [this](db::TDataSet* DataSet) { PeriodeIndelingAfterOpen(DataSet); };
}

TUniKvTable* TDMBerekening::Table(const std::string& Name) const { return FindAdminTable(this, Name); }

void TDMBerekening::PeriodeIndelingAfterOpen(db::TDataSet* /*DataSet*/) { LoadPeriods(); }

void TDMBerekening::LoadPeriods()
{
    TPeriodState& state = PeriodState();
    // Only a non-empty payroll list stops the load; a list that exists but is empty lets it run
    // again.
    if (state.PayrollPeriods && state.PayrollPeriods->Count() > 0)
        return;
    FAdminPeriodeIndeling->Open();
    // The period table opens without running this again; its handler comes
    // back also when loading fails.
    db::TDataSetNotifyEvent afterOpen = std::exchange(FPeriodeIndeling->AfterOpen, nullptr);
    // TRestore holds a reference to afterOpen, so the handler stays detached through the week and
    // payroll loads below. It comes back when LoadPeriods returns or throws.
    struct TRestore {
        TUniKvTable* Table;
        db::TDataSetNotifyEvent& Handler;
        ~TRestore() { Table->AfterOpen = std::move(Handler); }
    } restore{FPeriodeIndeling, afterOpen};
    FPeriodeIndeling->Open();

    FVersie->Open();
    // When the version table is empty, AdministrationYear keeps its earlier value.
    if (!FVersie->IsEmpty()) {
        FVersie->Last();
        state.AdministrationYear = FVersie->FieldByName("JAARTAL")->AsInteger();
    }
    // Week periods load first. LoadPayrollPeriods then overwrites PeriodCount with the
    // period-table row count and resets MaxHolidayRound, so both end up reflecting the payroll
    // periods.
    LoadWeekPeriods();
    LoadPayrollPeriods();
    // Keeps a second copy of the division kind just derived.
    state.DivisionKindCopy = state.PeriodDivisionKind;
}

void TDMBerekening::LoadWeekPeriods()
{
    TPeriodState& state = PeriodState();
    TPeriodes* weeks = NewPeriodList(state.WeekPeriods);
    state.MaxHolidayRound = 1;
    FWeken->Open();
    // This count is the number of week rows; the payroll load that follows replaces it.
    state.PeriodCount = FWeken->RecordCount();
    for (FWeken->First(); !FWeken->Eof(); FWeken->Next())
        weeks->AddItem(new TPeriode(FWeken->FieldByName("NUMMER")->AsInteger(),
                                    FWeken->FieldByName("PI_VAN")->AsDateTime(),
                                    FWeken->FieldByName("PI_TOT")->AsDateTime(), false));
}

void TDMBerekening::LoadPayrollPeriods()
{
    TPeriodState& state = PeriodState();
    TPeriodes* periods = NewPeriodList(state.PayrollPeriods);
    // Starting at 1 makes the highest round at least 1.
    state.MaxHolidayRound = 1;
    const int32_t rows = FPeriodeIndeling->RecordCount();
    // Example: 12 rows give kind 4 with 12 periods per year.
    const TPeriodDivision division = PeriodDivisionForRows(rows);
    state.PeriodDivisionKind = division.Kind;
    state.PeriodsPerYear = division.PeriodsPerYear;
    state.PeriodCount = rows;
    for (FPeriodeIndeling->First(); !FPeriodeIndeling->Eof(); FPeriodeIndeling->Next()) {
        periods->AddItem(new TPeriode(FPeriodeIndeling->FieldByName("PI_PERIODENUMMER")->AsInteger(),
                                      FPeriodeIndeling->FieldByName("PI_DATUM_BEGIN_PERIODE")->AsDateTime(),
                                      FPeriodeIndeling->FieldByName("PI_DATUM_EINDE_PERIODE")->AsDateTime(),
                                      FPeriodeIndeling->FieldByName("PI_BEREKEND")->AsBoolean()));
        // Example: rounds null, 2 and 3 give 3. All null leaves 1.
        if (db::TField* round = FPeriodeIndeling->FieldByName("PI_VAKANTIE_RONDE"); !round->IsNull())
            state.MaxHolidayRound = std::max(state.MaxHolidayRound, round->AsInteger());
    }
}

void TDMBerekening::CloseTables() { CloseOpenDataSets(this); }

// Both calculation handlers share one body.
void TDMBerekening::QryIncomeTaxCalcFields(db::TDataSet* DataSet) { InstanceDescription(DataSet); }

void TDMBerekening::QryPrnPremiesNewCalcFields(db::TDataSet* DataSet) { InstanceDescription(DataSet); }
