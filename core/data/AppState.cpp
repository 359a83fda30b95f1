/*
 * Keeps the run's single state object and takes it through opening, use and end. OpenData loads
 * the local tables, opens the connection and fills the shared adapters. sharedAdapters() hands out
 * the slots that filling, refilling, lookup and teardown all walk. ScreenSettings has to run
 * before removeLeftovers, which needs the backup folder it sets.
 */
#include "core/data/AppState.h"

#include "core/data/LocalTable.h"
#include "core/data/SharedAdapters.h"
#include "core/data/SettingsStore.h"
#include "core/data/WorkFolder.h"
#include "core/proc/FreedMemory.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {
AppState* current = nullptr;

void endState()
{
    // The pointer is cleared only after the destructor has run, so a call of app() during it still
    // finds the object.
    delete current;
    current = nullptr;
}
} // namespace

AppState& app()
{
    // Made at the first call and ended with the application object, inside main: a static would outlive
    // Qt SQL's own globals, and closing the connection then crashes the end of every run.
    if (!current) {
        current = new AppState;
        qAddPostRoutine(endState);
    }
    return *current;
}

AppState::~AppState()
{
    for (auto* a : sharedAdapters())
        a->reset();
    // Only this object's own connection is withdrawn; a different one set as shared since then
    // stays in place.
    if (ODBCConn && ca::sharedConnection() == ODBCConn.get())
        ca::setSharedConnection(nullptr);
}

std::array<std::unique_ptr<ca>*, 9> AppState::sharedAdapters()
{
    // OpenData pairs these slots by position with SharedAdapters::names(), so both orders must
    // change together.
    return {&Goods, &GoodsType, &TransType, &Cust, &CustType, &Trans, &List, &SysUser, &Permit};
}

ca* AppState::adapter(const QString& table)
{
    // Slots are empty before OpenData and after close(); they are skipped, and the answer is then
    // null.
    for (auto* a : sharedAdapters())
        if (*a && (*a)->alias.compare(table, Qt::CaseInsensitive) == 0)
            return a->get();
    return nullptr;
}

QString AppState::path(const QString& relative) const
{
    return QDir(folder).filePath(relative);
}

QString AppState::backupFolder() const
{
    return QDir::toNativeSeparators(QDir::isRelativePath(QDir::fromNativeSeparators(BackupDir))
                                        ? path(QDir::fromNativeSeparators(BackupDir))
                                        : BackupDir);
}

QString AppState::storedBackupDir(const QString& chosen) const
{
    const QString absolute = QDir::fromNativeSeparators(chosen.trimmed());
    if (absolute.isEmpty() || QDir::isRelativePath(absolute))
        return chosen.trimmed();
    // With the data folder /data, /data/sysbak/ becomes sysbak and gets its trailing slash back
    // below, while /other gives ../other and is stored as chosen. The data folder itself gives a
    // single dot and also stays absolute.
    const QString inside = QDir(folder).relativeFilePath(absolute);
    if (inside == QLatin1String(".") || inside.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(inside))
        return chosen.trimmed();
    return QDir::toNativeSeparators(inside) + (absolute.endsWith(QLatin1Char('/')) ? QString(QDir::separator()) : QString());
}

QString AppState::resource(const QString& relative) const
{
    return QDir(delivered.isEmpty() ? folder : delivered).filePath(relative);
}

bool AppState::OpenData(const QString& dataFolder, const QString& deliveredFolder)
{
    // Lets a second call start from nothing, with the old adapters and connection gone before the
    // folders change.
    close();
    folder = QDir(dataFolder).absolutePath();
    delivered = QDir(deliveredFolder).absolutePath();
    // The local tables ship with the program and are only read: they come with the delivered parts.
    bool ok = LocalTable::load(resource(QStringLiteral("Model.txt")), LocalTable::modelFields(), Model);
    // The load stands left of && so that it runs even when the first table failed.
    ok = LocalTable::load(resource(QStringLiteral("ReportList.txt")), LocalTable::reportListFields(), ReportList) && ok;

    ODBCConn = std::make_unique<::ODBCConn>(::ODBCConn::connectionStringFor(folder));
    ca::setSharedConnection(ODBCConn.get());
    // Back from a lost connection, the windows show what the server holds now (other desks may have written
    // meanwhile); a table with changes not yet saved keeps them.
    QObject::connect(ODBCConn.get(), &::ODBCConn::restored, &Events, [this] {
        for (auto* shared : sharedAdapters())
            if (*shared && !(*shared)->hasChanges())
                (*shared)->fill();
        // Sent once after the loop, even if a fill failed, since those results are not looked at.
        emit Events.reloaded();
    });
    const auto targets = sharedAdapters();
    const QStringList& names = SharedAdapters::names();
    for (int i = 0; i < names.size(); ++i) {
        *targets[i] = SharedAdapters::create(names[i]);
        // A failed fill does not stop the others.
        ok = (*targets[i])->fill() && ok;
    }
    return ok && ODBCConn->connected();
}

void AppState::ScreenSettings()
{
    // Numbers outside 0 to 4 are pulled to the nearer end: 7 becomes 4 and -1 becomes 0.
    AmountDec = std::clamp(leadingInteger(ReadValue(QStringLiteral("AmountDec"), QStringLiteral("0"))), 0, 4);
    PriceDec = std::clamp(leadingInteger(ReadValue(QStringLiteral("PriceDec"), QStringLiteral("2"))), 0, 4);
    Exact = ReadValue(QStringLiteral("Exact"), QStringLiteral("模糊匹配"));
    ShutDownType = ReadValue(QStringLiteral("ShutDownType"), QStringLiteral("是"));
    // Exactly .T. switches it on; other text, lower case included, means off.
    AutoBackup = ReadValue(QStringLiteral("AutoBackup"), QStringLiteral(".T.")) == QLatin1String(".T.");
    BackupTimes = leadingInteger(ReadValue(QStringLiteral("BackupTimes"), QStringLiteral("30")));
    BackupDir = ReadValue(QStringLiteral("BackupDir"), QStringLiteral("sysbak") + QDir::separator());
    // A repeated call also puts the operator back to not logged in.
    UserId = -1;
    UserName = QStringLiteral("未登录");
}

void AppState::removeLeftovers()
{
    if (!ODBCConn || !ODBCConn->connected() || ODBCConn->isServer() || ODBCConn->databasePath().isEmpty())
        return;
    WorkFolder::removeLeftovers(ODBCConn->databasePath(), {backupFolder(), path(QStringLiteral("sysbak"))},
                                !ODBCConn->othersOnFile());
}

void AppState::giveBackMemory()
{
    if (ODBCConn)
        ODBCConn->dropFileMap();
    giveBackFreedMemory();
}

void AppState::close()
{
    for (auto* a : sharedAdapters())
        a->reset();
    // Withdrawn before the connection is destroyed, so that the shared pointer never dangles.
    // Settings and folder paths outlast the close.
    ca::setSharedConnection(nullptr);
    ODBCConn.reset();
    Model.load({});
    ReportList.load({});
}
