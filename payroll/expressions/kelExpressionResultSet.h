// Result sets: the values of many evaluated expression trees in a two-way
// table, one row per tree (by the tree's name), one column per expression path,
// a cell per (row, column), and aggregate rows that calculators fill (sum,
// average, minimum, maximum, count of a column). The first tree added fixes
// the columns; a later tree may leave columns out but may not bring new ones.
// The horizontal variant writes rows and aggregate rows into a dataset with one
// string field per column.
#pragma once

#include "kelExpressionScanner.h"
#include "kelItem.h"

#include <cstdint>
#include <string>

namespace db {
class TDataSet;
class TStringField;
}  // namespace db

class TkelNameOrderedSet;
class TkelOrderedBag;
class TkelExpressionTree;
class TkelExpressionEvaluator;
class TkelExpressionResultSet;

RTL_DECLARE_EXCEPTION(EInvalidExpressionTreeStructure, EkelExpressionException)

// One cell: Name is the row name in a column and the column path in a row.
class TkelExpressionResult : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelExpressionResult)
public:
    TkelExpressionResult(std::string Name, std::string Path) : FName(std::move(Name)), FPath(std::move(Path)) {}

    std::string GetName() override { return FName; }
    const std::string& Path() const { return FPath; }
    virtual std::string AsString() = 0;

private:
    std::string FName;
    std::string FPath;
};

class TkelExpressionDoubleResult : public TkelExpressionResult {
    RTL_DECLARE_CLASS(TkelExpressionDoubleResult)
public:
    TkelExpressionDoubleResult(std::string Name, std::string Path, double Value)
        : TkelExpressionResult(std::move(Name), std::move(Path)), Value(Value)
    {
    }
    // The platform's general float text.
    std::string AsString() override;

    double Value;
};

class TkelExpressionBooleanResult : public TkelExpressionResult {
    RTL_DECLARE_CLASS(TkelExpressionBooleanResult)
public:
    TkelExpressionBooleanResult(std::string Name, std::string Path, bool Value)
        : TkelExpressionResult(std::move(Name), std::move(Path)), Value(Value)
    {
    }
    // "True" or "False".
    std::string AsString() override { return Value ? "True" : "False"; }

    bool Value;
};

class TkelExpressionStringResult : public TkelExpressionResult {
    RTL_DECLARE_CLASS(TkelExpressionStringResult)
public:
    TkelExpressionStringResult(std::string Name, std::string Path, std::string Text)
        : TkelExpressionResult(std::move(Name), std::move(Path)), Text(std::move(Text))
    {
    }
    std::string AsString() override { return Text; }

    std::string Text;
};

// One row or column and its cells (ordered by name). The owner is not counted.
class TkelExpressionResults : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelExpressionResults)
public:
    TkelExpressionResults(std::string Name, std::string OwnerName, TkelExpressionResultSet* Owner,
                          std::string Kind);
    ~TkelExpressionResults() override;

    std::string GetName() override { return FName; }
    TkelExpressionResultSet* Owner() const { return FOwner; }
    const std::string& OwnerName() const { return FOwnerName; }
    const std::string& Kind() const { return FKind; }
    TkelNameOrderedSet* Results() const { return FResults; }

private:
    TkelExpressionResultSet* FOwner;
    std::string FOwnerName;
    std::string FName;
    std::string FKind;
    TkelNameOrderedSet* FResults;
};

class TkelHorizontalExpressionResults : public TkelExpressionResults {
    RTL_DECLARE_CLASS(TkelHorizontalExpressionResults)
public:
    TkelHorizontalExpressionResults(std::string Name, std::string OwnerName, TkelExpressionResultSet* Owner)
        : TkelExpressionResults(std::move(Name), std::move(OwnerName), Owner, "Tree")
    {
    }
};

class IkelExpressionResultSetCalculator : public virtual rtl::IInterface {
public:
    virtual void Calculate(const std::string& ColumnPath, TkelExpressionResultSet* ResultSet) = 0;
};

// A calculator attached to a column path. The calculator is not counted: it
// lives until its creator frees it.
class TCollectionCalculatorItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TCollectionCalculatorItem)
public:
    TCollectionCalculatorItem(std::string Name, IkelExpressionResultSetCalculator* Calculator)
        : FCalculator(Calculator), FName(std::move(Name))
    {
    }
    std::string GetName() override { return FName; }
    IkelExpressionResultSetCalculator* Calculator() const { return FCalculator; }

