// The CSV table format of translation databases: one line per row, cells
// separated by a delimiter character and quoted with a quote character, both
// chosen by the user when a file is opened or saved. Lines end with CR LF
// when written; the reader also takes a lone CR or LF. Texts are the bytes
// they are, without a byte-order mark or conversion.
//
// Quoting may start and stop anywhere in a cell: outside quotes the quote
// character opens them and is not kept; inside, a doubled quote character
// stands for one and a single one closes them. A delimiter inside quotes is
// text. A cell never spans two lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace csv {

// The cells of one line. An empty line gives no cells; a line of n
// unquoted delimiters gives n + 1 empty cells.
std::vector<std::string> SplitLine(std::string_view Line, char Delimiter, char Quote);

// The lines of Text, split at CR LF, CR or LF. A line end at the very end
// of the text does not begin another line.
std::vector<std::string_view> SplitLines(std::string_view Text);

// Appends Quote, Text with every Quote doubled, and Quote to Out.
void AppendQuoted(std::string& Out, std::string_view Text, char Quote);

// Whether a delimiter and quote character make a file that reads back:
// both set (not NUL), different, and neither a line-end character.
bool UsableCharacters(char Delimiter, char Quote);

}  // namespace csv
