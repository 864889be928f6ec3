// What the payroll model, the forms and the library entry rely on of the
// payroll services, reached the way those callers reach it: by the names they
// use, from a program that links every payroll part. A service that is renamed,
// dropped or left unregistered at start-up fails here.
#include "AlgCol.h"
#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "DMKVReport.h"
#include "Fields.h"
#include "Handles.h"
#include "KvConfig.h"
#include "KvMemTable.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "KvStatusWindow.h"
#include "LispKeyword.h"
#include "LispSelection.h"
#include "StringList.h"
#include "UniKv.h"
#include "frxBDEComponents.h"
#include "kelUserMessaging.h"
#include "kelExpression.h"
#include "kelExpressionParseTree.h"
#include "kelExpressionResultSet.h"
#include "kelExpressionResultSetCalculators.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <type_traits>

namespace {

// Classes the callers make or derive from. (The functions they call are
// reached by the tests of their parts; naming them here would prove nothing.)
static_assert(std::is_base_of_v<db::TFbQuery, TUniKvQuery>);
static_assert(std::is_base_of_v<db::TFbTable, TUniKvTable>);
static_assert(std::is_base_of_v<TDMKorVane, TDmInstellingen>);
static_assert(std::is_base_of_v<TkelExpressionResultSet, TkelHorizontalExpressionResultSet>);
static_assert(std::is_class_v<TKvkbmMemTable> && std::is_class_v<TSelectionForm> && std::is_class_v<TKvFlowElement>);
static_assert(std::is_class_v<TPeriode> && std::is_class_v<TPeriodes>);

TEST(PayrollServices, StartUpLeavesWhatTheCallersNeed)
{
    EXPECT_TRUE(rtl::SameText(DefaultDatabaseName, "KorVane"));
    // Modules 2 and 3 have a log (disabled): logging there never raises.
    for (TModuleId module : {miWage, miWageCalculation}) {
        ASSERT_NE(Logger()->GetLog(module), nullptr);
        Logger()->Log(module, "reach", 2, "quiet");
    }
    ASSERT_NE(SessionHolder(), nullptr);
    EXPECT_EQ(CurrentSession(), nullptr);  // no login: no session
    EXPECT_EQ(TranslateText("Gewoon"), "Gewoon");
    for (const char* name : {"TfrxBDEDatabase", "TfrxBDETable", "TfrxBDEQuery"})
        EXPECT_NE(report::FindReportComponent(name), nullptr) << name;
    EXPECT_EQ(BDEComponents(), nullptr);
    EXPECT_NE(rtl::GetClass("TUniKvQuery"), nullptr);
    EXPECT_EQ(ProgramVersionTexts().Release, "");  // declared, never filled
    EXPECT_EQ(AlgRound(2.345, 2), 2.35);
    EXPECT_EQ(RoundValue(-2.345, 2), -2.35);
}

// The cores reach their windows through seams that the forms fill: in the
// library, under a QApplication, a Lisp error opens the status window and the
// messages for the user have the message forms.
TEST(PayrollServices, TheFormsGiveTheCoresTheirWindows)
{
    ASSERT_NE(UserMessaging(), nullptr);
    EXPECT_NE(UserMessaging()->Dialogs(), nullptr);
    FreeStatusWindow();
    LispError("Deling door nul");
    TFrmMessageWindow* window = StatusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->StatusLog->toPlainText().toStdString(), "\nDeling door nul");
    LispLogStatus("klaar");
    EXPECT_EQ(StatusWindow(), window);
    EXPECT_EQ(window->StatusLog->toPlainText().toStdString(), "\nDeling door nul\nklaar");
    FreeStatusWindow();
}

TEST(PayrollServices, DataServicesOnThePayrollDatabase)
{
    TPayrollTestDatabase db;
    db.RunSql("insert into TBL_ACTIVITIES (ACT_ID, ACT_NAME) values (4, 'één');");
    EXPECT_TRUE(AlgTableExists("tbl_activities"));
    EXPECT_EQ(AlgNewId(DefaultDatabaseName, "TBL_ACTIVITIES", "ACT_ID"), 5);
    EXPECT_TRUE(AlgKeyValueUnused(DefaultDatabaseName, "TBL_ACTIVITIES", "ACT_ID", "7"));
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("select ACT_NAME from TBL_ACTIVITIES");
    query->Open();
    EXPECT_EQ(query->FieldByName("ACT_NAME")->AsString(), "één");
    query->Close();

    // The base data module's lookups, the settings store, and the expression
    // language on a tree.
    db.RunSql("insert into TBL_WERKGEVER_NAW (WG_ID, WG_KODE_LAND) values (1, 'NL');");
    rtl::Owned<TDMKorVane> module(rtl::New<TDMKorVane>());
    EXPECT_EQ(module->GetEmployerCountryCode(), "NL");
    EXPECT_TRUE(IsEmployerCountry("NL"));
    rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
    settings->SetSetting("Bereik", "ja", 3, 0);
    EXPECT_EQ(settings->GetSetting("Bereik", "nee", 3, 0), "ja");
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("Loon"));
    ASSERT_TRUE(tree->AddExpression("Bruto", "1200 * 2"));
    ASSERT_TRUE(tree->AddExpression("Netto", "Loon.Bruto - 400"));
    rtl::Owned<TkelExpressionEvaluator> evaluator(rtl::New<TkelExpressionEvaluator>());
    evaluator->SetTree(tree.Get());
    EXPECT_EQ(evaluator->Evaluate(rtl::As<TkelExpression>(tree->GetByPath("Netto"))), 2000.0);
}

}  // namespace
