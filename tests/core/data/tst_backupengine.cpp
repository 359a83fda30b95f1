/*
 * Backs up, restores and refuses archives against a fresh demo database per test, working through
 * the shared connection that app() holds. A step counter makes the file operations fail one after
 * another, and a recording terminator stands in for the program's end, so a successful restore
 * leaves an exit code in m_exits and the test runs on. What is expected of the data is told by
 * comparing signature() before and after, of the files by hashes and by leftovers(). Archives are
 * opened and built with Python, so that the engine is not checked by its own reader.
 */
#include "core/data/AppState.h"
#include "core/data/BackupEngine.h"
#include "core/data/WorkFolder.h"
#include "core/data/DatabaseFile.h"
#include "core/data/DemoData.h"
#include "core/data/ProgramEnd.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/FileStep.h"
#include "support/PostingProcess.h"
#include "support/PythonZip.h"
#include "support/ScriptedPresenter.h"
#include "support/StockInvariants.h"
#include "support/TestServer.h"
#include "support/TestFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The backup archive is a consistent copy taken while the program works, and a restore replaces the database
// only with a database of ours, whatever fails on the way.
class tst_BackupEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backupWhileAnotherInstanceWrites();
    void backupRefusals();
    void pathWithSqlBacksUp();
    void failingBackupStep();
    void restoreRoundTrip();
    void failingRestoreStep();
    void hostileArchives_data();
    void hostileArchives();
    void damagedArchiveSummarised();
    void otherInstancesRefuseRestore();
    void foreignReaderKeepsItsLog();
    void serverIsBackedUpOnTheServer();

private:
    // Asked from app() at each call, so that a test which closes and reopens the program keeps no
    // reference from before. Usable only once init() has opened the folder.
    ODBCConn& conn() { return *app().ODBCConn; }
    // What the tests compare: the rows of every table and the stock, read on the shared connection.
    QString signature();
    // SHA-256 of the file's bytes, or an empty array if it cannot be opened. A real hash has 32
    // bytes, so a vanished file can't compare equal to one that was there.
    static QByteArray hash(const QString& path);
    // Left behind in the program folder by a restore or a backup: work folders, kept copies, partial archives.
    QStringList leftovers() const;
    // Backs up in the default mode, which refuses a target that already exists, and prints the
    // engine's reason when it fails.
    bool backUp(const QString& archive);

    // A new demo database for each test, so no test sees the rows another one deleted.
    std::unique_ptr<TestFolder> m_folder;
    // Receives the archives and what is unpacked from them. The object lives through the whole run
    // and only its content is thrown away between tests.
    QTemporaryDir m_out;
    // The exit codes the program asked to end with since init(). Empty means that no end was asked
    // for, which every refused restore must show.
    QList<int> m_exits;
};

void tst_BackupEngine::init()
{
    m_exits.clear();
    // 0 switches the failures off, as the loops below do after each attempt.
    FileStep::failFrom(0);
    // Without this a successful restore would end the test process itself. The lambda holds this,
    // which is why cleanup() takes it out again.
    ProgramEnd::setTerminator([this](int code) { m_exits.append(code); });
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    QVERIFY(m_folder->open());
}

void tst_BackupEngine::cleanup()
{
    FileStep::failFrom(0);
    ProgramEnd::setTerminator({});
    m_folder.reset();
    // This deletes the folder itself too, and m_out keeps its path without making it again, hence
    // the mkpath after it.
    QDir(m_out.path()).removeRecursively();
    QDir().mkpath(m_out.path());
}

// Joins four row counts, the stock total and the goods names with bars: counts 9, 8, 20 and 2 with
// a stock of 100 begin "9|8|20|2|100|". The names are ordered by GoodsId, so the text does not
// depend on where a restore has put the rows in the file. A query that fails gives "unreadable" in
// place of a partial text.
QString tst_BackupEngine::signature()
{
    QStringList parts;
    QSqlQuery q(conn().db());
    for (const char* sql :
         {"SELECT count(*) FROM Goods", "SELECT count(*) FROM Trans", "SELECT count(*) FROM List",
          "SELECT count(*) FROM Cust", "SELECT sum(GoodsStorage) FROM Goods"}) {
        if (!q.exec(QString::fromLatin1(sql)) || !q.next())
            return QStringLiteral("unreadable");
        parts << q.value(0).toString();
    }
    if (!q.exec(QStringLiteral("SELECT GoodsName FROM Goods ORDER BY GoodsId")))
        return QStringLiteral("unreadable");
    while (q.next())
        parts << q.value(0).toString();
    return parts.join(QLatin1Char('|'));
}

