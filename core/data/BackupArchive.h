#pragma once

#include <QString>

// The backup archive: a standard zip file with one entry, the database file, without a folder.
namespace BackupArchive {

// An entry larger than this is refused before anything is unpacked.
constexpr qint64 MaxEntryBytes = qint64(64) << 30;

// Writes `archive` holding the file `source` as its one entry `entryName`, compressed, and makes it durable:
// written whole, synced to the disk and read back for its structure. False with the reason otherwise, and
// then no file `archive` is left.
bool write(const QString& archive, const QString& source, const QString& entryName, QString* error);

enum class Unpacked {
    Done,
    Refused, // not an archive of ours: the reason says why
    Failed,  // the archive could not be read or the file not written
};

// Unpacks the one entry `entryName` of `archive` into the new file `target` and syncs it. The archive must
// hold that entry alone, by exactly that name (no folder, no link, not encrypted), no larger than the limit;
// what is unpacked must be exactly as large as the archive declares and pass its checksum.
Unpacked unpack(const QString& archive, const QString& entryName, const QString& target, QString* error,
                qint64 limit = MaxEntryBytes);

} // namespace BackupArchive
