// What the administration role (AdministrationRole, KV_ADMINISTRATIE) covers:
// the administration's own tables and views, procedures and generators (what
// examples/payroll/schema.sql makes), and the views of its selections that
// read nothing else. A clerk works through the role, so a view that the role
// may read gives him whatever the view reads: the role gets a selection's view
// only when everything the view reads is the administration's already, and
// loses it when that no longer holds. A view reads with its owner's rights, so
// a computed column that a database administrator adds to a program table
// (one that reads a table of his) is not the administration's, though the
// table is: the program's schema makes no computed column.
//
// The views whose right the program gave the role are recorded in
// TBL_ROLE_VIEWS (RoleViewsTable), which the role may read and not write: the
// login judges every recorded view again, whether or not a selection still
// names it, and takes back only rights that the record holds.
//
// What a view reads is judged from its own text (RDB$VIEW_SOURCE), read as the
// server reads it, each name for what it stands for where it stands
// (db::PlaceQueryNames): Firebird's dependency rows are no record of it, since
// dropping a view over a view deletes rows of the inner view's columns. The
// dependency rows are judged besides: either finding a read outside is enough.
//
// The login's role correction (SchemaCorrections) and a report import
// (ReportDefinitionFile) judge a view by the one rule here, Covers: the import
// first by its statement's text before the view is made, then, as the login,
// by the view's text and what Firebird records it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace db {
struct TFbToken;
}

namespace RoleCoverage {

// The administration's own objects of each kind: the role holds its rights on
// these; objects that a database administrator adds are left to him.
const std::vector<std::string>& ProgramRelations();
const std::vector<std::string>& ProgramProcedures();
const std::vector<std::string>& ProgramGenerators();
// The program's tables that the role may read and not write: the record of
// the views whose right the program gave the role (RoleViewsTable).
const std::vector<std::string>& ProgramReadOnlyRelations();

// The record of the views whose right to be read the program gave the role
// (column RV_VIEW), and the text of its description: a record without it has
// not yet taken in the views that an earlier version of the program granted.
extern const char* const RoleViewsTable;
extern const char* const RoleViewsDescription;

// An object that a view reads: its kind as RDB$DEPENDENCIES.RDB$DEPENDED_ON_TYPE
// numbers it, and its name as the catalogue spells it.
struct TRead {
    int32_t Kind = 0;
    std::string Name;
    bool operator==(const TRead&) const = default;
};
// The kinds this unit names.
enum : int32_t {
    KindTable = 0,
    KindView = 1,
    // A computed column of a table, named "TABLE.COLUMN".
    KindComputedColumn = 3,
    KindProcedure = 5,
    KindDomain = 9,
    KindCharacterSet = 11,
    KindGenerator = 14,
    KindFunction = 15,
    KindCollation = 17,
    KindPackage = 18,
};

// Whether the role covers Read, CoveredViews being the views of the
// selections that it covers: a table or view of the program's, RDB$DATABASE
// or such a view; a procedure or generator of the program's; a character set
// or collation (they read no data). Nothing else: no function is the
// program's, a cast to a domain runs the domain's check (which may read a
// table), no computed column is (the program's schema makes none: one that a
// table has is the database administrator's, and reads what he chose), and a
// kind not named here is not known to read nothing.
bool Covers(const TRead& Read, const std::set<std::string>& CoveredViews);

// A view that the role does not cover, and what it reads that the role does
// not cover (a view over such a view reads that view); or one whose text
// cannot be read whole, or that has none (Unreadable), so that what it reads
// cannot be told.
struct TUncoveredView {
    std::string View;
    std::vector<TRead> Outside;
    bool Unreadable = false;
};
// The views that the role may get or holds from the program: the "VW_..."
// views that TBL_SELECTIONS.SEL_TABLE names (a clerk can write that row) and
// those that the record names, not the program's own ones, taken only as
// plain upper-case identifiers from the catalogue (they go into a grant).
// Each is judged by what its text reads (QueryReads) and by what Firebird
// records that the view and its columns read (what a column's expression
// reads, a subquery or a function, is recorded under the column's field), and
// by every column of a table that they read (a computed one is outside). A
// view over another one is covered once that one is. Firebird records what a
// new view reads when the transaction that made it commits.
struct TRoleViews {
    std::vector<std::string> Covered;
    std::vector<TUncoveredView> Uncovered;
    // The judged views that a selection names, and those the record names.
    std::set<std::string> Selected;
    std::set<std::string> Recorded;
    // Names in the record that are no view of the database now (dropped).
    std::vector<std::string> Gone;
};
TRoleViews JudgeRoleViews();

// Whether the database holds the record (RoleViewsTable), and whether it has
// taken in the views that an earlier version of the program granted.
bool RoleViewsRecordExists();
bool RoleViewsRecordTakenIn();

// The relations that the role may read (it holds their select right), whoever
// granted it.
std::set<std::string> RelationsTheRoleReads();

// Reads as the clerk is told them: "de tabel X, de functie F en de view V".
std::string ReadsText(const std::vector<TRead>& Reads);

// The relation (table or view, the system's too) of the default connection's
// database that Name names as the catalogue spells it, if any.
std::optional<TRead> CatalogueRelation(const std::string& Name);

// What the query Tokens[From...] (a view's text, as db::ReadFbStatement reads
// it) reads in the default connection's database, each object once: every
// object of the database that a name can stand for where it stands (a
// relation, procedure or function in a FROM list or a call, a package, a
// generator, a domain), and the computed columns that it names (or reads by
// "*") of the tables it reads, directly or through a view it reads (judged by
// that view's own text). Nothing when the query's names cannot be placed.
std::optional<std::vector<TRead>> QueryReads(const std::vector<db::TFbToken>& Tokens, size_t From);

// What of Reads the role does not cover, in their order, each once; the
// selections' views that it covers are read from the default connection's
// database.
std::vector<TRead> ReadsOutside(const std::vector<TRead>& Reads);

}  // namespace RoleCoverage
