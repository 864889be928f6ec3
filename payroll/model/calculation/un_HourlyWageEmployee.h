// What the hourly wage, the supplements and the settlements ask of the tax
// employee being calculated: the employee, the wage period being calculated,
// the supplements of the employee's tax options and their hour settings. The
// tax employee implements it.
#pragma once

#include "Interfaces.h"

class TEmployee;
class TkelOrderedSet;
class TTaxHourSettings;
class TWagePeriod;

class IHourlyWageEmployee : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0xFA6B0AFE, 0xD417, 0x43A0, {0x82, 0xAE, 0xAB, 0xC3, 0x59, 0x75, 0x93, 0xB0}};

    // The employee; nil when none is known.
    virtual TEmployee* GetWageEmployee() = 0;
    // The wage period being calculated (the active wage period of the active
    // tax year); nil when there is none.
    virtual TWagePeriod* GetActiveWagePeriod() = 0;
    // The supplements of the tax options (TEmployeeSupplement), in set
    // order; nil for none.
    virtual TkelOrderedSet* GetSupplements() = 0;
    // The value of the tax options' setting "Hours"; nil when not set.
    virtual TTaxHourSettings* GetHourSettings() = 0;
};
