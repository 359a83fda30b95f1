/*
 * Builds the notice from a fixed text and two command lines filled in from the connection string.
 */
#include "core/data/ServerBackupNotice.h"

#include "core/datalib/ConnectionFile.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/MessageLayer.h"

namespace ServerBackupNotice {

QString text()
{
    return QStringLiteral("数据保存在数据库服务器上，由服务器备份和恢复，本程序不能备份或恢复服务器上的数据。\n"
                          "请数据库管理员在服务器上备份。");
}

QString detail(const ODBCConn& conn)
{
    // A string that cannot be parsed gives a default ConnectionFile.
    const ConnectionFile server = ConnectionFile::parse(conn.connstring).value_or(ConnectionFile());
    QString options;
    if (!server.host.isEmpty())
        options += QStringLiteral(" -h ") + server.host;
    if (server.port > 0)
        options += QStringLiteral(" -p ") + QString::number(server.port);
    if (!server.user.isEmpty())
        options += QStringLiteral(" -U ") + server.user;
    const QString file = server.database + QStringLiteral(".dump");
    // Each option brings its own leading space: host db1 and port 5432 give "pg_dump -h db1 -p
    // 5432 -Fc", no options give "pg_dump -Fc".
    return QStringLiteral("备份：pg_dump%1 -Fc -f %2 %3\n恢复：pg_restore%1 --clean -d %3 %2")
        .arg(options, file, server.database);
}

void show(const ODBCConn& conn, const QString& title)
{
    Msg::info(text() + QStringLiteral("\n\n") + detail(conn), title);
}

} // namespace ServerBackupNotice
