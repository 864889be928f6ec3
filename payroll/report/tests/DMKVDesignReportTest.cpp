// The design report data modules: the function library's declarations, the
// report screen's filter over the report item and the JSON parameters with
// the employee fallback and its rights, SQL macros in a report's query, the
// period-overlap text, the asterisk fill, the previous year's connection, the
// designer's save, and the scheduling functions with the work-order update.
#include "DMKVDesignReport.h"
#include "DMKVDesignSchedulingReport.h"

#include "AlgFunc.h"
#include "DateUtils.h"
#include "FbDataSet.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvMemTable.h"
#include "MemDataSet.h"
#include "KvSession.h"
#include "ReportOverview.h"
#include "dm_WageReports.h"
#include "Report.h"
#include "Streams.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "tests/ReportRoadPdf.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class TTestItem : public rtl::TObject, public IDesignReportItem {
public:
    std::map<std::string, std::vector<std::string>> Filters;
    std::optional<std::vector<std::string>> FilterValues(const std::string& Name) const override
    {
        auto it = Filters.find(Name);
        if (it == Filters.end())
            return std::nullopt;
        return it->second;
    }
    std::string SortOrderText() const override { return "PE_NAAM desc"; }
    db::Variant OptionValue(const std::string& Name) const override { return Name == "Totaal" ? db::Variant(true) : db::Variant(std::string()); }
    std::string NoValueReason(const std::string&) const override { return "nothing chosen"; }
};

// {"reportparams":[{"filter":[{Name:[{"a":v},...]}]}]} for each (Name, values).
std::string FilterJson(const std::vector<std::pair<std::string, std::vector<std::string>>>& Filters)
{
    std::string elements;
    for (const auto& [name, values] : Filters) {
        std::string list;
        for (const std::string& v : values)
            list += (list.empty() ? "" : ",") + std::string("{\"nr\":\"") + v + "\"}";
        elements += (elements.empty() ? "" : ",") + std::string("{\"") + name + "\":[" + list + "]}";
    }
    return "{\"reportparams\":[{\"filter\":[]},{\"filter\":[" + elements + "]}]}";
}

// Stores a design report of kind 3 whose one query Emp runs Sql and whose
// master band prints the field Field of each row.
void StoreQueryReport(int32_t Id, const std::string& Name, const std::string& Sql, const std::string& Field)
{
    const std::string definition = "<report format=\"1\" name=\"" + Name +
                                   "\"><datasets><query name=\"Emp\"><sql>" + Sql +
                                   "</sql></query></datasets><page><band kind=\"masterdata\" dataset=\"Emp\" "
                                   "height=\"6\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp." +
                                   Field + "]</text></band></page></report>";
    rtl::Owned<TUniKvQuery> insert(AlgCreateQuery(DefaultDatabaseName));
    insert->SQL()->SetText("insert into TBL_WORKFLOW_DESC (WFD_ID, WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, "
                           "WFD_REPORT) values (:ID, :NAME, 3, 'TDMKVDesignReport', :R)");
    insert->ParamByName("ID")->SetAsInteger(Id);
    insert->ParamByName("NAME")->SetAsString(Name);
    insert->ParamByName("R")->SetAsBlob(definition);
    insert->ExecSQL();
}

// User 7's unit "Zuid" holds employee 1003; the person list ("PERS") and the
// list of establishments ("VEST") are held to a user's units.
const char* const UnitZuidOfUser7 =
    "insert into TBL_ORGUNIT_ELEMENT (OE_ID, OE_NAME, OE_FILT) values (1, 'Vestiging', 'VEST');"
    "insert into TBL_ORGUNIT_UNITS (OU_ID, OU_OE_ID, OU_EXTID, OU_NAME) values (1, 1, '11', 'Zuid');"
    "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (1, 13, 1, 3);"
    "insert into TBL_USER_ORGUNIT (UO_ID, UO_USER_ID, UO_OU_ID) values (1, 7, 1);"
    "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, SEL_HEADERQUERY) "
    "values (1, 'TBL_WERKNEMER_NAW', 'PE_WERKNEMERNUMMER', 'PE_NAAM', 'PERS', 'Personen');";

// Three design reports of kind 3 over the employees: "Eigen lijst" reads no
// filter, "Personen" reads "PERS", and "Gelezen" reads "wnm" (not "WNM").
void StoreEmployeeListReports()
{
    StoreQueryReport(31, "Eigen lijst", "select PE_NAAM from TBL_WERKNEMER_NAW order by PE_NAAM", "PE_NAAM");
    StoreQueryReport(32, "Personen",
                     "select PE_NAAM from TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in "
                     "({ReportDataFilter('PERS', t)})",
                     "PE_NAAM");
    StoreQueryReport(33, "Gelezen",
                     "select PE_NAAM from TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in "
                     "({ReportDataFilter('wnm', t)})",
                     "PE_NAAM");
}

class DesignReport : public ::testing::Test {
protected:
    DesignReport()
    {
        database.RunSql(
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_FUNCTIE) values (1, 1001, 2);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_FUNCTIE) values (2, 1002, 1);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER, WE_KODE_FUNCTIE) values (3, 1003, 2);"
            "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (1, 'Noord');"
            "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (2, 'Zuid');"
            "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (3, 'Zuid');"
            "insert into TBL_USER_RAYONS values (7, 'Zuid');"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (1, 1001, 'Jansen');"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (2, 1002, 'O''Neil');"
            "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) values (3, 1003, 'Çelik');");
    }

    std::string Call(TDMKVDesignReport& Module, const std::string& Name, std::vector<db::Variant> Args = {})
    {
        bool handled = false;
        db::Variant result = Module.frxReportUserFunction(Name, Args, handled);
        EXPECT_TRUE(handled) << Name;
        LastArgs = Args;
        return result.IsNull() ? std::string("<null>") : result.AsString();
    }

    TPayrollTestDatabase database;
    std::vector<db::Variant> LastArgs;
};

TEST(DesignReportFunctions, EveryDeclarationParsesAndEveryNameIsAnswered)
{
    size_t count = 0;
    for (const auto* table : {&DesignReportFunctions(), &DesignSchedulingReportFunctions()})
        for (const TDesignReportFunction& fn : *table) {
            const report::TReportFunction parsed = report::ParseFunctionDeclaration(fn.Declaration);
            EXPECT_FALSE(parsed.Name.empty()) << fn.Declaration;
            EXPECT_FALSE(std::string(fn.Category).empty());
            ++count;
        }
    EXPECT_EQ(DesignReportFunctions().size(), 85u);  // the seven debug/separator entries twice
    EXPECT_EQ(DesignSchedulingReportFunctions().size(), 19u);
    EXPECT_EQ(report::ParseFunctionDeclaration(DesignReportFunctions()[23].Declaration).Params.at(1).IsVar, true);
    EXPECT_GT(count, 100u);
}

TEST_F(DesignReport, RegisteredFunctionsAreAllAnsweredByTheHandler)
{
    rtl::Owned<TDMKVDesignSchedulingReport> module(rtl::New<TDMKVDesignSchedulingReport>());
    module->RegisterUserFunctions();
    // One function per name; every registered name is known to the handler
    // (calling with no arguments either answers or fails on a missing one).
    for (const report::TReportFunction& fn : module->frxReport()->Functions()) {
        // These two make the process-wide application settings, which live
        // until the process ends.
        if (rtl::SameText(fn.Name, "GetAppInfo") || rtl::SameText(fn.Name, "GetProductName"))
            continue;
        std::vector<db::Variant> args(fn.Params.size());
        bool handled = false;
        try {
            module->frxReportUserFunction(rtl::UpperCase(fn.Name), args, handled);
        } catch (const std::exception&) {
            handled = true;  // reached its own code
        }
        EXPECT_TRUE(handled) << fn.Name;
    }
}

