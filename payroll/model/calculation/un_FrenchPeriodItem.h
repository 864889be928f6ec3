// What the French period items (the Carte Orange transport ticket and the
// precariousness provisions of fixed-term contracts) share: each owns a query
// on the payroll database, makes its expressions below its node of the tax
// options' tree and writes an employee's values of the period into them.
#pragma once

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
class TUniKvQuery;

class TFrenchPeriodItem : public TkelOrderedItem, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TFrenchPeriodItem)
public:
    // Makes the query on the library's database (DefaultDatabaseName).
    TFrenchPeriodItem();
    ~TFrenchPeriodItem() override;

    // The item's node name ("CarteOrange", "Precarite") and the dotted
    // location of the node it lies below ("TaxOptions").
    std::string Name;
    std::string Location;

    // First the item's own tree (CreateTree), then the tree its expressions
    // live in; held by one item reference.
    TkelExpressionTree* GetTree() const { return FTree.Get(); }
    void SetTree(TkelExpressionTree* Value);
    // The expressions made by CreateExpressions, by name.
    const std::map<std::string, rtl::ItemRef<TkelExpression>>& Expressions() const { return FExpressions; }
    TUniKvQuery* Query() const { return FQuery.Get(); }

    // By Name (TCompare::Strings). EInvalidCast "Invalid typecast. <class>
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // A new tree named Name (the caller's), which becomes Tree.
    TkelExpressionTree* CreateTree();
    TkelExpressionTree* CreateExpressionTree() override { return CreateTree(); }
    // Below the node Location + "." + Name of Tree, one expression "0.00" per
    // name of the item's set, in the set's order; nothing when Tree lacks the
    // node.
    void CreateExpressions();
    // Every expression takes its reset value.
    void ResetValues();
    // Appends the item's statement for the period and the employees (a
    // comma-separated list of ids, or empty for all); the ids reach the
    // statement only as integers (EConvertError for anything else).
    void BuildQuery(int32_t PeriodId, const std::string& EmployeeIds);
    // Opens the query when it is closed and copies the rows of the employee
    // into the expressions, in the query's order; no row resets the values.
    void ReadEmployee(int32_t EmployeeId);

    // The item in the tax options' tree Target: when Target has the node
    // Location, a copy of the item's own tree goes below it, Target becomes
    // Tree, and the expressions are made, reset and filled with the employee's
    // rows of the period. Nothing happens (no query either) without the node.
    void BuildIn(TkelExpressionTree* Target, int32_t PeriodId, int32_t EmployeeId);

protected:
    struct TExpressionSpec {
        const char* Name;
        const char* ResetValue;
    };
    // The item's expressions in their order, with their reset values.
    virtual std::span<const TExpressionSpec> ExpressionSet() const = 0;
    // The statement's lines; Ids is a checked id list or empty.
    virtual std::vector<std::string> Statement(int32_t PeriodId, const std::string& Ids) const = 0;
    // Copies the query's current row into the expressions.
    virtual void CopyRow(db::TDataSet* Row) = 0;
    // Sets the text of the expression Name; nothing when the item has no such
    // expression (its node was missing).
    void SetValue(const std::string& ExpressionName, const std::string& Text);

private:
    rtl::ItemRef<TkelExpressionTree> FTree;
    std::map<std::string, rtl::ItemRef<TkelExpression>> FExpressions;
    rtl::Owned<TUniKvQuery> FQuery;
};
