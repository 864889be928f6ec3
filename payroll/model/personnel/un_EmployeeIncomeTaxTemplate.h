// An employee's link to an income-tax template for a period of time.
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_EmployeeSupport.h"

#include <cstdint>

#include "un_IncomeTaxTemplate.h"

// Published: ID, IncomeTaxTemplate, ActivePeriod; both objects held by one
// item reference. Persisted with its published properties, the dates
// "ActivePeriodLowerBound" and "ActivePeriodUpperBound" and the one-to-one
// relation "IncomeTaxTemplate".
class TEmployeeIncomeTaxTemplate : public TkelOrderedItem,
                                   public virtual IkelRelationalSerializable,
                                   public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeeIncomeTaxTemplate)
public:
    TEmployeeIncomeTaxTemplate() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    TIncomeTaxTemplate* GetIncomeTaxTemplate() const { return FIncomeTaxTemplate.Get(); }
    void SetIncomeTaxTemplate(TIncomeTaxTemplate* Value) { FIncomeTaxTemplate.Reset(Value); }
    TkelDatePeriod* GetActivePeriod() const { return FActivePeriod.Get(); }
    void SetActivePeriod(TkelDatePeriod* Value) { FActivePeriod.Reset(Value); }

    // By the active periods (period order; a missing period first).
    // EInvalidCast "Invalid typecast. TEmployeeIncomeTaxTemplate expected" for
    // another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // A tree "EmployeeIncomeTaxTemplate" holding copies of the children of the
    // template's tree: the income-tax subtrees directly below it.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    rtl::ItemRef<TIncomeTaxTemplate> FIncomeTaxTemplate;
    rtl::ItemRef<TkelDatePeriod> FActivePeriod;
};
