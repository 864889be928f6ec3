/*
 * Finds {Name(arguments)} macros in SQL text, skipping string literals, quoted identifiers and
 * comments, and replaces each with what a caller-given function returns for its parsed call; the
 * number and length of macros are bounded. A call is split into a name and argument texts kept as
 * written. The remaining functions turn report values into SQL pieces: quoted texts, checked
 * column names, canonical integers, dates and comma-separated lists, with SqlValue choosing
 * integer or text and refusing other numbers.
 */
#include "ReportSql.h"

#include "ReportExpression.h"
#include "SqlText.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace report {

namespace {

bool IsIdentStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
bool IsIdentChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '$'; }

std::string_view Trim(std::string_view Text)
{
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front())))
        Text.remove_prefix(1);
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back())))
        Text.remove_suffix(1);
    return Text;
}

// The position after the quoted part that starts at Pos (Sql[Pos] is the
// quote); a doubled quote stays inside. npos when it does not close.
size_t SkipQuoted(std::string_view Sql, size_t Pos)
{
    const char quote = Sql[Pos];
    for (size_t i = Pos + 1; i < Sql.size(); ++i)
        if (Sql[i] == quote) {
            // A doubled quote continues the text: for 'a''b' starting at 0 the answer is 6.
            if (i + 1 < Sql.size() && Sql[i + 1] == quote) {
                ++i;
                continue;
            }
            return i + 1;
        }
    return std::string_view::npos;
}

// Where the text that is no SQL of the statement (a literal, a quoted
// identifier, a comment) starting at Pos ends; Pos itself when none starts there.
size_t SkipInert(std::string_view Sql, size_t Pos)
{
    const char c = Sql[Pos];
    if (c == '\'' || c == '"') {
        size_t end = SkipQuoted(Sql, Pos);
        // An unclosed literal or block comment runs to the end, so no '{' after it counts as a
        // macro; a line comment ends before its newline, which stays SQL.
        return end == std::string_view::npos ? Sql.size() : end;
    }
    if (c == '-' && Pos + 1 < Sql.size() && Sql[Pos + 1] == '-') {
        size_t end = Sql.find('\n', Pos);
        return end == std::string_view::npos ? Sql.size() : end;
    }
    if (c == '/' && Pos + 1 < Sql.size() && Sql[Pos + 1] == '*') {
        size_t end = Sql.find("*/", Pos + 2);
        return end == std::string_view::npos ? Sql.size() : end + 2;
    }
    return Pos;
}

// The end of the macro whose "{" is at Pos: the position of its "}", past
// quoted texts of its arguments. Raises for one that does not close.
size_t MacroEnd(std::string_view Sql, size_t Pos)
{
    for (size_t i = Pos + 1; i < Sql.size(); ++i) {
        if (i - Pos > kMaxSqlMacroLength)
            throw EReportError("SQL macro at offset " + std::to_string(Pos) + ": longer than " +
                               std::to_string(kMaxSqlMacroLength) + " characters");
        // Only single-quoted texts are skipped inside a macro; one that never closes stops the
        // search, and the macro is reported as unclosed.
        if (Sql[i] == '\'') {
            size_t end = SkipQuoted(Sql, i);
            if (end == std::string_view::npos)
                break;
            i = end - 1;
        } else if (Sql[i] == '}') {
            return i;
        }
    }
    throw EReportError("SQL macro at offset " + std::to_string(Pos) + ": no closing '}'");
}

TSqlMacroCall ParseMacro(std::string_view Body)
{
    const std::string shown = "SQL macro '{" + std::string(Body) + "}'";
    std::string_view rest = Trim(Body);
    TSqlMacroCall call;
    size_t n = 0;
    if (rest.empty() || !IsIdentStart(rest[0]))
        throw EReportError(shown + ": expected a function name");
    while (n < rest.size() && IsIdentChar(rest[n]))
        ++n;
    call.Name = std::string(rest.substr(0, n));
    rest = Trim(rest.substr(n));
    if (rest.empty())
        return call;
    // Only a parenthesised list may follow the name: "F" has no arguments, while "F(a) x" raises.
    if (rest.front() != '(' || rest.back() != ')')
        throw EReportError(shown + ": expected a call Name(arguments)");
    std::string_view args = rest.substr(1, rest.size() - 2);
    if (Trim(args).empty())
        return call;
    int depth = 0;
    size_t start = 0;
    // The loop runs one step past the end to take the last argument; commas inside nested
    // parentheses or quotes do not split, so F(a, G(b,c), 'x,y') gives a, G(b,c) and 'x,y', quotes
    // kept.
    for (size_t i = 0; i <= args.size(); ++i) {
        if (i == args.size() || (args[i] == ',' && depth == 0)) {
            std::string_view arg = Trim(args.substr(start, i - start));
            if (arg.empty())
                throw EReportError(shown + ": empty argument");
            call.Args.emplace_back(arg);
            start = i + 1;
            continue;
        }
        if (args[i] == '\'') {
            size_t end = SkipQuoted(args, i);
            if (end == std::string_view::npos)
                throw EReportError(shown + ": unclosed text");
            i = end - 1;
        } else if (args[i] == '(') {
            ++depth;
        } else if (args[i] == ')') {
            // A ')' before its '(' raises at once; an unmatched '(' raises after the loop.
            if (--depth < 0)
                throw EReportError(shown + ": unbalanced parentheses");
        }
    }
    if (depth != 0)
        throw EReportError(shown + ": unbalanced parentheses");
    return call;
}

}  // namespace

