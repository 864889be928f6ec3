// How the report engine breaks a text into lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The width of a piece of text (UTF-8), in the unit of the widths below.
using TTextWidth = std::function<double(std::string_view Text)>;

// Splits Text at line breaks ("\n", "\r\n") and, when WidthLimit is above 0,
// between words so that each line is at most WidthLimit wide; a word wider
// than that is split between characters (at least one character a line).
// Each character of a long word is measured alone once and each line once
// more, so the work grows with the length of the text, not with its square.
std::vector<std::string> WrapText(const std::string& Text, const TTextWidth& Width, double WidthLimit);

}  // namespace report
