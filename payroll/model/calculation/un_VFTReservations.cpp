/*
 * Builds the tree "Reservations" for the wage rules. TTaxEmployeeReservations publishes the
 * balances and the increase and decrease totals of its two reservation collections, then hands the
 * root to a TVSReservation that adds the VFT ledger nodes below it. Fill runs its steps in a fixed
 * order: build the nodes from the ledger headings, reset every value expression to "0.00", open
 * the period's journal for the employee, apply its lines and close it. FTarget and FNodes carry
 * state from one step to the next; FNodes is keyed "<heading id>.<value name>".
 */
#include "un_VFTReservations.h"

#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "SysUtils.h"
#include "kelExpression.h"
#include "un_CalculationOrder.h"
#include "un_ItemSummarizer.h"
#include "un_Journal.h"
#include "un_Reservations.h"

RTL_IMPLEMENT_CLASS(EVFTReservationExpressionException, rtl::Exception)
RTL_IMPLEMENT_CLASS(TVSReservation, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TTaxEmployeeReservations, TkelNonReferenceCountedInterfacedObject)

namespace {

// The value fields of a ledger node, in the order they are added and applied.
constexpr const char* NodeFields[] = {"Debet", "Credit", "Hours", "Days"};

// The ledger group of the VFT reservations.
constexpr const char* NodeStatementText =
    "select 0 as jd_employeeid,kgj.kgj_verdeel1,jgdata.ds_fieldname as groep,kgj.kgj_veldnaam as node,"
    "kgj_id as Id,0.00 as Debet,0.00 as Credit,0.00 as Hours,0.00 as Days from tbl_kop_grootboek_journaal kgj "
    "inner join tbl_descriptions jgdata on (jgdata.ds_group=\"JGDATA\") and (jgdata.ds_value=kgj.kgj_verdeel1) "
    "and (kgj.kgj_verdeel1=6)order by kgj_id";

// Numbers in expressions: "." for decimals whatever the process-wide settings.
const rtl::TFormatSettings& English()
{
    // Made once on first use and shared by every call; these settings, not the process-wide ones,
    // decide how numbers are written into expressions.
    static const rtl::TFormatSettings english;
    return english;
}

// Adds the empty node Name below the root of Tree, answering it.
TkelTreeItem* AddNode(TkelExpressionTree* Tree, const std::string& Name)
{
    // The new node's location is the root's location and Name joined by a dot, so the lookup right
    // after adding finds the node just added; it is added without an expression, so it serves only
    // as a parent for the published summaries.
    const std::string root = Tree->GetLocation();
    Tree->AddItemByLocation(root, Name, static_cast<TkelExpression*>(nullptr));
    return Tree->GetItemByLocation(root + "." + Name);
}

// Below Node, one expression per summary: its name, its value.
void Publish(TkelTreeItem* Node, TItemSummarizer* Summaries)
{
    // Publish owns Summaries from here on and frees it when it returns or throws, so callers pass
    // a summarizer they do not keep.
    rtl::Owned<TItemSummarizer> owned(Summaries);
    for (int32_t i = 0; i < owned->GetSize(); ++i)
        TEmployeeIntf::PublishSummary(Node, rtl::As<TItemSummary>(owned->GetElement(i)), "", English());
}

}  // namespace

// ---------------------------------------------------------------- TVSReservation

TVSReservation::TVSReservation(int32_t EmployeeID, int32_t PeriodID) : FEmployeeID(EmployeeID), FPeriodID(PeriodID)
{
}

// An open FJournal is freed along with the object; FTarget and the expressions in FNodes are not
// owned and are left alone.
TVSReservation::~TVSReservation() = default;

TkelCompare TVSReservation::CompareTo(rtl::TObject* Obj)
{
    return CalculationOrder::Identity(this, Obj);
}

TkelExpressionTree* TVSReservation::CreateExpressionTree()
{
    // The caller owns the new tree; it is named "VFT", so once it is inserted below a root named
    // "Reservations" it sits at Location().
    return rtl::New<TkelExpressionTree>(Name);
}

db::TDataSet* TVSReservation::OpenQuery(const std::vector<std::string>& Lines)
{
    // The default runs the lines on the library's database through LedgerJournal; subclasses can
    // override it to see each statement.
    return LedgerJournal::OpenQuery(Lines);
}

