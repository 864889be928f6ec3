// The readers of the personnel code tables and of the relation data of
// employees (accounts, addresses, personal data). Each answers a new reader
// item over a memory dataset laid out as the relational dataset writer lays
// out its served class (un_DataReaders.h).
#pragma once

#include "un_DataReaders.h"

#include <string>
#include <vector>

// One column of a select list: "  Expression as Alias" followed by a comma
// unless it is the last; without Alias, Expression is the whole line.
struct TSelectColumn {
    std::string Alias;
    std::string Expression;
};

// Adds "select" and one line per column.
void AddSelectList(TReaderRun& Run, const std::vector<TSelectColumn>& Columns);

// The select of one code table read as categories: SerializationId, ID and
// CategoryID share the key expression, SerializationName is the class's
// prefix and the key column; the table's own category constant, name and
// description, and an optional extra column.
struct TCategoryTable {
    const char* Prefix;        // "CivilStatus"
    const char* Key;           // "BS_KODE_BURGELIJKE_STAAT" (or a cast of it)
    const char* KeyColumn;     // the column the serialisation name appends
    const char* Category;      // "\"Civil\""
    const char* Name;          // nullptr: no Name column
    const char* Description;
    const char* ExtraAlias;    // nullptr: none
    const char* ExtraExpression;
    const char* Table;         // "  TBL_..."
    const char* Filter;        // with one %s for the ids
    const char* AllRowsWhere;  // the condition line without ids (after a "where" line), or nullptr
    const char* WhereWord;     // "where" or "WHERE"
    const char* OrderColumn;   // "  BS_KODE_BURGELIJKE_STAAT"
};

// Reads a category table for the class ItemClass.
TkelClassReaderDataSetItem* ReadCategoryTable(const TCategoryTable& Table, const rtl::ClassInfo& ItemClass,
                                              const std::string& Ids);

#define KEL_CATEGORY_READER(Name)                                                  \
    class Name : public TRelationalDataReader {                                    \
    public:                                                                        \
        TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;  \
    };

// Civil states (TCivilStatus, "Civil"), by their codes.
KEL_CATEGORY_READER(TCivilStatusDataReader)
// Functions (TFunction, "FUNC") with their level, by their codes.
KEL_CATEGORY_READER(TFunctionDataReader)
// Titles (TTitle, "TITLE"), by their ids.
KEL_CATEGORY_READER(TTitleDataReader)
// Health insurances (THealthInsurance, "HI"): the addresses numbered from 1000
// up, or those of the given numbers.
KEL_CATEGORY_READER(THealthInsuranceDataReader)
// Health services (THealthService, "HS"): the addresses numbered below 1000,
// or those of the given numbers.
KEL_CATEGORY_READER(THealthServiceDataReader)
// Labour relations (TLabourRelation, "LabRel"), by their ids.
KEL_CATEGORY_READER(TLabourRelationDataReader)
// Wage groups (TWageGroup, "WG"), by their codes.
KEL_CATEGORY_READER(TWageGroupDataReader)
// Wage kinds (TWageKind, "WK"), by their codes.
KEL_CATEGORY_READER(TWageKindDataReader)
// Relation kinds (TRelationKind): the description group "RS", by their codes.
KEL_CATEGORY_READER(TRelationKindDataReader)
// Banks (TBank), by their codes.
KEL_CATEGORY_READER(TBankDataReader)
// Income-tax templates (TIncomeTaxTemplate), by their ids.
KEL_CATEGORY_READER(TIncomeTaxTemplateDataReader)

#undef KEL_CATEGORY_READER

// Every income tax of every template, one object per link row (TIncomeTax).
// Ids are employee ids: when the session uses organisation units, a tax tied
// to units drops out unless one of the employees belongs to one of them.
class TIncomeTaxDataReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

// The bank accounts of employees (TAccount). In a French administration
// (employer country "FR") only the default accounts of kind 1: those of
// employees in service whose leaving record is for another period than the
// first one not yet calculated, and, for those leaving in that period, the
// account with the bank of the leaving record.
class TAccountDataReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
    // The employer's country code (first row of TBL_WERKGEVER_NAW), read
    // while none is known and then kept for the life of the process.
    static std::string GetEmployerCountryCode();
    // Forgets the kept code (the library's unload).
    static void ForgetEmployerCountryCode();
};

// The addresses of relations (TAddress), by relation ids.
class TAddressDataReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

// The personal data of employees (TPersonalData), by relation ids; keyed by
// the contact id.
class TPersonalDataDataReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};
