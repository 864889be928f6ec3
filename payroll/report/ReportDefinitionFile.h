// Report definition files: one catalogue report (a row of TBL_WORKFLOW_DESC)
// with its stored definition, its report group's description (a "RPGRP" row of
// TBL_DESCRIPTIONS with its picture) and the selections (TBL_SELECTIONS) that
// its filters name, carried in a compound file (CompoundFile.h):
//
//   "Version"          "2.0"
//   "SQL"              the kind, the description and the tab's caption, one a
//                      line, then the row text of the catalogue row (without
//                      WFD_REPORT and WFD_ID)
//   "Report"           WFD_REPORT
//   "Description_sql"  row text of the description (without DS_ID, DS_IMAGE)
//   "Description_img"  DS_IMAGE
//   "Filters"          the WFD_FILTER lines
//   "flt_sel_<name>"   row text of the selection of a filter (without SEL_ID)
//   "flt_qry_<name>"   "CREATE VIEW <table>(<columns>) AS <source>" for a
//                      selection over a view (its SEL_TABLE begins with "VW_")
//
// Text streams are 8-bit lines, each ended by CR LF. A row text is a line of
// field names joined by ", " (fields that are NULL, excluded, or the dates
// WFD_DATE_INSERTED and WFD_DATE_MODIFIED left out) and one line per field
// with its value, a CR LF inside a value written as the six characters
// "#13#10". Older files: without "Version" the version is "0.0"; files of
// version "1.0" have no kind and description lines, "0.0" no tab line either.
#pragma once

#include "Exceptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCompoundFile;
namespace db {
class TDataSet;
}
namespace rtl {
class TStrings;
}

// A file that is damaged or no report definition file.
RTL_DECLARE_EXCEPTION(EReportDefinitionError, rtl::Exception)

// ---- text streams and row texts

// The lines of a text stream: split at CR LF only, so a lone CR or LF stays in
// its line; a last line without CR LF counts.
std::vector<std::string> SplitTextLines(std::string_view Text);
// Every line followed by CR LF.
std::string JoinTextLines(const std::vector<std::string>& Lines);
// CR LF as "#13#10" and back.
std::string EscapeLineBreaks(std::string_view Value);
std::string UnescapeLineBreaks(std::string_view Value);

// One record as names and values (values with their line breaks).
struct TRowText {
    std::vector<std::string> Names;
    std::vector<std::string> Values;

    bool Empty() const { return Names.empty(); }
    // The value of the field Name (without regard to case); nil when absent.
    const std::string* Value(std::string_view Name) const;
    bool operator==(const TRowText&) const = default;
};

// The current record of DataSet without its NULL fields, the catalogue's two
// dates and the fields named in Excluded (a comma list, without regard to case).
TRowText RowTextOf(const db::TDataSet& DataSet, std::string_view Excluded);
// The lines of a row text: the names line, then one line per value.
std::vector<std::string> RowTextLines(const TRowText& Row);
// Reads a row text from Lines starting at First; no lines give an empty row.
// Raises EReportDefinitionError when a name is empty or a value line is missing.
TRowText ParseRowText(const std::vector<std::string>& Lines, size_t First = 0);

// ---- the file's content

struct TReportFilter {
    std::string Name;
    std::optional<TRowText> Selection;  // "flt_sel_" + Name
    std::optional<std::string> View;    // "flt_qry_" + Name
    bool operator==(const TReportFilter&) const = default;
};

struct TReportDefinition {
    // The "Version" stream's text, trimmed; none: the file has no such stream
    // (version "0.0").
    std::optional<std::string> Version;
    // Lines of "SQL" before the catalogue row; the kind and description only in
    // files of a version after "1.0", the tab caption in every file with a
    // version.
    int32_t Kind = 0;
    std::string Description;
    std::string TabCaption;
    TRowText Catalogue;
    std::optional<std::string> Report;
    std::optional<TRowText> ReportGroup;  // "Description_sql"
    std::optional<std::string> ReportGroupImage;
    // The "Filters" lines; none: no such stream.
    std::optional<std::vector<std::string>> FilterLines;
    // The filters that carry a selection or a view, in the order of their lines.
    std::vector<TReportFilter> Filters;

    // The version text compared as the file's readers always have (as text).
    std::string VersionText() const { return Version ? *Version : "0.0"; }
    bool HasKindLines() const { return VersionText() > "1.0"; }
    bool HasTabLine() const { return Version.has_value(); }
    // The report's name and kind: from the lines when the file has them, else
    // from the catalogue row.
    std::string ReportName() const;
    int32_t ReportKind() const;

    bool operator==(const TReportDefinition&) const = default;
};

