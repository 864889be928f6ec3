// The wage reports' functions: their registration with the report and the
// answer to each call.
#include "dm_WageReports.h"

#include "DMKVDesignReport.h"
#include "DesignReportInterfaces.h"
#include "ReportFunctionHelpers.h"
#include "WageReportData.h"
#include "WageReportFunctions.h"
#include "WageReportSql.h"

#include "AlgFunc.h"
#include "DataSet.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "MemDataSet.h"
#include "Report.h"
#include "ReportOverview.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelUserMessaging.h"

#include <algorithm>
#include <unordered_map>

using reportfn::Int;
using reportfn::Text;

// Each row of WageReportFunctions() is registered with the report. Both lambdas capture this, so
// the module has to outlive every call the report makes through them.
void TdmWageReports::RegisterReportFunctions(report::TReport* Report)
{
    // Every registered function is evaluated in expressions through frxReportUserFunction, the SQL
    // one included. A call that nothing answers gives back a default-constructed Variant.
    auto handler = [this](const std::string& Name, std::vector<db::Variant>& Params) {
        db::Variant result;
        frxReportUserFunction(Name, Params, result);
        return result;
    };
    // ReportDataFilter may stand in an SQL macro of the report's queries:
    // there its values are checked literals (or the id lists' table), and the
    // var argument receives the text the function gives in an expression.
    auto sqlHandler = [this](const std::string&, std::vector<db::Variant>& Params) {
        const std::string filter = Text(Params.at(0));
        const std::string text = ReportDataFilterText(filter);
        Params.at(1) = text;
        // The filter text is split by the string list's comma rules and empty entries are skipped,
        // so a blank part adds no empty value to the SQL list. The filter name, the values and
        // FIdLists then build the macro's SQL.
        rtl::TStringList list;
        list.SetCommaText(text);
        std::vector<std::string> values;
        for (int32_t i = 0; i < list.Count(); ++i)
            if (!list.Strings(i).empty())
                values.push_back(list.Strings(i));
        return db::Variant(reportfn::FilterValueListSql(filter, values, FIdLists));
    };
    // Names are upper-cased here so that the REPORTDATAFILTER match and the HasEffect test ignore
    // how the declaration spells them. Functions that HasEffect accepts are marked to run once per
    // row; all others carry no effect.
    for (const TWageReportFunction& function : WageReportFunctions()) {
        const std::string upper = rtl::UpperCase(WageReportFunctionName(function));
        if (upper == "REPORTDATAFILTER")
            Report->AddSqlFunction(function.Declaration, function.Category, function.Description, handler,
                                   sqlHandler);
        else
            Report->AddFunction(function.Declaration, function.Category, function.Description, handler,
                                reportfn::HasEffect(upper) ? report::TFunctionEffect::OncePerRow
                                                           : report::TFunctionEffect::None);
    }
}

// Looks the upper-cased name up in the function table and lets AnswerReportFunction answer it.
// Result is overwritten only when some handler claimed the name; otherwise it keeps whatever the
// report passed in. A std::exception from any handler becomes a message through
// ReportFunctionFailed instead of escaping into the report engine.
void TdmWageReports::frxReportUserFunction(const std::string& MethodName, std::vector<db::Variant>& Params,
                                           db::Variant& Result)
{
    const std::string name = rtl::UpperCase(MethodName);
    // A row that is registered but not dispatched answers nothing.
    // The rows by upper-cased name (the first row of a name).
    static const std::unordered_map<std::string, const TWageReportFunction*> rows = [] {
        std::unordered_map<std::string, const TWageReportFunction*> byName;
        for (const TWageReportFunction& function : WageReportFunctions())
            byName.emplace(rtl::UpperCase(WageReportFunctionName(function)), &function);
        return byName;
    }();
    const auto row = rows.find(name);
    if (row == rows.end() || !row->second->Dispatched)
        return;
    try {
        bool handled = false;
        db::Variant answer = AnswerReportFunction(name, Params, handled);
        if (handled)
            Result = std::move(answer);
    } catch (const std::exception& E) {
        ReportFunctionFailed(name, E.what());
    }
}

