/*
 * Creates the program's tables in a server database, copies a data file into them, compares the
 * two and grants a database user access to the tables. Each operation runs as a callback inside
 * withDatabase(), which opens a connection for it alone and removes it afterwards; the copy nests
 * two of these, the file's around the server's. Errors travel as text: the helpers fill the string
 * they are given and return false, and withDatabase() hands it to the caller. copyFrom() ends by
 * running differences() on new connections.
 */
#include "core/data/ServerDatabase.h"

#include "core/datalib/ODBCConn.h"
#include "core/datalib/Schema.h"
#include "core/datalib/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

namespace ServerDatabase {

namespace {

// Rows copied by one INSERT: few statements for a million lines, well below the server's parameter limit.
constexpr int RowsPerInsert = 500;

// Runs the work on a connection of its own to the file or the server, closed and removed afterwards.
bool withDatabase(const QString& driver, const std::function<void(QSqlDatabase&)>& setUp,
                  const std::function<bool(QSqlDatabase&, QString*)>& work, QString* error)
{
    // The random part keeps names apart, since copyFrom() has two of these connections open at
    // once.
    const QString name = QStringLiteral("server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        setUp(db);
        if (!db.open())
            why = ODBCConn::errorText(db.lastError());
        else
            ok = work(db, &why);
        db.close();
    }
    // The handle went out of scope with the block above; Qt requires that no QSqlDatabase of this
    // name is left when the connection is removed.
    QSqlDatabase::removeDatabase(name);
    if (!ok && error)
        *error = why;
    return ok;
}

// An empty host or user and a port of 0 are not set, which leaves them to the driver's defaults.
// The settings are captured by value, so the function does not depend on the caller's object.
std::function<void(QSqlDatabase&)> serverSetUp(const ConnectionFile& server)
{
    return [server](QSqlDatabase& db) {
        if (!server.host.isEmpty())
            db.setHostName(server.host);
        if (server.port > 0)
            db.setPort(server.port);
        db.setDatabaseName(server.database);
        if (!server.user.isEmpty())
            db.setUserName(server.user);
        // Numeric results arrive as 64-bit integers rather than as doubles.
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionInt64);
    };
}

// Opened read-only, the source file cannot be changed by a copy or a comparison, and a wrong path
// fails to open instead of creating an empty database there.
std::function<void(QSqlDatabase&)> fileSetUp(const QString& path)
{
    return [path](QSqlDatabase& db) {
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    };
}

// Returns false in every case, so that callers can write "return fail(...)" or put it behind "||".
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Copies one table inside the transaction the caller has opened on the target. Rows are collected
// and sent in INSERTs of up to RowsPerInsert rows: 1200 rows go as 500, 500 and 200. On false, the
// rows already sent are left for the caller to roll back.
bool copyTable(QSqlDatabase& from, QSqlDatabase& to, const Schema::Table& t, QString* error)
{
    const SqlDialect& server = SqlDialect::postgres();
    QStringList columns, targets;
    for (const Field& f : t.fields) {
        columns << SqlDialect::sqlite().quote(f.name);
        targets << server.quote(f.name);
    }
    QSqlQuery read(from);
    // Without this the query would keep the rows it has already passed in memory.
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), SqlDialect::sqlite().quote(t.name))))
        return fail(error, ODBCConn::errorText(read.lastError()));
    // The placeholders of one row, "(?, ?, ?)" for three fields; flush() repeats them once for
    // each pending row.
    const QString row = QLatin1Char('(') + QStringList(t.fields.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QLatin1Char(')');
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(server.quote(t.name), targets.join(QStringLiteral(", ")));
    QList<QVariantList> pending;
    auto flush = [&] {
        // An INSERT with no rows would be invalid SQL; this happens for an empty table or when the
        // row count is a multiple of RowsPerInsert.
        if (pending.isEmpty())
            return true;
        QSqlQuery write(to);
        if (!write.prepare(insert + QStringList(pending.size(), row).join(QStringLiteral(", "))))
            return fail(error, ODBCConn::errorText(write.lastError()));
        // The position runs on across the rows: with three fields the second row starts at 3.
        int index = 0;
        for (const QVariantList& values : std::as_const(pending))
            for (const QVariant& v : values)
                write.bindValue(index++, v);
        pending.clear();
        return write.exec() || fail(error, ODBCConn::errorText(write.lastError()));
    };
    while (read.next()) {
        QVariantList values;
        for (int i = 0; i < t.fields.size(); ++i) {
            const QVariant v = read.value(i);
            // SQLite lets a column hold values of another type, so each value is converted to what
            // the field declares before the server sees it.
            const FieldType type = t.fields[i].type;
            // The file may hold NULLs where the program writes none; the copy keeps them as they are.
            values << (v.isNull() ? v : type == FieldType::Integer || type == FieldType::Currency ? QVariant(v.toLongLong())
                                                                                               : QVariant(v.toString()));
        }
        pending.append(values);
        if (pending.size() == RowsPerInsert && !flush())
            return false;
    }
    // next() returns false at the end and on an error alike; without this test a broken read would
    // pass as a complete copy.
    if (read.lastError().isValid())
        return fail(error, ODBCConn::errorText(read.lastError()));
    return flush();
}

