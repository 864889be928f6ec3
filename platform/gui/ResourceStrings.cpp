/*
 * Keeps one process-wide map from each identifier to its registered source text and its current
 * text. Registering seeds the current text with the source, SetResourceString replaces it, and
 * lookups give empty strings for unknown identifiers instead of raising. Both pack tables are
 * registered through the same check, so an identifier given two different sources raises during
 * start-up.
 */
#include "ResourceStrings.h"

#include "ClassBuilder.h"

#include <map>

namespace gui {

RTL_IMPLEMENT_CLASS(EResourceStringError, rtl::Exception)

namespace {

struct TEntry {
    std::string Source;
    std::string Text;
};

std::map<std::string, TEntry>& Registry()
{
    static std::map<std::string, TEntry> registry;
    return registry;
}

}  // namespace

void RegisterResourceString(const std::string& Identifier, const std::string& Source)
{
    // try_emplace leaves an existing entry untouched, so registering again with the same source
    // keeps a translation that was already set.
    auto [it, added] = Registry().try_emplace(Identifier, TEntry{Source, Source});
    if (!added && it->second.Source != Source)
        throw EResourceStringError("Resource string " + Identifier + " is registered with another text");
}

void SetResourceString(const std::string& Identifier, const std::string& Value)
{
    auto it = Registry().find(Identifier);
    if (it == Registry().end())
        throw EResourceStringError("Unknown resource string " + Identifier);
    it->second.Text = Value;
}

std::string ResourceString(const std::string& Identifier)
{
    auto it = Registry().find(Identifier);
    return it == Registry().end() ? std::string() : it->second.Text;
}

std::string ResourceSource(const std::string& Identifier)
{
    auto it = Registry().find(Identifier);
    return it == Registry().end() ? std::string() : it->second.Source;
}

bool IsResourceString(const std::string& Identifier)
{
    return Registry().count(Identifier) != 0;
}

void RegisterPackResourceStrings()
{
    for (const TResourceString& entry : BarResourceStrings())
        RegisterResourceString(entry.Identifier, entry.Source);
    for (const TResourceString& entry : GridResourceStrings())
        RegisterResourceString(entry.Identifier, entry.Source);
}

void ClearResourceStrings()
{
    Registry().clear();
}

}  // namespace gui
