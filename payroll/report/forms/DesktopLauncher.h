// Opening a written file with the desktop's program for it, through the
// desktop's launcher (xdg-open on the search path), and knowing whether that
// worked: the launcher's exit code says so (a launcher that finds no viewer
// ends with a code other than 0), which Qt's own "open URL" does not report.
#pragma once

#include <functional>
#include <string>

// Starts the launcher on FileName and returns at once. Done is called once,
// from the event loop: true when the launcher ended with exit code 0; false
// when there is no launcher, it could not start, it crashed or it ended with
// another code. A launcher that keeps running (one that waits for its viewer)
// calls Done when it ends; the program does not wait for it.
void OpenWithDesktop(const std::string& FileName, std::function<void(bool Opened)> Done);
