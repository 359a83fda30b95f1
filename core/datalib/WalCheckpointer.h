#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Folds the write-ahead log back into the database file on a thread and a connection of its own, so that no
// save waits for it: SQLite's automatic checkpoint runs inside the commit that crosses its threshold and syncs
// the whole database file there. Installed on a connection, it takes the place of that automatic checkpoint.
class WalCheckpointer
{
public:
    // Pages of log after which a commit asks for a checkpoint (SQLite's own default threshold).
    static constexpr int ThresholdPages = 1000;

    WalCheckpointer(sqlite3* connection, const QString& databasePath);
    // Waits for a checkpoint in progress; the connection's automatic checkpoint is back.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Checkpoints run so far (for tests and benchmarks).
    int checkpoints() const;

private:
    static int committed(void* self, sqlite3* connection, const char* database, int pages);
    void run();

    sqlite3* m_connection;
    QByteArray m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
    int m_checkpoints = 0;
    std::thread m_thread;
};