// Title and text come from WageReportFailure for the function's name, and the exception's own text
// appears only in the logged line, never in a dialog. Without a user-messaging object, a plain
// information box is shown instead.
void TdmWageReports::ReportFunctionFailed(const std::string& Name, const std::string& Error)
{
    const TWageReportFailure failure = WageReportFailure(Name);
    if (ToValue == 1 && !OverviewForm) {
        // The PDF export's road: nobody watches a dialog.
        Log(failure.Title + ": " + failure.Text + " (" + Error + ")");
        return;
    }
    if (TkelUserMessaging* messaging = UserMessaging())
        ShowUserMessage(messaging, failure.Title, failure.Text, rtl::TMsgDlgType::mtInformation, TkelButtons{mbtnOK},
                        mbtnOK, 0, "TdmWageReports");
    else
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation, failure.Title + ": " + failure.Text);
}

// Gets the already upper-cased name from AnswerReportFunction, which forwards exactly these five
// names. The closing throw is therefore reached only if the two lists stop matching, and it then
// ends in ReportFunctionFailed like any other handler error.
db::Variant TdmWageReports::FrenchReportFunction(const std::string& MethodName, std::vector<db::Variant>& Params)
{
    if (MethodName == "INITTOTALCOTISATIONS")
        return db::Variant(InitTotalCotisations(Text(Params.at(0))));
    if (MethodName == "TOTALCOTISATIONS")
        return db::Variant(TotalCotisations(nullptr));
    if (MethodName == "SAVECOTISATIONS")
        return db::Variant(SaveCotisations());
    if (MethodName == "GETASSEDICREPORTDATA") {
        // The step yields no value; the function's result stays unset.
        GetAssedicReportData();
        return {};
    }
    if (MethodName == "LOADCUMULDATAFR")
        return db::Variant(LoadCumulDataFr());
    throw rtl::Exception("Not a French report function: " + MethodName);
}

// SetQuerySql comes before the parameter calls because ParamByName works on the parameters of the
// query's current SQL. Both queries are then opened with EMPLOYEE and PERIOD set to 0.
void TdmWageReports::OpenPayslipQueries()
{
    SetQuerySql(FHourSpecification, EmployeeHourSpecificationSql(0, false));
    SetQuerySql(FFunctionsPerPeriod, EmployeeFunctionsPerPeriodSql(false));
    for (TUniKvQuery* query : {FHourSpecification, FFunctionsPerPeriod}) {
        query->ParamByName("EMPLOYEE")->SetAsInteger(0);
        query->ParamByName("PERIOD")->SetAsInteger(0);
        query->Open();
    }
}

// Created on first use with the module as owner and reused by every later call.
// OPENDATABASEPREVIOUSYEAR and CLOSEDATABASEPREVIOUSYEAR both go through here, so even a close
// creates the helper when none exists yet.
reportfn::TPreviousYearDatabase* TdmWageReports::PreviousYear()
{
    if (!FPreviousYear)
        FPreviousYear = rtl::New<reportfn::TPreviousYearDatabase>(this);
    return FPreviousYear;
}

// Unlike PreviousYear, this never creates the helper: it gives nullptr until a previous-year
// function has run.
TUniKvConnection* TdmWageReports::PreviousYearConnection() const
{
    return FPreviousYear ? FPreviousYear->Connection() : nullptr;
}

// Query comes out true in two cases: the name is a TUniKvQuery component of the module, or the
// report's dataset of that name is one of the seven side queries listed below. A name found
// nowhere returns nullptr with Query false.
db::TDataSet* TdmWageReports::ComponentDataSet(const std::string& Name, bool& Query) const
{
    // A query of the module (its own component, or one of its side queries
    // the report sees by name), else a dataset of the report's list.
    Query = false;
    if (auto* query = dynamic_cast<TUniKvQuery*>(FindComponent(Name))) {
        Query = true;
        return query;
    }
    db::TDataSet* data = FReport->FindDataSet(Name);
    for (TUniKvQuery* own : {FHourSpecification, FFunctionsPerPeriod, FCourseOfLife, FSaveAsYouEarn, FBankAccounts,
                             FWageHistory, FGroupedHours})
        Query = Query || (data && data == own);
    return data;
}

