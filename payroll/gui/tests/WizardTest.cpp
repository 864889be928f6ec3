// The wizard's step tree and the check wizard's run, results and result file.
#include "un_wobCheckWizard.h"
#include "un_wobWizard.h"

#include "Handles.h"
#include "MessageSeam.h"
#include "tests/GuiTestSupport.h"
#include "un_kelPreferences.h"
#include "un_wobHtml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {


// Adds a step to the given list and sets its ID before its name.
TwobWizardItem* AddStep(TwobWizardItems* Items, const std::string& Id, const std::string& Name)
{
    TwobWizardItem* item = Items->Add();
    item->SetID(Id);
    item->SetName(Name);
    return item;
}

}  // namespace

TEST(WizardSteps, NewIdsFollowTheHighestInTheTree)
{
    rtl::Owned<TwobWizard> wizard(rtl::New<TwobWizard>());
    TwobWizardItem* first = AddStep(wizard->Items(), "3", "Start");
    AddStep(first->Children(), "12", "Deep");
    AddStep(wizard->Items(), "x7", "Not a number");
    // The highest numeric ID anywhere in the tree, including nested steps, is 12, and "x7" is
    // skipped because it is not a number, so the next ID is 13.
    EXPECT_EQ(wizard->NextItemId(), 13);

    // Only a wizard that is being designed numbers its new steps.
    EXPECT_EQ(wizard->Items()->Add()->ID(), "");
    wizard->SetDesigning(true);
    // While designing, a new step is numbered wherever it sits in the tree: 13 three levels down,
    // then 14 at the top.
    EXPECT_EQ(first->Children()->Items(0)->Children()->Add()->ID(), "13");
    EXPECT_EQ(wizard->Items()->Add()->ID(), "14");
    EXPECT_EQ(first->Children()->Items(0)->Children()->Items(0)->OwningWizard(), wizard.Get());
}

TEST(WizardSteps, FormAndWizardExcludeEachOther)
{
    TMessageRecorder messages;
    rtl::Owned<TwobWizard> wizard(rtl::New<TwobWizard>());
    rtl::Owned<TwobWizard> nested(rtl::New<TwobWizard>());
    TwobWizardItem* page = AddStep(wizard->Items(), "1", "Page");
    TwobWizardItem* sub = AddStep(wizard->Items(), "2", "Sub");

    page->SetForm("TfrmCheckWizardInfo");
    page->SetWizard(nested.Get());
    // Page has a form, so its Wizard is refused with a message and stays null.
    EXPECT_EQ(page->Wizard(), nullptr);
    sub->SetWizard(nested.Get());
    sub->SetForm("TfrmCheckWizardInfo");
    // Sub has a wizard, so its form is refused in the same way; these two refusals are the two
    // messages below.
    EXPECT_EQ(sub->Form(), "");
    // An empty form name is always allowed.
    sub->SetShowForm("");
    EXPECT_EQ(messages.Messages,
              (std::vector<std::string>{"The Wizard property can not be set when the Form property is set.\r\n\r\n"
                                        "The Wizard property will be unchanged.",
                                        "The Form property can not be set when the Wizard property is set.\r\n\r\n"
                                        "The Form property will be unchanged."}));

    // A nested wizard that goes is forgotten, and so are preferences.
    nested.Reset();
    // Destroying the nested wizard clears the step's Wizard, and destroying the preferences clears
    // the wizard's Preferences, so neither pointer is left dangling.
    EXPECT_EQ(sub->Wizard(), nullptr);
    rtl::Owned<TkelPreferences> preferences(rtl::New<TkelPreferences>());
    wizard->SetPreferences(preferences.Get());
    EXPECT_EQ(wizard->Preferences(), preferences.Get());
    preferences.Reset();
    EXPECT_EQ(wizard->Preferences(), nullptr);
}

