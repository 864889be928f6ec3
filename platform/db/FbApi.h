// Internal to the Firebird layer: thin wrappers over the client library's C API
// (ibase.h). Nothing outside platform/db includes this header.
#pragma once

#include "DbCommon.h"
#include "FbClient.h"

#include <ctime>  // ibase.h needs struct tm
#include <ibase.h>

#include <memory>
#include <string>
#include <vector>

namespace db::fb {

static_assert(sizeof(isc_db_handle) == sizeof(TFbHandle));

// A status vector; Check raises EFbError when the call failed. Warnings (a
// successful call whose vector carries isc_arg_warning) never raise.
struct Status {
    ISC_STATUS_ARRAY v{};
    ISC_STATUS* operator&() { return v; }
};

[[noreturn]] void Raise(const ISC_STATUS* status, const std::string& statement = {});
inline void Check(ISC_STATUS result, const ISC_STATUS* status, const std::string& statement = {})
{
    if (result != 0)
        Raise(status, statement);
}
// The status vector holds the engine error Code (as its main error or a later one).
bool StatusHas(const ISC_STATUS* status, ISC_STATUS code);
// The status vector says that the connection to the database is gone.
bool ConnectionLost(const ISC_STATUS* status);
// The status vector says that the account lacks a right (EFbError::LacksRight).
bool LacksRight(const ISC_STATUS* status);
// The text of a warning left in a status vector after a successful call; "" when none.
std::string WarningText(const ISC_STATUS* status);
// The engine's text of the status vector, its parts separated by line feeds.
std::string StatusText(const ISC_STATUS* status);

// TDateTime <-> engine dates (days since 1858-11-17, times in 1/10000 s).
ISC_TIMESTAMP ToTimestamp(TDateTime value);
TDateTime FromTimestamp(const ISC_TIMESTAMP& value);

std::string ReadBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id);
ISC_QUAD WriteBlob(isc_db_handle* db, isc_tr_handle* tr, const std::string& bytes);

// The field type of an integer variable, scaled (NUMERIC, DECIMAL) or not. Scaled
// ones are doubles (ftFloat) unless exactDecimals (see Sqlda::SetExactDecimals):
// then 16- and 32-bit ones of up to four decimals are ftBCD (a Currency holds
// every value), the others ftFMTBcd (a TDecimal).
TFieldType ScaledFieldType(const XSQLVAR& var, bool exactDecimals);

// An XSQLDA with its own buffers.
class Sqlda {
public:
    explicit Sqlda(int count = 1);
    XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(raw_.data()); }
    const XSQLDA* Get() const { return reinterpret_cast<const XSQLDA*>(raw_.data()); }
    int Count() const { return Get()->sqld; }
    XSQLVAR& Var(int i) { return Get()->sqlvar[i]; }
    const XSQLVAR& Var(int i) const { return Get()->sqlvar[i]; }
    // Grows to hold n variables (the contents are lost).
    void Resize(int n);
    // Points every variable at buffers sized for its described type (and marks
    // every variable nullable, remembering which ones the engine described so).
    void AllocateBuffers();
    bool Nullable(int i) const { return nullable_[static_cast<size_t>(i)]; }
    // Variable i reads as this value (the type is chosen by the value).
    void Bind(int i, const Variant& value, TFieldType type, isc_db_handle* db, isc_tr_handle* tr);
    // The value of variable i after a fetch, in the kind records hold.
    Variant Value(int i, isc_db_handle* db, isc_tr_handle* tr) const;
    // NUMERIC and DECIMAL columns read exactly, as ScaledFieldType says (SQL
    // dialect 3, where they are scaled integers of up to 18 digits); otherwise as
    // doubles (dialect 1, whose payroll databases expect floats).
    void SetExactDecimals(bool Value) { exactDecimals_ = Value; }
    bool ExactDecimals() const { return exactDecimals_; }

private:
    Variant ScaledValue(const XSQLVAR& var, int64_t raw) const;

    bool exactDecimals_ = false;
    std::vector<char> raw_;
    std::vector<std::vector<char>> buffers_;
    std::vector<short> nulls_;
    std::vector<bool> nullable_;
};

// A prepared statement of one attachment.
class Statement {
public:
    Statement(isc_db_handle* db, unsigned short dialect);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // sql uses "?" for its parameters.
    void Prepare(isc_tr_handle* tr, const std::string& sql);
    int Type() const { return type_; }
    bool HasCursor() const { return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd; }
    Sqlda& In() { return in_; }
    Sqlda& Out() { return out_; }
    const std::string& Sql() const { return sql_; }

    void Execute(isc_tr_handle* tr);
    bool Fetch();
    void CloseCursor();
    // Before a statement runs again: a cursor left open whose transaction has
    // ended since (a dataset closed half way, a failed fetch) was closed by the
    // engine with it, so a refused close is no failure here.
    void DropCursor();
    bool CursorOpen() const { return cursorOpen_ || singleton_; }
    // Rows inserted, changed or deleted by the last execution.
    int64_t RowsAffected();
    // The warning of the last call ("" when none).
    const std::string& Warning() const { return warning_; }

private:
    // Closes an open cursor; answers the engine's result.
    ISC_STATUS FreeCursor(Status& st);

    isc_db_handle* db_;
    isc_stmt_handle handle_ = 0;
    unsigned short dialect_;
    int type_ = 0;
    bool cursorOpen_ = false;
    bool singleton_ = false;  // an executed procedure's output row waits
    Sqlda in_;
    Sqlda out_;
    std::string sql_;
    std::string warning_;
};

}  // namespace db::fb
