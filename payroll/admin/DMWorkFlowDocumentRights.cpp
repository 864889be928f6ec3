/*
 * Builds the workflow document-rights module: the activity and department tables, the
 * department-kind query and a data source for each, all closed until OpenAll. The module names
 * itself so that forms can find it by that name. Both tables share one insert query, which
 * BindNewKey uses for their keys ACT_ID and DP_ID.
 */
#include "DMWorkFlowDocumentRights.h"

#include "AdminDataSets.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "UniKv.h"

RTL_IMPLEMENT_CLASS(TDMWorkFlowDocumentRights, TDataModule)

TDMWorkFlowDocumentRights::TDMWorkFlowDocumentRights(rtl::TComponent* AOwner)
    : TDataModule(AOwner),
      FActivities(NewAdminTable(this, "TblActivities", "TBL_ACTIVITIES")),
      FDepartments(NewAdminTable(this, "TblDepartments", "TBL_DEPARTMENTS")),
      FDepartmentKinds(NewAdminQuery(this, "QryDepartmentKinds",
                                     {"select DS_VALUE, DS_DESCRIPTION from TBL_DESCRIPTIONS",
                                      "where DS_GROUP = 'AFDSOORT'", "order by DS_VALUE"})),
      FQryInsert(NewAdminQuery(this, "Qry_Insert", {}))
{
    SetName("DMWorkFlowDocumentRights");
    NewAdminSource(this, "DsActivities", FActivities);
    NewAdminSource(this, "DsDepartments", FDepartments);
    NewAdminSource(this, "DsDepartmentKinds", FDepartmentKinds);
    // One insert query serves both tables; each binding names its own key column.
    BindNewKey(FActivities, FQryInsert, "ACT_ID");
    BindNewKey(FDepartments, FQryInsert, "DP_ID");
}

void TDMWorkFlowDocumentRights::OpenAll()
{
    FActivities->Open();
    FDepartments->Open();
    FDepartmentKinds->Open();
}