TEST(WizardSteps, AssignCopiesTheStepAndItsChildren)
{
    rtl::Owned<TwobWizard> wizard(rtl::New<TwobWizard>());
    std::vector<std::string> changed;
    wizard->OnItemChanged = [&](TwobWizardItem* item) { changed.push_back(item->Name()); };
    TwobWizardItem* source = AddStep(wizard->Items(), "1", "Source");
    source->SetForm("TfrmCheckWizardChecks");
    source->DefaultAllowNext = false;
    int shown = 0;
    source->OnShow = [&](TwobWizard*, TwobWizardItem*) { ++shown; };
    TwobHtml help;
    help.SetHtml("<B>Hulp</B>");
    source->SetHelpDescription(help);
    TwobHtml run;
    run.SetHtml("Bezig");
    source->SetWizardRunText(run);
    AddStep(AddStep(source->Children(), "2", "Child")->Children(), "3", "Grandchild");
    // The four Source entries line up with SetName, SetForm, SetHelpDescription and
    // SetWizardRunText; writing plain fields such as DefaultAllowNext or OnShow reports nothing.
    EXPECT_EQ(changed, (std::vector<std::string>{"Source", "Source", "Source", "Source", "Child", "Grandchild"}));

    rtl::Owned<TwobWizard> other(rtl::New<TwobWizard>());
    TwobWizardItem* target = AddStep(other->Items(), "9", "Target");
    AddStep(target->Children(), "10", "Kept");
    // Assign copies the name, form, DefaultAllowNext, help text and OnShow of the source; the
    // target keeps its own ID and its existing children, and copies of the source's children are
    // added after them.
    target->Assign(*source);
    EXPECT_EQ(target->Name(), "Source");
    EXPECT_EQ(target->ID(), "9");
    EXPECT_EQ(target->Form(), "TfrmCheckWizardChecks");
    EXPECT_FALSE(target->DefaultAllowNext);
    EXPECT_EQ(target->HelpDescription().Html(), "<B>Hulp</B>");
    EXPECT_TRUE(target->HelpDescription().Show);
    // The run text is not part of a copy.
    EXPECT_EQ(target->WizardRunText().Html(), "");
    target->OnShow(other.Get(), target);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(target->Children()->Count(), 2);
    EXPECT_EQ(target->Children()->Items(0)->Name(), "Kept");
    EXPECT_EQ(target->Children()->Items(1)->Name(), "Child");
    EXPECT_EQ(target->Children()->Items(1)->Children()->Items(0)->Name(), "Grandchild");

    // A step given its own ancestor copies the tree as it was.
    TwobWizardItem* grandchild = source->Children()->Items(0)->Children()->Items(0);
    // Copying the tree into one of its own descendants copies it as it was before the copy, so the
    // grandchild gets one Child, which has one Grandchild.
    grandchild->Assign(*source);
    EXPECT_EQ(grandchild->Children()->Count(), 1);
    EXPECT_EQ(grandchild->Children()->Items(0)->Children()->Items(0)->Name(), "Grandchild");
}

namespace {

// Records what the wizard tells its window, so the order of Next, Finish and close calls can be
// compared.
class FakeMainWindow : public TwobWizardMainWindow {
public:
    explicit FakeMainWindow(std::vector<std::string>& Log) : FLog(Log) {}
    void SetNextEnabled(bool Value) override { FLog.push_back(Value ? "next on" : "next off"); }
    void SetFinishEnabled(bool Value) override { FLog.push_back(Value ? "finish on" : "finish off"); }
    void CloseWindow() override { FLog.push_back("closed"); }

private:
    std::vector<std::string>& FLog;
};

}  // namespace