TEST_F(DesignReport, ReportDataFilterFromItemJsonAndRights)
{
    TTestItem item;
    item.Filters["WNM"] = {"1002"};
    item.Filters["AFD"] = {"A", "B"};
    struct Case {
        const char* What;
        bool WithItem;
        std::string Json;
        const char* Name;
        const char* Expected;
    } const cases[] = {
        {"item only", true, "", "WNM", "1002"},
        {"item, other filter", true, "", "AFD", "A,B"},
        {"json only", false, FilterJson({{"WNM", {"1001", "1003"}}}), "WNM", "1001,1003"},
        {"json wins over item", true, FilterJson({{"WNM", {"1003"}}}), "WNM", "1003"},
        {"json without the name keeps the item", true, FilterJson({{"AFD", {"C"}}}), "WNM", "1002"},
        {"last matching element wins", false, FilterJson({{"WNM", {"1001"}}, {"WNM", {"1002", "1003"}}}), "WNM",
         "1002,1003"},
        {"no values: all employees", false, "", "WNM", "1001,1002,1003"},
        {"PERS likewise", false, "", "pers", "1001,1002,1003"},
        {"other names: empty", false, "", "AFD", ""},
    };
    for (const Case& c : cases) {
        rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
        module->ReportItem = c.WithItem ? &item : nullptr;
        module->ReportParams = c.Json.empty() ? std::nullopt : ParseReportParams(c.Json);
        EXPECT_EQ(Call(*module, "REPORTDATAFILTER", {c.Name, db::Variant()}), c.Expected) << c.What;
        EXPECT_EQ(LastArgs.at(1).AsString(), c.Expected) << c.What;  // the var argument
    }
}

// Without a choice the employees are those the user's lists offer: a user
// without right 21480 sees no employee of function code 1 in the wage reports'
// group 60, a user limited to districts (activity 21481 without right 21482)
// the employees of his own, a user in an administration with organisation
// units (activity 36100) those of his units (none without a unit).
TEST_F(DesignReport, EmployeeFallbackFollowsTheUsersRights)
{
    // User 7's unit holds employee 3 (row filter 13) and, as another kind of
    // row, 1.
    database.RunSql("insert into TBL_ORGUNIT_UNITS (OU_ID, OU_OE_ID, OU_EXTID, OU_NAME) values (1, 1, 'Z', 'Zuid');"
                    "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (1, 13, 1, 3);"
                    "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (2, 14, 1, 1);"
                    "insert into TBL_USER_ORGUNIT (UO_ID, UO_USER_ID, UO_OU_ID) values (1, 7, 1);");
    rtl::Owned<TDMProgramSecurity> program(rtl::New<TDMProgramSecurity>());
    rtl::Owned<TKVSession> session(rtl::New<TKVSession>());
    session->SetProgramSecurity(program.Get());
    session->AppDbName = DefaultDatabaseName;
    session->UserCode = 7;
    struct Case {
        int32_t Kind;
        std::vector<int32_t> Activities;
        std::vector<std::string> Rights;
        const char* Expected;
    } const cases[] = {
        {3, {}, {}, "1001,1002,1003"},
        {60, {}, {}, "1001,1003"},                  // no function code 1 in group 60
        {60, {}, {"21480"}, "1001,1002,1003"},      // unless the user has the right
        {60, {21480}, {}, "1001,1003"},
        {3, {21481}, {}, "1002,1003"},              // the user's districts
        {3, {21481}, {"21482"}, "1001,1002,1003"},
        {60, {21481}, {}, "1003"},
        {3, {36100}, {}, "1003"},                   // the user's units
        {3, {36100}, {"21480", "21482"}, "1003"},   // whatever his rights
    };
    for (const Case& c : cases) {
        session->Activities() = c.Activities;
        session->Userrights()->Clear();
        for (const std::string& right : c.Rights)
            session->Userrights()->Add(right);
        rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
        module->BindSession(session.Get());
        module->SetKind(c.Kind);
        EXPECT_EQ(Call(*module, "REPORTDATAFILTER", {"WNM", db::Variant()}), c.Expected) << c.Kind << " " << c.Expected;
    }
    session->Activities() = {36100};
    session->UserCode = 8;  // no unit
    rtl::Owned<TDMKVDesignReport> noUnit(rtl::New<TDMKVDesignReport>());
    noUnit->BindSession(session.Get());
    EXPECT_EQ(Call(*noUnit, "REPORTDATAFILTER", {"WNM", db::Variant()}), "");
    // A session without program security is no program user's (the PDF
    // export's own login): no user's limits.
    session->SetProgramSecurity(nullptr);
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->BindSession(session.Get());
    module->SetKind(60);
    EXPECT_EQ(Call(*module, "REPORTDATAFILTER", {"WNM", db::Variant()}), "1001,1002,1003");
}

TEST_F(DesignReport, SqlMacroOfAQueryTakesJsonValuesAsLiteralsOnly)
{
    StoreQueryReport(8, "Selectie",
                     "select PE_NAAM from TBL_WERKNEMER_NAW where PE_NAAM in ({ReportDataFilter('NAAM', t)}) "
                     "order by PE_NAAM",
                     "PE_NAAM");
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->ReportId = 8;
    module->SetKind(3);
    module->ReportParams = ParseReportParams(FilterJson({{"NAAM", {"O'Neil", "1) or (1=1", "Çelik"}}}));
    module->Setup();
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    module->Output(3);
    ASSERT_TRUE(module->ReportLoaded());
    std::vector<std::string> lines;
    for (const auto& item : module->GetReport()->PreparedPages()->Pages.at(0).Items)
        lines.push_back(item.Lines.at(0));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"O'Neil", "Çelik"}));  // never all three

    // A function that produces no SQL may not appear in a macro.
    module->GetReport()->LoadFromText(
        "<report format=\"1\"><datasets><query name=\"Emp\"><sql>select PE_NAAM from TBL_WERKNEMER_NAW where "
        "PE_NAAM = {GetUserName}</sql></query></datasets><page><band kind=\"masterdata\" dataset=\"Emp\" "
        "height=\"6\"/></page></report>");
    EXPECT_THROW(module->Output(3), report::EReportError);
}

// Count employees numbered from 5000, with wage data (relations from 100).
void InsertEmployees(int32_t Count)
{
    rtl::Owned<TUniKvQuery> person(AlgCreateQuery(DefaultDatabaseName));
    person->SQL()->SetText("insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_WERKNEMERNUMMER, PE_NAAM) "
                           "values (:ID, :NR, 'Werknemer')");
    person->Prepare();
    rtl::Owned<TUniKvQuery> wage(AlgCreateQuery(DefaultDatabaseName));
    wage->SQL()->SetText("insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WERKNEMERNUMMER) values (:ID, :NR)");
    wage->Prepare();
    for (int32_t i = 0; i < Count; ++i)
        for (TUniKvQuery* insert : {person.Get(), wage.Get()}) {
            insert->ParamByName("ID")->SetAsInteger(100 + i);
            insert->ParamByName("NR")->SetAsInteger(5000 + i);
            insert->ExecSQL();
        }
}

// A filter of more than 1500 values (the engine's limit for one "in" list):
// whole numbers go through the table of id lists, twice in one run and gone
// after it; a list of other values beyond the limit is refused by name.
TEST_F(DesignReport, SqlMacroTakesMoreThan1500Values)
{
    InsertEmployees(1606);
    StoreQueryReport(9, "Telling",
                     "select count(*) as N from TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in "
                     "({ReportDataFilter('WNM', t)})",
                     "N");
    auto numbers = [](int32_t Count, const char* Prefix) {
        std::vector<std::string> values;
        for (int32_t i = 0; i < Count; ++i)
            values.push_back(Prefix + std::to_string(5000 + i));
        return values;
    };
    struct Case {
        const char* Name;
        std::vector<std::string> Values;
        const char* Printed;  // nullptr: the run fails naming the filter
    };
    const Case cases[] = {
        {"1500 numbers stay a list", numbers(1500, ""), "1500"},
        {"1603 numbers through the id table", numbers(1603, ""), "1603"},
        {"1606 numbers and one that matches nobody", [&] {
             auto v = numbers(1606, "");
             v.push_back("99999");
             return v;
         }(), "1606"},
        {"1600 texts", numbers(1600, "x"), nullptr},
    };
    for (const Case& c : cases) {
        rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
        module->ReportId = 9;
        module->SetKind(3);
        module->ReportParams = ParseReportParams(FilterJson({{"WNM", c.Values}}));
        module->Setup();
        rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
        module->frxPDFExport1()->SetStream(stream.Get());
        if (!c.Printed) {
            try {
                module->Output(3);
                ADD_FAILURE() << c.Name << ": no error, printed "
                              << module->GetReport()->PreparedPages()->Pages.at(0).Items.at(0).Lines.at(0);
            } catch (const report::EReportError& E) {
                // Employee numbers are whole numbers: the first text is named.
                EXPECT_NE(std::string(E.what()).find("the filter \"WNM\" (reportparams[1].filter[0]) value 0 "
                                                     "\"nr\" is \"x5000\""),
                          std::string::npos)
                    << c.Name << ": " << E.what();
            }
            continue;
        }
        for (int32_t run = 0; run < 2; ++run) {  // the same module exports twice
            module->Output(3);
            ASSERT_EQ(module->GetReport()->PreparedPages()->Pages.at(0).Items.at(0).Lines.at(0), c.Printed)
                << c.Name << " run " << run;
        }
        module->Finish();
        EXPECT_EQ(database.Rows("select count(*) from TMP_ID_LISTS"), std::vector<std::string>{"0"}) << c.Name;
    }
}

