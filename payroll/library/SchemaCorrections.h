// Corrections of the payroll schema that came after the dated update steps:
// keys that stop two processes from doubling settings, report tabs, report
// groups and selections, the indexes of the wage run, the readers' table of id
// lists, the relation view's search name, and the administration role with
// its rights on every table, view, procedure, generator and exception (last,
// so that it covers what the others made). examples/payroll/schema.sql makes
// new databases with them; the update runner brings them to existing ones, on
// the road of the dated steps (in a transaction of their own, a failure rolled
// back and reported), at every login that finds one missing; one that would
// have to wait for another transaction's lock is skipped until a later login.
//
// Each correction tests first what it adds, so that it is safe to run again;
// one that adds a key first removes the rows the key would refuse, keeping the
// oldest of each (as the settings writer does).
#pragma once

#include <string>
#include <vector>

namespace SchemaCorrections {

// The names of the corrections that the database of the library's default
// connection lacks, in the order they are applied.
std::vector<std::string> Missing();
// Applies the correction Name in the current transaction; raises on a
// database error or for an unknown name.
void Apply(const std::string& Name);

}  // namespace SchemaCorrections
