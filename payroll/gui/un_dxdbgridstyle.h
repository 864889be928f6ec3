// The colour styles of the payroll forms' grids: a registry of named styles
// (four built in), the name new base forms start with, and the application of
// a style to a grid. The header of the grid that has the focus is painted
// FocusedHeaderColor whatever the style.
#pragma once

#include "un_wobDBGrid.h"

#include <string>
#include <vector>

constexpr int32_t FocusedHeaderColor = 0x66B3FF;

// One style: the twelve colours of a grid.
class tdxdbgstyle {
public:
    int32_t Color = 0;
    int32_t ArrowsColor = 0;
    int32_t BandColor = 0;
    int32_t BandFont = 0;
    int32_t Header = 0;
    int32_t HeaderFont = 0;
    int32_t GroupPanel = 0;
    int32_t GroupPanelFont = 0;
    int32_t GroupNodeColor = 0;
    int32_t GroupNodeTextColor = 0;
    int32_t RowFooterColor = 0;
    int32_t Font = 0;
};

// Makes the registry with the built-in styles "kv", "kvwhite", "kvredfont" and
// "kvbluefont" (again: the registry starts over) and sets DefaultGridStyleName
// to "kv".
void RegisterDefaultGridStyles();
// Empties the registry and the default name.
void FreeGridStyles();
// Adds or replaces a style.
void RegisterGridStyle(const std::string& Name, const tdxdbgstyle& Style);
// The registered names, sorted (case-insensitive, as a sorted string list).
std::vector<std::string> GridStyleNames();
// The style registered under Name (case-insensitive); nil when none.
const tdxdbgstyle* FindGridStyle(const std::string& Name);
// Gives Grid the colours of the style Name in the style's order and turns off
// the grid's mouse-wheel row moves; nothing for a name that is not registered.
void ApplyGridStyle(TwobDBGrid* Grid, const std::string& Name);

// The style new base forms start with.
const std::string& DefaultGridStyleName();
void SetDefaultGridStyleName(const std::string& Value);
