#include "FbNamePlaces.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>

namespace db {

namespace {

using TKind = TFbToken::TKind;

// Words of the server's that no object can bear unquoted: such a word names
// nothing of the catalogue (LEFT( is the built-in routine, COUNT the
// aggregate). Only words the server reserves: a test holds each to the
// engine, which refuses them as a table's name.
const char* const ReservedWords[] = {
    "ALL", "AND", "ANY", "AS", "AVG", "BETWEEN", "BIGINT", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE",
    "CAST", "CHAR", "CHARACTER", "CHARACTER_LENGTH", "CHAR_LENGTH", "COLLATE", "COLUMN", "COUNT", "CROSS",
    "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION",
    "CURRENT_USER", "DATE", "DAY", "DECIMAL", "DISTINCT", "DOUBLE", "ELSE", "END", "ESCAPE", "EXISTS", "EXTRACT",
    "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FROM", "FULL", "GROUP", "HAVING", "HOUR", "IN", "INNER", "INTEGER",
    "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LOWER", "MAX", "MIN", "MINUTE", "MONTH", "NATURAL", "NOT",
    "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET", "ON", "OR", "ORDER", "OUTER", "OVER", "PLAN", "POSITION",
    "PRECISION", "RECURSIVE", "RIGHT", "ROWS", "ROW_COUNT", "SECOND", "SELECT", "SET", "SIMILAR", "SMALLINT", "SOME",
    "SUM", "THEN", "TIME", "TIMESTAMP", "TRAILING", "TRIM", "TRUE", "UNION", "UNKNOWN", "UPPER", "USER", "USING",
    "VALUE", "VALUES", "VARCHAR", "WHEN", "WHERE", "WITH", "YEAR",
};

// What the reader reads at one level of parentheses.
enum class TClause {
    Expression,  // a select list's item, a condition, a routine's arguments
    Select,      // after SELECT: its list, up to its FROM
    From,        // a FROM list
    Condition,   // a join's ON or USING, up to the next join or the end of the list
    With,        // WITH's queries, up to their SELECT
};

// Where a FROM list stands in one of its relation references.
enum class TRef {
    Expect,      // after FROM, JOIN or ",": a relation, a procedure or "(" comes
    InRef,       // in the reference's name: "." and a packaged procedure, or "(" and its arguments
    AfterRef,    // after the reference: an alias (AS optional), a join or the end
    AfterAlias,  // after the alias
};

// Where WITH's list stands in one of its queries.
enum class TCte { ExpectName, AfterName, AfterAs, AfterQuery };

// What closing a level of parentheses does to the level around it.
enum class TAfter { Nothing, RefAfterRef, RefAfterAlias, CteAfterQuery };

struct TLevel {
    TClause Clause = TClause::Expression;
    TRef Ref = TRef::Expect;
    TCte Cte = TCte::ExpectName;
    TAfter After = TAfter::Nothing;
    bool Start = true;        // none of the level's tokens read yet
    bool Cast = false;        // the arguments of CAST
    bool CastTarget = false;  // in them, after AS: the target type
    bool GenId = false;       // the arguments of GEN_ID, before their first token
};

class TPlacer {
public:
    TPlacer(const std::vector<TFbToken>& Tokens, size_t From) : FTokens(Tokens), FFrom(From) {}

    TFbQueryNames Place()
    {
        TFbQueryNames none;
        if (FFrom >= FTokens.size())
            return none;
        FLevels.push_back(TLevel{});
        for (FAt = FFrom; FAt < FTokens.size(); ++FAt)
            if (!Read())
                return none;
        if (FLevels.size() != 1)
            return none;
        FNames.Placed = true;
        return std::move(FNames);
    }

private:
    // The token Offset places from the current one, or null outside the query.
    const TFbToken* At(ptrdiff_t Offset) const
    {
        const ptrdiff_t at = static_cast<ptrdiff_t>(FAt) + Offset;
        return at < static_cast<ptrdiff_t>(FFrom) || at >= static_cast<ptrdiff_t>(FTokens.size()) ? nullptr
                                                                                                  : &FTokens[at];
    }
    static bool IsSymbol(const TFbToken* Token, const char* Text)
    {
        return Token && Token->Kind == TKind::Symbol && Token->Text == Text;
    }
    // An unquoted name: a keyword only so (a quoted one is always a name).
    static bool IsWord(const TFbToken* Token, const char* Word)
    {
        return Token && Token->Kind == TKind::Name && Token->Text == Word;
    }
    static bool IsWordOf(const TFbToken* Token, std::initializer_list<const char*> Words)
    {
        return std::any_of(Words.begin(), Words.end(), [Token](const char* Word) { return IsWord(Token, Word); });
    }
    static bool IsName(const TFbToken* Token)
    {
        return Token && (Token->Kind == TKind::Name || Token->Kind == TKind::QuotedName);
    }

