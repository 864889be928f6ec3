// The ledger journal of the predecessor period: the node "Journal" at
// "Periods.Pred" of a calculation-period tree, holding per ledger group the
// rubrics of the ledger head table with their values. Cumulative rubrics carry
// their sums over all earlier periods, the others their values of the last
// evaluated period, so that the calculation of the active period can go on
// from them.
//
// Numbers reach the statements only as integers the journal writes itself, and
// values are written into the expressions with "." as decimal separator
// whatever the process-wide separators are (which the journal never changes).
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "kelItem.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace db {
class TDataSet;
}
class TkelExpression;
class TkelExpressionTree;

RTL_DECLARE_EXCEPTION(EJournalExpressionException, rtl::Exception)

// Value rounded half up to two decimals (the payroll's rounding).
double RoundTo2(double Value);

// What the ledger journals of the trees share.
namespace LedgerJournal {

// An open dataset over the statement Lines on the library's database (the
// caller's).
db::TDataSet* OpenQuery(const std::vector<std::string>& Lines);
// Adds the expression Name with Text below the item at At of Tree, answering
// it; EDuplicateTreeItem "The journal cannot add <Name> below <At>" when At
// holds that name already (or is missing).
TkelExpression* AddExpression(TkelExpressionTree* Tree, const std::string& At, const std::string& Name,
                              const std::string& Text);
// From the first row of Employee in Rows (columns "ID" and "employee"), for
// each of its rows and each of Fields, the expression of Nodes under
// "<ID>.<field>" gets the row's value in the general number format with "."
// as decimal separator. Rows of other employees are passed over.
void Apply(db::TDataSet* Rows, int32_t Employee, const std::map<std::string, TkelExpression*>& Nodes,
           std::span<const char* const> Fields);

}  // namespace LedgerJournal

class TJournal : public TkelOrderedItem, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TJournal)
public:
    TJournal();
    ~TJournal() override;

    // By Name (ascending bytes).
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    std::string Name = "Journal";
    // The dotted location of the journal node's parent.
    std::string Location = "Periods.Pred";
    bool IsPredecessor = false;
    int32_t EmployeeId = 0;
    int32_t ActivePeriod = 0;
    // The tree the journal is built in (not owned).
    TkelExpressionTree* Tree = nullptr;
    // Keys "<rubric id>.<field name>" to the value expressions.
    std::map<std::string, TkelExpression*> Nodes;
    std::string SqlHead;
    // Comma list of the employees of the cumulative query: integers only.
    std::string EmployeeIds;

    // A new tree named Name (the caller owns it); it becomes Tree.
    TkelExpressionTree* CreateTree();
    TkelExpressionTree* CreateExpressionTree() override { return CreateTree(); }

    // Adds below the journal node the group expressions with their rubric
    // nodes and the expression "Total"; nothing when Tree lacks the node.
    // EJournalExpressionException "Error creating cumulative journalnode %s"
    // when a group's nodes cannot be added.
    void Build();
    // Every value expression becomes "0.00".
    void ResetValues();
    void OpenCumulative(int32_t Period);
    void ApplyCumulative(int32_t Employee);
    void CloseCumulative();
    void OpenPrevious(int32_t Period, int32_t Employee);
    void ApplyPrevious(int32_t Employee);
    void ClosePrevious();

    // Builds the journal in Target (the calculation-period tree "Periods"):
    // when Target has an item at Location, a copy of a new tree Name goes
    // below it and is filled for Employee from the periods before Period.
    void BuildIn(TkelExpressionTree* Target, int32_t Period, int32_t Employee);

    // The statement texts, line by line.
    static std::vector<std::string> GroupStatement();
    std::vector<std::string> NodeStatement(int32_t GroupValue, const std::string& Group) const;
    std::vector<std::string> CumulativeStatement(int32_t Period) const;
    static std::vector<std::string> LastEvaluatedStatement(int32_t Period, int32_t Employee);
    static std::vector<std::string> PreviousStatement(int32_t Period, int32_t Employee);

protected:
    // An open dataset over the statement Lines on the library's database;
    // the caller owns it. Tests override it to give canned rows.
    virtual db::TDataSet* OpenQuery(const std::vector<std::string>& Lines);

private:
    std::string JournalLocation() const { return Location + "." + Name; }
    // The group expression of one group's node rows and its rubric nodes; false
    // when the group has no named node.
    bool AddGroup(db::TDataSet* Rows, const std::string& Group);
    void AddNodes(db::TDataSet* Rows, const std::string& Group);
    // Adds Name with Text below Location, answering the expression.
    TkelExpression* AddExpression(const std::string& At, const std::string& ExprName, const std::string& Text);
    void Apply(db::TDataSet* Rows, int32_t Employee);

    rtl::Owned<db::TDataSet> FCumulativeQuery;
    rtl::Owned<db::TDataSet> FPreviousQuery;
};
