/*
 * Answers dialog requests from a queue of expected steps. Each request is recorded and matched
 * against the front step by code and modality. A match pops the step and returns its answer; a
 * mismatch records a failure and throws. Report() lists the failures first, then the steps still
 * queued.
 */
#include "kelScriptedMessageDialogs.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(EUnexpectedMessage, rtl::Exception)

namespace {

std::string Describe(int32_t Code, bool Modal)
{
    return std::string(Modal ? "modal" : "modeless") + " dialog of message " + std::to_string(Code);
}

}  // namespace

void TkelScriptedMessageDialogs::Expect(int32_t Code, TkelMessageDialogAnswer Answer)
{
    FScript.push_back({Code, true, Answer});
}

void TkelScriptedMessageDialogs::Expect(int32_t Code, TkelButton Button, bool NeverShowAgain)
{
    TkelMessageDialogAnswer answer;
    answer.Button = Button;
    answer.NeverShowAgainChecked = NeverShowAgain;
    Expect(Code, answer);
}

void TkelScriptedMessageDialogs::ExpectModeless(int32_t Code)
{
    // A modeless step carries a default answer, which ShowModeless discards.
    FScript.push_back({Code, false, {}});
}

TkelMessageDialogAnswer TkelScriptedMessageDialogs::ShowModal(const TkelMessageDialogRequest& Request)
{
    return Take(Request, true).Answer;
}

void TkelScriptedMessageDialogs::ShowModeless(const TkelMessageDialogRequest& Request)
{
    Take(Request, false);
}

TkelScriptedMessageDialogs::TStep TkelScriptedMessageDialogs::Take(const TkelMessageDialogRequest& Request,
                                                                   bool Modal)
{
    // The request is recorded before matching, so Requests() also holds the ones that threw.
    FRequests.push_back(Request);
    std::string got = Describe(Request.Code, Modal) + " (\"" + Request.Text + "\")";
    if (FScript.empty()) {
        FFailures.push_back("unexpected " + got);
        // The exception text is the recorded failure, so a test that swallows the exception still
        // sees it in Report().
        throw EUnexpectedMessage(FFailures.back());
    }
    TStep step = FScript.front();
    // A mismatch leaves the step queued, so Report() still lists it as expected.
    if (step.Code != Request.Code || step.Modal != Modal) {
        FFailures.push_back("expected " + Describe(step.Code, step.Modal) + ", got " + got);
        throw EUnexpectedMessage(FFailures.back());
    }
    FScript.pop_front();
    return step;
}

void TkelScriptedMessageDialogs::Clear()
{
    FScript.clear();
    FRequests.clear();
    FFailures.clear();
}

std::string TkelScriptedMessageDialogs::Report() const
{
    std::string report;
    for (const std::string& failure : FFailures)
        report += failure + "\n";
    for (const TStep& step : FScript)
        report += "still expected: " + Describe(step.Code, step.Modal) + "\n";
    return report;
}
