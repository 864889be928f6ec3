/*
 * Builds the ledger journal node of a calculation-period tree and fills its rubric values from the
 * journal data table. BuildIn sets the order: it inserts a new tree below Location, points Tree at
 * the target, and then calls Build. Build reads the description groups and, for each group with
 * named rubric rows, adds a group expression, one node per rubric, and finally "Total". AddNodes
 * records each value expression in Nodes under "<rubric id>.<field>", and the later steps reach
 * the values only through that map. ResetValues sets them to "0.00", then the cumulative and
 * previous datasets overwrite them through Apply; each dataset is held only between its Open and
 * Close call.
 */
#include "un_Journal.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelExpression.h"

RTL_IMPLEMENT_CLASS(EJournalExpressionException, rtl::Exception)
RTL_IMPLEMENT_CLASS(TJournal, TkelOrderedItem)

namespace {

// The value fields of a rubric node, in the order they are added.
constexpr const char* NodeFields[] = {"Debet", "Credit", "Hours", "Days", "Base", "Percentage",
                                      "MinBase", "MaxBase", "CalcWageBase", "WageBase"};
// The same fields in the order the ledger rows are applied.
constexpr const char* AppliedFields[] = {"Debet", "Credit", "Percentage", "Base", "MinBase",
                                         "MaxBase", "CalcWageBase", "WageBase", "Hours", "Days"};

// Every rubric row starts with employee 0 and all ten value columns at "0.00". The text ends in
// the where-clause equality, so NodeStatement appends the group value directly after it.
constexpr const char* SqlHeadText =
    "select 0 as jd_employeeid,kgj.kgj_verdeel1,jgdata.ds_fieldname as groep,kgj.kgj_veldnaam as node,"
    "kgj_id as Id,\"0.00\" as Debet,\"0.00\" as Credit,\"0.00\" as Hours,\"0.00\" as Days,\"0.00\" as Base,"
    "\"0.00\" as MinBase,\"0.00\" as MaxBase,\"0.00\" as CalcWageBase,\"0.00\" as WageBase,"
    "\"0.00\" as Percentage from tbl_kop_grootboek_journaal kgj left join tbl_descriptions jgdata on "
    "(jgdata.ds_group=\"JGDATA\") and (jgdata.ds_value=kgj.kgj_verdeel1) where kgj.kgj_verdeel1=";

// The rubric id as decimal text is the prefix of the Nodes keys: rubric 12 gives the keys
// "12.Debet", "12.Credit" and so on.
std::string RowId(db::TDataSet* Rows)
{
    return rtl::IntToStr(Rows->FieldByName("ID")->AsInteger());
}

}  // namespace

double RoundTo2(double Value)
{
    return AlgRound(Value, 2);
}

// ---------------------------------------------------------------- LedgerJournal

namespace LedgerJournal {

// Release passes the opened dataset to the caller; if Open throws, the Owned handle still frees
// the query.
db::TDataSet* OpenQuery(const std::vector<std::string>& Lines)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    for (const std::string& line : Lines)
        query->SQL()->Add(line);
    query->Open();
    return query.Release();
}

// After a successful add, the new item is looked up at At + "." + Name: At "Periods.Pred.Journal"
// with Name "Total" gives "Periods.Pred.Journal.Total".
TkelExpression* AddExpression(TkelExpressionTree* Tree, const std::string& At, const std::string& Name,
                              const std::string& Text)
{
    if (!Tree->AddExpressionByLocation(At, Name, Text))
        throw EDuplicateTreeItem(rtl::Format("The journal cannot add %s below %s", {Name, At}));
    return rtl::As<TkelExpression>(Tree->GetByLocation(At + "." + Name));
}

