// Start-up and shut-down of the dialog library (wobDialogs). Idempotent: each
// call of Initialize is matched by one of Finalize; the first initialises the
// libraries below (the component rules, and through them kelI18n, the user
// interface kit and the rest).
#pragma once

void wobDialogsInitialize();
void wobDialogsFinalize();
