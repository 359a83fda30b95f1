#include "core/data/SettingsStore.h"

#include "core/datalib/ODBCConn.h"
#include "core/datalib/SqlDialect.h"
#include "core/datalib/ca.h"
#include "core/proc/Clock.h"

#include <climits>

namespace {

ODBCConn* resolve(ODBCConn* conn)
{
    return conn ? conn : ca::sharedConnection();
}

// Runs a kept statement on the key (and value); the first column of its first row, if any.
std::optional<QString> runOnce(ODBCConn& conn, const QString& sql, const QString& key, bool* ok, const QString& value)
{
    *ok = false;
    Statement* st = conn.statement(sql);
    if (!st)
        return std::nullopt;
    const StatementReset done(st);
    st->bindText(st->parameterIndex(QStringLiteral("key")), key);
    if (const int v = st->parameterIndex(QStringLiteral("value")); v > 0)
        st->bindText(v, value);
    const Statement::Step step = st->step();
    if (step == Statement::Step::Failed)
        return std::nullopt;
    *ok = true;
    return step == Statement::Step::Row ? std::optional<QString>(st->string(0)) : std::nullopt;
}

// Once more on a connection restored after a loss: outside a transaction the statement stands alone.
std::optional<QString> run(ODBCConn& conn, const QString& sql, const QString& key, bool* ok,
                           const QString& value = QString())
{
    std::optional<QString> result = runOnce(conn, sql, key, ok, value);
    if (!*ok && conn.recoverOutsideTransaction())
        result = runOnce(conn, sql, key, ok, value);
    return result;
}

// The stored value of a key: a value, no value for a missing key, or a failed read.
struct StoredValue
{
    bool read = false;
    std::optional<QString> value;
};

StoredValue stored(ODBCConn& conn, const QString& key)
{
    bool ok = false;
    const auto v =
        run(conn, QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = :key"), key, &ok);
    return {ok, v};
}

bool store(ODBCConn& conn, const QString& key, const QString& value)
{
    bool ok = false;
    run(conn,
        QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES (:key, :value) "
                       "ON CONFLICT (SettingId) DO UPDATE SET SettingValue = excluded.SettingValue"),
        key, &ok, value);
    return ok;
}

std::optional<qint64> draw(ODBCConn& conn, const QString& key, int count)
{
    Statement* st = conn.statement(conn.dialect().drawCounter());
    if (!st)
        return std::nullopt;
    const StatementReset done(st);
    st->bindText(1, key);
    st->bindInt64(2, count);
    // The first step brings the new value, but the write has landed only when the statement has run to its
    // end.
    Statement::Step step = st->step();
    const bool drawn = step == Statement::Step::Row;
    const qint64 last = drawn ? st->int64(0) : 0;
    if (drawn)
        step = st->step();
    if (step == Statement::Step::Failed)
        return std::nullopt;
    if (!drawn) {
        conn.setLastError(QStringLiteral("计数器 %1 没有发放编号。").arg(key));
        return std::nullopt;
    }
    return last;
}

} // namespace

int leadingInteger(const QString& text)
{
    const QString s = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negative = s[i++] == QLatin1Char('-');
    qint64 n = 0;
    for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) {
        n = n * 10 + (s[i].unicode() - '0');
        if (n > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -n : n);
}

QString ReadValue(const QString& key, const QString& defaultValue, ODBCConn* conn)
{
    conn = resolve(conn);
    if (!conn || !conn->connected())
        return defaultValue.trimmed();
    StoredValue current = stored(*conn, key);
    // A user who may only read gets the default without trying to store it.
    if (current.read && !current.value && !conn->readOnly()) {
        // Insert-if-absent: a key that another instance created meanwhile keeps the value it was given.
        bool ok = false;
        run(*conn,
            QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES (:key, :value) "
                           "ON CONFLICT (SettingId) DO NOTHING"),
            key, &ok, defaultValue);
        current = stored(*conn, key);
    }
    // A read that failed gives the default and writes nothing: the stored value may well exist.
    return current.value.value_or(defaultValue).trimmed();
}

bool WriteValue(const QString& key, const QString& value, ODBCConn* conn)
{
    conn = resolve(conn);
    return conn && conn->connected() && store(*conn, key, value);
}

int GetNextId(const QString& key, ODBCConn* conn, int count)
{
    conn = resolve(conn);
    if (!conn || !conn->connected() || count < 1)
        return 0;
    // One statement reads and increments, so it is atomic between program instances by itself, and inside an
    // open transaction it is undone with it. The counter's leading number counts, as leadingInteger reads it;
    // ids are positive, so a counter below zero starts again from zero.
    // Outside a transaction the draw is a write of its own, and like every write it waits for the writers'
    // lock rather than pass a posting in progress.
    const bool own = !conn->inTransaction();
    if (own && !conn->begintrans())
        return 0;
    const std::optional<qint64> drawn = draw(*conn, key, count);
    if (own && (!drawn || !conn->committrans())) {
        conn->rollbacktrans();
        return 0;
    }
    if (!drawn)
        return 0;
    const qint64 last = *drawn;
    if (last > INT_MAX) {
        conn->setLastError(QStringLiteral("计数器 %1 的值 %2 不能再发放编号。").arg(key).arg(last));
        return 0;
    }
    return int(last) - count + 1;
}

QStringList DocumentNumbers(const QString& prefix, int count, ODBCConn* conn)
{
    const QString day = Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const int first = GetNextId(prefix + day, conn, count);
    QStringList numbers;
    for (int n = first; first > 0 && n < first + count; ++n)
        numbers << prefix + day + QString::number(n).rightJustified(3, QLatin1Char('0'));
    return numbers;
}

QString DocumentNumber(const QString& prefix, ODBCConn* conn)
{
    return DocumentNumbers(prefix, 1, conn).value(0);
}