// An administration whose table of id lists waits for its owner's login (a
// clerk's account may not make it): more than 1500 numbers are refused in
// Dutch, saying whose login makes the table.
TEST_F(DesignReport, MoreThan1500NumbersWaitForTheTableOfIdLists)
{
    database.RunSql("drop table TMP_ID_LISTS;");
    StoreQueryReport(9, "Telling",
                     "select count(*) as N from TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in "
                     "({ReportDataFilter('WNM', t)})",
                     "N");
    InsertEmployees(1501);
    std::vector<std::string> values;
    for (int32_t i = 0; i < 1501; ++i)
        values.push_back(std::to_string(5000 + i));
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->ReportId = 9;
    module->SetKind(3);
    module->ReportParams = ParseReportParams(FilterJson({{"WNM", values}}));
    module->Setup();
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    module->frxPDFExport1()->SetStream(stream.Get());
    try {
        module->Output(3);
        ADD_FAILURE() << "printed without the table of id lists";
    } catch (const report::EReportError& E) {
        EXPECT_NE(std::string(E.what()).find(
                      "ReportDataFilter: het filter WNM heeft 1501 waarden, meer dan de 1500 die één lijst kan "
                      "bevatten, en de tabel voor lange lijsten van nummers (TMP_ID_LISTS) staat nog niet in de "
                      "database. Die wordt gemaakt bij de volgende aanmelding van SYSDBA."),
                  std::string::npos)
            << E.what();
    }
}

// WriteLog saves the timing log into a file of its own beside the report
// log: never over the report log (by name or through a link), never outside
// its folder, never through a link or into a folder.
TEST_F(DesignReport, WriteLogWritesOnlyItsOwnFileBesideTheReportLog)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(database.Folder()) / "logs";
    const fs::path outside = fs::path(database.Folder()) / "outside.txt";
    fs::create_directories(folder / "sub");
    const std::string reportLog = (folder / "reportlog.txt").string();
    std::ofstream(reportLog) << "kept\n";
    std::ofstream(outside) << "outside\n";
    fs::create_symlink(outside, folder / "link.txt");
    fs::create_hard_link(reportLog, folder / "hard.txt");
    auto contents = [](const fs::path& File) {
        std::ifstream in(File);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->LogFileName = reportLog;
    Call(*module, "STARTLOG");
    Call(*module, "LOGSTARTTIME");
    Call(*module, "LOGENDTIME", {"blok"});
    const std::pair<const char*, bool> cases[] = {
        {"timing.txt", true},      {"reportlog.txt", false}, {"../escape.txt", false}, {"/tmp/escape.txt", false},
        {"link.txt", false},       {"hard.txt", false},      {"sub", false},           {"", false},
        {"..", false},
    };
    for (const auto& [name, written] : cases) {
        std::vector<db::Variant> args{std::string(name)};
        bool handled = false;
        if (written) {
            module->frxReportUserFunction("WRITELOG", args, handled);
            EXPECT_EQ(contents(folder / name).rfind("blok : ", 0), 0u) << name;
        } else {
            EXPECT_THROW(module->frxReportUserFunction("WRITELOG", args, handled), rtl::Exception) << name;
        }
    }
    // Written again, the file holds the log once.
    std::vector<db::Variant> again{std::string("timing.txt")};
    bool handled = false;
    module->frxReportUserFunction("WRITELOG", again, handled);
    const std::string timing = contents(folder / "timing.txt");
    EXPECT_EQ(std::count(timing.begin(), timing.end(), '\n'), 1);
    EXPECT_EQ(contents(reportLog), "kept\n");
    EXPECT_EQ(contents(outside), "outside\n");
    EXPECT_FALSE(fs::exists(fs::path(database.Folder()) / "escape.txt"));
}

// What a report logs with log(s), from its definition or from the data it
// reads, is one line of the report log each, masked and cut like every other
// line: a text cannot start lines of its own, hide in escape sequences or
// flood the log. The first line makes the log and its folder.
TEST_F(DesignReport, LogWritesEachTextAsOneMaskedLineOfTheReportLog)
{
    const std::string reportLog = database.Folder() + "/log/reportlog.txt";
    rtl::Owned<db::TMemDataSet> texts(rtl::New<db::TMemDataSet>());
    texts->FieldDefs()->Add("TEXT", db::TFieldType::ftMemo);
    texts->CreateDataSet();
    const std::string flood(200000, 'x');
    for (const std::string& text : {std::string("eigen\n2026-01-01 00:00:00 vervalst"),
                                    std::string("kleur \x1b[31mrood\r"), std::string("\xE2\x80\x8Fomgekeerd"), flood})
        texts->AppendRecord({text});
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->Setup();
    module->LogFileName = reportLog;
    report::TReport* report = module->frxReport();
    report->LoadFromText("<report format=\"1\" name=\"Log\"><datasets><dataset name=\"T\"/></datasets><page>"
                         "<band kind=\"title\" height=\"7\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
                         "[log('begin')]</text></band><band kind=\"masterdata\" dataset=\"T\" height=\"7\">"
                         "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[log(T.TEXT)]</text></band></page></report>");
    report->SetDataSet("T", texts.Get());
    report->PrepareReport();

    std::ifstream in(reportLog, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.size() > 20 ? line.substr(20) : "(no date) " + line);  // past "yyyy-mm-dd hh:nn:ss "
    EXPECT_EQ(lines, (std::vector<std::string>{"begin", "eigen?2026-01-01 00:00:00 vervalst", "kleur ?[31mrood?",
                                              "?omgekeerd", flood.substr(0, MaxReportLogLine) + "..."}));
}

TEST_F(DesignReport, PeriodTextsAndDatesWithoutOverviewForm)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->PeriodFrom = 3;
    module->PeriodUntil = 5;
    EXPECT_EQ(Call(*module, "PERIODFROM"), "3");
    EXPECT_EQ(Call(*module, "PERIODFROMUNTIL"), "Periode 3 t/m 5");
    EXPECT_EQ(Call(*module, "QRYDATEFROM"), "");
    EXPECT_EQ(Call(*module, "DATEKIND"), "0");
    EXPECT_EQ(Call(*module, "GETCOPYRIGHT"), "\xC2\xA9 Korvane");
    EXPECT_EQ(Call(*module, "STRINGREPLACE", {"aXbxc", "x", "-", true, true}), "a-b-c");
    EXPECT_EQ(Call(*module, "STRINGREPLACE", {"aXbxc", "x", "-", false, false}), "aXb-c");
}

