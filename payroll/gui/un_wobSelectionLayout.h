// The selection dialog's rules without Qt: where the filter controls go, what
// the filter caption says, which filter a clicked control stands for, where
// the OK and Cancel buttons sit, and which keys the custom-filter editors take.
#pragma once

#include "un_wobSelection.h"

#include <cstdint>
#include <string>
#include <vector>

// One filter control to place: its group box (index into the boxes), the
// height of its check box or radio button, the width of its caption's text,
// and whether an editor follows it.
struct TwobFilterControlSpec {
    int32_t Box = 0;
    int32_t ControlHeight = 0;
    int32_t TextWidth = 0;
    bool HasEditor = false;
};

struct TwobFilterControlPlace {
    int32_t Left = 0, Top = 0, Width = 0;
    int32_t EditorLeft = 0, EditorTop = 0, EditorWidth = 0;
};

struct TwobFilterPanelLayout {
    std::vector<TwobFilterControlPlace> Controls;
    // Per box: its height; in left-to-right mode also its width (0: keeps its own).
    std::vector<int32_t> BoxHeights;
    std::vector<int32_t> BoxWidths;
    // The height of the panel that holds the boxes in left-to-right mode (-1: not set).
    int32_t GroupBoxPanelHeight = -1;
    // The filter panel shows only when a control was placed.
    bool PanelVisible = false;
};

struct TwobFilterPanelMetrics {
    TwobSelectionFilterBoxMode Mode = TwobSelectionFilterBoxMode::fbmTopToBottom;
    int32_t PanelWidth = 0;  // of the filter panel
    int32_t FilterColumnCount = 2;  // columns of a box, top to bottom
    std::vector<int32_t> VisualColumnCounts;  // per box: columns, left to right
    int32_t SpacingAbove = 16;
    int32_t SpacingBelow = 3;
};

// Places the controls of BoxCount boxes (boxes without controls are removed
// before: BoxCount counts the boxes that stay).
TwobFilterPanelLayout LayoutFilterControls(const TwobFilterPanelMetrics& Metrics, int32_t BoxCount,
                                           const std::vector<TwobFilterControlSpec>& Controls);

// The caption line of a closed panel: FilteredCaption and the turned-on
// filters' names ("Het filter is actief. (A, C)"), or NotFilteredCaption.
std::string FilterCaptionText(const std::string& FilteredCaption, const std::string& NotFilteredCaption,
                              const std::vector<std::string>& TurnedOnNames);

// The filter a control captioned Caption stands for: by DisplayName, else by
// the caption without its last word; nil when neither finds one.
TwobSelectionFilter* FindFilterByCaption(const TwobSelectionFilters& Filters, const std::string& Caption);

// Left of the OK and the Cancel button in a button panel of PanelWidth.
struct TwobButtonLefts {
    int32_t Ok = 0;
    int32_t Cancel = 0;
};
TwobButtonLefts PlaceOkCancel(TwobSelectionOkCancelButtonHorizontalAlign Align, int32_t PanelWidth, int32_t OkWidth,
                              int32_t CancelWidth);

// The editor a custom filter gets by its type.
enum class TwobFilterEditorKind { fekNone, fekText, fekInteger, fekFloat, fekDate, fekDateTime, fekTime };
TwobFilterEditorKind FilterEditorKind(db::TFieldType Type);
// Whether a typed character reaches the editor (Enter applies and is handled
// apart). A date editor takes every key: the date field judges the text.
bool FilterEditorKeyAllowed(TwobFilterEditorKind Kind, char32_t Character);

// The grid's check column: "T" ticked, anything else not.
constexpr const char* wobSelectionColumnName = "wobSelectionColumn";
std::string ToggledCheck(const std::string& Value);