TEST(WizardSteps, AllowNextReachesNextOrFinish)
{
    std::vector<std::string> log;
    rtl::Owned<TwobWizard> wizard(rtl::New<TwobWizard>());
    TwobWizardItem* parent = AddStep(wizard->Items(), "1", "Parent");
    TwobWizardItem* leaf = AddStep(parent->Children(), "2", "Leaf");
    wizard->SetAllowNext(true);  // no window yet: nothing
    wizard->SetMainWindow(std::make_unique<FakeMainWindow>(log));
    wizard->SetAllowNext(true);  // no current step: nothing
    wizard->SetCurrentItem(parent);
    // Parent has a step after it, so the value goes to Next and is logged as "next off".
    wizard->SetAllowNext(false);
    wizard->SetCurrentItem(leaf);
    // Leaf is the last step in the tree, so the value goes to Finish instead.
    wizard->SetAllowNext(true);
    // Destroying the wizard closes its window, which logs "closed".
    wizard.Reset();
    EXPECT_EQ(log, (std::vector<std::string>{"next off", "finish on", "closed"}));
}

TEST(WizardSteps, TheFirstNameBecomesTheTitle)
{
    rtl::Owned<TwobWizard> wizard(rtl::New<TwobWizard>());
    wizard->SetName("ControleWizard");
    wizard->SetName("Renamed");
    // Only the first name becomes the title; a later rename leaves it unchanged.
    EXPECT_EQ(wizard->Title, "ControleWizard");
    wizard->SetLeftPictureResourceString("LEFT");
    // UseResource follows whether the resource string is empty or not.
    EXPECT_TRUE(wizard->LeftPictureUseResource());
    wizard->SetLeftPictureResourceString("");
    EXPECT_FALSE(wizard->LeftPictureUseResource());
}

// ---------------------------------------------------------------- the check wizard

namespace {

// Keeps every caption, counts the calls to ProcessMessages and notes whether the progress was
// closed.
class RecordingProgress : public TwobCheckProgress {
public:
    void SetCaption(const std::string& Caption) override { Captions.push_back(Caption); }
    void ProcessMessages() override { ++Processed; }
    void CloseProgress() override { Closed = true; }
    std::vector<std::string> Captions;
    int Processed = 0;
    bool Closed = false;
};

// Four checks: passes; fails and is repaired; fails without repair functions;
// not selected.
void FillChecks(TwobCheckWizard& Wizard, std::vector<std::string>* Calls = nullptr)
{
    // Makes one check or repair function: when a call log is given, it records its label there,
    // and it always returns the fixed result.
    auto call = [Calls](const char* what, bool result) {
        return [Calls, what, result] {
            if (Calls)
                Calls->push_back(what);
            return result;
        };
    };
    Wizard.Checks.resize(4);
    Wizard.Checks[0].Name = "Adressen";
    Wizard.Checks[0].OnCheck = call("check Adressen", true);
    Wizard.Checks[1].Name = "Loon {periode}";
    Wizard.Checks[1].CanRepair = true;
    Wizard.Checks[1].Repair = true;
    Wizard.Checks[1].OnCheck = call("check Loon", false);
    Wizard.Checks[1].OnRepair = call("repair Loon", true);
    Wizard.Checks[1].Description = {"Perioden zonder loon\\strook."};
    Wizard.Checks[1].Lines1 = {"Werknemer 12"};
    Wizard.Checks[1].Lines2 = {"Hersteld"};
    Wizard.Checks[2].Name = "Verzuim";
    Wizard.Checks[2].Repair = true;
    Wizard.Checks[3].Name = "Overgeslagen";
    Wizard.Checks[3].Selected = false;
    Wizard.Checks[3].OnCheck = call("check Overgeslagen", false);
}

}  // namespace

