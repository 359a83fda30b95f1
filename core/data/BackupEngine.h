#pragma once

#include <QString>

class ODBCConn;

// Backup and restore of the whole database. A backup is a zip archive (BackupArchive) of a consistent,
// compacted copy of the database file, taken while the program goes on working on its connection. A restore
// puts the database file of such an archive in place of the program's and ends the program.
namespace BackupEngine {

enum class Existing {
    Keep,    // an existing archive of the name refuses the backup
    Replace, // an existing archive is replaced, but only by a complete new one
};

// Writes the archive `archive`; false with the reason when no complete, checked archive was written, and then
// an existing file of that name is as it was. The connection stays open and usable either way. Refused for
// a server connection, a connection that is not open or in a transaction.
bool backupdata(ODBCConn& conn, const QString& archive, QString* error = nullptr,
                Existing existing = Existing::Keep);

// Puts the database of `archive` in place of the connection's database file. The archive must hold a database
// of ours that passes the integrity check; until then nothing is changed. Shows the messages of a failure
// (the connection is then open on the database as it was) and of success; on success it ends the program
// (ProgramEnd) and answers true only where a test keeps the program running.
bool restoredata(ODBCConn& conn, const QString& archive);

// Whether the file at `path` is an SQLite database of ours that passes the integrity check, without a
// separate log of its own (it is switched to a rollback journal when it has a WAL one). The reason otherwise.
bool checkDatabase(const QString& path, QString* error);

// What the message says of a damaged file: SQLite names every damaged cell, so the reason, the first three
// findings of the integrity check's report (a finding a line) and how many there were.
QString damageSummary(const QString& report);

// The message when other program instances have the database open.
QString otherInstancesMessage(const QString& action);

} // namespace BackupEngine
