// The save dialog of a PDF file, as the report overview and the preview open
// it: a Dutch caption and file filter, the proposed name, and ".pdf" added to
// a name typed without it. Qt's own texts in it (labels, buttons) are Dutch
// through Qt's translation that the payroll GUI kit loads.
#pragma once

#include <string>

class QFileDialog;
class QWidget;

// Makes Dialog the PDF save dialog proposing the file Proposed.
void SetUpPdfSaveDialog(QFileDialog& Dialog, const std::string& Proposed);
// Asks for the file to save, proposing FileName; false when the clerk
// cancels, else FileName is the chosen file.
bool AskPdfSaveFileName(QWidget* Parent, std::string& FileName);
