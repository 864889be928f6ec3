// A view's text as the Firebird 3 server's lexer reads it, and where each of
// its names stands: any bytes read in time linear in their length, and every
// name placed is one that the text spells.
#include "FbLexer.h"
#include "FbNamePlaces.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "db_view_text: %s\n", What);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const db::TFbStatement statement =
        db::ReadFbStatement(std::string_view(reinterpret_cast<const char*>(Data), Size));
    if (statement.Unreadable != db::TFbUnreadable::None && !statement.Tokens.empty())
        Fail("a statement that cannot be read whole has tokens");
    const db::TFbQueryNames names = db::PlaceQueryNames(statement.Tokens);
    if (names.Placed && statement.Tokens.empty())
        Fail("a query without tokens has places");
    if (!names.Placed && !names.Names.empty())
        Fail("a query without places names something");
    std::set<std::string> spelt;
    for (const db::TFbToken& token : statement.Tokens)
        if (token.Kind == db::TFbToken::TKind::Name || token.Kind == db::TFbToken::TKind::QuotedName)
            spelt.insert(token.Text);
    std::set<std::pair<std::string, db::TFbNamePlace>> placed;
    for (const db::TFbPlacedName& name : names.Names) {
        if (!spelt.count(name.Name))
            Fail("a placed name is none of the text's");
        if (!placed.emplace(name.Name, name.Place).second)
            Fail("a name is placed twice in one place");
    }
    return 0;
}
