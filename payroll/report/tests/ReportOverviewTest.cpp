// The report overview's rules without widgets: parameter lines, keys, the
// selection SQL, stored values, filter conditions, the sort order, the date
// and period getters and the run's checks and order.
#include "ReportOverview.h"

#include "AlgCol.h"
#include "DateUtils.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

namespace {

// ---- parameter lines

struct ParamCase {
    // Line is the text parsed on its own; the other fields are what its single parameter must hold
    // afterwards, with ItemIndex -1, Columns 1, Show false and Text empty wherever the line sets
    // none of them.
    const char* Line;
    const char* Caption;
    TParamControlKind Kind;
    bool Checked;
    int32_t ItemIndex;
    std::vector<std::string> Items;
    int32_t Columns;
    bool Show;
    const char* Text;
};

// Each case parses one line into a list of exactly one parameter. Class names match without case
// (TkvRpCheckBox and TKvRPCheckBox are both check boxes, and CHECKED=True is ticked). A later
// setting overrides an earlier one, so CHECKED=True;CHECKED=false ends unticked. LABELTEXT is not
// read as TEXT, TComboBox gives a combo box, and an unknown class such as TButton gives Kind None
// and keeps no TEXT.
TEST(ReportParams, SettingsOfEachControlClass)
{
    const ParamCase cases[] = {
        {"Inclusief uit dienst=TkvRpCheckBox;", "Inclusief uit dienst", TParamControlKind::CheckBox, false, -1, {}, 1,
         false, ""},
        {"Totaal=TKvRPCheckBox;CHECKED=true", "Totaal", TParamControlKind::CheckBox, true, -1, {}, 1, false, ""},
        {"Totaal=TKvRPCheckBox;CHECKED=True;CHECKED=false", "Totaal", TParamControlKind::CheckBox, false, -1, {}, 1,
         false, ""},
        {"Soort=TKvRPRadioGroup;ITEM=Bruto;ITEM=Netto;INDEX=1;COLUMNS=2;SHOW=1", "Soort",
         TParamControlKind::RadioGroup, false, 1, {"Bruto", "Netto"}, 2, true, ""},
        // An item selects item 0, also after an index was set.
        {"Soort=TKvRPRadioGroup;INDEX=1;ITEM=Bruto;ITEM=Netto", "Soort", TParamControlKind::RadioGroup, false, 0,
         {"Bruto", "Netto"}, 1, false, ""},
        // Columns outside 1..16 and indexes that are no number are ignored.
        {"Soort=TKvRPRadioGroup;ITEM=A;COLUMNS=0;INDEX=x;COLUMNS=99", "Soort", TParamControlKind::RadioGroup, false, 0,
         {"A"}, 1, false, ""},
        {"Titel=TKvRPEdit;TEXT=Overzicht 2013;LABELTEXT=niet", "Titel", TParamControlKind::Edit, false, -1, {}, 1,
         false, "Overzicht 2013"},
        {"Keuze=TComboBox", "Keuze", TParamControlKind::ComboBox, false, -1, {}, 1, false, ""},
        {"Onbekend=TButton;TEXT=x", "Onbekend", TParamControlKind::None, false, -1, {}, 1, false, ""},
    };
    for (const ParamCase& c : cases) {
        TReportParamList list(c.Line);
        // ASSERT rather than EXPECT, so a line that parses to no parameter ends the case before
        // Params()[0] is read.
        ASSERT_EQ(list.Params().size(), 1u) << c.Line;
        const TReportParam& p = *list.Params()[0];
        EXPECT_EQ(p.Caption, c.Caption) << c.Line;
        EXPECT_EQ(p.Class.Kind, c.Kind) << c.Line;
        EXPECT_EQ(p.Checked, c.Checked) << c.Line;
        EXPECT_EQ(p.ItemIndex, c.ItemIndex) << c.Line;
        EXPECT_EQ(p.Items, c.Items) << c.Line;
        EXPECT_EQ(p.Columns, c.Columns) << c.Line;
        EXPECT_EQ(p.ShowCaption, c.Show) << c.Line;
        EXPECT_EQ(p.Text, c.Text) << c.Line;
        // Every case expects the parsed parameter disabled whatever its class; the next test turns
        // parameters on through SetEnabled.
        EXPECT_FALSE(p.Enabled) << c.Line;
    }
}

// PARENT names the check box by caption without case ("per AFDELING" finds "Per afdeling") and
// adds the group to the box's Children, so the group's enabled state follows the box's tick.
TEST(ReportParams, RadioGroupFollowsItsParentCheckBox)
{
    TReportParamList list("Per afdeling=TKvRPCheckBox;CHECKED=FALSE\r\n"
                          "Afdeling=TKvRPRadioGroup;ITEM=Code;ITEM=Naam;PARENT=per AFDELING\r\n"
                          "Titel=TKvRPEdit;TEXT=x");
    TReportParam* box = list.Find("Per afdeling");
    // Find compares whole captions without case: "afdeling" returns the group captioned Afdeling,
    // not the box whose caption merely ends in it.
    TReportParam* group = list.Find("afdeling");
    ASSERT_TRUE(box && group);
    ASSERT_EQ(box->Children, std::vector<TReportParam*>{group});
    // Enabling the list turns on every parameter except a child of an unticked box; the edit,
    // which has no parent, is enabled.
    list.SetEnabled(true);
    EXPECT_TRUE(box->Enabled);
    EXPECT_FALSE(group->Enabled);  // the box is not ticked
    EXPECT_TRUE(list.Find("Titel")->Enabled);
    TReportOverview form;
    // The click is handed the parameter itself, so a form that holds no reference to this list
    // still reaches the box's children: ticking enables the group, unticking disables it again.
    form.ParamCheckClick(*box, true);
    EXPECT_TRUE(group->Enabled);
    form.ParamCheckClick(*box, false);
    EXPECT_FALSE(group->Enabled);
    // Disabling the list turns off the box too, not only its children.
    list.SetEnabled(false);
    EXPECT_FALSE(box->Enabled);
}

// GetParamValue looks a parameter up by caption without case and answers by class: a ticked KvRP
// check box gives true, a radio group its index as int32_t, an edit its text as std::string. A
// plain TCheckBox, an unknown class, a caption not in the list and an item without Params all give
// an empty TReportValue.
TEST(ReportParams, ValuesReadByDataModules)
{
    TReportItem item;
    item.Params = std::make_unique<TReportParamList>(
        "Totaal=TKvRPCheckBox;CHECKED=TRUE\r\nSoort=TKvRPRadioGroup;ITEM=A;ITEM=B;INDEX=1\r\nTitel=TKvRPEdit;TEXT=Jaar\r\n"
        "Plain=TCheckBox;CHECKED=TRUE\r\nVreemd=TFoo");
    EXPECT_EQ(item.GetParamValue("totaal"), TReportValue(true));
    // The preset index is answered before the group is clicked.
    EXPECT_EQ(item.GetParamValue("Soort"), TReportValue(int32_t{1}));
    TReportOverview form;
    // Clicking item 0 replaces the index set by INDEX=1, and GetParamValue reads the new index.
    form.ParamRadioClick(*item.Params->Find("Soort"), 0);
    EXPECT_EQ(item.GetParamValue("Soort"), TReportValue(int32_t{0}));
    EXPECT_EQ(item.GetParamValue("Titel"), TReportValue(std::string("Jaar")));
    EXPECT_EQ(item.GetParamValue("Plain"), TReportValue());   // not a readable class
    EXPECT_EQ(item.GetParamValue("Vreemd"), TReportValue());  // no control
    EXPECT_EQ(item.GetParamValue("Bestaat niet"), TReportValue());
    EXPECT_EQ(TReportItem().GetParamValue("Totaal"), TReportValue());
}

// 500 parameter lines, each padded with 150 empty segments, still give exactly MaxParams
// parameters, and one radio group line with 500 ITEM settings keeps MaxItems items, so neither
// count grows with the input.
TEST(ReportParams, LinesAreBounded)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "P" + std::to_string(i) + "=TKvRPRadioGroup" + std::string(150, ';') + "ITEM=x;\r\n";
    TReportParamList list(text);
    EXPECT_EQ(list.Params().size(), TReportParamList::MaxParams);
    std::string items = "R=TKvRPRadioGroup";
    for (int i = 0; i < 500; ++i)
        items += ";ITEM=" + std::to_string(i);
    EXPECT_EQ(TReportParamList(items).Params()[0]->Items.size(), TReportParamList::MaxItems);
}

