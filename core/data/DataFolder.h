#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where a run finds what was delivered with the program and where it keeps the office's data.
//
// A program folder that holds the delivered parts itself and can be written (the build folder, a folder
// copied to a USB stick) keeps the data beside the program, as it always did. An installed program reads its
// parts from ../share/vemora beside its executable's folder and keeps the data in a folder of the user's:
// the one given by `--data FOLDER`, else by VEMORA_DATA, else $XDG_DATA_HOME/vemora (~/.local/share/vemora).
// An explicit folder wins over the program folder too, so several users of one computer can share one.
struct DataFolder
{
    QString delivered; // the pictures, the help, the local tables and the delivered document templates
    QString data;      // Data.sdb or Connection.ini, Error.log, sysbak/, the templates as the office changed them

    bool separate() const { return delivered != data; }

    // `arguments` without the program's name. An empty `data` with `error` set when the command line is wrong.
    static DataFolder locate(const QString& executableFolder, const QStringList& arguments,
                             const QProcessEnvironment& environment, QString* error);

    // Makes a separate data folder ready for the run: created where missing, with sysbak/ and every delivered
    // template it does not have yet (a template the office changed is never replaced). Nothing to do when the
    // data lie beside the program. False with the reason.
    bool prepare(QString* error) const;

    // A data folder given to a group (its set-group-id bit set) is shared by the group's users: what the run
    // creates there (the database's journal, the lock file, backups, changed templates) must be writable
    // by the group too, so the run's file mode mask leaves group writing open.
    void shareWithGroup() const;

    // Neither a Data.sdb nor a Connection.ini naming a server: the folder is new and needs a database.
    bool needsDatabase() const;
};
