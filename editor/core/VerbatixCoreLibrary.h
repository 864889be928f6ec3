// Start-up and shut-down of the editor's core (the part without Qt widgets).
// Idempotent: the first Initialize initialises the libraries below (the dialog
// library, and through it the translator and the rest).
#pragma once

void verbatixCoreInitialize();
void verbatixCoreFinalize();