// ---- keys

TEST(ReportList, ItemsGroupByClassAndKeepTheirLoadOrderWithinOne)
{
    // An item's key is its DocumentClass followed by its load index padded to six digits, and
    // Items() runs in key order. Each Description ends in Items().size() before the Add, which is
    // that same index: the second item added is keyed TDMKVStoredReport000001. The expected order
    // puts "TDMKV..." ('D') before "Tdm..." ('d'), so the classes group, each keeping its load
    // order.
    TReportList list;
    for (const char* cls : {"TdmWageReports", "TDMKVStoredReport", "TdmWageReports", "TDMKVStoredReport"}) {
        auto item = std::make_unique<TReportItem>();
        item->DocumentClass = cls;
        item->Description = std::string(cls) + std::to_string(list.Items().size());
        list.Add(std::move(item));
    }
    std::vector<std::string> order;
    for (const auto& [key, item] : list.Items())
        order.push_back(key + " " + item->Description);
    EXPECT_EQ(order, (std::vector<std::string>{"TDMKVStoredReport000001 TDMKVStoredReport1",
                                               "TDMKVStoredReport000003 TDMKVStoredReport3",
                                               "TdmWageReports000000 TdmWageReports0",
                                               "TdmWageReports000002 TdmWageReports2"}));
}

// ---- selection SQL

TOverviewRights Rights(std::vector<int32_t> Granted, std::vector<int32_t> Activities = {})
{
    // Builds rights for user 7, the code the unit conditions below expect as uo_user_id=7.
    // HasUserRight answers true for a number in Granted, HasActivity for one in Activities.
    TOverviewRights r;
    r.UserCode = 7;
    // The lambdas capture the vectors by value, so they stay valid after Rights returns.
    r.HasUserRight = [Granted](int32_t n) { return std::find(Granted.begin(), Granted.end(), n) != Granted.end(); };
    r.HasActivity = [Activities](int32_t n) {
        return std::find(Activities.begin(), Activities.end(), n) != Activities.end();
    };
    return r;
}

// An employee list: values are CN_MORE_ID from vw_relation, rows are selected by REL_ID, and its
// own filter REL_KIND_ID=13 matches the rf_rd_id = 13 that the unit conditions below expect.
TSelectionDefinition Employees()
{
    TSelectionDefinition d;
    d.Table = "vw_relation";
    d.Value = "CN_MORE_ID";
    d.Description = "CN_LASTNAME";
    d.Reference = "WNM";
    d.Selection = "REL_ID";
    d.Filter = "REL_KIND_ID=13";
    return d;
}

// A description group list (group SGN) with reference SGNPERS and no Selection column; none of the
// unit cases below expect a row filter condition for it.
TSelectionDefinition Signers()
{
    TSelectionDefinition d;
    d.Table = "tbl_descriptions";
    d.Value = "DS_VALUE";
    d.Description = "DS_DESCRIPTION";
    d.Reference = "SGNPERS";
    d.Filter = "DS_GROUP=\"SGN\"";
    return d;
}

// A user who sees only the employees of districts 3 and 5.
TOverviewRights Districts()
{
    // Activity 21481 and no user right; the codes 3 and 5 are expected in the SQL as the quoted
    // texts '3','5'.
    TOverviewRights r = Rights({}, {21481});
    r.Rayons = {"3", "5"};
    return r;
}

// Present lists fragments that must occur in the generated statement, Absent fragments that must
// not; Name labels failures.
struct SqlCase {
    const char* Name;
    TSelectionDefinition Definition;
    TSelectionContext Context;
    TOverviewRights Rights;
    std::vector<std::string> Present;
    std::vector<std::string> Absent;
};