// Sources are tried in a fixed order and the first that gives something wins. With an item, the
// order is the item's ticked values, then its free condition, then (for WNM or PERS) every
// employee number the run may print. Without an item, JSON-selected values come first, then all
// allowed numbers when ReportParams is set and the filter is for employees. Anything else yields
// an empty string. SameText makes the filter names case-insensitive.
std::string TdmWageReports::ReportDataFilterText(const std::string& FilterName)
{
    TReportItem* item = Item();
    const bool employees = rtl::SameText(FilterName, "WNM") || rtl::SameText(FilterName, "PERS");
    // Chosen employee numbers are held to the employees the run may print, as
    // the module's own selection is.
    const auto chosen = [&](const std::vector<std::string>& Values) {
        if (!employees)
            return reportfn::JoinComma(Values);
        std::vector<std::string> left;
        return reportfn::JoinComma(reportfn::ChosenEmployees(Values, reportfn::AllowedEmployeeNumbers(*this), left));
    };
    if (!item) {
        // Without the overview (the PDF export) the JSON parameters select, as
        // they select the module's periods and employees: an array of no
        // values selects nobody (an SQL macro makes it "null").
        if (auto values = SelectedValues(FilterName))
            return chosen(*values);
        if (ReportParams && employees)
            return reportfn::JoinComma(reportfn::AllowedEmployeeNumbers(*this));
        return {};
    }
    // Periodes is checked before the value lists, so a ticked period list is never used, and its
    // condition text skips the employee restriction.
    if (rtl::SameText(FilterName, "Periodes"))
        return item->GetFilterCondition("Periodes");
    // A list with no row ticked chooses nobody (an SQL macro makes it "null").
    if (auto values = item->GetFilterValues(FilterName))
        return chosen(*values);
    if (std::string condition = rtl::Trim(item->GetFilterCondition(FilterName)); !condition.empty())
        return condition;
    if (employees)
        return reportfn::JoinComma(reportfn::AllowedEmployeeNumbers(*this));
    return {};
}

