// Start-up and shut-down of the date/time library (kelDateTime).
#pragma once

void kelDateTimeInitialize();
void kelDateTimeFinalize();
