// Start-up and shut-down of the editor's Qt front end. Idempotent: the first
// Initialize initialises the core and the Qt translation adapters below it.
#pragma once

void verbatixGuiInitialize();
void verbatixGuiFinalize();
