// Per-period readers of an employee's money items: loans, advances, company
// cars, waged allowances, net components and hour wages of one wage period.
// Each dataset carries the owner key of the tax options' relation (Loans,
// CorrectionAllowances, Advances, Cars, WagedAllowances, NettoComponents,
// WageHours) with the employee id. SQL texts are made apart from running them,
// as in un_PeriodEmployeeReaders.
#pragma once

#include "un_PeriodEmployeeReaders.h"

#include <vector>

// One row per loan of the period; every loan keeps a name of its own (an
// employee may have two loans in one period).
TSqlLines EmployeeLoanSql(const std::string& EmployeeIds);
// One row per correction allowance charged into the period.
TSqlLines CorrectionAllowanceSql(const std::string& EmployeeIds);
// One row per advance of the period.
TSqlLines EmployeeAdvanceSql(const std::string& EmployeeIds);
// The cars assigned to the employees in the period (parameters
// PeriodLowerBound, PeriodUpperBound, ZeroDate); brand, model and ownership
// descriptions: the brand by the car's brand value, model and ownership by
// the car's own key. The select lists IsPrivateUse twice (the same column):
// the query names the second one apart (ISPRIVATEUSE_1), so the dataset holds
// one IsPrivateUse field with the first column's value.
TSqlLines EmployeeTaxCarSql(const TReaderPeriod& Period, const std::string& EmployeeIds);
// The waged allowances of the period with their allowance's kind.
TSqlLines EmployeeWagedAllowancesSql(const std::string& EmployeeIds);
// The four selects of the net components, in the order they run: advances
// (deductions, "T"), loans ("F"), and the waged allowances whose allowance is
// calculated net (VG_KODE_BEREKENING 6): allowances (kind 1, "F") and
// deductions (kind 2, "T"). Only the advances carry NettoCumulativeValue (0).
std::vector<TSqlLines> EmployeeNettoComponentsSql(const std::string& EmployeeIds);
// One row per function of the employee and supplement of the period that
// applies to it (a supplement for function -1 applies to every function of
// the employee), with the function's and supplement's descriptions and the
// supplement's project; functions without a supplement give one row.
TSqlLines EmployeeHourWagesSql(const TReaderPeriod& Period, const std::string& EmployeeIds);

class TEmployeeLoanDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

class TCorrectionAllowanceDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

class TEmployeeAdvanceDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

class TEmployeeTaxCarDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

// AllowanceDeduction is true exactly for allowances of kind 2 (deductions).
class TEmployeeWagedAllowancesDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

// The four selects of the net components appended into one dataset (the
// first makes the fields), numbered 1..n (SerializationId, ID and the name
// "NettoComponents" followed by the number).
class TEmployeeNettoComponentsDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

// The hour wages numbered 1..n (SerializationId, ID and the name "WageHours"
// followed by the number).
class TEmployeeHourWagesDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};
