/*
 * Makes and drops databases on the PostgreSQL server for tests. Each statement goes through
 * administer(), which opens a connection for it alone and removes it afterwards.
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

std::atomic<int> made{0};

// Runs one statement on the server's maintenance database.
bool administer(const QString& sql, QString* error)
{
    const QString name = QStringLiteral("test-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // No host, port or user is set here, so libpq takes them from its environment variables.
        // The connection goes to another database because one cannot be dropped from within
        // itself.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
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
    // Process 4321 gets vemora_4321_1, then vemora_4321_2: the process id separates test programs
    // running side by side, the counter the folders within one.
    server.database = QStringLiteral("vemora_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    if (!administer(QStringLiteral("CREATE DATABASE %1").arg(server.database), error))
        return std::nullopt;
    return server;
}

void dropDatabase(const ConnectionFile& server)
{
    // FORCE ends sessions still connected, which would otherwise block the drop.
    administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database), nullptr);
}

} // namespace TestServer
