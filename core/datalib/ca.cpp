/*
 * Runs a cursor's query and loads its rows, then turns the cursor's pending row states into
 * INSERT, UPDATE and DELETE statements for one table. Reading goes through fill and fillOnce,
 * which take a column's type from an override, the schema or the first value found. Writing goes
 * from write through writeRow to execute, with statement texts from a plan that cursors of the
 * same shape share. Errors go through fail, which leaves the message in the cursor and on the
 * connection and returns false.
 */
#include "core/datalib/ca.h"

#include "core/datalib/Schema.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/SqlDialect.h"
#include "core/datalib/StoredDate.h"

#include <memory>

namespace {
QPointer<ODBCConn> shared;

// A cell in a field's storage form; NULL gives the field's empty value.
QVariant typedCell(const Statement& st, int column, FieldType type)
{
    if (st.isNull(column))
        return MemoryCursor::defaultValue(type);
    switch (type) {
    case FieldType::Integer:
        return int(st.int64(column));
    case FieldType::Currency:
        return qlonglong(st.int64(column));
    case FieldType::Text:
        return st.string(column);
    case FieldType::Date: {
        const QByteArrayView t = st.text(column);
        const qint64 day = storedDayNumber(t.data(), t.size());
        // Day 0 stands for no date and becomes an invalid QDate.
        return day == 0 ? QVariant(QDate()) : QVariant(QDate::fromJulianDay(day));
    }
    }
    return QVariant();
}

// The one rule for a column that neither setFieldType nor the schema types (a computed column): its first
// value that is not NULL decides, a whole number making it a 64-bit count (Currency, so that a sum past 2^31
// ticks is read whole), anything else text. A column of NULLs only is a count.
FieldType unknownColumnType(Statement::Cell first)
{
    return first == Statement::Cell::Text ? FieldType::Text : FieldType::Currency;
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
    // The adapter's own connection wins; once that object is destroyed its pointer is null and the
    // shared one is used again.
    return m_conn ? m_conn.data() : shared.data();
}

void ca::setFieldType(const QString& column, FieldType type, int width)
{
    // Keyed in lower case for knownField, while the field keeps the caller's spelling; a second
    // call for the same column replaces the first.
    m_typeOverrides.insert(column.toLower(), Field{column, type, width});
}

bool ca::fail(const QString& message)
{
    m_lastError = message;
    if (ODBCConn* conn = connection())
        conn->setLastError(message);
    return false;
}

// By the name it is declared with, whatever case the database answers in (a server folds names to lower case).
std::optional<Field> ca::knownField(const QString& column) const
{
    if (auto o = m_typeOverrides.constFind(column.toLower()); o != m_typeOverrides.constEnd())
        return *o;
    if (auto f = Schema::field(column))
        return Field{f->name, f->type, f->width};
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
    const std::unique_ptr<Statement> st = conn->prepare(selectCmd);
    if (!st)
        return fail(conn->lastError());
    st->bindNamed(params);
    // The first step comes before setFields: a query that fails here leaves the cursor's fields
    // and rows as they were.
    Statement::Step step = st->step();
    if (step == Statement::Step::Failed)
        return fail(conn->lastError());

    const int n = st->columnCount();
    FieldList fieldList;
    QList<int> unknown;
    for (int i = 0; i < n; ++i) {
        const QString name = st->columnName(i);
        if (std::optional<Field> known = knownField(name)) {
            fieldList.append(*known);
        } else {
            // Currency is only a placeholder until the rows have been read; the real type is set
            // below.
            fieldList.append(Field{name, FieldType::Currency, 0});
            unknown.append(i);
        }
    }
    if (!unknown.isEmpty()) {
        // Typed by their first value that is not NULL, so the rows are read before they are loaded. Such
        // queries are small; the shared tables have no such column.
        QVector<Values> rows;
        QList<Statement::Cell> first(n, Statement::Cell::Null);
        for (; step == Statement::Step::Row; step = st->step()) {
            Values v(n);
            for (int i = 0; i < n; ++i) {
                if (unknown.contains(i)) {
                    const Statement::Cell cell = st->cell(i);
                    if (first[i] == Statement::Cell::Null)
                        first[i] = cell;
                    // The type may still be open here, so whole numbers and texts are kept as they
                    // come and brought to one type after the last row.
                    v[i] = cell == Statement::Cell::Null      ? QVariant()
                           : cell == Statement::Cell::Integer ? QVariant(qlonglong(st->int64(i)))
                                                              : QVariant(st->string(i));
                } else {
                    v[i] = typedCell(*st, i, fieldList[i].type);
                }
            }
            rows.append(std::move(v));
        }
        if (step == Statement::Step::Failed)
            return fail(conn->lastError());
        for (int i : std::as_const(unknown)) {
            const FieldType type = fieldList[i].type = unknownColumnType(first[i]);
            for (Values& v : rows) {
                QVariant& cell = v[i];
                // Later values follow the type of the first: after a 5, the text "12" becomes 12
                // and "abc" becomes 0; after an "A", the number 7 becomes the text "7".
                cell = cell.isNull()             ? defaultValue(type)
                       : type == FieldType::Text ? QVariant(cell.toString())
                                                 : QVariant(cell.toLongLong());
            }
        }
        setFields(fieldList);
        load(std::move(rows));
        return true;
    }
    // The shared tables are filled whole at start: the cells go straight into the cursor's columns.
    setFields(fieldList);
    beginLoad();
    for (; step == Statement::Step::Row; step = st->step()) {
        // A NULL reads as 0 and as an empty text, which is what the cursor keeps for it: no cell is asked
        // whether it is one.
        for (int i = 0; i < n; ++i) {
            switch (fieldList[i].type) {
            case FieldType::Text: {
                const QByteArrayView t = st->text(i);
                loadText(i, t.data(), t.size());
                break;
            }
            case FieldType::Date: {
                const QByteArrayView t = st->text(i);
                loadNumber(i, storedDayNumber(t.data(), t.size()));
                break;
            }
            case FieldType::Integer:
                loadNumber(i, qint64(int(st->int64(i))));
                break;
            case FieldType::Currency:
                loadNumber(i, st->int64(i));
                break;
            }
        }
        finishLoadedRow();
    }
    if (step == Statement::Step::Failed) {
        abandonLoad();
        return fail(conn->lastError());
    }
    commitLoad();
    return true;
}

ca::Statements& ca::statements(const SqlDialect& dialect)
{
    const FieldList& now = fields();
    if (const Statements* s = m_statements.get()) {
        const bool sameFields = s->fields.size() == now.size() &&
                                std::equal(now.cbegin(), now.cend(), s->fields.cbegin(), [](const Field& a, const Field& b) {
                                    return a.name == b.name && a.type == b.type;
                                });
        if (sameFields && s->dialect == &dialect && s->table == table && s->keys == keyFields &&
            s->updatable == updatableFields)
            return *m_statements;
    }
    // A cursor made for one operation (a posting's own rows) takes the plan of the last one like it: plans
    // are kept per thread by everything they are built from.
    QString signature = table + u'|' + keyFields.join(u',') + u'|' + updatableFields.join(u',') + u'|' +
                        QString::number(quintptr(&dialect));
    for (const Field& f : now)
        signature += u'|' + f.name + u':' + QString::number(int(f.type));
    // Each thread has its own plans, so looking them up needs no lock. One plan can serve several
    // cursors: the signature lists the fields in order, so the column indexes kept in the plan fit
    // each of them.
    static thread_local QHash<QString, std::shared_ptr<Statements>> plans;
    std::shared_ptr<Statements>& kept = plans[signature];
    if (!kept)
        kept = std::make_shared<Statements>(plan(dialect));
    m_statements = kept;
    return *kept;
}

ca::Statements ca::plan(const SqlDialect& dialect) const
{
    const FieldList& now = fields();
    Statements s;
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
        // A column of the query that the table lacks is read but not written. Names are compared
        // without case, as the database may answer in lower case.
        if (inTable && listed)
            s.writable.append(column(f.name));
    }
    // Bits 60 to 62 of the key in writeStatement hold the kind and the mode, which leaves bits 0
    // to 59 for columns.
    Q_ASSERT(s.writable.size() <= 60); // the changed columns of a write are a bit set
    for (const QString& name : keyFields)
        s.keyColumns.append(column(name));
    QStringList columns, where;
    for (const Field& f : now)
        columns << dialect.quote(f.name);
    for (const QString& k : keyFields)
        where << dialect.quote(k) + QStringLiteral(" = ?");
    // Columns stand in the cursor's field order and keys in the order of keyFields, so result
    // column i is field i and parameter i + 1 is key i. With fields a and b and key a, quoting
    // aside: SELECT a, b FROM t WHERE a = ?
    s.refresh = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                    .arg(columns.join(QStringLiteral(", ")), dialect.quote(table), where.join(QStringLiteral(" AND ")));
    return s;
}

