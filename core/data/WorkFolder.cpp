/*
 * Creates locked work folders beside the database and clears away those whose process has ended. A
 * Work makes its folder and takes the lock file in it, notes partial files in a list there, and
 * removes both on destruction. removeLeftovers() tries the same lock on each folder it finds:
 * getting it means that the owner is gone. Creation and removal both run under a FolderGuard on
 * the temporary folder, so one instance does not judge a folder that another is still setting up.
 */
#include "core/data/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace WorkFolder {

namespace {

const QString LockName = QStringLiteral("lock");       // in a work folder: held while the work runs
const QString PartialList = QStringLiteral("partial"); // in a work folder: the partial files, one a line
const QString FolderLock = QStringLiteral(".lock");    // in the temporary folder: held while works come and go
const QString PartialSuffix = QStringLiteral(".part");

// The whole-file lock of `path`, waited for or not; the descriptor that holds it, or -1.
int lockFile(const QString& path, int openFlags, bool wait)
{
    // The lock belongs to the open file description. Without O_CLOEXEC a started child program
    // would inherit the descriptor and keep the lock held after this process has closed it or
    // ended.
    const int fd = ::open(QFile::encodeName(path).constData(), openFlags | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    int result;
    // A signal can interrupt the wait, which is not a failure, so the call is repeated. Without
    // waiting, a lock held elsewhere ends the loop at once and gives -1.
    do
        result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Works are made, removed and looked over one at a time in a folder, by every instance.
class FolderGuard
{
public:
    explicit FolderGuard(const QString& folder)
        : m_fd(lockFile(QDir(folder).filePath(FolderLock), O_RDWR | O_CREAT, true))
    {
    }
    ~FolderGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A partial archive and libzip's temporary files of it (its name and six letters or digits).
void removePartial(const QString& file)
{
    const QFileInfo partial(file);
    if (!partial.fileName().endsWith(PartialSuffix))
        return; // not a name we give: a damaged list is never followed elsewhere
    QFile::remove(file);
    static const QRegularExpression temporary(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QString base = partial.fileName();
    // For "a.zip.part" this also removes "a.zip.part.Ab12Cd", because the rest after the base name
    // is a dot and six letters or digits. "a.zip.part.old" stays.
    for (const QString& name : QDir(partial.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(base) && temporary.match(QStringView(name).mid(base.size())).hasMatch())
            QFile::remove(partial.dir().filePath(name));
}

void removeWork(const QString& folder)
{
    // The list lies inside the folder, so it has to be read before the folder is removed.
    QFile list(QDir(folder).filePath(PartialList));
    if (list.open(QIODevice::ReadOnly))
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.isEmpty())
                removePartial(QString::fromUtf8(line));
    QDir(folder).removeRecursively();
}

void removeMatching(const QString& folder, const QRegularExpression& name, QDir::Filters kind)
{
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!name.match(entry).hasMatch())
            continue;
        // kind serves both as the listing filter and as the choice between removing a tree and
        // removing a file.
        if (kind & QDir::Dirs)
            QDir(dir.filePath(entry)).removeRecursively();
        else
            QFile::remove(dir.filePath(entry));
    }
}

} // namespace

QString of(const QString& databasePath)
{
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("temp"));
}

QString keptDuringRestore(const QString& databasePath)
{
    return databasePath + QStringLiteral(".before-restore");
}

Work::Work(const QString& databasePath, const QString& kind)
{
    const QString temporary = of(databasePath);
    if (!QDir().mkpath(temporary))
        return;
    // Held until the lock file exists and is locked. Otherwise removeLeftovers() in another
    // instance could find the new folder without a lock file and remove it as an interrupted one.
    const FolderGuard guard(temporary);
    if (!guard.held())
        return;
    // mkdtemp replaces the six X in this buffer, so the name is decoded again afterwards. On every
    // early return m_lock stays -1 and isValid() is false.
    QByteArray name = QFile::encodeName(QDir(temporary).filePath(kind + QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(name.data()))
        return;
    m_path = QFile::decodeName(name);
    m_lock = lockFile(filePath(LockName), O_RDWR | O_CREAT | O_EXCL, false);
    if (m_lock < 0) {
        QDir(m_path).removeRecursively();
        m_path.clear();
    }
}

Work::~Work()
{
    remove();
}

QString Work::filePath(const QString& name) const
{
    return QDir(m_path).filePath(name);
}

bool Work::writesBeside(const QString& partialFile)
{
    // Names without the suffix are refused because removePartial() would skip them later. The path
    // is stored as absolute, since another process with another working directory may have to
    // follow it.
    if (!isValid() || !partialFile.endsWith(PartialSuffix))
        return false;
    QFile list(filePath(PartialList));
    return list.open(QIODevice::WriteOnly | QIODevice::Append) &&
           list.write(QFileInfo(partialFile).absoluteFilePath().toUtf8() + '\n') > 0 && list.flush();
}

void Work::remove()
{
    if (!isValid())
        return;
    {
        // The work's own lock is closed after the folder is gone, so until then other instances
        // still see the work as running.
        const FolderGuard guard(QFileInfo(m_path).path());
        removeWork(m_path);
    }
    ::close(m_lock);
    m_lock = -1;
    m_path.clear();
}

void removeLeftovers(const QString& databasePath, const QStringList& archiveFolders, bool alone)
{
    const QString temporary = of(databasePath);
    if (QFileInfo(temporary).isDir()) {
        const FolderGuard guard(temporary);
        // A new kind passed to Work must be added to this pattern, or its leftovers stay.
        static const QRegularExpression work(QStringLiteral("^(backup|restore)-[A-Za-z0-9]{6}$"));
        const QDir dir(temporary);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!guard.held() || !work.match(name).hasMatch())
                continue;
            // A work folder without its lock file is one whose making was interrupted.
            const int held = lockFile(QDir(dir.filePath(name)).filePath(LockName), O_RDWR, false);
            // A lock file that exists but cannot be locked or opened counts as running work, and
            // its folder is left alone. When the lock is obtained, it is held until the removal is
            // done.
            const bool running = held < 0 && QFileInfo::exists(QDir(dir.filePath(name)).filePath(LockName));
            if (!running)
                removeWork(dir.filePath(name));
            if (held >= 0)
                ::close(held);
        }
    }
    // What follows has no lock to test, so it may be removed only when no other instance has the
    // data open.
    if (!alone)
        return;
    const QFileInfo database(databasePath);
    static const QRegularExpression restore(QStringLiteral("^\\.restore-[A-Za-z0-9]{6}$"));
    removeMatching(database.path(), restore, QDir::Dirs);
    QFile::remove(keptDuringRestore(databasePath));
    // Matches fourteen digits, or 清理前 with fourteen digits and perhaps "-2", followed by
    // ".zip.part" and possibly a temporary ending. A finished ".zip" does not match, as ".part" is
    // required.
    static const QRegularExpression partial(
        QStringLiteral("^(\\d{14}|清理前\\d{14}(-\\d+)?)\\.zip\\.part(\\.[A-Za-z0-9]{6})?$"));
    for (const QString& folder : archiveFolders)
        removeMatching(folder, partial, QDir::Files);
}

} // namespace WorkFolder
