// The windows that the payroll cores open while they work: the status window
// (lines of a long run, the Lisp interpreter's errors and traces) and the
// data-loading window (the update run's progress). The cores reach them
// through these functions, which the forms libraries install when they start
// (the status window: payroll/gui; the data-loading window:
// payroll/library/forms), so that no core links widget code.
//
// Every member may be empty: then there is no window and the caller goes on
// without it. A program without the forms leaves them empty; the installed
// functions themselves open nothing in a program without a QApplication.
#pragma once

#include <functional>
#include <string>

struct TKvWindows {
    // Adds Line to the status window (opening one when none is open); false
    // when there is no status window to write to.
    std::function<bool(const std::string& Line)> StatusLine;
    // Shows (creating when needed) the data-loading window with Title and
    // Text; Reset puts its clock back, else the clock moves on by one picture.
    std::function<void(const std::string& Title, const std::string& Text, bool Reset)> ShowProgress;
    // Closes the data-loading window, if one is shown.
    std::function<void()> CloseProgress;
};

// The process-wide set, filled by the forms libraries' initialisation.
TKvWindows& KvWindows();