bool HasSqlMacros(std::string_view Sql)
{
    // Skips the same text as ExpandSqlMacros, so both agree on which braces start macros.
    for (size_t i = 0; i < Sql.size(); ++i) {
        size_t end = SkipInert(Sql, i);
        if (end != i) {
            i = end - 1;
            continue;
        }
        if (Sql[i] == '{')
            return true;
    }
    return false;
}

std::string ExpandSqlMacros(std::string_view Sql, const std::function<std::string(const TSqlMacroCall&)>& Expand)
{
    std::string out;
    out.reserve(Sql.size());
    size_t count = 0;
    for (size_t i = 0; i < Sql.size(); ++i) {
        size_t end = SkipInert(Sql, i);
        if (end != i) {
            out.append(Sql.substr(i, end - i));
            i = end - 1;
            continue;
        }
        if (Sql[i] != '{') {
            out += Sql[i];
            continue;
        }
        if (++count > kMaxSqlMacros)
            throw EReportError("a query holds more than " + std::to_string(kMaxSqlMacros) + " SQL macros");
        size_t close = MacroEnd(Sql, i);
        // Whatever Expand returns is inserted verbatim as SQL; setting i to the '}' lets the
        // loop's increment step past it.
        out += Expand(ParseMacro(Sql.substr(i + 1, close - i - 1)));
        i = close;
    }
    return out;
}

std::string SqlQuoted(std::string_view Text) { return db::SqlQuoted(std::string(Text)); }

std::string SqlIdentifier(std::string_view Name)
{
    // The trimmed name is returned unquoted, and only when db::IsSqlColumnName accepts it.
    const std::string text = Trim(Name).empty() ? std::string() : std::string(Trim(Name));
    if (!db::IsSqlColumnName(text))
        throw EReportError("'" + std::string(Name) + "' is no column name");
    return text;
}

std::string SqlInteger(std::string_view Text)
{
    std::string_view text = Trim(Text);
    int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars reads a leading '-' but not '+', so '+' is skipped here; out-of-range values
    // and trailing characters raise, and the result is canonical: " +007 " gives 7.
    if (!text.empty() && text.front() == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || ptr != last)
        throw EReportError("'" + std::string(Text) + "' is no whole number");
    return std::to_string(value);
}

std::string SqlDate(rtl::TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(Date, y, m, d);
    char buffer[32];
    // Only the date part is kept, as a quoted 'YYYY-MM-DD' text.
    std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d'", y, m, d);
    return buffer;
}

bool ReadsAsNumber(std::string_view Text)
{
    const std::string_view text = Trim(Text);
    size_t at = 0;
    const auto digits = [&] {
        const size_t from = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        return at - from;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    // At least one digit is needed before or after the point, so ".5" and "5." read as numbers and
    // "." does not; an exponent needs digits of its own, so "1e" fails.
    size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (digits() == 0)
            return false;
    }
    return at == text.size();
}

bool IsWholeNumberText(std::string_view Text)
{
    // Any number of digits passes, so a text too long for 64 bits still counts as whole here.
    std::string_view text = Trim(Text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string SqlValue(std::string_view Text)
{
    try {
        // A whole 64-bit number becomes an unquoted integer; its parse error only means the text
        // is something else.
        return SqlInteger(Text);
    } catch (const EReportError&) {
    }
    // Numbers that are no 64-bit integer, like 1.5, 2e3 or 9223372036854775808, raise instead of
    // becoming text; the message shows at most 60 characters.
    if (ReadsAsNumber(Text)) {
        const std::string shown(Text.substr(0, 60));
        throw EReportError("'" + shown + (Text.size() > 60 ? "...'" : "'") +
                           " is a number that no key is (a fraction, an exponent or past 64 bits): it selects no "
                           "row, never a neighbouring one");
    }
    // Anything else, such as abc, becomes an SQL text literal through db::SqlQuoted.
    return SqlQuoted(Text);
}

namespace {

std::string SqlList(const std::vector<std::string>& Values, std::string (*Piece)(std::string_view))
{
    // An empty list gives null, so IN (null) stays valid SQL and matches no row.
    if (Values.empty())
        return "null";
    std::string out;
    for (const std::string& value : Values) {
        if (!out.empty())
            out += ',';
        out += Piece(value);
    }
    return out;
}

}  // namespace

// Each value is chosen separately, so "1" and "a" give 1,'a'.
std::string SqlValueList(const std::vector<std::string>& Values) { return SqlList(Values, SqlValue); }

std::string SqlTextList(const std::vector<std::string>& Values) { return SqlList(Values, SqlQuoted); }

}  // namespace report