private:
    IkelExpressionResultSetCalculator* FCalculator;
    std::string FName;
};

// The table itself. Used through TkelHorizontalExpressionResultSet, which makes
// its rows and columns and fills datasets.
class TkelExpressionResultSet : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelExpressionResultSet)
public:
    explicit TkelExpressionResultSet(std::string Name);
    ~TkelExpressionResultSet() override;
    TkelExpressionResultSet(const TkelExpressionResultSet&) = delete;
    TkelExpressionResultSet& operator=(const TkelExpressionResultSet&) = delete;

    virtual TkelExpressionResults* CreateResults(const std::string& Name) = 0;
    virtual void FillDataSet(db::TDataSet* DataSet, bool IncludeRows, bool IncludeAggregates) = 0;

    // Store a cell. EInvalidExpressionTreeStructure for a new column once the
    // structure is fixed; EInvalidCast for a cell of another kind under the same
    // name. An existing string cell keeps its text.
    void SetDouble(const std::string& Row, const std::string& Column, double Value);
    void SetBoolean(const std::string& Row, const std::string& Column, bool Value);
    void SetString(const std::string& Row, const std::string& Column, const std::string& Text);
    // Evaluates every expression of Tree (breadth-first) into the row of the
    // tree's name, then fixes the structure unless FixStructure is off (a
    // caller whose rows may differ in their columns).
    void AddExpressionTree(TkelExpressionTree* Tree, TkelExpressionEvaluator* Evaluator, bool FixStructure = true);
    // Attaches Calculator to the column path Name.
    void AddCalculator(const std::string& Name, IkelExpressionResultSetCalculator* Calculator);
    // Runs each calculator over its column, filling the aggregate rows.
    void Calculate();

    // The column of Path, made when missing (EInvalidExpressionTreeStructure
    // once the structure is fixed).
    TkelExpressionResults* Column(const std::string& Path);
    TkelExpressionResults* Row(const std::string& Name);
    TkelExpressionResults* AggregateRow(const std::string& Name);
    TkelExpressionResults* AggregateColumn(const std::string& Path);
    // A cell of the aggregate row of the calculator and the aggregate column.
    void SetAggregate(const std::string& CalculatorName, const std::string& Column, double Value);

    const std::string& Name() const { return FName; }
    bool StructureFixed() const { return FStructureFixed; }
    TkelOrderedBag* Calculators() const { return FCalculators; }
    TkelNameOrderedSet* AggregateColumns() const { return FAggregateColumns; }
    TkelNameOrderedSet* Columns() const { return FColumns; }
    TkelNameOrderedSet* AggregateRows() const { return FAggregateRows; }
    TkelNameOrderedSet* Rows() const { return FRows; }

private:
    TkelExpressionResults* FindOrCreate(TkelNameOrderedSet* Set, const std::string& Name);
    void StoreDouble(TkelExpressionResults* R, TkelExpressionResults* C, double Value);

    std::string FName;
    TkelOrderedBag* FCalculators;
    TkelNameOrderedSet* FAggregateColumns;
    TkelNameOrderedSet* FColumns;
    TkelNameOrderedSet* FAggregateRows;
    TkelNameOrderedSet* FRows;
    bool FStructureFixed = false;
};

class TkelHorizontalExpressionResultSet : public TkelExpressionResultSet {
    RTL_DECLARE_CLASS(TkelHorizontalExpressionResultSet)
public:
    using TkelExpressionResultSet::TkelExpressionResultSet;

    TkelExpressionResults* CreateResults(const std::string& Name) override;
    // Fields ResultSetName, Tree and one per column (paths with "_" for "."),
    // then a record per row and/or per aggregate row. Nothing when neither is asked.
    void FillDataSet(db::TDataSet* DataSet, bool IncludeRows, bool IncludeAggregates) override;

private:
    void AppendRecords(db::TDataSet* DataSet, TkelNameOrderedSet* Rows);
};

// Path with every "." replaced by "_".
std::string ColumnFieldName(const std::string& Path);
// A string field owned by DataSet (component name: the dataset's name + Name),
// attached to it, of Size characters unless Size is -1.
db::TStringField* CreateStringField(const std::string& Name, db::TDataSet* DataSet, int32_t Size);
