#pragma once

#include "core/datalib/ConnectionFile.h"

#include <QString>
#include <QStringList>

// The data of an office on a database server: the tables made in an empty server database, an existing
// Data.sdb copied into one, and the check that the copy holds what the file held.
namespace ServerDatabase {

// Creates the tables in the server's database, which must have none of its own.
bool create(const ConnectionFile& server, QString* error = nullptr);
// Creates the tables in the empty server database and copies every row of the file into them, in one
// transaction; then checks the copy (check below). Nothing is left on the server when any step fails.
bool copyFrom(const QString& databasePath, const ConnectionFile& server, QString* error = nullptr);
// Gives an existing database user what a desk needs to work on the tables and nothing more: to connect, to
// read, add, change and delete rows of the program's tables, and to read the schema version (no tables made,
// none dropped, no upgrade). Run as the tables' owner; the grants land together or not at all.
bool grantDesk(const ConnectionFile& server, const QString& user, QString* error = nullptr);
// What differs between the file and the server's copy: the row count of any table, and any goods whose
// stock is not the sum of its lines. Empty when they agree.
QStringList differences(const QString& databasePath, const ConnectionFile& server);

} // namespace ServerDatabase
