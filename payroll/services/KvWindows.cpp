/*
 * Keeps one process-wide TKvWindows, made on first use.
 */
#include "KvWindows.h"

TKvWindows& KvWindows()
{
    static TKvWindows windows;
    return windows;
}
