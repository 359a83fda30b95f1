#pragma once

// A disk that fills up on command, for the connections opened while it is in place: from the given write on,
// every write to a database or its WAL fails as on a full disk, until the disk is given space again. It sits
// between SQLite and the real file system as the default VFS.
class FailingDisk
{
public:
    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // The next `writes` writes succeed, those after fail.
    void failAfter(int writes);
    void giveSpace();
    int failedWrites() const;
};