// Rows must hold each employee's rows together, as both data statements order by employee id
// first. The scan skips to Employee's first row and stops at the first row of another employee
// after that block. Keys missing from Nodes, because that field was null when the node was built,
// are passed over.
void Apply(db::TDataSet* Rows, int32_t Employee, const std::map<std::string, TkelExpression*>& Nodes,
           std::span<const char* const> Fields)
{
    const rtl::TFormatSettings english;  // "." for decimals, "," for thousands
    Rows->First();
    while (!Rows->Eof() && Rows->FieldByName("employee")->AsInteger() != Employee)
        Rows->Next();
    for (; !Rows->Eof() && Rows->FieldByName("employee")->AsInteger() == Employee; Rows->Next()) {
        const std::string id = RowId(Rows);
        for (const char* field : Fields) {
            auto node = Nodes.find(id + "." + field);
            if (node != Nodes.end())
                node->second->SetExpressionText(rtl::Trim(rtl::FloatToStr(Rows->FieldByName(field)->AsFloat(), english)));
        }
    }
}

}  // namespace LedgerJournal

TJournal::TJournal() = default;
TJournal::~TJournal() = default;

TkelCompare TJournal::CompareTo(rtl::TObject* Obj)
{
    auto* other = rtl::As<TJournal>(Obj);
    return Name < other->Name ? cmpSmaller : (Name == other->Name ? cmpEqual : cmpGreater);
}

// Overwrites Tree; BuildIn points Tree at its target right after inserting this tree.
TkelExpressionTree* TJournal::CreateTree()
{
    Tree = rtl::New<TkelExpressionTree>(Name);
    return Tree;
}

db::TDataSet* TJournal::OpenQuery(const std::vector<std::string>& Lines)
{
    return LedgerJournal::OpenQuery(Lines);
}

std::vector<std::string> TJournal::GroupStatement()
{
    return {"select ds_value,ds_fieldname as name, ds_group from tbl_descriptions where ds_group=\"JGDATA\"",
            "union",
            "select ds_value,ds_fieldname as name, ds_group from tbl_descriptions where ds_group=\"JGDATANV\""};
}

// Build must have set SqlHead first. Group value 0 of "JGDATANV" adds the filter "KGJ_CUMULATIVE =
// 3"; any other pair, for example 5 of "JGDATA", gives "...kgj_verdeel1=5 order by kgj_id".
std::vector<std::string> TJournal::NodeStatement(int32_t GroupValue, const std::string& Group) const
{
    std::string value = rtl::IntToStr(GroupValue);
    if (GroupValue == 0 && Group == "JGDATANV")
        return {SqlHead + value + " and " + "KGJ_CUMULATIVE = 3 order by kgj_id"};
    return {SqlHead + value + " order by kgj_id"};
}

// One row per employee and rubric, summed over the periods below Period and only for rubrics
// flagged cumulative 1 or 3. Percentage takes the maximum instead of the sum. The employee filter
// is added only when EmployeeIds is not empty.
std::vector<std::string> TJournal::CumulativeStatement(int32_t Period) const
{
    std::vector<std::string> lines = {
        "select jour.jd_rubrique as ID, jour.jd_employeeid as employee,",
        "sum(jour.jd_debet) as debet,sum(jour.jd_credit) as credit,",
        "sum(jour.jd_days) as days,sum(jour.jd_hours) as hours,",
        "sum(jour.jd_base) as base,max(jour.jd_percentage) as percentage, ",
        "sum(jour.jd_minbase) as minbase,sum(jour.jd_maxbase) as maxbase, ",
        "sum(jour.jd_calculatewagebase) as calcwagebase,sum(jour.jd_wagebase) as wagebase",
        "from tbl_journaaldata jour",
        "inner join TBL_KOP_GROOTBOEK_JOURNAAL kop",
        "on jour.JD_RUBRIQUE = kop.KGJ_ID and kop.KGJ_CUMULATIVE in (1,3)",
        "where ((jour.jd_period < " + rtl::IntToStr(Period) + ") or (1=0))",
        "and ((jour.JD_PROJECT is null) or (1=0))"};
    if (!EmployeeIds.empty())
        lines.push_back("and jour.jd_employeeid in (" + CheckedIdList(EmployeeIds) + ")");
    lines.push_back("group by jour.jd_employeeid, jour.jd_rubrique");
    lines.push_back("order by jour.jd_employeeid, jour.jd_rubrique");
    return lines;
}