// Since PostgreSQL 15 only the database's owner may create tables in its schema public: a newcomer learns
// that, and what to do, before anything is made.
bool mayCreateTables(QSqlDatabase& db, QString* why)
{
    // The privilege is asked for the schema in which unqualified CREATE TABLE statements would
    // land. Without such a schema the answer is NULL, which reads as false and is refused too.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT current_user, current_database(), has_schema_privilege(current_schema(), 'CREATE')")) ||
        !q.next())
        return fail(why, ODBCConn::errorText(q.lastError()));
    if (q.value(2).toBool())
        return true;
    // arg() with two strings replaces both markers in one pass, so a name that itself contains
    // "%2" stays as it is.
    return fail(why, QStringLiteral("数据库用户 %1 不能在数据库 %2 中建表。请让它成为这个数据库的所有者"
                                    "（ALTER DATABASE %2 OWNER TO %1;），或用数据库的所有者来运行。")
                         .arg(q.value(0).toString(), q.value(1).toString()));
}

// An SQL identifier from a name given on the command line.
QString identifier(const QString& name)
{
    // A quote inside the name is doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// One row for each goods whose stock is not the sum of its lines.
const char* const StockMismatch =
    "SELECT g.GoodsId FROM Goods g LEFT JOIN (SELECT GoodsId, SUM(ListCount) AS Lines FROM List GROUP BY GoodsId) l "
    "ON l.GoodsId = g.GoodsId WHERE g.GoodsStorage <> COALESCE(l.Lines, 0)";

} // namespace

bool create(const ConnectionFile& server, QString* error)
{
    return withDatabase(server.driver, serverSetUp(server), [](QSqlDatabase& db, QString* why) {
        return mayCreateTables(db, why) && Schema::create(db, why);
    }, error);
}

bool copyFrom(const QString& databasePath, const ConnectionFile& server, QString* error)
{
    const bool copied = withDatabase(QStringLiteral("QSQLITE"), fileSetUp(databasePath), [&](QSqlDatabase& from, QString* why) {
        return withDatabase(server.driver, serverSetUp(server), [&](QSqlDatabase& to, QString* why) {
            // A failure here returns before the drops below, which would remove tables of these
            // names whoever made them.
            if (!mayCreateTables(to, why) || !Schema::create(to, why))
                return false;
            if (!to.transaction())
                return fail(why, ODBCConn::errorText(to.lastError()));
            bool ok = true;
            // The first table that fails stops the copying, and its message stays in why.
            for (const Schema::Table& t : Schema::tables())
                if (ok)
                    ok = copyTable(from, to, t, why);
            if (ok && to.commit())
                return true;
            // copyTable() has set its own message, so only a failed commit needs one; it is read
            // before the rollback can replace it.
            if (ok)
                *why = ODBCConn::errorText(to.lastError());
            to.rollback();
            // The tables made for the copy go too, so the database is as empty as it was.
            QSqlQuery drop(to);
            for (const Schema::Table& t : Schema::tables())
                drop.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqlDialect::postgres().quote(t.name)));
            drop.exec(QStringLiteral("DROP TABLE IF EXISTS vemora_schema"));
            return false;
        }, why);
    }, error);
    if (!copied)
        return false;
    // Runs on connections of its own after the commit, so it counts only what is really stored.
    const QStringList differ = differences(databasePath, server);
    if (!differ.isEmpty())
        return fail(error, QStringLiteral("复制后的数据与数据文件不符：") + differ.join(QStringLiteral("；")));
    return true;
}