std::vector<std::string> TVSReservation::DescriptionStatement()
{
    // Two selects joined by a union, over the groups "JGDATA" and "JGDATANV" for value 6;
    // BuildNodes only checks whether any row has a name that is not blank.
    return {"select ds_value,ds_fieldname as name, ds_group from tbl_descriptions where ds_group=\"JGDATA\" and "
            "ds_value=6",
            "union",
            "select ds_value,ds_fieldname as name, ds_group from tbl_descriptions where ds_group=\"JGDATANV\" and "
            "ds_value=6"};
}

std::vector<std::string> TVSReservation::NodeStatement()
{
    // Headings of ledger group 6 ordered by id, each with constant zero columns Debet, Credit,
    // Hours and Days, so none of the four values is null and every heading gets all four value
    // expressions.
    return {NodeStatementText};
}

std::vector<std::string> TVSReservation::JournalStatement(int32_t PeriodID, int32_t EmployeeID)
{
    // The period and employee ids reach the text only through IntToStr. The "(1=0)" branch is
    // never true, so only the period condition selects rows. Each row's ID is the heading id, the
    // same id that starts the FNodes keys.
    return {"Select jour.jd_rubrique as ID, jour.jd_employeeid as employee,",
            "jour.jd_debet as debet,jour.jd_credit as credit,",
            "jour.jd_days as days,jour.jd_hours as hours",
            "from tbl_journaaldata_vs jour",
            "inner join TBL_KOP_GROOTBOEK_JOURNAAL kop",
            "on jour.JD_RUBRIQUE = kop.KGJ_ID",
            "where ((jour.jd_period = " + rtl::IntToStr(PeriodID) + ") or (1=0))",
            "and jour.jd_employeeid = " + rtl::IntToStr(EmployeeID),
            "order by jour.jd_employeeid, jour.jd_rubrique"};
}

void TVSReservation::BuildIn(TkelExpressionTree* Root)
{
    {
        // The block frees the new tree before Fill runs. Root keeps the copy that Insert made, and
        // Fill works on Root, never on the freed tree.
        rtl::Owned<TkelExpressionTree> own(CreateExpressionTree());
        Root->Insert(own.Get(), true, false);
    }
    Fill(Root);
}

void TVSReservation::Fill(TkelExpressionTree* Target)
{
    // FTarget is stored before the guard so every later step uses the same tree. A nil Target, or
    // one with nothing at "Reservations.VFT", ends the call before any statement runs.
    FTarget = Target;
    if (!FTarget || !FTarget->GetItemByLocation(Location()))
        return;
    BuildNodes();
    // The reset comes after the nodes are built and before the journal is applied, so a heading
    // with no journal line in the period reads 0.00 rather than a value left from its row.
    ResetValues();
    OpenJournal(FPeriodID, FEmployeeID);
    ApplyJournal(FEmployeeID);
    CloseJournal();
}

void TVSReservation::BuildNodes()
{
    // The guard is repeated because BuildNodes is public and can be called outside Fill.
    if (!FTarget || !FTarget->GetItemByLocation(Location()))
        return;
    // The nodes are the same whichever description row names the group:
    // they are built once when a row has a name.
    bool named = false;
    {
        rtl::Owned<db::TDataSet> descriptions(OpenQuery(DescriptionStatement()));
        // The loop stops at the first row with a name. A name made only of spaces counts as no
        // name: rows " " then "VFT" set named on the second row.
        for (; !descriptions->Eof() && !named; descriptions->Next())
            named = !AlgRemoveSpaces(descriptions->FieldByName("name")->AsString()).empty();
    }
    // With no named row no nodes are built and FNodes stays empty, so the reset and the applied
    // journal change nothing.
    if (!named)
        return;
    rtl::Owned<db::TDataSet> rows(OpenQuery(NodeStatement()));
    // A row whose node name is blank is skipped by AddNode, which returns false for it.
    for (rows->First(); !rows->Eof(); rows->Next())
        AddNode(rows.Get());
}

