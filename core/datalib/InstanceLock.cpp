/*
 * Keeps a lock on one byte of a file beside the database, through a single descriptor. share()
 * comes first: it opens the file and takes the read lock, which takeExclusive() and
 * releaseExclusive() then turn into a write lock and back on that same descriptor. Closing the
 * descriptor gives the lock up.
 */
#include "core/datalib/InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
#ifdef F_OFD_SETLK
constexpr int SetLock = F_OFD_SETLK;
#else
constexpr int SetLock = F_SETLK; // per process: instances in other processes are still seen
#endif
} // namespace

InstanceLock::~InstanceLock()
{
    unlock();
}

QString InstanceLock::lockFileFor(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

bool InstanceLock::set(short type)
{
    // Zeroed because open-file-description locks demand an l_pid of 0.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int result;
    do
        result = ::fcntl(m_fd, SetLock, &lock);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

InstanceLock::Share InstanceLock::share(const QString& databasePath)
{
    unlock();
    const QByteArray path = QFile::encodeName(lockFileFor(databasePath));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return Share::NoLockFile;
    if (set(F_RDLCK))
        return Share::Taken;
    unlock();
    return Share::Busy;
}

bool InstanceLock::takeExclusive()
{
    if (m_fd < 0)
        return false;
    // A refused write lock leaves the read lock in place; a second call while exclusive asks the
    // system nothing.
    m_exclusive = m_exclusive || set(F_WRLCK);
    return m_exclusive;
}

void InstanceLock::releaseExclusive()
{
    if (m_fd >= 0 && m_exclusive)
        set(F_RDLCK);
    m_exclusive = false;
}

bool InstanceLock::othersHold() const
{
#ifdef F_OFD_GETLK
    constexpr int GetLock = F_OFD_GETLK;
#else
    constexpr int GetLock = F_GETLK;
#endif
    if (m_fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    // The query sets l_type to F_UNLCK when nothing stands against a write lock; a failed query
    // counts as held.
    return ::fcntl(m_fd, GetLock, &lock) != 0 || lock.l_type != F_UNLCK;
}

void InstanceLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_exclusive = false;
}
