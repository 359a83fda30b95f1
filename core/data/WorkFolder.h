#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its temporary copies of the data, and the removal of what interrupted work left.
// Copies lie beside the database, in the data folder's own temporary folder: on the same disk, so that a
// restored file is put in place by a rename, and never in the system's temporary folder, which may be small
// or shared. Each piece of work (a backup, a restore) has a folder of its own there, which its process holds
// locked while it runs; the system drops the lock with the process, even a killed one, so a work folder that
// nobody holds is a leftover.
namespace WorkFolder {

// The temporary folder of the data of `databasePath`.
QString of(const QString& databasePath);

// One piece of work's folder, `<kind>-XXXXXX` in the temporary folder, held for the object's life and removed
// with it, together with the partial files it was told of.
class Work
{
public:
    Work(const QString& databasePath, const QString& kind);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    bool isValid() const { return m_lock >= 0; }
    QString filePath(const QString& name) const;
    // A file the work writes outside its folder (an archive beside its final name) under a name of its own:
    // removed with the work when it is still there, and by removeLeftovers when the work was interrupted.
    // Recorded before anything is written to it.
    bool writesBeside(const QString& partialFile);
    // Removes the folder and the partial files now (before the program ends without unwinding).
    void remove();

private:
    QString m_path;
    int m_lock = -1;
};

// The second name of the database as it was, kept while a restore puts the new one in place.
QString keptDuringRestore(const QString& databasePath);

// Removes the leftovers of interrupted work on the data of `databasePath`: the work folders that no process
// holds, with the partial files they name. When `alone` (no other instance has the data open), also the
// database kept by an interrupted restore, and what earlier versions left under their own names: restore
// folders beside the database (".restore-XXXXXX") and partial archives of the automatic and the clearing's
// backups in `archiveFolders`.
void removeLeftovers(const QString& databasePath, const QStringList& archiveFolders, bool alone);

} // namespace WorkFolder
