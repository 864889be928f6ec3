/*
 * Does the wizard's page-independent work. RunChecks walks Checks in order through a
 * TwobCheckProgress and stores Failed, Repaired and Error on each item; CheckResultsHtml and
 * AnyCheckFailed then read that state for the result page. CheckBoxPlaces lays out the checks page
 * from Selected, CanRepair and Repair, and CheckResultsRtf with WriteCheckResults writes the
 * selected checks' texts as an RTF file. The run must come before the results are read, since
 * those show only what the run left in the items.
 */
#include "un_wobCheckWizard.h"

#include "ClassBuilder.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "un_wobHtml.h"

RTL_IMPLEMENT_CLASS(TwobCheckWizard, TwobWizard,
    .Property("OpenResultCaption", &TwobCheckWizard::OpenResultCaption, &TwobCheckWizard::OpenResultCaption)
    .Property("RepairCaption", &TwobCheckWizard::RepairCaption, &TwobCheckWizard::RepairCaption)
    .Property("ReportTitle", &TwobCheckWizard::ReportTitle, &TwobCheckWizard::ReportTitle))

TwobCheckWizard::TwobCheckWizard(rtl::TComponent* AOwner) : TwobWizard(AOwner), FInfo(std::make_unique<TwobHtml>()) {}

TwobCheckWizard::~TwobCheckWizard() = default;

// ---------------------------------------------------------------- the run

namespace {

// Runs Step; an exception becomes Error's text and the answer false.
bool RunCheckStep(const std::function<bool()>& Step, std::string& Error)
{
    // An empty function counts as a failed check or a repair not done, with no error text.
    if (!Step)
        return false;
    try {
        return Step();
    } catch (const std::exception& E) {
        // An exception with an empty message still leaves a non-empty Error, so the result page
        // shows its error line.
        Error = *E.what() ? E.what() : "Exception";
    } catch (...) {
        Error = "Unknown exception";
    }
    return false;
}

void RunAll(TwobCheckWizard& Wizard, TwobCheckProgress& Progress)
{
    for (TwobCheckItem& check : Wizard.Checks) {
        Progress.SetCaption("Progressie - Controle: " + check.Name);
        Progress.ProcessMessages();
        // An unselected check keeps the Failed, Repaired and Error of any earlier run.
        if (check.Selected) {
            check.Error.clear();
            check.Repaired = false;
            check.Failed = !RunCheckStep(check.OnCheck, check.Error);
        }
        Progress.SetCaption("Progressie - Reparatie: " + check.Name);
        Progress.ProcessMessages();
        // A repair that raises replaces the check's Error with its own message. One that just
        // answers false keeps the check's error.
        if (check.Failed && check.Repair)
            check.Repaired = RunCheckStep(check.OnRepair, check.Error);
        Progress.ProcessMessages();
    }
}

}  // namespace

void RunChecks(TwobCheckWizard& Wizard, TwobCheckProgress& Progress)
{
    if (Wizard.RunState != 1)
        return;
    try {
        RunAll(Wizard, Progress);
    } catch (...) {
        Progress.CloseProgress();
        throw;
    }
    Progress.CloseProgress();
}

// ---------------------------------------------------------------- the result page

std::string HtmlResultLine(const std::string& Text, bool Bold, const std::string& Colour)
{
    // Colour and Text go in as they are; callers escape error texts with HtmlEscaped before
    // passing them.
    std::string line = "<FONT COLOR=\"" + Colour + "\">" + Text + "</FONT>";
    if (Bold)
        line = "<B>" + line + "</B>";
    return line + "<BR>";
}

