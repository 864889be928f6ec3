/*
 * Holds the selection dialog's rules as plain functions over numbers and strings, with no widgets.
 * LayoutFilterControls turns control specs and panel metrics into positions, FilterCaptionText and
 * FindFilterByCaption map between captions and filters, PlaceOkCancel positions the two buttons,
 * FilterEditorKind with FilterEditorKeyAllowed picks a custom filter's editor and its accepted
 * keys, and ToggledCheck flips a check-column value.
 */
#include "un_wobSelectionLayout.h"

#include <algorithm>

// Controls are numbered per box in the order given: the n-th control of a box goes to column (n-1)
// % cols and row (n-1) / cols. Example, left to right, PanelWidth 404 with two boxes: avail 400,
// colwidth 200, two columns; the third control of a box with ControlHeight 17 gets Left 100*0+16 =
// 16, Top 1*(3+17)+16 = 36, and the box height becomes 20*(1+2) = 60.
TwobFilterPanelLayout LayoutFilterControls(const TwobFilterPanelMetrics& Metrics, int32_t BoxCount,
                                           const std::vector<TwobFilterControlSpec>& Controls)
{
    TwobFilterPanelLayout layout;
    const size_t boxes = static_cast<size_t>(std::max(BoxCount, 0));
    layout.BoxHeights.assign(boxes, 0);
    layout.BoxWidths.assign(boxes, 0);
    int32_t avail = Metrics.PanelWidth - 4;
    const int32_t colwidth = boxes == 0 ? avail : avail / static_cast<int32_t>(boxes);
    std::vector<int32_t> count(boxes, 0);
    for (const TwobFilterControlSpec& spec : Controls) {
        // A control with no valid box still gets a zeroed place, so Controls stays index-aligned
        // with the input.
        if (spec.Box < 0 || static_cast<size_t>(spec.Box) >= boxes) {
            layout.Controls.emplace_back();
            continue;
        }
        const size_t box = static_cast<size_t>(spec.Box);
        const int32_t n = ++count[box];
        int32_t cols = Metrics.FilterColumnCount;
        if (Metrics.Mode == TwobSelectionFilterBoxMode::fbmLeftToRight) {
            layout.BoxWidths[box] = colwidth;
            // From here on each column is measured within the box's own width, not the whole
            // panel.
            avail = colwidth;
            cols = box < Metrics.VisualColumnCounts.size() ? Metrics.VisualColumnCounts[box] : 2;
        }
        // A column count below one would divide by zero; it means one column.
        cols = std::max(cols, 1);
        TwobFilterControlPlace place;
        place.Left = (avail / cols) * ((n - 1) % cols) + Metrics.SpacingAbove;
        place.Top = ((n - 1) / cols) * (Metrics.SpacingBelow + spec.ControlHeight) + Metrics.SpacingAbove;
        place.Width = spec.TextWidth + 25;
        if (spec.HasEditor) {
            place.EditorLeft = place.Left + place.Width;
            place.EditorTop = place.Top - 3;
            // The editor runs from the control's right edge to the end of its column, less
            // SpacingBelow.
            place.EditorWidth = (avail / cols) * ((n - 1) % cols + 1) - place.EditorLeft - Metrics.SpacingBelow;
        }
        layout.Controls.push_back(place);
        // Overwritten by every control of the box, so the last one sets it: one spare control row
        // below the last used row.
        layout.BoxHeights[box] = (spec.ControlHeight + Metrics.SpacingBelow) * ((n - 1) / cols + 2);
        if (Metrics.Mode == TwobSelectionFilterBoxMode::fbmLeftToRight)
            layout.GroupBoxPanelHeight = layout.BoxHeights[box];
        layout.PanelVisible = true;
    }
    return layout;
}

