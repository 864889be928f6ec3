// The buildings with their addresses, districts and schedules.
#pragma once

#include "KvSession.h"

class TTydData;
class TUniKvQuery;
class TUniKvTable;

// Holds the building tables and queries that the constructor builds. The accessors only hand out
// those members.
class TDM_gebouw : public TDataModule {
    RTL_DECLARE_CLASS(TDM_gebouw)
public:
    // Makes the tables and queries (closed); the two flags start cleared.
    explicit TDM_gebouw(rtl::TComponent* AOwner = nullptr);

    // Both tables read TBL_GEBOUW_NAW. Only Tbl_Gebouw_naw carries the three calculated
    // description fields.
    TUniKvTable* Tbl_Gebouw_naw() const { return FGebouwNaw; }
    TUniKvTable* Tbl_Gebouw_memo() const { return FGebouwMemo; }
    // The three schedule datasets are TTydData, so they show OBJ_NUM, PARM1 to PARM3 and DATA.
    TTydData* Tbl_GebouwRooster() const { return FGebouwRooster; }
    TTydData* Tbl_gebouwData() const { return FGebouwData; }
    TTydData* Roosters() const { return FRoosters; }
    TUniKvQuery* Qry_PrintGebouwen() const { return FQryPrintGebouwen; }
    TUniKvQuery* Qry_Gebouw_Naw() const { return FQryGebouwNaw; }
    TUniKvQuery* Qry_Rayon() const { return FQryRayon; }
    // Detail of Qry_Rayon through Ds_Rayon: its rows follow the current district area.
    TUniKvQuery* Qry_Rayonleider() const { return FQryRayonleider; }
    TUniKvQuery* QryDistrict() const { return FQryDistrict; }
    TUniKvQuery* QryProjectGroepen() const { return FQryProjectGroepen; }

    // Kept for the building screens.
    bool Changed = false;
    // Neither flag is read or set by the module's own shown code.
    bool ScheduleChanged = false;

private:
    TUniKvTable* FGebouwNaw;
    TUniKvTable* FGebouwMemo;
    TTydData* FGebouwRooster;
    TTydData* FGebouwData;
    TTydData* FRoosters;
    TUniKvQuery* FQryPrintGebouwen;
    TUniKvQuery* FQryGebouwNaw;
    TUniKvQuery* FQryRayon;
    TUniKvQuery* FQryRayonleider;
    TUniKvQuery* FQryDistrict;
    TUniKvQuery* FQryProjectGroepen;
};
