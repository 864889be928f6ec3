// The choice of tables and columns of a Firebird database, without its window:
// the tables and their columns as a two-level tree of check marks, the set of
// columns the user switched off, and the choice saved to and loaded from an INI
// file (one section per table, one key per column, 1 checked and 0 switched off;
// a key that is missing counts as checked). The import and translate wizards
// connect through the selection's own connection and transaction and skip every
// column that IsDeselected reports.
//
// Table and column names come from the database's catalogue; they reach SQL only
// as quoted identifiers (QuoteIdentifier).
#pragma once

#include "kelItem.h"
#include "kelSets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {
class EFbError;
class TFbConnection;
class TFbTransaction;
}

// One table with switched-off columns.
class TTableItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TTableItem)
public:
    explicit TTableItem(std::string TableName = {});
    ~TTableItem() override;
    std::string GetName() override { return TableName; }

    std::string TableName;
    TkelNameOrderedSet* Columns;  // TkelStringItem per switched-off column; owned
};

// The TTableItems, ordered by table name. A table is in it only while at
// least one of its columns is switched off.
class TTableSet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TTableSet)
public:
    using TkelNameOrderedSet::TkelNameOrderedSet;
};

// Node states of the tree: 1 not checked, 2 checked.
constexpr int32_t kNodeUnchecked = 1;
constexpr int32_t kNodeChecked = 2;

struct TDBConfColumnNode {
    std::string Name;
    int32_t State = kNodeChecked;
};

struct TDBConfTableNode {
    std::string Name;
    int32_t State = kNodeChecked;
    std::vector<TDBConfColumnNode> Columns;
};

// A name from the catalogue as SQL text: in dialect 3 a quoted identifier
// (inner double quotes doubled); in dialect 1, where double quotes make a
// string, only a plain identifier is accepted (EDatabaseError otherwise).
std::string QuoteIdentifier(const std::string& Name, int32_t Dialect = 3);

// What a failure of the database engine means to the wizards.
enum class TFbFailure {
    ServerNotRunning,   // the server could not be reached
    InvalidConversion,  // a value did not fit its column or character set
    ClientError,        // any other failure
};
TFbFailure ClassifyFbError(const db::EFbError& E);

// The user tables of a connected database (views and system tables left out),
// in name order, and the columns of one of them in column order.
std::vector<std::string> UserTableNames(db::TFbConnection* Connection);
std::vector<std::string> TableColumnNames(db::TFbConnection* Connection, const std::string& Table);

// A text column of a table: CHAR, VARCHAR or a text blob, not computed and
// not of character set OCTETS (bytes).
struct TDBTextColumn {
    std::string Name;
    bool Fixed = false;  // CHAR: values come padded with spaces
    // Character set NONE: the engine converts nothing, values are read and
    // written as the bytes they are (often Windows-1252 in older databases).
    bool Untyped = false;
    // Character set WIN1252: the engine hands its values over in UTF-8.
    bool Win1252 = false;
};
std::vector<TDBTextColumn> TableTextColumns(db::TFbConnection* Connection, const std::string& Table);
// The values of a column that are not null, as read (in table order).
std::vector<std::string> ColumnValues(db::TFbConnection* Connection, const std::string& Table,
                                      const std::string& Column);
// A value as the translation databases hold their sentences: CHAR padding
// trimmed, then in the escaped form (\\ \n \r \t); empty for a value that
// is blank (nothing but spaces and control characters).
std::string SentenceOfValue(const std::string& Value, bool Fixed);

// The name a selection is saved under: FileName with the extension ".ini".
std::string SelectionFileName(const std::string& FileName);

class TDBConfSelection {
public:
    TDBConfSelection();
    ~TDBConfSelection();
    TDBConfSelection(const TDBConfSelection&) = delete;
    TDBConfSelection& operator=(const TDBConfSelection&) = delete;

    // Empties the switched-off columns and the tree and clears DatabaseName.
    void ResetSelection();

    std::string DatabaseName;
    // The administrator password for a server when there are no settings
    // (GSettings' DatabasePassword otherwise; the embedded engine checks
    // none); never logged.
    std::string Password = "plumfrost";

    // Frees the previous connection and makes a new one for
    // DatabaseName: disconnected, attaching as SYSDBA with the character set
    // UTF8 (the engine converts every column's own), the transaction
    // inactive and committing when the connection closes.
    void PrepareConnection();
    db::TFbConnection* Database() const { return FDatabase; }
    // The connection's default transaction: while it is active, every
    // statement of the connection runs in it.
    db::TFbTransaction* Transaction() const;
    // Closes the connection (when there is one).
    void CloseConnection();

    // Opens the connection, lists every user table with its columns (all
    // checked) and closes the connection again. Connection failures propagate.
    void ReadTables();
    // Fills the tree from names (used by ReadTables).
    void SetTables(const std::vector<std::pair<std::string, std::vector<std::string>>>& Tables);

    const std::vector<TDBConfTableNode>& Tables() const { return FTables; }
    TTableSet* Deselected() const { return FDeselected; }

    bool IsDeselected(const std::string& TableName, const std::string& ColumnName) const;
    void Deselect(const std::string& TableName, const std::string& ColumnName);
    void Reselect(const std::string& TableName, const std::string& ColumnName);

    // Toggles a table node (Column < 0) or one of its column nodes.
    void ToggleNode(size_t Table, int32_t Column = -1);
    // Every table that has columns, and its columns, checked or unchecked.
    void SelectAllNodes(bool Select);

    // Writes every column of every table (1 checked, 0 not) to FileName;
    // other sections and keys of the file stay. Step runs after each key.
    void SaveSelection(const std::string& FileName, const std::function<void()>& Step = {});
    // Reads the choice from FileName; a missing key counts as checked, tables
    // of the file that the tree lacks are ignored. Step runs after each table.
    void LoadSelection(const std::string& FileName, const std::function<void()>& Step = {});

private:
    TTableItem* TableItem(const std::string& TableName) const;

    TTableSet* FDeselected;
    std::vector<TDBConfTableNode> FTables;
    db::TFbConnection* FDatabase = nullptr;
};
