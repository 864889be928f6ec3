/*
 * Checks IsEmployerCountry against a test database: false without an employer row, and otherwise
 * true only for a code identical to the stored WG_KODE_LAND, so any difference in case, length or
 * accent, or an empty code, fails.
 */
#include "KvMessages.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The employer's country against codes that differ in case, length and accent.
TEST(IsEmployerCountry, ComparesTheStoredCodeExactly)
{
    TPayrollTestDatabase database;
    EXPECT_FALSE(IsEmployerCountry("NL"));  // no employer row
    database.RunSql("insert into TBL_WERKGEVER_NAW (WG_ID, WG_NAAM, WG_KODE_LAND) "
                    "values (1, 'Bakkerij Müller', 'NL')");
    struct Case {
        const char* Code;
        bool Expected;
    };
    const Case cases[] = {{"NL", true}, {"nl", false}, {"Nl", false}, {"BE", false}, {"NLD", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsEmployerCountry(c.Code), c.Expected) << c.Code;

    database.RunSql("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'Ö'");
    EXPECT_TRUE(IsEmployerCountry("Ö"));
    EXPECT_FALSE(IsEmployerCountry("ö"));
}

}  // namespace
