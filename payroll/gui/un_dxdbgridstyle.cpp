/*
 * Keeps the grid colour styles in one process-wide vector of name and style pairs, sorted
 * case-insensitively so that Place can binary-search it for both lookup and insertion.
 * RegisterGridStyle and FindGridStyle share that search, and ApplyGridStyle reads through
 * FindGridStyle. The default name lives in its own static string beside the registry.
 * RegisterDefaultGridStyles must run before the built-in names can be found.
 */
#include "un_dxdbgridstyle.h"

#include "GuiText.h"

#include "SysUtils.h"

#include <algorithm>
#include <utility>

namespace {

// Sorted by name, case-insensitive, no duplicates.
std::vector<std::pair<std::string, tdxdbgstyle>>& Styles()
{
    static std::vector<std::pair<std::string, tdxdbgstyle>> styles;
    return styles;
}

std::string& DefaultName()
{
    static std::string name;
    return name;
}

// Returns the first entry whose name is not less than Name, ignoring case. That is the match if
// one exists, else the place that keeps the order; for example "KVWHITE" lands on "kvwhite".
auto Place(const std::string& Name)
{
    auto& styles = Styles();
    return std::lower_bound(styles.begin(), styles.end(), Name,
                            [](const auto& Entry, const std::string& Key) { return rtl::CompareText(Entry.first, Key) < 0; });
}

// Back fills every background slot and Text every font slot, while Arrows goes only to
// ArrowsColor.
tdxdbgstyle Uniform(int32_t Back, int32_t Arrows, int32_t Text)
{
    return {Back, Arrows, Back, Text, Back, Text, Back, Text, Back, Text, Back, Text};
}

}  // namespace

void RegisterGridStyle(const std::string& Name, const tdxdbgstyle& Style)
{
    auto place = Place(Name);
    // Place may return an entry that only sorts after Name, so the name is compared again before
    // replacing. Otherwise inserting at that place keeps the vector sorted.
    if (place != Styles().end() && rtl::SameText(place->first, Name))
        place->second = Style;
    else
        Styles().insert(place, {Name, Style});
}

void RegisterDefaultGridStyles()
{
    Styles().clear();
    RegisterGridStyle("kv", {clInfoBk, 0x66B3FF, 0xDACFC2, 0x800000, 0xDACFC2, 0x800000, 0xB9A38A, 0x800000, clBtnFace,
                             0x000000, clBtnFace, 0x000000});
    RegisterGridStyle("kvwhite", Uniform(0xFFFFFF, 0x0000FF, 0x000000));
    RegisterGridStyle("kvredfont", Uniform(0xFFFFFF, 0x0000FF, 0x0000FF));
    RegisterGridStyle("kvbluefont", Uniform(0xFFFFFF, 0xFF0000, 0xFF0000));
    DefaultName() = "kv";
}

void FreeGridStyles()
{
    Styles().clear();
    DefaultName().clear();
}

std::vector<std::string> GridStyleNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Styles())
        names.push_back(entry.first);
    return names;
}

const tdxdbgstyle* FindGridStyle(const std::string& Name)
{
    auto place = Place(Name);
    return place != Styles().end() && rtl::SameText(place->first, Name) ? &place->second : nullptr;
}

void ApplyGridStyle(TwobDBGrid* Grid, const std::string& Name)
{
    const tdxdbgstyle* style = FindGridStyle(Name);
    // An unknown name or a null grid leaves the grid untouched.
    if (!Grid || !style)
        return;
    Grid->SetColors({style->Color, style->ArrowsColor, style->BandColor, style->BandFont, style->Header,
                     style->HeaderFont, style->GroupPanel, style->GroupPanelFont, style->GroupNodeColor,
                     style->GroupNodeTextColor, style->RowFooterColor, style->Font});
    Grid->SetMouseScroll(false);
}

const std::string& DefaultGridStyleName()
{
    return DefaultName();
}

void SetDefaultGridStyleName(const std::string& Value)
{
    DefaultName() = Value;
}