bool grantDesk(const ConnectionFile& server, const QString& user, QString* error)
{
    return withDatabase(server.driver, serverSetUp(server), [&](QSqlDatabase& db, QString* why) {
        QSqlQuery q(db);
        // The name is matched exactly, and identifier() quotes it in the grants, so both mean the
        // same role in the same letter case.
        q.prepare(QStringLiteral("SELECT rolcanlogin FROM pg_catalog.pg_roles WHERE rolname = ?"));
        q.addBindValue(user);
        if (!q.exec())
            return fail(why, ODBCConn::errorText(q.lastError()));
        if (!q.next())
            return fail(why, QStringLiteral("数据库服务器上没有用户 %1。请先建立它，例如：CREATE ROLE %2 LOGIN PASSWORD '…';")
                                 .arg(user, identifier(user)));
        // The grants name the schema explicitly, the one this connection works in.
        QSqlQuery schema(db);
        if (!schema.exec(QStringLiteral("SELECT current_schema()")) || !schema.next())
            return fail(why, ODBCConn::errorText(schema.lastError()));
        const QString in = identifier(schema.value(0).toString());
        const QString to = identifier(user);
        QStringList grants{
            QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(identifier(server.database), to),
            QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(in, to),
            // The schema version is read on every start; only the owner's upgrades write it.
            QStringLiteral("GRANT SELECT ON %1.vemora_schema TO %2").arg(in, to),
        };
        for (const Schema::Table& t : Schema::tables())
            grants << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1.%2 TO %3").arg(in, t.name, to);
        // PostgreSQL runs GRANT inside transactions, so one refused grant takes back those before
        // it.
        if (!db.transaction())
            return fail(why, ODBCConn::errorText(db.lastError()));
        for (const QString& grant : std::as_const(grants)) {
            QSqlQuery g(db);
            if (!g.exec(grant)) {
                fail(why, ODBCConn::errorText(g.lastError()));
                db.rollback();
                return false;
            }
        }
        return db.commit() || fail(why, ODBCConn::errorText(db.lastError()));
    }, error);
}

// Surveys both sides into lines of text such as "Goods 120" and reports each line that the other
// side lacks. A count of 120 against 119 therefore gives two entries, one for each side.
QStringList differences(const QString& databasePath, const ConnectionFile& server)
{
    // Each side's row counts and stock faults, as text to compare.
    auto survey = [](QSqlDatabase& db, QStringList* out, QString* why) {
        QSqlQuery q(db);
        for (const Schema::Table& t : Schema::tables()) {
            if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(t.name)) || !q.next())
                return fail(why, ODBCConn::errorText(q.lastError()));
            out->append(QStringLiteral("%1 %2").arg(t.name).arg(q.value(0).toLongLong()));
        }
        // Goods without lines count as a sum of 0, so stock on them is reported.
        if (!q.exec(QLatin1String(StockMismatch)))
            return fail(why, ODBCConn::errorText(q.lastError()));
        while (q.next())
            out->append(QStringLiteral("库存与明细不符的商品 %1").arg(q.value(0).toLongLong()));
        return true;
    };
    QStringList file, copy;
    QString error;
    // A failed survey returns its error as the only entry, so that it is not taken for agreement.
    if (!withDatabase(QStringLiteral("QSQLITE"), fileSetUp(databasePath),
                      [&](QSqlDatabase& db, QString* why) { return survey(db, &file, why); }, &error) ||
        !withDatabase(server.driver, serverSetUp(server),
                      [&](QSqlDatabase& db, QString* why) { return survey(db, &copy, why); }, &error))
        return {error};
    // Stock faults are reported even when both sides have the same one: a fault that was already
    // in the file also makes the comparison fail.
    QStringList differ;
    for (const QString& line : std::as_const(copy))
        if (!file.contains(line) || line.startsWith(QStringLiteral("库存")))
            differ << QStringLiteral("服务器 ") + line;
    for (const QString& line : std::as_const(file))
        if (!copy.contains(line) || line.startsWith(QStringLiteral("库存")))
            differ << QStringLiteral("数据文件 ") + line;
    return differ;
}

} // namespace ServerDatabase
