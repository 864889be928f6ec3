/*
 * Reference-counts start-up and shut-down of the administration part. The first initialise brings
 * up services, then personnel, then registers each class in AdminClasses; the last matching
 * finalise undoes this in reverse order.
 */
#include "payrollAdminLibrary.h"

#include "DMAlgemeen.h"
#include "DMCao.h"
#include "DMGebouw.h"
#include "DM_Berekening.h"
#include "DMWorkFlowDocumentRights.h"
#include "UurDbf.h"
#include "dm_WageIncomeTax.h"
#include "payrollPersonnelLibrary.h"
#include "payrollServicesLibrary.h"

namespace {

int initCount = 0;

const rtl::ClassInfo* const AdminClasses[] = {
    &TDMBerekening::StaticClass(), &TDM_Algemeen::StaticClass(),     &TDM_gebouw::StaticClass(),
    &TDM_Cao::StaticClass(),       &TdmWageIncomeTax::StaticClass(), &TTydData::StaticClass(),
    &TDMWorkFlowDocumentRights::StaticClass(),
};

}  // namespace

void payrollAdminInitialize()
{
    // The post-increment lets only the call that finds zero do the work; later calls just raise
    // the count.
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    payrollPersonnelInitialize();
    for (const rtl::ClassInfo* info : AdminClasses)
        rtl::RegisterClass(*info);
}

void payrollAdminFinalize()
{
    // A finalise at zero is ignored, so the count never goes negative.
    if (initCount == 0 || --initCount > 0)
        return;
    for (const rtl::ClassInfo* info : AdminClasses)
        rtl::UnRegisterClass(*info);
    payrollPersonnelFinalize();
    payrollServicesFinalize();
}
