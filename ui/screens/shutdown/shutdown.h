#pragma once

#include "ui/classlib/xpform.h"

#include <QDateTime>
#include <functional>

class xpcommand;

// The exit dialog, asked before the program ends, and the automatic backup that leaving makes.
class shutdown : public xpform
{
    Q_OBJECT
public:
    explicit shutdown(QWidget* parent = nullptr);

    // Leaving the program: asks unless ShutDownType begins with "否", makes the automatic backup and answers
    // true when the program is to end; false when the operator chose to stay.
    static bool leave();

    // The automatic backup into BackupDir, keeping the BackupTimes newest of its backups.
    static void autobackup();
    // The writer makes the archive of the database at the given path and answers whether it was written
    // whole and checked: the backup engine on the shared connection, unless a test puts another (an empty one
    // puts the engine back).
    using BackupWriter = std::function<bool(const QString& target)>;
    static void setBackupWriter(BackupWriter writer);
    // The archive of a backup made at `when`: BackupDir and the fourteen digits YYYYMMDDhhmmss with ".zip".
    static QString backupFile(const QDateTime& when);

    bool confirmed() const { return m_confirmed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void yesClick();
    static void prune(const QString& folder, const QString& keep);

    xpcommand* m_yes;
    xpcommand* m_no;
    bool m_confirmed = false;
};
