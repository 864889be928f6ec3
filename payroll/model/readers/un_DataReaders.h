// The protocol of the SQL data readers: each reader fetches payroll data from
// the database into a memory dataset laid out as the relational dataset
// writer lays out a class (kelDataSetSn.h) and hands it over in a
// TkelClassReaderDataSetItem, which the dataset reader turns into objects.
//
// Every read runs the same steps (TReaderRun): a memory dataset named after
// the served class, a uni-directional query on the default database, the SQL
// added line by line with the id filter lines only for a non-empty id list,
// each select opened and copied into the memory dataset (the first copy makes
// the fields; later ones fill the fields whose name and type match), optional
// renumbering, and the item over the dataset (the item owns it).
//
// Column conventions of a reader's select: "SerializationId" (unique: the key,
// the employee's relation id for one-row-per-employee tables, or -1 and
// renumbered), "SerializationName" (the class's short name in double quotes ||
// the key), "ID", owner keys named after the owner's relation, and columns named
// after published properties; Booleans as "T"/"F", no date as null or
// "12/30/1899".
//
// Ids lists cross as comma-separated decimal ids (empty: all rows); every id is
// parsed as an integer and written back as one before it reaches SQL.
#pragma once

#include "DateUtils.h"
#include "Handles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {
class TMemDataSet;
class TDataSet;
}
namespace rtl {
class ClassInfo;
}
class TUniKvQuery;
class TkelClassReaderDataSetItem;
class TWagePeriod;

// The date as a double-quoted SQL literal "mm/dd/yyyy" ("/" whatever the date
// separator of the format settings).
std::string QuotedSQLDate(rtl::TDateTime Date);

// The condition that the row interval [StartColumn, EndColumn] overlaps the
// period from LowerBound to UpperBound, with the dates as literals: it starts
// within the period and ends after it, ends within it, lies within it, is open
// (end null or "12/30/1899") and starts by the period's end, or encloses it.
std::string PeriodOverlapConditionByDates(const std::string& StartColumn, const std::string& EndColumn,
                                          rtl::TDateTime LowerBound, rtl::TDateTime UpperBound);

// The lines of a reader's SQL text, made apart from running them.
using TSqlLines = std::vector<std::string>;

// ---- id lists
//
// A statement with a long list of literal ids is slow in the engine: preparing
// and freeing it grows with the list, and "col in (v1, ..., vn)" tests every
// row against the whole list (rows times ids). So a list longer than
// IdListLiteralLimit() goes into the global temporary table TMP_ID_LISTS
// (LIST_ID, ID; ON COMMIT PRESERVE ROWS: its rows belong to the attachment and
// outlive the transaction that wrote them, so that the readers' statements,
// each in a transaction of its own, see them) and the condition selects from
// it. Shorter lists keep the literal text.
//
// A list goes into the table only while a TIdListScope is alive on the
// thread; scopes nest, and the lists made inside them are kept, one per id
// text, until the outermost ends, which deletes their rows. The ids are
// written in a transaction of their own on the default database's connection
// (committed at once: a transaction of the caller that is rolled back later
// cannot take them away from statements still to come). Each list gets a
// number never used before in the process, so lists of nested or interleaved
// reads never mix. Without a scope, or on a database without the table, the
// condition is the literal text.
//
// The longest list that stays literal: 50 ids. Measured on a database of
// 1,000 employees, the readers of 10 and 30 employees are quicker with
// literals (the engine looks each id up in the employee column's index), those
// of 60 and more through the table (whose condition tests each row of the
// table once). A test may set another limit.
int32_t IdListLiteralLimit();
void SetIdListLiteralLimit(int32_t Value);
// Whether Ids (comma-separated) holds more than IdListLiteralLimit() ids.
bool IsLongIdList(const std::string& Ids);
// How many lists the process has written into the table so far.
int32_t IdListsWritten();

class TIdListScope {
public:
    TIdListScope();
    ~TIdListScope();
    TIdListScope(const TIdListScope&) = delete;
    TIdListScope& operator=(const TIdListScope&) = delete;
};

