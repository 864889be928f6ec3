/*
 * Helpers that reach a model object's expression-tree interface, write summary totals into an
 * expression tree, and measure an employee's age and service from its dates. PublishSummary with a
 * SubName first makes sure a child named after the summary exists, then adds the value below that
 * child. Age works on a copy of the given date (or a new date when none is given), so the caller's
 * date is left unchanged.
 */
#include "un_EmployeeSupport.h"

#include "Exceptions.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "kelExpression.h"
#include "kelTreeSet.h"
#include "un_ItemSummarizer.h"

#include <cmath>

ITaxExprTreeItem* TEmployeeIntf::AsTaxExprTreeItem(rtl::TObject* Object)
{
    // A null object skips the query and ends in the same EIntfCastError as an object that lacks
    // the interface.
    ITaxExprTreeItem* item = Object ? rtl::Query<ITaxExprTreeItem>(Object) : nullptr;
    if (!item)
        throw rtl::EIntfCastError("ITaxExprTreeItem interface not supported.");
    return item;
}

TkelExpressionTree* TEmployeeIntf::CreateItemTree(rtl::TObject* Object)
{
    return AsTaxExprTreeItem(Object)->CreateExpressionTree();
}

void TEmployeeIntf::PublishSummary(TkelTreeItem* Node, TItemSummary* Summary, const std::string& SubName)
{
    PublishSummary(Node, Summary, SubName, rtl::FormatSettings);
}

void TEmployeeIntf::PublishSummary(TkelTreeItem* Node, TItemSummary* Summary, const std::string& SubName,
                                   const rtl::TFormatSettings& Format)
{
    auto* tree = rtl::As<TkelExpressionTree>(Node->GetTree());
    // The value text follows Format; the three-argument overload passes the global
    // rtl::FormatSettings.
    std::string value = rtl::FloatToStr(Summary->GetValue(), Format);
    std::string location = Node->GetLocation();
    std::string name = Summary->GetName();
    if (SubName.empty()) {
        tree->AddExpressionByLocation(location, name, value);
        return;
    }
    // The child is looked up by the summary's name below Node and added empty only when absent, so
    // publishes with different SubNames share one child.
    if (!Node->GetItemByPath(name))
        tree->AddItemByLocation(location, name, static_cast<TkelExpression*>(nullptr));
    // The child's location is Node's location, a dot, then the summary name: a node at "Wage" with
    // summary "Gross" gives "Wage.Gross".
    tree->AddExpressionByLocation(location + "." + name, SubName, value);
}

double TCoreEmployeeSupport::Age(ICoreEmployee* Employee, TkelDate* Date)
{
    // Owned frees the copy on return, and copying keeps SubDays from moving the caller's date.
    rtl::Owned<TkelDate> dayBefore(Date ? rtl::New<TkelDate>(Date) : rtl::New<TkelDate>());
    dayBefore->SubDays(1);
    return TkelDateSupport::Years(Employee->GetBirthDate(), dayBefore.Get());
}

int32_t TCoreEmployeeSupport::WholeAge(ICoreEmployee* Employee, TkelDate* Date)
{
    // std::trunc drops the fraction toward zero: 29.97 years gives 29.
    return static_cast<int32_t>(std::trunc(Age(Employee, Date)));
}

TkelCompare TInServiceEmployeeSupport::CompareInService(IInServiceEmployee* Employee, TkelDate* Date)
{
    return Employee->GetInService()->CompareTo(Date);
}

double TInServiceEmployeeSupport::ServiceDays(IInServiceEmployee* Employee, TkelDate* Date)
{
    return TkelDateSupport::Days(Employee->GetInService(), Date);
}

int32_t TInServiceEmployeeSupport::WholeServiceDays(IInServiceEmployee* Employee, TkelDate* Date)
{
    // Truncation drops any part day, so 12.5 days gives 12.
    return static_cast<int32_t>(std::trunc(ServiceDays(Employee, Date)));
}

TkelCompare TSeniorityEmployeeSupport::CompareSeniority(ISeniorityEmployee* Employee, TkelDate* Date)
{
    return Employee->GetSeniority()->CompareTo(Date);
}