    void Add(TFbNamePlace Place)
    {
        const TFbToken& token = FTokens[FAt];
        if (token.Kind == TKind::Name && IsFbReservedWord(token.Text))
            return;
        if (FPlaced.emplace(token.Text, Place).second)
            FNames.Names.push_back({token.Text, Place});
    }

    // The reserved words that end a FROM list (with UNION, WITH and FOR, which
    // have other uses too). The server reserves them all: none is a name
    // unquoted.
    // The current token is one of them.
    bool EndsFromList() const
    {
        const TFbToken* token = At(0);
        return IsWordOf(token, {"WHERE", "GROUP", "HAVING", "ORDER", "PLAN", "ROWS", "FETCH", "OFFSET", "UNION"}) ||
               (IsWord(token, "WITH") && !IsWord(At(-1), "STARTING")) ||
               (IsWord(token, "FOR") && !IsWord(At(-1), "VALUE"));
    }
    // The current token is one of a join's words before JOIN (LEFT and RIGHT
    // are routines too).
    bool IsJoinKind() const
    {
        const TFbToken* token = At(0);
        return IsWordOf(token, {"INNER", "OUTER", "CROSS", "NATURAL", "FULL"}) ||
               (IsWordOf(token, {"LEFT", "RIGHT"}) && !IsSymbol(At(1), "("));
    }

    bool Read()
    {
        const TFbToken* token = At(0);
        TLevel& level = FLevels.back();
        const bool start = level.Start;
        level.Start = false;
        const bool genId = level.GenId;
        level.GenId = false;
        const bool afterDot = IsSymbol(At(-1), ".");
        if (level.Clause == TClause::From && level.Ref == TRef::InRef && !IsSymbol(token, ".") &&
            !IsSymbol(token, "(") && !(IsName(token) && afterDot))
            level.Ref = TRef::AfterRef;

        if (token->Kind == TKind::Symbol)
            return ReadSymbol(level);
        if (!IsName(token))
            return true;

        if (IsWord(At(-1), "FOR") && IsWord(At(-2), "VALUE") && IsWord(At(-3), "NEXT")) {
            Add(TFbNamePlace::Generator);
            return true;
        }
        if (genId) {
            Add(TFbNamePlace::Generator);
            return true;
        }
        if (level.Cast && !level.CastTarget && IsWord(token, "AS")) {
            level.CastTarget = true;
            return true;
        }
        if (level.CastTarget) {
            Add(TFbNamePlace::Domain);
            return true;
        }
        if (IsWord(token, "SELECT")) {
            level.Clause = TClause::Select;
            return true;
        }
        if (start && IsWord(token, "WITH")) {
            level.Clause = TClause::With;
            level.Cte = TCte::ExpectName;
            return true;
        }
        switch (level.Clause) {
        case TClause::With:
            ReadWithName(level);
            return true;
        case TClause::From:
            ReadFromName(level, afterDot);
            return true;
        case TClause::Select:
            if (IsWord(token, "FROM") && !(IsWord(At(-1), "DISTINCT") && IsWordOf(At(-2), {"IS", "NOT"}))) {
                level.Clause = TClause::From;
                level.Ref = TRef::Expect;
                return true;
            }
            if (IsWord(token, "UNION")) {
                level.Clause = TClause::Expression;
                return true;
            }
            // An alias of a select list's item.
            if (IsWord(At(-1), "AS"))
                return true;
            break;
        case TClause::Condition:
            if (IsWord(token, "JOIN") || IsJoinKind()) {
                level.Clause = TClause::From;
                level.Ref = IsWord(token, "JOIN") ? TRef::Expect : TRef::AfterAlias;
                return true;
            }
            if (EndsFromList()) {
                level.Clause = TClause::Expression;
                return true;
            }
            break;
        case TClause::Expression:
            if (IsWord(token, "UNION"))
                return true;
            break;
        }
        ReadExpressionName(afterDot);
        return true;
    }

