// Start-up and shut-down of the logging library (kelLog). Initialize makes the
// process-wide timing log (LogClass), Finalize frees it.
#pragma once

void kelLogInitialize();
void kelLogFinalize();
