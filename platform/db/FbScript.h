// SQL scripts: a text of statements as isql reads it.
#pragma once

#include <string>
#include <vector>

namespace db {

class TFbConnection;

// The statements of Script: ";" ends a statement outside quoted texts and
// comments; "SET TERM <t> <current>" makes <t> the terminator (for procedure
// bodies). Statements holding nothing but blanks and comments are dropped.
std::vector<std::string> SplitSqlScript(const std::string& Script);

// Runs the statements of Script in order (ExecuteDirect: each in the active
// transaction, or committed on its own). "COMMIT [WORK]" commits an active
// default transaction and starts it again; "ROLLBACK [WORK]" likewise rolls it
// back; isql's own settings ("SET SQL DIALECT", "SET NAMES", "SET AUTODDL", ...)
// are skipped. A failing statement raises its EFbError (which names it); a
// select is refused that way, with a message that says so (its rows would go
// nowhere), and the statements before it stay run.
void ExecuteSqlScript(TFbConnection* Connection, const std::string& Script);

}  // namespace db
