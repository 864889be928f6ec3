// The user account that the users form (TFrmUsers) edits: the host fills the
// form's fields from a TBL_USERS row and writes them back when the clerk
// presses Ok.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TFrmUsers;
namespace db {
class TFbConnection;
class TFbTransaction;
}

// The TBL_USERS row of an account as the form read it (empty for a new one).
struct TUserAccountRow {
    std::vector<std::string> Values;
    // The form's fields as they were filled from the row: a field that is
    // still so on Ok leaves its column as the row holds it.
    struct TFields {
        std::string Ident, FirstName, LastName, Description;
        double BirthDate = 0;
        bool Active = true;
        int32_t LanguageIndex = 0;
    } Loaded;
};

// Fills Form's fields from the account UserId (0: a new, active account; an id
// without row raises) and answers the row as read. The password is never read
// back: the field starts empty, and an empty password on Ok leaves the stored
// one alone. Account 1, the system account, is protected.
TUserAccountRow LoadUserAccount(db::TFbConnection& Connection, int32_t UserId, TFrmUsers& Form);

// The id for a new account, drawn in Transaction from the generator GN_USERS:
// never one that another transaction draws, also before either commits.
int32_t NewUserId(db::TFbConnection& Connection, db::TFbTransaction& Transaction);

// Writes Form's fields in one transaction: a new account takes its id from
// NewUserId (UserId is set to it). Of an existing account only the columns
// whose field differs from Read.Loaded are written (the full name when first
// or last name does; the login name when it differs other than in case and
// spaces; the language when a list position is chosen): what the clerk left
// as it was stays as the row holds it (a NULL language stays NULL), and with
// no such column and no password typed nothing is written at all. An
// existing account is written only while its row is still as Read holds it
// (read again, locked, in the writing transaction): a row that another clerk
// saved meanwhile, or removed, raises and writes nothing. After the write Read holds the row as written. A login
// name that another account has, an empty login name, or a value too long
// for its column raises and writes nothing. The full name (US_NAME) takes
// what fits of first and last name. A typed password becomes the password of the
// database account of that login name when the administration is on a
// database server (the account the login connects with), written by the
// server when the transaction commits, and the account is granted the
// administration's role (AdministrationRole) in that transaction. The names
// go into the account when they are plain ASCII, cut to its 31 characters,
// and are left out otherwise. A password that the server cannot take as
// typed (over 255 bytes, or other than printable ASCII) is refused before
// anything is written. A login that may not manage the
// server's accounts (not SYSDBA, not RDB$ADMIN) can set only its own password,
// and for another account raises a clear error with nothing written. The
// embedded engine checks no password, so there it is not stored and the clerk
// is told. The writing transaction does not wait for a lock: a row that another
// open transaction holds raises at once, saying the user is in use, and a login
// name that another open transaction gives an account raises as one in use.
// Refusals are Dutch; the server's error behind a failed account write is
// nested in the one raised (std::rethrow_if_nested), for the log only.
void SaveUserAccount(db::TFbConnection& Connection, TFrmUsers& Form, TUserAccountRow& Read);

// The question to ask before Form's Ok changes the password of the account
// the administration logs in with (user 1, or the login name of the logon
// file, or of the settings without one), naming the file that holds the old
// password; empty when Ok changes no such password (none typed, or the
// embedded engine, which stores none).
std::string LogonPasswordWarning(db::TFbConnection& Connection, const TFrmUsers& Form);
