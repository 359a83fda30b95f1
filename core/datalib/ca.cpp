#include "core/datalib/ca.h"

#include "core/datalib/Schema.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/SqlDialect.h"
#include "core/datalib/StoredDate.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <sqlite3.h>

namespace {
QPointer<ODBCConn> shared;

void bindSqlite(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (v.isNull())
        sqlite3_bind_null(stmt, index);
    else if (v.typeId() == QMetaType::QString) {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::Double)
        sqlite3_bind_double(stmt, index, v.toDouble());
    else
        sqlite3_bind_int64(stmt, index, v.toLongLong());
}

// The storage form of ca::toDatabase(type, value), bound without a QVariant in between.
void bindSqlite(sqlite3_stmt* stmt, int index, FieldType type, const QVariant& v)
{
    switch (type) {
    case FieldType::Integer:
        sqlite3_bind_int(stmt, index, v.toInt());
        return;
    case FieldType::Currency:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case FieldType::Text: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case FieldType::Date:
        if (const QDate d = v.toDate(); d.isValid()) {
            const QByteArray text = d.toString(Qt::ISODate).toLatin1();
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, index);
        }
        return;
    }
}

QVariant sqliteCell(sqlite3_stmt* stmt, int column, FieldType type)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return MemoryCursor::defaultValue(type);
    switch (type) {
    case FieldType::Integer:
        return sqlite3_column_int(stmt, column);
    case FieldType::Currency:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case FieldType::Text:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case FieldType::Date:
        return QDate::fromString(QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                                     std::min(sqlite3_column_bytes(stmt, column), 10)),
                                 Qt::ISODate);
    }
    return QVariant();
}

// A computed column's value as SQLite holds it: a number in full 64 bits, text as text.
QVariant computedCell(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

// A computed column takes the type of its first value that is not NULL: a 64-bit count (Currency) for a
// number, so that a sum past 2^31 ticks is read whole; text otherwise.
void typeComputedColumn(FieldType& type, int column, QVector<MemoryCursor::Values>& rows)
{
    const auto first = std::find_if(rows.cbegin(), rows.cend(), [column](const MemoryCursor::Values& v) {
        return !v.at(column).isNull();
    });
    type = first == rows.cend() || first->at(column).typeId() == QMetaType::LongLong ? FieldType::Currency
                                                                                     : FieldType::Text;
    for (MemoryCursor::Values& v : rows) {
        QVariant& cell = v[column];
        cell = cell.isNull()             ? MemoryCursor::defaultValue(type)
               : type == FieldType::Text ? QVariant(cell.toString())
                                         : QVariant(cell.toLongLong());
    }
}
} // namespace

ca::ca(QObject* parent) : MemoryCursor({}, parent) {}

ODBCConn* ca::sharedConnection()
{
    return shared;
}

void ca::setSharedConnection(ODBCConn* conn)
{
    shared = conn;
}

ODBCConn* ca::connection() const
{
    return m_conn ? m_conn.data() : shared.data();
}

void ca::setFieldType(const QString& column, FieldType type, int width)
{
    m_typeOverrides.insert(column.toLower(), Field{column, type, width});
}

bool ca::fail(const QString& message)
{
    m_lastError = message;
    if (ODBCConn* conn = connection())
        conn->setLastError(message);
    return false;
}

bool ca::fail(const QSqlError& error)
{
    ODBCConn* conn = connection();
    if (!conn)
        return fail(ODBCConn::errorText(error));
    conn->setLastError(error);
    m_lastError = conn->lastError();
    return false;
}

QVariant ca::toDatabase(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Currency>())
        return QVariant(qlonglong(value.value<Currency>().ticks()));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? QVariant(value.toDate().toString(Qt::ISODate)) : QVariant();
    return value;
}

QVariant ca::toDatabase(FieldType type, const QVariant& value)
{
    switch (type) {
    case FieldType::Date:
        return toDatabase(QVariant(value.toDate()));
    case FieldType::Currency:
        return qlonglong(value.toLongLong());
    case FieldType::Text:
        // An empty text is stored as '' rather than NULL, so that comparisons and joins on it behave.
        return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case FieldType::Integer:
        return value.toInt();
    }
    return value;
}

