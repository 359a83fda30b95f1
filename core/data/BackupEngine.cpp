#include "core/data/BackupEngine.h"

#include "core/data/BackupArchive.h"
#include "core/data/ProgramEnd.h"
#include "core/data/ServerBackupNotice.h"
#include "core/data/WorkFolder.h"
#include "core/datalib/IntegrityCheck.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/Schema.h"
#include "core/proc/FileStep.h"
#include "core/proc/MessageLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sqlite3.h>
#include <unistd.h>

namespace BackupEngine {

namespace {

const QString EntryName = QStringLiteral("Data.sdb");

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool stepFails(const char* what, QString* error)
{
    return !FileStep::pass(what) && !fail(error, FileStep::failure(what));
}

// A rename is durable only once its folder is synced.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Runs `work` on a connection of its own to the file, opened read-only when asked, so that another reader
// (the archive being packed) sees the file unchanged.
template <class Work> bool onFile(const QString& path, bool readOnly, QString* error, Work work)
{
    const QString name = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
        db.setDatabaseName(path);
        ok = db.open() ? work(db) : fail(error, db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

const QString NotADatabase = QStringLiteral("不是数据库文件，或已损坏。");

// The file complete by itself: a WAL mode in its header becomes the rollback journal.
bool withoutLog(const QString& path, QString* error)
{
    return onFile(path, false, error, [error](QSqlDatabase& db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) || fail(error, NotADatabase);
    });
}

} // namespace

QString damageSummary(const QString& report)
{
    QStringList findings;
    for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("***"))) // the name of the database checked, no finding
            findings << line.trimmed();
    if (findings.isEmpty())
        return QStringLiteral("数据库已损坏：%1").arg(report);
    return QStringLiteral("数据库已损坏，共发现 %1 处问题%2\n%3")
        .arg(findings.size())
        .arg(findings.size() > 3 ? QStringLiteral("，前三处：") : QStringLiteral("："))
        .arg(findings.mid(0, 3).join(QLatin1Char('\n')));
}

namespace {

bool checkFile(const QString& path, QString* error)
{
    QString problem;
    switch (IntegrityCheck::run(path, &problem)) {
    case IntegrityCheck::Result::Ok:
        break;
    case IntegrityCheck::Result::NotADatabase:
        return fail(error, NotADatabase);
    case IntegrityCheck::Result::Damaged:
        return fail(error, damageSummary(problem));
    }
    return onFile(path, true, error, [error](QSqlDatabase& db) {
        QString why;
        return Schema::recognise(db, &why) || fail(error, why);
    });
}

bool packedCopy(ODBCConn& conn, const QString& copy, QString* error)
{
    if (stepFails("复制数据库", error))
        return false;
    const std::unique_ptr<Statement> vacuum = conn.prepare(QStringLiteral("VACUUM INTO ?1"));
    if (!vacuum)
        return fail(error, conn.lastError());
    vacuum->bindText(1, QByteArrayView(QFile::encodeName(copy)));
    if (vacuum->step() != Statement::Step::Done)
        return fail(error, QStringLiteral("复制数据库失败：%1").arg(conn.lastError()));
    return true;
}

} // namespace

QString otherInstancesMessage(const QString& action)
{
    return QStringLiteral("另一台电脑（或本机的另一个程序窗口）正在使用这份数据，现在不能%1。\n"
                          "请先在其它电脑上退出本软件，再%1。")
        .arg(action);
}

bool checkDatabase(const QString& path, QString* error)
{
    return withoutLog(path, error) && checkFile(path, error);
}

bool backupdata(ODBCConn& conn, const QString& archive, QString* error, Existing existing)
{
    if (conn.sqlserver)
        return fail(error, ServerBackupNotice::text() + QStringLiteral("\n") + ServerBackupNotice::detail(conn));
    if (archive.trimmed().isEmpty())
        return fail(error, QStringLiteral("没有给出备份文件名。"));
    const QFileInfo target(archive);
    if (target.exists() && (existing == Existing::Keep || !target.isFile()))
        return fail(error, QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(archive)));
    if (!target.dir().exists())
        return fail(error, QStringLiteral("文件夹 %1 不存在。").arg(QDir::toNativeSeparators(target.path())));
    if (!conn.connected() || conn.inTransaction())
        return fail(error, QStringLiteral("数据库没有打开，或正在保存数据。"));

    // The copy in a work folder beside the data that goes away with it; the archive beside its final name,
    // under a name that neither the automatic backup's pattern nor a restore would take for a backup. What
    // interrupted backups left goes first.
    WorkFolder::removeLeftovers(conn.databasePath(), {}, false);
    WorkFolder::Work work(conn.databasePath(), QStringLiteral("backup"));
    const QString part = target.absoluteFilePath() + QStringLiteral(".part");
    if (stepFails("建立临时文件", error))
        return false;
    if (!work.isValid() || !work.writesBeside(part))
        return fail(error, QStringLiteral("创建临时文件失败！"));
    const QString copy = work.filePath(EntryName);
    if (!packedCopy(conn, copy, error))
        return false;
    // The copy carries the database's WAL mode in its header; a rollback journal makes the file complete by
    // itself for whoever unpacks it.
    if (stepFails("检查数据库副本", error) || !withoutLog(copy, error))
        return false;

    // The full check of the copy reads it while it is packed; both must succeed before the archive is put in
    // place.
    auto checked = std::async(std::launch::async, [copy] {
        QString why;
        return checkFile(copy, &why) ? QString() : why;
    });
    QString why;
    // A part left on failure goes with the work folder.
    const bool written = BackupArchive::write(part, copy, EntryName, &why);
    const QString checkFailure = checked.get();
    if (!written)
        return fail(error, why);
    if (!checkFailure.isEmpty())
        return fail(error, QStringLiteral("数据库的副本没有通过检查：%1").arg(checkFailure));
    if (stepFails("保存备份文件", error) ||
        std::rename(QFile::encodeName(part).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        return error && !error->isEmpty()
                   ? false
                   : fail(error,
                          QStringLiteral("无法保存备份文件 %1。").arg(QDir::toNativeSeparators(archive)));
    }
    if (!syncFolder(target.absolutePath()))
        return fail(error, QStringLiteral("备份文件没有完整地写到磁盘上。"));
    return true;
}

