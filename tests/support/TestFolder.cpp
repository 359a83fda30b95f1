/*
 * Lays out a temporary program folder from the source tree and puts the test's data in a server
 * database or in a Data.sdb. The public constructors hand over to the private one, which prefers a
 * given server, then the run's own server, then SQLite. Making the folder opens nothing for the
 * application: a test calls open() for that, and the destructor closes it again.
 */
#include "support/TestFolder.h"

#include "core/data/DatabaseFile.h"
#include "core/data/DemoData.h"
#include "core/data/AppState.h"
#include "core/data/ServerDatabase.h"
#include "core/datalib/ODBCConn.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>

TestFolder::TestFolder(Content content) : TestFolder(content, std::optional<ConnectionFile>())
{
}

TestFolder::TestFolder(Content content, const ConnectionFile& server)
    : TestFolder(content, std::optional<ConnectionFile>(server))
{
}

TestFolder::TestFolder(Content content, std::optional<ConnectionFile> server)
{
    const QString source = QStringLiteral(VEMORA_SOURCE_DIR);
    for (const char* table : {"Model.txt", "ReportList.txt"})
        QFile::copy(source + QStringLiteral("/tables/") + QLatin1String(table), file(QLatin1String(table)));
    // The pictures, so that windows in tests and their screenshots look as they do in the program, and the
    // document templates.
    for (const char* name : {"images", "report"}) {
        // The subfolder has to exist first, because QFile::copy creates no folders.
        const QString folder = QLatin1String(name);
        QDir(path()).mkdir(folder);
        const QDir delivered(source + QLatin1Char('/') + folder);
        for (const QString& name : delivered.entryList(QDir::Files))
            QFile::copy(delivered.filePath(name), file(folder + QLatin1Char('/') + name));
    }
    if (server || TestServer::active()) {
        QString error;
        // Only a database made here is dropped later. In a SQLite run the flag stays true, but
        // m_server is empty and nothing is dropped.
        m_ownsServerDatabase = !server;
        m_server = server ? server : TestServer::createDatabase(&error);
        if (!m_server || !m_server->write(path()) || !ServerDatabase::create(*m_server, &error))
            qFatal("the test database cannot be made on the server: %s", qPrintable(error));
        if (content == Content::Demo && !DemoData::fillConnection(connectionString(), &error))
            qFatal("the demonstration data cannot be posted on the server: %s", qPrintable(error));
        return;
    }
    DatabaseFile::create(databasePath());
    if (content == Content::Demo)
        DemoData::fill(databasePath());
}

TestFolder::~TestFolder()
{
    // The shared connection closes first, while its database still exists; the folder itself goes
    // last, when m_dir is destroyed.
    app().close();
    if (m_server && m_ownsServerDatabase)
        TestServer::dropDatabase(*m_server);
}

bool TestFolder::connectAs(const QString& user)
{
    if (!m_server)
        return false;
    // Only a copy gets the other user, so m_server keeps its own. The file alone changes: a
    // connection already open stays as it is.
    ConnectionFile desk = *m_server;
    desk.user = user;
    return desk.write(path());
}

QString TestFolder::connectionString() const
{
    return ODBCConn::connectionStringFor(path());
}

bool TestFolder::open()
{
    if (!app().OpenData(path()))
        return false;
    app().ScreenSettings();
    app().UserId = 0;
    app().UserName = QStringLiteral("admin(系统管理员)");
    return true;
}