// The condition that Column holds one of Ids (comma-separated integers; an
// empty list gives " 1 = 1 "): AlgInListCondition(1499, Column, Ids) up to
// IdListLiteralLimit() ids or without a scope, else
// "(Column in (select ID from TMP_ID_LISTS where LIST_ID = n))". Column must be
// a column name and every id an integer (as AlgInListCondition requires).
std::string IdListCondition(const std::string& Column, const std::string& Ids);

// Appends Prefix and IdListCondition(Column, EmployeeIds) when EmployeeIds is
// not empty.
void AddEmployeeFilterLines(TSqlLines& Lines, const std::string& Prefix, const std::string& Column,
                            const std::string& EmployeeIds);

// What the per-period readers use of a wage period: its id (":Period"), its
// number and its bounds (0, the zero date, for a missing bound).
struct TReaderPeriod {
    int32_t ID = 0;
    int32_t Nr = 0;
    rtl::TDateTime LowerBound = 0;
    rtl::TDateTime UpperBound = 0;
};
TReaderPeriod ReaderPeriodOf(const TWagePeriod& Period);

// One read: the memory dataset, the query and the steps of the protocol. A run
// is an id list scope of its own.
class TReaderRun {
public:
    // The memory dataset (named after ItemClass) and the query.
    explicit TReaderRun(const rtl::ClassInfo& ItemClass);
    ~TReaderRun();
    TReaderRun(const TReaderRun&) = delete;
    TReaderRun& operator=(const TReaderRun&) = delete;

    TUniKvQuery* Query() const { return FQuery.Get(); }
    db::TMemDataSet* DataSet() const { return FDataSet; }

    void Add(const std::string& Line);
    void AddLines(const TSqlLines& Lines);
    // Adds Prefix and the employee condition (IdListCondition) when EmployeeIds
    // is not empty.
    void AddEmployeeFilter(const std::string& Prefix, const std::string& Column, const std::string& EmployeeIds);
    // Adds Format (one %s) filled with the checked ids when Ids is not empty.
    void AddIdFilter(const std::string& Format, const std::string& Ids);
    // ":Period" := the period's id.
    void BindPeriod(int32_t PeriodId);
    // The parameters of AlgPeriodOverlapCondition(StartColumn, EndColumn).
    void BindPeriodBounds(const std::string& StartColumn, const std::string& EndColumn, rtl::TDateTime LowerBound,
                          rtl::TDateTime UpperBound);

    // Opens the query, hands it to Opened (when given), appends its rows to
    // the memory dataset, closes the query and clears its text for the next
    // select.
    void Select(const std::function<void(TUniKvQuery*)>& Opened = {});

    // Numbers the records from the last to the first: record k (k = the
    // record count down to 1) gets SerializationId k, SerializationName Name
    // followed by k and, with SetId, ID k.
    void Renumber(const std::string& Name, bool SetId);

    // The item over the memory dataset; the run is done.
    TkelClassReaderDataSetItem* Finish();

private:
    TIdListScope FIdLists;  // the run's long id lists live as long as the run
    const rtl::ClassInfo& FItemClass;
    db::TMemDataSet* FDataSet;
    rtl::Owned<TUniKvQuery> FQuery;
};

// Appends Source's rows (it is opened when closed and read to its end) to
// Target: when Target has no fields yet they are made like Source's (a
// "SerializationName" text at least 128 characters wide) and every value is
// copied; otherwise only into the fields whose name (without regard
// to case) and type match, an auto-increment column also filling an Integer
// field.
void AppendDataSet(db::TDataSet* Source, db::TMemDataSet* Target);

// The reader families. Readers keep no state: each member is used through one
// instance, and its Read answers a new item that the caller owns.

// Reads by a list of the served table's keys.
class TRelationalDataReader {
public:
    virtual ~TRelationalDataReader() = default;
    virtual TkelClassReaderDataSetItem* Read(const std::string& Ids) const = 0;
};

// Reads per employee (relation ids; IdListCondition).
class TEmployeeDataDataReader {
public:
    virtual ~TEmployeeDataDataReader() = default;
    virtual TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const = 0;
};

// Reads per employee for one wage period (":Period" is the period's id; its
// bounds limit dated rows).
class TPeriodEmployeeDataReader {
public:
    virtual ~TPeriodEmployeeDataReader() = default;
    virtual TkelClassReaderDataSetItem* Read(TWagePeriod* Period, const std::string& EmployeeIds) const = 0;
};
