#include "core/datalib/SqlDialect.h"

namespace {
// The key of the writers' advisory lock on the server: any fixed number that no other program on the same
// database takes.
constexpr qint64 WriteLockKey = 0x56454d4f5241; // "VEMORA"
} // namespace

const SqlDialect& SqlDialect::sqlite()
{
    static const SqlDialect d(Kind::Sqlite);
    return d;
}

const SqlDialect& SqlDialect::postgres()
{
    static const SqlDialect d(Kind::Postgres);
    return d;
}

const SqlDialect& SqlDialect::forDriver(const QString& driver)
{
    return driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0 ? postgres() : sqlite();
}

QString SqlDialect::driverName() const
{
    return isServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

QString SqlDialect::quote(const QString& identifier) const
{
    QString name = identifier;
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + (isServer() ? name.toLower() : name) + QLatin1Char('"');
}

QString SqlDialect::columnType(FieldType type) const
{
    if (type == FieldType::Integer || type == FieldType::Currency)
        return isServer() ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    // Texts compare by their bytes, as SQLite's do, whatever the server's locale: the same order and the same
    // matches on both, and dates in yyyy-MM-dd compare at the speed of bytes.
    return isServer() ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT");
}

QString SqlDialect::nullSafeEquals(const QString& column) const
{
    return column + (isServer() ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?"));
}

QString SqlDialect::keyEquals(const QString& column) const
{
    return isServer() ? column + QStringLiteral(" = ?") : nullSafeEquals(column);
}

QString SqlDialect::beginWrite() const
{
    return isServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

QString SqlDialect::tryWriteLock() const
{
    return isServer() ? QStringLiteral("SELECT pg_try_advisory_xact_lock(%1), txid_current()").arg(WriteLockKey) : QString();
}

QString SqlDialect::transactionStatus() const
{
    return isServer() ? QStringLiteral("SELECT txid_status(?)") : QString();
}

QString SqlDialect::hasVersion() const
{
    // The catalogue lists every table, also those the user has no right on (information_schema hides them).
    return isServer() ? QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables "
                                       "WHERE schemaname = current_schema() AND tablename = 'vemora_schema'")
                      : QStringLiteral("SELECT 1");
}

QString SqlDialect::readVersion() const
{
    return isServer() ? QStringLiteral("SELECT MAX(version) FROM vemora_schema") : QStringLiteral("PRAGMA user_version");
}

QString SqlDialect::writeVersion(int version) const
{
    return isServer() ? QStringLiteral("UPDATE vemora_schema SET version = %1").arg(version)
                      : QStringLiteral("PRAGMA user_version = %1").arg(version);
}

QStringList SqlDialect::createVersionTable() const
{
    if (!isServer())
        return {};
    return {QStringLiteral("CREATE TABLE vemora_schema (version INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO vemora_schema (version) VALUES (0)")};
}

QString SqlDialect::countTables() const
{
    return isServer() ? QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()")
                      : QStringLiteral("SELECT count(*) FROM sqlite_master");
}

QString SqlDialect::drawCounter() const
{
    // SQLite's CAST takes the leading integer of any text; the server's refuses what is not a whole number,
    // so it is given the leading digits only. Either way a counter of no number counts from zero.
    if (isServer())
        return QStringLiteral(
            "INSERT INTO setting (settingid, settingvalue) VALUES (?, CAST(CAST(? AS BIGINT) AS TEXT)) "
            "ON CONFLICT (settingid) DO UPDATE SET settingvalue = CAST(GREATEST(COALESCE(CAST(substring("
            "trim(setting.settingvalue) FROM '^[+-]?[0-9]{1,18}') AS BIGINT), 0), 0) + "
            "CAST(excluded.settingvalue AS BIGINT) AS TEXT) "
            "RETURNING CAST(settingvalue AS BIGINT)");
    return QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES (?1, CAST(?2 AS TEXT)) "
                          "ON CONFLICT (SettingId) DO UPDATE SET SettingValue = "
                          "CAST(max(CAST(trim(SettingValue) AS INTEGER), 0) + ?2 AS TEXT) "
                          "RETURNING CAST(SettingValue AS INTEGER)");
}
