/*
 * Runs one SQLite statement through the C interface: prepare compiles the text, values are bound,
 * step moves row by row and reset readies the next run. The object owns the compiled statement and
 * finalizes it; the connection handle is only borrowed and must outlive it. A failed step reads
 * its code and message from the connection at once, before another call there replaces them.
 */
#include "core/datalib/SqliteStatement.h"

#include <memory>
#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* handle, sqlite3_stmt* statement, FailureSink sink)
    : Statement(std::move(sink)), m_handle(handle), m_statement(statement)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

std::unique_ptr<SqliteStatement> SqliteStatement::prepare(sqlite3* handle, const QString& sql, bool kept,
                                                          FailureSink sink)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(handle, text.constData(), int(text.size()), kept ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &statement, nullptr);
    // A text that is empty or holds only a comment compiles to no statement yet returns SQLITE_OK,
    // so it is told as Other with its own message.
    if (rc != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        if (sink)
            sink({rc == SQLITE_OK ? StatementFailure::Kind::Other : kindOf(sqlite3_extended_errcode(handle)),
                  rc == SQLITE_OK ? QStringLiteral("空的语句。") : QString::fromUtf8(sqlite3_errmsg(handle))});
        return nullptr;
    }
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(handle, statement, std::move(sink)));
}

StatementFailure::Kind SqliteStatement::kindOf(int extendedCode)
{
    // The low byte is the primary code: a unique-key violation, 2067, gives 2067 & 0xff = 19,
    // SQLITE_CONSTRAINT.
    switch (extendedCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return StatementFailure::Kind::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StatementFailure::Kind::LockWait;
    case SQLITE_CONSTRAINT:
        return StatementFailure::Kind::Constraint;
    case SQLITE_AUTH:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return StatementFailure::Kind::NoPrivilege;
    default:
        return StatementFailure::Kind::Other;
    }
}

void SqliteStatement::fail(int code)
{
    failed({kindOf(code), QString::fromUtf8(sqlite3_errmsg(m_handle))});
}

int SqliteStatement::parameterIndex(const QString& name) const
{
    // SQLite counts the colon as part of the name; an unknown name gives 0, which bindNamed skips.
    return sqlite3_bind_parameter_index(m_statement, (':' + name.toUtf8()).constData());
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement);
}

void SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

// SQLITE_TRANSIENT has SQLite copy the bytes during the call, since the QString overload passes a
// view of a temporary.
void SqliteStatement::bindText(int index, QByteArrayView utf8)
{
    // A text without bytes is the empty text, never NULL.
    sqlite3_bind_text(m_statement, index, utf8.data() ? utf8.data() : "", int(utf8.size()), SQLITE_TRANSIENT);
}

Statement::Step SqliteStatement::step()
{
    clearFailure();
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE) {
        // The count belongs to the connection, so it is taken before another statement's write
        // replaces it.
        m_changed = sqlite3_changes64(m_handle);
        return Step::Done;
    }
    fail(sqlite3_extended_errcode(m_handle));
    return Step::Failed;
}

void SqliteStatement::reset()
{
    // sqlite3_reset keeps the bindings; unless they are cleared, a parameter left unbound would
    // carry the last run's value instead of NULL.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

Statement::Cell SqliteStatement::cell(int column) const
{
    // Ask this before text() or int64(): once they convert a cell, SQLite no longer defines its
    // type. Reals and blobs count as Text.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_INTEGER:
        return Cell::Integer;
    default:
        return Cell::Text;
    }
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArrayView SqliteStatement::text(int column) const
{
    // Fetched before the byte count, since this call may convert the cell to UTF-8 and the count
    // must be of that form.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(data, data ? sqlite3_column_bytes(m_statement, column) : 0);
}
