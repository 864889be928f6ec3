// Named calculators that aggregate a column of a result set into the aggregate
// row of their name: Sum, Average, Min, Max and Count. A column that holds a
// cell other than a double gives 0 (Sum, Average, Count), +infinity (Min) or
// -infinity (Max).
#pragma once

#include "kelExpressionResultSet.h"

#include <string>
#include <vector>

class TkelExpressionResultSetCalculator : public TkelNonReferenceCountedInterfacedObject,
                                          public virtual IkelExpressionResultSetCalculator {
    RTL_DECLARE_CLASS(TkelExpressionResultSetCalculator)
public:
    explicit TkelExpressionResultSetCalculator(std::string Name) : FName(std::move(Name)) {}

    const std::string& Name() const { return FName; }
    // Walks the column's cells in row order and stores the answer.
    void Calculate(const std::string& ColumnPath, TkelExpressionResultSet* ResultSet) override;

protected:
    // The answer for the double values of a column; NotDouble when a cell is
    // not a double.
    virtual double Aggregate(const std::vector<double>& Values) = 0;
    virtual double NotDouble() { return 0; }

private:
    std::string FName;
};

#define KEL_EXPRESSION_CALCULATOR(Cls)                                 \
    class Cls : public TkelExpressionResultSetCalculator {             \
        RTL_DECLARE_CLASS(Cls)                                         \
    public:                                                            \
        Cls();                                                         \
                                                                       \
    protected:                                                         \
        double Aggregate(const std::vector<double>& Values) override;  \
        double NotDouble() override;                                   \
    };

KEL_EXPRESSION_CALCULATOR(TkelExpressionResultSetSumCalculator)
KEL_EXPRESSION_CALCULATOR(TkelExpressionResultSetAverageCalculator)
KEL_EXPRESSION_CALCULATOR(TkelExpressionResultSetMinCalculator)
KEL_EXPRESSION_CALCULATOR(TkelExpressionResultSetMaxCalculator)
KEL_EXPRESSION_CALCULATOR(TkelExpressionResultSetCountCalculator)

#undef KEL_EXPRESSION_CALCULATOR
