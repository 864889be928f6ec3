/*
 * Wraps the engine's isc_ client calls for the data layer. Status vectors become EFbError
 * exceptions with flags for lost connections, lock conflicts and missing rights, TDateTime values
 * convert to and from ISC_TIMESTAMP, and blobs are read and written whole in segments. Sqlda owns
 * an XSQLDA together with one data buffer and one null indicator per column, points each XSQLVAR
 * at them, and translates between Variant and the engine's formats in Bind and Value. Statement
 * takes one handle through Prepare (describe output and input, then allocate both buffer sets),
 * Execute, Fetch and the cursor calls. Buffers must be allocated after every describe and before
 * any Bind or Value, because Resize discards them.
 */
#include "FbApi.h"

#include "SysUtils.h"

#include <cmath>
#include <cstring>

namespace db::fb {

// ---------------------------------------------------------------- status

std::string StatusText(const ISC_STATUS* status)
{
    std::string text;
    const ISC_STATUS* p = status;
    char buffer[1024];
    // fb_interpret formats one message per call and advances p past it, so the loop joins every
    // message of the vector, one per line.
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!text.empty())
            text += '\n';
        text += buffer;
    }
    return text;
}

void Raise(const ISC_STATUS* status, const std::string& statement)
{
    std::string text = StatusText(status);
    // status[1] holds the first error code, which is shown when no message could be formatted.
    if (text.empty())
        text = "Unknown database error " + std::to_string(status[1]);
    // isc_sqlcode derives the SQL code from the same vector, and the statement text travels with
    // the error.
    EFbError error(text, status[1], static_cast<int32_t>(isc_sqlcode(status)), statement);
    error.SetConnectionLost(ConnectionLost(status));
    // Any of these codes anywhere in the vector marks the error as a lock conflict.
    for (ISC_STATUS code : {isc_lock_conflict, isc_lock_timeout, isc_deadlock, isc_update_conflict, isc_obj_in_use})
        if (StatusHas(status, code))
            error.SetLockConflict(true);
    error.SetLacksRight(LacksRight(status));
    throw error;
}

namespace {

// Messages of the engine's DDL facility that iberror.h gives no name: a grant
// refused because the grantor lacks the right or its grant option ("no grant
// option for privilege ... on table/view ...", "no ... privilege with grant
// option on ..."): numbers 167 to 174, 299 (on DDL) and 300 (on an object);
// a revoke of another account's grant by one that may not name the grantor
// ("Only SYSDBA or database owner can use GRANTED BY clause"): 252.
constexpr ISC_STATUS DynMessage(ISC_STATUS Number)
{
    // Composes a status code from a fixed base, the facility number 8 shifted into the upper bits,
    // and the message number. The static_assert below checks this scheme against a named code.
    return ISC_STATUS(335544320) + (ISC_STATUS(8) << 16) + Number;
}
static_assert(DynMessage(189) == isc_dyn_no_grant_admin_opt);

}  // namespace

bool LacksRight(const ISC_STATUS* status)
{
    for (ISC_STATUS code : {isc_no_priv, isc_dyn_no_priv, isc_grant_nopriv, isc_grant_nopriv_on_base,
                            isc_dyn_no_grant_admin_opt, DynMessage(252), DynMessage(299), DynMessage(300)})
        if (StatusHas(status, code))
            return true;
    // Message numbers 167 to 174 are checked as a range.
    for (ISC_STATUS number = 167; number <= 174; ++number)
        if (StatusHas(status, DynMessage(number)))
            return true;
    return false;
}

bool ConnectionLost(const ISC_STATUS* status)
{
    for (ISC_STATUS code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                            isc_conn_lost, isc_att_shutdown, isc_shutdown})
        if (StatusHas(status, code))
            return true;
    return false;
}