QVariant ca::fromDatabase(int field, const QVariant& value) const
{
    const FieldType type = fields().at(field).type;
    if (value.isNull())
        return defaultValue(type);
    switch (type) {
    case FieldType::Integer:
        return value.toInt();
    case FieldType::Currency:
        return value.toLongLong();
    case FieldType::Text:
        return value.toString();
    case FieldType::Date:
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    }
    return value;
}

std::optional<Field> ca::knownField(const QString& column) const
{
    if (auto o = m_typeOverrides.constFind(column.toLower()); o != m_typeOverrides.constEnd())
        return Field{column, o->type, o->width};
    if (auto f = Schema::field(column))
        return Field{column, f->type, f->width};
    return std::nullopt;
}

bool ca::fill()
{
    ODBCConn* conn = connection();
    if (!conn || !conn->connected())
        return fail(conn ? conn->lastError() : QStringLiteral("没有连接到数据库。"));
    // A read that found the server's connection lost is read once more on the restored one.
    return fillOnce(*conn) || (conn->recoverOutsideTransaction() && fillOnce(*conn));
}

bool ca::fillOnce(ODBCConn& connection)
{
    ODBCConn* conn = &connection;
    if (sqlite3* handle = conn->sqliteHandle())
        return fillFromSqlite(handle);

    QSqlQuery q(conn->db());
    q.setForwardOnly(true);
    if (!q.prepare(selectCmd))
        return fail(q.lastError());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), toDatabase(it.value()));
    if (!q.exec())
        return fail(q.lastError());

    const QSqlRecord record = q.record();
    FieldList fieldList;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const bool text = record.field(i).metaType().id() == QMetaType::QString;
        Field f = knownField(name).value_or(Field{name, text ? FieldType::Text : FieldType::Currency, 0});
        // A server answers the names in lower case: a known field keeps the name it is declared by.
        if (const auto o = m_typeOverrides.constFind(name.toLower()); o != m_typeOverrides.constEnd())
            f.name = o->name;
        else if (const auto declared = Schema::field(name))
            f.name = declared->name;
        fieldList.append(f);
    }
    setFields(fieldList);

    const int n = int(fieldList.size());
    beginLoad();
    Values v(n);
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            v[i] = fromDatabase(i, q.value(i));
        loadRow(v);
    }
    if (q.lastError().isValid()) {
        abandonLoad();
        return fail(q.lastError());
    }
    commitLoad();
    return true;
}

// The shared tables are filled whole at start, so the fill reads SQLite directly when the connection is
// SQLite's: it skips the driver's per-value copies, which more than halves the time of a 100,000-row fill.
bool ca::fillFromSqlite(sqlite3* handle)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql = selectCmd.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const int index = sqlite3_bind_parameter_index(raw, (":" + it.key().toUtf8()).constData());
        if (index == 0)
            continue;
        bindSqlite(raw, index, toDatabase(it.value()));
    }

    const int n = sqlite3_column_count(raw);
    FieldList fieldList;
    QList<int> computed;
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(raw, i));
        const char* declared = sqlite3_column_decltype(raw, i);
        if (std::optional<Field> known = knownField(name))
            fieldList.append(*known);
        else if (declared)
            fieldList.append(
                Field{name, qstrnicmp(declared, "INT", 3) == 0 ? FieldType::Integer : FieldType::Text, 0});
        else {
            fieldList.append(Field{name, FieldType::Currency, 0});
            computed.append(i);
        }
    }
    int rc = sqlite3_step(raw);
    if (!computed.isEmpty()) {
        // A computed column is typed by its first value that is not NULL, so its rows are read before they
        // are loaded. Such queries are small; the shared tables have no computed column.
        QVector<Values> rows;
        for (; rc == SQLITE_ROW; rc = sqlite3_step(raw)) {
            Values v(n);
            for (int i = 0; i < n; ++i)
                v[i] = computed.contains(i) ? computedCell(raw, i) : sqliteCell(raw, i, fieldList[i].type);
            rows.append(std::move(v));
        }
        if (rc != SQLITE_DONE)
            return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
        for (int i : std::as_const(computed))
            typeComputedColumn(fieldList[i].type, i, rows);
        setFields(fieldList);
        load(std::move(rows));
        return true;
    }
    setFields(fieldList);
    beginLoad();
    for (; rc == SQLITE_ROW; rc = sqlite3_step(raw)) {
        for (int i = 0; i < n; ++i) {
            const bool null = sqlite3_column_type(raw, i) == SQLITE_NULL;
            switch (fieldList[i].type) {
            case FieldType::Text:
                loadText(i, reinterpret_cast<const char*>(sqlite3_column_text(raw, i)),
                         null ? 0 : sqlite3_column_bytes(raw, i));
                break;
            case FieldType::Date:
                loadNumber(i, null ? 0
                                   : storedDayNumber(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)),
                                                     sqlite3_column_bytes(raw, i)));
                break;
            case FieldType::Integer:
                loadNumber(i, null ? 0 : qint64(sqlite3_column_int(raw, i)));
                break;
            case FieldType::Currency:
                loadNumber(i, null ? 0 : sqlite3_column_int64(raw, i));
                break;
            }
        }
        finishLoadedRow();
    }
    if (rc != SQLITE_DONE) {
        abandonLoad();
        return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    commitLoad();
    return true;
}

