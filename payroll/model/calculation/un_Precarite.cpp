/*
 * Builds the per-period query of precariousness amounts and hours, and maps each grouped row to
 * one of four expressions. PrecariteStatement sums amount and hours per employee, origin and kind.
 * CopyRow picks the target expression by kind and origin, and the column it reads by origin.
 */
#include "un_Precarite.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "SysUtils.h"
#include "un_EmployeeRecord.h"

RTL_IMPLEMENT_CLASS(TPrecarite, TFrenchPeriodItem)

std::vector<std::string> TPrecarite::PrecariteStatement(int32_t PeriodId, const std::string& Ids)
{
    std::vector<std::string> lines{"select ap_rel_id as employee,ap_origin_id,ap_kind,sum(ap_amount) as amount,",
                                   "sum(ap_hours) as hours from tbl_arbeidscontract_precarite",
                                   "where ap_period=" + rtl::IntToStr(PeriodId)};
    // An empty Ids leaves out the employee filter, so every employee of the period is read.
    if (!Ids.empty())
        lines.push_back("and ap_rel_id in (" + Ids + ")");
    lines.push_back("group by ap_rel_id,ap_origin_id,ap_kind");
    lines.push_back("order by ap_rel_id,ap_origin_id,ap_kind");
    return lines;
}

std::span<const TFrenchPeriodItem::TExpressionSpec> TPrecarite::ExpressionSet() const
{
    // The reset values stay for every expression that no row sets.
    static const TExpressionSpec set[] = {
        {"ProvisionHeures", "0.00"}, {"Heures", "0.00"}, {"ProvisionMontant", "0.00"}, {"Montant", "0.00"}};
    return set;
}

void TPrecarite::CopyRow(db::TDataSet* Row)
{
    // The expression of each kind (1 provision, 2 paid) and origin (1 hours,
    // 2 amount).
    static const char* const targets[2][2] = {{"ProvisionHeures", "ProvisionMontant"}, {"Heures", "Montant"}};
    int32_t kind = Row->FieldByName("ap_kind")->AsInteger();
    int32_t origin = Row->FieldByName("ap_origin_id")->AsInteger();
    // A kind or origin out of range is skipped, which also keeps the table index in bounds.
    if (kind < 1 || kind > 2 || origin < 1 || origin > 2)
        return;
    const char* column = origin == 1 ? "hours" : "amount";
    // Example: kind 2 with origin 1 sets Heures from the hours column, and kind 1 with origin 2
    // sets ProvisionMontant from the amount column.
    SetValue(targets[kind - 1][origin - 1], RecordTree::Number(Row->FieldByName(column)->AsFloat()));
}
