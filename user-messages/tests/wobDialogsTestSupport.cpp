/*
 * Implements the marking test translator and registers it with the class system under its base
 * class.
 */
#include "wobDialogsTestSupport.h"

#include "ClassBuilder.h"
#include "kelCompTransDB.h"

namespace wobtest {

RTL_IMPLEMENT_CLASS(TMarkTranslate, TkelCustomTranslate)

TMarkTranslate::TMarkTranslate() : TkelCustomTranslate(nullptr, "")
{
    SetCompTransRules(::CompTransRules);
}

std::string TMarkTranslate::Translate(const std::string& Text)
{
    // Empty input comes back unchanged, so "" never becomes "<>".
    return Text.empty() ? Text : "<" + Text + ">";
}

}  // namespace wobtest
