// Reading statement texts: ":name" parameters, the table a select reads, and the
// checks that keep outside text from changing a statement.
#pragma once

#include <string>
#include <vector>

namespace db {

struct TParsedSql {
    std::string Text;                     // every ":name" replaced by "?"
    std::vector<std::string> ParamNames;  // one per "?", in the order they appear
};

// Finds the ":name" parameters of Sql (a name is a letter or "_" followed by
// letters, digits, "_" and "$"). Texts in single or double quotes and comments
// ("-- ..." to the end of the line, "/* ... */") are not scanned.
TParsedSql ParseSqlParams(const std::string& Sql);

// The first table named after FROM (outside parentheses), or after UPDATE, INSERT
// INTO or DELETE FROM; "" when there is none.
std::string SqlUpdatingTable(const std::string& Sql);

// A plain SQL identifier: a letter followed by letters, digits, "_" and "$", at
// most 31 characters (what dialect 1 allows without quotes).
bool IsSqlIdentifier(const std::string& Name);

// A column as a statement may name it: an identifier, optionally qualified by a
// table or alias ("rel.REL_ID").
bool IsSqlColumnName(const std::string& Name);

// Text as a single-quoted SQL literal, inner quotes doubled.
std::string SqlQuoted(const std::string& Text);

}  // namespace db