// Ascending order makes the last row read the latest evaluated wage period below Period.
std::vector<std::string> TJournal::LastEvaluatedStatement(int32_t Period, int32_t Employee)
{
    return {"Select a.TP_WAGE_PERIOD from TBL_TAX_PERIODS a inner join ",
            "TBL_TAX_YEARS b on a.TP_TAX_YEAR = b.TY_ID and b.TY_EMPLOYEE = " + rtl::IntToStr(Employee),
            "and a.TP_IS_EVALUATED = \"T\" and a.TP_WAGE_PERIOD < " + rtl::IntToStr(Period),
            "Order by TP_WAGE_PERIOD"};
}

// Rows of exactly Period, only for rubrics flagged cumulative 0, which are the rubrics the
// cumulative statement leaves out.
std::vector<std::string> TJournal::PreviousStatement(int32_t Period, int32_t Employee)
{
    return {"Select jour.jd_rubrique as ID, jour.jd_employeeid as employee,",
            "jour.jd_debet as debet,jour.jd_credit as credit,",
            "jour.jd_days as days,jour.jd_hours as hours,",
            "jour.jd_base as base,jour.jd_percentage as percentage, ",
            "jour.jd_minbase as minbase,jour.jd_maxbase as maxbase, ",
            "jour.jd_calculatewagebase as calcwagebase,jour.jd_wagebase as wagebase",
            "from tbl_journaaldata jour",
            "inner join TBL_KOP_GROOTBOEK_JOURNAAL kop",
            "on jour.JD_RUBRIQUE = kop.KGJ_ID and kop.KGJ_CUMULATIVE = 0",
            "where ((jour.jd_period = " + rtl::IntToStr(Period) + ") or (1=0))",
            "and ((jour.JD_PROJECT is null) or (1=0))",
            "and jour.jd_employeeid = " + rtl::IntToStr(Employee),
            "order by jour.jd_employeeid, jour.jd_rubrique"};
}

TkelExpression* TJournal::AddExpression(const std::string& At, const std::string& ExprName, const std::string& Text)
{
    return LedgerJournal::AddExpression(Tree, At, ExprName, Text);
}

void TJournal::Build()
{
    // Without the journal node the tree is left unchanged, and SqlHead and Nodes stay as they
    // were.
    if (!Tree || !Tree->GetItemByLocation(JournalLocation()))
        return;
    // Must be set before the loop, as NodeStatement builds every rubric statement on this head.
    SqlHead = SqlHeadText;
    std::string total;
    rtl::Owned<db::TDataSet> groups(OpenQuery(GroupStatement()));
    for (; !groups->Eof(); groups->Next()) {
        db::TField* value = groups->FieldByName("ds_value");
        if (value->IsNull())
            continue;  // a group without a value has no rubrics
        rtl::Owned<db::TDataSet> rows(
            OpenQuery(NodeStatement(value->AsInteger(), groups->FieldByName("ds_group")->AsString())));
        // A group with no rubric rows gets no expression and no term in the total.
        if (rows->Eof())
            continue;
        std::string group = AlgRemoveSpaces(groups->FieldByName("name")->AsString());
        // Groups "A" and "B" give the total text "Parent.A+Parent.B+"; the trailing "+" is removed
        // below.
        if (!group.empty() && AddGroup(rows.Get(), group))
            total += "Parent." + group + "+";
    }
    if (!total.empty())
        total.pop_back();
    // "Total" is added even when no group qualified; its text is then empty.
    AddExpression(JournalLocation(), "Total", total);
}

// Rows with a blank node name are skipped. Nodes "N1" and "N2" give "Self.N1+Self.N2"; false is
// returned when no node is named.
bool TJournal::AddGroup(db::TDataSet* Rows, const std::string& Group)
{
    std::string formula;
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        std::string node = rtl::Trim(Rows->FieldByName("node")->AsString());
        if (!node.empty())
            formula += "Self." + node + "+";
    }
    if (formula.empty())
        return false;
    formula.pop_back();
    // Any std::exception from adding the group or its nodes is raised again as
    // EJournalExpressionException naming the group.
    try {
        AddExpression(JournalLocation(), Group, formula);
        AddNodes(Rows, Group);
    } catch (const std::exception&) {
        throw EJournalExpressionException(rtl::Format("Error creating cumulative journalnode %s", {Group}));
    }
    return true;
}