std::string FilterCaptionText(const std::string& FilteredCaption, const std::string& NotFilteredCaption,
                              const std::vector<std::string>& TurnedOnNames)
{
    // With no turned-on names the caption carries no list at all.
    if (TurnedOnNames.empty())
        return NotFilteredCaption;
    std::string names;
    for (const std::string& name : TurnedOnNames)
        names += (names.empty() ? "" : ", ") + name;
    return FilteredCaption + " (" + names + ")";
}

TwobSelectionFilter* FindFilterByCaption(const TwobSelectionFilters& Filters, const std::string& Caption)
{
    if (TwobSelectionFilter* filter = Filters.Find(Caption))
        return filter;
    // Drops only the text after the last space, so "Status 3" is looked up as "Status"; a caption
    // with no space gets nil.
    const size_t space = Caption.rfind(' ');
    if (space == std::string::npos)
        return nullptr;
    return Filters.Find(Caption.substr(0, space));
}

TwobButtonLefts PlaceOkCancel(TwobSelectionOkCancelButtonHorizontalAlign Align, int32_t PanelWidth, int32_t OkWidth,
                              int32_t CancelWidth)
{
    // An alignment outside the three cases leaves Ok at 0.
    TwobButtonLefts lefts;
    switch (Align) {
    case TwobSelectionOkCancelButtonHorizontalAlign::bhaLeft:
        lefts.Ok = 5;
        break;
    case TwobSelectionOkCancelButtonHorizontalAlign::bhaCenter:
        // Example, PanelWidth 300 with two 75-wide buttons: Ok 150 - 155/2 = 73, Cancel 73+75+5 =
        // 153.
        lefts.Ok = PanelWidth / 2 - (OkWidth + CancelWidth + 5) / 2;
        break;
    case TwobSelectionOkCancelButtonHorizontalAlign::bhaRight:
        // Leaves 15 pixels for the 5-pixel gap and a 10-pixel right margin: with the numbers
        // above, Ok 135 and Cancel 215.
        lefts.Ok = PanelWidth - OkWidth - CancelWidth - 15;
        break;
    }
    lefts.Cancel = lefts.Ok + OkWidth + 5;
    return lefts;
}

TwobFilterEditorKind FilterEditorKind(db::TFieldType Type)
{
    // The text and integer helpers are asked first, so the switch below only decides the remaining
    // types; any other type gets no editor.
    if (wobIsTextFieldType(Type))
        return TwobFilterEditorKind::fekText;
    if (wobIsIntegerFieldType(Type))
        return TwobFilterEditorKind::fekInteger;
    switch (Type) {
    case db::TFieldType::ftFloat:
        return TwobFilterEditorKind::fekFloat;
    case db::TFieldType::ftDate:
        return TwobFilterEditorKind::fekDate;
    case db::TFieldType::ftDateTime:
        return TwobFilterEditorKind::fekDateTime;
    case db::TFieldType::ftTime:
        return TwobFilterEditorKind::fekTime;
    default:
        return TwobFilterEditorKind::fekNone;
    }
}

bool FilterEditorKeyAllowed(TwobFilterEditorKind Kind, char32_t Character)
{
    const bool digit = Character >= U'0' && Character <= U'9';
    switch (Kind) {
    case TwobFilterEditorKind::fekText:
        return true;
    case TwobFilterEditorKind::fekInteger:
        return digit;
    case TwobFilterEditorKind::fekFloat:
        // Both comma and dot pass, so either decimal separator can be typed.
        return digit || Character == U',' || Character == U'.';
    case TwobFilterEditorKind::fekDate:
    case TwobFilterEditorKind::fekDateTime:
        // A date editor is the kit's date field, which reads the text as
        // typed (any separator, a time, AM/PM) and refuses what is no date,
        // as in every other form: no key is dropped on the way there.
        return true;
    case TwobFilterEditorKind::fekTime:
        return digit || Character == U':';
    case TwobFilterEditorKind::fekNone:
        return false;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

std::string ToggledCheck(const std::string& Value)
{
    // Only "T" turns into "F"; every other value becomes "T".
    return Value == "T" ? "F" : "T";
}
