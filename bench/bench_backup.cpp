// Backup and restore of a large office's database, side by side in one run with what the same work costs
// with the system's tools: VACUUM INTO and zip of the copy for the backup, unzip for the restore.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "core/data/BackupEngine.h"
#include "core/data/ProgramEnd.h"
#include "core/datalib/ODBCConn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Starts the program without a shell, so paths with spaces in the argument list need no quoting.
// There is no time limit: a large database may keep zip busy for long, and a tool that hangs hangs
// the benchmark.
bool tool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // waitForFinished is also false when the program could not be started. The exit code means
    // something only after a normal exit, so that is asked first.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool vacuumInto(ODBCConn& conn, const QString& copy)
{
    // SQLite refuses VACUUM INTO when the target already exists and is not empty, so the caller
    // has to remove the copy between runs.
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(copy) + "'";
    return sqlite3_exec(conn.sqliteHandle(), sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = BenchDatabase::folderFromArguments(QCoreApplication::arguments());
    QDir().mkpath(folder);
    const QString database = QDir(folder).filePath(QStringLiteral("Data.sdb"));
    QString error;
    if (!BenchDatabase::ensure(database, BenchDatabase::sizeFromArguments(QCoreApplication::arguments()),
                               &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ODBCConn conn(ODBCConn::connectionStringFor(folder));
    if (!conn.connected()) {
        std::fprintf(stderr, "%s\n", qPrintable(conn.lastError()));
        return 1;
    }
    std::printf("database: %.1f MB\n", QFileInfo(database).size() / 1048576.0);
    // The work folder lies beside the database, so archives and copies are written under the same
    // folder as the data. It is deleted with its contents when main returns.
    QTemporaryDir out(QDir(folder).filePath(QStringLiteral("bench-backup-XXXXXX")));
    constexpr int Runs = 3;

    BenchTiming::Figures engine, baseline;
    for (int i = 0; i < Runs; ++i) {
        // Each run keeps its own archive; engine0.zip is needed again for the restores below.
        const QString archive = out.filePath(QStringLiteral("engine%1.zip").arg(i));
        bool ok = false;
        engine.ms << BenchTiming::timed([&] { ok = BackupEngine::backupdata(conn, archive, &error); });
        if (!ok) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
            return 1;
        }
        const QString copy = out.filePath(QStringLiteral("Data.sdb"));
        const QString plain = out.filePath(QStringLiteral("plain%1.zip").arg(i));
        // Both steps count as one backup, and zip is skipped when the copy fails. With -j the
        // archive stores the bare file name without its folders.
        baseline.ms << BenchTiming::timed([&] {
            ok = vacuumInto(conn, copy) &&
                 tool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), plain, copy});
        });
        // Removed outside the timing and before the result is looked at, because the next run
        // writes a copy of the same name.
        QFile::remove(copy);
        if (!ok) {
            std::fprintf(stderr, "VACUUM INTO and zip failed\n");
            return 1;
        }
        std::printf("archive: engine %.1f MB, zip %.1f MB\n", QFileInfo(archive).size() / 1048576.0,
                    QFileInfo(plain).size() / 1048576.0);
    }
    // With medians of 1100 ms and 1000 ms this prints 1.10x. The goal is only printed: missing it
    // does not change the exit code.
    std::printf("backup:  engine median %8.1f ms, VACUUM INTO + zip median %8.1f ms: %.2fx (goal <= 1.2x)\n",
                engine.median(), baseline.median(), engine.median() / baseline.median());

    // The restore ends the program; here it returns, and the connection is opened again for the next run.
    ProgramEnd::setTerminator([](int) {});
    BenchTiming::Figures restores, unzips;
    const QString archive = out.filePath(QStringLiteral("engine0.zip"));
    for (int i = 0; i < Runs; ++i) {
        bool ok = false;
        restores.ms << BenchTiming::timed([&] { ok = BackupEngine::restoredata(conn, archive); });
        // Reopening is tried only after a successful restore and stays out of the measured time.
        if (!ok || !conn.reopen()) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(conn.lastError()));
            return 1;
        }
        const QString target = out.filePath(QStringLiteral("unzipped"));
        // With -o unzip overwrites without asking; a question on the console would stall the run.
        unzips.ms << BenchTiming::timed([&] {
            ok = tool(QStringLiteral("unzip"),
                      {QStringLiteral("-o"), QStringLiteral("-q"), archive, QStringLiteral("-d"), target});
        });
        // Each unzip thus has to create its files anew instead of overwriting those of the run
        // before.
        QDir(target).removeRecursively();
        if (!ok) {
            std::fprintf(stderr, "unzip failed\n");
            return 1;
        }
    }
    std::printf("restore: engine median %8.1f ms, unzip median %8.1f ms: %.2fx (goal <= 2x)\n",
                restores.median(), unzips.median(), restores.median() / unzips.median());
    return 0;
}
