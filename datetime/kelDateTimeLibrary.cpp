#include "kelDateTimeLibrary.h"

#include "kelSetLibrary.h"

namespace {
int initCount = 0;
}

// The library's classes are registered for reading by the serialisation
// library, which keeps its own registry; nothing else is registered here.
void kelDateTimeInitialize()
{
    if (initCount++ > 0)
        return;
    kelSetInitialize();
}

void kelDateTimeFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    kelSetFinalize();
}