TEST(CheckWizard, RunChecksFollowsSelectionAndRepairs)
{
    rtl::Owned<TwobCheckWizard> wizard(rtl::New<TwobCheckWizard>());
    std::vector<std::string> calls;
    FillChecks(*wizard, &calls);
    RecordingProgress progress;
    RunChecks(*wizard, progress);

    // The unselected Overgeslagen is never called, and Verzuim has no functions to call, so only
    // three calls happen.
    EXPECT_EQ(calls, (std::vector<std::string>{"check Adressen", "check Loon", "repair Loon"}));
    const auto& c = wizard->Checks;
    EXPECT_FALSE(c[0].Failed);
    EXPECT_TRUE(c[1].Failed);
    EXPECT_TRUE(c[1].Repaired);
    // Without OnCheck a check fails; without OnRepair nothing is repaired.
    EXPECT_TRUE(c[2].Failed);
    EXPECT_FALSE(c[2].Repaired);
    EXPECT_FALSE(c[3].Failed);
    ASSERT_EQ(progress.Captions.size(), 8u);
    EXPECT_EQ(progress.Captions[0], "Progressie - Controle: Adressen");
    // A caption for the repair phase is shown even for Adressen, which passed.
    EXPECT_EQ(progress.Captions[1], "Progressie - Reparatie: Adressen");
    EXPECT_EQ(progress.Processed, 12);
    EXPECT_TRUE(progress.Closed);
    EXPECT_TRUE(AnyCheckFailed(*wizard));

    // Another run state runs nothing.
    RecordingProgress idle;
    // With another run state RunChecks calls nothing and does not close the progress.
    wizard->RunState = 2;
    calls.clear();
    RunChecks(*wizard, idle);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(idle.Closed);
}

TEST(CheckWizard, ResultHtmlHasABlockPerSelectedCheck)
{
    rtl::Owned<TwobCheckWizard> wizard(rtl::New<TwobCheckWizard>());
    FillChecks(*wizard);
    RecordingProgress progress;
    RunChecks(*wizard, progress);
    // A passed check gives one green line. A failure gives a bold red line, followed by an
    // indented blue repaired line or a bold dark red not-repaired line. The unselected check has
    // no block, and the braces in the name stay as they are.
    EXPECT_EQ(CheckResultsHtml(*wizard),
              "<FONT COLOR=\"#008000\">Adressen: geen fouten gevonden.</FONT><BR><BR>"
              "<B><FONT COLOR=\"#FF0000\">Loon {periode}: er zijn fouten gevonden.</FONT></B><BR>"
              "<IND x=\"40\"><FONT COLOR=\"#0000FF\">Fouten zijn gerepareerd</FONT><BR><BR>"
              "<B><FONT COLOR=\"#FF0000\">Verzuim: er zijn fouten gevonden.</FONT></B><BR>"
              "<IND x=\"40\"><B><FONT COLOR=\"#800000\">Verzuim: fouten konden niet worden gerepareerd.</FONT></B>"
              "<BR><BR>");
}

TEST(CheckWizard, HtmlColorToRtfReadsTheHexPairs)
{
    // Each pair after '#' is read as hex: FF is 255 and 80 is 128. A missing pair counts as 0, so
    // "#12" gives red 18, and a pair that is not hex, such as GG, gives 0 while the later pairs
    // are still read.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#000000", "\\red0\\green0\\blue0"},
        {"#FF8000", "\\red255\\green128\\blue0"},
        {"#0a0B0c", "\\red10\\green11\\blue12"},
        {"#12", "\\red18\\green0\\blue0"},
        {"#GG0010", "\\red0\\green0\\blue16"},
        {"", "\\red0\\green0\\blue0"},
    };
    for (const auto& [colour, rtf] : cases)
        EXPECT_EQ(HtmlColorToRtf(colour), rtf) << colour;
}

