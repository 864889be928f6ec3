/*
 * Text helpers for SQL statements. ParseSqlParams replaces each :name parameter with "?" and
 * records the names in order. SqlUpdatingTable picks out the table an UPDATE, INSERT INTO or FROM
 * refers to. Both skip quoted texts and comments through SkipQuotedOrComment, so colons and words
 * inside them are ignored. Further helpers check identifiers of at most 31 ASCII characters and
 * quote literal text.
 */
#include "SqlText.h"

#include "SysUtils.h"

#include <cctype>

namespace db {

namespace {

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c)
{
    // '$' and digits may follow a name's first character but cannot start one.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Skips a quoted text or a comment starting at i; answers the index after it, or
// i when none starts there.
size_t SkipQuotedOrComment(const std::string& s, size_t i)
{
    char c = s[i];
    if (c == '\'' || c == '"') {
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote is an escaped quote inside the text, so 'it''s' is read as one
                // quoted text.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // Unterminated quoted text runs to the end of the statement.
        return s.size();
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        size_t end = s.find('\n', i);
        // The newline itself is not consumed, so it is copied or scanned as ordinary text.
        return end == std::string::npos ? s.size() : end;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        size_t end = s.find("*/", i + 2);
        return end == std::string::npos ? s.size() : end + 2;
    }
    return i;
}

}  // namespace

TParsedSql ParseSqlParams(const std::string& Sql)
{
    TParsedSql result;
    result.Text.reserve(Sql.size());
    size_t i = 0;
    while (i < Sql.size()) {
        size_t skipped = SkipQuotedOrComment(Sql, i);
        // Quoted texts and comments are copied unchanged, so ':x' inside them is never a
        // parameter.
        if (skipped != i) {
            result.Text.append(Sql, i, skipped - i);
            i = skipped;
            continue;
        }
        // For "WHERE A = :Id AND B = :Id", Text becomes "WHERE A = ? AND B = ?" and ParamNames is
        // {"Id", "Id"}. Names repeat, one per "?".
        if (Sql[i] == ':' && i + 1 < Sql.size() && IsNameStart(Sql[i + 1])) {
            size_t j = i + 1;
            while (j < Sql.size() && IsNameChar(Sql[j]))
                ++j;
            result.ParamNames.push_back(Sql.substr(i + 1, j - i - 1));
            result.Text += '?';
            i = j;
            continue;
        }
        result.Text += Sql[i++];
    }
    return result;
}

std::string SqlUpdatingTable(const std::string& Sql)
{
    // Words at parenthesis depth 0, quoted texts and comments left out.
    std::vector<std::string> words;
    int depth = 0;
    size_t i = 0;
    while (i < Sql.size()) {
        size_t skipped = SkipQuotedOrComment(Sql, i);
        if (skipped != i) {
            // A double-quoted name right after FROM is a table in dialect 3.
            if (depth == 0 && Sql[i] == '"' && !words.empty())
                words.push_back(Sql.substr(i, skipped - i));
            i = skipped;
            continue;
        }
        char c = Sql[i];
        // Depth tracks parentheses, so words inside subqueries and column lists are never
        // collected.
        if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            ++i;
        } else if (IsNameChar(c)) {
            size_t j = i;
            while (j < Sql.size() && IsNameChar(Sql[j]))
                ++j;
            if (depth == 0)
                words.push_back(Sql.substr(i, j - i));
            i = j;
        } else {
            // Commas at depth 0 are kept as words so that tableAfter can tell a missing table from
            // a following word.
            if (depth == 0 && c == ',')
                words.push_back(",");
            ++i;
        }
    }
    // Surrounding double quotes are stripped: for "SELECT a, b FROM \"My T\"", the word after FROM
    // is "\"My T\"" and the result is "My T". A comma or the end of the statement gives "".
    auto tableAfter = [&](size_t k) -> std::string {
        if (k >= words.size() || words[k] == ",")
            return "";
        std::string name = words[k];
        if (name.size() >= 2 && name.front() == '"')
            return name.substr(1, name.size() - 2);
        return name;
    };
    // UPDATE and INSERT INTO are checked first; otherwise the first FROM at depth 0 decides, and
    // no FROM gives "".
    if (!words.empty()) {
        std::string first = rtl::UpperCase(words[0]);
        if (first == "UPDATE")
            return tableAfter(1);
        if (first == "INSERT" && words.size() > 1 && rtl::UpperCase(words[1]) == "INTO")
            return tableAfter(2);
    }
    for (size_t k = 0; k < words.size(); ++k)
        if (rtl::UpperCase(words[k]) == "FROM")
            return tableAfter(k + 1);
    return "";
}

bool IsSqlIdentifier(const std::string& Name)
{
    // An identifier must start with a letter and have at most 31 characters, so "_x" and a
    // 32-character name are both rejected.
    if (Name.empty() || Name.size() > 31 || !std::isalpha(static_cast<unsigned char>(Name[0])))
        return false;
    for (char c : Name)
        if (!IsNameChar(c) || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsSqlColumnName(const std::string& Name)
{
    size_t dot = Name.find('.');
    if (dot == std::string::npos)
        return IsSqlIdentifier(Name);
    // The name is split at the first dot only, so "A.B.C" fails because "B.C" is not an
    // identifier.
    return IsSqlIdentifier(Name.substr(0, dot)) && IsSqlIdentifier(Name.substr(dot + 1));
}

std::string SqlQuoted(const std::string& Text)
{
    return rtl::QuotedStr(Text);
}

}  // namespace db