// By the case names a context holds a code such as NL or FR, a tab, a group and a source: {"NL",
// "1001", 60, 9} is NL tab 1001 in group 60 from source 9. The join aliased l appears for source 9
// with NL tab 1001 or FR tab 150, and not for reference PSLIPSTYPE. Right 21480 replaces the wl
// join and code condition by the join to distinct wage-data numbers; activity 21481 adds the
// district join, whose IN list is dropped under right 21482.
TEST(SelectionSql, JoinsAndConditionsByTabRightsAndReference)
{
    const std::string wageEarners = "inner join tbl_werknemer_loontechnisch l on l.we_rel_id=REL_ID";
    // The same table as wageEarners under alias wl; the cases tell the two joins apart only by
    // their alias.
    const std::string wl = "inner join tbl_werknemer_loontechnisch wl on wl.we_rel_id=REL_ID";
    const std::string rayon = "inner join tbl_werknemer_rayon wr on (WR_REL_ID=REL_ID)";
    const std::string employeesOnly = "inner join (select distinct we_werknemernummer as WN_NUMBER from "
                                      "tbl_werknemer_loontechnisch) wn on (wn.WN_NUMBER=CN_MORE_ID)";
    // An employee without a function code is not of code 1.
    const std::string noCode1 = "and (wl.we_kode_functie is null or wl.we_kode_functie <> 1)";
    TSelectionDefinition slipTypes = Employees();
    slipTypes.Reference = "PSLIPSTYPE";
    const TSelectionDefinition signers = Signers();
    const TOverviewRights districts = Districts();
    TOverviewRights units = Rights({21480});
    units.UseOrganizationUnits = true;
    const std::string unitsOf = " in (select urf.RF_ROW_ID from TBL_ROWFILTER urf inner join TBL_ORGUNIT_UNITS uou "
                                "on (uou.OU_ID = urf.RF_OU_ID) inner join TBL_USER_ORGUNIT uuo on (uuo.UO_OU_ID = "
                                "uou.OU_ID) and (uuo.UO_USER_ID = 7) where urf.RF_RD_ID = 13))";
    // unitsOf7 holds a relation selection to user 7's units, unitsOfPersons a PERS list's
    // PE_REL_ID; both end in the same row filter subquery on definition 13.
    const std::string unitsOf7 = "and (REL_ID" + unitsOf, unitsOfPersons = "(PE_REL_ID" + unitsOf;
    TSelectionDefinition byNumber = Employees();
    byNumber.Selection.clear();
    TSelectionDefinition persons = Employees();
    persons.Reference = "PERS";
    persons.Table = "TBL_WERKNEMER_NAW";
    // persons keeps Selection REL_ID but reads another table and has no filter; its unit condition
    // is expected on PE_REL_ID.
    persons.Filter.reset();
    const SqlCase cases[] = {
        {"NL tab 1001", Employees(), {"NL", "1001", 60, 9}, Rights({21480}), {wageEarners}, {wl}},
        {"FR tab 150", Employees(), {"FR", "150", 60, 9}, Rights({21480}), {wageEarners}, {}},
        {"FR tab 1001", Employees(), {"FR", "1001", 60, 9}, Rights({21480}), {}, {wageEarners}},
        {"NL tab 1001, other source", Employees(), {"NL", "1001", 60, 4}, Rights({21480}), {}, {wageEarners}},
        {"payslip types", slipTypes, {"NL", "1001", 60, 9}, Rights({21480}), {}, {wageEarners}},
        {"WNM without 21480", Employees(), {"NL", "1", 60, 4}, Rights({}), {wl, noCode1}, {rayon}},
        // Every employee list is of employees whose wage data hold their
        // number, whoever the user.
        {"WNM with 21480", Employees(), {"NL", "1", 60, 4}, Rights({21480}), {employeesOnly},
         {wl, "we_kode_functie", rayon}},
        {"SGNPERS", signers, {"NL", "1", 60, 4}, Rights({21480}), {}, {"WN_NUMBER"}},
        {"WNM, other group, FR", Employees(), {"FR", "1", 61, 4}, Rights({}), {noCode1}, {}},
        {"WNM, other group, NL", Employees(), {"NL", "1", 61, 4}, Rights({}), {wl}, {"we_kode_functie"}},
        {"WNM with 21481, districts", Employees(), {"NL", "1", 61, 4}, districts,
         {rayon, "where REL_KIND_ID=13\r\nand (wr.WR_RAYON in ('3','5'))"}, {}},
        {"WNM with 21481, no districts", Employees(), {"NL", "1", 61, 4}, Rights({}, {21481}),
         {rayon, "and (wr.WR_RAYON in (null))"}, {}},
        {"WNM with 21481 and 21482", Employees(), {"NL", "1", 61, 4}, Rights({21482}, {21481}), {rayon},
         {"WR_RAYON in"}},
        {"WNM with units", Employees(), {"NL", "1", 61, 4}, units,
         {" inner join tbl_rowfilter on (rf_row_id=vw_relation.rel_id) and (rf_rd_id in (13)) inner join "
          "tbl_orgunit_units on (rf_ou_id=ou_id) inner join tbl_user_orgunit on (uo_ou_id=ou_id) and (uo_user_id=7)",
          unitsOf7},
         {}},
        // The employees are held to the units also where the selection is
        // not one of relations.
        {"WNM with units, no REL_ID", byNumber, {"NL", "1", 61, 4}, units, {unitsOf7}, {"tbl_rowfilter on"}},
        {"PERS with units", persons, {"NL", "1", 61, 4}, units, {unitsOfPersons}, {}},
        {"WNM without units", Employees(), {"NL", "1", 61, 4}, Rights({21480}), {}, {"TBL_ROWFILTER"}},
        {"SGNPERS with units", signers, {"NL", "1", 61, 4}, units, {}, {"TBL_ROWFILTER"}},
        {"SGNPERS without 27100", signers, {"NL", "1", 61, 4}, Rights({}), {"and DS_VALUE <> 4"}, {wl}},
        {"SGNPERS with 27100", signers, {"NL", "1", 61, 4}, Rights({27100}), {}, {"DS_VALUE <> 4"}},
    };
    for (const SqlCase& c : cases) {
        const std::string sql = SelectionListSql(c.Definition, c.Context, c.Rights);
        // rfind with position 0 matches only at the start, so every statement must open with the
        // definition's Value as visNummer.
        EXPECT_EQ(sql.rfind("select distinct " + c.Definition.Value + " as visNummer,\r\n", 0), 0u) << c.Name;
        for (const std::string& part : c.Present)
            EXPECT_NE(sql.find(part), std::string::npos) << c.Name << ": " << part << "\n" << sql;
        for (const std::string& part : c.Absent)
            EXPECT_EQ(sql.find(part), std::string::npos) << c.Name << ": " << part << "\n" << sql;
    }
}

