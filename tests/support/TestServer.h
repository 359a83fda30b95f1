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

} // namespace TestServer

// Skips a test that is about SQLite itself (its file, its journal, its own interface) when the run targets
// the server.
#define SQLITE_ONLY(reason)                                                                                   \
    do {                                                                                                      \
        if (TestServer::active())                                                                             \
            QSKIP("SQLite only: " reason);                                                                    \
    } while (false)
