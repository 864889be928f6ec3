// A login whose schema correction meets another clerk's open write transaction
// on the table the correction changes: the correction is skipped for this
// login with a message, at once, without waiting for the lock; the login and
// the other corrections go on, nothing of the skipped one is applied, and the
// next login, once the other transaction has ended, applies it.
#include "VantrelFixture.h"

#include "FbConnection.h"
#include "vantrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

struct TLoggedIn {
    TDM_VersionManagement Manager;
    std::string Error;

    explicit TLoggedIn(const TVantrelFixture& Fixture)
    {
        try {
            Manager.Connect(Fixture.Database().FileName(), "Korvane", "TESTER", "");
        } catch (const std::exception& E) {
            Error = E.what();
        }
    }
};

bool HasIndex(const TVantrelFixture& Fixture, const std::string& Name)
{
    return !Fixture.Rows("select 1 from RDB$INDICES where RDB$INDEX_NAME = '" + Name + "'").empty();
}

// Another clerk's attachment to the fixture's database.
std::unique_ptr<db::TFbConnection, void (*)(db::TFbConnection*)> Clerk(const TVantrelFixture& Fixture)
{
    std::unique_ptr<db::TFbConnection, void (*)(db::TFbConnection*)> clerk(rtl::New<db::TFbConnection>(),
                                                                           [](db::TFbConnection* C) { rtl::Destroy(C); });
    clerk->SetDatabase(Fixture.Database().FileName());
    clerk->SetUsername("CLERK");
    clerk->Connect();
    return clerk;
}

// The message of a correction skipped for a lock, Correction as it calls it.
std::string Skipped(const std::string& Correction)
{
    return "Schemacorrectie \"" + Correction +
           "\" is overgeslagen: een andere gebruiker werkt op dit moment in de administratie. De correctie wordt bij "
           "de volgende aanmelding opnieuw uitgevoerd.";
}

}  // namespace

TEST(SchemaCorrectionLock, ACorrectionThatMeetsAnOpenTransactionWaitsForTheNextLogin)
{
    const struct {
        const char* Correction;  // as the message calls it
        const char* Index;
        const char* Write;  // the other clerk's uncommitted change on the correction's table
    } cases[] = {
        // The clerk changes the row that the key's removal of doubles deletes.
        {"unieke sleutel van de instellingen", "UNQ_TBL_INSTELLINGEN",
         "update TBL_INSTELLINGEN set INS_VALUE = 'b' where INS_ID = 2"},
        {"indexen van de loonberekening", "IDX_TAX_YEARS_EMPLOYEE",
         "insert into TBL_TAX_YEARS (TY_ID, TY_EMPLOYEE, TY_YEAR) values (90, 1, 2013)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Correction);
        TVantrelFixture fixture(2013, 2013, 16, 1);
        auto clerk = Clerk(fixture);
        // A database from before the corrections: the keys of settings and
        // selections and the correction's index missing, a setting doubled
        // (the settings key removes the younger row).
        clerk->StartTransaction();
        for (const std::string& index : std::set<std::string>{c.Index, "UNQ_TBL_INSTELLINGEN", "UNQ_TBL_SELECTIONS_REFERENCE"})
            clerk->ExecuteDirect("drop index " + index);
        clerk->Commit();
        clerk->StartTransaction();
        for (const char* id : {"1", "2"})
            clerk->ExecSQL(std::string("insert into TBL_INSTELLINGEN (INS_ID, INS_DESCRIPTION, INS_VALUE, INS_MODULE) "
                                       "values (") + id + ", 'Map', 'a', 1)");
        clerk->Commit();

        clerk->StartTransaction();
        clerk->ExecSQL(c.Write);
        {
            TLoggedIn login(fixture);
            EXPECT_EQ(login.Error, "");
            EXPECT_EQ(login.Manager.GetLastUpdateError(), "");
            EXPECT_EQ(fixture.Messages, std::vector<std::string>{Skipped(c.Correction)});
            EXPECT_TRUE(fixture.Requests.empty());
            EXPECT_FALSE(HasIndex(fixture, c.Index));
            EXPECT_EQ(fixture.Rows("select count(*) from TBL_INSTELLINGEN where INS_DESCRIPTION = 'Map'"),
                      std::vector<std::string>{HasIndex(fixture, "UNQ_TBL_INSTELLINGEN") ? "1" : "2"});
            // Corrections that nothing holds up are applied in the same login.
            EXPECT_TRUE(HasIndex(fixture, "UNQ_TBL_SELECTIONS_REFERENCE"));
            EXPECT_EQ(HasIndex(fixture, "UNQ_TBL_INSTELLINGEN"), c.Index != std::string("UNQ_TBL_INSTELLINGEN"));
            EXPECT_TRUE(fixture.Steps.empty());
        }
        clerk->Commit();

        fixture.Messages.clear();
        TLoggedIn again(fixture);
        EXPECT_EQ(again.Error, "");
        EXPECT_TRUE(fixture.Messages.empty()) << fixture.Messages.front();
        EXPECT_TRUE(HasIndex(fixture, c.Index));
        EXPECT_EQ(fixture.Rows("select INS_ID from TBL_INSTELLINGEN where INS_DESCRIPTION = 'Map'"),
                  std::vector<std::string>{"1"});
        EXPECT_TRUE(fixture.Requests.empty());
    }
}
