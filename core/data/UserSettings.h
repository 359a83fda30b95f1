#pragma once

#include <QString>

class AppState;

// The seven settings the operator changes in 系统设置, as the application state holds them. Stored as text in
// the settings store: the two choices as shown, the numbers in decimal, AutoBackup as ".T." or ".F.", the
// folder as typed.
struct UserSettings
{
    QString Exact;
    int AmountDec = 0;
    int PriceDec = 2;
    QString ShutDownType;
    bool AutoBackup = true;
    int BackupTimes = 30;
    QString BackupDir;

    // All seven written in one transaction on the shared connection and then put into the application state;
    // false, with the database and the state as before, when the write failed.
    bool save(AppState& state) const;
};