ca::Statements& ca::statements(const SqlDialect& dialect)
{
    Statements& s = m_statements;
    const FieldList& now = fields();
    const bool sameFields = s.fields.size() == now.size() &&
                            std::equal(now.cbegin(), now.cend(), s.fields.cbegin(), [](const Field& a, const Field& b) {
                                return a.name == b.name && a.type == b.type;
                            });
    if (sameFields && s.dialect == &dialect && s.table == table && s.keys == keyFields &&
        s.updatable == updatableFields)
        return s;
    s = Statements();
    s.dialect = &dialect;
    s.table = table;
    s.keys = keyFields;
    s.updatable = updatableFields;
    s.fields = now;
    auto column = [this, &dialect](const QString& name) {
        const int index = fieldIndex(name);
        return PlannedColumn{name, dialect.quote(name), index, index < 0 ? FieldType::Text : fields().at(index).type};
    };
    const Schema::Table& t = Schema::table(table);
    for (const Field& f : now) {
        const bool inTable = std::any_of(t.fields.cbegin(), t.fields.cend(),
                                         [&](const Field& tf) { return tf.name.compare(f.name, Qt::CaseInsensitive) == 0; });
        const bool listed = updatableFields.isEmpty() || updatableFields.contains(f.name, Qt::CaseInsensitive);
        if (inTable && listed)
            s.writable.append(column(f.name));
    }
    Q_ASSERT(s.writable.size() <= 60); // the changed columns of a write are a bit set
    for (const QString& name : keyFields)
        s.keyColumns.append(column(name));
    QStringList columns, where;
    for (const Field& f : now)
        columns << dialect.quote(f.name);
    for (const QString& k : keyFields)
        where << dialect.quote(k) + QStringLiteral(" = ?");
    s.refresh = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                    .arg(columns.join(QStringLiteral(", ")), dialect.quote(table), where.join(QStringLiteral(" AND ")));
    return s;
}

bool ca::refreshRow(int row)
{
    row = row < 0 ? current() : row;
    if (row < 0 || row >= count())
        return false;
    ODBCConn* conn = connection();
    if (!conn || !conn->connected() || table.isEmpty() || keyFields.isEmpty())
        return fail(QStringLiteral("无法刷新记录。"));
    if (refreshRowOnce(*conn, row))
        return true;
    // A row deleted meanwhile has left the cursor; a lost connection is read once more when restored.
    return conn->recoverOutsideTransaction() && refreshRowOnce(*conn, row);
}