// The overview core hands its item and itself to the design report: the
// report reads the item's chosen filter values, options and sort order, and
// the form's periods, dates, global options and print range.
TEST_F(DesignReport, ReadsTheOverviewsItemAndForm)
{
    TReportOverview form;
    TReportList list;
    list.Form = &form;
    auto added = std::make_unique<TReportItem>();
    added->DocumentClass = "TDMKVDesignReport";
    added->Filters = std::make_unique<TNameValueLines>("WNM=WE_WERKNEMERNUMMER\r\nAFD=WE_AFDELING");
    added->Params = std::make_unique<TReportParamList>("Totaal=TKvRPCheckBox;CHECKED=TRUE\r\nTitel=TKvRPEdit;TEXT=Jaar");
    TReportItem& item = list.Add(std::move(added));
    form.FilterPanels["WNM"].Values = "1003,1001,1003";
    form.FilterPanels["AFD"].Values = "\"Noord\"";
    form.GlobalOptions = std::make_unique<TReportParamList>("Soort=TKvRPRadioGroup;ITEM=A;ITEM=B;INDEX=1");
    form.Periods = {{true, 4, rtl::EncodeDate(2013, 4, 1), rtl::EncodeDate(2013, 4, 30)},
                    {true, 6, rtl::EncodeDate(2013, 6, 1), rtl::EncodeDate(2013, 6, 30)}};
    form.PeriodsOpen = true;
    form.PrintRange = TPrintRange::Numbers;
    form.NumbersText = "1001-1002";

    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->ReportItem = &item;
    module->OverviewForm = &form;
    EXPECT_EQ(Call(*module, "REPORTDATAFILTER", {"WNM", db::Variant()}), "1001,1003");
    EXPECT_EQ(Call(*module, "REPORTDATAFILTER", {"afd", db::Variant()}), "Noord");
    EXPECT_EQ(Call(*module, "REPORTDATAFILTER", {"ONBEKEND", db::Variant()}), "");
    EXPECT_EQ(Call(*module, "REPORTDATAOPTION", {"Totaal"}), db::Variant(true).AsString());
    EXPECT_EQ(Call(*module, "REPORTDATAOPTION", {"Titel"}), "Jaar");
    EXPECT_EQ(Call(*module, "REPORTDATAOPTION", {"Geen"}), "");
    EXPECT_EQ(Call(*module, "REPORTDATAGLOBALOPTION", {"Soort"}), "1");
    EXPECT_EQ(Call(*module, "REPORTDATAGLOBALOPTION", {"Geen"}), "<null>");
    EXPECT_EQ(Call(*module, "PERIODFROM"), "4");
    EXPECT_EQ(Call(*module, "PERIODUNTIL"), "6");
    EXPECT_EQ(Call(*module, "DATEKIND"), "1");
    EXPECT_EQ(Call(*module, "QRYDATEFROM"), "04/01/2013");
    EXPECT_EQ(Call(*module, "MODULESCREENSELECTION", {db::Variant()}), "1001-1002");
    EXPECT_EQ(LastArgs.at(0).AsInt64(), 2);
    form.PrintRange = TPrintRange::Selected;
    form.SelectedIds = "1002";
    EXPECT_EQ(Call(*module, "MODULESCREENSELECTION", {db::Variant()}), "1002");
    EXPECT_EQ(LastArgs.at(0).AsInt64(), 1);
    form.PrintRange = TPrintRange::Advanced;
    EXPECT_EQ(Call(*module, "MODULESCREENSELECTION", {db::Variant()}), "");
    EXPECT_EQ(LastArgs.at(0).AsInt64(), 0);
}

// A report run from the overview that passes by a choice of one of its
// catalogue row's lists (an administrator's own design that offers the
// employee list and never reads it) prints what the user did not choose: the
// report log says which choice, as the PDF export says a parameter it did not
// read. A list left as it is, or one the report reads (its name in any case),
// gives no line, for a user without limits (he holds right 21480).
TEST_F(DesignReport, AChoiceTheReportDoesNotReadIsSaidInTheReportLog)
{
    const std::string reportLog = database.Folder() + "/reportlog.txt";
    const std::string savedLog = ReportSettings().LogFileName;
    ReportSettings().LogFileName = reportLog;
    StoreEmployeeListReports();
    database.RunSql("update TBL_WORKFLOW_DESC set WFD_FILTER = 'WNM=PE_WERKNEMERNUMMER' || ascii_char(13) || "
                    "ascii_char(10) || 'PERS=PE_WERKNEMERNUMMER' where WFD_KIND = 3");
    enum class TChoice { Ticked, NoRow, Untouched };
    const std::string notRead = "parameter not read: the filter \"WNM\" ";
    const struct {
        const char* Report;
        TChoice Choice;
        std::string Logged;  // after the date and time; empty: no line
    } cases[] = {
        {"Eigen lijst", TChoice::Ticked,
         "Overview \"Eigen lijst\": " + notRead +
             "(ticked in the overview: \"1001, 1003\") was not read: the report reads no filter"},
        {"Eigen lijst", TChoice::NoRow,
         "Overview \"Eigen lijst\": " + notRead + "(no row ticked in the overview) was not read: the report reads no "
                                                  "filter"},
        {"Eigen lijst", TChoice::Untouched, ""},
        {"Personen", TChoice::Ticked,
         "Overview \"Personen\": " + notRead +
             "(ticked in the overview: \"1001, 1003\") was not read: the report reads \"PERS\""},
        {"Gelezen", TChoice::Ticked, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Report) + " " + std::to_string(static_cast<int>(c.Choice)));
        std::filesystem::remove(reportLog);
        RunOverviewPdfDocument(3, c.Report, [&](TReportOverview& Form) {
            Form.Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
            if (c.Choice == TChoice::Ticked)
                Form.FilterPanels["WNM"].Values = "1001,1003";
            Form.FilterPanels["WNM"].NoneChosen = c.Choice == TChoice::NoRow;
        });
        std::ifstream in(reportLog);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() > 20 ? line.substr(20) : line);  // past "yyyy-mm-dd hh:nn:ss "
        EXPECT_EQ(lines, c.Logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Logged});
    }
    ReportSettings().LogFileName = savedLog;
}

// The report log's lines since the date and time of each ("yyyy-mm-dd
// hh:nn:ss "), of the file ReportLog.
std::vector<std::string> ReportLogLines(const std::string& ReportLog)
{
    std::ifstream in(ReportLog);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.size() > 20 ? line.substr(20) : line);
    return lines;
}