// Every combination of tab, rights and filter gives a statement the database
// runs, with or without a filter of the selection's own (the conditions after
// it then open the where clause), on a tax-period tab too.
TEST(SelectionSql, EveryCombinationRunsOnTheDatabase)
{
    // After this setup rel 102 has function code 1, rel 101 district 3 and rel 103 district 4;
    // Rows gives each row as its columns joined by |, as in "1001|Jansen".
    TPayrollTestDatabase database({TPayrollTestDatabase::Schema, "examples/payroll/demo.sql"});
    database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_KODE_FUNCTIE = 1 where WE_REL_ID = 102;"
                    "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (101, 3);"
                    "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (103, 4);");
    const TSelectionDefinition signers = Signers();
    const TOverviewRights districts = Districts();
    TOverviewRights units = Rights({});
    units.UseOrganizationUnits = true;
    const TOverviewRights rights[] = {Rights({}), Rights({21480}), Rights({}, {21481}), districts, units};
    const TSelectionContext contexts[] = {{"NL", "1001", 60, 9}, {"NL", "1", 60, 4}, {"FR", "150", 60, 9}};
    for (TSelectionDefinition definition : {Employees(), signers}) {
        for (const bool filtered : {true, false}) {
            // definition is a copy per outer pass and the filtered pass runs first, so resetting
            // the filter here removes it for the rest of that pass only.
            if (!filtered)
                definition.Filter.reset();
            for (const TSelectionContext& context : contexts) {
                // A tax-period tab joins the wage data on REL_ID: its lists are
                // of relations.
                if (definition.Reference == "SGNPERS" && IsTaxPeriodOverview(context))
                    continue;
                for (const TOverviewRights& r : rights) {
                    // A selection of relations takes the row filter's
                    // definitions from its filter ("REL_KIND_ID = 13"):
                    // without one its join names none and does not run.
                    if (r.UseOrganizationUnits && definition.Selection == "REL_ID" && !definition.Filter)
                        continue;
                    const std::string sql = SelectionListSql(definition, context, r);
                    // EXPECT_NO_THROW shows only that the statement runs; the row checks below
                    // test what it selects.
                    EXPECT_NO_THROW(database.Rows(sql)) << sql;
                }
            }
        }
    }
    // What the conditions select: the group 60 lists no employee of function 1,
    // a user with districts only the employees of those districts.
    TSelectionDefinition employees = Employees();
    employees.Filter.reset();
    // Rights({}) in group 60 drops rel 102, whose function code is 1, leaving 1001 and 1003; with
    // districts {3,5} only Jansen remains, rel 103's district 4 being outside the list.
    EXPECT_EQ(database.Rows(SelectionListSql(employees, {"NL", "1", 60, 4}, Rights({}))),
              (std::vector<std::string>{"1001|Jansen", "1003|Bakker-Müller"}));
    EXPECT_EQ(database.Rows(SelectionListSql(employees, {"NL", "1", 60, 4}, districts)),
              (std::vector<std::string>{"1001|Jansen"}));
    // A user held to his organisation units sees their employees (row filter
    // definition 13), with or without a row filter join of the selection's
    // own, and nobody without a unit.
    database.RunSql("insert into TBL_ORGUNIT_UNITS (OU_ID, OU_OE_ID, OU_EXTID, OU_NAME) values (1, 1, 'Z', 'Zuid');"
                    "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (1, 13, 1, 101);"
                    "insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (2, 14, 1, 103);"
                    "insert into TBL_USER_ORGUNIT (UO_ID, UO_USER_ID, UO_OU_ID) values (1, 7, 1);");
    // Unit 1 holds rel 101 under definition 13 and rel 103 under definition 14, and user 7 holds
    // unit 1; right 21480 lifts the function-code condition, so the definition 13 row decides:
    // only Jansen, with or without a Selection column.
    TOverviewRights unitsWithRight = Rights({21480});
    unitsWithRight.UseOrganizationUnits = true;
    TSelectionDefinition byNumber = Employees();
    byNumber.Selection.clear();
    for (const TSelectionDefinition& definition : {byNumber, Employees()})
        EXPECT_EQ(database.Rows(SelectionListSql(definition, {"NL", "1", 60, 4}, unitsWithRight)),
                  (std::vector<std::string>{"1001|Jansen"}));
    // User 8 holds no unit, so the same list selects nobody.
    unitsWithRight.UserCode = 8;
    EXPECT_EQ(database.Rows(SelectionListSql(byNumber, {"NL", "1", 60, 4}, unitsWithRight)),
              std::vector<std::string>{});
    // An employee without a function code is not left out as one of code 1.
    database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_KODE_FUNCTIE = null where WE_REL_ID = 103");
    // With rel 103's function code null the group 60 condition keeps it, so the result is
    // unchanged.
    EXPECT_EQ(database.Rows(SelectionListSql(employees, {"NL", "1", 60, 4}, Rights({}))),
              (std::vector<std::string>{"1001|Jansen", "1003|Bakker-Müller"}));
    // District codes are texts: "1.5" and "Noord" select their own employees,
    // "3" not the employee of "03".
    database.RunSql("update TBL_WERKNEMER_RAYON set WR_RAYON = '03' where WR_REL_ID = 101;"
                    "update TBL_WERKNEMER_RAYON set WR_RAYON = '1.5' where WR_REL_ID = 103;"
                    "insert into TBL_WERKNEMER_RAYON (WR_REL_ID, WR_RAYON) values (102, 'Noord');");
    // Right 21480 lifts the function-code condition, so rel 102 ('Noord') is listed; '1.5' matches
    // rel 103, while '3' does not match rel 101's '03' because the codes compare as text.
    TOverviewRights textCodes = Rights({21480}, {21481});
    textCodes.Rayons = {"1.5", "Noord", "3"};
    EXPECT_EQ(database.Rows(SelectionListSql(employees, {"NL", "1", 60, 4}, textCodes)),
              (std::vector<std::string>{"1002|Özdemir", "1003|Bakker-Müller"}));
    // A clerk limited to districts who holds none selects nobody, whatever
    // the codes: "Noord" is never converted to a number.
    EXPECT_EQ(database.Rows(SelectionListSql(employees, {"NL", "1", 60, 4}, Rights({21480}, {21481}))),
              std::vector<std::string>{});
    // An employee without a number cannot be chosen by number: the employee
    // lists leave him out, held to units too (a list kept whole for them
    // would hold an empty value).
    database.RunSql("update TBL_CONTACTS set CN_MORE_ID = null where CN_ID = (select REL_NAME_ID from TBL_RELATIONS "
                    "where REL_ID = 103)");
    // With rel 103's CN_MORE_ID null the plain list loses Bakker-Müller; Özdemir stays out for
    // function code 1 in group 60.
    EXPECT_EQ(database.Rows(SelectionListSql(employees, {"NL", "1", 60, 4}, Rights({}))),
              std::vector<std::string>{"1001|Jansen"});
    // Rel 103 now belongs to unit 1 under definition 13 too, and the user code goes back to 7
    // after the check with 8; the unit lists still give only Jansen because 103 has no number.
    database.RunSql("insert into TBL_ROWFILTER (RF_ID, RF_RD_ID, RF_OU_ID, RF_ROW_ID) values (3, 13, 1, 103);");
    unitsWithRight.UserCode = 7;
    for (const TSelectionDefinition& definition : {byNumber, Employees()})
        EXPECT_EQ(database.Rows(SelectionListSql(definition, {"NL", "1", 60, 4}, unitsWithRight)),
                  (std::vector<std::string>{"1001|Jansen"}));
    // One whose wage data hold no number is no employee: no list offers him,
    // also where his contact holds one, whoever the user.
    database.RunSql("update TBL_WERKNEMER_LOONTECHNISCH set WE_WERKNEMERNUMMER = null where WE_REL_ID = 101");
    // Group 61 on NL does not test the function code, so Özdemir is listed; Jansen has no
    // wage-data number and Bakker-Müller no contact number, under either rights.
    for (const TOverviewRights& r : {Rights({}), Rights({21480})})
        EXPECT_EQ(database.Rows(SelectionListSql(employees, {"NL", "1", 61, 4}, r)),
                  std::vector<std::string>{"1002|Özdemir"});
}

