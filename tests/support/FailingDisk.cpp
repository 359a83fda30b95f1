/*
 * Registers a copy of the default SQLite VFS whose open wraps each real file in a File with its
 * own method table. Writes go through a counter that can refuse them, and the other file methods
 * reach the real file. The counters and both VFS structures are shared by the whole program, so
 * only one FailingDisk may exist at a time.
 */
#include "FailingDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
std::atomic<bool> limited{false};
std::atomic<int> writesLeft{0};
std::atomic<int> failed{0};

// SQLite sees only the base, so it must stay the first member for the cast in inner() to hold.
struct File
{
    sqlite3_file base;
    sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->inner;
}

int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    // fetch_sub returns the count before the subtraction: with 2 left, two writes see 2 and 1 and
    // pass, and the third sees 0 and fails. Without a limit the count is not touched.
    if (limited && writesLeft.fetch_sub(1) <= 0) {
        ++failed;
        return SQLITE_FULL;
    }
    return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
}

int close(sqlite3_file* f)
{
    const int rc = inner(f)->pMethods->xClose(inner(f));
    sqlite3_free(inner(f));
    return rc;
}

// Every method but xWrite and xClose passes straight through.
#define FORWARD(name, signature, ...) [] signature { return inner(f)->pMethods->name(inner(f), __VA_ARGS__); }

sqlite3_io_methods methodsFor(const sqlite3_io_methods& of)
{
    sqlite3_io_methods m{};
    // Version 3 adds xFetch and xUnfetch, which are not set here, so SQLite must not be told they
    // exist.
    m.iVersion = std::min(of.iVersion, 2);
    m.xClose = close;
    m.xRead = FORWARD(xRead, (sqlite3_file * f, void* p, int n, sqlite3_int64 o), p, n, o);
    m.xWrite = write;
    m.xTruncate = FORWARD(xTruncate, (sqlite3_file * f, sqlite3_int64 size), size);
    m.xSync = FORWARD(xSync, (sqlite3_file * f, int flags), flags);
    m.xFileSize = FORWARD(xFileSize, (sqlite3_file * f, sqlite3_int64 * size), size);
    m.xLock = FORWARD(xLock, (sqlite3_file * f, int lock), lock);
    m.xUnlock = FORWARD(xUnlock, (sqlite3_file * f, int lock), lock);
    m.xCheckReservedLock = FORWARD(xCheckReservedLock, (sqlite3_file * f, int* out), out);
    m.xFileControl = FORWARD(xFileControl, (sqlite3_file * f, int op, void* arg), op, arg);
    m.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) {
        return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
    };
    if (m.iVersion >= 2) {
        m.xShmMap = FORWARD(xShmMap, (sqlite3_file * f, int page, int size, int extend, void volatile** p),
                            page, size, extend, p);
        m.xShmLock = FORWARD(xShmLock, (sqlite3_file * f, int offset, int n, int flags), offset, n, flags);
        m.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        m.xShmUnmap = FORWARD(xShmUnmap, (sqlite3_file * f, int remove), remove);
    }
    return m;
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose only on a file with methods, so a failed open leaves this null and frees
    // the inner structure itself.
    file->base.pMethods = nullptr;
    file->inner = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (!file->inner)
        return SQLITE_NOMEM;
    std::memset(file->inner, 0, size_t(real->szOsFile));
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    if (rc != SQLITE_OK || !file->inner->pMethods) {
        sqlite3_free(file->inner);
        return rc;
    }
    // One table of methods per kind of real file; SQLite's unix files all share one.
    static const sqlite3_io_methods methods = methodsFor(*file->inner->pMethods);
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

} // namespace

FailingDisk::FailingDisk()
{
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "failing-disk";
    // SQLite allocates this many bytes per file; open() allocates the real file's structure apart.
    shim.szOsFile = int(sizeof(File));
    shim.xOpen = open;
    shim.pAppData = nullptr;
    limited = false;
    failed = 0;
    sqlite3_vfs_register(&shim, 1);
}

FailingDisk::~FailingDisk()
{
    sqlite3_vfs_unregister(&shim);
    sqlite3_vfs_register(real, 1);
}

void FailingDisk::failAfter(int writes)
{
    // Count first, then the switch, so a write on another thread cannot meet the limit with an old
    // count.
    writesLeft = writes;
    limited = true;
}

void FailingDisk::giveSpace()
{
    limited = false;
}

int FailingDisk::failedWrites() const
{
    return failed;
}