QByteArray tst_BackupEngine::hash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList tst_BackupEngine::leftovers() const
{
    // Names beginning with a dot are hidden on Unix and are listed only with QDir::Hidden. A work
    // folder that does not exist gives an empty list, so it counts as nothing left.
    return QDir(m_folder->path())
               .entryList({QStringLiteral(".restore-*"), QStringLiteral("*.before-restore"), QStringLiteral("*.part")},
                          QDir::AllEntries | QDir::Hidden) +
           QDir(WorkFolder::of(m_folder->databasePath()))
               .entryList({QStringLiteral("*-*")}, QDir::AllEntries | QDir::Hidden);
}

bool tst_BackupEngine::backUp(const QString& archive)
{
    QString why;
    const bool ok = BackupEngine::backupdata(conn(), archive, &why);
    if (!ok)
        qWarning() << why;
    return ok;
}

// Another instance posts documents all the while: the archive opens with Python's zipfile and holds a
// database that passes the integrity check with every stock the sum of its lines, a moment of the file
// between what was there before and what is there after.
void tst_BackupEngine::backupWhileAnotherInstanceWrites()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    // Counts afresh at each call, because the other process goes on adding rows to the same file.
    const auto documents = [this] {
        QSqlQuery q(conn().db());
        return q.exec(QStringLiteral("SELECT count(*) FROM Trans")) && q.next() ? q.value(0).toInt() : -1;
    };
    auto writer = PostingProcess::post(m_folder->path(), 0, 7);
    // Once one posting is reported, the writer is known to be at work before the backup begins,
    // and the count below includes at least that one.
    QVERIFY(writer->waitFor(QStringLiteral("saved"), 30000));
    const int before = documents();
    const QString archive = QDir(m_out.path()).filePath(QStringLiteral("live.zip"));
    QVERIFY(backUp(archive));
    // The writer goes on for a while after the backup and is dead before the second count, so that
    // count is a firm upper bound. With 12 documents before and 40 after, a copy holding 15 passes
    // and one holding 11 or 41 does not.
    writer->run(200);
    writer->kill();
    const int after = documents();
    // The backup must not have cost the other instance a single posting either.
    QVERIFY2(writer->failed().isEmpty(), qPrintable(writer->failed().join(QLatin1Char('\n'))));

    QString error;
    // A good archive gives two lines, the entry's name and a result such as "ok ... Trans=15 ...".
    // The database is also left unpacked in the folder given, where it is read below.
    const QStringList lines = PythonZip::inspect(archive, m_out.path(), &error).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() == 2, qPrintable(error));
    QCOMPARE(lines.at(0), QStringLiteral("Data.sdb"));
    QVERIFY2(lines.at(1).startsWith(QLatin1String("ok ")), qPrintable(lines.at(1)));
    const QString copy = QDir(m_out.path()).filePath(QStringLiteral("Data.sdb"));
    const QStringList broken = brokenStockInvariants(copy);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    // The equals sign right after the name keeps a TransType count from matching. If nothing
    // matches, the captured text is empty and converts to 0, which is below before, so the range
    // check fails.
    const QRegularExpression trans(QStringLiteral("\\bTrans=(\\d+)"));
    const int copied = trans.match(lines.at(1)).captured(1).toInt();
    QVERIFY2(copied >= before && copied <= after, qPrintable(lines.at(1)));
    // A file complete by itself: no WAL mode in its header for whoever opens it.
    QFile f(copy);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Byte 18 of an SQLite header is the write version: 1 stands for the rollback journal, 2 for
    // WAL.
    QCOMPARE(int(f.read(20).at(18)), 1);

    // Without a writer the copy holds exactly the rows of the database, and the program goes on working.
    const QString still = QDir(m_out.path()).filePath(QStringLiteral("still.zip"));
    QVERIFY(backUp(still));
    // The second archive also holds a Data.sdb, so it gets a folder of its own and does not
    // overwrite the first copy, which f still has open.
    QDir(m_out.path()).mkdir(QStringLiteral("still"));
    const QStringList stillLines =
        PythonZip::inspect(still, QDir(m_out.path()).filePath(QStringLiteral("still")), &error)
            .split(QLatin1Char('\n'));
    QVERIFY2(stillLines.size() == 2, qPrintable(error));
    // The blanks on both sides make the number exact: " Trans=5 " is not found in " Trans=52 ".
    QVERIFY(stillLines.at(1).contains(QStringLiteral(" Trans=%1 ").arg(documents())));
    QVERIFY(conn().connected());
    // A write after the backups shows that the connection was left neither read-only nor locked.
    QVERIFY(conn().execute(
                QStringLiteral("UPDATE Setting SET SettingValue = '1' WHERE SettingId = 'AmountDec'")) > 0);
}