// A user with limits (districts, organisation units, no right 21480) prints
// only the employees his lists offer, through the employee list ("WNM" or
// "PERS") a report reads: a print of a report that reads neither says in the
// report log which of his limits it did not hold, whatever his list holds
// (untouched, which for a district clerk is every row ticked as well). The
// lists that the program fills for a unit clerk before the run (the whole
// list his units hold) are not his choice and are not named as one: an
// employee list passes by, another list is named as the units' whole list. A
// report that reads an employee list, in any case, holds the limits and says
// nothing.
TEST_F(DesignReport, APrintThatHoldsNoneOfTheUsersLimitsSaysSo)
{
    const std::string reportLog = database.Folder() + "/reportlog.txt";
    const std::string savedLog = ReportSettings().LogFileName;
    ReportSettings().LogFileName = reportLog;
    database.RunSql(UnitZuidOfUser7);
    StoreEmployeeListReports();
    database.RunSql("update TBL_WORKFLOW_DESC set WFD_FILTER = 'WNM=PE_WERKNEMERNUMMER' || ascii_char(13) || "
                    "ascii_char(10) || 'PERS=PE_WERKNEMERNUMMER' where WFD_KIND = 3;"
                    "update TBL_WORKFLOW_DESC set WFD_FILTER = WFD_FILTER || ascii_char(13) || ascii_char(10) || "
                    "'VEST=OU_ID' where WFD_ID = 31");
    enum class TUser { Districts, DistrictsWithRight21480, Units, DistrictHolder };
    const std::string notHeld = "the user's limits were not held: the report reads no employee list (\"WNM\" or "
                                "\"PERS\"), so what it prints is not held to the employees ";
    const std::string establishments = "Overview \"Eigen lijst\": parameter not read: the filter \"VEST\" (every row "
                                       "of the list, held to the user's organisation units) was not read: the report "
                                       "reads no filter";
    const struct {
        const char* Name;
        const char* Report;
        TUser User;
        std::vector<std::string> Logged;
    } cases[] = {
        {"a district clerk", "Eigen lijst", TUser::Districts,
         {"Overview \"Eigen lijst\": " + notHeld + "of his districts and with wage data"}},
        {"a district clerk with right 21480", "Eigen lijst", TUser::DistrictsWithRight21480,
         {"Overview \"Eigen lijst\": " + notHeld + "of his districts"}},
        {"a holder of right 21482", "Eigen lijst", TUser::DistrictHolder,
         {"Overview \"Eigen lijst\": " + notHeld + "with a district and with wage data"}},
        {"a unit clerk", "Eigen lijst", TUser::Units,
         {establishments,
          "Overview \"Eigen lijst\": " + notHeld + "of his organisation units and with wage data"}},
        {"a unit clerk, the persons read", "Personen", TUser::Units, {}},
        {"a district clerk, the employees read", "Gelezen", TUser::Districts, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(reportLog);
        RunOverviewPdfDocument(3, c.Report, [&](TReportOverview& Form) {
            Form.Rights.UserCode = 7;
            Form.Rights.UseOrganizationUnits = c.User == TUser::Units;
            const bool districts = c.User != TUser::Units;
            Form.Rights.HasActivity = [districts](int32_t Activity) { return districts && Activity == 21481; };
            Form.Rights.HasUserRight = [&c](int32_t Right) {
                return (Right == 21480 && c.User == TUser::DistrictsWithRight21480) ||
                       (Right == 21482 && c.User == TUser::DistrictHolder);
            };
            Form.Rights.Rayons = {"Zuid"};
        });
        EXPECT_EQ(ReportLogLines(reportLog), c.Logged);
    }
    ReportSettings().LogFileName = savedLog;
}

// Before a unit clerk's print the lists he left untouched that his units hold
// are filled with what they offer him; the others restrict nothing and are
// not read, so that one that cannot be read (its view is gone) stops no
// print.
TEST_F(DesignReport, AUnitClerksPrintReadsOnlyTheListsHisUnitsHold)
{
    database.RunSql(std::string(UnitZuidOfUser7) +
                    "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, "
                    "SEL_HEADERQUERY) values (2, 'VW_VERDWENEN', 'NR', 'PLAATS', 'PLA', 'Plaatsen');");
    StoreQueryReport(32, "Personen",
                     "select PE_NAAM from TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in "
                     "({ReportDataFilter('PERS', t)})",
                     "PE_NAAM");
    database.RunSql("update TBL_WORKFLOW_DESC set WFD_FILTER = 'PERS=PE_WERKNEMERNUMMER' || ascii_char(13) || "
                    "ascii_char(10) || 'PLA=PE_PLAATS' where WFD_ID = 32");
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string text = PdfText(RunOverviewPdfDocument(3, "Personen", [](TReportOverview& Form) {
        Form.Rights.UserCode = 7;
        Form.Rights.UseOrganizationUnits = true;
    }));
    EXPECT_NE(text.find("Çelik"), std::string::npos) << text;
    for (const char* other : {"Jansen", "O'Neil"})
        EXPECT_EQ(text.find(other), std::string::npos) << text;
}

// An administrator's own design that reads a filter of its own ("WX") selects
// nothing by it when the run gives it no value: the print is empty, and the
// report log says once which selection holds no value and why, on the PDF
// export's road (the filter not given, given no value, no parameters at all)
// and on the overview's (nothing chosen, no row ticked). A value given says
// nothing.
TEST_F(DesignReport, AFilterOfTheReportsOwnWithoutValueIsSaidInTheReportLog)
{
    const std::string reportLog = database.Folder() + "/reportlog.txt";
    const std::string savedLog = ReportSettings().LogFileName;
    ReportSettings().LogFileName = reportLog;
    StoreQueryReport(41, "Eigen WX",
                     "select PE_NAAM from TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in "
                     "({ReportDataFilter('WX', t)}) or PE_REL_ID in ({ReportDataFilter('WX', t)})",
                     "PE_NAAM");
    database.RunSql("update TBL_WORKFLOW_DESC set WFD_FILTER = 'WX=PE_WERKNEMERNUMMER' where WFD_ID = 41");
    const std::string none = "Eigen WX: the selection \"WX\" holds no value";
    const struct {
        const char* Name;
        std::string Parameters;  // the export's; "-": the overview's road
        const char* Choice;      // on the overview: the stored values; nullptr: no row ticked
        std::vector<std::string> Logged;
    } cases[] = {
        {"export, not given", "{}", "", {none + " (the parameters do not give it)"}},
        {"export, no value", R"({"reportparams":[{"filter":[{"WX":[]}]}]})", "",
         {none + " (the parameters give it no value)"}},
        {"export, no parameters", "", "", {none + " (the run was given no parameters)"}},
        {"export, a value", R"({"reportparams":[{"filter":[{"WX":[{"nr":1001}]}]}]})", "", {}},
        {"overview, nothing chosen", "-", "", {none + " (nothing chosen in the overview)"}},
        {"overview, no row ticked", "-", nullptr, {none + " (no row ticked in the overview)"}},
        {"overview, a value", "-", "1001", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(reportLog);
        if (c.Parameters == "-") {
            RunOverviewPdfDocument(3, "Eigen WX", [&](TReportOverview& Form) {
                Form.Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
                Form.FilterPanels["WX"].NoneChosen = !c.Choice;
                Form.FilterPanels["WX"].Values = c.Choice ? c.Choice : "";
            });
        } else {
            rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
            RunExportRoadPdfDocument(*module, "Eigen WX", c.Parameters);
        }
        EXPECT_EQ(ReportLogLines(reportLog), c.Logged);
    }
    ReportSettings().LogFileName = savedLog;
}

// A report's own list ticked whole, as it opens or after "Alles", chooses
// every row: the print holds them all, and the report log says nothing.
TEST_F(DesignReport, AFullyTickedListOfTheReportsOwnPrintsEveryRow)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string reportLog = database.Folder() + "/reportlog.txt";
    const std::string savedLog = ReportSettings().LogFileName;
    ReportSettings().LogFileName = reportLog;
    StoreQueryReport(41, "Eigen WX",
                     "select PE_NAAM from TBL_WERKNEMER_NAW where PE_WERKNEMERNUMMER in ({ReportDataFilter('WX', t)}) "
                     "order by PE_NAAM",
                     "PE_NAAM");
    database.RunSql("update TBL_WORKFLOW_DESC set WFD_FILTER = 'WX=PE_WERKNEMERNUMMER' where WFD_ID = 41;"
                    "insert into TBL_SELECTIONS (SEL_ID, SEL_TABLE, SEL_VALUE, SEL_DESCRIPTION, SEL_REFERENCE, "
                    "SEL_HEADERQUERY) values (1, 'TBL_WERKNEMER_NAW', 'PE_WERKNEMERNUMMER', 'PE_NAAM', 'WX', 'Eigen');");
    for (const bool afterAll : {false, true}) {
        SCOPED_TRACE(afterAll ? "after Alles" : "as it opens");
        std::filesystem::remove(reportLog);
        std::vector<std::string> listed;
        const std::string text = PdfText(RunOverviewPdfDocument(3, "Eigen WX", [&](TReportOverview& Form) {
            Form.Rights.HasUserRight = [](int32_t Right) { return Right == 21480; };
            Form.OpenSelection("WX");
            for (const TSelectionRow& row : Form.SelectionRows)
                listed.push_back(row.Number);
            if (afterAll) {
                TReportOverview::Mark(Form.SelectionRows, 1);
                TReportOverview::Mark(Form.SelectionRows, 0);
            }
            Form.CloseSelection();
        }));
        EXPECT_EQ(listed, (std::vector<std::string>{"1001", "1002", "1003"}));
        for (const char* name : {"Jansen", "Neil", "Çelik"})
            EXPECT_NE(text.find(name), std::string::npos) << name << " in\n" << text;
        EXPECT_EQ(ReportLogLines(reportLog), std::vector<std::string>{});
    }
    ReportSettings().LogFileName = savedLog;
}

TEST(DesignReportTexts, PeriodeSelectionStrGivesTheExactText)
{
    TSeparatorScope keep;
    const rtl::TFormatSettings saved = rtl::FormatSettings;
    rtl::FormatSettings.ShortDateFormat = "dd-mm-yyyy";
    rtl::FormatSettings.DateSeparator = '-';
    const std::string text = PeriodeSelectionStr("WF_FROM", "WF_UNTIL", "01-02-2013", "28-02-2013");
    rtl::FormatSettings = saved;
    EXPECT_EQ(text,
              "(((WF_FROM <= \"02/28/2013\") and (WF_FROM >= \"02/01/2013\") and (WF_UNTIL >= \"02/28/2013\")) or "
              "((WF_FROM <= \"02/28/2013\") and (WF_UNTIL >= \"02/01/2013\") and (WF_UNTIL <= \"02/28/2013\")) or "
              "((WF_FROM >= \"02/01/2013\") and (WF_FROM <= \"02/28/2013\") and (WF_UNTIL >= \"02/01/2013\") and "
              "(WF_UNTIL <= \"02/28/2013\")) or ((WF_FROM <= \"02/28/2013\") and ((WF_UNTIL=\"12/30/1899\") or "
              "(WF_UNTIL is null))) or ((WF_FROM < \"02/01/2013\") and  (WF_UNTIL> \"02/28/2013\")))");
}

TEST(DesignReportTexts, AsteriskFillUnderDutchAndUsSeparators)
{
    AlgSetDutchSeparators();
    {
        AlgSetDutchSeparators();
        EXPECT_EQ(CurrencyLeftAlignedWithAsteriks(1234.5, 15, 2, 12), "****1.234,50");
        AlgSetEnglishSeparators();
        EXPECT_EQ(CurrencyLeftAlignedWithAsteriks(1234.5, 15, 2, 12), "****1,234.50");
        EXPECT_EQ(CurrencyLeftAlignedWithAsteriks(-7, 15, 0, 4), "**-7");
        EXPECT_EQ(CurrencyLeftAlignedWithAsteriks(1234.5, 15, 2, 8), "1,234.50");
        try {
            CurrencyLeftAlignedWithAsteriks(1234.5, 15, 2, 7);
            ADD_FAILURE() << "no overflow error";
        } catch (const rtl::EConvertError& E) {
            EXPECT_EQ(E.Message(), "Value 1,234.50 already contains over 7 characters");
        }
    }
    AlgSetEnglishSeparators();
}

TEST_F(DesignReport, SeparatorsSetByTheReportAreRestoredWhenTheRunEnds)
{
    AlgSetEnglishSeparators();
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    Call(*module, "FLOATEU");
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
    Call(*module, "FLOATUS");
    Call(*module, "FLOATEU");
    module->Finish();
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, '.');
    EXPECT_EQ(rtl::FormatSettings.ThousandSeparator, ',');
}

