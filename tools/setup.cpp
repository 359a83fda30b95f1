// Lays the database into a program folder: creates Data.sdb with the demonstration data when the folder
// has none. An existing Data.sdb is never touched.
//
// For a desk configured for a server (Connection.ini in the folder), the server's empty database is filled
// instead: `--create-on-server` makes the tables with the demonstration data, `--copy-to-server` copies the
// folder's Data.sdb, checked afterwards.
#include "core/data/DatabaseFile.h"
#include "core/data/DemoData.h"
#include "core/data/ServerDatabase.h"
#include "core/datalib/ConnectionFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

int failed(const QString& error)
{
    std::fprintf(stderr, "vemora-setup: %s\n", qPrintable(error));
    return 1;
}

int layFile(const QDir& folder)
{
    QString error;
    return DatabaseFile::lay(folder.path(), DatabaseFile::Content::Demonstration, &error) ? 0 : failed(error);
}

int fillServer(const QString& option, const QDir& folder)
{
    const std::optional<ConnectionFile> server = ConnectionFile::read(folder.path());
    if (!server)
        return failed(QStringLiteral("%1 has no %2 naming the server").arg(folder.path(), ConnectionFile::fileName()));
    QString error;
    if (option == QLatin1String("--copy-to-server")) {
        if (!ServerDatabase::copyFrom(folder.filePath(QStringLiteral("Data.sdb")), *server, &error))
            return failed(error);
        std::printf("copied Data.sdb to %s and checked the copy\n", qPrintable(server->describe()));
        return 0;
    }
    if (!ServerDatabase::create(*server, &error) || !DemoData::fillConnection(server->connectionString(), &error))
        return failed(error);
    std::printf("created the tables and the demonstration data on %s\n", qPrintable(server->describe()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() == 1 && !args[0].startsWith(QLatin1String("--")))
        return layFile(QDir(args[0]));
    if (args.size() == 2 && (args[0] == QLatin1String("--create-on-server") || args[0] == QLatin1String("--copy-to-server")))
        return fillServer(args[0], QDir(args[1]));
    std::fprintf(stderr, "usage: vemora-setup <program folder>\n"
                         "       vemora-setup --create-on-server <program folder>\n"
                         "       vemora-setup --copy-to-server <program folder>\n");
    return 2;
}