// Three targets are refused in the default mode: a file that exists, a path in a folder that does
// not, and an empty path.
void tst_BackupEngine::backupRefusals()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    const QString existing = QDir(m_out.path()).filePath(QStringLiteral("old.zip"));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("keep") == 4);
    f.close();
    QString why;
    QVERIFY(!BackupEngine::backupdata(conn(), existing, &why));
    QVERIFY(!why.isEmpty());
    // The four bytes written above must still be the whole content, so the refusal comes before
    // the file is touched.
    QCOMPARE(hash(existing), QCryptographicHash::hash("keep", QCryptographicHash::Sha256));
    QVERIFY(!BackupEngine::backupdata(conn(), QDir(m_out.path()).filePath(QStringLiteral("nowhere/x.zip")),
                                      &why));
    QVERIFY(!BackupEngine::backupdata(conn(), QString(), &why));
    // Replacing is only by a complete archive.
    QVERIFY(BackupEngine::backupdata(conn(), existing, &why, BackupEngine::Existing::Replace));
    QVERIFY(PythonZip::inspect(existing, m_out.path()).startsWith(QLatin1String("Data.sdb\nok ")));
}

// The server connection is told by the driver: a program folder whose path says "sql" backs up as any.
void tst_BackupEngine::pathWithSqlBacksUp()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    // Declared before the connection, so that the connection is destroyed first and the folder is
    // removed with no file open in it.
    QTemporaryDir parent;
    const QString folder = QDir(parent.path()).filePath(QStringLiteral("MySQL程序"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(DatabaseFile::create(QDir(folder).filePath(QStringLiteral("Data.sdb"))));
    ODBCConn other(ODBCConn::connectionStringFor(folder));
    QVERIFY(other.connected());
    // The folder's name contains "SQL", so a test of the connection string's text for those
    // letters would take this file for a server.
    QVERIFY(!other.sqlserver);
    QString why;
    QVERIFY2(BackupEngine::backupdata(other, QDir(m_out.path()).filePath(QStringLiteral("sql.zip")), &why),
             qPrintable(why));
}

// Each step of a backup failing in turn: no archive of the name, nothing half-written, every old archive as
// it was, a reason given, and the database open and writable.
void tst_BackupEngine::failingBackupStep()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    const QString first = QDir(m_out.path()).filePath(QStringLiteral("20240101120000.zip"));
    QVERIFY(backUp(first));
    const QByteArray firstHash = hash(first);
    const QString target = QDir(m_out.path()).filePath(QStringLiteral("20240102120000.zip"));
    // Counts the rounds that failed, to prove at the end that failures were really produced.
    int failed = 0;
    // n moves the failure one step further each round, and the first success means that n has
    // passed the last step. If a backup had seven steps, rounds 1 to 7 would fail, round 8 would
    // succeed and failed would be 7.
    for (int n = 1;; ++n) {
        // Ends the loop with a failed test if no round ever succeeds.
        QVERIFY(n < 40);
        FileStep::failFrom(n);
        QString why;
        const bool ok = BackupEngine::backupdata(conn(), target, &why);
        // Switched off before anything is checked, so that the checks and the update below run
        // with working file operations.
        FileStep::failFrom(0);
        if (ok)
            break;
        ++failed;
        QVERIFY2(!why.isEmpty(), qPrintable(QString::number(n)));
        QVERIFY(!QFile::exists(target));
        // Listing the whole folder catches a partial file under whatever visible name, not just
        // the target's.
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), QStringList{QFileInfo(first).fileName()});
        QCOMPARE(hash(first), firstHash);
        QVERIFY(conn().connected());
        // Each failed round is followed by a real write, since an open connection alone would not
        // show a lock left behind.
        QVERIFY(conn().execute(QStringLiteral(
                    "UPDATE Setting SET SettingValue = '2' WHERE SettingId = 'AmountDec'")) > 0);
    }
    // If the engine stopped going through FileStep, round 1 would succeed at once and the loop
    // would check nothing.
    QVERIFY(failed >= 5);
    QVERIFY(PythonZip::inspect(target, m_out.path()).startsWith(QLatin1String("Data.sdb\nok ")));
}

