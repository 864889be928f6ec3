// The wage report module's functions: their registration, the answer of each
// kind of function (reader datasets, look-ups, filters, the overview's
// periods and filters, texts and amounts, the previous year), the rows that
// are registered but answer nothing, a failing function's one message (or
// report-log line on the PDF export's road), and where a name shared with
// the design reports answers otherwise.
#include "dm_WageReports.h"

#include "DMKVDesignReport.h"
#include "WageReportFunctions.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "MemDataSet.h"
#include "MessageSeam.h"
#include "Report.h"
#include "ReportOverview.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelUserMessaging.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

std::string Shown(const db::Variant& V) { return V.IsNull() ? std::string("<null>") : V.AsString(); }

// Collects what the message seam shows, through a user-messaging object
// without dialogs (as the library sets one up without widgets).
class TShownMessages {
public:
    TShownMessages()
    {
        // Freeing the previous messaging object may put back the handler it
        // replaced: the recording handler comes after it.
        SetUserMessaging(new TkelUserMessaging(nullptr, nullptr, nullptr));
        FScope = std::make_unique<rtl::TMessageHandlerScope>(
            [this](rtl::TMsgDlgType, const std::string& Text) { Lines.push_back(Text); });
    }
    ~TShownMessages() { FScope.reset(); }
    std::vector<std::string> Lines;

private:
    std::unique_ptr<rtl::TMessageHandlerScope> FScope;
};

// A wage report's entry of the overview's list, with its filters and options.
TReportItem& WageReportItem(TReportOverview& Form, TReportList& List, const char* Filters, const char* Params)
{
    List.Form = &Form;
    auto added = std::make_unique<TReportItem>();
    added->DocumentClass = "TdmWageReports";
    added->Filters = std::make_unique<TNameValueLines>(Filters);
    added->Params = std::make_unique<TReportParamList>(Params);
    return List.Add(std::move(added));
}

class WageReportFunctionsModule : public ::testing::Test {
protected:
    WageReportFunctionsModule()
    {
        AlgSetEnglishSeparators();
        database.RunSql(
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_FUNCTIE) values (1, 1001, 2);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_FUNCTIE) values (2, 1002, 1);");
        module->RegisterReportFunctions(module->frxReport());
        // A dataset that was read (a result dataset) and one the report only lists.
        auto* taxes = rtl::New<db::TMemDataSet>();
        taxes->SetName("Taxes_Horizontal");
        taxes->FieldDefs()->Add("_TaxYear", db::TFieldType::ftInteger, 0, false);
        taxes->FieldDefs()->Add("Amount", db::TFieldType::ftInteger, 0, false);
        taxes->Open();
        for (const auto& [year, amount] : {std::pair{7, 100}, {8, 200}, {7, 300}}) {
            taxes->Append();
            taxes->FieldByName("_TaxYear")->SetAsInteger(year);
            taxes->FieldByName("Amount")->SetAsInteger(amount);
            taxes->Post();
        }
        module->AddResultDataSet(taxes, true);
        listed = rtl::New<db::TMemDataSet>(module.Get());
        listed->SetName("Listed");
        listed->FieldDefs()->Add("Code", db::TFieldType::ftInteger, 0, false);
        listed->Open();
        listed->Append();
        listed->FieldByName("Code")->SetAsInteger(5);
        listed->Post();
        module->frxReport()->SetDataSet("Listed", listed);
        module->qryEmployeeHourSpecification()->SQL()->SetText("select 1 as X from RDB$DATABASE");
        module->qryEmployeeHourSpecification()->Open();
        module->frxReport()->SetDataSet("EmployeeHourSpecification", module->qryEmployeeHourSpecification());
    }
    ~WageReportFunctionsModule() override { AlgSetEnglishSeparators(); }

    // The answer of one call; "<unchanged>" when Result kept its value.
    std::string Call(const std::string& Name, std::vector<db::Variant> Args = {})
    {
        db::Variant result("<unchanged>");
        module->frxReportUserFunction(Name, Args, result);
        LastArgs = Args;
        return Shown(result);
    }

    TPayrollTestDatabase database;
    rtl::Owned<TdmWageReports> module{rtl::New<TdmWageReports>()};
    db::TMemDataSet* listed = nullptr;
    std::vector<db::Variant> LastArgs;
};

}  // namespace