bool ca::refreshRow(int row)
{
    // A negative row means the current one; a position outside the cursor returns false without
    // recording an error.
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
    Statement* st = conn->statement(statements(conn->dialect()).refresh);
    if (!st)
        return fail(conn->lastError());
    const StatementReset done(st);
    for (int i = 0; i < keyFields.size(); ++i) {
        const int f = fieldIndex(keyFields[i]);
        // The stored row is looked up by the key as it was read, so a pending edit of the key
        // field does not lose it.
        st->bind(i + 1, fields().at(f).type, originalAt(rowId, f));
    }
    switch (st->step()) {
    case Statement::Step::Failed:
        return fail(conn->lastError());
    case Statement::Step::Done:
        // Deleted by another instance: the row leaves the cursor without a pending delete.
        forget(rowId);
        return fail(QStringLiteral("这条记录已被其他用户删除。"));
    case Statement::Step::Row:
        break;
    }
    Values v(fields().size());
    for (int i = 0; i < v.size(); ++i)
        v[i] = typedCell(*st, i, fields().at(i).type);
    replaceRow(rowId, v);
    return true;
}

bool ca::readAdded(const QList<int>& keys)
{
    if (keys.isEmpty())
        return true;
    ODBCConn* conn = connection();
    // Each int is bound as the whole key, so a table with several key fields cannot be read this
    // way.
    if (!conn || !conn->connected() || table.isEmpty() || keyFields.size() != 1)
        return fail(QStringLiteral("无法刷新记录。"));
    Statement* st = conn->statement(statements(conn->dialect()).refresh);
    if (!st)
        return fail(conn->lastError());
    const int keyField = fieldIndex(keyFields.first());
    const int keepRowId = currentRowId();
    bool read = true, added = false;
    for (const int key : keys) {
        if (storedRow(keyFields.first(), key))
            continue;
        // Scoped to one turn of the loop, so that the same statement can be bound and stepped
        // again for the next key.
        const StatementReset done(st);
        st->bind(1, fields().at(keyField).type, key);
        const Statement::Step step = st->step();
        if (step == Statement::Step::Failed) {
            // Leaves the loop and not the function, so that the current row is still put back
            // after the rows added before.
            read = fail(conn->lastError());
            break;
        }
        if (step == Statement::Step::Done)
            continue;
        Values v(fields().size());
        for (int i = 0; i < v.size(); ++i)
            v[i] = typedCell(*st, i, fields().at(i).type);
        replaceRow(rowIdAt(append()), v);
        added = true;
    }
    // Appending made the new row current.
    if (added && keepRowId >= 0)
        setCurrent(rowOf(keepRowId));
    return read;
}