// A list held to the user's organisation units is a restriction when every
// row is ticked; one they do not hold (a description group's, a selection of
// codes) restricts nothing then, as for any user.
TEST(SelectionSql, WhichListsTheUnitsHold)
{
    TOverviewRights units = Rights({});
    units.UseOrganizationUnits = true;
    TSelectionDefinition byNumber = Employees();
    byNumber.Selection.clear();
    TSelectionDefinition persons = Signers();
    persons.Reference = "PERS";
    TSelectionDefinition relations = Signers();
    relations.Reference = "KLANT";
    relations.Selection = "REL_ID";
    TSelectionDefinition ownFilter = Signers();
    ownFilter.OrgUnitFilter = "inner join tbl_user_orgunit on (uo_user_id=<userid>)";
    const std::pair<TSelectionDefinition, bool> cases[] = {
        {Employees(), true}, {byNumber, true}, {persons, true}, {relations, true}, {ownFilter, true},
        {Signers(), false},
    };
    for (const auto& [definition, held] : cases) {
        EXPECT_EQ(SelectionHeldToUnits(definition, units), held) << definition.Reference;
        EXPECT_FALSE(SelectionHeldToUnits(definition, Rights({}))) << definition.Reference;
    }
}

// A quote inside the name is doubled within the double-quoted literal (AFD"X becomes "AFD""X"),
// and the user code 12 goes into the tbl_user_orgunit join as a number.
TEST(SelectionSql, OrganisationElementsAndDescriptionGroupsQuoteTheirName)
{
    EXPECT_EQ(OrgElementSelectionSql("AFD\"X", 12),
              "select ou_extid as visNummer,\r\nou_name as visOmschrijving,\r\nou_id as visId\r\nfrom vw_orgunit_units v "
              "\r\ninner join tbl_user_orgunit on (uo_ou_id=ou_id) and (uo_user_id=12)\r\nwhere (oe_filt=\"AFD\"\"X\")");
    EXPECT_EQ(DescriptionGroupSelectionSql("KNT"), "select ds_value as visNummer,\r\nds_description as visOmschrijving"
                                                   "\r\nfrom tbl_descriptions \r\nwhere (ds_group=\"KNT\")");
}

// PeriodSql takes a source and a second number: source 0 with 4 gives the indl_maanden query, with
// 9 nothing, and source 12 gives nothing. Over -1 to 12, every source from 0 to 11 except 10 has a
// panel, and the date range shows for sources 0, 1, 2 and 11.
TEST(PeriodSources, QueriesPanelsAndDateRanges)
{
    EXPECT_EQ(PeriodSql(0, 4), "select nummer as pnum,pi_van as van,pi_tot as tot from indl_maanden\r\norder by 1");
    EXPECT_EQ(PeriodSql(0, 9), "");
    EXPECT_NE(PeriodSql(2, 0).find("from tbl_admin_periode_indeling"), std::string::npos);
    EXPECT_NE(PeriodSql(6, 0).find("where pi_berekend=\"T\""), std::string::npos);
    EXPECT_NE(PeriodSql(9, 0).find("having tp_is_evaluated=\"T\"\r\norder by 1"), std::string::npos);
    EXPECT_EQ(PeriodSql(12, 0), "");
    for (int32_t source = -1; source <= 12; ++source) {
        EXPECT_EQ(PeriodSourceHasPanel(source), source >= 0 && source != 10 && source != 12) << source;
        EXPECT_EQ(PeriodSourceShowsDateRange(source), source == 0 || source == 1 || source == 2 || source == 11)
            << source;
    }
}

