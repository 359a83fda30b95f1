#include "core/data/SettingsStore.h"

#include "core/datalib/ODBCConn.h"
#include "core/datalib/ca.h"
#include "core/proc/Clock.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

ODBCConn* resolve(ODBCConn* conn)
{
    return conn ? conn : ca::sharedConnection();
}

// Runs a prepared statement on the key (and value); the first column of its first row, if any.
std::optional<QVariant> run(ODBCConn& conn, const QString& sql, const QString& key, bool* ok,
                            const QString& value = QString())
{
    *ok = false;
    QSqlQuery* q = conn.prepared(sql);
    if (!q)
        return std::nullopt;
    q->bindValue(0, key);
    if (sql.count(QLatin1Char('?')) > 1)
        q->bindValue(1, value);
    if (!q->exec()) {
        conn.setLastError(q->lastError().text());
        return std::nullopt;
    }
    *ok = true;
    std::optional<QVariant> result;
    if (q->next())
        result = q->value(0);
    q->finish();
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
    const auto v = run(conn, QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = ?"), key, &ok);
    return {ok, v ? std::optional<QString>(v->toString()) : std::nullopt};
}

bool store(ODBCConn& conn, const QString& key, const QString& value)
{
    bool ok = false;
    run(conn,
        QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES (?, ?) "
                       "ON CONFLICT (SettingId) DO UPDATE SET SettingValue = excluded.SettingValue"),
        key, &ok, value);
    return ok;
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
    if (current.read && !current.value) {
        // Insert-if-absent: a key that another instance created meanwhile keeps the value it was given.
        bool ok = false;
        run(*conn,
            QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES (?, ?) "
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
    if (conn && conn->connected())
        store(*conn, key, value);
    return true;
}

int GetNextId(const QString& key, ODBCConn* conn)
{
    conn = resolve(conn);
    if (!conn || !conn->connected())
        return 0;
    // One statement reads and increments, so it is atomic between program instances by itself, and inside an
    // open transaction it is undone with it. CAST takes the integer part of the leading number, as
    // leadingInteger does.
    bool ok = false;
    const auto next = run(*conn,
                          QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES (?, '1') "
                                         "ON CONFLICT (SettingId) DO UPDATE SET SettingValue = "
                                         "CAST(CAST(trim(SettingValue) AS INTEGER) + 1 AS TEXT) RETURNING SettingValue"),
                          key, &ok);
    return ok && next ? next->toInt() : 0;
}

QString DocumentNumber(const QString& prefix, ODBCConn* conn)
{
    const QString day = Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const int n = GetNextId(prefix + day, conn);
    return prefix + day + QString::number(n).rightJustified(3, QLatin1Char('0'));
}