QString ca::writeStatement(Statements& s, RowState state, WriteMode mode, quint64 changed) const
{
    // The key packs what the text depends on within one plan: changed columns in the low bits,
    // kind 1 to 3 from bit 60, mode at bit 62. A checked update of columns 0 and 2 is 5 | 2 << 60
    // | 1 << 62.
    const quint64 key = changed | quint64(state == RowState::Inserted ? 1 : state == RowState::Modified ? 2 : 3) << 60 |
                        quint64(mode == WriteMode::Checked) << 62;
    if (const auto known = s.writes.constFind(key); known != s.writes.cend())
        return *known;
    auto isChanged = [&](int i) { return (changed >> i & 1) != 0; };
    QStringList where;
    for (const PlannedColumn& k : s.keyColumns)
        where << s.dialect->keyEquals(k.quoted);
    // Only changed columns are compared, so another user's edit of a different column does not
    // block this write.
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
        // Parameters run in three groups: new values, keys, and in checked mode the old values.
        // With two columns changed and one key field, a checked update has 2 + 1 + 2 = 5; writeRow
        // must bind in the same order.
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
    // Compares current with original values, so a field set and then set back counts as unchanged.
    // An insert leaves the set at 0 because it sends all writable columns.
    quint64 changed = 0;
    if (state != RowState::Inserted)
        for (int i = 0; i < s.writable.size(); ++i)
            if (valueAt(rowId, s.writable[i].index) != originalAt(rowId, s.writable[i].index))
                changed |= quint64(1) << i;
    // An update without changed columns would have an empty SET list, so none is sent and the row
    // is just marked as written.
    if (state == RowState::Modified && changed == 0) {
        markWritten(rowId);
        return true;
    }

    QList<Bound> binds;
    if (state == RowState::Inserted) {
        for (const PlannedColumn& c : s.writable)
            binds.append({&c, false});
    } else {
        if (state == RowState::Modified)
            for (int i = 0; i < s.writable.size(); ++i)
                if (changed >> i & 1)
                    binds.append({&s.writable[i], false});
        // Keys are bound with original values: an edited key that is writable goes into SET as new
        // and into WHERE as old.
        for (const PlannedColumn& k : s.keyColumns)
            binds.append({&k, true});
        if (mode == WriteMode::Checked)
            for (int i = 0; i < s.writable.size(); ++i)
                if (changed >> i & 1)
                    binds.append({&s.writable[i], true});
    }

    const int affected = execute(conn, writeStatement(s, state, mode, changed), rowId, binds);
    if (affected < 0)
        return false;
    // No stored row matched the key and the old values. A forced write has no such test: an update
    // or delete that hits nothing there counts as done.
    if (mode == WriteMode::Checked && state != RowState::Inserted && affected == 0)
        return fail(QStringLiteral("数据已被其他用户修改或删除，请刷新后再试。"));
    return true;
}