// ---- stored values and filter conditions

TEST(StoredValues, AllTickedMeansNoRestrictionUnlessTheListMustStay)
{
    std::vector<TSelectionRow> rows = {{true, "1", "", "Een"}, {true, "2", "", "Twee"}};
    EXPECT_EQ(StoreTickedValues(rows, false, false), "");
    EXPECT_EQ(StoreTickedValues(rows, false, true), "1,2");
    rows[0].Checked = false;
    EXPECT_EQ(StoreTickedValues(rows, false, false), "2");
    std::vector<TSelectionRow> texts = {{true, "A\"1", "", ""}, {false, "B", "", ""}, {true, "C,D", "", ""}};
    EXPECT_EQ(StoreTickedValues(texts, true, false), "\"A\"\"1\",\"C,D\"");
    EXPECT_EQ(SplitStoredValues("\"A\"\"1\",\"C,D\""), (std::vector<std::string>{"A\"1", "C,D"}));
    EXPECT_EQ(SplitStoredValues("3,1"), (std::vector<std::string>{"3", "1"}));
    EXPECT_TRUE(SplitStoredValues("").empty());
}

// The stored choice tells every row ticked (no restriction, every row's
// value kept beside for a report's own filter) from no row ticked (nobody); a
// list without rows chooses nothing, unless it is kept whole (held to the
// user's organisation units): then it offers nobody.
TEST(StoredValues, NoRowTickedChoosesNobody)
{
    const struct {
        const char* Name;
        std::vector<bool> Ticks;
        bool KeepFullList;
        std::string Values;
        bool None;
        std::string EveryRow;
    } cases[] = {
        {"every row", {true, true}, false, "", false, "1,2"},
        {"some rows", {false, true}, false, "2", false, ""},
        {"no row", {false, false}, false, "", true, ""},
        {"no rows in the list", {}, false, "", false, ""},
        {"every row of a list kept whole", {true, true}, true, "1,2", false, ""},
        {"no row of a list kept whole", {false, false}, true, "", true, ""},
        {"no rows in a list kept whole", {}, true, "", true, ""},
    };
    for (const auto& c : cases) {
        std::vector<TSelectionRow> rows;
        for (size_t i = 0; i < c.Ticks.size(); ++i)
            rows.push_back({c.Ticks[i], std::to_string(i + 1), "", ""});
        // Values starts as "9" so each case shows StoreChoice replacing it. In these cases
        // Adjusted is true exactly when nobody is chosen or values were stored, and EveryRow is
        // filled only when every row of a list not kept whole is ticked.
        TFilterPanelState panel;
        panel.Values = "9";
        StoreChoice(panel, rows, false, c.KeepFullList);
        EXPECT_EQ(panel.Values, c.Values) << c.Name;
        EXPECT_EQ(panel.NoneChosen, c.None) << c.Name;
        EXPECT_EQ(panel.Adjusted, c.None || !c.Values.empty()) << c.Name;
        EXPECT_EQ(panel.EveryRow, c.EveryRow) << c.Name;
    }
}

// A list of kind 60 bound to the form, and five period rows (ticked, number, from date, until
// date) with 2, 3 and 11 ticked; period 3 runs from 25 February to 24 March.
class Overview : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.Form = &form;
        list.Kind = 60;
        form.PeriodsOpen = true;
        form.Periods = {{false, 1, rtl::EncodeDate(2013, 1, 1), rtl::EncodeDate(2013, 1, 31)},
                        {true, 2, rtl::EncodeDate(2013, 2, 1), rtl::EncodeDate(2013, 2, 28)},
                        {true, 3, rtl::EncodeDate(2013, 2, 25), rtl::EncodeDate(2013, 3, 24)},
                        {true, 11, rtl::EncodeDate(2013, 11, 1), rtl::EncodeDate(2013, 11, 30)},
                        {false, 12, rtl::EncodeDate(2013, 12, 1), rtl::EncodeDate(2013, 12, 31)}};
    }
    // Filters and SortOrders stay null when their argument is null, as for an item without
    // filters; returns the item as the list holds it.
    TReportItem& AddItem(const char* Class, const char* Filters, const char* Orders)
    {
        auto item = std::make_unique<TReportItem>();
        item->DocumentClass = Class;
        if (Filters)
            item->Filters = std::make_unique<TNameValueLines>(Filters);
        if (Orders)
            item->SortOrders = std::make_unique<TNameValueLines>(Orders);
        return list.Add(std::move(item));
    }
    TReportOverview form;
    TReportList list;
};

TEST_F(Overview, FilterConditionsOfPeriodsAndPanels)
{
    // PeriodState() is shared state outside the form; its year is the one the JaarPeriodes
    // conditions put in front of each period.
    PeriodState().AdministrationYear = 2013;
    TReportItem& item = AddItem("T", "WNM=CN_MORE_ID\r\nAFD=WE_AFDELING\r\nLEEG=X", nullptr);
    form.FilterPanels["WNM"].Values = "3,7";
    form.FilterPanels["AFD"].Values = "\"Noord\",\"Zuid\"";
    form.FilterPanels["LEEG"].Values = "";
    TReportItem& bare = AddItem("T", nullptr, nullptr);
    // Periodes lists the ticked period numbers, and JaarPeriodes puts the year before each
    // two-digit number (2013 and 2 give 201302). Under JaarPeriodesVanDatum, period 3, which
    // starts on 25 February, adds no 201303, and 201302 appears once. A panel's values go into
    // "(field in (values))" with the field from the item's Filters line; names match without case,
    // and an empty panel or unknown name gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"Periodes", "2,3,11"},
        {"JaarPeriodes", "201302,201303,201311"},
        {"JaarPeriodesVanDatum", "201302,201311"},  // period 3 spans two months
        {"WNM", "(CN_MORE_ID in (3,7))"},
        {"wnm", "(CN_MORE_ID in (3,7))"},
        {"AFD", "(WE_AFDELING in (\"Noord\",\"Zuid\"))"},
        {"LEEG", ""},
        {"ONBEKEND", ""},
    };
    for (const auto& [name, condition] : cases)
        EXPECT_EQ(item.GetFilterCondition(name), condition) << name;
    // An item without Filters still answers the period conditions but no panel condition.
    EXPECT_EQ(bare.GetFilterCondition("Periodes"), "2,3,11");
    EXPECT_EQ(bare.GetFilterCondition("WNM"), "");
    EXPECT_EQ(item.GetFilterValues("AFD"), (std::vector<std::string>{"Noord", "Zuid"}));
    form.FilterPanels["WNM"].Values = "7,3,7";
    // GetFilterValues strips the quotes and, as "7,3,7" shows, sorts the values and drops repeats.
    EXPECT_EQ(item.GetFilterValues("WNM"), (std::vector<std::string>{"3", "7"}));
    // nullopt means no restriction (an empty panel, or no such filter on the item), unlike the
    // empty vector of a panel with no row ticked below.
    EXPECT_EQ(item.GetFilterValues("LEEG"), std::nullopt);
    EXPECT_EQ(bare.GetFilterValues("WNM"), std::nullopt);
    // No row ticked: no values, and a condition that is never true.
    form.FilterPanels["LEEG"].NoneChosen = true;
    EXPECT_EQ(item.GetFilterValues("LEEG"), std::vector<std::string>{});
    EXPECT_EQ(item.GetFilterCondition("LEEG"), "(1 = 0)");
}