bool TVSReservation::AddNode(db::TDataSet* Rows)
{
    // Surrounding spaces are trimmed, so a name that is only spaces counts as blank and adds
    // nothing.
    const std::string node = rtl::Trim(Rows->FieldByName("node")->AsString());
    if (node.empty())
        return false;
    try {
        // The node at Reservations.VFT.<node> holds the balance "Self.Credit-Self.Debet"; its
        // children ID and the value fields are added below it.
        LedgerJournal::AddExpression(FTarget, Location(), node, "Self.Credit-Self.Debet");
        const std::string nodeLocation = Location() + "." + node;
        // The id is written as an integer, so the keys have the form Nodes() documents: Id 12
        // gives "12.Debet", "12.Credit", "12.Hours" and "12.Days".
        const std::string id = rtl::IntToStr(Rows->FieldByName("Id")->AsInteger());
        LedgerJournal::AddExpression(FTarget, nodeLocation, "ID", id);
        for (const char* field : NodeFields) {
            db::TField* value = Rows->FieldByName(field);
            // A null column gets neither an expression nor an FNodes entry, so the reset and the
            // journal skip it.
            if (!value->IsNull())
                FNodes[id + "." + field] =
                    LedgerJournal::AddExpression(FTarget, nodeLocation, field, value->AsString());
        }
    } catch (const std::exception& e) {
        // Any std::exception from the adds becomes this exception, naming the node and carrying
        // the original message, for example "Error creating cumulative journalnode Vak:
        // <message>". Expressions added before the failure stay in the tree.
        throw EVFTReservationExpressionException(
            rtl::Format("Error creating cumulative journalnode %s", {node + ": " + e.what()}));
    }
    return true;
}

void TVSReservation::ResetValues()
{
    // Each recorded value, whichever heading it belongs to, is set to the text "0.00".
    for (auto& [key, expression] : FNodes)
        expression->SetExpressionText("0.00");
}

void TVSReservation::OpenJournal(int32_t PeriodID, int32_t EmployeeID)
{
    // Reset frees any dataset left by an earlier open before it holds the new one.
    FJournal.Reset(OpenQuery(JournalStatement(PeriodID, EmployeeID)));
}

void TVSReservation::ApplyJournal(int32_t EmployeeID)
{
    // Without an open journal, for example when ApplyJournal is called before OpenJournal, nothing
    // is applied and the values stay as the reset left them.
    if (FJournal)
        LedgerJournal::Apply(FJournal.Get(), EmployeeID, FNodes, NodeFields);
}

void TVSReservation::CloseJournal()
{
    FJournal.Reset();
}

// ---------------------------------------------------------------- TTaxEmployeeReservations

TTaxEmployeeReservations::TTaxEmployeeReservations()
    : FVFTReservations(new TReservationCollection()), FSYEReservations(new TReservationCollection())
{
}

// Both reservation collections are owned and are freed with the object.
TTaxEmployeeReservations::~TTaxEmployeeReservations() = default;

TkelExpressionTree* TTaxEmployeeReservations::CreateExpressionTree()
{
    // The root is named "Reservations" to match TVSReservation's ParentName, so the ledger builder
    // finds "Reservations.VFT" once it has inserted its tree.
    rtl::Owned<TkelExpressionTree> root(rtl::New<TkelExpressionTree>("Reservations"));
    // Each part names its tree, its collection and whether its totals cover only FPeriodID (VFT)
    // or every period (SYE).
    struct {
        const char* Name;
        TReservationCollection* Reservations;
        bool OfCurrentPeriod;
    } const parts[] = {{"VacationFreeTime", FVFTReservations.Get(), true},
                       {"SaveYouEarn", FSYEReservations.Get(), false}};
    for (const auto& part : parts) {
        rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(part.Name));
        TReservationCollection* reservations = part.Reservations;
        // Each of the three nodes gets a fresh summarizer, which Publish frees.
        Publish(AddNode(tree.Get(), "Values"), reservations->GetBalances());
        Publish(AddNode(tree.Get(), "Incremental"), part.OfCurrentPeriod
                                                      ? reservations->GetTotalsOfPeriod(atIncrease, FPeriodID)
                                                      : reservations->GetTotals(atIncrease));
        Publish(AddNode(tree.Get(), "Decremental"), part.OfCurrentPeriod
                                                      ? reservations->GetTotalsOfPeriod(atDecrease, FPeriodID)
                                                      : reservations->GetTotals(atDecrease));
        // The local tree is freed at the end of each pass, as in BuildIn; the root keeps what
        // Insert put in it.
        root->Insert(tree.Get(), true, false);
    }
    // The builder takes the ids stored now, so SetEmployeeID and SetPeriodID must be called before
    // this. It lives only for this call, and its "VFT" tree comes after the two parts.
    rtl::Owned<TVSReservation> ledger(new TVSReservation(FEmployeeID, FPeriodID));
    ledger->BuildIn(root.Get());
    // If anything above throws, the Owned frees the root; on success the caller owns it.
    return root.Release();
}
