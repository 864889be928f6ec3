/*
 * Provides the pieces of the CSV table format: splitting text into lines, splitting one line into
 * cells, writing a quoted cell, and checking a delimiter and quote pair. SplitLine reads what
 * AppendQuoted writes, and UsableCharacters rules out the pairs for which that round trip would
 * fail.
 */
#include "CSVTable.h"

#include <utility>

namespace csv {

std::vector<std::string> SplitLine(std::string_view Line, char Delimiter, char Quote)
{
    std::vector<std::string> cells;
    // An empty line gives no cells, while a line holding only one delimiter gives two empty cells.
    if (Line.empty())
        return cells;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < Line.size(); ++i) {
        const char c = Line[i];
        if (!quoted) {
            if (c == Delimiter)
                cells.push_back(std::exchange(cell, {}));
            else if (c == Quote)
                quoted = true;
            else
                cell += c;
            continue;
        }
        if (c != Quote) {
            cell += c;
            continue;
        }
        // A doubled quote inside quotes adds one quote and stays quoted, so with a double-quote
        // Quote the text "a""b" gives the cell a"b.
        if (i + 1 < Line.size() && Line[i + 1] == Quote) {
            cell += Quote;
            ++i;
            continue;
        }
        quoted = false;
    }
    // The last cell is always pushed. A quote still open at the end keeps the rest of the line as
    // text of that cell.
    cells.push_back(std::move(cell));
    return cells;
}

std::vector<std::string_view> SplitLines(std::string_view Text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(Text.substr(start));
            break;
        }
        lines.push_back(Text.substr(start, end - start));
        // CR LF counts as one line end. In "a\n\nb" each LF ends a line, giving the lines a, an
        // empty line, and b.
        start = end + 1;
        if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n')
            ++start;
    }
    return lines;
}

void AppendQuoted(std::string& Out, std::string_view Text, char Quote)
{
    Out += Quote;
    for (char c : Text) {
        Out += c;
        if (c == Quote)
            Out += Quote;
    }
    Out += Quote;
}

bool UsableCharacters(char Delimiter, char Quote)
{
    auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
    return Delimiter != '\0' && Quote != '\0' && Delimiter != Quote && !lineEnd(Delimiter) && !lineEnd(Quote);
}

}  // namespace csv