// Kind is 1 when periods are read, 0 without a period table and 2 for a date range. Ticked periods
// give the first and last ticked; none ticked falls back to the last row, 12, for both; with no
// table everything is 0. A date range takes its dates from DateFromValue and DateUntilValue while
// the periods still come from the ticks.
TEST_F(Overview, DatesAndPeriodsWithTheirFallbacks)
{
    struct Case {
        const char* Name;
        std::vector<bool> Ticks;  // empty: no period table
        TDateRange Range;
        int32_t Kind, From, Until;
        double DateFrom, DateUntil;
    };
    const double d1 = rtl::EncodeDate(2013, 1, 1), d2 = rtl::EncodeDate(2013, 2, 28);
    const double f12 = rtl::EncodeDate(2013, 12, 1), u12 = rtl::EncodeDate(2013, 12, 31);
    const double f2 = rtl::EncodeDate(2013, 2, 1), u11 = rtl::EncodeDate(2013, 11, 30);
    const double a = rtl::EncodeDate(2014, 5, 1), b = rtl::EncodeDate(2014, 5, 9);
    const Case cases[] = {
        {"ticked periods", {false, true, true, true, false}, TDateRange::AllItems, 1, 2, 11, f2, u11},
        {"none ticked: the last", {false, false, false, false, false}, TDateRange::AllItems, 1, 12, 12, f12, u12},
        {"first only", {true, false, false, false, false}, TDateRange::AllItems, 1, 1, 1, d1,
         rtl::EncodeDate(2013, 1, 31)},
        {"no table", {}, TDateRange::AllItems, 0, 0, 0, 0, 0},
        {"date range", {true, true, false, false, false}, TDateRange::DateFrom, 2, 1, 2, a, b},
    };
    (void)d2;
    for (const Case& c : cases) {
        // Each pass writes its ticks into the fixture's rows; a case without ticks closes the
        // period table instead.
        form.PeriodsOpen = !c.Ticks.empty();
        for (size_t i = 0; i < c.Ticks.size(); ++i)
            form.Periods[i].Checked = c.Ticks[i];
        form.DateRange = c.Range;
        form.DateFromValue = a;
        form.DateUntilValue = b;
        std::vector<std::pair<bool, int32_t>> stored;
        // Records every period read as (until, number); it is replaced each pass, so stored holds
        // only this case's reads.
        form.OnPeriodRead = [&](bool Until, int32_t Period) { stored.emplace_back(Until, Period); };
        EXPECT_EQ(form.GetDateKind(), c.Kind) << c.Name;
        EXPECT_EQ(form.GetPeriodFrom(), c.From) << c.Name;
        EXPECT_EQ(form.GetPeriodUntil(), c.Until) << c.Name;
        EXPECT_DOUBLE_EQ(form.GetDateFrom(), c.DateFrom) << c.Name;
        EXPECT_DOUBLE_EQ(form.GetDateUntil(), c.DateUntil) << c.Name;
        if (form.PeriodsOpen) {
            // Across the five getters the callback fires exactly twice, once for the from period
            // and then once for the until period.
            EXPECT_EQ(stored, (std::vector<std::pair<bool, int32_t>>{{false, c.From}, {true, c.Until}})) << c.Name;
        }
    }
}

TEST_F(Overview, MarkOperations)
{
    // Rows are (ticked, number, from, until); the dates play no part in marking.
    std::vector<TPeriodRow> rows = {{true, 1, 0, 0}, {false, 2, 0, 0}, {true, 3, 0, 0}};
    auto ticks = [&] {
        std::string s;
        for (auto& r : rows)
            s += r.Checked ? 'T' : 'F';
        return s;
    };
    // Each operation starts from the result of the one before: 2 inverts (TFT to FTF), 0 ticks
    // all, 1 unticks all, 3 leaves rows 1 and 2 ticked and row 3 not (TTF), and 4 does the
    // opposite (FFT), with 2 passed as the boundary.
    const std::pair<int32_t, const char*> ops[] = {{2, "FTF"}, {0, "TTT"}, {1, "FFF"}, {3, "TTF"}, {4, "FFT"}};
    for (const auto& [op, expected] : ops) {
        TReportOverview::MarkPeriods(rows, op, 2);
        EXPECT_EQ(ticks(), expected) << op;
    }
    std::vector<TSelectionRow> sel = {{false, "1", "", ""}, {true, "2", "", ""}};
    // Operation 2 inverts selection rows as well.
    TReportOverview::Mark(sel, 2);
    EXPECT_TRUE(sel[0].Checked);
    EXPECT_FALSE(sel[1].Checked);
}

