// Start-up and shut-down of the data layer (datasets, fields, the Firebird
// client layer). Idempotent; initialises the runtime layer first.
#pragma once

void rtlDbInitialize();
void rtlDbFinalize();
