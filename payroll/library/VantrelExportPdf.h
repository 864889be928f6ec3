// The work behind the export Exportpdf: a catalogue report as a PDF document,
// made without any dialog.
#pragma once

#include <optional>
#include <string>

// Logs in to the configured export database, runs the catalogue report named
// Description with the JSON parameters Parameters, logs out and answers the
// PDF document. Answers none (logged out) when the description names no
// runnable report or the report aborts itself, and, after writing why to the
// report log, when Parameters is neither blank nor a JSON object. A failed
// login (TVantrelError naming the database) and any other error pass to the
// caller after they have been written to the report log and the library has
// logged out. While it runs, messages for the
// user go to the report log and no window opens (TNoReportWindows; the login's
// update run shows no progress window).
std::optional<std::string> VantrelExportPdf(const std::string& Description, const std::string& Parameters);
