/*
 * Checks the message form's layout without any window, against fixed text metrics, so every
 * expected position is plain arithmetic at 6 pixels a character and 13 a line. Each test builds a
 * dialog request with Request, lays it out with Layout, and compares rectangles, counts, wrapped
 * lines and captions. The numbers 459, 385, 441, 118, 88 and 41 recur as the standard form's
 * reference sizes: client width, text box width and bevel width at that client width, and client
 * height and OK button top when the text box is 41 high. Other sizes are checked as offsets from
 * these.
 */
#include "kelMessageFormLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Found by argument lookup beside TkelRect, for failure messages.
static std::ostream& operator<<(std::ostream& out, const TkelRect& r)
{
    // Prints a rectangle as "(Left,Top WidthxHeight)", so a failed EXPECT shows both rectangles in
    // readable form.
    return out << "(" << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height << ")";
}

namespace {

// Every character 6 pixels wide, lines 13 pixels high.
class TFixedMetrics : public IkelTextMetrics {
public:
    // Counts bytes, not characters, so a multi-byte UTF-8 character is counted 6 pixels per byte.
    int TextWidth(const std::string& Text) const override { return 6 * static_cast<int>(Text.size()); }
    int LineHeight() const override { return 13; }
};

// Shared by every test and by Layout, so the expected widths below are multiples of 6 and the
// heights multiples of 13.
const TFixedMetrics metrics;

// Code 42 and title "Delete" are fixed so the caption tests can expect "000042" and "Delete"; the
// tests change the other fields on the returned copy.
TkelMessageDialogRequest Request(TkelMessageType kind, std::string text, TkelMessageDlgStyle style = mdsStandard)
{
    TkelMessageDialogRequest r;
    r.MessageType = kind;
    r.Style = style;
    r.Code = 42;
    r.Title = "Delete";
    r.Text = std::move(text);
    return r;
}

// Gives the layout the English "never show again" caption and the English caption of the request's
// kind; a test that needs another kind caption builds TkelMessageFormLayout itself.
TkelMessageFormLayout Layout(const TkelMessageDialogRequest& r)
{
    return TkelMessageFormLayout(r, metrics, kelNeverShowAgainCaption, KindCaption(r.MessageType));
}

TEST(MessageFormLayout, TagsButtonsNamesAndCaptions)
{
    // Tags 0 to 10 in this order; tag 8 is Yes to all and tag 9 No to all, which the name and
    // caption checks below rely on.
    const TkelButton byTag[] = {mbtnYes, mbtnNo,  mbtnOK,       mbtnCancel,  mbtnAbort, mbtnRetry,
                                mbtnIgnore, mbtnAll, mbtnYesToAll, mbtnNoToAll, mbtnHelp};
    for (int tag = 0; tag < kelFormButtonCount; ++tag) {
        EXPECT_EQ(ButtonOfTag(tag), byTag[tag]);
        EXPECT_EQ(TagOfButton(byTag[tag]), tag);
    }
    // Buttons with no place on the form have no tag (-1), and a tag past the last one gives
    // mbtnUnknown.
    EXPECT_EQ(TagOfButton(mbtnUnknown), -1);
    EXPECT_EQ(TagOfButton(mbtnCloseDlg), -1);
    EXPECT_EQ(ButtonOfTag(11), mbtnUnknown);
    EXPECT_STREQ(ButtonName(8), "btnYesToAll");
    EXPECT_STREQ(ButtonCaption(8), "Y&es to all");
    EXPECT_STREQ(ButtonCaption(9), "N&o to all");
    EXPECT_STREQ(ButtonCaption(2), "OK");
    EXPECT_STREQ(KindCaption(mtkFatalError), "Fatal error");
}

TEST(MessageFormLayout, LinesBreakAndWrapLikeATextBox)
{
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    // Rules: no text gives no lines, CR LF, LF and CR each end a line, a final line break adds no
    // empty line, and an empty line between two breaks is kept. "aaa bbb" is 7 × 6 = 42 pixels, so
    // it fits at 42 and not at 41. A word wider than the width stays whole on a line of its own.
    const Case cases[] = {
        {"", 100, {}},
        {"one", 100, {"one"}},
        {"one\r\ntwo\nthree\rfour", 100, {"one", "two", "three", "four"}},
        {"end\n", 100, {"end"}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"aaa bbb ccc", 42, {"aaa bbb", "ccc"}},       // 7 characters fit in 42 pixels
        {"aaa bbb ccc", 41, {"aaa", "bbb", "ccc"}},
        {"averyveryverylongword x", 30, {"averyveryverylongword", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapLines(c.text, c.width, metrics), c.lines);
    }
}

TEST(MessageFormLayout, QuestionButtonsLineUpFromTheRight)
{
    TkelMessageDialogRequest r = Request(mtkQuestion, "Delete the translations?");
    r.Buttons = {mbtnYes, mbtnNo};
    r.FocusButton = mbtnNo;
    TkelMessageFormLayout layout = Layout(r);
    EXPECT_EQ(layout.ButtonCount, 2);
    EXPECT_TRUE(layout.ButtonVisible[TagOfButton(mbtnYes)]);
    EXPECT_TRUE(layout.ButtonVisible[TagOfButton(mbtnNo)]);
    EXPECT_FALSE(layout.ButtonVisible[TagOfButton(mbtnOK)]);
    // No is the focus button yet lies rightmost; its right edge is 379 + 70 = 449, leaving a
    // 10-pixel margin to the client width of 459. Yes is one step of 78 (70 wide plus 8 between)
    // to its left.
    EXPECT_EQ(layout.Buttons[TagOfButton(mbtnNo)].Left, 379);
    EXPECT_EQ(layout.Buttons[TagOfButton(mbtnYes)].Left, 379 - 78);
    EXPECT_EQ(layout.ClientWidth, 459);
}

TEST(MessageFormLayout, AllButtonsWidenTheStandardForm)
{
    TkelMessageDialogRequest r = Request(mtkQuestion, "?");
    r.Buttons = TkelButtons::FromBits(0x0FFE);  // Yes .. Help
    TkelMessageFormLayout layout = Layout(r);
    // 11 buttons need 11 × 78 − 8 = 850 pixels plus 24 of margins, 874, which is wider than 459,
    // so the form widens.
    EXPECT_EQ(layout.ButtonCount, 11);
    EXPECT_EQ(layout.ClientWidth, 11 * 78 - 8 + 24);
    // Visual order follows the tags except No to all, which comes before Yes to all.
    std::vector<TkelButton> visualOrder = {mbtnYes,    mbtnNo,  mbtnOK,      mbtnCancel,   mbtnAbort, mbtnRetry,
                                           mbtnIgnore, mbtnAll, mbtnNoToAll, mbtnYesToAll, mbtnHelp};
    for (size_t i = 1; i < visualOrder.size(); ++i)
        EXPECT_EQ(layout.Buttons[TagOfButton(visualOrder[i])].Left,
                  layout.Buttons[TagOfButton(visualOrder[i - 1])].Left + 78);
    EXPECT_EQ(layout.Buttons[TagOfButton(mbtnHelp)].Left + 70, layout.ClientWidth - 10);
    // The text box and the bevel grow by the same amount as the form grows beyond 459.
    EXPECT_EQ(layout.Memo.Width, 385 + layout.ClientWidth - 459);
    EXPECT_EQ(layout.Bevel.Width, 441 + layout.ClientWidth - 459);
}

TEST(MessageFormLayout, TextHeightIsLinesTimesLineHeight)
{
    TkelMessageFormLayout standard = Layout(Request(mtkInformation, "one\ntwo\nthree"));
    EXPECT_EQ(standard.Lines.size(), 3u);
    // Standard style: 3 lines × 13 plus 8 padding gives 47. The form and the OK button move down
    // by 47 − 41 = 6, to heights 124 and 94.
    EXPECT_EQ(standard.Memo.Height, 3 * 13 + 8);
    EXPECT_EQ(standard.ClientHeight, 118 + (3 * 13 + 8 - 41));
    EXPECT_EQ(standard.Buttons[TagOfButton(mbtnOK)].Top, 88 + (3 * 13 + 8 - 41));

    TkelMessageFormLayout windows = Layout(Request(mtkInformation, "one\ntwo\nthree", mdsWindows));
    // The Windows style draws the text with no padding, starting 12 from the top.
    EXPECT_EQ(windows.Memo.Height, 3 * 13);
    EXPECT_EQ(windows.Memo.Top, 12);
}

TEST(MessageFormLayout, TitleLineAndCaptions)
{
    TkelMessageDialogRequest r = Request(mtkWarning, "text");
    EXPECT_EQ(Layout(r).TitleText, "Delete");
    EXPECT_EQ(Layout(r).Caption, "Warning");
    r.ShowMessageCode = true;
    // With the code shown, the standard form puts it before the title as six digits.
    EXPECT_EQ(Layout(r).TitleText, "000042 - Delete");

    r.Style = mdsWindows;
    // The Windows style has no title line, so kind, title and code go into the caption; without
    // the code only kind and title remain.
    EXPECT_EQ(Layout(r).Caption, "Warning - Delete - 000042");
    r.ShowMessageCode = false;
    EXPECT_EQ(Layout(r).Caption, "Warning - Delete");
    // The fourth argument replaces the English kind caption.
    TkelMessageFormLayout translated(r, metrics, kelNeverShowAgainCaption, "Waarschuwing");
    EXPECT_EQ(translated.Caption, "Waarschuwing - Delete");
}

TEST(MessageFormLayout, StandardFormWithoutTitleMovesTheTextUp)
{
    TkelMessageDialogRequest r = Request(mtkInformation, "one line");
    r.Title = "";
    TkelMessageFormLayout shortText = Layout(r);
    // With no title the text starts at 8 instead of below a title line.
    EXPECT_EQ(shortText.Memo.Top, 8);
    EXPECT_EQ(shortText.ClientHeight, 118 + (13 + 8 - 41));  // the icon keeps the height

    r.Text = "1\n2\n3\n4";
    TkelMessageFormLayout longText = Layout(r);
    EXPECT_EQ(longText.Memo.Top, 8);
    // Four lines give a text box of 60; 118 + 19 would be 137, and the missing title saves 24 of
    // it, so 113.
    EXPECT_EQ(longText.ClientHeight, 118 + (4 * 13 + 8 - 41) - 24);
}

TEST(MessageFormLayout, LongLinesWrapInTheStandardForm)
{
    // 30 × "word " is 150 characters, 900 pixels, far wider than the 385-pixel text box, so it
    // must wrap.
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word ";
    TkelMessageFormLayout layout = Layout(Request(mtkError, words));
    EXPECT_GT(layout.Lines.size(), 1u);
    for (const std::string& line : layout.Lines)
        EXPECT_LE(metrics.TextWidth(line), layout.Memo.Width - 8);
}

TEST(MessageFormLayout, WindowsFormFitsTheLongestLineAndCentresTheButtons)
{
    TkelMessageDialogRequest r = Request(mtkInformation, std::string(40, 'x') + "\nshort", mdsWindows);
    TkelMessageFormLayout layout = Layout(r);
    // 40 × 6 = 240 plus 8 padding gives 248. The form shrinks by 385 − 248 = 137, to 322, and OK
    // sits near (322 − 70) / 2 = 126.
    EXPECT_EQ(layout.MaxLineWidth, 40 * 6 + 8);
    EXPECT_EQ(layout.Memo.Width, layout.MaxLineWidth);
    EXPECT_EQ(layout.ClientWidth, 459 - (385 - layout.MaxLineWidth));
    const TkelRect& ok = layout.Buttons[TagOfButton(mbtnOK)];
    int centred = (layout.ClientWidth - 70) / 2;
    EXPECT_NEAR(ok.Left, centred, 2);
}

TEST(MessageFormLayout, WindowsFormIsAtLeastAsWideAsItsButtonsAndBox)
{
    TkelMessageDialogRequest r = Request(mtkQuestion, "?", mdsWindows);
    r.Buttons = {mbtnYes, mbtnNo, mbtnCancel};
    TkelMessageFormLayout buttons = Layout(r);
    // Three buttons need 3 × 78 − 8 + 24 = 250 pixels, which is wider than the "?" text, and the
    // first starts at a left margin of 14.
    EXPECT_EQ(buttons.ClientWidth, 3 * 78 - 8 + 24);
    EXPECT_EQ(buttons.Buttons[TagOfButton(mbtnYes)].Left, 14);

    r.Buttons = {mbtnOK};
    r.NeverShowAgain = true;
    TkelMessageFormLayout box = Layout(r);
    int c = metrics.TextWidth(kelNeverShowAgainCaption) + 44;
    // With one button the box's caption is the widest control: 30 characters × 6 + 44 = 224
    // pixels, and the box starts at 12.
    EXPECT_EQ(box.ClientWidth, c);
    EXPECT_EQ(box.ChkNeverShowAgain.Left, 12);
    EXPECT_TRUE(box.ChkNeverShowAgainVisible);
}

TEST(MessageFormLayout, CheckBoxesTakeTheirCaptionWidthAndCount)
{
    TkelMessageDialogRequest r = Request(mtkWarning, "one");
    r.NeverShowAgain = true;
    r.AditionalOption = true;
    r.AditionalOptionCaption = "Also the others";
    TkelMessageFormLayout layout = Layout(r);
    // A box is as wide as its caption plus 44. The English caption is 30 characters and "Also the
    // others" is 15.
    EXPECT_EQ(layout.ChkNeverShowAgain.Width, 6 * 30 + 44);
    EXPECT_EQ(layout.ChkAditionalOption.Width, 6 * 15 + 44);
    // One line of 13 pixels plus 17 for each of the two visible boxes plus 8 of padding.
    EXPECT_EQ(layout.MessageTextHeight, 13 + 17 + 17 + 8);
    EXPECT_EQ(layout.ChkAditionalOption.Top, 13 + 17 + 17 + 17 + 5);
}

}  // namespace

namespace {

bool Overlap(const TkelRect& a, const TkelRect& b)
{
    // Half-open comparisons: two rectangles that only share an edge do not overlap.
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

bool Inside(const TkelRect& r, int width, int height)
{
    // Touching the right or bottom edge still counts as inside.
    return r.Left >= 0 && r.Top >= 0 && r.Left + r.Width <= width && r.Top + r.Height <= height;
}

// Every visible control inside the form, none over another: the icon, the
// lines of text, the boxes and the buttons.
TEST(MessageFormLayout, ControlsNeitherOverlapNorLeaveTheForm)
{
    struct Case {
        const char* name;
        TkelMessageType kind;
        const char* text;
        bool never, extra;
    };
    const Case cases[] = {
        {"plain", mtkInformation, "one line", false, false},
        {"never", mtkWarning, "one line", true, false},
        {"extra", mtkWarning, "one line", false, true},
        {"both", mtkWarning, "one line", true, true},
        {"both, long text", mtkError, "1\n2\n3\n4\n5\n6", true, true},
        {"question, both", mtkQuestion, "Delete?", true, true},
    };
    // Every case runs in both styles and always with three buttons, so the boxes and buttons
    // compete for space.
    for (TkelMessageDlgStyle style : {mdsStandard, mdsWindows}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (style == mdsWindows ? " (Windows)" : " (standard)"));
            TkelMessageDialogRequest r = Request(c.kind, c.text, style);
            r.Buttons = {mbtnYes, mbtnNo, mbtnCancel};
            r.NeverShowAgain = c.never;
            r.AditionalOption = c.extra;
            r.AditionalOptionCaption = "Apply to all";
            TkelMessageFormLayout layout = Layout(r);
            std::vector<TkelRect> controls = {layout.Icon};
            TkelRect text = layout.Memo;
            // Only the height the lines take, not the padded box, so the text may share the box's
            // empty padding with nothing else.
            text.Height = static_cast<int>(layout.Lines.size()) * metrics.LineHeight();
            controls.push_back(text);
            // A check box draws its box and caption; the rest of it is empty.
            auto drawn = [](TkelRect box, const std::string& caption) {
                // A check box's rectangle is caption width + 44, but only caption width + 20 is
                // drawn; the rest may lie under other controls.
                box.Width = metrics.TextWidth(caption) + 20;
                return box;
            };
            if (layout.ChkNeverShowAgainVisible)
                controls.push_back(drawn(layout.ChkNeverShowAgain, kelNeverShowAgainCaption));
            if (layout.ChkAditionalOptionVisible)
                controls.push_back(drawn(layout.ChkAditionalOption, r.AditionalOptionCaption));
            for (int tag = 0; tag < kelFormButtonCount; ++tag)
                if (layout.ButtonVisible[tag])
                    controls.push_back(layout.Buttons[tag]);
            // Each pair is compared once (j > i), and every control is checked against the client
            // area.
            for (size_t i = 0; i < controls.size(); ++i) {
                EXPECT_TRUE(Inside(controls[i], layout.ClientWidth, layout.ClientHeight)) << controls[i] << " in " << layout.ClientWidth << "x" << layout.ClientHeight;
                for (size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(Overlap(controls[i], controls[j])) << controls[i] << " and " << controls[j];
            }
        }
    }
}

}  // namespace
