// The precariousness provisions of an employee's fixed-term contracts in a
// wage period, below "TaxOptions.Precarite".
#pragma once

#include "un_FrenchPeriodItem.h"

// Expressions "ProvisionHeures", "Heures", "ProvisionMontant" and "Montant"
// (reset "0.00"). A row's kind (1 provision, 2 paid) and origin (1 hours, 2
// amount) choose the one expression it sets: kind 1 origin 1 the provision
// hours, kind 1 origin 2 the provision amount, kind 2 origin 1 the hours,
// kind 2 origin 2 the amount. A row of another kind or origin is skipped.
class TPrecarite : public TFrenchPeriodItem {
    RTL_DECLARE_CLASS(TPrecarite)
public:
    TPrecarite() = default;

    // The amounts and hours of the period summed per employee, origin and kind.
    static std::vector<std::string> PrecariteStatement(int32_t PeriodId, const std::string& Ids);

protected:
    std::span<const TExpressionSpec> ExpressionSet() const override;
    std::vector<std::string> Statement(int32_t PeriodId, const std::string& Ids) const override
    {
        return PrecariteStatement(PeriodId, Ids);
    }
    void CopyRow(db::TDataSet* Row) override;
};