bool restoredata(ODBCConn& conn, const QString& archive)
{
    if (conn.sqlserver) {
        ServerBackupNotice::show(conn, QStringLiteral("恢复数据"));
        return false;
    }
    const QString database = conn.databasePath();
    if (database.isEmpty() || !conn.connected())
        return false;
    const auto error = [](const QString& text, const QString& why = QString()) {
        Msg::error(why.isEmpty() ? text : text + QLatin1Char('\n') + why);
        return false;
    };
    if (!conn.aloneOnFile())
        return error(otherInstancesMessage(QStringLiteral("恢复数据")));
    // Given back whatever happens; a restore that succeeds ends the program before it matters.
    const std::unique_ptr<ODBCConn, void (*)(ODBCConn*)> share(&conn, [](ODBCConn* c) { c->shareFile(); });

    // Unpacked beside the database, so that it is put in place by a rename on the same disk.
    const QFileInfo file(database);
    WorkFolder::Work work(database, QStringLiteral("restore"));
    if (!FileStep::pass("建立临时文件") || !work.isValid())
        return error(QStringLiteral("创建临时文件失败！"));
    const QString unpacked = work.filePath(EntryName);
    QString why;
    switch (BackupArchive::unpack(archive, EntryName, unpacked, &why)) {
    case BackupArchive::Unpacked::Done:
        break;
    case BackupArchive::Unpacked::Refused:
        return error(QStringLiteral("数据格式错误！"), why);
    case BackupArchive::Unpacked::Failed:
        return error(QStringLiteral("恢复过程发生错误！"), why + QStringLiteral("\n数据没有改变。"));
    }
    if (!FileStep::pass("检查数据库"))
        return error(QStringLiteral("恢复过程发生错误！"), FileStep::failure("检查数据库"));
    if (!checkDatabase(unpacked, &why))
        return error(QStringLiteral("数据格式错误！"), why);

    const auto unchanged = [&](const QString& cause) {
        const bool reopened = conn.reopen();
        return error(QStringLiteral("恢复过程发生错误！"),
                     cause + (reopened ? QStringLiteral("\n数据没有改变。")
                                       : QStringLiteral("\n") + conn.lastError()));
    };
    if (!FileStep::pass("关闭数据库"))
        return unchanged(FileStep::failure("关闭数据库"));
    // The last connection's close writes the WAL back into the file and deletes it; a log that stays means
    // another program still has the file open, and the restored file must never meet an old log.
    conn.closeFile();
    const QString wal = database + QStringLiteral("-wal");
    if (QFileInfo::exists(wal))
        return unchanged(QStringLiteral("另一个程序还打开着数据文件。"));
    QFile::remove(database + QStringLiteral("-shm"));

    // The database as it was stays beside it, as a second name of the same file, until the new one is in
    // place.
    const QString kept = WorkFolder::keptDuringRestore(database);
    QFile::remove(kept);
    const QByteArray from = QFile::encodeName(unpacked), to = QFile::encodeName(database),
                     keptName = QFile::encodeName(kept);
    if (!FileStep::pass("保留原来的数据") ||
        (::link(to.constData(), keptName.constData()) != 0 && !QFile::copy(database, kept)))
        return unchanged(QStringLiteral("无法保留原来的数据。"));
    const auto putBack = [&](const QString& cause) {
        std::rename(keptName.constData(), to.constData());
        syncFolder(file.absolutePath());
        return unchanged(cause);
    };
    if (!FileStep::pass("替换数据文件") || std::rename(from.constData(), to.constData()) != 0) {
        QFile::remove(kept);
        return unchanged(QStringLiteral("无法替换数据文件。"));
    }
    if (!FileStep::pass("保存数据文件") || !syncFolder(file.absolutePath()))
        return putBack(QStringLiteral("新的数据文件没有完整地写到磁盘上。"));
    QFile::remove(kept);
    // The program ends without unwinding: nothing else would remove the emptied folder.
    work.remove();

    Msg::box(QStringLiteral("恢复成功！点击确定重新进入系统！"), QStringLiteral("恭喜"),
             Msg::Icon::Information);
    ProgramEnd::setImmediate();
    ProgramEnd::terminate(0);
    return true;
}

} // namespace BackupEngine
