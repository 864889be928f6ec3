// Start-up and shut-down of the internationalisation library (kelI18n).
// Idempotent: each call of Initialize is matched by one of Finalize; the first
// initialises the libraries below (kelSerialize and, through it, the rest).
#pragma once

void kelI18nInitialize();
void kelI18nFinalize();
