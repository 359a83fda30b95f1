// Lays the database into a program folder: creates Data.sdb with the demonstration data when the folder
// has none. An existing Data.sdb is never touched.
//
// For a desk configured for a server (Connection.ini in the folder), the server's empty database is filled
// instead: `--create-on-server` makes the tables with the demonstration data, `--copy-to-server` copies the
// folder's Data.sdb, checked afterwards, and `--grant-to USER` gives another desk's database user the rights it
// needs. It speaks the program's language throughout, since the core's messages are the program's own.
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
    std::fprintf(stderr, "vemora-setup：%s\n", qPrintable(error));
    return 1;
}

int layFile(const QDir& folder)
{
    QString error;
    return DatabaseFile::lay(folder.path(), DatabaseFile::Content::Demonstration, &error) ? 0 : failed(error);
}

std::optional<ConnectionFile> serverOf(const QDir& folder)
{
    const std::optional<ConnectionFile> server = ConnectionFile::read(folder.path());
    if (!server)
        failed(QStringLiteral("文件夹 %1 中没有指明数据库服务器的 %2。")
                   .arg(QDir::toNativeSeparators(folder.path()), ConnectionFile::fileName()));
    return server;
}

int fillServer(const QString& option, const QDir& folder)
{
    const std::optional<ConnectionFile> server = serverOf(folder);
    if (!server)
        return 1;
    QString error;
    if (option == QLatin1String("--copy-to-server")) {
        if (!ServerDatabase::copyFrom(folder.filePath(QStringLiteral("Data.sdb")), *server, &error))
            return failed(error);
        std::printf("已把 Data.sdb 复制到 %s，并核对了复制的数据。\n", qPrintable(server->describe()));
        return 0;
    }
    if (!ServerDatabase::create(*server, &error) || !DemoData::fillConnection(server->connectionString(), &error))
        return failed(error);
    std::printf("已在 %s 上建立数据表和演示数据。\n", qPrintable(server->describe()));
    return 0;
}

int grantTo(const QString& user, const QDir& folder)
{
    const std::optional<ConnectionFile> server = serverOf(folder);
    if (!server)
        return 1;
    QString error;
    if (!ServerDatabase::grantDesk(*server, user, &error))
        return failed(error);
    std::printf("数据库用户 %s 现在可以在 %s 上查看和修改本程序的数据。\n", qPrintable(user),
                qPrintable(server->describe()));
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
    if (args.size() == 3 && args[0] == QLatin1String("--grant-to") && !args[1].isEmpty())
        return grantTo(args[1], QDir(args[2]));
    std::fprintf(stderr, "用法：vemora-setup <程序文件夹>\n"
                         "      vemora-setup --create-on-server <程序文件夹>\n"
                         "      vemora-setup --copy-to-server <程序文件夹>\n"
                         "      vemora-setup --grant-to <数据库用户> <程序文件夹>\n");
    return 2;
}
