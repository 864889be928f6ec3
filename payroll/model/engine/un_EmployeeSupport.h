// What the wage engine asks of model objects and employees: publication as an
// expression tree, and the employee's age and service measured from its dates.
#pragma once

#include "Interfaces.h"
#include "kelItem.h"

#include <cstdint>
#include <string>

class TItemSummary;
class TkelDate;
class TkelExpressionTree;
class TkelTreeItem;

namespace rtl {
struct TFormatSettings;
}

// A model object that publishes its values as a new expression tree, which the
// caller owns (release it with Free).
class ITaxExprTreeItem : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0x9E7F8CED, 0xD28D, 0x4A21, {0x84, 0xE9, 0x51, 0x75, 0x6C, 0x4F, 0xAC, 0x0C}};

    virtual TkelExpressionTree* CreateExpressionTree() = 0;
};

// An employee with a personal birth date (nil when unknown).
class ICoreEmployee : public virtual rtl::IInterface {
public:
    virtual TkelDate* GetBirthDate() = 0;
};

// An employee with the date it came into service.
class IInServiceEmployee : public virtual rtl::IInterface {
public:
    virtual TkelDate* GetInService() = 0;
};

// An employee with a seniority date.
class ISeniorityEmployee : public virtual rtl::IInterface {
public:
    virtual TkelDate* GetSeniority() = 0;
};

class TEmployeeIntf {
public:
    // The object's ITaxExprTreeItem; EIntfCastError "ITaxExprTreeItem interface
    // not supported." when it has none.
    static ITaxExprTreeItem* AsTaxExprTreeItem(rtl::TObject* Object);
    // AsTaxExprTreeItem(Object)->CreateExpressionTree(): a new tree.
    static TkelExpressionTree* CreateItemTree(rtl::TObject* Object);
    // Publishes the summary's value (text of the real with the current decimal
    // separator) in Node's expression tree: as an expression named after the
    // summary below Node, or, with a SubName, as an expression SubName below a
    // child of Node named after the summary (made when absent).
    static void PublishSummary(TkelTreeItem* Node, TItemSummary* Summary, const std::string& SubName);
    // The same with the value written with the separators of Format.
    static void PublishSummary(TkelTreeItem* Node, TItemSummary* Summary, const std::string& SubName,
                               const rtl::TFormatSettings& Format);
};

// An employee known by the birth date alone (not reference counted; the date
// is the caller's), for the age measures.
class TBornOn final : public ICoreEmployee {
public:
    explicit TBornOn(TkelDate* BirthDate) : FBirthDate(BirthDate) {}
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    TkelDate* GetBirthDate() override { return FBirthDate; }

private:
    TkelDate* FBirthDate;
};

class TCoreEmployeeSupport {
public:
    // Years (fractional) from the birth date to the day before Date (nil: today).
    static double Age(ICoreEmployee* Employee, TkelDate* Date);
    static int32_t WholeAge(ICoreEmployee* Employee, TkelDate* Date);
};

class TInServiceEmployeeSupport {
public:
    // The in-service date against Date.
    static TkelCompare CompareInService(IInServiceEmployee* Employee, TkelDate* Date);
    // Days from the in-service date to Date (nil: today), both ends included.
    static double ServiceDays(IInServiceEmployee* Employee, TkelDate* Date);
    static int32_t WholeServiceDays(IInServiceEmployee* Employee, TkelDate* Date);
};

class TSeniorityEmployeeSupport {
public:
    // The seniority date against Date.
    static TkelCompare CompareSeniority(ISeniorityEmployee* Employee, TkelDate* Date);
};