TEST_F(WageReportFunctionsModule, RegistersEveryRowInOrderWithItsCategory)
{
    const std::vector<report::TReportFunction>& registered = module->frxReport()->Functions();
    ASSERT_EQ(registered.size(), WageReportFunctions().size());
    ASSERT_EQ(registered.size(), 55u);
    for (size_t i = 0; i < registered.size(); ++i) {
        EXPECT_EQ(registered[i].Declaration, WageReportFunctions()[i].Declaration);
        EXPECT_EQ(registered[i].Description, WageReportFunctions()[i].Description);
        const char* category = i == 46                ? "Korvane Math functions"
                               : i >= 47 && i <= 49 ? "Korvane prevyear methods"
                                                      : "Korvane methods";
        EXPECT_EQ(registered[i].Category, category) << registered[i].Name;
    }
    // Setup registers them too (here for a report the catalogue lacks: nothing more to prepare).
    rtl::Owned<TdmWageReports> other(rtl::New<TdmWageReports>());
    other->ToValue = 1;
    other->Setup();
    EXPECT_EQ(other->frxReport()->Functions().size(), 55u);
}

// Every dispatched row is answered (its result set, or its failure shown);
// the two rows that are registered only answer nothing.
TEST_F(WageReportFunctionsModule, EveryDispatchedRowIsAnswered)
{
    for (const TWageReportFunction& function : WageReportFunctions()) {
        const report::TReportFunction parsed = report::ParseFunctionDeclaration(function.Declaration);
        // These two make the process-wide application settings, which live
        // until the process ends.
        if (rtl::SameText(parsed.Name, "GetAppInfo") || rtl::SameText(parsed.Name, "GetProductName"))
            continue;
        TShownMessages shown;
        const std::string result = Call(rtl::UpperCase(parsed.Name), std::vector<db::Variant>(parsed.Params.size()));
        const bool answered = result != "<unchanged>" || !shown.Lines.empty();
        EXPECT_EQ(answered, function.Dispatched) << parsed.Name;
        EXPECT_LE(shown.Lines.size(), 1u) << parsed.Name;
    }
}