// Handled starts true and is set back to false only at the end, when no name below matched; each
// branch returns directly. Errors thrown here reach frxReportUserFunction's catch, except in
// LOOKUPBDE, which turns them into False.
db::Variant TdmWageReports::AnswerDataSetFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled)
{
    Handled = true;
    if (Name == "DATASETFIRST" || Name == "DATASETNEXT" || Name == "DATASETEOF")
        // Only the datasets that were read; a name without one is at its end.
        return reportfn::DataSetStep(Name, DataSetNamed(Text(P.at(0))), 1);
    // LOOKUP converts its key to a 64-bit integer, while LOOKUPCOMBINED passes the Variant
    // unchanged. Datasets read for the report are searched first; only a name without one goes to
    // ComponentDataSet.
    if (Name == "LOOKUPCOMBINED" || Name == "LOOKUP") {
        const std::string name = Text(P.at(0));
        const std::string fields = Text(P.at(1));
        const db::Variant value = Name == "LOOKUP" ? db::Variant(P.at(2).AsInt64()) : P.at(2);
        if (db::TDataSet* data = DataSetNamed(name))
            return db::Variant(reportfn::LookupRow(data, fields, value, false));
        // A query answers True whatever the look-up found.
        bool query = false;
        db::TDataSet* data = ComponentDataSet(name, query);
        return db::Variant(reportfn::LookupRow(data, fields, value, query));
    }
    if (Name == "LOOKUPBDE") {
        const std::string name = Text(P.at(0));
        bool query = false;
        // An empty name, an unknown name or any std::exception from the look-up gives False. The
        // query flag from ComponentDataSet is not passed on, so the answer is what the look-up
        // itself returned.
        db::TDataSet* data = name.empty() ? nullptr : ComponentDataSet(name, query);
        if (!data)
            return db::Variant(false);
        try {
            return db::Variant(reportfn::LookupRow(data, Text(P.at(1)), db::Variant(P.at(2).AsInt64()), false));
        } catch (const std::exception&) {
            return db::Variant(false);
        }
    }
    // Unlike the tax-year and employee filters, FILTER accepts any dataset that ComponentDataSet
    // finds, and it answers False instead of throwing when there is none.
    if (Name == "FILTER") {
        bool query = false;
        db::TDataSet* data = ComponentDataSet(Text(P.at(0)), query);
        if (!data)
            return db::Variant(false);
        reportfn::SetFilterText(data, Text(P.at(1)));
        return db::Variant(true);
    }
    if (Name == "SETTAXYEARFILTER" || Name == "SETEMPLOYEEPERIODFILTER") {
        const std::string name = Text(P.at(0));
        db::TDataSet* data = DataSetNamed(name);
        if (!data)
            throw rtl::Exception("No dataset " + name + " was read for the report");
        // The arguments are kept in the module's fields before the filter is applied, so their
        // values stay available after the call.
        if (Name == "SETTAXYEARFILTER") {
            TaxYearFilter = Int(P.at(1));
            SetTaxYearFilter(data, TaxYearFilter);
        } else {
            FilterEmployeeField = Text(P.at(1));
            FilterPeriodField = Text(P.at(2));
            FilterEmployee = Int(P.at(3));
            FilterPeriod = Int(P.at(4));
            SetEmployeePeriodFilter(data, FilterEmployeeField, FilterPeriodField, FilterEmployee, FilterPeriod);
        }
        return db::Variant(true);
    }
    if (Name == "DATASETTOCLIPBOARD") {
        const std::string name = Text(P.at(0));
        db::TDataSet* data = DataSetNamed(name);
        // The clipboard copy falls back to the report's own dataset list, which the filter setters
        // above do not.
        if (!data)
            data = FReport->FindDataSet(name);
        if (!data)
            throw rtl::Exception("No dataset " + name + " for the clipboard");
        AlgCopyDataSetToClipboard(data, Int(P.at(1)), Int(P.at(2)), true);
        return {};
    }
    if (Name == "PROCESDATAWAGECALCULATION") {
        // ProcessWageData runs only once the reader datasets exist; without them the call fails
        // with a message instead of returning a value.
        if (!ReaderDataSets())
            throw rtl::Exception("No wage data were read for the report");
        return ProcessWageData();
    }
    Handled = false;
    return {};
}

// Two groups share this function. The six date and period names need the overview form; the rest
// need the report item, except REPORTDATAFILTER, which works without one. Handled is reset to true
// between the groups and to false at the end when nothing matched.
db::Variant TdmWageReports::AnswerFormFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled)
{
    static const char* const formNames[] = {"DATEFROM",     "DATEUNTIL",     "PERIODFROM",
                                            "PERIODUNTIL",  "DATEFROMUNTIL", "PERIODFROMUNTIL"};
    Handled = std::find(std::begin(formNames), std::end(formNames), Name) != std::end(formNames);
    if (Handled) {
        auto* form = dynamic_cast<IDesignReportOverview*>(OverviewForm);
        if (!form)
            throw rtl::Exception("The function " + Name + " needs the report overview");
        // DateFrom and DateUntil are stored in the module. Each single-date call refreshes only
        // its own field; DATEFROMUNTIL refreshes both.
        if (Name == "DATEFROM" || Name == "DATEFROMUNTIL")
            DateFrom = form->DateFrom();
        if (Name == "DATEUNTIL" || Name == "DATEFROMUNTIL")
            DateUntil = form->DateUntil();
        if (Name == "DATEFROM" || Name == "DATEUNTIL")
            return rtl::FormatDateTime("dd-mm-yyyy", Name == "DATEFROM" ? DateFrom : DateUntil);
        if (Name == "DATEFROMUNTIL")
            return reportfn::DateFromUntilText(DateFrom, DateUntil);
        if (Name == "PERIODFROM")
            return form->GetPeriodFrom();
        if (Name == "PERIODUNTIL")
            return form->GetPeriodUntil();
        // GetPeriodFrom is read into a local first because C++ leaves the order of argument
        // evaluation unspecified; this fixes the order of the two form reads.
        const int32_t from = form->GetPeriodFrom();
        return reportfn::PeriodFromUntilText(from, form->GetPeriodUntil());
    }
    Handled = true;
    // The filter text is written into the second argument, the var parameter, and is also
    // returned.
    if (Name == "REPORTDATAFILTER") {
        std::string text = ReportDataFilterText(Text(P.at(0)));
        P.at(1) = text;
        return text;
    }
    if (Name == "REPORTDATAORDER" || Name == "REPORTDATAOPTION") {
        TReportItem* item = Item();
        if (!item)
            throw rtl::Exception("The function " + Name + " needs the report item");
        if (Name == "REPORTDATAORDER") {
            // The sort order goes back the same way, through the first argument as well as the
            // result.
            std::string text = item->GetSortOrder();
            P.at(0) = text;
            return text;
        }
        // False or-combined with the option's value: False when the item has
        // no such option, else the value.
        const TReportValue value = item->GetParamValue(Text(P.at(0)));
        // A bool, int32_t or string option is returned as that type; any other alternative of
        // TReportValue gives False.
        if (const bool* flag = std::get_if<bool>(&value))
            return db::Variant(*flag);
        if (const int32_t* index = std::get_if<int32_t>(&value))
            return *index;
        if (const std::string* text = std::get_if<std::string>(&value))
            return *text;
        return db::Variant(false);
    }
    Handled = false;
    return {};
}