void tst_BackupEngine::restoreRoundTrip()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    ScriptedPresenter presenter;
    const QString archive = QDir(m_out.path()).filePath(QStringLiteral("round.zip"));
    QVERIFY(backUp(archive));
    const QString before = signature();
    // Removes one of the goods after the backup, so the database and the archive differ and a
    // restore has something to bring back.
    QVERIFY(conn().execute(
                QStringLiteral("DELETE FROM Goods WHERE GoodsId = (SELECT min(GoodsId) FROM Goods)")) > 0);
    // Without this difference the comparison at the end would hold even if the restore did
    // nothing.
    QVERIFY(signature() != before);

    QVERIFY(BackupEngine::restoredata(conn(), archive));
    // Exactly one end is asked for, with code 0. It is only recorded here, so the test can look at
    // what the restore left on the disk.
    QCOMPARE(m_exits, QList<int>{0});
    QVERIFY(ProgramEnd::immediate());
    QCOMPARE(presenter.texts(), QStringList{QStringLiteral("恢复成功！点击确定重新进入系统！")});
    QCOMPARE(presenter.shown.first().title, QStringLiteral("恭喜"));
    QCOMPARE(presenter.shown.first().icon, Msg::Icon::Information);
    QVERIFY(leftovers().isEmpty());
    // SQLite looks for a log under exactly this name, so one left from the replaced database would
    // be taken to belong to the restored file.
    QVERIFY(!QFile::exists(m_folder->databasePath() + QStringLiteral("-wal")));
    // The next start reads the restored data.
    app().close();
    // Closing and opening again stands for the new start the message asks the user for.
    QVERIFY(m_folder->open());
    QCOMPARE(signature(), before);
}

// Each step of a restore failing in turn leaves the database as it was and open, nothing behind, and says so.
void tst_BackupEngine::failingRestoreStep()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    const QString archive = QDir(m_out.path()).filePath(QStringLiteral("restore.zip"));
    QVERIFY(backUp(archive));
    const QString backedUp = signature();
    QVERIFY(conn().execute(
                QStringLiteral("DELETE FROM Goods WHERE GoodsId = (SELECT max(GoodsId) FROM Goods)")) > 0);
    // One of the goods fewer than in backedUp, so an untouched database can be told from a
    // restored one after each failure.
    const QString current = signature();
    const QByteArray archiveHash = hash(archive);
    for (int n = 1;; ++n) {
        QVERIFY(n < 40);
        // A new presenter each round, so that the count of messages below is that of this round
        // alone.
        ScriptedPresenter presenter;
        FileStep::failFrom(n);
        const bool restored = BackupEngine::restoredata(conn(), archive);
        FileStep::failFrom(0);
        if (restored)
            break;
        QVERIFY(m_exits.isEmpty());
        QCOMPARE(presenter.shown.size(), 1);
        // The opening depends on which step failed: the making of the temporary files has a
        // message of its own.
        QVERIFY2(presenter.lastText().startsWith(QStringLiteral("恢复过程发生错误！")) ||
                     presenter.lastText().startsWith(QStringLiteral("创建临时文件失败！")),
                 qPrintable(presenter.lastText()));
        QCOMPARE(presenter.shown.first().icon, Msg::Icon::Error);
        QVERIFY(conn().connected());
        QCOMPARE(signature(), current);
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
        QCOMPARE(hash(archive), archiveHash);
    }
    app().close();
    QVERIFY(m_folder->open());
    // The round that succeeded must have brought back the archive's state, including the row
    // deleted above.
    QCOMPARE(signature(), backedUp);
}

