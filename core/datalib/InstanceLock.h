#pragma once

#include <QString>

// Tells whether other program instances have the database open. Every open connection holds a shared lock
// on a small file beside the database ("Data.sdb.lock"); an operation that replaces or empties the whole
// database asks for the exclusive lock, which the system gives only when no other connection holds its
// shared one, wherever on the network it runs. The locks are the system's own record locks on the open file
// (open-file-description locks on Linux), so they vanish with the process that held them, even one that was
// killed, and two connections inside one process see each other too.
class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    static QString lockFileFor(const QString& databasePath);

    // Takes the shared lock: Busy while another connection holds the exclusive one (a restore or a clearing
    // under way there).
    enum class Share { Taken, Busy, NoLockFile };
    Share share(const QString& databasePath);
    // Exchanges the shared lock for the exclusive one; false, keeping the shared one, while another
    // connection holds any lock on the file.
    bool takeExclusive();
    // Back to the shared lock.
    void releaseExclusive();
    bool exclusive() const { return m_exclusive; }
    // Whether another connection holds a lock on the file, asked without taking or changing any.
    bool othersHold() const;

private:
    void unlock();
    bool set(short type);

    int m_fd = -1;
    bool m_exclusive = false;
};
