/*
 * Stores each cell twice: once in its row's set under the column name and once in its column's set
 * under the row name. That way a row and a column can each be walked on their own. FindOrCreate
 * looks up or makes rows, columns, aggregate rows and aggregate columns, and the virtual
 * CreateResults picks their class. AddExpressionTree turns each evaluated expression into a Set
 * call. Calculate then hands each column to the calculators attached to its path, and they write
 * back through SetAggregate. FillDataSet finally turns rows and aggregate rows into dataset
 * records.
 */
#include "kelExpressionResultSet.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "SysUtils.h"
#include "kelBag.h"
#include "kelExpression.h"
#include "kelSets.h"

#include <memory>

RTL_IMPLEMENT_CLASS(EInvalidExpressionTreeStructure, EkelExpressionException)
RTL_IMPLEMENT_CLASS(TkelExpressionResult, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelExpressionDoubleResult, TkelExpressionResult)
RTL_IMPLEMENT_CLASS(TkelExpressionBooleanResult, TkelExpressionResult)
RTL_IMPLEMENT_CLASS(TkelExpressionStringResult, TkelExpressionResult)
RTL_IMPLEMENT_CLASS(TkelExpressionResults, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelHorizontalExpressionResults, TkelExpressionResults)
RTL_IMPLEMENT_CLASS(TCollectionCalculatorItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelExpressionResultSet, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelHorizontalExpressionResultSet, TkelExpressionResultSet)

namespace {

// Every row, column and aggregate set, and every row's or column's cell set, is made here with the
// same arguments, so all of them are set up alike.
TkelNameOrderedSet* NewSet()
{
    return rtl::New<TkelNameOrderedSet>(0, 16, true);
}

// The cell named Name of class T in Results, or nil; EInvalidCast when a cell
// of that name is of another class.
template <class T>
T* CellOf(TkelExpressionResults* Results, const std::string& Name)
{
    return rtl::As<T>(Results->Results()->GetByName(Name));
}

}  // namespace

std::string TkelExpressionDoubleResult::AsString()
{
    return rtl::FloatToStr(Value);
}

TkelExpressionResults::TkelExpressionResults(std::string Name, std::string OwnerName, TkelExpressionResultSet* Owner,
                                             std::string Kind)
    : FOwner(Owner), FOwnerName(std::move(OwnerName)), FName(std::move(Name)), FKind(std::move(Kind)),
      FResults(NewSet())
{
}

// Only the cell set is freed here; FOwner is just a back pointer and is left alone.
TkelExpressionResults::~TkelExpressionResults()
{
    FResults->Free();
}

// ---------------------------------------------------------------- TkelExpressionResultSet

TkelExpressionResultSet::TkelExpressionResultSet(std::string Name)
    : FName(std::move(Name)), FCalculators(rtl::New<TkelOrderedBag>(0, 16, true)), FAggregateColumns(NewSet()),
      FColumns(NewSet()), FAggregateRows(NewSet()), FRows(NewSet())
{
}

TkelExpressionResultSet::~TkelExpressionResultSet()
{
    FCalculators->Free();
    FAggregateColumns->Free();
    FColumns->Free();
    FAggregateRows->Free();
    FRows->Free();
}

// Looks the name up first, so asking twice for "Net" returns the same object; only a miss calls
// the virtual CreateResults and adds the new object to Set.
TkelExpressionResults* TkelExpressionResultSet::FindOrCreate(TkelNameOrderedSet* Set, const std::string& Name)
{
    if (rtl::TObject* found = Set->GetByName(Name))
        return rtl::As<TkelExpressionResults>(found);
    TkelExpressionResults* results = CreateResults(Name);
    Set->Add(results);
    return results;
}

TkelExpressionResults* TkelExpressionResultSet::Row(const std::string& Name)
{
    return FindOrCreate(FRows, Name);
}

TkelExpressionResults* TkelExpressionResultSet::Column(const std::string& Path)
{
    // Only a path with no column yet is rejected; an existing column is still returned, so a later
    // tree may reuse any subset of the fixed columns.
    if (FStructureFixed && !FColumns->GetByName(Path))
        throw EInvalidExpressionTreeStructure(rtl::Format(
            "The structure of the added expression tree differs from previously added expression trees for path '%s'.",
            {Path}));
    return FindOrCreate(FColumns, Path);
}

TkelExpressionResults* TkelExpressionResultSet::AggregateRow(const std::string& Name)
{
    return FindOrCreate(FAggregateRows, Name);
}

