/*
 * Reads and writes key and value rows of the Setting table, and builds counters and document
 * numbers on them. The public functions use the given connection or else the shared one, and SQL
 * errors are left on that connection as its last error. A document number is a counter whose key
 * contains the day.
 */
#include "core/proc/SettingsStore.h"

#include "class/datalib/ODBCConn.h"
#include "class/datalib/ca.h"
#include "core/proc/Clock.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

ODBCConn* resolve(ODBCConn* conn)
{
    return conn ? conn : ca::sharedConnection();
}

std::optional<QString> stored(ODBCConn& conn, const QString& key)
{
    QSqlQuery q(conn.db());
    q.prepare(QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = ?"));
    q.addBindValue(key);
    if (!q.exec()) {
        conn.setLastError(q.lastError().text());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool store(ODBCConn& conn, const QString& key, const QString& value)
{
    QSqlQuery q(conn.db());
    // One statement covers both a new and an existing key, so callers need not look first.
    q.prepare(QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES (?, ?) "
                             "ON CONFLICT (SettingId) DO UPDATE SET SettingValue = excluded.SettingValue"));
    q.addBindValue(key);
    q.addBindValue(value);
    if (q.exec())
        return true;
    conn.setLastError(q.lastError().text());
    return false;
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
        // The test runs after each digit, so the 64-bit n cannot overflow: "99999999999" stops at
        // its tenth digit and gives INT_MAX. Text without leading digits gives 0.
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
    if (auto value = stored(*conn, key))
        return value->trimmed();
    // A missing key is stored with its default, so later reads find a row. The default is stored
    // as given and trimmed just for the return.
    store(*conn, key, defaultValue);
    return defaultValue.trimmed();
}

bool WriteValue(const QString& key, const QString& value, ODBCConn* conn)
{
    conn = resolve(conn);
    if (conn && conn->connected())
        store(*conn, key, value);
    return true;
}

int GetNextId(const QString& key, ODBCConn* conn)
{
    conn = resolve(conn);
    if (!conn || !conn->connected())
        return 0;
    // Inside a caller's transaction the new number is committed or rolled back with the caller's
    // work; otherwise the read and the write get a transaction of their own.
    const bool own = !conn->inTransaction();
    if (own && !conn->begintrans())
        return 0;
    const int next = leadingInteger(stored(*conn, key).value_or(QStringLiteral("0"))) + 1;
    const bool ok = store(*conn, key, QString::number(next));
    // The commit is tried only after a successful store. In a caller's transaction a failure
    // returns 0 and leaves the rollback to the caller.
    if (own && (!ok || !conn->committrans())) {
        conn->rollbacktrans();
        return 0;
    }
    return ok ? next : 0;
}

QString DocumentNumber(const QString& prefix, ODBCConn* conn)
{
    const QString day = Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const int n = GetNextId(prefix + day, conn);
    // With prefix "A", the seventh number on 2024-03-05 is "A20240305007". Counting restarts at 1
    // each day, and numbers above 999 take more digits.
    return prefix + day + QString::number(n).rightJustified(3, QLatin1Char('0'));
}
