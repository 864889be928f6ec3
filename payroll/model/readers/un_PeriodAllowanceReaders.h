// Per-period readers of an employee's allowances and correction hours.
//
// The allowance reader runs up to four selects into one dataset: the fixed
// allowances (skipped in the holiday period, number 14), the fixed allowances
// spread over projects, the allowances of the period and the period's
// allowances spread over projects; then it numbers the records 1..n
// (SerializationId, SerializationName "EmployeeAllowance<n>" and ID).
// Spreading over projects is on for a user with activity 29370: allowances of
// distribution kind 3 then come per project, valued by the days the employee
// worked productively on that project in the period (the database procedure
// SP_DAYS_PROJECT), and every row carries DistributionValueProject and
// DistributionValueByDay. With it off those two fields do not exist.
//
// The correction-hour reader runs two grouped selects: added hours ("F") and
// subtracted hours ("T"). A group's LowerBound is its date, its UpperBound the
// date plus (added) or minus (subtracted) the group's hours. For a Dutch
// employer the wage base includes the hour-wage surcharge.
//
// The SQL texts are made apart from running them, as in un_PeriodEmployeeReaders.
#pragma once

#include "un_PeriodEmployeeReaders.h"

// ---------------------------------------------------------------- SQL texts

// Whether the fixed allowances are read in the period (not in period 14).
bool ReadsFixedAllowances(const TReaderPeriod& Period);

// The employee's fixed allowances with the period's id as Period (they have
// no period of their own). With ProjectDistribution, those of distribution
// kind 3 are left to FixedAllowanceByProjectSql.
TSqlLines FixedAllowanceSql(const TReaderPeriod& Period, const std::string& EmployeeIds, bool ProjectDistribution);
// The fixed allowances of distribution kind 3, one row per allowance valued
// for its project; rows of no value on the project are left out.
TSqlLines FixedAllowanceByProjectSql(const TReaderPeriod& Period, const std::string& EmployeeIds);
// The allowances entered for the period (":Period"). With
// ProjectDistribution, those of distribution kind 3 are left to
// PeriodAllowanceByProjectSql.
TSqlLines PeriodAllowanceSql(const TReaderPeriod& Period, const std::string& EmployeeIds, bool ProjectDistribution);
// The period's allowances of distribution kind 3 valued for their project;
// rows of no value on the project are left out.
TSqlLines PeriodAllowanceByProjectSql(const TReaderPeriod& Period, const std::string& EmployeeIds);

// The correction hours charged into the period (":Period"), grouped per
// employee, kind, date, function, project, contract, task, work order,
// percentage, periods, days and sign: added hours, or with Subtracted the
// subtracted ones. Netherlands adds the hour-wage surcharge to WageBase.
TSqlLines CorrectionHourItemSql(bool Subtracted, const std::string& EmployeeIds, bool Netherlands);

// ---------------------------------------------------------------- readers

// True when the current session has activity 29370 (no session: false).
bool ProjectDistributionOn();

class TEmployeeAllowanceDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    // Spreads over projects when ProjectDistributionOn().
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds,
                                           bool ProjectDistribution) const;
};

// The wage base is Dutch when the employer's country is "NL".
class TCorrectionHourItemDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};