bool StatusHas(const ISC_STATUS* status, ISC_STATUS code)
{
    // Walks the vector cluster by cluster up to isc_arg_end, never past ISC_STATUS_LENGTH. Only
    // isc_arg_gds clusters are compared, so a warning carrying the same code does not count.
    for (size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;) {
        if (status[i] == isc_arg_gds && status[i + 1] == code)
            return true;
        // A counted-string argument takes three slots (type, length, pointer), and every other
        // argument takes two.
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

std::string WarningText(const ISC_STATUS* status)
{
    // Text is produced only for a success (isc_arg_gds 0) followed directly by a warning. An error
    // vector, or a vector with no warning, gives "".
    if (status[0] != isc_arg_gds || status[1] != 0 || status[2] != isc_arg_warning)
        return "";
    // Interpretation starts at the warning's own cluster.
    return StatusText(status + 2);
}

// ---------------------------------------------------------------- dates

namespace {

constexpr ISC_LONG kDateOffset = 15018;  // 1899-12-30 counted from 1858-11-17
constexpr double kTicksPerDay = 864000000.0;  // 1/10000 s

}  // namespace

ISC_TIMESTAMP ToTimestamp(TDateTime value)
{
    double days = std::trunc(value);
    // The time of day comes from the magnitude of the fraction, rounded to ticks. For example, 1.5
    // gives day 1 and 432000000 ticks, stored as date 15019.
    auto ticks = static_cast<int64_t>(std::llround(std::fabs(value - days) * kTicksPerDay));
    auto day = static_cast<int64_t>(days);
    // A fraction that rounds to a whole day, such as 0.99999999999, carries into the day count
    // with time 0, so the time never reaches a full day.
    if (ticks >= static_cast<int64_t>(kTicksPerDay)) {
        ticks -= static_cast<int64_t>(kTicksPerDay);
        ++day;
    }
    ISC_TIMESTAMP ts;
    ts.timestamp_date = static_cast<ISC_DATE>(day + kDateOffset);
    ts.timestamp_time = static_cast<ISC_TIME>(ticks);
    return ts;
}

TDateTime FromTimestamp(const ISC_TIMESTAMP& value)
{
    double days = static_cast<double>(static_cast<int64_t>(value.timestamp_date) - kDateOffset);
    double time = static_cast<double>(value.timestamp_time) / kTicksPerDay;
    // For negative day counts the time is subtracted, mirroring ToTimestamp's use of the
    // fraction's magnitude. Date 15017 with 216000000 ticks reads back as -1.25.
    return days >= 0 ? days + time : days - time;
}

// ---------------------------------------------------------------- blobs

std::string ReadBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id)
{
    Status st;
    isc_blob_handle blob = 0;
    Check(isc_open_blob2(&st, db, tr, &blob, &id, 0, nullptr), st.v);
    std::string bytes;
    char buffer[32768];
    for (;;) {
        unsigned short length = 0;
        ISC_STATUS result = isc_get_segment(&st, &blob, &length, sizeof buffer, buffer);
        // isc_segment means the segment was longer than the buffer and more of it follows, so
        // those bytes are kept like a full segment. isc_segstr_eof ends the loop without
        // appending.
        if (result != 0 && st.v[1] != isc_segment) {
            if (st.v[1] == isc_segstr_eof)
                break;
            // The blob is closed with a separate status so that st still holds the read error that
            // Raise reports.
            Status ignored;
            isc_close_blob(&ignored, &blob);
            Raise(st.v);
        }
        bytes.append(buffer, length);
    }
    Check(isc_close_blob(&st, &blob), st.v);
    return bytes;
}

ISC_QUAD WriteBlob(isc_db_handle* db, isc_tr_handle* tr, const std::string& bytes)
{
    Status st;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    Check(isc_create_blob2(&st, db, tr, &blob, &id, 0, nullptr), st.v);
    for (size_t offset = 0; offset < bytes.size();) {
        // Segments of at most 32768 bytes fit the unsigned short length of isc_put_segment. An
        // empty text writes no segment and yields an empty blob.
        size_t chunk = std::min<size_t>(bytes.size() - offset, 32768);
        if (isc_put_segment(&st, &blob, static_cast<unsigned short>(chunk), bytes.data() + offset)) {
            Status ignored;
            // Cancelling discards the partly written blob, and the separate status keeps the write
            // error in st.
            isc_cancel_blob(&ignored, &blob);
            Raise(st.v);
        }
        offset += chunk;
    }
    Check(isc_close_blob(&st, &blob), st.v);
    // The returned id is what Bind stores in a blob parameter's buffer.
    return id;
}

// ---------------------------------------------------------------- Sqlda

Sqlda::Sqlda(int count)
{
    Resize(count);
}

void Sqlda::Resize(int n)
{
    // At least one slot is kept, so the XSQLDA always has room for one XSQLVAR.
    if (n < 1)
        n = 1;
    // Zeroing clears every XSQLVAR, data and indicator pointers included, so the buffers are
    // dropped below and AllocateBuffers must run again before the area is used.
    raw_.assign(XSQLDA_LENGTH(n), 0);
    XSQLDA* da = Get();
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    buffers_.clear();
    nulls_.clear();
    nullable_.clear();
}

namespace {

size_t StorageSize(const XSQLVAR& var)
{
    // Gives the bytes a column's value needs, by its type with the null flag masked off and by its
    // described length.
    switch (var.sqltype & ~1) {
    case SQL_VARYING:
        // Variable text carries a two-byte length before its bytes.
        return static_cast<size_t>(var.sqllen) + 2;
    case SQL_TEXT:
        return static_cast<size_t>(var.sqllen);
    case SQL_SHORT:
        return sizeof(ISC_SHORT);
    case SQL_LONG:
        return sizeof(ISC_LONG);
    case SQL_INT64:
        return sizeof(ISC_INT64);
    case SQL_FLOAT:
        return sizeof(float);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return sizeof(double);
    case SQL_TIMESTAMP:
        return sizeof(ISC_TIMESTAMP);
    case SQL_TYPE_DATE:
        return sizeof(ISC_DATE);
    case SQL_TYPE_TIME:
        return sizeof(ISC_TIME);
    case SQL_BLOB:
    case SQL_ARRAY:
        return sizeof(ISC_QUAD);
    case SQL_BOOLEAN:
        return 1;
    default:
        // Any other type takes the described length.
        return static_cast<size_t>(var.sqllen);
    }
}

template <class T>
T Load(const char* p)
{
    T v;
    // memcpy reads from the byte buffer without any alignment or aliasing requirement on p.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void StoreTo(std::vector<char>& buffer, T v)
{
    // Resizing may move the data, so after storing the caller must point sqldata at the buffer
    // again, as Bind does at its end.
    buffer.resize(sizeof v);
    std::memcpy(buffer.data(), &v, sizeof v);
}

// scale is the engine's negative sqlscale: raw 12345 with scale -2 gives 12345 / 100 = 123.45.
double Scale(int64_t raw, int scale)
{
    // Dividing by the exact power of ten gives the nearest double of the decimal.
    return static_cast<double>(raw) / std::pow(10.0, -scale);
}

}  // namespace

void Sqlda::AllocateBuffers()
{
    int n = Count();
    buffers_.assign(static_cast<size_t>(n), {});
    // One indicator per column, sized here once, since each XSQLVAR keeps a pointer into this
    // vector.
    nulls_.assign(static_cast<size_t>(n), 0);
    nullable_.assign(static_cast<size_t>(n), true);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& var = Var(i);
        // The described nullability is recorded before the null flag is set on every column. From
        // then on, every value, even one of a column described as not nullable, travels with an
        // indicator.
        nullable_[static_cast<size_t>(i)] = (var.sqltype & 1) != 0;
        auto& buffer = buffers_[static_cast<size_t>(i)];
        // At least one byte, so even a zero-length column has a valid data pointer.
        buffer.assign(std::max<size_t>(StorageSize(var), 1), 0);
        var.sqldata = buffer.data();
        var.sqlind = &nulls_[static_cast<size_t>(i)];
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
    }
}

void Sqlda::Bind(int i, const Variant& value, TFieldType type, isc_db_handle* db, isc_tr_handle* tr)
{
    XSQLVAR& var = Var(i);
    auto& buffer = buffers_[static_cast<size_t>(i)];
    short& null = nulls_[static_cast<size_t>(i)];
    // The column's current type without the null flag. It selects the blob, Boolean, date and time
    // handling below.
    int described = var.sqltype & ~1;
    // A null value only sets the indicator to -1, and the type and buffer stay as they were.
    if (value.IsNull()) {
        null = -1;
        var.sqldata = buffer.data();
        return;
    }
    null = 0;
    // For a blob column, the bytes are first written as a new blob in tr, and the parameter then
    // carries that blob's id.
    if (described == SQL_BLOB) {
        StoreTo(buffer, WriteBlob(db, tr, value.AsString()));
        var.sqltype = SQL_BLOB | 1;
        // Memo fields are marked as text blobs (subtype 1), while other blobs keep the subtype
        // they had.
        var.sqlsubtype = type == TFieldType::ftMemo ? 1 : var.sqlsubtype;
    } else {
        switch (value.Kind()) {
        case TVarKind::Null:
            break;
        case TVarKind::Integer:
        case TVarKind::Boolean: {
            // Booleans arrive as 0 or 1 through AsInt64.
            int64_t v = value.AsInt64();
            if (described == SQL_BOOLEAN) {
                StoreTo(buffer, static_cast<char>(v != 0));
                var.sqltype = SQL_BOOLEAN | 1;
                var.sqllen = 1;
                var.sqlscale = 0;
                break;
            }
            // Integers are sent at 32 bits when they fit and at 64 bits otherwise, always with
            // scale 0.
            if (v >= INT32_MIN && v <= INT32_MAX) {
                StoreTo(buffer, static_cast<ISC_LONG>(v));
                var.sqltype = SQL_LONG | 1;
                var.sqllen = sizeof(ISC_LONG);
            } else {
                StoreTo(buffer, static_cast<ISC_INT64>(v));
                var.sqltype = SQL_INT64 | 1;
                var.sqllen = sizeof(ISC_INT64);
            }
            var.sqlscale = 0;
            break;
        }
        case TVarKind::Float:
            StoreTo(buffer, value.AsFloat());
            var.sqltype = SQL_DOUBLE | 1;
            var.sqllen = sizeof(double);
            var.sqlscale = 0;
            break;
        case TVarKind::Currency:
        case TVarKind::Decimal: {
            // The engine's own form: a 64-bit integer and its scale.
            TDecimal d = value.AsDecimal();
            StoreTo(buffer, static_cast<ISC_INT64>(d.Value));
            var.sqltype = SQL_INT64 | 1;
            var.sqllen = sizeof(ISC_INT64);
            // A Currency with raw value 125000 goes out as 125000 with sqlscale -4.
            var.sqlscale = static_cast<ISC_SHORT>(-d.Scale);
            break;
        }
        case TVarKind::DateTime: {
            // The value is split once. Date or time columns take only their half, and any other
            // column takes the full timestamp.
            ISC_TIMESTAMP ts = ToTimestamp(value.AsDateTime());
            if (described == SQL_TYPE_DATE) {
                StoreTo(buffer, ts.timestamp_date);
                var.sqltype = SQL_TYPE_DATE | 1;
                var.sqllen = sizeof(ISC_DATE);
            } else if (described == SQL_TYPE_TIME) {
                StoreTo(buffer, ts.timestamp_time);
                var.sqltype = SQL_TYPE_TIME | 1;
                var.sqllen = sizeof(ISC_TIME);
            } else {
                StoreTo(buffer, ts);
                var.sqltype = SQL_TIMESTAMP | 1;
                var.sqllen = sizeof(ISC_TIMESTAMP);
            }
            var.sqlscale = 0;
            break;
        }
        case TVarKind::String: {
            const std::string& s = value.StringRef();
            // Texts over 32765 bytes raise here, before anything is bound.
            if (s.size() > 32765)
                DatabaseError("A text parameter of " + std::to_string(s.size()) +
                              " bytes is longer than the engine takes outside a blob");
            // The bytes are copied without a terminator. An empty text still gets one byte, so
            // data() points at storage while sqllen stays 0.
            buffer.assign(s.begin(), s.end());
            if (buffer.empty())
                buffer.push_back(0);
            // The text is sent as fixed text of exactly its byte length, with subtype 0.
            var.sqltype = SQL_TEXT | 1;
            var.sqllen = static_cast<ISC_SHORT>(s.size());
            var.sqlscale = 0;
            var.sqlsubtype = 0;
            break;
        }
        }
    }
    // This is set last because StoreTo and assign may have moved the buffer's storage.
    var.sqldata = buffer.data();
    var.sqlind = &null;
}

TFieldType ScaledFieldType(const XSQLVAR& var, bool exactDecimals)
{
    int type = var.sqltype & ~1;
    // Without exact decimals (dialect below 3, as set in Prepare), every scaled column reads as
    // ftFloat.
    if (var.sqlscale < 0 && !exactDecimals)
        return TFieldType::ftFloat;
    // SHORT or LONG with at most four decimals reads as ftBCD, and INT64 or more decimals reads as
    // ftFMTBcd. So LONG at sqlscale -2 gives ftBCD, and INT64 at -2 gives ftFMTBcd.
    if (var.sqlscale < 0)
        return type != SQL_INT64 && var.sqlscale >= -4 ? TFieldType::ftBCD : TFieldType::ftFMTBcd;
    switch (type) {
    case SQL_SHORT:
        return TFieldType::ftSmallint;
    case SQL_LONG:
        return TFieldType::ftInteger;
    // Unscaled INT64, and any type not named above, maps to ftLargeint.
    default:
        return TFieldType::ftLargeint;
    }
}

Variant Sqlda::ScaledValue(const XSQLVAR& var, int64_t raw) const
{
    // Scaled columns have a negative sqlscale, so its negation is the decimal count: raw 12345 at
    // sqlscale -2 is {12345, 2}.
    TDecimal exact{raw, -var.sqlscale};
    switch (ScaledFieldType(var, exactDecimals_)) {
    case TFieldType::ftFloat:
        return Variant(Scale(raw, var.sqlscale));
    case TFieldType::ftBCD:
        return Variant(Variant(exact).AsCurrency());  // 32 bits and four decimals at most: always fits
    case TFieldType::ftFMTBcd:
        return Variant(exact);
    default:
        return Variant(raw);
    }
}

Variant Sqlda::Value(int i, isc_db_handle* db, isc_tr_handle* tr) const
{
    const XSQLVAR& var = Var(i);
    // AllocateBuffers sets the null flag on every column, so the indicator is consulted for each
    // one, and a negative indicator means null.
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return Variant();
    const char* p = var.sqldata;
    switch (var.sqltype & ~1) {
    case SQL_TEXT: {
        size_t n = static_cast<size_t>(var.sqllen);
        // Fixed text comes padded with blanks to its length, and trailing blanks are trimmed, so
        // "ab  " reads as "ab".
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return Variant(std::string(p, n));
    }
    case SQL_VARYING:
        // The two-byte length prefix gives the byte count.
        return Variant(std::string(p + 2, static_cast<size_t>(Load<ISC_USHORT>(p))));
    case SQL_SHORT:
        return ScaledValue(var, Load<ISC_SHORT>(p));
    case SQL_LONG:
        return ScaledValue(var, Load<ISC_LONG>(p));
    case SQL_INT64:
        return ScaledValue(var, Load<ISC_INT64>(p));
    case SQL_FLOAT:
        return Variant(static_cast<double>(Load<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Variant(Load<double>(p));
    case SQL_TIMESTAMP:
        return Variant::FromDateTime(FromTimestamp(Load<ISC_TIMESTAMP>(p)));
    case SQL_TYPE_DATE: {
        // A date alone reads as midnight of that day.
        ISC_TIMESTAMP ts{Load<ISC_DATE>(p), 0};
        return Variant::FromDateTime(FromTimestamp(ts));
    }
    case SQL_TYPE_TIME:
        // A time alone becomes a day fraction with day 0: 432000000 ticks gives 0.5.
        return Variant::FromDateTime(static_cast<double>(Load<ISC_TIME>(p)) / kTicksPerDay);
    case SQL_BLOB:
        // Blob contents are read whole, in tr, each time the value is taken.
        return Variant(ReadBlob(db, tr, Load<ISC_QUAD>(p)));
    case SQL_BOOLEAN:
        return Variant(*p != 0);
    case SQL_NULL:
        return Variant();
    default:
        // Any other type raises, naming the column by its alias.
        DatabaseError("Column '" + std::string(var.aliasname, static_cast<size_t>(var.aliasname_length)) +
                      "' has a type this layer does not read (" + std::to_string(var.sqltype & ~1) + ")");
    }
}

// ---------------------------------------------------------------- Statement

Statement::Statement(isc_db_handle* db, unsigned short dialect) : db_(db), dialect_(dialect)
{
}

Statement::~Statement()
{
    if (!handle_)
        return;
    Status st;
    // DSQL_drop releases the handle. Its status is not checked, so the destructor never raises.
    isc_dsql_free_statement(&st, &handle_, DSQL_drop);
}

void Statement::Prepare(isc_tr_handle* tr, const std::string& sql)
{
    // Scaled columns read as exact decimals only in dialect 3 and above.
    out_.SetExactDecimals(dialect_ >= 3);
    Status st;
    // The first Prepare allocates the handle, and a later one reuses it after closing any open
    // cursor.
    if (!handle_)
        Check(isc_dsql_allocate_statement(&st, db_, &handle_), st.v, sql);
    else
        DropCursor();
    sql_ = sql;
    // Twenty output slots are offered first, and the prepare call describes the columns into them.
    out_.Resize(20);
    Check(isc_dsql_prepare(&st, tr, &handle_, 0, sql.c_str(), dialect_, out_.Get()), st.v, sql);
    warning_ = WarningText(st.v);
    // When the statement has more columns than slots, the area is enlarged to the described count
    // and described again.
    if (out_.Count() > out_.Get()->sqln) {
        int n = out_.Count();
        out_.Resize(n);
        Check(isc_dsql_describe(&st, &handle_, SQLDA_VERSION1, out_.Get()), st.v, sql);
    }
    // Output buffers are allocated only after the final describe, since Resize would otherwise
    // wipe them.
    out_.AllocateBuffers();
    // Input parameters get the same two-step describe, starting from ten slots.
    in_.Resize(10);
    Check(isc_dsql_describe_bind(&st, &handle_, SQLDA_VERSION1, in_.Get()), st.v, sql);
    if (in_.Count() > in_.Get()->sqln) {
        int n = in_.Count();
        in_.Resize(n);
        Check(isc_dsql_describe_bind(&st, &handle_, SQLDA_VERSION1, in_.Get()), st.v, sql);
    }
    in_.AllocateBuffers();

    // The reply holds a tag, a two-byte length and a value of that length, read with
    // isc_vax_integer. type_ stays 0 when the tag is missing.
    char item = isc_info_sql_stmt_type;
    char info[16] = {};
    Check(isc_dsql_sql_info(&st, &handle_, 1, &item, sizeof info, info), st.v, sql);
    type_ = 0;
    if (info[0] == isc_info_sql_stmt_type) {
        auto length = static_cast<short>(isc_vax_integer(info + 1, 2));
        type_ = static_cast<int>(isc_vax_integer(info + 3, length));
    }
}

void Statement::Execute(isc_tr_handle* tr)
{
    Status st;
    // Any cursor left from an earlier execution is closed first, and a refusal is ignored.
    DropCursor();
    // No input area is passed when there are no parameters.
    XSQLDA* in = in_.Count() > 0 ? in_.Get() : nullptr;
    // An executed procedure with output returns its single row in the call itself. singleton_ lets
    // the next Fetch report that row once.
    if (type_ == isc_info_sql_stmt_exec_procedure && out_.Count() > 0) {
        Check(isc_dsql_execute2(&st, tr, &handle_, SQLDA_VERSION1, in, out_.Get()), st.v, sql_);
        singleton_ = true;
    } else {
        Check(isc_dsql_execute(&st, tr, &handle_, SQLDA_VERSION1, in), st.v, sql_);
        // Other statements leave a cursor open only when HasCursor reports one.
        cursorOpen_ = HasCursor();
    }
    // A warning of the preparation stays unless the execution brings its own.
    if (std::string warning = WarningText(st.v); !warning.empty())
        warning_ = warning;
}

bool Statement::Fetch()
{
    // The procedure's row is already in the output buffers, so it is reported once without
    // fetching.
    if (singleton_) {
        singleton_ = false;
        return true;
    }
    if (!cursorOpen_)
        return false;
    Status st;
    ISC_STATUS result = isc_dsql_fetch(&st, &handle_, SQLDA_VERSION1, out_.Get());
    // A result of 100 marks the end of the rows. The cursor is closed through CloseCursor, and
    // later calls return false.
    if (result == 100) {
        CloseCursor();
        return false;
    }
    Check(result, st.v, sql_);
    return true;
}

ISC_STATUS Statement::FreeCursor(Status& st)
{
    // Resetting singleton_ also drops a procedure row that was never fetched.
    singleton_ = false;
    if (!cursorOpen_)
        return 0;
    cursorOpen_ = false;
    // DSQL_close closes only the cursor, so the prepared statement remains for another Execute.
    return isc_dsql_free_statement(&st, &handle_, DSQL_close);
}

void Statement::CloseCursor()
{
    Status st;
    Check(FreeCursor(st), st.v, sql_);
}

void Statement::DropCursor()
{
    Status st;
    FreeCursor(st);  // refused: the cursor is gone already
}

int64_t Statement::RowsAffected()
{
    Status st;
    char item = isc_info_sql_records;
    char info[64] = {};
    Check(isc_dsql_sql_info(&st, &handle_, 1, &item, sizeof info, info), st.v, sql_);
    // No count is reported when the reply lacks the records tag.
    if (info[0] != isc_info_sql_records)
        return 0;
    int64_t count = 0;
    // Skips the tag and its two-byte length. After that, each entry is a kind byte, a two-byte
    // length and a value of that length.
    const char* p = info + 3;
    const char* end = info + sizeof info;
    while (p < end && *p != isc_info_end) {
        char kind = *p++;
        auto length = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        int64_t value = isc_vax_integer(p, length);
        p += length;
        // Inserted, updated and deleted rows are summed, and entries of any other kind are
        // skipped.
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count ||
            kind == isc_info_req_delete_count)
            count += value;
    }
    return count;
}

}  // namespace db::fb