bool ca::refreshRowOnce(ODBCConn& connection, int row)
{
    ODBCConn* conn = &connection;
    const int rowId = rowIdAt(row);
    const QString& sql = statements(conn->dialect()).refresh;
    const Values& original = originalValues(rowId);
    if (sqlite3* handle = conn->sqliteHandle())
        return refreshFromSqlite(*conn, handle, sql, row);
    QSqlQuery* q = conn->prepared(sql);
    if (!q)
        return fail(conn->lastError());
    for (int i = 0; i < keyFields.size(); ++i) {
        const int f = fieldIndex(keyFields[i]);
        q->bindValue(i, toDatabase(fields().at(f).type, original.at(f)));
    }
    if (!q->exec())
        return fail(q->lastError());
    if (!q->next()) {
        q->finish();
        // Deleted by another instance: the row leaves the cursor without a pending delete.
        forget(rowId);
        return fail(QStringLiteral("这条记录已被其他用户删除。"));
    }
    Values v(fields().size());
    for (int i = 0; i < v.size(); ++i)
        v[i] = fromDatabase(i, q->value(i));
    q->finish();
    replaceRow(rowId, v);
    return true;
}

// The re-read of one row, straight from SQLite like the fill: postings re-read every goods they touch.
bool ca::refreshFromSqlite(ODBCConn& conn, sqlite3* handle, const QString& sql, int row)
{
    const int rowId = rowIdAt(row);
    sqlite3_stmt* stmt = conn.sqliteStatement(sql);
    if (!stmt)
        return fail(conn.lastError());
    const Values& original = originalValues(rowId);
    for (int i = 0; i < keyFields.size(); ++i) {
        const int f = fieldIndex(keyFields[i]);
        bindSqlite(stmt, i + 1, toDatabase(fields().at(f).type, original.at(f)));
    }
    const int rc = sqlite3_step(stmt);
    Values v;
    if (rc == SQLITE_ROW) {
        v.resize(fields().size());
        for (int i = 0; i < v.size(); ++i)
            v[i] = sqliteCell(stmt, i, fields().at(i).type);
    }
    const QString error = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!error.isEmpty())
        return fail(error);
    if (rc == SQLITE_DONE) {
        // Deleted by another instance: the row leaves the cursor without a pending delete.
        forget(rowId);
        return fail(QStringLiteral("这条记录已被其他用户删除。"));
    }
    replaceRow(rowId, v);
    return true;
}

