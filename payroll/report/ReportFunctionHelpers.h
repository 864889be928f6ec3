// What the report functions of the design reports (TDMKVDesignReport) and of
// the wage reports (TdmWageReports) answer alike: the functions of the same
// name and the same behaviour, the dataset moves and look-ups (each module
// finds its datasets its own way and says what a missing one answers), the
// period texts, the employees a user may see and the previous year's
// database.
#pragma once

#include "Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDMKVReport;
class TDMKorVane;
class TIdListScope;
struct TEmployeeLimits;
class TUniKvConnection;
namespace db {
class TDataSet;
class Variant;
}  // namespace db

namespace reportfn {

// An argument as text (Null: empty), as a whole number (Null: 0), as a date
// (Null: 0).
std::string Text(const db::Variant& V);
int32_t Int(const db::Variant& V);
double Date(const db::Variant& V);

// Answers the functions that mean the same in every report module: the
// organisation units (UseOrganization, OrginzationRelationTypes,
// OrgUnitRelationName, OrgUnitComNbr, OrgUnitAddress), the user (UserCode,
// GetUserName), the application (GetAppInfo, GetProductName), the
// translations, StringReplace, UseEmployeeListName, RoundWithDecimals,
// CurrencyToText, CurrencyLeftAlignedWithAsteriks and
// SplitIdsInSmallerChuncks (negated and quoted when its fourth and fifth
// arguments say so). Handled is false for any other name.
db::Variant CommonReportFunction(TDMKorVane& Module, const std::string& Name, std::vector<db::Variant>& P,
                                 bool& Handled);

// Whether the function of that upper-cased name changes the world (the
// database, a file, the clipboard, the timing log a file is written from, a
// window, a connection): the report runs such a function once per row,
// however often the band it stands in is laid out.
bool HasEffect(const std::string& UpperName);

// The decimals of RoundWithDecimals: a whole number from -308 to 308 (beyond,
// ten to that power is no double). Raises rtl::Exception for anything else.
int32_t RoundingDecimals(const db::Variant& V);
// RoundWithDecimals: Value rounded half away from zero to Decimals decimals
// (RoundingDecimals). Raises rtl::Exception when the rounded value is beyond
// the largest double (1.7e308 rounded to -308 decimals would be 2e308).
double RoundWithDecimals(const db::Variant& Value, const db::Variant& Decimals);

// DatasetOpen, DatasetFirst, DatasetNext (1 when done), DatasetEOF (1 at the
// end, else 0) and IsDatasetOpen on Data. A missing dataset or an error
// answers the failure value: 0, False for IsDatasetOpen, and MissingEof for
// DatasetEOF.
db::Variant DataSetStep(const std::string& Name, db::TDataSet* Data, int32_t MissingEof);

// Locates Value in Fields of Data (no options): whether a row was found, or
// true whatever it found when AnswerTrue; false on an error (a closed
// dataset, an unknown field).
bool LookupRow(db::TDataSet* Data, const std::string& Fields, const db::Variant& Value, bool AnswerTrue);
// Gives Data the filter text and switches filtering on.
void SetFilterText(db::TDataSet* Data, const std::string& Filter);

// " dd-mm-yyyy t/m dd-mm-yyyy " and "Periode From t/m Until" (the words
// translated).
std::string DateFromUntilText(double From, double Until);
std::string PeriodFromUntilText(int32_t From, int32_t Until);

// The limits of the employees a report run prints (TEmployeeLimits,
// ReportOverview.h): those of the overview's lists when the overview runs the
// report; otherwise those of the user of the module's session, and none for a
// session without program security (the PDF export logs in by itself, as no
// program user).
TEmployeeLimits RunEmployeeLimits(TDMKVReport& Module);
// Every employee within Limits (an employee is one whose wage data hold his
// number: EmployeeRuleJoin, ReportOverview.h), by his number there, in
// number order.
std::vector<std::string> AllowedEmployeeNumbers(const TEmployeeLimits& Limits);
// The same within the limits of Module's run (RunEmployeeLimits).
std::vector<std::string> AllowedEmployeeNumbers(TDMKVReport& Module);
// Why Allowed (AllowedEmployeeNumbers(Limits)) holds nobody, for the report
// log: the user holds no district or no organisation unit, the employees
// within the limits have no employee number, or the limits leave none; empty
// when Allowed holds an employee, or when there are no limits and no
// employee with wage data at all.
std::string NobodyAllowedReason(const TEmployeeLimits& Limits, const std::vector<std::string>& Allowed);
// Of the chosen employee numbers Chosen, those that Allowed
// (AllowedEmployeeNumbers) holds, as they were given, in their order; a
// number is read as a whole number ("+1001" and " 1001" name 1001). Left
// gets the others.
std::vector<std::string> ChosenEmployees(const std::vector<std::string>& Chosen, const std::vector<std::string>& Allowed,
                                         std::vector<std::string>& Left);
// The report log's words for chosen numbers Left that name no employee
// within Limits: "leaves out 1002 (no employee with wage data has that
// number)"; at most 20 numbers are named.
std::string LeftOutText(const std::vector<std::string>& Left, const TEmployeeLimits& Limits);
// The values as comma text.
std::string JoinComma(const std::vector<std::string>& Values);
// Text (blanks around allowed) as a whole number of 32 bits written in
// decimal digits (the runtime's integer reading also takes hex prefixes);
// none for anything else.
std::optional<int32_t> DecimalId(const std::string& Text);

// ReportDataFilter's values as the list of an SQL "in (...)" (the SQL macro's
// text): up to 1500 values (the engine's limit for one list) as checked
// literals ("null" for none; the codes of a text-code filter such as "RAY"
// quoted as they stand); more, when they are all whole numbers, as a
// select from the id lists' table, whose lists live as long as Lists (made
// here when needed). Raises report::EReportError naming FilterName for more
// than 1500 values that are not all whole numbers, or when the database has
// no table of id lists yet (in Dutch, naming whose login makes it).
std::string FilterValueListSql(const std::string& FilterName, const std::vector<std::string>& Values,
                               std::unique_ptr<TIdListScope>& Lists);

// The previous year's database: its name is the setting
// "DatabaseNamePreviousYear"; one connection at a time, freed with its owner.
class TPreviousYearDatabase : public rtl::TComponent {
    RTL_DECLARE_CLASS(TPreviousYearDatabase)
public:
    explicit TPreviousYearDatabase(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
    ~TPreviousYearDatabase() override;

    static std::string DatabaseName();
    // Opens the connection at the configured database location with the
    // logon file "kvlogon.ini"; nil when one is open already or no previous
    // year is configured.
    TUniKvConnection* Open();
    // Disconnects and frees the connection.
    void Close();
    TUniKvConnection* Connection() const { return FConnection; }

protected:
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    TUniKvConnection* FConnection = nullptr;
};

}  // namespace reportfn
