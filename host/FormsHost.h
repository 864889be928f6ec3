// The forms host: what vantrel-forms does between its start and its end, in a
// running QApplication, so that a test drives it with a real event loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TFrmKorVane;
class TFrmUsers;
struct TUserAccountRow;
namespace db {
class TFbConnection;
}

// A command line of vantrel-forms, read.
struct TFormsCommand {
    std::vector<std::string> Words;  // DATABASE overview KIND, or DATABASE form CLASS [NUMBER]
    std::string Grab;                // --grab FILE.png: the picture to draw
    bool Overview = false;
    int32_t Kind = 0;                // the report group, or the number of the form's row
};

// Reads a command line of vantrel-forms (the words after the program name)
// without showing anything, so that it needs no display: answers -1 when it
// names a form to show, else the exit code after the usage (2; --help: 0,
// on standard output) or the refusal (1) has been printed.
int ParseFormsCommand(const std::vector<std::string>& Words, TFormsCommand& Command);

// Runs a command line of vantrel-forms (the words after the program name):
// logs in, gives the session the administration's activities and the user's
// rights, shows the report overview or the administration form modally (or
// draws it with --grab) and logs out. Answers the program's exit code: 0
// done, 1 failed, 2 wrong arguments, 143 ended by SIGTERM (or SIGINT: 130).
int RunFormsHost(const std::vector<std::string>& Words);

// What the host does when a form closes: OK posts every dataset the form's
// controls are bound to that is being edited and commits their transactions
// (a failure is shown in the clerk's words, naming the field when one is to
// blame, and answers false: the form stays open); a new record left untouched
// is dropped, not added. Cancel and the window's close button cancel the edits
// and roll the transactions back.
bool CloseFormData(TFrmKorVane& Form, int Result);

// What the host does when the users form closes: OK writes the account while
// its row is still as Read holds it (a refusal, also of a row another clerk
// saved meanwhile, is shown and answers false: the form stays open with what
// was typed). A new password for the account the administration logs in with
// is said first, naming the file that holds the old one; the clerk may go
// back to the form. Cancel, Escape, the close button and an ending signal
// write nothing.
bool CloseUsersForm(TFrmUsers& Form, db::TFbConnection& Connection, TUserAccountRow& Read, int Result);
