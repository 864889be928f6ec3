// Reading tax employees, their tax years and everything one wage period's
// calculation reads, as dataset items for the relational dataset reader.
#pragma once

#include "un_DataReaders.h"
#include "un_EmployeeData.h"
#include "un_SettingsReaders.h"

#include <cstdint>
#include <string>

class TkelClassReaderDataSetItem;
class TkelNameOrderedSet;
class TWagePeriod;

// The model classes of the settings the tax options carry.
TTaxSettingsClasses TaxSettingsModelClasses();

// The tax employees (one row per employee of relation kind 13 with wage
// data); Employee and TaxOptions by the relation id, WageCalculation by the
// employee's calculation. Made with the class it serves.
TSqlLines TaxEmployeeSql(const std::string& EmployeeIds);
// The tax years (TTaxYear) of the employees, owned by their employee
// ("TaxYears").
TSqlLines TaxYearSql(const std::string& EmployeeIds);

class TTaxEmployeeDataReader : public TEmployeeDataReader {
public:
    explicit TTaxEmployeeDataReader(const rtl::ClassInfo& Served) : FServed(Served) {}
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;

    // A new set (the caller's) of the wage calculations, stored calculations,
    // wage periods, allowance distributions, taxability kinds and allowances
    // (all rows).
    static TkelNameOrderedSet* ReadCalculationData();
    // A new set (the caller's) of every item the calculation of Period reads
    // for the employees: employees with their code tables and personal data,
    // tax options with their settings, the period's records, tax years, leave,
    // the tax periods (exactly the period when EvaluatedPeriodOnly, else a
    // recalculation when RecalculatePeriod, else the period and the one
    // before) and the VFT and save-you-earn reservations with their
    // accruals. The French options only for a French employer.
    static TkelNameOrderedSet* ReadEmployeeData(TWagePeriod* Period, const std::string& EmployeeIds,
                                                bool EvaluatedPeriodOnly, bool RecalculatePeriod);

private:
    const rtl::ClassInfo& FServed;
};

class TTaxYearDataReader : public TEmployeeDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
    // A new set (the caller's) with the one item of the tax periods: all of
    // the employees' periods in kind 1 for PeriodId -1, else those of Kind.
    static TkelNameOrderedSet* ReadTaxPeriods(const std::string& EmployeeIds, int32_t PeriodId, int32_t Kind,
                                              bool EvaluatedOnly);
};