QString ca::writeStatement(Statements& s, RowState state, WriteMode mode, quint64 changed) const
{
    const quint64 key = changed | quint64(state == RowState::Inserted ? 1 : state == RowState::Modified ? 2 : 3) << 60 |
                        quint64(mode == WriteMode::Checked) << 62;
    if (const auto known = s.writes.constFind(key); known != s.writes.cend())
        return *known;
    auto isChanged = [&](int i) { return (changed >> i & 1) != 0; };
    QStringList where;
    for (const PlannedColumn& k : s.keyColumns)
        where << s.dialect->keyEquals(k.quoted);
    if (mode == WriteMode::Checked)
        for (int i = 0; i < s.writable.size(); ++i)
            if (isChanged(i))
                where << s.dialect->nullSafeEquals(s.writable[i].quoted);
    QString sql;
    if (state == RowState::Inserted) {
        QStringList cols, marks;
        for (const PlannedColumn& c : s.writable) {
            cols << c.quoted;
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(s.dialect->quote(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else if (state == RowState::Modified) {
        QStringList sets;
        for (int i = 0; i < s.writable.size(); ++i)
            if (isChanged(i))
                sets << s.writable[i].quoted + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(s.dialect->quote(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    } else {
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(s.dialect->quote(table), where.join(QStringLiteral(" AND ")));
    }
    s.writes.insert(key, sql);
    return sql;
}

bool ca::writeRow(ODBCConn& conn, Statements& s, int rowId, WriteMode mode)
{
    const RowState state = rowState(rowId);
    if (state != RowState::Inserted && state != RowState::Modified && state != RowState::Deleted)
        return true;
    const Values& values = rowValues(rowId);
    const Values& original = originalValues(rowId);

    quint64 changed = 0;
    if (state != RowState::Inserted)
        for (int i = 0; i < s.writable.size(); ++i)
            if (values.at(s.writable[i].index) != original.at(s.writable[i].index))
                changed |= quint64(1) << i;
    if (state == RowState::Modified && changed == 0) {
        markWritten(rowId);
        return true;
    }

    QList<Bound> binds;
    if (state == RowState::Inserted) {
        for (const PlannedColumn& c : s.writable)
            binds.append({&c, &values});
    } else {
        if (state == RowState::Modified)
            for (int i = 0; i < s.writable.size(); ++i)
                if (changed >> i & 1)
                    binds.append({&s.writable[i], &values});
        for (const PlannedColumn& k : s.keyColumns)
            binds.append({&k, &original});
        if (mode == WriteMode::Checked)
            for (int i = 0; i < s.writable.size(); ++i)
                if (changed >> i & 1)
                    binds.append({&s.writable[i], &original});
    }

    const int affected = execute(conn, writeStatement(s, state, mode, changed), binds);
    if (affected < 0)
        return false;
    if (mode == WriteMode::Checked && state != RowState::Inserted && affected == 0)
        return fail(QStringLiteral("数据已被其他用户修改或删除，请刷新后再试。"));
    return true;
}

// Straight through SQLite when the connection is SQLite's, as the fill and the re-read are.
int ca::execute(ODBCConn& conn, const QString& sql, const QList<Bound>& binds)
{
    if (sqlite3* handle = conn.sqliteHandle()) {
        sqlite3_stmt* stmt = conn.sqliteStatement(sql);
        if (!stmt) {
            fail(conn.lastError());
            return -1;
        }
        for (int i = 0; i < binds.size(); ++i)
            bindSqlite(stmt, i + 1, binds[i].column->type, binds[i].values->at(binds[i].column->index));
        const int rc = sqlite3_step(stmt);
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
        const int affected = sqlite3_changes(handle);
        sqlite3_reset(stmt);
        if (!error.isEmpty()) {
            fail(error);
            return -1;
        }
        return affected;
    }
    QSqlQuery* q = conn.prepared(sql);
    if (!q) {
        fail(conn.lastError());
        return -1;
    }
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, toDatabase(binds[i].column->type, binds[i].values->at(binds[i].column->index)));
    const bool executed = q->exec();
    const QSqlError error = q->lastError();
    const int affected = executed ? q->numRowsAffected() : 0;
    q->finish();
    if (!executed) {
        fail(error);
        return -1;
    }
    return affected;
}

bool ca::write(Scope scope, WriteMode mode)
{
    ODBCConn* conn = connection();
    if (!conn || !conn->connected())
        return fail(QStringLiteral("没有连接到数据库。"));
    if (table.isEmpty() || keyFields.isEmpty())
        return fail(QStringLiteral("这个结果集不能写入数据库。"));
    const QList<int> ids = pendingRowIds(scope);
    if (ids.isEmpty())
        return true;
    const bool ownTransaction = !conn->inTransaction();
    if (ownTransaction && !conn->begintrans())
        return fail(conn->lastError());

    // Remember the rows as they were, so a rollback returns them to pending.
    QList<std::pair<int, Row>> before;
    for (int id : ids)
        before.append({id, rowSnapshot(id)});
    QPointer<ca> self(this);
    conn->onRollback([self, before] {
        if (self)
            for (const auto& [id, row] : before)
                self->restoreRow(id, row);
    });

    bool ok = true;
    Statements& plan = statements(conn->dialect());
    for (int id : ids) {
        if (!writeRow(*conn, plan, id, mode)) {
            ok = false;
            break;
        }
        markWritten(id);
    }
    if (!ok) {
        const QString error = m_lastError;
        if (ownTransaction)
            conn->rollbacktrans();
        else
            for (const auto& [id, row] : before)
                restoreRow(id, row);
        fail(error);
        return false;
    }
    if (ownTransaction && !conn->committrans()) {
        const QString error = conn->lastError();
        conn->rollbacktrans();
        return fail(error);
    }
    return true;
}