int ca::execute(ODBCConn& conn, const QString& sql, int rowId, const QList<Bound>& binds)
{
    Statement* st = conn.statement(sql);
    if (!st) {
        fail(conn.lastError());
        return -1;
    }
    const StatementReset done(st);
    for (int i = 0; i < binds.size(); ++i) {
        const int field = binds[i].column->index;
        st->bind(i + 1, binds[i].column->type, binds[i].original ? originalAt(rowId, field) : valueAt(rowId, field));
    }
    // A write has to finish on its first step. One that answers with a row has not failed in the
    // database, so it gets a message of its own.
    if (st->step() != Statement::Step::Done) {
        fail(st->failure() ? conn.lastError() : QStringLiteral("写入的语句返回了记录。"));
        return -1;
    }
    return int(st->rowsChanged());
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
    // Inside a caller's transaction this write joins it and leaves commit and rollback to the
    // caller.
    const bool ownTransaction = !conn->inTransaction();
    if (ownTransaction && !conn->begintrans())
        return fail(conn->lastError());

    // Remember the rows as they were, so a rollback returns them to pending.
    QList<std::pair<int, Row>> before;
    for (int id : ids)
        before.append({id, rowSnapshot(id)});
    // The handler may run after this call has returned, in the caller's rollback: it holds its own
    // copy of the rows and does nothing if the cursor is gone by then.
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
        // Marked at once, before the commit; a later failure or rollback undoes it from the
        // snapshots.
        markWritten(id);
    }
    if (!ok) {
        // Copied because the rollback can record another error; fail puts this one back.
        const QString error = m_lastError;
        // With a transaction of its own, the rollback handler restores the rows. In a caller's
        // transaction no rollback happens here, so they are restored by hand, and the rows already
        // sent stay in that transaction until the caller ends it.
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
