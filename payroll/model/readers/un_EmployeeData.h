// The readers of employees, their functions and income-tax template periods,
// and the two bundles the tax-employee reader calls while it collects the
// data of a wage period.
#pragma once

#include "un_DataReaders.h"

#include <cstdint>
#include <string>

class TkelDate;
class TkelNameOrderedSet;

// Employees (TEmployee), by relation ids.
class TEmployeeDataReader : public TEmployeeDataDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;

    // A new set of the code-table items: banks, civil states, relation kinds,
    // titles, labour relations, health services and insurances, functions,
    // wage groups and kinds (all rows), the income taxes (filtered for the
    // employees) and the income-tax templates (all rows).
    static TkelNameOrderedSet* ReadCodeTables(const std::string& EmployeeIds);
    // A new set of the employees' accounts, addresses, personal data,
    // functions at ReferenceDate and income-tax template periods.
    static TkelNameOrderedSet* ReadRelationData(const std::string& EmployeeIds, TkelDate* ReferenceDate);
};

// Employee functions (TEmployeeFunction), by relation ids.
class TEmployeeFunctionDataReader : public TEmployeeDataDataReader {
public:
    // The functions with their start date as reference date.
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
    // The functions with ReferenceDate (nil: their start date) as reference
    // date; in a wage period numbered 14 the period wage is a quarter of the
    // tariff.
    TkelClassReaderDataSetItem* ReadAtDate(const std::string& EmployeeIds, TkelDate* ReferenceDate) const;
};

// The income-tax template periods of employees (TEmployeeIncomeTaxTemplate).
class TEmployeeIncomeTaxTemplateDataReader : public TEmployeeDataDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
};

// The number (WP_NR) of the wage period that contains Date; 0 when none does.
int32_t WagePeriodNumberAt(TkelDate* Date);
