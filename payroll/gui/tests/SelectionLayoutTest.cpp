// The selection dialog's rules: filter panel layout, caption, the filter of a
// clicked control, button places and the editors' keys.
#include "un_wobSelectionLayout.h"

#include "Handles.h"

#include <gtest/gtest.h>

namespace {

struct Expect {
    int32_t Left, Top, Width, EditorLeft, EditorTop, EditorWidth;
};

// Sizes are checked first with ASSERT so that a short layout stops the test before Controls is
// indexed past its end; the six values are compared as one vector so that a failure prints them
// all, tagged with the control's index.
void ExpectPlaces(const TwobFilterPanelLayout& Layout, const std::vector<Expect>& Expected)
{
    ASSERT_EQ(Layout.Controls.size(), Expected.size());
    for (size_t i = 0; i < Expected.size(); ++i) {
        const TwobFilterControlPlace& p = Layout.Controls[i];
        EXPECT_EQ((std::vector<int32_t>{p.Left, p.Top, p.Width, p.EditorLeft, p.EditorTop, p.EditorWidth}),
                  (std::vector<int32_t>{Expected[i].Left, Expected[i].Top, Expected[i].Width, Expected[i].EditorLeft,
                                        Expected[i].EditorTop, Expected[i].EditorWidth}))
            << "control " << i;
    }
}

}  // namespace

