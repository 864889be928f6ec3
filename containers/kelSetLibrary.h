// Start-up and shut-down of the container library (kelSet).
#pragma once

void kelSetInitialize();
void kelSetFinalize();
