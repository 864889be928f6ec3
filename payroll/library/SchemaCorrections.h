// Corrections of the payroll schema that came after the dated update steps:
// keys that stop two processes from doubling settings, report tabs, report
// groups and selections, the indexes of the wage run, the readers' table of id
// lists, the relation view's search name, the user accounts' id generator,
// generators that stand past their tables' keys, and the administration role
// with its rights on the administration's own tables, views, procedures and
// generators (ProgramObjects; last, so that it covers what the others made)
// and on the views of its selections that report imports made (those that
// read only what the role covers), with the record of the views it gave the
// role (TBL_ROLE_VIEWS).
// examples/payroll/schema.sql makes new databases with them; the update runner
// brings them to existing ones, on the road of the dated steps (in a
// transaction of their own, a failure rolled back and reported), at every
// login that finds one missing, and judges what is missing again after they
// ran (a correction can make another one missing); the generators move
// before the dated steps too (MissingBeforeSteps). One that would have to
// wait for another transaction's lock, or that the login's account has no
// right to make or even to test, is skipped until a later login (one with the
// rights, for the latter).
//
// Each correction tests first what it adds, so that it is safe to run again;
// one that adds a key first removes the rows the key would refuse, keeping the
// oldest of each (as the settings writer does).
#pragma once

#include <string>
#include <vector>

namespace SchemaCorrections {

// The names of the corrections that the database of the library's default
// connection lacks, in the order they are applied. One whose test the
// login's account may not run counts as lacking.
std::vector<std::string> Missing();
// The corrections that the dated update steps need before they run (the
// generators past their keys), missing ones in order.
std::vector<std::string> MissingBeforeSteps();
// What a message calls the correction Name: its Dutch description (Name
// itself for a name that is no correction).
std::string Description(const std::string& Name);
// Applies the correction Name in the current transaction; raises on a
// database error (db::EFbError::LacksRight when the login's account may not
// make it) or for an unknown name. The answer is what the correction has to
// tell the clerk once it is committed (Dutch lines; the administration
// role's says each selection's view whose right it took back, and why).
std::vector<std::string> Apply(const std::string& Name);

// A correction that waits for the administrator: the unique key on the login
// name while two accounts share a name in different case (which one is meant
// is the administrator's call), with two such login names.
struct TWaitingCorrection {
    std::string Name;
    std::string LoginName;
    std::string OtherLoginName;
};
// The corrections of the default connection's database that wait, and why.
std::vector<TWaitingCorrection> Waiting();

// The administration's own tables and views, procedures and generators: what
// examples/payroll/schema.sql makes (RoleCoverage's lists). The administration
// role holds its rights on these (read only on the record of the views the
// program gave it, TBL_ROLE_VIEWS) and on the views of the selections that
// read nothing else (RoleCoverage::JudgeRoleViews); the program records each
// view it gives the role, and judges every recorded view again at every login
// that may: the right on one that reads anything else now is taken back, and
// the view forgotten. Rights that the program did not give, and objects that
// a database administrator adds, are left to him.
std::vector<std::string> ProgramObjects();

// Every generator of the schema with the table and key column it numbers. The
// correction "generators past their keys" moves a generator that stands
// below its table's highest key past it (never backwards).
struct TGeneratorKey {
    const char* Generator;
    const char* Table;
    const char* Key;
};
const std::vector<TGeneratorKey>& GeneratorKeys();

}  // namespace SchemaCorrections
