// The user account that the users form (TFrmUsers) edits: the host fills the
// form's fields from a TBL_USERS row and writes them back when the clerk
// presses Ok.
#pragma once

#include <cstdint>

class TFrmUsers;
namespace db {
class TFbConnection;
}

// Fills Form's fields from the account UserId (0: a new, active account; an id
// without row raises). The password is never read back: the field starts
// empty, and an empty password on Ok leaves the stored one alone. Account 1,
// the system account, is protected.
void LoadUserAccount(db::TFbConnection& Connection, int32_t UserId, TFrmUsers& Form);

// Writes Form's fields in one transaction: a new account takes the highest id
// plus one (UserId is set to it). A login name that another account has, an
// empty login name, a value too long for its column, or an account that went
// away raises and writes nothing. A typed password becomes the password of the
// database account of that login name when the administration is on a
// database server (the account the login connects with), written by the
// server when the transaction commits; a login that may not manage the
// server's accounts (not SYSDBA, not RDB$ADMIN) can set only its own password,
// and for another account raises a clear error with nothing written. The
// embedded engine checks no password, so there it is not stored and the clerk
// is told.
void SaveUserAccount(db::TFbConnection& Connection, TFrmUsers& Form);
