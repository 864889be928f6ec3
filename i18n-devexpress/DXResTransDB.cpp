/*
 * Translates each entry of one resource-string group from its source text, in order, and installs
 * the answer under the entry's identifier.
 */
#include "DXResTransDB.h"

#include "ResourceStrings.h"

namespace {

void Install(std::span<const gui::TResourceString> Entries, IkelTranslator* Translator)
{
    for (const gui::TResourceString& entry : Entries)
        gui::SetResourceString(entry.Identifier, Translator->Translate(entry.Source));
}

}  // namespace

void DXBResTrans(IkelTranslator* Translator)
{
    Install(gui::BarResourceStrings(), Translator);
}

void DXQGResTrans(IkelTranslator* Translator)
{
    Install(gui::GridResourceStrings(), Translator);
}
