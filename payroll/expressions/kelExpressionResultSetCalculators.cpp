/*
 * Each calculator reads the cells of one column in row order, and stops at the first cell that is
 * not a double. It hands the collected values to its own Aggregate, or falls back to NotDouble,
 * and stores the answer through SetAggregate. The answer goes in the aggregate row named after the
 * calculator, in the aggregate column of the same path. The five concrete calculators differ only
 * in these two hooks.
 */
#include "kelExpressionResultSetCalculators.h"

#include "ClassBuilder.h"
#include "kelSets.h"

#include <limits>

RTL_IMPLEMENT_CLASS(TkelExpressionResultSetCalculator, TkelNonReferenceCountedInterfacedObject)
RTL_IMPLEMENT_CLASS(TkelExpressionResultSetSumCalculator, TkelExpressionResultSetCalculator)
RTL_IMPLEMENT_CLASS(TkelExpressionResultSetAverageCalculator, TkelExpressionResultSetCalculator)
RTL_IMPLEMENT_CLASS(TkelExpressionResultSetMinCalculator, TkelExpressionResultSetCalculator)
RTL_IMPLEMENT_CLASS(TkelExpressionResultSetMaxCalculator, TkelExpressionResultSetCalculator)
RTL_IMPLEMENT_CLASS(TkelExpressionResultSetCountCalculator, TkelExpressionResultSetCalculator)

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double Sum(const std::vector<double>& Values)
{
    double sum = 0;
    for (double value : Values)
        sum += value;
    return sum;
}

}  // namespace

void TkelExpressionResultSetCalculator::Calculate(const std::string& ColumnPath, TkelExpressionResultSet* ResultSet)
{
    // Column finds the existing column. With an unknown path it would make an empty one, or throw
    // once the structure is fixed.
    TkelNameOrderedSet* cells = ResultSet->Column(ColumnPath)->Results();
    std::vector<double> values;
    double answer;
    for (int32_t i = 0; i < cells->GetSize(); ++i) {
        auto* cell = dynamic_cast<TkelExpressionDoubleResult*>(cells->GetElement(i));
        // One string or boolean cell anywhere in the column replaces the whole answer, so a Count
        // over 3 doubles and 1 string stores 0, not 3.
        if (!cell) {
            ResultSet->SetAggregate(FName, ColumnPath, NotDouble());
            return;
        }
        values.push_back(cell->Value);
    }
    // For the values 2, 4 and 9, Sum gives 15, Average 5, Min 2, Max 9 and Count 3.
    answer = Aggregate(values);
    ResultSet->SetAggregate(FName, ColumnPath, answer);
}

TkelExpressionResultSetSumCalculator::TkelExpressionResultSetSumCalculator() : TkelExpressionResultSetCalculator("Sum") {}

double TkelExpressionResultSetSumCalculator::Aggregate(const std::vector<double>& Values)
{
    return Sum(Values);
}

double TkelExpressionResultSetSumCalculator::NotDouble()
{
    return 0;
}

TkelExpressionResultSetAverageCalculator::TkelExpressionResultSetAverageCalculator()
    : TkelExpressionResultSetCalculator("Average")
{
}

// An empty column has no average; it answers 0 rather than 0/0.
double TkelExpressionResultSetAverageCalculator::Aggregate(const std::vector<double>& Values)
{
    if (Values.empty())
        return 0;
    return Sum(Values) / static_cast<double>(Values.size());
}

double TkelExpressionResultSetAverageCalculator::NotDouble()
{
    return 0;
}

TkelExpressionResultSetMinCalculator::TkelExpressionResultSetMinCalculator() : TkelExpressionResultSetCalculator("Min") {}

double TkelExpressionResultSetMinCalculator::Aggregate(const std::vector<double>& Values)
{
    // Starting from +infinity means an empty column answers +infinity, the same as NotDouble.
    double least = kInfinity;
    for (double value : Values)
        if (value < least)
            least = value;
    return least;
}

double TkelExpressionResultSetMinCalculator::NotDouble()
{
    return kInfinity;
}

TkelExpressionResultSetMaxCalculator::TkelExpressionResultSetMaxCalculator() : TkelExpressionResultSetCalculator("Max") {}

double TkelExpressionResultSetMaxCalculator::Aggregate(const std::vector<double>& Values)
{
    // Starting from -infinity means an empty column answers -infinity, the same as NotDouble.
    double greatest = -kInfinity;
    for (double value : Values)
        if (value > greatest)
            greatest = value;
    return greatest;
}

double TkelExpressionResultSetMaxCalculator::NotDouble()
{
    return -kInfinity;
}

TkelExpressionResultSetCountCalculator::TkelExpressionResultSetCountCalculator()
    : TkelExpressionResultSetCalculator("Count")
{
}

double TkelExpressionResultSetCountCalculator::Aggregate(const std::vector<double>& Values)
{
    // Only the number of double cells counts, not their values.
    return static_cast<double>(Values.size());
}

double TkelExpressionResultSetCountCalculator::NotDouble()
{
    return 0;
}
