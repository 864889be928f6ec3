/*
 * Splits a script into statements the way isql reads it, then runs them in order on a connection.
 * SplitSqlScript copies quoted texts and comments whole, so a terminator inside them ends nothing.
 * ExecuteSqlScript compares a folded, comment-free form of each statement (from Words) to handle
 * COMMIT, ROLLBACK and isql-only SET commands itself. Every other statement goes unchanged to
 * ExecuteDirect.
 */
#include "FbScript.h"

#include "FbConnection.h"
#include "SysUtils.h"

#include <cctype>
#include <sstream>

namespace db {

namespace {

// The statement without its comments, blanks folded: for recognising commands.
std::string Words(const std::string& statement)
{
    std::string out;
    size_t i = 0;
    while (i < statement.size()) {
        char c = statement[i];
        if (c == '-' && i + 1 < statement.size() && statement[i + 1] == '-') {
            size_t end = statement.find('\n', i);
            i = end == std::string::npos ? statement.size() : end;
            continue;
        }
        if (c == '/' && i + 1 < statement.size() && statement[i + 1] == '*') {
            size_t end = statement.find("*/", i + 2);
            i = end == std::string::npos ? statement.size() : end + 2;
            continue;
        }
        // Any byte up to the space, control characters included, counts as a blank, and a run of
        // them becomes one space, never a leading one: "  set\n\tterm ^" gives "set term ^".
        if (static_cast<unsigned char>(c) <= ' ') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    // Drops the single space a trailing run of blanks leaves behind.
    return rtl::Trim(out);
}

}  // namespace

std::vector<std::string> SplitSqlScript(const std::string& Script)
{
    std::vector<std::string> statements;
    // The lambda below can change this, so a SET TERM takes effect for every statement after it.
    std::string terminator = ";";
    std::string current;
    size_t i = 0;
    auto finish = [&] {
        std::string words = Words(current);
        std::string upper = rtl::UpperCase(words);
        // For "SET TERM ^ ;" the piece cut at ";" is "SET TERM ^ ", so rest is "^"; the later "SET
        // TERM ; ^" is cut at "^" and restores ";". A SET TERM is never kept as a statement.
        if (upper.starts_with("SET TERM ")) {
            std::string rest = rtl::Trim(words.substr(9));
            if (!rest.empty())
                terminator = rest.substr(0, rest.find(' '));
        } else if (!words.empty()) {
            statements.push_back(rtl::Trim(current));
        }
        current.clear();
    };
    while (i < Script.size()) {
        char c = Script[i];
        // A doubled quote stays inside the text; an unclosed quote runs to the end of the script.
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < Script.size()) {
                if (Script[j] == c) {
                    if (j + 1 < Script.size() && Script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, Script.size());
            current.append(Script, i, j - i);
            i = j;
            continue;
        }
        if (c == '-' && i + 1 < Script.size() && Script[i + 1] == '-') {
            size_t end = Script.find('\n', i);
            end = end == std::string::npos ? Script.size() : end;
            current.append(Script, i, end - i);
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < Script.size() && Script[i + 1] == '*') {
            size_t end = Script.find("*/", i + 2);
            end = end == std::string::npos ? Script.size() : end + 2;
            current.append(Script, i, end - i);
            i = end;
            continue;
        }
        // Checked only after quotes and comments, so a terminator inside them is copied like any
        // other character.
        if (Script.compare(i, terminator.size(), terminator) == 0) {
            finish();
            i += terminator.size();
            continue;
        }
        current += c;
        ++i;
    }
    // A last statement with no terminator is kept as well.
    finish();
    return statements;
}

void ExecuteSqlScript(TFbConnection* Connection, const std::string& Script)
{
    static const char* const isqlSettings[] = {
        "SQL",   "NAMES",   "AUTODDL",  "ECHO",        "LIST",          "BAIL",     "STATS",       "PLAN",
        "PLANONLY", "COUNT", "HEADING", "WARNINGS",  "WNG",      "BLOBDISPLAY", "BLOB", "TIME",
        "SQLDA_DISPLAY", "ROWCOUNT", "WIDTH", "TRANSACTION",
    };
    for (const std::string& statement : SplitSqlScript(Script)) {
        std::string words = rtl::UpperCase(Words(statement));
        if (words == "COMMIT" || words == "COMMIT WORK" || words == "ROLLBACK" || words == "ROLLBACK WORK") {
            // Without an active transaction, COMMIT and ROLLBACK do nothing.
            if (Connection->InTransaction()) {
                if (words.starts_with("COMMIT"))
                    Connection->Commit();
                else
                    Connection->Rollback();
                Connection->StartTransaction();
            }
            continue;
        }
        if (words.starts_with("SET ")) {
            // With no second blank, find gives npos and the substring runs to the end. "SET SQL
            // DIALECT 3" gives "SQL" and is skipped; "SET GENERATOR G TO 5" is executed.
            std::string second = words.substr(4, words.find(' ', 4) - 4);
            bool skip = false;
            for (const char* setting : isqlSettings)
                skip = skip || second == setting;
            if (skip)
                continue;
        }
        Connection->ExecuteDirect(statement);
    }
}

}  // namespace db