TkelExpressionResults* TkelExpressionResultSet::AggregateColumn(const std::string& Path)
{
    return FindOrCreate(FAggregateColumns, Path);
}

// Writes the value into both halves of the cell. For row "Emp1", column "Pay.Gross" and 10.0, the
// row gets a cell named "Pay.Gross" and the column gets a cell named "Emp1", and both have path
// "Pay.Gross". An existing cell of the same kind is overwritten in place.
void TkelExpressionResultSet::StoreDouble(TkelExpressionResults* R, TkelExpressionResults* C, double Value)
{
    if (auto* cell = CellOf<TkelExpressionDoubleResult>(R, C->GetName()))
        cell->Value = Value;
    else
        R->Results()->Add(rtl::New<TkelExpressionDoubleResult>(C->GetName(), C->GetName(), Value));
    if (auto* cell = CellOf<TkelExpressionDoubleResult>(C, R->GetName()))
        cell->Value = Value;
    else
        C->Results()->Add(rtl::New<TkelExpressionDoubleResult>(R->GetName(), C->GetName(), Value));
}

void TkelExpressionResultSet::SetDouble(const std::string& Row, const std::string& Column, double Value)
{
    // The row is made before the column check, so a rejected new column still leaves the row
    // behind.
    TkelExpressionResults* r = this->Row(Row);
    TkelExpressionResults* c = this->Column(Column);
    StoreDouble(r, c, Value);
}

void TkelExpressionResultSet::SetAggregate(const std::string& CalculatorName, const std::string& Column, double Value)
{
    // The row here is named after the calculator (for example "Sum") and the column after the
    // calculated path, so each calculator gets one row of totals.
    TkelExpressionResults* r = AggregateRow(CalculatorName);
    TkelExpressionResults* c = AggregateColumn(Column);
    StoreDouble(r, c, Value);
}

void TkelExpressionResultSet::SetBoolean(const std::string& Row, const std::string& Column, bool Value)
{
    // The column is asked for first, so a rejected new column throws before any row is made.
    TkelExpressionResults* c = this->Column(Column);
    TkelExpressionResults* r = this->Row(Row);
    if (auto* cell = CellOf<TkelExpressionBooleanResult>(r, Column))
        cell->Value = Value;
    else
        r->Results()->Add(rtl::New<TkelExpressionBooleanResult>(Column, Column, Value));
    if (auto* cell = CellOf<TkelExpressionBooleanResult>(c, Row))
        cell->Value = Value;
    else
        c->Results()->Add(rtl::New<TkelExpressionBooleanResult>(Row, Column, Value));
}

void TkelExpressionResultSet::SetString(const std::string& Row, const std::string& Column, const std::string& Text)
{
    TkelExpressionResults* c = this->Column(Column);
    TkelExpressionResults* r = this->Row(Row);
    // Only missing cells are added; an existing string cell keeps its first text, and an existing
    // cell of another kind raises EInvalidCast inside CellOf.
    if (!CellOf<TkelExpressionStringResult>(r, Column))
        r->Results()->Add(rtl::New<TkelExpressionStringResult>(Column, Column, Text));
    if (!CellOf<TkelExpressionStringResult>(c, Row))
        c->Results()->Add(rtl::New<TkelExpressionStringResult>(Row, Column, Text));
}

void TkelExpressionResultSet::AddExpressionTree(TkelExpressionTree* Tree, TkelExpressionEvaluator* Evaluator,
                                                bool FixStructure)
{
    // A null tree adds nothing, but FixStructure is still applied below.
    if (Tree) {
        const std::string rowName = Tree->GetName();
        // The custom deleter destroys the iterator even when a Set call throws part-way through
        // the tree; cells stored before the throw stay in the table.
        std::unique_ptr<TkelTreeItemIterator, void (*)(rtl::TObject*)> nodes(
            Tree->ItemIterator(tiBreadthFirst), [](rtl::TObject* Obj) { rtl::Destroy(Obj); });
        while (nodes->HasNext()) {
            auto* node = rtl::As<TkelTreeItem>(nodes->Next());
            // Tree nodes that carry no expression are skipped, so they get no column.
            auto* expression = dynamic_cast<TkelExpression*>(node->GetObject());
            if (!expression)
                continue;
            double value = Evaluator->Evaluate(expression);
            TExpressionType type = Evaluator->GetResultType(expression);
            std::string column = node->GetPath();
            // A node with no path falls back to the expression's own name as its column.
            if (column.empty())
                column = expression->Name();
            switch (type) {
            // A boolean comes back as a double and is true only when it equals exactly 1.0, so 0.5
            // is stored as False.
            case TBoolean: SetBoolean(rowName, column, value == 1.0); break;
            case TDouble: SetDouble(rowName, column, value); break;
            case TUnknown: SetString(rowName, column, "Unknown"); break;
            case TReference:
            case TNil: SetString(rowName, column, ""); break;
            }
        }
    }
    // With the flag set, any later tree that brings a path not yet in Columns makes Column throw.
    if (FixStructure)
        FStructureFixed = true;
}

