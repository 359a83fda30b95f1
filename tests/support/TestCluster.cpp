/*
 * Runs PostgreSQL's own programs as child processes to make and control a server that belongs to
 * one test. The constructor runs initdb and then starts the server; stopping and starting go
 * through pg_ctl on the same data folder. Data, log and socket lie in one temporary folder, whose
 * path also serves as the host name of each connection. A failing step leaves its text in m_error,
 * while m_ok keeps the constructor's result and doesn't follow later stops and starts.
 */
#include "support/TestCluster.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace {

QString runAs()
{
    return qEnvironmentVariable("VEMORA_TEST_RUNAS");
}

} // namespace

bool TestCluster::available()
{
    return !qEnvironmentVariable("VEMORA_TEST_PGBIN").isEmpty();
}

TestCluster::TestCluster() : m_dir(QStringLiteral("/tmp/vemora-cluster-XXXXXX")), m_bin(qEnvironmentVariable("VEMORA_TEST_PGBIN"))
{
    if (!available() || !m_dir.isValid()) {
        m_error = QStringLiteral("no PostgreSQL programs (VEMORA_TEST_PGBIN) or no folder");
        return;
    }
    // The server refuses to run as root: the folder belongs to the user it runs as.
    if (!runAs().isEmpty()) {
        // This must come before initdb: the temporary folder is open to its owner only, so the
        // other user could not write the data there.
        const passwd* user = getpwnam(qPrintable(runAs()));
        if (!user || chown(qPrintable(m_dir.path()), user->pw_uid, user->pw_gid) != 0) {
            m_error = QStringLiteral("cannot give the folder to ") + runAs();
            return;
        }
    }
    m_ok = run(m_bin + QStringLiteral("/initdb"),
               {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-U"), QStringLiteral("vemora"),
                QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                QStringLiteral("--locale=C.UTF-8")}) &&
           start();
}

TestCluster::~TestCluster()
{
    // The server must be down before m_dir, destroyed after this body, deletes its files. If a
    // test has already stopped it, the failure of pg_ctl is ignored.
    if (m_ok)
        stop();
}

bool TestCluster::stop()
{
    return ctl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

bool TestCluster::start()
{
    // An empty listen_addresses turns TCP off, and -k puts the socket in the folder. With fsync
    // off, commits still survive an immediate stop, since the operating system keeps what was
    // written.
    return ctl({QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                QStringLiteral("-o"),
                QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off").arg(m_dir.path()),
                QStringLiteral("start")});
}

bool TestCluster::ctl(const QStringList& arguments)
{
    return run(m_bin + QStringLiteral("/pg_ctl"),
               QStringList{QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-s")} + arguments);
}

bool TestCluster::run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    if (runAs().isEmpty())
        p.start(program, arguments);
    else
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), runAs(), QStringLiteral("--"), program} + arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

ConnectionFile TestCluster::server(const QString& database) const
{
    ConnectionFile server;
    server.host = m_dir.path();
    server.port = 5432;
    server.user = QStringLiteral("vemora");
    server.database = database;
    return server;
}

std::optional<ConnectionFile> TestCluster::createDatabase(const QString& name)
{
    const ConnectionFile server = this->server(name);
    const QString connection = QStringLiteral("cluster-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setDatabaseName(QStringLiteral("postgres"));
        QSqlQuery q(db);
        // The name goes in unquoted, so it must be a plain lower-case identifier: PostgreSQL would
        // fold Desk to desk, and the returned server would name another database.
        made = db.open() && q.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        if (!made)
            m_error = db.isOpen() ? q.lastError().text() : db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!made)
        return std::nullopt;
    return server;
}
