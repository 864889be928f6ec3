// The kit's resource strings: user texts of our widgets and of their dialogs and
// messages, each known by an identifier and registered with its English source
// text. A widget asks for the current text whenever it shows one, so a text
// replaced at run time (by a translation) is what the user sees from then on.
//
// The identifiers are those of the component pack whose roles our widgets play;
// programs translate them through their translator in two groups (bars and
// docking; grid, editors and the rest). Used from the GUI thread only.
#pragma once

#include "Exceptions.h"

#include <span>
#include <string>

namespace gui {

RTL_DECLARE_EXCEPTION(EResourceStringError, rtl::Exception)

struct TResourceString {
    const char* Identifier;
    const char* Source;  // the English text, UTF-8
};

// The group of the bars, side bar, bar navigator and docking, in table order.
std::span<const TResourceString> BarResourceStrings();
// The group of the grid, editors, filters, export and page control, in table order.
std::span<const TResourceString> GridResourceStrings();

// Registers Identifier with its source text; its current text becomes the
// source. Registering an identifier again with the same source keeps its
// current text; with another source raises EResourceStringError.
void RegisterResourceString(const std::string& Identifier, const std::string& Source);
// Makes Value the text shown for Identifier from now on. An identifier that was
// never registered raises EResourceStringError.
void SetResourceString(const std::string& Identifier, const std::string& Value);
// The current text of Identifier; empty for an unregistered identifier (a
// widget painting never raises).
std::string ResourceString(const std::string& Identifier);
// The registered source text; empty for an unregistered identifier.
std::string ResourceSource(const std::string& Identifier);
bool IsResourceString(const std::string& Identifier);

// Registers both groups (rtlGuiInitialize does this).
void RegisterPackResourceStrings();
// Forgets every registration (rtlGuiFinalize).
void ClearResourceStrings();

}  // namespace gui
