/*
 * Answers the functions that report scripts call and builds the SQL and texts those functions
 * need. CommonReportFunction serves the functions shared by report modules and sets Handled to
 * false for any name it does not know, so the caller can try its own functions. The other helpers
 * round values, step and filter datasets, turn filter values into SQL lists, and work out which
 * employee numbers the user may choose. The last two employee helpers build their selects with
 * EmployeesWithinLimitsSql, so the numbers offered and the reason for offering none come from the
 * same limits. TPreviousYearDatabase holds at most one connection, opened from a setting and
 * dropped when it is closed or freed elsewhere.
 */
#include "ReportFunctionHelpers.h"

#include "DMKVDesignReport.h"
#include "WageReportFunctions.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "ReportExpression.h"
#include "ReportOverview.h"
#include "ReportSql.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "un_DataReaders.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

RTL_IMPLEMENT_CLASS(reportfn::TPreviousYearDatabase, rtl::TComponent)

namespace reportfn {

// Conversions that read NULL as empty text, 0 or date 0.0; Int cuts the 64-bit value to 32 bits.
std::string Text(const db::Variant& V) { return V.IsNull() ? std::string() : V.AsString(); }
int32_t Int(const db::Variant& V) { return V.IsNull() ? 0 : static_cast<int32_t>(V.AsInt64()); }
double Date(const db::Variant& V) { return V.IsNull() ? 0.0 : V.AsDateTime(); }

namespace {

// An optional boolean parameter: absent, NULL or false all give false.
bool Flag(const std::vector<db::Variant>& P, size_t Index)
{
    return P.size() > Index && !P[Index].IsNull() && P[Index].AsBoolean();
}

}  // namespace

// Name is compared exactly, in capitals. Handled is set first and reset only when no name matched.
// P.at raises std::out_of_range when a required parameter is missing. Without a session USERCODE
// answers 0 and GETUSERNAME empty text.
db::Variant CommonReportFunction(TDMKorVane& Module, const std::string& Name, std::vector<db::Variant>& P,
                                 bool& Handled)
{
    Handled = true;
    TKVSession* session = Module.Session();
    if (Name == "USEORGANIZATION")
        return db::Variant(Module.UseOrganizationUnits());
    if (Name == "USERCODE")
        return session ? session->UserCode : 0;
    if (Name == "ORGINZATIONRELATIONTYPES")
        return Module.GetOrganizationRelationTypes();
    if (Name == "ORGUNITRELATIONNAME")
        return Module.GetOrgUnitRelationName(Int(P.at(0)));
    if (Name == "ORGUNITCOMNBR")
        return Module.GetOrgUnitComNbr(Int(P.at(0)), Int(P.at(1)));
    if (Name == "ORGUNITADDRESS")
        return Module.GetOrgUnitAddress(Int(P.at(0)), Int(P.at(1)));
    if (Name == "GETAPPINFO")
        return ApplicationSettings()->VersionInfo()->Version;
    if (Name == "GETPRODUCTNAME")
        return ApplicationSettings()->VersionInfo()->ProductName;
    if (Name == "TRANSLATESTR")
        return TranslateText(Text(P.at(0)));
    if (Name == "TRANSLATEENSTR")
        return TranslateTextEN(Text(P.at(0)));
    if (Name == "TRANSLATEFRSTR")
        return TranslateTextFR(Text(P.at(0)));
    if (Name == "GETUSERNAME")
        return session ? session->Username : std::string();
    if (Name == "STRINGREPLACE") {
        // Parameters are the text, what to find and what to put instead, then two optional flags:
        // 3 asks to replace all and 4 to ignore case. With neither flag the flags stay 0.
        rtl::TReplaceFlags flags = 0;
        if (Flag(P, 3))
            flags |= rtl::rfReplaceAll;
        if (Flag(P, 4))
            flags |= rtl::rfIgnoreCase;
        return rtl::StringReplace(Text(P.at(0)), Text(P.at(1)), Text(P.at(2)), flags);
    }
    if (Name == "USEEMPLOYEELISTNAME") {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText("select display_naam from tbl_werkgever_berekening");
        query->Open();
        // Only the first row is read: true when its display_naam, trimmed, is "T"; an empty table
        // gives false.
        return db::Variant(!query->Eof() && rtl::Trim(query->Fields()->Fields(0)->AsString()) == "T");
    }
    if (Name == "ROUNDWITHDECIMALS")
        return RoundWithDecimals(P.at(0), P.at(1));
    if (Name == "CURRENCYTOTEXT")
        return CurrencyToText(P.at(0).AsCurrency(), Text(P.at(1)));
    if (Name == "CURRENCYLEFTALIGNEDWITHASTERIKS")
        return CurrencyLeftAlignedWithAsteriks(P.at(0).AsFloat(), Int(P.at(1)), Int(P.at(2)), Int(P.at(3)));
    if (Name == "SPLITIDSINSMALLERCHUNCKS")
        return AlgInListCondition(Int(P.at(0)), Text(P.at(1)), Text(P.at(2)), Flag(P, 3), Flag(P, 4));
    Handled = false;
    return {};
}

// The functions that change something rather than only answer. UpperName must already be in
// capitals; the match is exact.
bool HasEffect(const std::string& UpperName)
{
    static const char* const names[] = {
        "SAVECOTISATIONS", "UPDATEWOAFTERPRINT", "WRITELOG", "LOG", "STARTLOG", "CLEARLOG", "LOGSTARTTIME",
        "LOGENDTIME", "OPENDATABASEPREVIOUSYEAR", "CLOSEDATABASEPREVIOUSYEAR", "DATASETTOCLIPBOARD",
        "SHOWMESSAGESCREEN", "DELETEMESSAGESCREEN", "PROGRESMESSAGE", "CAPTIONMESSAGESCREEN"};
    for (const char* name : names)
        if (UpperName == name)
            return true;
    return false;
}

// Accepts NULL (0 decimals) or a whole number within ±max_exponent10, which is 308 for an IEEE
// double. NaN fails the range test because every comparison with it is false. Example: 2.0 gives
// 2, while 2.5 or 400 raise.
int32_t RoundingDecimals(const db::Variant& V)
{
    constexpr int32_t kMost = std::numeric_limits<double>::max_exponent10;
    if (V.IsNull())
        return 0;
    const double decimals = V.Kind() == db::TVarKind::Integer ? static_cast<double>(V.AsInt64()) : V.AsFloat();
    if (!(decimals >= -kMost && decimals <= kMost) || decimals != std::trunc(decimals))
        throw rtl::Exception("RoundWithDecimals: the number of decimals " + V.AsString() + " is not a whole number from " +
                             std::to_string(-kMost) + " to " + std::to_string(kMost));
    return static_cast<int32_t>(decimals);
}

double RoundWithDecimals(const db::Variant& Value, const db::Variant& Decimals)
{
    const double value = Value.AsFloat();
    const int32_t decimals = RoundingDecimals(Decimals);
    // An input that is already infinite is passed on; only a finite value that rounding makes
    // non-finite raises.
    const double rounded = AlgRound(value, decimals);
    if (std::isfinite(value) && !std::isfinite(rounded))
        throw rtl::Exception("RoundWithDecimals: " + rtl::FloatToStr(value) + " rounded to " +
                             std::to_string(decimals) + " decimals is beyond the largest number");
    return rounded;
}

// DATASETOPEN, DATASETFIRST and DATASETNEXT answer 1 when they succeed. A null dataset, an unknown
// name or a std::exception from the dataset gives the failure answer instead of raising.
db::Variant DataSetStep(const std::string& Name, db::TDataSet* Data, int32_t MissingEof)
{
    // What a call answers when it cannot do its work.
    const auto failure = [&]() -> db::Variant {
        if (Name == "ISDATASETOPEN")
            return db::Variant(false);
        if (Name == "DATASETEOF")
            return db::Variant(MissingEof);
        return db::Variant(0);
    };
    if (!Data)
        return failure();
    try {
        if (Name == "DATASETOPEN")
            Data->Open();
        else if (Name == "DATASETFIRST")
            Data->First();
        else if (Name == "DATASETNEXT")
            Data->Next();
        else if (Name == "DATASETEOF")
            return Data->Eof() ? 1 : 0;
        else if (Name == "ISDATASETOPEN")
            return db::Variant(Data->Active());
        else
            return failure();
        return 1;
    } catch (const std::exception&) {
        return failure();
    }
}

// Locate moves the cursor when it finds the row. With AnswerTrue the answer is true whenever Data
// exists and Locate does not raise, found or not. A null Data or an exception gives false.
bool LookupRow(db::TDataSet* Data, const std::string& Fields, const db::Variant& Value, bool AnswerTrue)
{
    try {
        const bool found = Data && Data->Locate(Fields, Value);
        return Data && (AnswerTrue || found);
    } catch (const std::exception&) {
        return false;
    }
}

// Data must not be null; the filter text is set before filtering is switched on.
void SetFilterText(db::TDataSet* Data, const std::string& Filter)
{
    Data->SetFilter(Filter);
    Data->SetFiltered(true);
}

// Keeps a leading space before the first date and a trailing one after the second, around the
// translated "t/m".
std::string DateFromUntilText(double From, double Until)
{
    return rtl::FormatDateTime(" dd-mm-yyyy", From) + " " + TranslateText("t/m") + " " +
           rtl::FormatDateTime("dd-mm-yyyy ", Until);
}

// Example: From 1 and Until 12 give "Periode 1 t/m 12", with both words translated.
std::string PeriodFromUntilText(int32_t From, int32_t Until)
{
    return TranslateText("Periode") + " " + std::to_string(From) + " " + TranslateText("t/m") + " " +
           std::to_string(Until);
}

// Uses the string list's CommaText, so values are quoted by that list's rules rather than simply
// joined with commas.
std::string JoinComma(const std::vector<std::string>& Values)
{
    rtl::TStringList list;
    for (const std::string& v : Values)
        list.Add(v);
    return list.CommaText();
}

// Trims, then needs the whole rest to be a decimal int32. " 42 " gives 42; "4x", "+5", empty text
// and values past the int32 range give none.
std::optional<int32_t> DecimalId(const std::string& Text)
{
    const std::string digits = rtl::Trim(Text);
    int32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return id;
}

// Text codes go quoted, up to 1500. Other values go through SqlValueList up to 1500. Longer lists
// must be whole int32 numbers, which are stored in a temporary id list kept in Lists. Lists is
// created on first need and kept for later calls that pass the same pointer. The answer is the
// list's inner select, for the caller's own "in (...)".
std::string FilterValueListSql(const std::string& FilterName, const std::vector<std::string>& Values,
                               std::unique_ptr<TIdListScope>& Lists)
{
    constexpr size_t MostListValues = 1500;
    const bool codes = ReportFilterValueKind(FilterName) == TFilterValueKind::TextCode;
    if (codes && Values.size() > MostListValues)
        throw report::EReportError("ReportDataFilter: the filter " + FilterName + " has " +
                                   std::to_string(Values.size()) +
                                   " values, more than the 1500 one list of codes may hold");
    // Codes of a text column as they stand; other values as numbers where
    // they read as whole numbers (SqlValue).
    if (codes)
        return report::SqlTextList(Values);
    if (Values.size() <= MostListValues)
        return report::SqlValueList(Values);
    std::string ids;
    for (const std::string& value : Values) {
        const std::optional<int32_t> id = DecimalId(value);
        if (!id)
            throw report::EReportError("ReportDataFilter: the filter " + FilterName + " has " +
                                       std::to_string(Values.size()) +
                                       " values, more than the 1500 one list may hold, and '" + value +
                                       "' is no whole number: a longer list must hold whole numbers only");
        // Each id is written back from its number, so " 007" goes into the list as "7".
        ids += (ids.empty() ? "" : ",") + std::to_string(*id);
    }
    if (!Lists)
        Lists = std::make_unique<TIdListScope>();
    // "(ID in (select ID from TMP_ID_LISTS where LIST_ID = n))": the macro
    // stands inside an "in (...)" of its own, so it takes the select.
    const std::string condition = IdListCondition("ID", ids);
    const std::string head = "(ID in (";
    // These checks guard the substr below: the prefix must be there, two closing characters must
    // be left to drop, and the list table must be named. Any other shape means the table is
    // missing.
    if (condition.compare(0, head.size(), head) != 0 || condition.size() < head.size() + 2 ||
        condition.find("TMP_ID_LISTS") == std::string::npos) {
        // The table is a schema correction that waits for a login that may
        // make it.
        std::string login;
        const std::string whom = SchemaChangersText(DefaultDatabaseName, login);
        throw report::EReportError(rtl::Format(
            TranslateText("ReportDataFilter: het filter %s heeft %d waarden, meer dan de 1500 die één lijst kan "
                          "bevatten, en de tabel voor lange lijsten van nummers (TMP_ID_LISTS) staat nog niet in de "
                          "database. Die wordt gemaakt bij de volgende aanmelding van %s."),
            {FilterName, static_cast<int64_t>(Values.size()), whom}));
    }
    // Example: "(ID in (select ID from TMP_ID_LISTS where LIST_ID = 3))" gives "select ID from
    // TMP_ID_LISTS where LIST_ID = 3".
    return condition.substr(head.size(), condition.size() - head.size() - 2);
}

TEmployeeLimits RunEmployeeLimits(TDMKVReport& Module)
{
    // With an overview form, its rights and country decide. Otherwise the session's rights decide,
    // and there are no limits without a session or its program security.
    if (auto* form = dynamic_cast<TReportOverview*>(Module.OverviewForm))
        return EmployeeLimits(form->Rights, Module.Kind, form->CountryCode);
    TKVSession* session = Module.Session();
    if (!session || !session->ProgramSecurity())
        return {};
    std::string country;
    try {
        country = Module.GetEmployerCountryCode();
    } catch (const EInvalidCountryCode&) {
        // An employer of no known country: no country's rule.
    }
    return EmployeeLimits(TOverviewRights::FromSession(session), Module.Kind, country);
}

namespace {

// The employees with wage data within Limits, with Number ("is not null":
// those with an employee number, the employees of EmployeeRuleJoin; "is
// null": those without), as the select of their numbers.
std::string EmployeesWithinLimitsSql(const TEmployeeLimits& Limits, const char* Number)
{
    // Lines are joined with CR LF. The limits' joins and conditions are bound to the employee's
    // WE_REL_ID through the alias loon.
    std::string sql = "select distinct loon.WE_WERKNEMERNUMMER from TBL_WERKNEMER_LOONTECHNISCH loon";
    for (const std::string& join : Limits.Joins("loon.WE_REL_ID"))
        sql += "\r\n" + join;
    sql += "\r\nwhere loon.WE_WERKNEMERNUMMER " + std::string(Number);
    for (const std::string& condition : Limits.Conditions("loon.WE_REL_ID"))
        sql += "\r\nand " + condition;
    return sql;
}

}  // namespace

std::vector<std::string> AllowedEmployeeNumbers(const TEmployeeLimits& Limits)
{
    // An employee without a number cannot be chosen by number, and no list
    // offers him: a list of numbers leaves him out (an empty value would make
    // every statement that compares the list with a number column fail).
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // "order by 1" sorts on the number column as the database compares it.
    query->SQL()->SetText(EmployeesWithinLimitsSql(Limits, "is not null") + "\r\norder by 1");
    query->Open();
    std::vector<std::string> numbers;
    for (; !query->Eof(); query->Next())
        numbers.push_back(query->Fields()->Fields(0)->AsString());
    return numbers;
}

std::vector<std::string> AllowedEmployeeNumbers(TDMKVReport& Module)
{
    return AllowedEmployeeNumbers(RunEmployeeLimits(Module));
}

// Kept numbers stay in the order and form of Chosen, duplicates included. Each is looked up in the
// form report::SqlInteger gives it. Text that is no whole number goes to Left, which is appended
// to and never cleared.
std::vector<std::string> ChosenEmployees(const std::vector<std::string>& Chosen, const std::vector<std::string>& Allowed,
                                         std::vector<std::string>& Left)
{
    const std::set<std::string> allowed(Allowed.begin(), Allowed.end());
    std::vector<std::string> kept;
    for (const std::string& number : Chosen) {
        bool employee = false;
        if (report::IsWholeNumberText(number))
            try {
                employee = allowed.count(report::SqlInteger(number)) > 0;
            } catch (const report::EReportError&) {  // past 64 bits: no employee's
            }
        (employee ? kept : Left).push_back(number);
    }
    return kept;
}

std::string LeftOutText(const std::vector<std::string>& Left, const TEmployeeLimits& Limits)
{
    // Example: with 23 numbers left out, the first 20 are named and then " and 3 more".
    constexpr size_t mostNamed = 20;
    std::string named;
    for (size_t i = 0; i < Left.size() && i < mostNamed; ++i)
        named += (i == 0 ? "" : ", ") + Left[i];
    if (Left.size() > mostNamed)
        named += " and " + std::to_string(Left.size() - mostNamed) + " more";
    return "leaves out " + named + " (no employee with wage data" +
           (Limits.Any() ? std::string(" whom the user may see") : std::string()) + " has " +
           (Left.size() == 1 ? "that number" : "those numbers") + ")";
}

// Empty when someone is allowed. When nobody is, the causes are tried in order: no district, no
// organisation unit, only employees without a number, then none at all. Without limits and with no
// numberless employees the answer is also empty.
std::string NobodyAllowedReason(const TEmployeeLimits& Limits, const std::vector<std::string>& Allowed)
{
    if (!Allowed.empty())
        return "";
    // Districts set but holding no district, as opposed to not limited by district.
    if (Limits.Districts && Limits.Districts->empty())
        return "the user is limited to the employees of his districts and holds no district";
    if (Limits.UnitsOfUser) {
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText("select first 1 uo.UO_ID from TBL_USER_ORGUNIT uo "
                              "inner join TBL_ORGUNIT_UNITS ou on (ou.OU_ID = uo.UO_OU_ID) where uo.UO_USER_ID = :USR");
        query->ParamByName("USR")->SetAsInteger(*Limits.UnitsOfUser);
        query->Open();
        if (query->Eof())
            return "the user is limited to the employees of his organisation units and holds no unit";
    }
    rtl::Owned<TUniKvQuery> numberless(AlgCreateQuery(DefaultDatabaseName));
    numberless->SQL()->SetText(EmployeesWithinLimitsSql(Limits, "is null"));
    numberless->Open();
    if (!numberless->Eof())
        return Limits.Any() ? "the employees the user may see have no employee number"
                            : "no employee with wage data has an employee number";
    return Limits.Any() ? "the employees the user may see are none" : "";
}

// ---- previous year

TPreviousYearDatabase::~TPreviousYearDatabase() { Close(); }

// Each call makes a new settings module and reads the setting, empty when it is not set.
std::string TPreviousYearDatabase::DatabaseName()
{
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    return settings->GetSetting("DatabaseNamePreviousYear", "", 0, 0);
}

TUniKvConnection* TPreviousYearDatabase::Open()
{
    // While a connection is held, Open answers nullptr and keeps that connection.
    if (FConnection)
        return nullptr;
    const std::string name = DatabaseName();
    if (name.empty())
        return nullptr;  // no previous year configured
    const TLocalConfiguration& config = LocalConfig();
    // An empty configured location falls back to the local host.
    const std::string location = config.DatabaseLocation.empty() ? config.LocalHost : config.DatabaseLocation;
    FConnection = AlgOpenConnection(name, location, config.TypeServer, config.UseLogonFile,
                                    config.DataFolder + "/kvlogon.ini");
    // Asks to be told when the connection is freed elsewhere, so Notification can clear the
    // pointer before it dangles.
    if (FConnection)
        FConnection->FreeNotification(this);
    return FConnection;
}

void TPreviousYearDatabase::Close()
{
    // The field is cleared and the notification removed before the connection is destroyed. That
    // way its destruction neither reaches Notification nor leaves FConnection pointing at freed
    // memory.
    TUniKvConnection* connection = FConnection;
    if (!connection)
        return;
    FConnection = nullptr;
    connection->RemoveFreeNotification(this);
    connection->Disconnect();
    rtl::Destroy(connection);
}

// Calls the base first, then only forgets the connection, since it is already being freed.
void TPreviousYearDatabase::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FConnection)
        FConnection = nullptr;
}

}  // namespace reportfn
