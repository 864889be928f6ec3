// Start-up and shut-down of the dialog library (wobDialogs). Idempotent: each
// call of Initialize is matched by one of Finalize; the first initialises the
// libraries below (kelI18n with the rest, and the user interface kit).
#pragma once

void wobDialogsInitialize();
void wobDialogsFinalize();