TEST_F(DesignReport, PreviousYearOpensOnceUntilClosed)
{
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    settings->SetSetting("DatabaseNamePreviousYear", "payroll.fdb", 0, 0);
    TLocalConfiguration saved = LocalConfig();
    LocalConfig().DatabaseLocation = database.Folder();
    LocalConfig().UseLogonFile = false;
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    EXPECT_EQ(Call(*module, "GETDATABASENAMEPREVIOUSYEAR"), "payroll.fdb");
    TUniKvConnection* first = module->OpenDatabasePreviousYear();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Connected());
    EXPECT_EQ(module->OpenDatabasePreviousYear(), nullptr);
    module->CloseDataBasePreviousYear();
    EXPECT_EQ(module->PreviousYearConnection(), nullptr);
    EXPECT_NE(module->OpenDatabasePreviousYear(), nullptr);  // open again after closing
    module.Reset();                                           // freed with the module
    LocalConfig() = saved;
}

TEST_F(DesignReport, DesignerSaveInsertsThroughThePropertiesThenUpdates)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->SetKind(4);
    int asked = 0;
    module->PropertiesDialog = [&asked](TDMKVDesignReport& M, bool Existing) {
        ++asked;
        EXPECT_FALSE(Existing);
        M.NewTitle = "Verzuim per afdeling";
        M.NewTabId = M.StoreNewTab("Verzuim – Ärzte");
        M.NewReportOrder = 2;
        M.NewFilter = "AFD=1";
        return true;
    };
    const std::string first = "<report format=\"1\" name=\"Eerste\"><page/></report>";
    EXPECT_THROW(module->SaveDesignedReport("<report format=\"1\"><page><band kind=\"x\"/></page></report>"),
                 report::EReportError);
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(module->SaveDesignedReport(first));
    EXPECT_TRUE(module->InCatalogue);
    const std::string id = std::to_string(module->EditedReportId);
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, WFD_KIND, DOCUMENTCLASS, WFD_GROUP, WFD_REPORTORDER, WFD_FILTER, "
                            "WFD_SYSTEM from TBL_WORKFLOW_DESC where WFD_ID = " + id),
              (std::vector<std::string>{"Verzuim per afdeling|4|TDMKVDesignReport|1|2|AFD=1|0"}));
    EXPECT_EQ(database.Rows("select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB'"),
              (std::vector<std::string>{"1|Verzuim – Ärzte"}));

    const std::string second = "<report format=\"1\" name=\"Tweede\"><page/></report>";
    ASSERT_TRUE(module->SaveDesignedReport(second));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(database.Rows("select WFD_DESCRIPTION, cast(WFD_REPORT as varchar(200)) from TBL_WORKFLOW_DESC"),
              (std::vector<std::string>{"Tweede|" + second}));

    // Cancelled: nothing stored.
    rtl::Owned<TDMKVDesignReport> other(rtl::New<TDMKVDesignReport>());
    other->PropertiesDialog = [](TDMKVDesignReport&, bool) { return false; };
    EXPECT_FALSE(other->SaveDesignedReport(first));
    EXPECT_EQ(database.Rows("select count(*) from TBL_WORKFLOW_DESC"), (std::vector<std::string>{"1"}));
}

// Today as dialect 1 writes a date without time, with the time check.
std::string Today()
{
    return rtl::UpperCase(rtl::FormatDateTime("d-mmm-yyyy", rtl::Date())) + "|True";
}

TEST_F(DesignReport, WorkOrderMarkedAfterPrintUnlessConcept)
{
    database.RunSql("insert into TBL_WORKFLOW (WF_ID, WF_STATE, WF_STARTED) values (5, 0, 'F');"
                    "insert into TBL_WORKFLOW (WF_ID, WF_STATE, WF_STARTED) values (6, 3, 'F');");
    rtl::Owned<TDMKVDesignSchedulingReport> module(rtl::New<TDMKVDesignSchedulingReport>());
    module->Concept = true;
    Call(*module, "UPDATEWOAFTERPRINT", {5});
    EXPECT_EQ(database.Rows("select WF_STATE, WF_STARTED from TBL_WORKFLOW where WF_ID = 5"),
              (std::vector<std::string>{"0|F"}));
    module->Concept = false;
    Call(*module, "UPDATEWOAFTERPRINT", {5});
    Call(*module, "UPDATEWOAFTERPRINT", {6});
    EXPECT_EQ(database.Rows("select WF_ID, WF_STATE, WF_STARTED, cast(WF_PROD_DOC_PRINT as varchar(30)), "
                            "WF_PROD_DOC_TIMEPRINT is not null from TBL_WORKFLOW order by WF_ID"),
              (std::vector<std::string>{"5|1|T|" + Today(), "6|3|T|" + Today()}));
    EXPECT_EQ(Call(*module, "DOUBLEPRINTWORKORDER"), "False");
    module->PeriodeFromWO = 201302;
    EXPECT_EQ(Call(*module, "PERIODEFROMWO"), "201302");
    EXPECT_EQ(Call(*module, "MODE"), "0");
    EXPECT_EQ(module->GetDocumentClass(), "TDMKVDesignSchedulingReport");
}

}  // namespace

