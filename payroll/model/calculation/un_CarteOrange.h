// The Carte Orange transport ticket of an employee in a wage period: whether
// the employee has a ticket and its tariff, below "TaxOptions.CarteOrange".
#pragma once

#include "un_FrenchPeriodItem.h"

// Expressions "Tariff" (reset "0.00") and "Ticket" (reset "False"). The rows
// of an employee come in ticket order, each overwriting the values of the one
// before, so the last one's values stay.
class TCarteOrange : public TFrenchPeriodItem {
    RTL_DECLARE_CLASS(TCarteOrange)
public:
    TCarteOrange() = default;

    // The tariffs of the period summed per employee and ticket value.
    static std::vector<std::string> CarteOrangeStatement(int32_t PeriodId, const std::string& Ids);

protected:
    std::span<const TExpressionSpec> ExpressionSet() const override;
    std::vector<std::string> Statement(int32_t PeriodId, const std::string& Ids) const override
    {
        return CarteOrangeStatement(PeriodId, Ids);
    }
    void CopyRow(db::TDataSet* Row) override;
};
