// Test support for the administration data modules: a payroll database made
// from the schema, the messages shown through the message seam, the number of
// statements run, and the outcome of a dataset operation.
#pragma once

#include "DbCommon.h"
#include "Exceptions.h"
#include "MessageSeam.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// How a dataset operation ended: done, refused (an information message, then
// the silent abort) or raised (a database error that reaches the caller).
struct TOutcome {
    enum TKind { Done, Refused, Raised } Kind = Done;
    std::string Text;
    bool operator==(const TOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TOutcome& Outcome)
{
    static const char* const kinds[] = {"Done", "Refused", "Raised"};
    return Out << kinds[Outcome.Kind] << " \"" << Outcome.Text << "\"";
}

// Counts the statements that datasets run while it lives.
class TStatementCounter {
public:
    TStatementCounter()
    {
        SetScreenCursorHandler([this](int Cursor) {
            if (Cursor == crSQLWait)
                ++Count;
        });
    }
    ~TStatementCounter() { SetScreenCursorHandler({}); }
    TStatementCounter(const TStatementCounter&) = delete;
    TStatementCounter& operator=(const TStatementCounter&) = delete;

    int Count = 0;
};

class TAdminFixture : public ::testing::Test {
protected:
    // Runs Operation; a refusal must show exactly one message (its text is
    // the outcome's), a raised error none.
    TOutcome Attempt(const std::function<void()>& Operation)
    {
        Shown.clear();
        try {
            Operation();
        } catch (const rtl::EAbort&) {
            EXPECT_EQ(Shown.size(), 1u);
            return {TOutcome::Refused, Shown.empty() ? "" : Shown.back()};
        } catch (const db::EDatabaseError& E) {
            EXPECT_TRUE(Shown.empty());
            return {TOutcome::Raised, E.Message()};
        }
        EXPECT_TRUE(Shown.empty());
        return {};
    }

    std::vector<std::string> Rows(const std::string& SQL) const { return Database.Rows(SQL); }

    TPayrollTestDatabase Database;
    std::vector<std::string> Shown;
    rtl::TMessageHandlerScope Messages{[this](rtl::TMsgDlgType, const std::string& Text) { Shown.push_back(Text); }};
};
