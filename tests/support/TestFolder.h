#pragma once

#include "core/datalib/ConnectionFile.h"

#include <QString>
#include <QTemporaryDir>
#include <optional>

// A program folder of its own for one test: the local tables, the pictures, the document templates and a new
// Data.sdb (empty or with the demonstration data), opened as the application state's shared connection. When
// the run targets the server (TestServer), the data are a new database of their own there instead, named by
// the folder's Connection.ini, and dropped with the folder.
class TestFolder
{
public:
    enum class Content { Empty, Demo };
    explicit TestFolder(Content content = Content::Empty);
    // The data in the given, empty server database (a test's own cluster), which the folder does not drop.
    TestFolder(Content content, const ConnectionFile& server);
    ~TestFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return file(QStringLiteral("Data.sdb")); }
    // OpenData and ScreenSettings on this folder; the operator is the administrator.
    bool open();
    // The folder's server database when the run targets the server.
    const std::optional<ConnectionFile>& server() const { return m_server; }
    // The folder's Connection.ini names another database user of its server database.
    bool connectAs(const QString& user);
    // The connection string of the folder's data, wherever they are.
    QString connectionString() const;

private:
    TestFolder(Content content, std::optional<ConnectionFile> server);

    QTemporaryDir m_dir;
    std::optional<ConnectionFile> m_server;
    bool m_ownsServerDatabase = true;
};
