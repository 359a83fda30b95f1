#pragma once

#include "ui/classlib/xpform.h"

class QLabel;
class cancel;
class over;
class xpcheckbox;
class xpcombobox;
class xpcommand;
class xpspinner;
class xptextbox;

// 系统设置: the quick-filter match mode, the decimals of quantities and prices, the exit confirmation and the
// automatic backup at exit with its count and folder. 完成 stores all seven at once and puts them into the
// application state, for what is opened or done afterwards; windows already open keep their formats. On a
// server the backup controls give way to the notice that the server is backed up on the server, and the
// shared backup values are stored as they were.
class setting : public xpform
{
    Q_OBJECT
public:
    explicit setting(QWidget* parent = nullptr);

    xpcombobox* const Exact;
    xpspinner* const AmountDec;
    xpspinner* const PriceDec;
    xpcombobox* const ShutDownType;
    xpcheckbox* const AutoBackup;
    xpspinner* const BackupTimes;
    xptextbox* const BackupDir;
    xpcommand* const Selectdir;
    over* const Over1;
    cancel* const Cancel1;

    // …: the folder dialog, starting at the folder in BackupDir.
    void SelectdirClick();
    // 完成: refused while automatic backup is on and the folder does not exist; otherwise stored and closed.
    void Over1Click();

protected:
    bool Init() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBackupTimes();
    static bool onServer();
    void backupChanged(bool on);

    QLabel* m_heading;
};