void TJournal::AddNodes(db::TDataSet* Rows, const std::string& Group)
{
    const std::string groupLocation = JournalLocation() + "." + Group;
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        std::string node = rtl::Trim(Rows->FieldByName("node")->AsString());
        if (node.empty())
            continue;
        // Each rubric node is worth its debet minus its credit, computed from its own value
        // children.
        AddExpression(groupLocation, node, "Self.Debet-Self.Credit");
        const std::string nodeLocation = groupLocation + "." + node;
        const std::string id = RowId(Rows);
        AddExpression(nodeLocation, "ID", id);
        for (const char* field : NodeFields) {
            db::TField* value = Rows->FieldByName(field);
            // A null field gets no child and no Nodes entry, so Apply never writes that value.
            if (!value->IsNull())
                Nodes[id + "." + field] = AddExpression(nodeLocation, field, value->AsString());
        }
    }
}

// Runs before the applies so that rubrics with no rows for the employee show "0.00" and not the
// values of the head rows.
void TJournal::ResetValues()
{
    for (auto& [key, expression] : Nodes)
        expression->SetExpressionText("0.00");
}

void TJournal::OpenCumulative(int32_t Period)
{
    // The dataset is held until CloseCumulative; ApplyCumulative with no open dataset does
    // nothing.
    FCumulativeQuery.Reset(OpenQuery(CumulativeStatement(Period)));
}

void TJournal::ApplyCumulative(int32_t Employee)
{
    Apply(FCumulativeQuery.Get(), Employee);
}

void TJournal::CloseCumulative()
{
    FCumulativeQuery.Reset();
}

void TJournal::OpenPrevious(int32_t Period, int32_t Employee)
{
    // Stays 0 when no period before Period was evaluated; the previous statement then asks for
    // period 0.
    int32_t last = 0;
    {
        // The inner scope frees this dataset before the previous query is opened.
        rtl::Owned<db::TDataSet> evaluated(OpenQuery(LastEvaluatedStatement(Period, Employee)));
        for (; !evaluated->Eof(); evaluated->Next())
            last = evaluated->FieldByName("TP_WAGE_PERIOD")->AsInteger();
    }
    FPreviousQuery.Reset(OpenQuery(PreviousStatement(last, Employee)));
}

void TJournal::ApplyPrevious(int32_t Employee)
{
    Apply(FPreviousQuery.Get(), Employee);
}

void TJournal::ClosePrevious()
{
    FPreviousQuery.Reset();
}

void TJournal::Apply(db::TDataSet* Rows, int32_t Employee)
{
    if (Rows)
        LedgerJournal::Apply(Rows, Employee, Nodes, AppliedFields);
}

void TJournal::BuildIn(TkelExpressionTree* Target, int32_t Period, int32_t Employee)
{
    // Returns before any field changes when Target has nothing at Location.
    if (!Target->GetItemByLocation(Location))
        return;
    IsPredecessor = true;
    EmployeeId = Employee;
    ActivePeriod = Period;
    EmployeeIds = rtl::IntToStr(Employee);
    {
        // The new tree is freed at the end of this scope, once the insert has been done.
        rtl::Owned<TkelExpressionTree> own(CreateTree());
        Target->InsertByLocation(Location, own.Get(), true, false);
    }
    // From here Build, the applies and Nodes all work on Target, where the journal node now sits
    // at Location + "." + Name.
    Tree = Target;
    // Build must come before ResetValues and the applies, because it is what fills Nodes.
    Build();
    ResetValues();
    OpenCumulative(Period);
    ApplyCumulative(Employee);
    CloseCumulative();
    OpenPrevious(Period, Employee);
    ApplyPrevious(Employee);
    ClosePrevious();
}
