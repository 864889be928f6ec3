// The administration data modules, made by class name as the screens make
// them, read through the login's connection.
#include "VantrelFixture.h"

#include "DataSet.h"
#include "FbScript.h"
#include "Handles.h"
#include "KvSession.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "dm_WageIncomeTax.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(AdminModules, MadeByNameTheyReadThroughTheLoginsConnection)
{
    // The database is at the program's own version, so the login runs no update step.
    TVantrelFixture fixture(2013, 2013, 16, 1);
    // The rows are written straight into the database before the login, so each module has one
    // known record to find.
    db::ExecuteSqlScript(fixture.Database().Connection(),
        "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (1, 'Postbank');"
        "insert into TBL_INCOME_TAXES (IT_ID, IT_TEMPLATE, IT_NAME) values (7, 1, 'WW');"
        "insert into TBL_INCOME_TAXES_TEMPLATE (ITT_ID, ITT_BPT_ID, ITT_IT_ID) values (1, 1, 7);");
    char* message = nullptr;
    VantrelLogin("payroll.fdb", &message);
    std::free(message);
    // Logs out at the end of the scope, also when an ASSERT below returns early.
    struct TLogout {
        ~TLogout() { VantrelLogout(); }
    } logout;
    // The login must have registered its connection under KORVANE, the connection the modules read
    // through.
    ASSERT_TRUE(FindKvConnection("KORVANE"));

    {
        // The module is made by class name with no owner, as a screen makes it; Owned frees it at
        // the end of the block.
        rtl::Owned<rtl::TComponent> general(
            rtl::As<rtl::TComponent>(rtl::FindClass("TDM_Algemeen").CreateWithOwner(nullptr)));
        auto* banks = rtl::As<db::TDataSet>(general->FindComponent("Tbl_KodeBank"));
        banks->Open();
        EXPECT_EQ(banks->RecordCount(), 1);
    }
    rtl::Owned<rtl::TComponent> taxes(
        rtl::As<rtl::TComponent>(rtl::FindClass("TdmWageIncomeTax").CreateWithOwner(nullptr)));
    auto* module = rtl::As<TdmWageIncomeTax>(taxes.Get());
    EXPECT_TRUE(module->LocateIncomeTax(7));
    EXPECT_EQ(module->dsIncomeTax()->DataSet()->FieldByName(kelDataSetFields::Name)->AsString(), "IncomeTax7");
}

}  // namespace