// The shared handlers are asked first, then the data-set group, then the form group, and the first
// to set Handled wins. A name any of them answers therefore never reaches the module-specific
// branches below. An unknown name leaves Handled false, so Result stays unchanged in
// frxReportUserFunction.
db::Variant TdmWageReports::AnswerReportFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled)
{
    if (db::Variant result = reportfn::CommonReportFunction(*this, Name, P, Handled); Handled)
        return result;
    if (db::Variant result = AnswerDataSetFunction(Name, P, Handled); Handled)
        return result;
    if (db::Variant result = AnswerFormFunction(Name, P, Handled); Handled)
        return result;
    Handled = true;
    if (Name == "LOADWAGEHOURSPECIFICATIONONEEMPLOYEE")
        return LoadWagehourSpecificationOneEmployee(Int(P.at(0)), Int(P.at(1)));
    if (Name == "GETHOURSPECIFICATIONOPTIONS")
        return HourOptions;
    // Answered as the integer 1 or 0, not as a Boolean.
    if (Name == "GETHOURSPECIFICATIONPEREMPLOYEEPERPAGE")
        return OnePagePerEmployee ? 1 : 0;
    if (Name == "LOADEMPLOYEEFUNCTIONSANDSUPPLEMENTS")
        return LoadEmployeeFunctionsAndSupplements(Int(P.at(0)), Int(P.at(1)));
    if (Name == "LOADSAVEYOUEARNDATA")
        return LoadSaveYouEarnData(Int(P.at(0)), Int(P.at(1)));
    if (Name == "INITTOTALCOTISATIONS" || Name == "TOTALCOTISATIONS" || Name == "SAVECOTISATIONS" ||
        Name == "GETASSEDICREPORTDATA" || Name == "LOADCUMULDATAFR")
        return FrenchReportFunction(Name, P);
    if (Name == "GETDATABASENAMEPREVIOUSYEAR")
        return reportfn::TPreviousYearDatabase::DatabaseName();
    if (Name == "OPENDATABASEPREVIOUSYEAR") {
        // 0 when a connection is open already (or none could be opened).
        TUniKvConnection* connection = PreviousYear()->Open();
        return connection ? db::Variant(connection->DatabaseName()) : db::Variant(0);
    }
    if (Name == "CLOSEDATABASEPREVIOUSYEAR") {
        PreviousYear()->Close();
        return {};
    }
    // Gives False both when there is no current session and when the session lacks the activity.
    if (Name == "CHECKACTIVITYPRESENCE") {
        TKVSession* session = CurrentSession();
        return db::Variant(session && session->HasActivity(Int(P.at(0))));
    }
    if (Name == "PERIODESELECTIONSTR")
        return PeriodeSelectionStr(Text(P.at(0)), Text(P.at(1)), Text(P.at(2)), Text(P.at(3)));
    Handled = false;
    return {};
}
