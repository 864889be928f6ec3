// Start-up and shut-down of the runtime layer. Idempotent; every program and test
// main calls the Initialize of the libraries it uses (each initialises its own
// dependencies first).
#pragma once

void rtlInitialize();
void rtlFinalize();
