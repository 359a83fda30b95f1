#pragma once

#include "core/data/DataEvents.h"
#include "core/datalib/MemoryCursor.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/ca.h"

#include <QString>
#include <array>
#include <memory>

// The application-wide values every screen reads: the connection and the shared cursors, the current
// operator, the decimals and the other settings. One object for the whole run, reached through app().
class AppState
{
public:
    AppState() = default;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;
    ~AppState();

    QString Version = QStringLiteral("1.23");
    QString folder;    // the data folder, the working folder of the run (the program folder unless installed)
    QString delivered; // the pictures, the help and the local tables (the program folder unless installed)

    std::unique_ptr<::ODBCConn> ODBCConn;
    std::unique_ptr<ca> Goods, GoodsType, TransType, Cust, CustType, Trans, List, SysUser, Permit;
    MemoryCursor Model;
    MemoryCursor ReportList;
    DataEvents Events; // committed changes, for the windows that show them

    static constexpr int _CustOut = -1;
    static constexpr int _CustIn = -2;
    static constexpr int _TransOut = -1;
    static constexpr int _TransIn = -2;
    static constexpr int _TransInitialize = -3;
    static constexpr int _TransInventory = -4;

    int AmountDec = 0;
    int PriceDec = 2;
    QString Exact = QStringLiteral("模糊匹配");
    QString ShutDownType = QStringLiteral("是");
    bool AutoBackup = true;
    int BackupTimes = 30;
    QString BackupDir; // as stored: relative to the program folder when inside it
    int UserId = -1;
    QString UserName = QStringLiteral("未登录");
    int ThemeType = -1;

    bool exactMatch() const { return Exact.startsWith(QStringLiteral("精确匹配")); }
    QString caption() const { return QStringLiteral("Vemora办公用品管理软件 V") + Version; }
    ca* adapter(const QString& table);
    QString path(const QString& relative) const;     // a path inside the data folder
    QString resource(const QString& relative) const; // a path inside the folder of the delivered parts
    // The folder BackupDir names, absolute, in the system's separators; and the form in which a folder is
    // stored: relative when inside the data folder, so that a copied data folder backs up into itself
    // and, on a shared database, no desk's own folder becomes every desk's.
    QString backupFolder() const;
    QString storedBackupDir(const QString& chosen) const;

    // Opens the local tables and the connection of the program folder `folder` and fills the nine shared
    // adapters in order; true only when everything opened and every fill succeeded. A missing or foreign
    // Data.sdb is never created or changed.
    bool OpenData(const QString& programFolder) { return OpenData(programFolder, programFolder); }
    // The same for a data folder apart from the delivered parts (an installed program).
    bool OpenData(const QString& dataFolder, const QString& deliveredFolder);
    // Creates the settings members from the settings store, storing the defaults of missing keys.
    void ScreenSettings();
    // Removes what interrupted backups, restores and clearings left beside the data and in the backup folders
    // (WorkFolder): at start, once ScreenSettings has named the backup folder.
    void removeLeftovers();
    // Gives back to the system what a closed report window leaves held: the memory the allocator keeps after
    // freeing it and the pages of the database file the reports read through the map.
    void giveBackMemory();
    // Closes the connection and drops the cursors (the end of a run, or a test).
    void close();

private:
    std::array<std::unique_ptr<ca>*, 9> sharedAdapters(); // in fill order
};

// The application state of the run: made at the first call, ended with the QCoreApplication object (so it
// must exist before the first call).
AppState& app();