    bool ReadSymbol(TLevel& Level)
    {
        const TFbToken* token = At(0);
        if (IsSymbol(token, ";"))
            return false;
        if (IsSymbol(token, "(")) {
            TLevel child;
            if (Level.Clause == TClause::From) {
                switch (Level.Ref) {
                case TRef::Expect:
                    // A derived table or a joined list in parentheses.
                    child.Clause = TClause::From;
                    child.After = TAfter::RefAfterRef;
                    break;
                case TRef::InRef:
                    child.After = TAfter::RefAfterRef;
                    break;
                case TRef::AfterRef:
                case TRef::AfterAlias:
                    child.After = TAfter::RefAfterAlias;
                    break;
                }
            } else if (Level.Clause == TClause::With) {
                if (Level.Cte == TCte::AfterAs)
                    child.After = TAfter::CteAfterQuery;
            } else if (!Level.CastTarget) {
                child.Cast = IsWord(At(-1), "CAST");
                child.GenId = IsWord(At(-1), "GEN_ID");
            }
            FLevels.push_back(child);
            return true;
        }
        if (IsSymbol(token, ")")) {
            if (FLevels.size() == 1)
                return false;
            const TAfter after = FLevels.back().After;
            FLevels.pop_back();
            TLevel& outer = FLevels.back();
            switch (after) {
            case TAfter::Nothing:
                break;
            case TAfter::RefAfterRef:
                outer.Ref = TRef::AfterRef;
                break;
            case TAfter::RefAfterAlias:
                outer.Ref = TRef::AfterAlias;
                break;
            case TAfter::CteAfterQuery:
                outer.Cte = TCte::AfterQuery;
                break;
            }
            return true;
        }
        if (IsSymbol(token, "*")) {
            if (IsSymbol(At(-1), ".") || IsWordOf(At(-1), {"SELECT", "DISTINCT", "ALL"}) || IsWord(At(1), "FROM") ||
                IsSymbol(At(1), ","))
                FNames.AllColumns = true;
            return true;
        }
        if (IsSymbol(token, ",")) {
            if (Level.Clause == TClause::From || Level.Clause == TClause::Condition) {
                Level.Clause = TClause::From;
                Level.Ref = TRef::Expect;
            } else if (Level.Clause == TClause::With) {
                Level.Cte = TCte::ExpectName;
            }
        }
        return true;
    }

    void ReadWithName(TLevel& Level)
    {
        const TFbToken* token = At(0);
        if (Level.Cte == TCte::ExpectName && IsWord(token, "RECURSIVE"))
            return;
        if (Level.Cte == TCte::AfterName && IsWord(token, "AS")) {
            Level.Cte = TCte::AfterAs;
            return;
        }
        // A query's name: one that bears a relation's name counts as that
        // relation. A name elsewhere here is none the reader knows: it counts
        // as a relation too.
        Add(TFbNamePlace::Object);
        Level.Cte = TCte::AfterName;
    }

    void ReadFromName(TLevel& Level, bool AfterDot)
    {
        const TFbToken* token = At(0);
        switch (Level.Ref) {
        case TRef::Expect:
            // Whatever stands here is read: no keyword can.
            Add(IsSymbol(At(1), ".") ? TFbNamePlace::Package : TFbNamePlace::Object);
            Level.Ref = TRef::InRef;
            return;
        case TRef::InRef:
            // A packaged procedure's name: its package counts.
            if (AfterDot)
                return;
            break;
        case TRef::AfterRef:
        case TRef::AfterAlias:
            break;
        }
        if (IsWord(token, "JOIN")) {
            Level.Ref = TRef::Expect;
            return;
        }
        if (IsJoinKind()) {
            Level.Ref = TRef::AfterAlias;
            return;
        }
        if (IsWordOf(token, {"ON", "USING"})) {
            Level.Clause = TClause::Condition;
            return;
        }
        if (EndsFromList()) {
            Level.Clause = TClause::Expression;
            return;
        }
        if (Level.Ref == TRef::AfterRef) {
            if (!IsWord(token, "AS"))
                Level.Ref = TRef::AfterAlias;
            return;
        }
        // After an alias nothing but a join or the end may come: a name the
        // reader does not know here counts as a relation.
        Add(IsSymbol(At(1), ".") ? TFbNamePlace::Package : TFbNamePlace::Object);
        Level.Ref = TRef::InRef;
    }

    void ReadExpressionName(bool AfterDot)
    {
        if (AfterDot) {
            // A column of a relation or an alias; a packaged routine when called.
            if (!IsSymbol(At(1), "("))
                Add(TFbNamePlace::Column);
            return;
        }
        if (IsSymbol(At(1), ".")) {
            // A relation's or alias's name before its column; a package's before its routine.
            if (IsName(At(2)) && IsSymbol(At(3), "("))
                Add(TFbNamePlace::Package);
            return;
        }
        Add(IsSymbol(At(1), "(") ? TFbNamePlace::Object : TFbNamePlace::Column);
    }

    const std::vector<TFbToken>& FTokens;
    const size_t FFrom;
    size_t FAt = 0;
    std::vector<TLevel> FLevels;
    TFbQueryNames FNames;
    std::set<std::pair<std::string, TFbNamePlace>> FPlaced;
};

}  // namespace

bool IsFbReservedWord(std::string_view Word)
{
    return std::any_of(std::begin(ReservedWords), std::end(ReservedWords),
                       [Word](const char* Reserved) { return Word == Reserved; });
}

const std::vector<std::string_view>& FbReservedWords()
{
    static const std::vector<std::string_view> words(std::begin(ReservedWords), std::end(ReservedWords));
    return words;
}

TFbQueryNames PlaceQueryNames(const std::vector<TFbToken>& Tokens, size_t From)
{
    return TPlacer(Tokens, From).Place();
}

}  // namespace db
