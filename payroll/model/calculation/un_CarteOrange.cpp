/*
 * Builds the period query of Carte Orange tickets and copies each result row into the item's
 * Tariff and Ticket expressions.
 */
#include "un_CarteOrange.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "SysUtils.h"
#include "un_EmployeeRecord.h"

RTL_IMPLEMENT_CLASS(TCarteOrange, TFrenchPeriodItem)

std::vector<std::string> TCarteOrange::CarteOrangeStatement(int32_t PeriodId, const std::string& Ids)
{
    std::vector<std::string> lines{"select co_rel_id as employee,co_yesno as ticket,sum(co_tariff) as tariff",
                                   "from tbl_carte_orange", "where co_period=" + rtl::IntToStr(PeriodId)};
    // An empty Ids list leaves out the employee filter, so every employee of the period is read.
    if (!Ids.empty())
        lines.push_back("and co_rel_id in (" + Ids + ")");
    // Grouping by employee and ticket sums the tariffs of matching rows; an employee with both
    // ticket values yields two rows.
    lines.push_back("group by co_rel_id,co_yesno");
    lines.push_back("order by co_rel_id,co_yesno");
    return lines;
}

std::span<const TFrenchPeriodItem::TExpressionSpec> TCarteOrange::ExpressionSet() const
{
    static const TExpressionSpec set[] = {{"Tariff", "0.00"}, {"Ticket", "False"}};
    return set;
}

void TCarteOrange::CopyRow(db::TDataSet* Row)
{
    // The field names are the select's aliases tariff and ticket.
    SetValue("Tariff", RecordTree::Number(Row->FieldByName("tariff")->AsFloat()));
    SetValue("Ticket", RecordTree::Boolean(Row->FieldByName("ticket")->AsBoolean()));
}