TEST(CheckWizard, ResultFileIsTheGoldenRtf)
{
    rtl::Owned<TwobCheckWizard> wizard(rtl::New<TwobCheckWizard>());
    FillChecks(*wizard);
    wizard->Checks[0].Description = {"Adres \xc3\xa9\xc3\xa9n"};
    wizard->RtfColour1 = "#000000";
    wizard->RtfColour2 = "#FF0000";
    wizard->RtfColour3 = "#00FF00";
    // The colour table lists RtfColour3, RtfColour2 and RtfColour1 in that order. Each selected
    // check gets a bold "Controle:" heading, its description, Lines1 and Lines2, each closed by a
    // paragraph mark. Braces and backslashes are escaped, and the unselected check is left out.
    const std::string expected =
        "{\\rtf\\ansi\r\n"
        "{\\colortbl;\r\n"
        "\\red0\\green255\\blue0;\r\n"
        "\\red255\\green0\\blue0;\r\n"
        "\\red0\\green0\\blue0;\r\n"
        "}\r\n"
        "{\\b Controle: Adressen}\r\n"
        "{\\par \\par}\r\n"
        "Adres \\u233?\\u233?n\r\n"
        "{\\par}\r\n"
        "{\\par}\r\n"
        "{\\par}\r\n"
        "{\\b Controle: Loon \\{periode\\}}\r\n"
        "{\\par \\par}\r\n"
        "Perioden zonder loon\\\\strook.\r\n"
        "{\\par}\r\n"
        "Werknemer 12\r\n"
        "{\\par}\r\n"
        "Hersteld\r\n"
        "{\\par}\r\n"
        "{\\b Controle: Verzuim}\r\n"
        "{\\par \\par}\r\n"
        "{\\par}\r\n"
        "{\\par}\r\n"
        "{\\par}\r\n"
        "}\r\n";
    EXPECT_EQ(CheckResultsRtf(*wizard), expected);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wobCheckWizard-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The file is named ControleResults.rtf in the given folder and holds exactly the same text,
    // read back in binary so line ends are compared as written.
    const std::string file = WriteCheckResults(*wizard, folder.string());
    EXPECT_EQ(file, (folder / "ControleResults.rtf").string());
    std::ifstream in(file, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected);
    std::filesystem::remove_all(folder);
}

TEST(CheckWizard, RtfTextEscapesItsSpecialCharacters)
{
    // Each backslash is doubled, and each brace gets a backslash in front.
    EXPECT_EQ(RtfText("a\\b{c}d"), "a\\\\b\\{c\\}d");
    // Windows-1252 bytes of the original's files, and characters beyond 0x7FFF.
    EXPECT_EQ(RtfText("caf\xe9"), "caf\\u233?");
    EXPECT_EQ(RtfText("\xe2\x82\xac"), "\\u8364?");
    EXPECT_EQ(RtfText("\xef\xbf\xbd"), "\\u-3?");
}

TEST(CheckWizard, CheckBoxesStackWithTheirRepairBoxes)
{
    rtl::Owned<TwobCheckWizard> wizard(rtl::New<TwobCheckWizard>());
    FillChecks(*wizard);
    wizard->Checks[2].CanRepair = true;
    wizard->Checks[2].Selected = false;
    const auto places =
        CheckBoxPlaces(*wizard, [](const std::string& text) { return static_cast<int32_t>(text.size()) * 6; });
    struct Expect {
        std::string Caption;
        int32_t Left, Top, Width, Tag;
        bool Checked, Enabled;
    };
    // Check boxes sit at left 10 and repair boxes at left 30, 20 below their check. The next check
    // comes 30 below a check that has no repair box, and 40 below a repair box. A check's Tag is
    // its index and a repair box's Tag is 2000 plus that index. A repair box is checked when
    // Repair is set and enabled only when its check is selected.
    const std::vector<Expect> expected = {
        {"Adressen", 10, 10, 68, 0, true, true},
        {"Loon {periode}", 10, 40, 104, 1, true, true},
        {"Repareren", 30, 60, 74, 2001, true, true},
        {"Verzuim", 10, 100, 62, 2, false, true},
        {"Repareren", 30, 120, 74, 2002, true, false},
        {"Overgeslagen", 10, 160, 92, 3, false, true},
    };
    ASSERT_EQ(places.size(), expected.size());
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].Caption, expected[i].Caption) << i;
        EXPECT_EQ(places[i].Left, expected[i].Left) << i;
        EXPECT_EQ(places[i].Top, expected[i].Top) << i;
        EXPECT_EQ(places[i].Width, expected[i].Width) << i;
        EXPECT_EQ(places[i].Tag, expected[i].Tag) << i;
        EXPECT_EQ(places[i].Checked, expected[i].Checked) << i;
        EXPECT_EQ(places[i].Enabled, expected[i].Enabled) << i;
    }
}
