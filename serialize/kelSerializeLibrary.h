// Start-up and shut-down of the serialisation library (kelSerialize).
//
// Initialize registers the library's serialisable classes (the header and
// version, the container classes and the date and time classes) in the class
// registry; Finalize unregisters them and frees the registry. Other libraries
// register their own classes the same way.
#pragma once

void kelSerializeInitialize();
void kelSerializeFinalize();
