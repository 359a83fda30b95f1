#pragma once

#include "core/datalib/ConnectionFile.h"

#include <QString>
#include <optional>

// The PostgreSQL server a test run may target instead of SQLite: VEMORA_TEST_BACKEND=postgres, the server
// named by libpq's own variables (PGHOST, PGPORT, PGUSER), as ./test sets them for its throwaway cluster.
namespace TestServer {

bool active();
// A new, empty database of its own on the server; none when it cannot be made (error says why).
std::optional<ConnectionFile> createDatabase(QString* error = nullptr);
void dropDatabase(const ConnectionFile& server);
// A new login role of its own on the server (left to the throwaway cluster's end, since roles outlive databases);
// its name, or none (error says why).
std::optional<QString> createUser(QString* error = nullptr);
// The same with the right to read every table of the server's database and nothing more.
std::optional<QString> createReader(const ConnectionFile& server, QString* error = nullptr);
// Runs statements on the server's database as the server's own user.
bool execute(const ConnectionFile& server, const QStringList& statements, QString* error = nullptr);

} // namespace TestServer

// Skips a test that is about SQLite itself (its file, its journal, its own interface) when the run targets
// the server.
#define SQLITE_ONLY(reason)                                                                                   \
    do {                                                                                                      \
        if (TestServer::active())                                                                             \
            QSKIP("SQLite only: " reason);                                                                    \
    } while (false)