// Work orders whose rows cross page breaks in a report of two passes (page x
// of y): each work order is written once, however often its band is laid out.
// The title calls functions without arguments bare.
TEST_F(DesignReport, WorkOrdersPrintedAcrossPageBreaksAreWrittenOnce)
{
    constexpr int kOrders = 30;
    std::string inserts;
    for (int i = 1; i <= kOrders; ++i)
        inserts += "insert into TBL_WORKFLOW (WF_ID, WF_STATE, WF_STARTED) values (" + std::to_string(i) + ", 0, 'F');";
    database.RunSql(inserts);
    rtl::Owned<db::TMemDataSet> orders(rtl::New<db::TMemDataSet>());
    orders->FieldDefs()->Add("ID", db::TFieldType::ftInteger);
    orders->CreateDataSet();
    for (int i = 1; i <= kOrders; ++i)
        orders->AppendRecord({i});
    rtl::Owned<TDMKVDesignSchedulingReport> module(rtl::New<TDMKVDesignSchedulingReport>());
    module->Setup();
    report::TReport* report = module->frxReport();
    report->LoadFromText(
        "<report format=\"1\" name=\"Werkbonnen\"><datasets><dataset name=\"WO\"/></datasets>"
        "<page width=\"100\" height=\"60\" margins=\"10 10 10 10\">"
        "<band kind=\"title\" height=\"7\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[GetCopyRight] "
        "[Mode]</text></band><band kind=\"masterdata\" dataset=\"WO\" height=\"7\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "Werkbon [WO.ID][UpdateWOAfterPrint(WO.ID)]</text></band>"
        "<band kind=\"pagefooter\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Page#] / "
        "[TotalPages#]</text></band></page></report>");
    report->SetDataSet("WO", orders.Get());
    int64_t statements = 0;
    {
        struct TCount {
            const bool Was = db::ChangeCursor();
            explicit TCount(int64_t& Statements)
            {
                db::SetChangeCursor(true);
                db::SetStatementHooks([&Statements] { ++Statements; }, nullptr);
            }
            ~TCount()
            {
                db::SetStatementHooks(nullptr, nullptr);
                db::SetChangeCursor(Was);
            }
        } count(statements);
        report->PrepareReport();
    }
    ASSERT_GT(report->PageCount(), 3);
    // Functions without arguments are called bare.
    EXPECT_EQ(report->PreparedPages()->Pages.at(0).Items.at(0).Lines.at(0), "\xC2\xA9 Korvane 0");
    // Two statements for each work order, once.
    EXPECT_EQ(statements, 2 * kOrders);
    EXPECT_EQ(database.Rows("select count(*) from TBL_WORKFLOW where WF_STATE = 1 and WF_STARTED = 'T'"),
              (std::vector<std::string>{std::to_string(kOrders)}));
}

TEST_F(DesignReport, PeriodOfATypeHoldingADate)
{
    database.RunSql("insert into INDL_MAANDEN (NUMMER, PI_VAN, PI_TOT) values (1, '2013-01-01', '2013-01-31');"
                    "insert into INDL_MAANDEN (NUMMER, PI_VAN, PI_TOT) values (2, '2013-02-01', '2013-02-28');"
                    "insert into INDL_WEKEN (NUMMER, PI_VAN, PI_TOT) values (5, '2013-01-28', '2013-02-03');");
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    const struct {
        double Date;
        int32_t Type;
        std::string Number, From, Until;
    } cases[] = {
        {rtl::EncodeDate(2013, 2, 1) + 0.75, 4, "2", "01-02-2013", "28-02-2013"},  // the time of day is ignored
        {rtl::EncodeDate(2013, 1, 31), 4, "1", "01-01-2013", "31-01-2013"},
        {rtl::EncodeDate(2013, 2, 1), 7, "5", "28-01-2013", "03-02-2013"},
        {rtl::EncodeDate(2013, 3, 1), 4, "0", "", ""},  // no period holds it
    };
    auto text = [](const db::Variant& V) { return V.IsNull() ? std::string() : rtl::FormatDateTime("dd-mm-yyyy", V.AsDateTime()); };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(*module, "GETINDLPERIODBYDATE", {db::Variant::FromDateTime(c.Date), c.Type, db::Variant(), db::Variant()}),
                  c.Number);
        EXPECT_EQ(text(LastArgs.at(2)), c.From) << c.Number;
        EXPECT_EQ(text(LastArgs.at(3)), c.Until) << c.Number;
    }
    bool handled = false;
    std::vector<db::Variant> args{db::Variant::FromDateTime(rtl::EncodeDate(2013, 2, 1)), 9, db::Variant(), db::Variant()};
    EXPECT_THROW(module->frxReportUserFunction("GETINDLPERIODBYDATE", args, handled), rtl::Exception);
}

TEST_F(DesignReport, ProgressFunctionsReachTheSharedLoadDataWindow)
{
    std::vector<std::string> calls;
    TdmWageReports::LoadDataWindow().Show = [&calls](const std::string& Title, const std::string& Text) {
        calls.push_back("show " + Title + "|" + Text);
        return false;
    };
    TdmWageReports::LoadDataWindow().Close = [&calls] { calls.push_back("close"); };
    {
        rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
        Call(*module, "CAPTIONMESSAGESCREEN", {"Lonen"});  // not shown yet: only kept
        Call(*module, "SHOWMESSAGESCREEN");
        Call(*module, "PROGRESMESSAGE", {"Werknemer 1001"});
        Call(*module, "DELETEMESSAGESCREEN");
        Call(*module, "PROGRESMESSAGE", {"na het sluiten"});  // closed: stays closed
    }
    TdmWageReports::LoadDataWindow() = {};
    EXPECT_EQ(calls, (std::vector<std::string>{"show Lonen|", "show Lonen|Werknemer 1001", "close"}));
}

TEST_F(DesignReport, DateFunctions)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    auto date = [](int y, int m, int d) { return db::Variant::FromDateTime(rtl::EncodeDate(y, m, d)); };
    auto text = [](const std::string& Name, const db::Variant& V) {
        return Name + " " + rtl::FormatDateTime("dd-mm-yyyy", V.AsDateTime());
    };
    const struct {
        std::string Name;
        std::vector<db::Variant> Args;
        std::string Expected;
    } cases[] = {
        {"INCDATE", {date(2013, 1, 31), 0, 1, 0}, "28-02-2013"},   // beyond the month's end: its last day
        {"INCDATE", {date(2012, 2, 29), 1, 0, 1}, "01-03-2013"},   // leap day plus a year, then a day
        {"INCDATE", {date(2013, 3, 15), -15, -3, 0}, "30-11-2012"},
        {"WEEKTODATE", {2013, 1}, "31-12-2012"},                   // ISO week 1 starts in the year before
        {"WEEKTODATE", {2015, 53}, "28-12-2015"},
        {"WEEKTODATE", {2010, 1}, "04-01-2010"},
    };
    for (const auto& c : cases) {
        bool handled = false;
        std::vector<db::Variant> args = c.Args;
        db::Variant result = module->frxReportUserFunction(c.Name, args, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(text(c.Name, result), c.Name + " " + c.Expected);
    }
    const struct {
        db::Variant From, Until;
        std::string Expected;  // days|months|years
    } diffs[] = {
        {date(2013, 1, 1), date(2014, 3, 5), "4|2|1"},
        {date(2014, 3, 5), date(2013, 1, 1), "4|2|1"},   // either order
        {date(2013, 1, 31), date(2013, 3, 1), "1|1|0"},  // borrows February's 28 days
        {date(2012, 12, 15), date(2013, 1, 14), "30|0|0"},
    };
    for (const auto& d : diffs) {
        Call(*module, "DATEDIFF", {d.From, d.Until, 0, 0, 0});
        EXPECT_EQ(LastArgs.at(2).AsString() + "|" + LastArgs.at(3).AsString() + "|" + LastArgs.at(4).AsString(),
                  d.Expected);
    }
}