namespace {

// Text shown as it is in the HTML panel.
std::string HtmlEscaped(const std::string& Text)
{
    std::string out;
    for (char c : Text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ResultLine(const std::string& Format, const std::string& Name, const TwobCheckColour& Colour)
{
    return HtmlResultLine(rtl::Format(Format, {Name}), Colour.Bold, Colour.Colour);
}

}  // namespace

std::string CheckResultsHtml(const TwobCheckWizard& Wizard)
{
    std::string html;
    for (const TwobCheckItem& check : Wizard.Checks) {
        if (!check.Selected)
            continue;
        // A passed check gets one line. A failed one adds an error line under <IND x="40"> when
        // Error is set and, when repair was asked, a repaired or not-repaired line under the same
        // tag.
        if (!check.Failed) {
            html += ResultLine(Wizard.PassedFormat, check.Name, Wizard.PassedColour);
        } else {
            html += ResultLine(Wizard.FailedFormat, check.Name, Wizard.FailedColour);
            if (!check.Error.empty())
                html += "<IND x=\"40\">" + HtmlResultLine(HtmlEscaped(check.Error), false, Wizard.FailedColour.Colour);
            if (check.Repair) {
                html += "<IND x=\"40\">";
                html += check.Repaired
                            ? HtmlResultLine("Fouten zijn gerepareerd", Wizard.RepairedColour.Bold,
                                             Wizard.RepairedColour.Colour)
                            : ResultLine(Wizard.FailedNotRepairedFormat, check.Name, Wizard.NotRepairedColour);
            }
        }
        // An empty line closes each check's block.
        html += "<BR>";
    }
    return html;
}

bool AnyCheckFailed(const TwobCheckWizard& Wizard)
{
    for (const TwobCheckItem& check : Wizard.Checks)
        if (check.Selected && check.Failed)
            return true;
    return false;
}

// ---------------------------------------------------------------- the result file

namespace {

int32_t HexPair(const std::string& Colour, size_t At)
{
    // A colour text too short for the pair gives 0, as does any character that is not a hex digit.
    // For example, asking for the blue pair at 5 in "#12" gives 0.
    if (Colour.size() < At + 2)
        return 0;
    int32_t value = 0;
    for (size_t i = At; i < At + 2; ++i) {
        const char c = Colour[i];
        int32_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        // Example: "1A" gives 1 * 16 + 10 = 26.
        value = value * 16 + digit;
    }
    return value;
}

void AppendLines(std::vector<std::string>& Out, const std::vector<std::string>& Lines)
{
    for (const std::string& line : Lines)
        Out.push_back(RtfText(line));
}

}  // namespace

std::string HtmlColorToRtf(const std::string& Colour)
{
    // "#RRGGBB": the pairs start after the "#".
    return "\\red" + rtl::IntToStr(HexPair(Colour, 1)) + "\\green" + rtl::IntToStr(HexPair(Colour, 3)) + "\\blue" +
           rtl::IntToStr(HexPair(Colour, 5));
}

std::string RtfText(const std::string& Text)
{
    // Texts of the original program's files come as Windows-1252.
    const std::u16string wide = rtl::Utf8ToUtf16(rtl::BytesToUtf8(Text));
    std::string out;
    for (char16_t c : wide) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // RTF's \u takes a signed 16-bit number; "?" stands in for readers
            // without Unicode.
            out += "\\u" + rtl::IntToStr(static_cast<int16_t>(c)) + "?";
        }
    }
    return out;
}

std::vector<std::string> CheckItemRtf(const TwobCheckWizard& Wizard, const TwobCheckItem& Check)
{
    std::vector<std::string> lines;
    lines.push_back("{\\b " + RtfText(Wizard.ReportTitle) + " " + RtfText(Check.Name) + "}");
    lines.push_back("{\\par \\par}");
    AppendLines(lines, Check.Description);
    lines.push_back("{\\par}");
    AppendLines(lines, Check.Lines1);
    lines.push_back("{\\par}");
    AppendLines(lines, Check.Lines2);
    lines.push_back("{\\par}");
    return lines;
}

std::string CheckResultsRtf(const TwobCheckWizard& Wizard)
{
    std::vector<std::string> lines = {"{\\rtf\\ansi", "{\\colortbl;"};
    // The table's first entry is empty, from "{\colortbl;", so RtfColour3, RtfColour2 and
    // RtfColour1 become colour numbers 1, 2 and 3.
    for (const std::string* colour : {&Wizard.RtfColour3, &Wizard.RtfColour2, &Wizard.RtfColour1})
        lines.push_back(HtmlColorToRtf(*colour) + ";");
    lines.push_back("}");
    for (const TwobCheckItem& check : Wizard.Checks)
        if (check.Selected)
            for (std::string& line : CheckItemRtf(Wizard, check))
                lines.push_back(std::move(line));
    lines.push_back("}");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string WriteCheckResults(const TwobCheckWizard& Wizard, const std::string& Folder)
{
    const std::string fileName = Folder + "/ControleResults.rtf";
    rtl::WriteFileAtomically(fileName, CheckResultsRtf(Wizard));
    return fileName;
}

// ---------------------------------------------------------------- the checks page

std::vector<TwobCheckBoxPlace> CheckBoxPlaces(const TwobCheckWizard& Wizard,
                                              const std::function<int32_t(const std::string&)>& TextWidth)
{
    std::vector<TwobCheckBoxPlace> places;
    int32_t repairs = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(Wizard.Checks.size()); ++i) {
        const TwobCheckItem& check = Wizard.Checks[static_cast<size_t>(i)];
        TwobCheckBoxPlace box;
        box.Caption = check.Name;
        box.Checked = check.Selected;
        box.Left = 10;
        // Each repair box placed earlier pushes later rows down 30 more. For example, with check 0
        // repairable, check 0 sits at 10, its repair at 30, and check 1 at (1 + 1) * 30 + 10 = 70.
        box.Top = (i + repairs) * 30 + 10;
        box.Width = TextWidth(check.Name) + 20;
        box.Tag = i;
        places.push_back(box);
        if (!check.CanRepair)
            continue;
        TwobCheckBoxPlace repair;
        repair.Caption = Wizard.RepairCaption;
        repair.Checked = check.Repair;
        // A repair box starts disabled under an unselected check; the checks page toggles it when
        // the check's box is clicked.
        repair.Enabled = check.Selected;
        repair.Left = 30;
        repair.Top = (i + repairs) * 30 + 30;
        repair.Width = TextWidth(Wizard.RepairCaption) + 20;
        // The 2000 offset keeps repair tags apart from check tags, which run from 0 upward; the
        // checks page finds a check's repair box by adding it.
        repair.Tag = i + 2000;
        places.push_back(repair);
        ++repairs;
    }
    return places;
}
