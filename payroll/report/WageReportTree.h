// The evaluation of the stored report trees of the wage reports into result
// datasets.
//
// A report tree is an expression tree whose branch "ReportData.Horizontal"
// holds report groups. A group whose children have children of their own is a
// listed group: each visible child is a row. Any other group is a simple
// group: one row per evaluated tree. Rows of a group are kept in name order, so
// the row names carry the sort key (tax year and "_OrderId" for listed rows,
// the tax period for simple rows). Children named "_Count_X", "_Sum_X",
// "_Average_X", "_Max_X" and "_Min_X" declare an aggregate over column X.
#pragma once

#include "kelItem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TkelExpressionEvaluator;
class TkelExpressionResultSetCalculator;
class TkelExpressionTree;
class TkelHorizontalExpressionResultSet;
class TkelNameOrderedSet;
class TkelTreeItem;
namespace db {
class TDataSet;
class TMemDataSet;
}  // namespace db

// The names the report trees give meaning to.
class TReportDataTreeNames {
public:
    static std::string ReportRoot() { return "ReportData"; }
    static std::string HorizontalPath() { return ReportRoot() + ".Horizontal"; }
    static std::string Visibility() { return "_IsVisible"; }
    static std::string Order() { return "_OrderId"; }
    static std::string TaxYear() { return "_TaxYear"; }
    static std::string Ordering() { return "_IsToBeOrdered"; }
    static std::string DescriptionId() { return "_DescriptionId"; }
};

// Value rounded (half to even) and right-aligned in 6 characters.
std::string OrderIdText(double Value);
// "0", the tax year right-aligned in 8, "_", the order text, "_", the row's name.
std::string ListedRowName(int32_t TaxYear, const std::string& OrderText, const std::string& RowName);
// "0" and the tax period's id right-aligned in 8.
std::string SimpleRowName(int32_t TaxPeriodId);

// The results of one report group. The aggregate calculators it attaches are
// its own, one per kind and column.
class TReportResultsItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TReportResultsItem)
public:
    explicit TReportResultsItem(std::string Name);
    void BeforeDestruction() override;

    std::string GetName() override { return FName; }
    TkelHorizontalExpressionResultSet* ResultSet() const { return FResultSet; }
    bool IsToBeOrdered = false;

    // Attaches the aggregate that a child named Name declares, unless the
    // group has it already; other names are passed over.
    void AttachAggregate(const std::string& Name);
    int32_t CalculatorCount() const { return static_cast<int32_t>(FCalculators.size()); }

private:
    std::string FName;
    TkelHorizontalExpressionResultSet* FResultSet;
    std::vector<TkelExpressionResultSetCalculator*> FCalculators;
    std::set<std::string> FAttached;
};

// The two datasets of a report group: its rows ("<group>_Horizontal") and its
// aggregates ("<group>_Horizontal_Aggregates"). The receiver owns them.
struct TReportGroupDataSets {
    std::string Name;
    bool IsToBeOrdered = false;
    db::TMemDataSet* Rows = nullptr;
    db::TMemDataSet* Aggregates = nullptr;
};

// Collects the rows of the report trees of one run.
class TReportTreeEvaluation {
public:
    TReportTreeEvaluation();
    ~TReportTreeEvaluation();
    TReportTreeEvaluation(const TReportTreeEvaluation&) = delete;
    TReportTreeEvaluation& operator=(const TReportTreeEvaluation&) = delete;

    // Evaluates the groups below Path of the report tree of one tax period
    // (TaxYear: the tax year's id; TaxPeriodId: the period's id). Listed groups
    // are recognised below the horizontal path only. Errors of the expression
    // engine propagate.
    void AddTree(TkelExpressionTree* Tree, int32_t TaxYear, int32_t TaxPeriodId,
                 const std::string& Path = TReportDataTreeNames::HorizontalPath());
    // Runs the aggregates and makes each group's datasets, groups in name order.
    std::vector<TReportGroupDataSets> CreateDataSets();

    TkelNameOrderedSet* Results() const { return FResults; }
    TReportResultsItem* Group(const std::string& Name) const;

private:
    TReportResultsItem* AddGroup(const std::string& Name);
    void AddListedGroup(TkelExpressionTree* Tree, TkelTreeItem* Group, int32_t TaxYear);
    void AddRow(TReportResultsItem* Item, const std::string& RowName, TkelTreeItem* Source, int32_t TaxYear);
    // The value of the expression at Location of Tree, or false when none.
    bool ValueAt(TkelExpressionTree* Tree, const std::string& Location, double& Value);

    TkelNameOrderedSet* FResults;
    TkelExpressionEvaluator* FEvaluator;
};

// A group is listed when one of its children has children.
bool IsListedGroup(TkelTreeItem* Group);

// Moves the rows of DataSet into the order of the tax years (texts of the
// "_TaxYear" field): rows of tax years not in the list first, in their order,
// then each listed tax year's rows in their order. Nothing happens without a
// "_TaxYear" field. The rows are replaced only once the new order is complete.
void OrderRowsByTaxYear(db::TDataSet* DataSet, const std::vector<std::string>& TaxYears);

// Writes into "_DescriptionId" the description of its code (an integer text)
// for every row whose code Descriptions holds; then the first row.
void ApplyDescriptionTexts(db::TDataSet* DataSet, const std::map<int32_t, std::string>& Descriptions);
