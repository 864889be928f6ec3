// Message dialogs answered from a script, for tests.
//
// A test says which dialogs it expects, in order, by message code, whether each
// is modal, and how each modal one is answered. Every dialog is recorded. A
// dialog that was not expected (none left, another code, modal where modeless
// was expected or the other way round) is recorded as a failure and raises
// EUnexpectedMessage, so that no test waits on a window or passes over a
// message it did not foresee. A test checks Done() (every expected dialog came
// and nothing else) and prints Report() when it does not hold.
#pragma once

#include "Exceptions.h"
#include "kelMessageDialogs.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

RTL_DECLARE_EXCEPTION(EUnexpectedMessage, rtl::Exception)

class TkelScriptedMessageDialogs : public IkelMessageDialogs {
public:
    TkelScriptedMessageDialogs() = default;
    TkelScriptedMessageDialogs(const TkelScriptedMessageDialogs&) = delete;
    TkelScriptedMessageDialogs& operator=(const TkelScriptedMessageDialogs&) = delete;

    // Expects next a modal dialog of Code, closed as Answer says.
    void Expect(int32_t Code, TkelMessageDialogAnswer Answer);
    // Expects next a modal dialog of Code, answered Button, the "never show
    // again" box left ticked or not.
    void Expect(int32_t Code, TkelButton Button = mbtnCloseDlg, bool NeverShowAgain = false);
    // Expects next a modeless dialog of Code.
    void ExpectModeless(int32_t Code);

    TkelMessageDialogAnswer ShowModal(const TkelMessageDialogRequest& Request) override;
    void ShowModeless(const TkelMessageDialogRequest& Request) override;

    // Every dialog asked for, in order, expected or not.
    const std::vector<TkelMessageDialogRequest>& Requests() const { return FRequests; }
    const std::vector<std::string>& Failures() const { return FFailures; }
    // Expected dialogs that have not come yet.
    std::size_t Pending() const { return FScript.size(); }
    bool Done() const { return FFailures.empty() && FScript.empty(); }
    // Forgets the script, the requests and the failures.
    void Clear();
    // The failures and the dialogs still expected, one a line.
    std::string Report() const;

private:
    struct TStep {
        int32_t Code;
        bool Modal;
        TkelMessageDialogAnswer Answer;
    };
    // Takes the next step for Request; records a failure and raises when the
    // request is not the one expected.
    TStep Take(const TkelMessageDialogRequest& Request, bool Modal);

    std::deque<TStep> FScript;
    std::vector<TkelMessageDialogRequest> FRequests;
    std::vector<std::string> FFailures;
};