void tst_BackupEngine::hostileArchives_data()
{
    QTest::addColumn<QString>(
        "make"); // Python: z is the ZipFile being written, db the bytes of a real database
    // Each text is put into the script of hostileArchives() as one indented line, so several
    // statements are joined with semicolons. The first five rows hold a perfectly good database,
    // and only the entry's name or the number of entries is wrong.
    QTest::newRow("../Data.sdb") << "z.writestr('../Data.sdb', db)";
    QTest::newRow("absolute path") << "z.writestr('/Data.sdb', db)";
    QTest::newRow("in a folder") << "z.writestr('backup/Data.sdb', db)";
    QTest::newRow("another name") << "z.writestr('Data.db', db)";
    QTest::newRow("two entries") << "z.writestr('Data.sdb', db); z.writestr('readme.txt', 'x')";
    // The upper 16 bits of external_attr are the Unix mode when create_system is 3. 0o120777 marks
    // a symbolic link, whose content is the path it points to.
    QTest::newRow("symbolic link")
        << "i = zipfile.ZipInfo('Data.sdb'); i.create_system = 3; i.external_attr = 0o120777 << 16; "
           "z.writestr(i, '/etc/passwd')";
    QTest::newRow("garbage") << "z.writestr('Data.sdb', b'garbage' * 1000)";
    // A sound database with a single foreign table, so an integrity check alone would let it
    // through.
    QTest::newRow("SQLite, not ours")
        << "import sqlite3, tempfile, os; p = os.path.join(tempfile.mkdtemp(), 'x'); c = sqlite3.connect(p); "
           "c.execute('CREATE TABLE t (x)'); c.commit(); c.close(); z.write(p, 'Data.sdb')";
    // Our own database with nothing changed but user_version, so only the version number can tell
    // it apart.
    QTest::newRow("ours, newer version")
        << "import sqlite3, tempfile, os; p = os.path.join(tempfile.mkdtemp(), 'x'); open(p, "
           "'wb').write(db); "
           "c = sqlite3.connect(p); c.execute('PRAGMA user_version = 99'); c.commit(); c.close(); "
           "z.write(p, 'Data.sdb')";
    // The local header is already written when the flag is set, so the bit appears only in the
    // central directory, which is written on closing.
    QTest::newRow("encrypted flag") << "z.writestr('Data.sdb', db); z.filelist[0].flag_bits |= 1";
    // 64 MB of zeros declared as 4 KB in both headers.
    QTest::newRow("zip bomb") << "z.writestr('Data.sdb', bytes(64 << 20)); bomb = True";
    // Writes no entry: the script replaces the finished file with plain text.
    QTest::newRow("not a zip") << "plain = True";
}

void tst_BackupEngine::hostileArchives()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    QFETCH(QString, make);
    const QString good = QDir(m_out.path()).filePath(QStringLiteral("good.zip"));
    QVERIFY(backUp(good));
    const QString hostile = QDir(m_out.path()).filePath(QStringLiteral("hostile.zip"));
    // argv[1] is the good archive that db is read from, argv[2] the file to make. The uncompressed
    // size is at offset 22 of the local header and 24 of the central one, and both are set to
    // 4096, so the two headers agree with each other and only unpacking shows the true size.
    const QString program = QStringLiteral(R"(
import struct, sys, zipfile
db = zipfile.ZipFile(sys.argv[1]).read('Data.sdb')
bomb = plain = False
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    %1
data = bytearray(open(sys.argv[2], 'rb').read())
if bomb:
    struct.pack_into('<I', data, 22, 4096)
    struct.pack_into('<I', data, data.rfind(b'PK\x01\x02') + 24, 4096)
if plain:
    data = bytearray(b'not an archive at all')
open(sys.argv[2], 'wb').write(data)
)")
                                .arg(make);
    QString error;
    PythonZip::run(program, {good, hostile}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    ScriptedPresenter presenter;
    const QString before = signature();
    QVERIFY(!BackupEngine::restoredata(conn(), hostile));
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(presenter.shown.size(), 1);
    // The fixed first line is followed by a line break and the particular reason, which differs
    // from row to row.
    QVERIFY2(presenter.lastText().startsWith(QStringLiteral("数据格式错误！\n")),
             qPrintable(presenter.lastText()));
    QCOMPARE(presenter.shown.first().title, QStringLiteral("错误"));
    QVERIFY(conn().connected());
    QCOMPARE(signature(), before);
    QVERIFY(leftovers().isEmpty());
    // Where the "../Data.sdb" entry would land if its name were followed from the program folder.
    QVERIFY(!QFileInfo(QDir(m_folder->path()).filePath(QStringLiteral("../Data.sdb"))).exists());
}

