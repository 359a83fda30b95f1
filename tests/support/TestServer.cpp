/*
 * Sends administrative SQL to the test server over short-lived connections. Each call opens a
 * connection under a fresh name, runs its statements in order until one fails, and removes the
 * connection again. Host, port and user aren't set on it, so libpq takes them from its environment
 * variables; createDatabase copies the same variables into the ConnectionFile for the program to
 * use.
 */
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>

namespace TestServer {

namespace {

// Databases and roles share this counter, so process 4711 may make vemora_4711_1 and then
// desk_4711_2. The process id keeps test programs running side by side apart.
std::atomic<int> made{0};

// Runs statements on a database of the server (its maintenance database unless named), as the server's user.
bool administer(const QStringList& statements, QString* error, const QString& database = QStringLiteral("postgres"))
{
    const QString name = QStringLiteral("test-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The inner block destroys the connection and its queries before removeDatabase, which needs
    // them gone.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setDatabaseName(database);
        if (db.open()) {
            ok = true;
            // No transaction surrounds the statements, as CREATE DATABASE and DROP DATABASE refuse
            // to run in one. What ran before a failing statement therefore stays done.
            for (const QString& sql : statements) {
                QSqlQuery q(db);
                ok = q.exec(sql);
                if (!ok) {
                    if (error)
                        *error = q.lastError().text();
                    break;
                }
            }
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool administer(const QString& sql, QString* error)
{
    return administer(QStringList{sql}, error);
}

} // namespace

bool active()
{
    return qEnvironmentVariable("VEMORA_TEST_BACKEND") == QLatin1String("postgres");
}

std::optional<ConnectionFile> createDatabase(QString* error)
{
    ConnectionFile server;
    server.host = qEnvironmentVariable("PGHOST");
    server.port = qEnvironmentVariableIntValue("PGPORT");
    server.user = qEnvironmentVariable("PGUSER");
    server.database = QStringLiteral("vemora_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    if (!administer(QStringLiteral("CREATE DATABASE %1").arg(server.database), error))
        return std::nullopt;
    return server;
}

std::optional<QString> createUser(QString* error)
{
    const QString name = QStringLiteral("desk_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    if (!administer(QStringLiteral("CREATE ROLE %1 LOGIN").arg(name), error))
        return std::nullopt;
    return name;
}

std::optional<QString> createReader(const ConnectionFile& server, QString* error)
{
    const std::optional<QString> user = createUser(error);
    // Schema and table rights belong to one database, so the grants run there and not on the
    // maintenance database. ALL TABLES covers the tables that exist at this moment: the schema
    // must be made before the reader.
    if (!user || !execute(server,
                          {QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(server.database, *user),
                           QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(*user),
                           QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(*user)},
                          error))
        return std::nullopt;
    return user;
}

bool execute(const ConnectionFile& server, const QStringList& statements, QString* error)
{
    return administer(statements, error, server.database);
}

void dropDatabase(const ConnectionFile& server)
{
    // FORCE ends connections still open to the database, which would otherwise block the drop. The
    // statement runs from the maintenance database, since none can be dropped from within.
    administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database), nullptr);
}

} // namespace TestServer
