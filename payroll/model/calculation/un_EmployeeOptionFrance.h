// The French payroll options of an employee.
#pragma once

#include "un_EmployeeRecord.h"
#include "un_EmployeeSupport.h"

#include <string>

class TEmployeeOptionFranceTreeNames {
public:
    static std::string France() { return "France"; }
};

class TEmployeeOptionFranceRelationNames {
public:
    // The column the options' reader gives the zone franche flag under.
    static std::string ZoneFranche() { return "ZoneFranche"; }
};

// Published: ID, Employee and the flags below, in their order. Persisted with
// its published properties and the Boolean "ZoneFranche", which carries
// ZoneFranceh (the options' reader gives the flag under that name).
class TEmployeeOptionFrance : public TEmployeeRecord, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TEmployeeOptionFrance)
public:
    TEmployeeOptionFrance() = default;

    bool Administratif = false;
    bool Abattement = false;
    bool PrimeTransport = false;
    bool IndemniteJournaliser = false;
    bool Precarite = false;
    bool ZoneFranceh = false;
    bool Supplementair = false;
    bool Bocal = false;
    bool Conges = false;
    bool TransfertCP = false;
    bool TransfertCPmois = false;
    bool IndemniteJournaliere = false;
    bool SubrogationSalaire = false;
    bool PrimeDeVacance = false;
    bool PrimeVPayAtVacation = false;
    bool Prime13emeMois = false;
    bool Prime13MoisMethodCalcul = false;
    bool CaisseDeConges = false;

    // By Employee. EInvalidCast "Invalid typecast. TEmployeeOptionFrance
    // expected." for another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // "France" with every flag under its property's name, except "ZoneFranche"
    // (ZoneFranceh) and "PrimeDeVacancePayAtVacation" (PrimeVPayAtVacation).
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;
};
