#pragma once

#include <QString>

class AppState;

// Deleting data in bulk: whole groups of tables (the demonstration data before real use), or the goods whose
// stock is exactly zero with their movements. Before anything is deleted the whole database is backed up
// into the folder `sysbak` of the program folder (of these archives as many stay as of the automatic backups,
// the state's `BackupTimes`); the deletions are one transaction on the state's connection. Operators,
// permissions, change types, settings and the counters always stay.
namespace DataClearing {

enum Group : int {
    Documents = 0x1, // every document and line; the stock of every goods to 0, its average cost kept
    Goods = 0x2,     // every goods and goods category; needs Documents
    Partners = 0x4,  // every partner and partner category; needs Goods
};

struct Outcome
{
    enum Kind {
        Cleared,
        OtherInstances, // another instance has the database open: nothing done
        OnServer,       // the data are on a server, which only the server can back up: nothing done
        BackupFailed,   // the backup before the clearing failed: nothing deleted
        Failed,         // a deletion failed: all rolled back
    } kind = Failed;
    QString reason;
    QString backup; // the archive written before the clearing
};

// Clears the groups; a group takes the groups it needs with it, so that no line names a deleted goods and
// no goods a deleted category.
Outcome clearGroups(AppState& state, const QString& backupFolder, int groups);
// Deletes the lines of goods whose stock is 0, then the documents left without any line, then those goods.
// The lines of other goods and their documents stay as they are.
Outcome clearZeroStock(AppState& state, const QString& backupFolder);

} // namespace DataClearing
