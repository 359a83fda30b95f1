/*
 * Moves checkpoint work off the committing thread. A hook on the program's connection sees the log
 * size after each commit; from the threshold on it sets a flag under the mutex and wakes the
 * worker, which checkpoints through its own connection. The mutex guards the two flags and the
 * counter.
 */
#include "core/datalib/WalCheckpointer.h"

#include <QFile>
#include <sqlite3.h>

WalCheckpointer::WalCheckpointer(sqlite3* connection, const QString& databasePath)
    : m_connection(connection), m_path(QFile::encodeName(databasePath))
{
    m_thread = std::thread([this] { run(); });
    sqlite3_wal_hook(m_connection, &WalCheckpointer::committed, this);
}

WalCheckpointer::~WalCheckpointer()
{
    // Setting the automatic checkpoint replaces the hook, so later commits cannot call into this
    // object. It comes before the stop, while the worker still exists.
    sqlite3_wal_autocheckpoint(m_connection, ThresholdPages);
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

int WalCheckpointer::checkpoints() const
{
    const std::lock_guard lock(m_mutex);
    return m_checkpoints;
}

int WalCheckpointer::committed(void* self, sqlite3*, const char*, int pages)
{
    if (pages >= ThresholdPages) {
        auto* checkpointer = static_cast<WalCheckpointer*>(self);
        {
            const std::lock_guard lock(checkpointer->m_mutex);
            checkpointer->m_requested = true;
        }
        checkpointer->m_wake.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::run()
{
    sqlite3* own = nullptr;
    // Without a connection of its own the log is folded back when the program's connection closes.
    if (sqlite3_open_v2(m_path.constData(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(own);
        own = nullptr;
    } else {
        sqlite3_exec(own, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_requested || m_stop; });
        if (m_stop)
            break;
        // Cleared before the unlock, so a commit during the checkpoint sets it again and gets
        // another round.
        m_requested = false;
        lock.unlock();
        // Passive: it copies what no reader still needs and never blocks a writer or a reader.
        const bool done = own && sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) ==
                                     SQLITE_OK;
        lock.lock();
        m_checkpoints += done;
    }
    lock.unlock();
    sqlite3_close(own);
}
