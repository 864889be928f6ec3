// The per-period readers of an employee's circumstances: extra wage data,
// illness, the labour contract, the French options, approved leave and the
// three settlement kinds (end-of-year payment, holiday allowance, vacation
// free time). Each reads one wage period for a list of employees; most give
// one row per employee with the employee id as SerializationId, so that the
// tax options reach them through one-to-one relation columns.
//
// The SQL text of every reader is made by a function of its own (the lines in
// the order they are added), apart from running it. A reader is made with the
// model class it serves (the class recorded in its item).
#pragma once

#include "un_DataReaders.h"

#include <initializer_list>

// ---------------------------------------------------------------- SQL texts

// "<Indent><Expression> as <Alias>," for each column, no comma after the last.
struct TSqlColumn {
    const char* Alias;
    std::string Expression;
};
void AddColumns(TSqlLines& Lines, const std::string& Indent, std::initializer_list<TSqlColumn> Columns);
// The lines as they stand, after the others.
void AddLines(TSqlLines& Lines, std::initializer_list<std::string> More);
// "<id> as Period," for the period.
std::string PeriodColumn(const TReaderPeriod& Period);

// Extra wage data: employees of wage kind 3 are left out; the standard
// function supplies the SF columns; LevensloopValue is the life-course saving
// of the period's number (1 to 13), 0.00 for other numbers. Departement only
// for a French employer.
TSqlLines EmployeePeriodExtraDataSql(const TReaderPeriod& Period, const std::string& EmployeeIds, bool France);
// The employee numbers of the employees, asked for when no extra data was found.
TSqlLines EmployeeNumbersSql(const std::string& EmployeeIds);
// One row per illness case overlapping the period (parameters ZG_DATUM_VAN and
// ZG_DATUM_TOT).
TSqlLines EmployeeIllnessDataSql(const TReaderPeriod& Period, const std::string& EmployeeIds);
// Labour contracts of kind 1 overlapping the period (dates as literals).
TSqlLines EmployeeContractSql(const TReaderPeriod& Period, const std::string& EmployeeIds);
// The French options of the employees; TransfertCPmois "T" when the transfer
// month is the period's id.
TSqlLines EmployeeOptionFranceSql(const TReaderPeriod& Period, const std::string& EmployeeIds);

enum class TSettlementKind { EndYearsPayment, HolidayAllowance, VacationFreeTime };
// The settlements of the kind in the period (":Period"), with the employee's
// standard function.
TSqlLines SettlementSql(TSettlementKind Kind, const std::string& EmployeeIds);
// Approved leave (state 2) of type 7 touching the period (parameters
// LOWERBOUND and UPPERBOUND).
TSqlLines LeaveItemSql(const std::string& EmployeeIds);

// ---------------------------------------------------------------- readers

// One select of Lines run for Served, ":Period" bound to *PeriodId when given.
TkelClassReaderDataSetItem* ReadSingleSelect(const rtl::ClassInfo& Served, const TSqlLines& Lines,
                                             const int32_t* PeriodId);

// A per-period reader serving a model class.
class TServedPeriodEmployeeDataReader : public TPeriodEmployeeDataReader {
public:
    explicit TServedPeriodEmployeeDataReader(const rtl::ClassInfo& Served) : FServed(Served) {}
    TkelClassReaderDataSetItem* Read(TWagePeriod* Period, const std::string& EmployeeIds) const override;
    // The same read by the period's values.
    virtual TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period,
                                                   const std::string& EmployeeIds) const = 0;

protected:
    const rtl::ClassInfo& Served() const { return FServed; }

private:
    const rtl::ClassInfo& FServed;
};

// When nothing was found for a non-empty list of employees, tells the user
// (through the message seam) "There is no Period extra data for employee : "
// with the first employee's number, or "... with internal ids: " with the ids
// when none of them exists; the (empty) item is answered as usual.
class TEmployeePeriodExtraDataDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

class TEmployeeIllnessDataDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

class TEmployeeContractDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

class TEmployeeOptionFranceDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};

// The three settlement readers differ only in their table and columns.
class TSettlementDataReader : public TServedPeriodEmployeeDataReader {
public:
    TSettlementDataReader(const rtl::ClassInfo& Served, TSettlementKind Kind)
        : TServedPeriodEmployeeDataReader(Served), FKind(Kind)
    {
    }
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;

private:
    TSettlementKind FKind;
};

class TEndYearsPaymentSettlementDataReader : public TSettlementDataReader {
public:
    explicit TEndYearsPaymentSettlementDataReader(const rtl::ClassInfo& Served)
        : TSettlementDataReader(Served, TSettlementKind::EndYearsPayment)
    {
    }
};

class THolidayAllowanceSettlementDataReader : public TSettlementDataReader {
public:
    explicit THolidayAllowanceSettlementDataReader(const rtl::ClassInfo& Served)
        : TSettlementDataReader(Served, TSettlementKind::HolidayAllowance)
    {
    }
};

class TVacationFreeTimeSettlementDataReader : public TSettlementDataReader {
public:
    explicit TVacationFreeTimeSettlementDataReader(const rtl::ClassInfo& Served)
        : TSettlementDataReader(Served, TSettlementKind::VacationFreeTime)
    {
    }
};

// Logs "LeaveItems aantal <n>" (WageCalculation, information) with the number
// of rows the opened query reports.
class TLeaveItemDataReader : public TServedPeriodEmployeeDataReader {
public:
    using TServedPeriodEmployeeDataReader::TServedPeriodEmployeeDataReader;
    TkelClassReaderDataSetItem* ReadPeriod(const TReaderPeriod& Period, const std::string& EmployeeIds) const override;
};