// SortOrderNames holds each caption in first-seen order, A's captions before B's new ones, with a
// count that is 1 for the caption both ticked reports share and 0 for one used by a single report.
// Dragging a caption reorders every report's sort: B has no Naam, so its order follows Nummer
// before "Postcode" although its own line lists Postcode first. The panel's UseCount keeps it
// visible with its values until the last report using it is unticked; then it hides and its values
// clear.
TEST_F(Overview, SharedSortCaptionStaysUntilBothReportsAreUnticked)
{
    TReportItem& a = AddItem("A", "WNM=CN_MORE_ID", "Nummer=CN_MORE_ID\r\nNaam=CN_LASTNAME");
    TReportItem& b = AddItem("B", "WNM=REL_ID", "\"Postcode\"=AW_ZIPCODE\r\nNummer=PE_WERKNEMERNUMMER");
    form.FilterPanels["WNM"].Name = "WNM";
    form.ItemClick(a, true);
    form.ItemClick(b, true);
    EXPECT_EQ(form.FilterPanels["WNM"].UseCount, 2);
    auto captions = [&] {
        std::vector<std::string> out;
        for (auto& [caption, count] : form.SortOrderNames)
            out.push_back(caption + ":" + std::to_string(count));
        return out;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"Nummer:1", "Naam:0", "\"Postcode\":0"}));
    form.MoveSortCaption(1, 0);  // Naam dragged onto Nummer
    EXPECT_EQ(a.GetSortOrder(), "CN_LASTNAME,CN_MORE_ID");
    EXPECT_EQ(b.GetSortOrder(), "PE_WERKNEMERNUMMER,AW_ZIPCODE");
    form.FilterPanels["WNM"].Values = "1";
    // Unticking A removes Naam, which only A used, and drops Nummer to 0 because only B uses it
    // now.
    form.ItemClick(a, false);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Nummer:0", "\"Postcode\":0"}));
    EXPECT_TRUE(form.FilterPanels["WNM"].Visible);
    EXPECT_EQ(form.FilterPanels["WNM"].Values, "1");
    form.ItemClick(b, false);
    EXPECT_TRUE(form.SortOrderNames.empty());
    EXPECT_FALSE(form.FilterPanels["WNM"].Visible);
    EXPECT_EQ(form.FilterPanels["WNM"].Values, "");  // a hidden panel restricts nothing
}

// ---- running

class RecordingOverview : public TReportOverview {
public:
    std::vector<std::string> Ran;
    void RunItem(TReportItem& Item, int32_t) override { Ran.push_back(Item.Description); }
};

// The parent has no DocumentClass, so its key sorts before "TZ" and "TA" items. A ticked parent
// with HasChildren runs each of its children in order and not itself; the unticked item does not
// run, yet RunList still gives it the list's PeriodNumber 5.
TEST(OverviewRun, ATickedParentRunsOnlyItsChildren)
{
    RecordingOverview form;
    TReportList list;
    list.Form = &form;
    list.PeriodNumber = 5;
    auto parent = std::make_unique<TReportItem>();
    parent->Description = "Ouder";
    parent->Checked = true;
    for (const char* name : {"Kind 1", "Kind 2"}) {
        auto child = std::make_unique<TReportItem>();
        child->Description = name;
        parent->Children.emplace_back("TC", std::move(child));
    }
    parent->HasChildren = true;
    list.Add(std::move(parent));
    auto single = std::make_unique<TReportItem>();
    single->Description = "Los";
    single->DocumentClass = "TZ";
    single->Checked = true;
    list.Add(std::move(single));
    auto unticked = std::make_unique<TReportItem>();
    unticked->Description = "Niet";
    unticked->DocumentClass = "TA";
    TReportItem& off = list.Add(std::move(unticked));
    form.RunList(list, 0);
    EXPECT_EQ(form.Ran, (std::vector<std::string>{"Kind 1", "Kind 2", "Los"}));
    EXPECT_EQ(off.PeriodNumber, 5);
}

// RunRefusal gives a refusal text, or "" when the run may start: no ticked item, a date range
// missing its until date, and a numbers print range with only blanks are refused, and "1-3"
// passes.
TEST(OverviewRun, RefusalsBeforeAnyRun)
{
    TReportOverview form;
    TReportList list;
    list.Form = &form;
    form.CurrentList = &list;
    auto item = std::make_unique<TReportItem>();
    TReportItem& added = list.Add(std::move(item));
    EXPECT_EQ(form.RunRefusal(), "Er zijn geen overzichten geselecteerd. Selecteer een overzicht");
    added.Checked = true;
    EXPECT_EQ(form.RunRefusal(), "");
    form.DateRange = TDateRange::DateFrom;
    form.DateFromValue = rtl::EncodeDate(2013, 1, 1);
    EXPECT_EQ(form.RunRefusal(), "Om een overzicht op datum te kunnen printen dient u de datum te selecteren.");
    form.DateUntilValue = rtl::EncodeDate(2013, 2, 1);
    form.PrintRange = TPrintRange::Numbers;
    form.NumbersText = "  ";
    EXPECT_EQ(form.RunRefusal(),
              "Het filter voor nummers is geselecteerd, maar er is niets ingevuld.  Vul tenminste 1 nummer in.");
    form.NumbersText = "1-3";
    EXPECT_EQ(form.RunRefusal(), "");
}

// 1500 numbers, the last replaced by text that is no number. The expected statement holds 1 to
// 1499 in IN lists joined by or, then a list holding only 0, and the periods "3, 4" written as
// 3,4.
TEST(OverviewRun, TaxPeriodCheckComparesNumbersInChunks)
{
    TReportOverview form;
    std::vector<std::string> numbers;
    for (int i = 1; i <= 1500; ++i)
        numbers.push_back(std::to_string(i));
    numbers.back() = "7 or 1=1";  // no text reaches the statement
    const std::string sql = form.TaxPeriodCheckSql(numbers, "3, 4");
    EXPECT_NE(sql.find("(wn.pe_werknemernummer in (1,2,"), std::string::npos);
    EXPECT_NE(sql.find(",1499)) or (wn.pe_werknemernummer in (0))) and\r\ntp.tp_wage_period in (3,4)"),
              std::string::npos)
        << sql.substr(sql.size() - 200);
    // The substring "1=1" must be absent from the whole statement, not just from its tail.
    EXPECT_EQ(sql.find("1=1"), std::string::npos);
}

}  // namespace
