// The forms host's test program: one administration folder with the
// demonstration database, made before the tests and removed after them.
#pragma once

// Makes the folder, its configuration (VANTREL_CONFIG) and demo.fdb, and
// loads the library's parts once for the program.
void FormsHostTestInitialize();
void FormsHostTestFinalize();