// A damaged file is refused with the reason, the first three findings and how many there were, not the
// whole report.
void tst_BackupEngine::damagedArchiveSummarised()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    const QString good = QDir(m_out.path()).filePath(QStringLiteral("good.zip"));
    QVERIFY(backUp(good));
    const QString damaged = QDir(m_out.path()).filePath(QStringLiteral("damaged.zip"));
    // The script takes the page size from bytes 16 and 17 of the header and skips the first page.
    // With pages of 4096 bytes the second one starts at 4096 and gets noise from 6144 to 8191. The
    // fixed seed gives the same damage on every run.
    QString error;
    // The cells of every page after the schema's overwritten with noise, their headers kept.
    PythonZip::run(QStringLiteral(R"(
import random, sys, zipfile
db = bytearray(zipfile.ZipFile(sys.argv[1]).read('Data.sdb'))
size = int.from_bytes(db[16:18], 'big')
noise = random.Random(4)
for page in range(1, len(db) // size):
    db[page * size + size // 2:(page + 1) * size] = bytes(noise.randrange(256) for _ in range(size // 2))
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('Data.sdb', bytes(db))
)"),
                   {good, damaged}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    ScriptedPresenter presenter;
    const QString before = signature();
    QVERIFY(!BackupEngine::restoredata(conn(), damaged));
    // Which check finds the damage first depends on the threads; whatever it is, the message stays short.
    const QStringList lines = presenter.lastText().split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("数据格式错误！"));
    // Five lines are the most there can be: the title, the line with the count and three findings.
    QVERIFY2(lines.size() <= 5, qPrintable(presenter.lastText()));

    // The report summarised: a table of reports as the check gives them.
    const QString header = QStringLiteral("*** in database main ***");
    QStringList many;
    for (int cell = 1; cell <= 40; ++cell)
        many << QStringLiteral("On tree page 8 cell %1: Rowid out of order").arg(cell);
    // Of 40 findings the text gives the total and the first three, and says that it shows only
    // three.
    QCOMPARE(BackupEngine::damageSummary(header + QLatin1Char('\n') + many.join(QLatin1Char('\n'))),
             QStringLiteral("数据库已损坏，共发现 40 处问题，前三处：\n") + many.mid(0, 3).join(QLatin1Char('\n')));
    // With three findings or fewer, as here and below, the count stands without the words for "the
    // first three".
    QCOMPARE(BackupEngine::damageSummary(QStringLiteral("index a disagrees with its table b")),
             QStringLiteral("数据库已损坏，共发现 1 处问题：\nindex a disagrees with its table b"));
    // The line break at the end must not count as a third, empty finding.
    QCOMPARE(BackupEngine::damageSummary(header + QStringLiteral("\nPage 4: never used\nPage 5: never used\n")),
             QStringLiteral("数据库已损坏，共发现 2 处问题：\nPage 4: never used\nPage 5: never used"));
    QCOMPARE(signature(), before);
    QVERIFY(leftovers().isEmpty());
}

// Another instance on the file, in this process or in another: no restore, with the reason; while a restore
// holds the file no instance opens it.
void tst_BackupEngine::otherInstancesRefuseRestore()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    const QString archive = QDir(m_out.path()).filePath(QStringLiteral("shared.zip"));
    QVERIFY(backUp(archive));
    // The expected text is built by the engine itself from the name of the refused action, so the
    // test does not depend on its wording.
    const QString refused = BackupEngine::otherInstancesMessage(QStringLiteral("恢复数据"));
    {
        // The block ends the second connection before the next case, so that the refusal there can
        // only be due to the other process.
        ScriptedPresenter presenter;
        ODBCConn other(ODBCConn::connectionStringFor(m_folder->path()));
        QVERIFY(other.connected());
        QVERIFY(!BackupEngine::restoredata(conn(), archive));
        QCOMPARE(presenter.texts(), QStringList{refused});
    }
    {
        ScriptedPresenter presenter;
        auto holder = PostingProcess::hold(m_folder->path(), 3000);
        // Only from this message on is it certain that the other process has the file.
        QVERIFY(holder->waitFor(QStringLiteral("holding"), 30000));
        QVERIFY(!BackupEngine::restoredata(conn(), archive));
        QCOMPARE(presenter.texts(), QStringList{refused});
        // The holder has to be gone before this connection can have the file to itself below.
        QVERIFY(holder->finish(30000));
    }
    // Takes the file for this connection alone, which stands in for a restore in progress until
    // shareFile() gives it back.
    QVERIFY(conn().aloneOnFile());
    ODBCConn late(ODBCConn::connectionStringFor(m_folder->path()));
    QVERIFY(!late.connected());
    // The late instance is told that a restore or a clearing is running, not just that the file
    // could not be opened.
    QVERIFY2(late.lastError().contains(QStringLiteral("正在恢复或清理")), qPrintable(late.lastError()));
    conn().shareFile();
    ODBCConn after(ODBCConn::connectionStringFor(m_folder->path()));
    QVERIFY(after.connected());
    QVERIFY(m_exits.isEmpty());
}

