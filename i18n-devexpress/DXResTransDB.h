// Translation of the kit's resource strings (ResourceStrings.h): each entry's
// English source text is translated and installed as the text shown from then
// on. The source is always the entry's own English text, so a second call
// after another region was loaded translates from English again. Results are
// installed as the translator answers them (marks included). An exception of
// the translator passes to the caller; the entries done before it stay.
#pragma once

#include "kelTranslator.h"

// The bars, side bar, bar navigator, library and docking group.
void DXBResTrans(IkelTranslator* Translator);
// The grid, editors, filters, export, library and page-control group.
void DXQGResTrans(IkelTranslator* Translator);