// The functions that answer through var arguments, called from a report
// definition: each argument that names a report variable receives what the
// function wrote, in an expression and in a query's SQL macro alike.
TEST_F(DesignReport, VarArgumentsReachTheReportsVariables)
{
    database.RunSql("insert into INDL_MAANDEN (NUMMER, PI_VAN, PI_TOT) values (3, '2014-03-01', '2014-03-31');");
    TTestItem item;
    item.Filters["WNM"] = {"1001", "1003"};
    TReportOverview form;
    form.PrintRange = TPrintRange::Numbers;
    form.NumbersText = "1001-1002";
    rtl::Owned<db::TMemDataSet> dates(rtl::New<db::TMemDataSet>());
    dates->FieldDefs()->Add("A", db::TFieldType::ftDateTime);
    dates->FieldDefs()->Add("B", db::TFieldType::ftDateTime);
    dates->CreateDataSet();
    dates->AppendRecord({db::Variant::FromDateTime(rtl::EncodeDate(2013, 1, 1)),
                         db::Variant::FromDateTime(rtl::EncodeDate(2014, 3, 5))});

    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->ReportItem = &item;
    module->OverviewForm = &form;
    module->Setup();
    report::TReport* report = module->GetReport();
    auto text = [](const std::string& Expression) {
        return "<text x=\"0\" y=\"0\" width=\"180\" height=\"5\">" + Expression + "</text>";
    };
    std::string variables;
    for (const char* name : {"Days", "Months", "Years", "PeriodFrom", "PeriodUntil", "Kind", "Filter", "Order", "T"})
        variables += std::string("<variable name=\"") + name + "\" expr=\"'unset'\"/>";
    report->LoadFromText(
        "<report format=\"1\" name=\"Var\"><variables>" + variables +
        "</variables><datasets><dataset name=\"D\"/><query name=\"Emp\"><sql>select PE_NAAM from TBL_WERKNEMER_NAW "
        "where PE_WERKNEMERNUMMER in ({ReportDataFilter('WNM', T)}) order by PE_NAAM</sql></query></datasets><page>"
        "<band kind=\"title\" height=\"30\">" +
        text("[DateDiff(D.A, D.B, Days, Months, Years)][Years] y [Months] m [Days] d") +
        text("[GetINDLPeriodByDate(D.B, 4, PeriodFrom, PeriodUntil)]: [FormatDateTime('dd-mm-yyyy', PeriodFrom)] - "
             "[FormatDateTime('dd-mm-yyyy', PeriodUntil)]") +
        text("[ModuleScreenSelection(Kind)] / [Kind]") + text("[ReportDataFilter('WNM', Filter)] / [Filter]") +
        text("[ReportDataOrder(Order)] / [Order]") +
        "</band><band kind=\"masterdata\" dataset=\"Emp\" height=\"6\">" + text("[Emp.PE_NAAM] [T]") +
        "</band></page></report>");
    report->SetDataSet("D", dates.Get());
    report->SetConnection(FindKvConnection(DefaultDatabaseName));
    report->PrepareReport();
    std::vector<std::string> lines;
    for (const auto& item : report->PreparedPages()->Pages.at(0).Items)
        lines.push_back(item.Lines.at(0));
    EXPECT_EQ(lines, (std::vector<std::string>{"1 y 2 m 4 d", "3: 01-03-2014 - 31-03-2014", "1001-1002 / 2",
                                               "1001,1003 / 1001,1003", "PE_NAAM desc / PE_NAAM desc",
                                               "Jansen 1001,1003", "\xC3\x87" "elik 1001,1003"}));
}

// RoundWithDecimals rounds to whole numbers of decimals a double can take;
// any other count, and a rounded value beyond a double, ends the report with
// its error.
TEST_F(DesignReport, RoundWithDecimalsRefusesCountsBeyondADouble)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->Setup();
    report::TReport* report = module->GetReport();
    const struct {
        const char* Call;
        const char* Expected;  // the text printed, or the error (empty: an error)
    } cases[] = {
        {"RoundWithDecimals(2.345, 2) * 100", "235"},
        {"RoundWithDecimals(-2.5, 0)", "-3"},
        {"RoundWithDecimals(1234, -2)", "1200"},
        {"RoundWithDecimals(0.5, 308)", "0.5"},
        {"RoundWithDecimals(1, -2147483648)", ""},
        {"RoundWithDecimals(1, 2147483648)", ""},
        {"RoundWithDecimals(1, 309)", ""},
        {"RoundWithDecimals(1, -400)", ""},
        {"RoundWithDecimals(1, 1.5)", ""},
        {"RoundWithDecimals(1, 1e300)", ""},
        {"RoundWithDecimals(1.7e308, -308)", ""},
        {"RoundWithDecimals(-1.7e308, -308)", ""},
    };
    for (const auto& c : cases) {
        report->LoadFromText(std::string("<report format=\"1\"><page><band kind=\"title\" height=\"6\"><text x=\"0\" "
                                         "y=\"0\" width=\"80\" height=\"5\">[FormatFloat('0.###', ") +
                             c.Call + ")]</text></band></page></report>");
        try {
            report->PrepareReport();
            EXPECT_EQ(report->PreparedPages()->Pages.at(0).Items.at(0).Lines.at(0),
                      rtl::StringReplace(c.Expected, ".", std::string(1, rtl::FormatSettings.DecimalSeparator), rtl::rfReplaceAll))
                << c.Call;
        } catch (const report::EReportError& e) {
            EXPECT_STREQ(c.Expected, "") << c.Call << ": " << e.Message();
            EXPECT_NE(e.Message().find("function RoundWithDecimals: RoundWithDecimals: "), std::string::npos)
                << e.Message();
        }
    }
}

// Datasettoclipboard(D, ...) as a report calls it: the bare name of a
// dataset copies that dataset; a variable passes the name it holds; a name
// that is neither ends the report with the function's error.
TEST_F(DesignReport, DatasettoclipboardCopiesTheDataSetItNames)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    module->Setup();
    report::TReport* report = module->GetReport();
    rtl::Owned<db::TMemDataSet> names(rtl::New<db::TMemDataSet>());
    names->FieldDefs()->Add("NAME", db::TFieldType::ftString, 20);
    names->CreateDataSet();
    names->AppendRecord({"Jansen"});
    names->AppendRecord({"Bakker"});
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    for (const char* argument : {"Names", "Chosen"}) {
        report->LoadFromText(std::string("<report format=\"1\"><variables><variable name=\"Chosen\" "
                                         "expr=\"'Names'\"/></variables><datasets><dataset name=\"Names\"/>"
                                         "</datasets><page><band kind=\"title\" height=\"6\"><text x=\"0\" "
                                         "y=\"0\" width=\"80\" height=\"5\">[Datasettoclipboard(") +
                             argument + ", 2, 0)]</text></band></page></report>");
        report->SetDataSet("Names", names.Get());
        clipboard->clear();
        report->PrepareReport();
        EXPECT_EQ(clipboard->text().toStdString(), "NAME\t\r\nJansen\t\r\nBakker\t\r\n") << argument;
    }
    report->LoadFromText("<report format=\"1\"><page><band kind=\"title\" height=\"6\"><text x=\"0\" y=\"0\" "
                         "width=\"80\" height=\"5\">[Datasettoclipboard(Nothing, 2, 0)]</text></band></page></report>");
    try {
        report->PrepareReport();
        ADD_FAILURE() << "a name of nothing was copied";
    } catch (const report::EReportError& e) {
        EXPECT_NE(e.Message().find("No dataset Nothing for the clipboard"), std::string::npos) << e.Message();
    }
}

TEST_F(DesignReport, PicturesFromDataUrlsOfADataSet)
{
    rtl::Owned<TDMKVDesignReport> module(rtl::New<TDMKVDesignReport>());
    auto* pictures = rtl::New<db::TMemDataSet>(module.Get());
    pictures->SetName("Pictures");
    pictures->FieldDefs()->Add("URL", db::TFieldType::ftString, 4000, false);
    pictures->Open();
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    pictures->Append();
    pictures->FieldByName("URL")->SetAsString("data:image/png;base64," + png.toBase64().toStdString());
    pictures->Post();
    auto call = [&](const std::string& Name, const std::string& DataSet) {
        bool handled = false;
        std::vector<db::Variant> args{DataSet, "URL"};
        return module->frxReportUserFunction(Name, args, handled);
    };
    EXPECT_EQ(call("DECODEURLSTR", "Pictures").AsString(), png.toStdString());
    EXPECT_EQ(call("LOADASBITMAP", "Pictures").AsString(), png.toStdString());
    EXPECT_TRUE(call("DECODEURLSTR", "Onbekend").IsNull());
    pictures->Edit();
    pictures->FieldByName("URL")->SetAsString("data:image/png;base64,SGFsbG8=");  // not a picture
    pictures->Post();
    EXPECT_EQ(call("DECODEURLSTR", "Pictures").AsString(), "Hallo");
    EXPECT_TRUE(call("LOADASBITMAP", "Pictures").IsNull());
}
