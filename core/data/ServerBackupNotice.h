#pragma once

#include <QString>

class ODBCConn;

// Backup and restore of the program copy a Data.sdb; a server's data are backed up on the server. On a
// server connection (ODBCConn::isServer) they say so instead of failing silently.
namespace ServerBackupNotice {

QString text();
// The usual commands on the server, for the connection's database.
QString detail(const ODBCConn& conn);
// Shows the notice with its detail under the caption of the window that asked.
void show(const ODBCConn& conn, const QString& title);

} // namespace ServerBackupNotice
