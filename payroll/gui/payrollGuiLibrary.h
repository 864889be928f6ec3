// Start-up and shut-down of the payroll GUI kit. Idempotent; initialises the
// payroll services first and registers the built-in grid styles and the kit's
// form classes. In a program with a QApplication it puts the Qt message forms
// behind the user messaging, loads Qt's own Dutch texts (qtbase_nl, where the
// system has them: the file dialogs' labels and buttons), and it installs the
// status window as the cores' status lines (KvWindows().StatusLine).
#pragma once

void payrollGuiInitialize();
void payrollGuiFinalize();
