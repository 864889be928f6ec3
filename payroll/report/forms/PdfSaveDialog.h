// The save dialog of a PDF file, as the report overview and the preview open
// it: a Dutch caption and file filter, the proposed name, blanks at the ends
// of a name dropped and ".pdf" added to every name that does not end in it
// (in any case), before the dialog asks whether to replace an existing file,
// so that it asks about the file that is written. A folder's name opens the
// folder; a name in a folder that does not exist, and a name that is only
// ".pdf", are refused in Dutch over the dialog, which stays open. Qt's own
// texts in it (labels, buttons, that question) are Dutch through Qt's
// translation that the payroll GUI kit loads.
#pragma once

#include <string>

class QFileDialog;
class QWidget;

// A new PDF save dialog proposing the file Proposed, a child of Parent (the
// caller's without one). It is always Qt's own dialog: a desktop's dialog
// would ask about replacing the name as typed.
QFileDialog* NewPdfSaveDialog(QWidget* Parent, const std::string& Proposed);
// Asks for the file to save, proposing FileName; false when the clerk
// cancels, else FileName is the chosen file.
bool AskPdfSaveFileName(QWidget* Parent, std::string& FileName);