// The definition in File; raises EReportDefinitionError for a file without the
// catalogue row ("SQL") or with damaged text streams.
TReportDefinition ReadReportDefinition(const TCompoundFile& File);
// The compound file of Definition, in the layout of its version. Streams
// whose name the format cannot hold are left out and their names added to
// Refused (when given).
TCompoundFile WriteReportDefinition(const TReportDefinition& Definition, std::vector<std::string>* Refused = nullptr);

// The name of a filter line ("name=column"): the text before the first "=";
// empty without one.
std::string FilterName(const std::string& Line);

// Whether Statement is one statement "CREATE VIEW <Table> [(<columns>)] AS
// SELECT ...", Table being a view table ("VW_..."), read as the Firebird 3
// server reads it (db::ReadFbStatement): the only statement that an import
// runs from a file.
bool IsOwnViewStatement(std::string_view Statement, const std::string& Table);

// ---- the database side (the connection registered as DefaultDatabaseName)

// The catalogue row ReportId with what the file carries of it; raises when
// there is no such row. Messages (may be nil) receives the export's progress.
TReportDefinition ExportedDefinition(int32_t ReportId, rtl::TStrings* Messages = nullptr);
// Writes the catalogue row ReportId to FileName: a file made aside and renamed
// over FileName once complete. A stream that cannot be made is shown through
// the message seam and left out; the export goes on.
void ExportReportDefinition(const std::string& FileName, int32_t ReportId, rtl::TStrings* Messages);

// Imports the report definition file FileName. All or nothing: inside the
// connection's transaction when one is active (the caller commits, or rolls
// back on an error), else in a transaction of its own. ReportOrder -1 keeps
// the file's order; an empty NewName keeps the file's name. With Overwrite the
// catalogue rows of that name and kind are replaced, keeping the highest of
// their ids. Progress lines go to Messages (may be nil).
// A view that a selection of the file carries is made when the database lacks
// it; one that is there is left as it is. Once the import has committed in a
// transaction of its own, the administration role gets the right to read each
// view it made (GrantAdministrationRights, in a further transaction) when what
// Firebird then records the view reads is covered by the role
// (RoleCoverage::JudgeRoleViews, the login's rule); a view that reads
// more stays without it, and the import says so in Messages and, from a file,
// in the report log ("... imported: <why>"). In the caller's transaction (an
// update step at login) the views wait for the login's role correction, which
// runs after the steps.
// Refusals, each with a line in the report log that names the file and why
// (the one gate for every road): a file that cannot be read, or is damaged,
// raises EReportDefinitionError "Het bestand kan niet geopend worden
// "<file>"! <what is wrong>" (the first part translated; what is wrong names
// the stream when one is) before anything is written; a view that is not
// there and cannot be made (a clerk's account may not make views), one whose
// statement names what the role does not cover (RoleCoverage: a clerk would
// read it through the view; the statement is read as the Firebird 3 server
// reads it, db::ReadFbStatement), one whose statement cannot be read whole
// that way or is longer than 64 KiB, and a selection written over a view
// ("VW_...") that is not there at the end (the file's statement was not run)
// each raise EReportDefinitionError with the translated reason (naming the
// view, and what it reads outside the administration, or who may import the
// file when the account lacks the right). Database errors pass through.
void ImportReportDefinition(const std::string& FileName, rtl::TStrings* Messages, int32_t ReportOrder,
                            bool Overwrite, const std::string& NewName);
// The definition in the file FileName; raises the error above when the file
// cannot be read or is damaged.
TReportDefinition ReadReportDefinitionFile(const std::string& FileName);
// Imports, with Overwrite and the file's name, a report that a database update
// ships: the file must carry the report's definition ("Report", not empty) and
// its report group ("Description_sql" with a row, and "Description_img");
// without them it is refused as a damaged file (the stream named) before
// anything is written, where the wizard's import would stop quietly halfway.
void ImportCompleteReportDefinition(const std::string& FileName, int32_t ReportOrder);
// The same import for a definition already read; its refusal (the view) raises
// as above, without a line in the report log (there is no file to name).
void ImportReportDefinition(const TReportDefinition& Definition, rtl::TStrings* Messages, int32_t ReportOrder,
                            bool Overwrite, const std::string& NewName);

// The report's name and kind of the file; false, and both empty, when the file
// cannot be read, what is wrong (the stream, when one is) then in *Why.
bool ReadReportNameAndKind(const std::string& FileName, std::string& Name, std::string& Kind,
                           std::string* Why = nullptr);
// Whether the catalogue holds a report of that name and kind.
bool ReportExists(const std::string& Name, int32_t Kind);