void TkelExpressionResultSet::AddCalculator(const std::string& Name, IkelExpressionResultSetCalculator* Calculator)
{
    // Name is matched against column paths in Calculate, so a calculator whose name matches no
    // column never runs. Several calculators may share a name and then all run on that column.
    FCalculators->Add(rtl::New<TCollectionCalculatorItem>(Name, Calculator));
}

void TkelExpressionResultSet::Calculate()
{
    // With no calculators attached, no aggregate rows are made.
    if (FCalculators->IsEmpty())
        return;
    // Columns are taken in set order, and for each column the calculators in bag order.
    for (int32_t i = 0; i < FColumns->GetSize(); ++i) {
        std::string path = rtl::As<TkelExpressionResults>(FColumns->GetElement(i))->GetName();
        for (int32_t j = 0; j < FCalculators->GetSize(); ++j) {
            auto* item = rtl::As<TCollectionCalculatorItem>(FCalculators->GetElement(j));
            if (item->GetName() == path)
                item->Calculator()->Calculate(path, this);
        }
    }
}

// ---------------------------------------------------------------- TkelHorizontalExpressionResultSet

TkelExpressionResults* TkelHorizontalExpressionResultSet::CreateResults(const std::string& Name)
{
    // Every row and column made through this set is a horizontal result of kind "Tree" carrying
    // this set's name.
    return rtl::New<TkelHorizontalExpressionResults>(Name, this->Name(), this);
}

void TkelHorizontalExpressionResultSet::FillDataSet(db::TDataSet* DataSet, bool IncludeRows, bool IncludeAggregates)
{
    if (!IncludeRows && !IncludeAggregates)
        return;
    // Fields are created only while the dataset is closed, so it is closed first and reopened once
    // all fields exist.
    DataSet->Close();
    CreateStringField("ResultSetName", DataSet, 128);
    CreateStringField("Tree", DataSet, 64);
    for (int32_t i = 0; i < Columns()->GetSize(); ++i)
        CreateStringField(ColumnFieldName(rtl::As<TkelExpressionResults>(Columns()->GetElement(i))->GetName()),
                          DataSet, 256);
    DataSet->Open();
    // Rows come before aggregate rows, so totals follow the data records.
    if (IncludeRows)
        AppendRecords(DataSet, Rows());
    if (IncludeAggregates)
        AppendRecords(DataSet, AggregateRows());
}

void TkelHorizontalExpressionResultSet::AppendRecords(db::TDataSet* DataSet, TkelNameOrderedSet* Rows)
{
    for (int32_t i = 0; i < Rows->GetSize(); ++i) {
        auto* row = rtl::As<TkelExpressionResults>(Rows->GetElement(i));
        DataSet->Append();
        // Each record gets this set's name and the row's name; the cells then fill their columns.
        DataSet->FieldByName("ResultSetName")->SetAsString(Name());
        DataSet->FieldByName("Tree")->SetAsString(row->GetName());
        for (int32_t j = 0; j < row->Results()->GetSize(); ++j) {
            auto* cell = rtl::As<TkelExpressionResult>(row->Results()->GetElement(j));
            // A cell's field is found by its path rather than its name. For an aggregate row, the
            // path is the column path that Calculate took from Columns, so a matching field
            // exists.
            DataSet->FieldByName(ColumnFieldName(cell->Path()))->SetAsString(cell->AsString());
        }
        DataSet->Post();
    }
}

std::string ColumnFieldName(const std::string& Path)
{
    std::string name = Path;
    // For example "Pay.Gross.Total" becomes "Pay_Gross_Total".
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

db::TStringField* CreateStringField(const std::string& Name, db::TDataSet* DataSet, int32_t Size)
{
    auto* field = rtl::New<db::TStringField>(DataSet);
    field->SetFieldName(Name);
    // The component name joins the dataset's name and the field name, for example "Q1" and "Tree"
    // give "Q1Tree".
    field->SetName(DataSet->Name() + Name);
    field->SetDataSet(DataSet);
    // With -1, the field keeps whatever size the field class starts with.
    if (Size != -1)
        field->SetSize(Size);
    DataSet->InitFieldDefs();
    return field;
}
