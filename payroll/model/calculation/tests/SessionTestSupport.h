// A session with given activities for a test's scope.
#pragma once

#include "Handles.h"
#include "KvSession.h"
#include "tests/PayrollTestDatabase.h"

#include <memory>
#include <vector>

namespace calculationtest {

// Holds a session with the activities for the test's scope. Its program
// security reads a payroll database: the scope makes one unless the test
// has its own (OwnDatabase false).
class TSessionScope {
public:
    explicit TSessionScope(std::vector<int32_t> Activities, bool OwnDatabase = true)
    {
        if (OwnDatabase)
            FDatabase = std::make_unique<TPayrollTestDatabase>();
        FSession.Reset(rtl::New<TKVSession>());
        FSecurity.Reset(rtl::New<TDMProgramSecurity>());
        FSession->SetProgramSecurity(FSecurity.Get());
        FSession->Activities() = std::move(Activities);
        SessionHolder()->SetSession(FSession.Get());
    }
    ~TSessionScope() { SessionHolder()->SetSession(nullptr); }
    TSessionScope(const TSessionScope&) = delete;
    TSessionScope& operator=(const TSessionScope&) = delete;

private:
    std::unique_ptr<TPayrollTestDatabase> FDatabase;
    rtl::Owned<TKVSession> FSession;
    rtl::Owned<TDMProgramSecurity> FSecurity;
};

}  // namespace calculationtest
