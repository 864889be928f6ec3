/*
 * Reference-counts start-up: only the first Initialize and the last matching Finalize reach
 * kelSerialize.
 */
#include "kelI18nLibrary.h"

#include "kelSerializeLibrary.h"

namespace {
int initCount = 0;
}

void kelI18nInitialize()
{
    if (initCount++ > 0)
        return;
    kelSerializeInitialize();
}

void kelI18nFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    kelSerializeFinalize();
}