// One case per kind of row, called as the report engine calls them.
TEST_F(WageReportFunctionsModule, AnswersEachKindOfFunction)
{
    module->HourOptions = 3;
    const struct {
        const char* What;
        std::string Name;
        std::vector<db::Variant> Args;
        std::string Expected;
    } cases[] = {
        {"read dataset: first", "DATASETFIRST", {"Taxes_Horizontal"}, "1"},
        {"read dataset: next", "DATASETNEXT", {"Taxes_Horizontal"}, "1"},
        {"read dataset: not at its end", "DATASETEOF", {"Taxes_Horizontal"}, "0"},
        {"only read datasets move", "DATASETFIRST", {"Listed"}, "0"},
        {"lookup in a read dataset", "LOOKUP", {"Taxes_Horizontal", "Amount", 300}, "True"},
        {"lookup in a read dataset, no row", "LOOKUP", {"Taxes_Horizontal", "Amount", 999}, "False"},
        {"combined lookup", "LOOKUPCOMBINED", {"Taxes_Horizontal", "Amount", 200}, "True"},
        {"lookup in a listed dataset", "LOOKUP", {"Listed", "Code", 5}, "True"},
        {"lookup in a listed dataset, no row", "LOOKUP", {"Listed", "Code", 6}, "False"},
        {"lookup on the module's query: True without a match", "LOOKUP", {"EmployeeHourSpecification", "X", 2}, "True"},
        {"lookup on the module's query: an error is False", "LOOKUP", {"EmployeeHourSpecification", "Y", 1}, "False"},
        {"lookup of nothing", "LOOKUP", {"Nothing", "X", 1}, "False"},
        {"query lookup without a query", "LOOKUPBDE", {"", "X", 1}, "False"},
        {"query lookup", "LOOKUPBDE", {"Listed", "Code", "5"}, "True"},
        {"filter on nothing", "FILTER", {"Nothing", "Code = 5"}, "False"},
        {"hour options", "GETHOURSPECIFICATIONOPTIONS", {}, "3"},
        {"one page per employee", "GETHOURSPECIFICATIONPEREMPLOYEEPERPAGE", {}, "0"},
        {"text", "STRINGREPLACE", {"aXbxc", "x", "-", true, true}, "a-b-c"},
        {"rounding", "ROUNDWITHDECIMALS", {2.345, 2}, "2.35"},
        {"asterisk fill", "CURRENCYLEFTALIGNEDWITHASTERIKS", {1234.5, 15, 2, 12}, "****1,234.50"},
        {"ids, negated", "SPLITIDSINSMALLERCHUNCKS", {2, "ID", "1,2,3", true, false},
         AlgInListCondition(2, "ID", "1,2,3", true, false)},
        {"employee list name", "USEEMPLOYEELISTNAME", {}, "False"},
        {"organisation units", "USEORGANIZATION", {}, "False"},
        {"activity without a session", "CHECKACTIVITYPRESENCE", {21480}, "False"},
        {"previous year not configured", "GETDATABASENAMEPREVIOUSYEAR", {}, ""},
        {"nothing to open", "OPENDATABASEPREVIOUSYEAR", {}, "0"},
        {"filter without a report item", "REPORTDATAFILTER", {"WNM", db::Variant()}, ""},
        {"registered, not dispatched", "LOG", {"a line"}, "<unchanged>"},
        {"registered, not dispatched", "EMPLOYEEWAGEJOURNAL", {}, "<unchanged>"},
        {"a design report's name", "DATASETOPEN", {"Taxes_Horizontal"}, "<unchanged>"},
        {"unknown", "NOSUCHFUNCTION", {}, "<unchanged>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.Name, c.Args), c.Expected) << c.What;
}

TEST_F(WageReportFunctionsModule, FiltersOfReadDatasets)
{
    db::TDataSet* taxes = module->DataSetNamed("Taxes_Horizontal");
    EXPECT_EQ(Call("SETTAXYEARFILTER", {"Taxes_Horizontal", 7}), "True");
    EXPECT_EQ(module->TaxYearFilter, 7);
    EXPECT_EQ(taxes->RecordCount(), 2);
    EXPECT_EQ(Call("SETEMPLOYEEPERIODFILTER", {"Taxes_Horizontal", "_TaxYear", "Amount", 8, 200}), "True");
    EXPECT_EQ(module->FilterPeriod, 200);
    EXPECT_EQ(module->FilterEmployeeField, "_TaxYear");
    EXPECT_EQ(taxes->RecordCount(), 1);
    // A listed dataset takes a filter text.
    EXPECT_EQ(Call("FILTER", {"Listed", "Code = 6"}), "True");
    EXPECT_TRUE(listed->Filtered());
    EXPECT_EQ(listed->Filter(), "Code = 6");
}

// The report item and the overview form: the chosen filter values, the
// periods filter, the employee fallback, options, sort order, periods and dates.
TEST_F(WageReportFunctionsModule, ReadsTheOverviewsItemAndForm)
{
    TReportOverview form;
    TReportList list;
    TReportItem& item = WageReportItem(form, list, "WNM=WE_WERKNEMERNUMMER\r\nAFD=WE_AFDELING\r\nPERS=PE_NUMMER",
                                       "Totaal=TKvRPCheckBox;CHECKED=TRUE\r\nTitel=TKvRPEdit;TEXT=Jaar");
    form.FilterPanels["AFD"].Values = "\"Noord\"";
    form.Periods = {{true, 4, rtl::EncodeDate(2013, 4, 1), rtl::EncodeDate(2013, 4, 30)},
                    {true, 6, rtl::EncodeDate(2013, 6, 1), rtl::EncodeDate(2013, 6, 30)}};
    form.PeriodsOpen = true;
    module->ReportItem = &item;
    module->OverviewForm = &form;

    EXPECT_EQ(Call("REPORTDATAFILTER", {"AFD", db::Variant()}), "Noord");
    EXPECT_EQ(Call("REPORTDATAFILTER", {"WNM", db::Variant()}), "1001,1002");  // every employee
    EXPECT_EQ(LastArgs.at(1).AsString(), "1001,1002");                         // the var argument
    EXPECT_EQ(Call("REPORTDATAFILTER", {"ONBEKEND", db::Variant()}), "");
    EXPECT_EQ(Call("REPORTDATAFILTER", {"Periodes", db::Variant()}), item.GetFilterCondition("Periodes"));
    form.FilterPanels["WNM"].Values = "1002";
    EXPECT_EQ(Call("REPORTDATAFILTER", {"WNM", db::Variant()}), "1002");
    EXPECT_EQ(Call("REPORTDATAOPTION", {"Totaal"}), "True");
    EXPECT_EQ(Call("REPORTDATAOPTION", {"Titel"}), "Jaar");
    EXPECT_EQ(Call("REPORTDATAOPTION", {"Geen"}), "False");  // False or-combined with nothing
    EXPECT_EQ(Call("REPORTDATAORDER", {db::Variant()}), item.GetSortOrder());
    EXPECT_EQ(Call("PERIODFROM"), "4");
    EXPECT_EQ(Call("PERIODUNTIL"), "6");
    EXPECT_EQ(Call("PERIODFROMUNTIL"), "Periode 4 t/m 6");
    EXPECT_EQ(Call("DATEFROM"), "01-04-2013");
    EXPECT_EQ(Call("DATEUNTIL"), "30-06-2013");
    EXPECT_EQ(Call("DATEFROMUNTIL"), " 01-04-2013 t/m 30-06-2013 ");
    EXPECT_EQ(module->DateFrom, rtl::EncodeDate(2013, 4, 1));
}

// From a report definition: the var arguments of ReportDataFilter and
// ReportDataOrder reach the variables they name, and RoundWithDecimals with a
// count of decimals beyond a double, or a rounded value beyond a double, fails
// as every function of the module does (one message, nothing printed), never
// with a wrapped count or an infinite number.
TEST_F(WageReportFunctionsModule, VarArgumentsAndRoundingFromAReportDefinition)
{
    TReportOverview form;
    TReportList list;
    TReportItem& item = WageReportItem(form, list, "AFD=WE_AFDELING", "");
    form.FilterPanels["AFD"].Values = "\"Noord\",\"Zuid\"";
    module->ReportItem = &item;
    module->OverviewForm = &form;
    auto text = [](const std::string& Expression) {
        return "<text x=\"0\" y=\"0\" width=\"180\" height=\"5\">" + Expression + "</text>";
    };
    module->frxReport()->LoadFromText(
        "<report format=\"1\" name=\"Var\"><variables><variable name=\"Filter\" expr=\"''\"/>"
        "<variable name=\"Order\" expr=\"'none'\"/></variables><page><band kind=\"title\" height=\"30\">" +
        text("[ReportDataFilter('AFD', Filter)] / [Filter]") + text("[ReportDataOrder(Order)] / [Order]") +
        text("[RoundWithDecimals(2.345, 2) * 100]") + text("[RoundWithDecimals(1, -2147483648)]") +
        text("[RoundWithDecimals(1, 400)]") + text("[RoundWithDecimals(1.7e308, -308)]") + "</band></page></report>");
    TShownMessages shown;
    module->frxReport()->PrepareReport();
    std::vector<std::string> lines;
    for (const auto& line : module->frxReport()->PreparedPages()->Pages.at(0).Items)
        lines.push_back(line.Lines.empty() ? std::string() : line.Lines.at(0));
    EXPECT_EQ(lines, (std::vector<std::string>{"Noord,Zuid / Noord,Zuid", item.GetSortOrder() + " / " + item.GetSortOrder(),
                                               "235", "", "", ""}));
    EXPECT_EQ(shown.Lines.size(), 3u);
    for (const std::string& line : shown.Lines)
        EXPECT_NE(line.find("ROUNDWITHDECIMALS"), std::string::npos) << line;
}

// ReportDataFilter in the SQL macro of a wage report's query: the selected
// values as literals (the variable named receives their text), every
// employee the user may see without a selection, nothing for a filter of the
// report screen that has no values; on the PDF export the JSON parameters
// select; a value is never read as SQL.
TEST_F(WageReportFunctionsModule, ReportDataFilterInAQuerysSqlMacro)
{
    TReportOverview form;
    TReportList list;
    TReportItem& item = WageReportItem(form, list, "WNM=WE_WERKNEMERNUMMER\nAFD=WE_AFDELING", "");
    module->ReportItem = &item;
    module->OverviewForm = &form;
    struct Case {
        const char* What;
        const char* Filter;
        const char* Selected;  // the stored values of the filter's panel
        std::vector<std::string> Printed;
    };
    const Case cases[] = {
        {"one employee selected", "WNM", "\"1002\"", {"1002 / 1002"}},
        {"no selection: every employee", "WNM", "", {"1001 / 1001,1002", "1002 / 1001,1002"}},
        {"a filter without values", "AFD", "", {}},
    };
    auto load = [this](const std::string& Filter) {
        module->frxReport()->LoadFromText(
            "<report format=\"1\"><variables><variable name=\"T\" expr=\"'unset'\"/></variables>"
            "<datasets><query name=\"Emp\"><sql>select WE_WERKNEMERNUMMER from TBL_WERKNEMER_LOONTECHNISCH where "
            "WE_WERKNEMERNUMMER in ({ReportDataFilter('" +
            Filter +
            "', T)}) order by 1</sql></query></datasets><page><band kind=\"masterdata\" dataset=\"Emp\" "
            "height=\"6\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp.WE_WERKNEMERNUMMER] / [T]</text>"
            "</band></page></report>");
        module->frxReport()->SetConnection(FindKvConnection(DefaultDatabaseName));
    };
    auto printed = [this] {
        module->frxReport()->PrepareReport();
        std::vector<std::string> lines;
        for (const auto& line : module->frxReport()->PreparedPages()->Pages.at(0).Items)
            lines.push_back(line.Lines.empty() ? std::string() : line.Lines.at(0));
        return lines;
    };
    for (const Case& c : cases) {
        form.FilterPanels.clear();
        if (*c.Selected)
            form.FilterPanels[c.Filter].Values = c.Selected;
        load(c.Filter);
        TShownMessages shown;
        const std::vector<std::string> lines = printed();
        EXPECT_EQ(lines, c.Printed) << c.What;
        EXPECT_TRUE(shown.Lines.empty()) << c.What;
    }
    // Without the overview (the PDF export) the JSON parameters select (an
    // array of no values nobody), and without a selection there every
    // employee the user may see.
    module->ReportItem = nullptr;
    module->OverviewForm = nullptr;
    const struct {
        const char* Json;
        std::vector<std::string> Printed;
    } exports[] = {
        {R"({"reportparams":[{"filter":[{"WNM":[{"nr":1002}]}]}]})", {"1002 / 1002"}},
        {"{}", {"1001 / 1001,1002", "1002 / 1001,1002"}},
        {R"({"reportparams":[{"filter":[{"WNM":[]}]}]})", {}},
    };
    for (const auto& e : exports) {
        module->ReportParams = ParseReportParams(e.Json);
        load("WNM");
        TShownMessages shown;
        const std::vector<std::string> lines = printed();
        EXPECT_EQ(lines, e.Printed) << e.Json;
        EXPECT_TRUE(shown.Lines.empty()) << e.Json;
    }
    module->ReportParams.reset();
    module->ReportItem = &item;
    module->OverviewForm = &form;
    // A value is a literal only: the database refuses it as a number. As an
    // employee number it names no employee, and the print holds nobody.
    form.FilterPanels["WNM"].Values = "\"1) or (1=1\"";
    load("WNM");
    EXPECT_EQ(printed(), std::vector<std::string>{});
    form.FilterPanels["AFD"].Values = "\"1) or (1=1\"";
    load("AFD");
    try {
        module->frxReport()->PrepareReport();
        ADD_FAILURE() << "the value was read as SQL";
    } catch (const report::EReportError& e) {
        EXPECT_NE(e.Message().find("conversion error from string \"1) or (1=1\""), std::string::npos) << e.Message();
    }
}

// A district is a text code (WR_RAYON is a text column): a clerk's districts
// "1.5", "007" and "1e3" select the employees of exactly those codes, never
// those of "7" or "1000"; so does the district filter of the parameters in a
// query's SQL macro. The employee filter still refuses a fraction.
TEST_F(WageReportFunctionsModule, DistrictCodesAreTextsAsTheyStand)
{
    database.RunSql(
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (3, 1003);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (4, 1004);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (5, 1005);"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (1, '1.5');"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (2, '7');"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (3, '007');"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (4, '1000');"
        "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (5, '1e3');"
        "insert into TBL_USER_RAYONS values (7, '1.5');"
        "insert into TBL_USER_RAYONS values (7, '007');"
        "insert into TBL_USER_RAYONS values (7, '1e3');");
    rtl::Owned<TDMProgramSecurity> program(rtl::New<TDMProgramSecurity>());
    rtl::Owned<TKVSession> session(rtl::New<TKVSession>());
    session->SetProgramSecurity(program.Get());
    session->AppDbName = DefaultDatabaseName;
    session->UserCode = 7;
    session->Activities() = {21481};  // restricted to the clerk's districts
    module->BindSession(session.Get());
    module->ReportParams = ParseReportParams("{}");
    TShownMessages shown;
    EXPECT_EQ(Call("REPORTDATAFILTER", {"WNM", db::Variant()}), "1001,1003,1005");
    EXPECT_EQ(Call("REPORTDATAFILTER", {"PERS", db::Variant()}), "1001,1003,1005");
    EXPECT_EQ(shown.Lines, std::vector<std::string>{});

    // The parameters' district filter in a query's SQL macro.
    module->frxReport()->LoadFromText(
        "<report format=\"1\"><datasets><query name=\"Ray\"><sql>select WR_REL_ID from TBL_WERKNEMER_RAYON where "
        "WR_RAYON in ({ReportDataFilter('RAY', T)}) order by 1</sql></query></datasets><page><band "
        "kind=\"masterdata\" dataset=\"Ray\" height=\"6\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "[Ray.WR_REL_ID]</text></band></page></report>");
    module->frxReport()->SetConnection(FindKvConnection(DefaultDatabaseName));
    const struct {
        const char* Codes;
        std::vector<std::string> Printed;
    } cases[] = {
        {R"([{"r":"1.5"},{"r":"007"},{"r":"1e3"}])", {"1", "3", "5"}},
        {R"([{"r":"7"}])", {"2"}},
        {R"([{"r":"1) or (1=1"}])", {}},
    };
    for (const auto& c : cases) {
        module->ReportParams = ParseReportParams(std::string(R"({"reportparams":[{"filter":[{"RAY":)") + c.Codes +
                                                 "}]}]}");
        module->frxReport()->PrepareReport();
        std::vector<std::string> lines;
        for (const auto& line : module->frxReport()->PreparedPages()->Pages.at(0).Items)
            lines.push_back(line.Lines.empty() ? std::string() : line.Lines.at(0));
        EXPECT_EQ(lines, c.Printed) << c.Codes;
    }
    module->ReportParams = ParseReportParams(R"({"reportparams":[{"filter":[{"WNM":[{"nr":"1001.5"}]}]}]})");
    EXPECT_THROW(module->ParamFilterValues("WNM"), report::EReportError);
}

// A failing function shows one information message and leaves the result as
// it was; the report goes on.
TEST_F(WageReportFunctionsModule, AFailingFunctionShowsOneMessage)
{
    const struct {
        std::string Name;
        std::vector<db::Variant> Args;
    } failing[] = {
        {"PERIODFROM", {}},                                           // needs the overview
        {"DATEFROMUNTIL", {}},
        {"REPORTDATAORDER", {db::Variant()}},                         // needs the report item
        {"CURRENCYLEFTALIGNEDWITHASTERIKS", {1234.5, 15, 2, 3}},      // does not fit
        {"SETTAXYEARFILTER", {"Nothing", 7}},                         // nothing read of that name
        {"SPLITIDSINSMALLERCHUNCKS", {2, "ID", "1) or (1=1", false, false}},
    };
    for (const auto& f : failing) {
        TShownMessages shown;
        EXPECT_EQ(Call(f.Name, f.Args), "<unchanged>") << f.Name;
        EXPECT_EQ(shown.Lines, (std::vector<std::string>{"Wage reporting: Problem with function  " + f.Name}));
    }
}

// On the PDF export's road nobody watches: the failure goes to the report log.
TEST_F(WageReportFunctionsModule, OnThePdfExportsRoadTheFailureGoesToTheReportLog)
{
    const std::filesystem::path log = std::filesystem::path(database.Folder()) / "reportlog.txt";
    module->ToValue = 1;
    module->LogFileName = log.string();
    TShownMessages shown;
    EXPECT_EQ(Call("PERIODUNTIL"), "<unchanged>");
    EXPECT_TRUE(shown.Lines.empty());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Wage reporting: Problem with function  PERIODUNTIL"), std::string::npos) << text.str();
}

// A definition's expressions reach the functions by their registered names:
// a failing call prints nothing and the report goes on.
TEST_F(WageReportFunctionsModule, ADefinitionCallsTheFunctions)
{
    module->frxReport()->LoadFromText(
        "<report format=\"1\" name=\"Functies\"><page><band kind=\"title\" height=\"40\">"
        "<text x=\"0\" y=\"0\" width=\"150\" height=\"5\">eof=[DatasetEOF('Nope')]</text>"
        "<text x=\"0\" y=\"6\" width=\"150\" height=\"5\">first=[DatasetFirst('Taxes_Horizontal')]</text>"
        "<text x=\"0\" y=\"12\" width=\"150\" height=\"5\">from=[periodfrom()]</text>"
        "<text x=\"0\" y=\"18\" width=\"150\" height=\"5\">words=[CurrencyToText(21, 'nl')]</text>"
        "<text x=\"0\" y=\"24\" width=\"150\" height=\"5\">lookup=[LookUp('Taxes_Horizontal', 'Amount', 200)]</text>"
        "</band></page></report>");
    TShownMessages shown;
    module->frxReport()->PrepareReport();
    std::vector<std::string> lines;
    for (const report::TPageItem& item : module->frxReport()->PreparedPages()->Pages.at(0).Items)
        lines.push_back(item.Lines.at(0));
    EXPECT_EQ(lines, (std::vector<std::string>{"eof=1", "first=1", "from=", "words=" + CurrencyToText(rtl::Currency::FromDouble(21), "nl"),
                                               "lookup=True"}));
    EXPECT_EQ(shown.Lines, (std::vector<std::string>{"Wage reporting: Problem with function  PERIODFROM"}));
}

// Names both modules know answer as each module's own rules say.
TEST_F(WageReportFunctionsModule, SharedNamesKeepEachModulesAnswer)
{
    rtl::Owned<TDMKVDesignReport> design(rtl::New<TDMKVDesignReport>());
    design->PeriodFrom = 3;
    auto designCall = [&design](const std::string& Name, std::vector<db::Variant> Args) {
        bool handled = false;
        return Shown(design->frxReportUserFunction(Name, Args, handled));
    };
    TShownMessages shown;
    const struct {
        std::string Name;
        std::vector<db::Variant> Args;
        std::string Design, Wage;
    } cases[] = {
        {"DATASETEOF", {"Nope"}, "0", "1"},                           // no such dataset
        {"REPORTDATAFILTER", {"WNM", db::Variant()}, "1001,1002", ""},  // no report item
        {"PERIODFROM", {}, "3", "<unchanged>"},                         // no overview form
        {"OPENDATABASEPREVIOUSYEAR", {}, "<null>", "0"},                // none configured
    };
    for (const auto& c : cases) {
        EXPECT_EQ(designCall(c.Name, c.Args), c.Design) << c.Name;
        EXPECT_EQ(Call(c.Name, c.Args), c.Wage) << c.Name;
    }
    // Only the wage report's failure shows a message.
    EXPECT_EQ(shown.Lines, (std::vector<std::string>{"Wage reporting: Problem with function  PERIODFROM"}));
}

// One previous-year connection at a time: a second open answers 0; after
// closing it opens again; the module frees it.
TEST_F(WageReportFunctionsModule, PreviousYearOpensOnceUntilClosed)
{
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    settings->SetSetting("DatabaseNamePreviousYear", "payroll.fdb", 0, 0);
    const TLocalConfiguration saved = LocalConfig();
    LocalConfig().DatabaseLocation = database.Folder();
    LocalConfig().UseLogonFile = false;
    EXPECT_EQ(Call("GETDATABASENAMEPREVIOUSYEAR"), "payroll.fdb");
    EXPECT_NE(Call("OPENDATABASEPREVIOUSYEAR"), "0");
    ASSERT_NE(module->PreviousYearConnection(), nullptr);
    EXPECT_TRUE(module->PreviousYearConnection()->Connected());
    EXPECT_EQ(Call("OPENDATABASEPREVIOUSYEAR"), "0");
    EXPECT_EQ(Call("CLOSEDATABASEPREVIOUSYEAR"), "<null>");
    EXPECT_EQ(module->PreviousYearConnection(), nullptr);
    EXPECT_NE(Call("OPENDATABASEPREVIOUSYEAR"), "0");
    module.Reset();
    LocalConfig() = saved;
}
