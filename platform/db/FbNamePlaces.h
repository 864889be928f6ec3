// Where each name of a query stands, as the Firebird 3 server reads the query.
//
// A view reads what the names of its query stand for, and a name stands for
// an object of the catalogue only in certain places: a relation or a
// selectable procedure in a FROM list, a routine where it is called, a
// generator in NEXT VALUE FOR and GEN_ID, a domain as a CAST's target. Every
// other name is a column (or an alias of a relation or of a column, which
// stands for nothing of the catalogue). So a column that bears the name of a
// table reads no table.
//
// The reader errs towards reading more: a name whose place it cannot tell
// from the tokens around it (after an alias in a FROM list, a keyword it does
// not know there) counts as a relation, the name of a WITH query counts as a
// relation too, and every name of a CAST's target counts as a domain. A
// query whose parentheses do not pair, or that holds a ";", has no places.
#pragma once

#include "FbLexer.h"

#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class TFbNamePlace {
    Object,     // a relation or procedure in a FROM list, a routine called, a WITH query's name
    Package,    // the package of a packaged routine: PKG in "PKG.F(...)"
    Generator,  // NEXT VALUE FOR G, GEN_ID(G, n)
    Domain,     // a name in a CAST's target type: CAST(x AS D), TYPE OF D, TYPE OF COLUMN T.C
    Column,     // a column, bare or qualified
};

struct TFbPlacedName {
    std::string Name;  // as the token spells it (FbLexer: unquoted names upper-cased)
    TFbNamePlace Place;
    bool operator==(const TFbPlacedName&) const = default;
};

struct TFbQueryNames {
    // Each name with its place, each pair once, in the order first met.
    std::vector<TFbPlacedName> Names;
    // A "*" or "A.*" in a select list: the query reads every column of what
    // it reads.
    bool AllColumns = false;
    // False: the tokens are no query whose names can be placed (no tokens,
    // parentheses that do not pair, a ";").
    bool Placed = false;
};

// Whether Word (upper-case) is one that the server reserves, and so names no
// object unquoted; the reader places no such word.
bool IsFbReservedWord(std::string_view Word);
const std::vector<std::string_view>& FbReservedWords();

// The places of the names of the query that starts at Tokens[From] and runs
// to the end (a view's text: "SELECT ..." or "WITH ... SELECT ...").
TFbQueryNames PlaceQueryNames(const std::vector<TFbToken>& Tokens, size_t From = 0);

}  // namespace db
