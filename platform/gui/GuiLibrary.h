// Start-up and shut-down of the user interface kit (rtlGui). Idempotent, like
// every library's pair; the kit's resource strings are registered here.
#pragma once

void rtlGuiInitialize();
void rtlGuiFinalize();
