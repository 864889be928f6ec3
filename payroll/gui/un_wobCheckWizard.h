// The check wizard: a wizard whose pages choose consistency checks (and their
// repairs), run them, and show and write the results.
//
// The pages need only what is declared here: the checks in run order with
// their state and functions, the texts of the pages and of the results, the
// colours of the result lines and of the result file. Who fills them is the
// program's business. The page-independent work is here too, without Qt: the
// run (RunChecks, through a progress seam), the result page's HTML, the
// positions of the checks page's boxes and the RTF result file.
#pragma once

#include "un_wobWizard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TwobHtml;

// One consistency check.
struct TwobCheckItem {
    std::string Name;
    bool Selected = true;
    bool CanRepair = false;
    bool Repair = false;
    bool Failed = false;
    bool Repaired = false;
    // The message of the last run's check or repair that raised (the check
    // then counts as failed, the repair as not done); empty otherwise.
    std::string Error;
    // True when the check passed; a check without it counts as failed.
    std::function<bool()> OnCheck;
    // True when the repair worked; without it nothing is repaired.
    std::function<bool()> OnRepair;
    // Its block in the result file: the description and two further lists.
    std::vector<std::string> Description;
    std::vector<std::string> Lines1;
    std::vector<std::string> Lines2;
};

// Bold flag and colour text ("#RRGGBB") of a result line.
struct TwobCheckColour {
    bool Bold = false;
    std::string Colour = "#000000";
};

class TwobCheckWizard : public TwobWizard {
    RTL_DECLARE_CLASS(TwobCheckWizard)
public:
    explicit TwobCheckWizard(rtl::TComponent* AOwner = nullptr);
    ~TwobCheckWizard() override;

    std::vector<TwobCheckItem> Checks;
    // Shown on the info page.
    TwobHtml& Info() const { return *FInfo; }
    std::string OpenResultCaption = "Open resultaat na voltooien";
    bool OpenResult = false;
    std::string RepairCaption = "Repareren";
    // Each with one "%s" for the check's name.
    std::string PassedFormat = "%s: geen fouten gevonden.";
    std::string FailedFormat = "%s: er zijn fouten gevonden.";
    std::string FailedRepairedFormat = "%s: fouten gevonden en gerepareerd.";
    std::string FailedNotRepairedFormat = "%s: fouten konden niet worden gerepareerd.";
    TwobCheckColour PassedColour{false, "#008000"};
    TwobCheckColour FailedColour{true, "#FF0000"};
    TwobCheckColour RepairedColour{false, "#0000FF"};
    TwobCheckColour NotRepairedColour{true, "#800000"};
    // The result file's colour table holds them third, second, first.
    std::string RtfColour1 = "#000000";
    std::string RtfColour2 = "#FF0000";
    std::string RtfColour3 = "#008000";
    // Put before each check's name in the result file.
    std::string ReportTitle = "Controle:";
    // The checks run only while it is 1.
    int32_t RunState = 1;

private:
    std::unique_ptr<TwobHtml> FInfo;
};

// What the run shows while it works: the progress window.
class TwobCheckProgress {
public:
    virtual ~TwobCheckProgress() = default;
    virtual void SetCaption(const std::string& Caption) = 0;
    // Lets the program handle its pending events.
    virtual void ProcessMessages() = 0;
    virtual void CloseProgress() = 0;
};

// Runs every selected check (and the repair of a failed one when asked),
// showing its name in Progress; only when RunState is 1. A check or repair
// that raises does not end the run: its message is kept in the check's Error.
// Progress is closed at the end whatever happens.
void RunChecks(TwobCheckWizard& Wizard, TwobCheckProgress& Progress);

// "<FONT COLOR="colour">text</FONT>", in "<B>".."</B>" when bold, then "<BR>".
std::string HtmlResultLine(const std::string& Text, bool Bold, const std::string& Colour);
// The result page's text: a block per selected check.
std::string CheckResultsHtml(const TwobCheckWizard& Wizard);
// True when a selected check failed (the result is then opened by default).
bool AnyCheckFailed(const TwobCheckWizard& Wizard);

// "\redR\greenG\blueB" of a colour text "#RRGGBB"; a pair that is no
// hexadecimal number counts as 0.
std::string HtmlColorToRtf(const std::string& Colour);
// Text as RTF: "\", "{" and "}" escaped, characters beyond ASCII as \uN?.
std::string RtfText(const std::string& Text);
// The lines of one check's block in the result file.
std::vector<std::string> CheckItemRtf(const TwobCheckWizard& Wizard, const TwobCheckItem& Check);
// The whole result file.
std::string CheckResultsRtf(const TwobCheckWizard& Wizard);
// Writes the result file as Folder/"ControleResults.rtf" and answers its name.
std::string WriteCheckResults(const TwobCheckWizard& Wizard, const std::string& Folder);

// A box of the checks page: a check's box (Tag = its index) or its repair box
// (Tag = index + 2000).
struct TwobCheckBoxPlace {
    std::string Caption;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Tag = 0;
    bool Checked = false;
    bool Enabled = true;
};
// The boxes of the checks page in order; TextWidth measures a caption.
std::vector<TwobCheckBoxPlace> CheckBoxPlaces(const TwobCheckWizard& Wizard,
                                              const std::function<int32_t(const std::string&)>& TextWidth);
