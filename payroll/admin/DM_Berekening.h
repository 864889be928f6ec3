// The calculation code tables and the payroll period division.
#pragma once

#include "KvSession.h"

class TUniKvTable;

class TDMBerekening : public TDataModule {
    RTL_DECLARE_CLASS(TDMBerekening)
public:
    // Makes the tables (closed) with a data source each.
    explicit TDMBerekening(rtl::TComponent* AOwner = nullptr);

    TUniKvTable* Tbl_Berekening_Periode_Indeling() const { return FPeriodeIndeling; }
    TUniKvTable* Tbl_Admin_Periode_Indeling() const { return FAdminPeriodeIndeling; }
    TUniKvTable* Tbl_Versie() const { return FVersie; }
    TUniKvTable* Tbl_Weken() const { return FWeken; }
    TUniKvTable* Tbl_Fin_Premie_Desc() const { return FFinPremieDesc; }
    // Any table of the module by its component name; nil when none.
    TUniKvTable* Table(const std::string& Name) const;

    // Fills the shared period state (PeriodState()) from the period tables:
    // the administration year, the week periods, the division of the year by
    // the number of rows of the period table, the payroll periods and the
    // highest holiday round. Runs when the period table opens; does nothing
    // while the payroll periods are loaded already.
    void LoadPeriods();
    // Closes every table of the module that is open.
    void CloseTables();

    // Calculated field InstantieOmschrijving of the premium and income-tax
    // queries of the calculation screens (bound there, not here).
    static void QryIncomeTaxCalcFields(db::TDataSet* DataSet);
    static void QryPrnPremiesNewCalcFields(db::TDataSet* DataSet);

private:
    void PeriodeIndelingAfterOpen(db::TDataSet* DataSet);
    void LoadWeekPeriods();
    void LoadPayrollPeriods();

    TUniKvTable* FPeriodeIndeling;
    TUniKvTable* FAdminPeriodeIndeling;
    TUniKvTable* FVersie;
    TUniKvTable* FWeken;
    TUniKvTable* FFinPremieDesc;
};

// The division of a year into payroll periods by the number of rows of the
// period table: kind 4 (12 periods) for 12 rows, kind 8 (one period per row)
// above 53 rows, kind 7 (52 periods) for 15 to 53 rows, else kind 5 (13
// periods).
struct TPeriodDivision {
    int32_t Kind;
    int32_t PeriodsPerYear;
};
TPeriodDivision PeriodDivisionForRows(int32_t RowCount);
