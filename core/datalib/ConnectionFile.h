#pragma once

#include <QString>
#include <optional>

// The desk's choice of database server, Connection.ini beside the program. Without the file the program
// works on Data.sdb in its folder. No password is kept here: libpq finds it in its own password file
// (PGPASSFILE, ~/.pgpass) or service file, as every PostgreSQL client does.
struct ConnectionFile
{
    QString driver = QStringLiteral("QPSQL");
    QString host;   // empty: libpq's default (PGHOST, the local socket)
    int port = 0;   // 0: libpq's default (PGPORT, 5432)
    QString database;
    QString user;

    static QString fileName() { return QStringLiteral("Connection.ini"); }
    // None when the folder has no Connection.ini.
    static std::optional<ConnectionFile> read(const QString& folder);
    bool write(const QString& folder) const;

    // The connection string of ODBCConn ("Driver=QPSQL;Host=...;Port=...;Database=...;User=...;") and back;
    // parse gives none for a string that names no server.
    QString connectionString() const;
    static std::optional<ConnectionFile> parse(const QString& connstring);
    // host:port/database, as messages name the server.
    QString describe() const;
};