// Specs read as box, height, width and editor flag. The expected places show a label width grown
// by 25 (40 to 65) and rows stepping by height plus 3 (16 to 36). Column starts fall at 16 and 16
// + 200 for two columns of 400. The second control sits beside the first, and the third wraps to
// the next row.
TEST(SelectionFilterLayout, TopToBottomFillsColumnsThenRows)
{
    TwobFilterPanelMetrics metrics;
    metrics.PanelWidth = 404;  // 400 available
    metrics.FilterColumnCount = 2;
    // Box 0: three controls, the second with an editor; box 1: one control.
    const std::vector<TwobFilterControlSpec> specs = {
        {0, 17, 40, false}, {0, 17, 50, true}, {0, 17, 30, false}, {1, 19, 60, true}};
    const TwobFilterPanelLayout layout = LayoutFilterControls(metrics, 2, specs);
    // Each editor starts where its control ends (216 + 75 = 291), sits 3 above it (16 - 3 = 13)
    // and stops 3 short of its column's right edge (400 for the second column, 200 for the single
    // control of box 1).
    ExpectPlaces(layout, {
                             {16, 16, 65, 0, 0, 0},
                             {216, 16, 75, 291, 13, 400 - 291 - 3},
                             {16, 36, 55, 0, 0, 0},
                             {16, 16, 85, 101, 13, 200 - 101 - 3},
                         });
    EXPECT_EQ(layout.BoxHeights, (std::vector<int32_t>{(17 + 3) * 3, (19 + 3) * 2}));
    // In top-to-bottom mode no box widths are set, and the group box panel height is left at -1.
    EXPECT_EQ(layout.BoxWidths, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(layout.GroupBoxPanelHeight, -1);
    EXPECT_TRUE(layout.PanelVisible);
}

// Each of the three boxes gets a third of the 600 width. VisualColumnCounts splits box 1 into two
// columns of 100, so its second control starts at 8 + 100. Rows here step by height plus 4 (8 to
// 32), and editors sit 3 above their control (8 - 3 = 5).
TEST(SelectionFilterLayout, LeftToRightSharesTheWidth)
{
    TwobFilterPanelMetrics metrics;
    metrics.Mode = TwobSelectionFilterBoxMode::fbmLeftToRight;
    metrics.PanelWidth = 604;  // 600 available, three boxes of 200
    metrics.VisualColumnCounts = {1, 2, 1};
    metrics.SpacingAbove = 8;
    metrics.SpacingBelow = 4;
    const std::vector<TwobFilterControlSpec> specs = {
        {0, 20, 40, false}, {0, 20, 40, false}, {1, 20, 10, true}, {1, 20, 10, false}, {2, 20, 70, true}};
    const TwobFilterPanelLayout layout = LayoutFilterControls(metrics, 3, specs);
    ExpectPlaces(layout, {
                             {8, 8, 65, 0, 0, 0},
                             {8, 32, 65, 0, 0, 0},
                             {8, 8, 35, 43, 5, 100 - 43 - 4},
                             {108, 8, 35, 0, 0, 0},
                             {8, 8, 95, 103, 5, 200 - 103 - 4},
                         });
    EXPECT_EQ(layout.BoxWidths, (std::vector<int32_t>{200, 200, 200}));
    // Box 0 holds two stacked rows and so is taller than the single-row boxes.
    EXPECT_EQ(layout.BoxHeights, (std::vector<int32_t>{72, 48, 48}));
    // The panel of the boxes takes the height of the box placed last.
    EXPECT_EQ(layout.GroupBoxPanelHeight, 48);
}

// An empty spec list gives no box heights and a hidden panel.
TEST(SelectionFilterLayout, NoControlsHidesThePanel)
{
    TwobFilterPanelMetrics metrics;
    metrics.PanelWidth = 300;
    const TwobFilterPanelLayout layout = LayoutFilterControls(metrics, 0, {});
    EXPECT_FALSE(layout.PanelVisible);
    EXPECT_TRUE(layout.BoxHeights.empty());
    // A column count of 0 is taken as one column rather than a division by zero.
    metrics.FilterColumnCount = 0;
    // Both controls land in the one column, so the second sits below the first: its height of 10
    // plus 3, counted from the top of 16.
    const TwobFilterPanelLayout one = LayoutFilterControls(metrics, 1, {{0, 10, 0, false}, {0, 10, 0, false}});
    EXPECT_EQ(one.Controls[1].Top, 16 + 13);
}

// Active filter names follow the active text in parentheses, joined by comma and blank. An empty
// name list yields the inactive text alone.
TEST(SelectionFilterLayout, CaptionNamesTheFiltersThatAreOn)
{
    EXPECT_EQ(FilterCaptionText("Het filter is actief.", "Er is geen filter actief.", {"A", "C"}),
              "Het filter is actief. (A, C)");
    EXPECT_EQ(FilterCaptionText("Het filter is actief.", "Er is geen filter actief.", {}), "Er is geen filter actief.");
}

TEST(SelectionFilterLayout, AControlFindsItsFilterByCaption)
{
    rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
    TwobSelectionFilter* actief = selection->Filter()->Add();
    actief->DisplayName = "Actief";
    TwobSelectionFilter* naam = selection->Filter()->Add();
    naam->DisplayName = "Naam bevat";
    const TwobSelectionFilters& filters = *selection->Filter();
    EXPECT_EQ(FindFilterByCaption(filters, "Actief"), actief);
    // A caption with something after the name (a count, a translation's tail).
    EXPECT_EQ(FindFilterByCaption(filters, "Actief (12)"), actief);
    EXPECT_EQ(FindFilterByCaption(filters, "Naam bevat"), naam);
    EXPECT_EQ(FindFilterByCaption(filters, "Naam bevat x"), naam);
    // Only the last word is dropped, once; a caption without a blank finds nothing.
    EXPECT_EQ(FindFilterByCaption(filters, "Actief nu wel"), nullptr);
    EXPECT_EQ(FindFilterByCaption(filters, "Onbekend"), nullptr);
}

// With bhaLeft, OK starts at 5 and Cancel follows after OK's width plus a gap of 5 (5 + 75 + 5 =
// 85).
TEST(SelectionFilterLayout, OkAndCancelFollowTheAlignment)
{
    using A = TwobSelectionOkCancelButtonHorizontalAlign;
    const TwobButtonLefts left = PlaceOkCancel(A::bhaLeft, 301, 75, 75);
    EXPECT_EQ(left.Ok, 5);
    EXPECT_EQ(left.Cancel, 85);
    // Integer halves: 301 div 2 - (75 + 75 + 5) div 2 = 150 - 77.
    const TwobButtonLefts centre = PlaceOkCancel(A::bhaCenter, 301, 75, 75);
    EXPECT_EQ(centre.Ok, 73);
    EXPECT_EQ(centre.Cancel, 153);
    // With bhaRight, Cancel ends at 211 + 80 = 291, which is 10 short of the width of 301.
    const TwobButtonLefts right = PlaceOkCancel(A::bhaRight, 301, 75, 80);
    EXPECT_EQ(right.Ok, 131);
    EXPECT_EQ(right.Cancel, 211);
}

// Each kind must accept every character in Allowed and refuse every one in Refused. Text and the
// date kinds list nothing refused. Integer takes digits only, float adds comma and point, and time
// adds the colon.
TEST(SelectionFilterLayout, EditorsTakeTheirKeysOnly)
{
    using K = TwobFilterEditorKind;
    struct Case {
        K Kind;
        const char32_t* Allowed;
        const char32_t* Refused;
    };
    const std::vector<Case> cases = {
        {K::fekText, U"a1-:,. \u00e9", U""},
        {K::fekInteger, U"0189", U"a-.,: "},
        {K::fekFloat, U"09,.", U"a-: e"},
        // The date field reads what is typed itself, as in every form.
        {K::fekDate, U"09-/. ", U""},
        {K::fekDateTime, U"09-/.: pm", U""},
        {K::fekTime, U"09:", U"a-., "},
    };
    for (const Case& c : cases) {
        for (const char32_t* p = c.Allowed; *p; ++p)
            EXPECT_TRUE(FilterEditorKeyAllowed(c.Kind, *p)) << static_cast<int>(c.Kind) << " " << char(*p);
        for (const char32_t* p = c.Refused; *p; ++p)
            EXPECT_FALSE(FilterEditorKeyAllowed(c.Kind, *p)) << static_cast<int>(c.Kind) << " " << char(*p);
    }
    // Field types map to editor kinds; a boolean field gets no editor.
    EXPECT_EQ(FilterEditorKind(db::TFieldType::ftWideString), K::fekText);
    EXPECT_EQ(FilterEditorKind(db::TFieldType::ftLargeint), K::fekInteger);
    EXPECT_EQ(FilterEditorKind(db::TFieldType::ftDateTime), K::fekDateTime);
    EXPECT_EQ(FilterEditorKind(db::TFieldType::ftBoolean), K::fekNone);
}

// Only "T" turns to "F". The empty string and a lower-case "t" both give "T", so the lower-case
// letter is not read as checked.
TEST(SelectionFilterLayout, ChecksFlipBetweenTAndF)
{
    EXPECT_EQ(ToggledCheck("T"), "F");
    EXPECT_EQ(ToggledCheck("F"), "T");
    EXPECT_EQ(ToggledCheck(""), "T");
    EXPECT_EQ(ToggledCheck("t"), "T");
}
