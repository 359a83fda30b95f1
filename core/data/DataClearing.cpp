/*
 * Builds the SQL for a bulk deletion and runs it in one transaction behind a fresh backup. Both
 * entry points only choose a statement list; clear does the rest in a fixed order: connection,
 * server and other-instance checks, backup, pruning, statements, commit. The outcome starts as
 * Failed and turns to Cleared only after the commit, so a return in between reports a failure
 * unless it sets a more exact kind.
 */
#include "core/data/DataClearing.h"

#include "core/data/AppState.h"
#include "core/data/ArchivePruning.h"
#include "core/data/BackupEngine.h"
#include "core/data/ServerBackupNotice.h"
#include "core/data/UnitOfWork.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/Clock.h"
#include "core/proc/FileStep.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace DataClearing {

namespace {

// Widens the groups from Partners down to Documents, which is why the tests stand in this order:
// Partners alone (4) becomes 6 and then 7, giving all seven statements. Lines and documents are
// deleted first, then goods, then partners.
QStringList groupStatements(int groups)
{
    if (groups & Partners)
        groups |= Goods;
    if (groups & Goods)
        groups |= Documents;
    QStringList sql;
    if (groups & Documents)
        sql << QStringLiteral("DELETE FROM \"List\"") << QStringLiteral("DELETE FROM Trans")
            << QStringLiteral("UPDATE Goods SET GoodsStorage = 0");
    if (groups & Goods)
        sql << QStringLiteral("DELETE FROM Goods") << QStringLiteral("DELETE FROM GoodsType");
    if (groups & Partners)
        sql << QStringLiteral("DELETE FROM Cust") << QStringLiteral("DELETE FROM CustType");
    return sql;
}

// The order matters: the header test reads the lines and the stock, so headers go first, and the
// lines need the goods rows to be found by. A document with one line of a goods at 0 and one of a
// goods at 5 keeps its header and loses only the first line.
QStringList zeroStockStatements()
{
    // A document loses its header only when every line it had was of a zero-stock goods; a line of a goods
    // that no longer exists keeps its header, as any other goods' line does.
    return {
        QStringLiteral("DELETE FROM Trans WHERE TransId IN (SELECT l.TransId FROM \"List\" l JOIN Goods g "
                       "ON g.GoodsId = l.GoodsId WHERE g.GoodsStorage = 0) AND NOT EXISTS (SELECT 1 FROM "
                       "\"List\" l LEFT JOIN Goods g ON g.GoodsId = l.GoodsId WHERE l.TransId = "
                       "Trans.TransId AND (g.GoodsId IS NULL OR g.GoodsStorage <> 0))"),
        QStringLiteral("DELETE FROM \"List\" WHERE GoodsId IN (SELECT GoodsId FROM Goods WHERE "
                       "GoodsStorage = 0)"),
        QStringLiteral("DELETE FROM Goods WHERE GoodsStorage = 0")};
}

// A second archive within the same second gets -2, the next -3. The pruning pattern in clear
// accepts both forms and has to follow a change of the name.
QString backupName(const QString& folder)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString name = QDir(folder).filePath(QStringLiteral("清理前%1.zip").arg(stamp));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(QStringLiteral("清理前%1-%2.zip").arg(stamp).arg(n));
    return name;
}

Outcome clear(AppState& state, const QString& backupFolder, const QStringList& statements)
{
    Outcome outcome;
    if (!state.ODBCConn)
        return outcome;
    ODBCConn& conn = *state.ODBCConn;
    // A clearing begins with a backup of the data, which on a server only the server can make.
    if (conn.isServer()) {
        outcome.kind = Outcome::OnServer;
        outcome.reason = QStringLiteral("数据保存在数据库服务器上，本程序不在服务器上清理数据：清理之前必须先备份，"
                                        "而服务器上的数据只能由服务器备份。没有清理任何数据。\n"
                                        "请数据库管理员先在服务器上备份：\n") +
                         ServerBackupNotice::detail(conn);
        return outcome;
    }
    if (!conn.aloneOnFile()) {
        outcome.kind = Outcome::OtherInstances;
        outcome.reason = BackupEngine::otherInstancesMessage(QStringLiteral("清理数据"));
        return outcome;
    }
    // The others stay out until the program ends after the clearing, or until it failed.
    struct Share
    {
        ODBCConn& conn;
        bool keep = false;
        ~Share()
        {
            if (!keep)
                conn.shareFile();
        }
    } share{conn};

    outcome.backup = backupName(backupFolder);
    // mkpath stands first, and when it fails backupdata is not called, so the reason is still
    // empty and the folder message takes its place.
    if (!QDir().mkpath(backupFolder) || !BackupEngine::backupdata(conn, outcome.backup, &outcome.reason)) {
        if (outcome.reason.isEmpty())
            outcome.reason =
                QStringLiteral("无法建立文件夹 %1。").arg(QDir::toNativeSeparators(backupFolder));
        outcome.kind = Outcome::BackupFailed;
        return outcome;
    }
    // As many of these archives stay as of the automatic backups, and only once the new one was written.
    static const QRegularExpression earlier(QStringLiteral("^清理前\\d{14}(-\\d+)?\\.zip$"));
    ArchivePruning::prune(backupFolder, earlier, state.BackupTimes, outcome.backup);
    // Created after share and so destroyed before it: on a failed return the unit of work is gone
    // by the time the file is shared again.
    UnitOfWork unit(&conn, state.Events);
    if (!unit.isOpen()) {
        outcome.reason = conn.lastError();
        return outcome;
    }
    for (const QString& sql : statements) {
        if (!FileStep::pass("清理数据")) {
            outcome.reason = FileStep::failure("清理数据");
            return outcome;
        }
        if (conn.execute(sql) <= 0) {
            outcome.reason = conn.lastError();
            return outcome;
        }
    }
    if (!FileStep::pass("保存清理结果")) {
        outcome.reason = FileStep::failure("保存清理结果");
        return outcome;
    }
    if (!unit.commit()) {
        outcome.reason = conn.lastError();
        return outcome;
    }
    outcome.kind = Outcome::Cleared;
    // Keeps the destructor of share from letting other instances back in after success.
    share.keep = true;
    return outcome;
}

} // namespace

Outcome clearGroups(AppState& state, const QString& backupFolder, int groups)
{
    return clear(state, backupFolder, groupStatements(groups));
}

Outcome clearZeroStock(AppState& state, const QString& backupFolder)
{
    return clear(state, backupFolder, zeroStockStatements());
}

} // namespace DataClearing