// A program outside ours (no instance lock) reading the file keeps the WAL alive after our connection closes:
// the restore stops rather than put a new file beside that log, and the database stays open as it was.
void tst_BackupEngine::foreignReaderKeepsItsLog()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    const QString archive = QDir(m_out.path()).filePath(QStringLiteral("foreign.zip"));
    QVERIFY(backUp(archive));
    QVERIFY(conn().execute(
                QStringLiteral("DELETE FROM Goods WHERE GoodsId = (SELECT min(GoodsId) FROM Goods)")) > 0);
    const QString current = signature();
    QProcess reader;
    // The reader keeps its connection open until a line arrives on its input. Its output goes to a
    // pipe and would stay in Python's buffer without the flush.
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys, time\n"
                                 "db = sqlite3.connect(sys.argv[1])\n"
                                 "db.execute('SELECT count(*) FROM Goods').fetchone()\n"
                                 "print('reading', flush=True)\n"
                                 "sys.stdin.readline()\n"),
                  m_folder->databasePath()});
    QVERIFY(reader.waitForReadyRead(30000));
    ScriptedPresenter presenter;
    QVERIFY(!BackupEngine::restoredata(conn(), archive));
    // The line lets the reader finish. It is released before the checks, so a failing check does
    // not leave it waiting.
    reader.write("\n");
    reader.closeWriteChannel();
    QVERIFY(reader.waitForFinished(30000));
    QVERIFY2(
        presenter.lastText().startsWith(QStringLiteral("恢复过程发生错误！\n另一个程序还打开着数据文件。")),
        qPrintable(presenter.lastText()));
    QVERIFY(conn().connected());
    // The deleted row must still be missing: its return would mean that the archive had been put
    // in place after all.
    QCOMPARE(signature(), current);
    QVERIFY(m_exits.isEmpty());
    QVERIFY(leftovers().isEmpty());
}

// The macro only defines main(), so the test below it is still run, in the order in which the
// slots are declared.
QTEST_MAIN(tst_BackupEngine)
void tst_BackupEngine::serverIsBackedUpOnTheServer()
{
    // On a server both directions are refused, and each message names the server's own tool for
    // the job.
    if (!TestServer::active())
        QSKIP("a server connection only");
    ScriptedPresenter presenter;
    const QString archive = m_out.filePath(QStringLiteral("server.zip"));
    const QString before = signature();
    QString why;
    QVERIFY(!BackupEngine::backupdata(conn(), archive, &why));
    QVERIFY2(why.contains(QStringLiteral("pg_dump")), qPrintable(why));
    QVERIFY(!QFileInfo::exists(archive));
    // The archive was never written, yet the message must be about pg_restore and not about a
    // missing file.
    QVERIFY(!BackupEngine::restoredata(conn(), archive));
    QCOMPARE(presenter.texts().size(), 1);
    QVERIFY2(presenter.texts().first().contains(QStringLiteral("pg_restore")), qPrintable(presenter.texts().first()));
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(signature(), before);
}

#include "tst_backupengine.moc"
