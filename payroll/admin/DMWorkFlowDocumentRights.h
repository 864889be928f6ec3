// The document rights of the administration's workflow: its activities and its
// departments, which the activities and departments forms edit and the
// document properties form lists as the departments a document goes from and
// to. The forms find it by its name, DMWorkFlowDocumentRights.
#pragma once

#include "KvSession.h"

#include <cstdint>

class TUniKvQuery;
class TUniKvTable;
namespace db {
class TDataSource;
}

class TDMWorkFlowDocumentRights : public TDataModule {
    RTL_DECLARE_CLASS(TDMWorkFlowDocumentRights)
public:
    // Makes the tables and the department-kind query (closed) with their data
    // sources DsActivities, DsDepartments and DsDepartmentKinds.
    explicit TDMWorkFlowDocumentRights(rtl::TComponent* AOwner = nullptr);

    // TBL_ACTIVITIES (ACT_ID, ACT_NAME); a new row takes the highest id + 1.
    TUniKvTable* TblActivities() const { return FActivities; }
    // TBL_DEPARTMENTS (DP_ID, DP_NEW_DESCR, DP_TYPE, DP_LEVEL); a new row
    // takes the highest id + 1.
    TUniKvTable* TblDepartments() const { return FDepartments; }
    // The department kinds: the descriptions of group "AFDSOORT".
    TUniKvQuery* QryDepartmentKinds() const { return FDepartmentKinds; }

    // Opens the three datasets.
    void OpenAll();

private:
    TUniKvTable* FActivities;
    TUniKvTable* FDepartments;
    TUniKvQuery* FDepartmentKinds;
    TUniKvQuery* FQryInsert;
};
