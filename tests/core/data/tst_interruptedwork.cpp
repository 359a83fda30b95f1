/*
 * Kills a child process in the middle of a backup, a restore or a clearing and checks what the
 * next start finds. The enlarged data are archived as kept.zip, changed by one document and copied
 * to start.sdb, which every later round begins from. One run left to finish gives the duration,
 * and four more are killed after a random part of it. After each kill the folder is opened, swept
 * with removeLeftovers() and compared with the signatures and archive hashes taken before. m_out
 * holds the archives and the start copy, while TMPDIR points to m_systemTemp so that stray files
 * show there.
 */
#include "core/data/AppState.h"
#include "core/data/BackupArchive.h"
#include "core/data/BackupEngine.h"
#include "core/data/SilentPresenter.h"
#include "core/data/StockPosting.h"
#include "core/data/UnitOfWork.h"
#include "core/data/WorkFolder.h"
#include "support/PostingProcess.h"
#include "support/StockInvariants.h"
#include "support/TestFolder.h"
#include "support/TestServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Backups, restores and clearings killed at random moments, in another process: the data stay whole (the
// restored or the former ones, cleared or not), no archive is ever half-written under its final name, the
// archives that were there stay as they were, nothing goes to the system's temporary folder, and the next
// start removes everything the killed work left under our names.
class tst_InterruptedWork : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void killedAtRandomMoments_data();
    void killedAtRandomMoments();

private:
    // The demonstration data with a few thousand more documents, so that the work lasts long enough to be
    // killed in its middle.
    bool grow();
    // The state of the data in one line of text: documents, lines and total stock. Two states are
    // told apart by comparing these texts.
    QString signature() const;
    // Paths of work files still lying in the folders the work touches; empty after a proper sweep.
    QStringList leftovers() const;
    QStringList brokenArchives() const;
    QString sysbak() const { return m_folder->file(QStringLiteral("sysbak")); }

    std::unique_ptr<TestFolder> m_folder;
    // Made once with the test object and shared by all data rows, so cleanup() has to empty them.
    QTemporaryDir m_out, m_systemTemp;
    QByteArray m_savedTemp;
};

namespace {

// Gives an empty array for a file that cannot be read, so an archive that vanished compares as
// changed against its recorded hash.
QByteArray hash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Absolute paths, so the lists of two folders can be joined and used as keys of one map.
QStringList archivesIn(const QString& folder)
{
    QStringList found;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files))
        found << f.absoluteFilePath();
    return found;
}

} // namespace

void tst_InterruptedWork::init()
{
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    QVERIFY(m_folder->open());
    // There from the beginning, so the searches for archives and leftovers have a folder to look
    // into.
    QVERIFY(QDir().mkpath(sysbak()));
    // Children inherit it: whatever they put into the system's temporary folder shows here.
    m_savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_systemTemp.path()));
}

void tst_InterruptedWork::cleanup()
{
    m_folder.reset();
    qputenv("TMPDIR", m_savedTemp);
    // Removes each folder with its contents and makes it again under the same path, which the
    // members keep. Otherwise kept.zip and start.sdb of one row would be in the way of the next,
    // as QFile::copy() does not overwrite.
    for (QTemporaryDir* dir : {&m_out, &m_systemTemp}) {
        QDir(dir->path()).removeRecursively();
        QDir().mkpath(dir->path());
    }
}

// Posts 3000 stock-in documents through StockPosting rather than by plain SQL, so stock, cost and
// lines agree afterwards. They all sit in one unit of work with a single commit at the end; a
// refused posting returns before that commit.
bool tst_InterruptedWork::grow()
{
    QList<int> goods, suppliers;
    QSqlQuery q(app().ODBCConn->db());
    if (!q.exec(QStringLiteral("SELECT GoodsId FROM Goods")))
        return false;
    while (q.next())
        goods << q.value(0).toInt();
    if (!q.exec(QStringLiteral("SELECT CustId FROM Cust JOIN CustType USING (CustTypeId) WHERE CustType = %1")
                    .arg(AppState::_CustIn)))
        return false;
    while (q.next())
        suppliers << q.value(0).toInt();
    // The indices below are taken modulo these sizes, so an empty list would mean a division by
    // zero.
    if (goods.isEmpty() || suppliers.isEmpty())
        return false;
    // The presenter is set for the whole program and this object is local, so it is taken out
    // again before the function returns.
    SilentPresenter silent;
    Msg::setPresenter(&silent);
    UnitOfWork unit(app().ODBCConn.get(), app().Events);
    // A fixed seed gives the same quantities and prices in every run.
    QRandomGenerator random(25);
    for (int n = 0; n < 3000; ++n) {
        StockPosting::Document d;
        d.kind = AppState::_TransIn;
        // Eight digits padded with zeros: document 42 becomes RK00000042.
        d.number = QStringLiteral("RK%1").arg(n, 8, 10, QLatin1Char('0'));
        d.partnerId = suppliers.at(n % suppliers.size());
        d.date = QDate::currentDate();
        // No more lines than there are goods, so no goods comes twice in one document. With ten
        // goods, document 7 takes those at 7, 8, 9, 0, 1, 2, 3 and 4.
        for (int line = 0; line < std::min<qsizetype>(8, goods.size()); ++line) {
            const Currency quantity = Currency::fromInt(1 + int(random.bounded(5)));
            // From 1 to 199999 ticks, as the upper bound is excluded: 0.0001 to 19.9999.
            const Currency price = Currency::fromTicks(qint64(random.bounded(1, 200000)));
            d.lines.append({goods.at((n + line) % goods.size()), quantity, price, quantity * price});
        }
        if (StockPosting(app()).post(d) != StockPosting::Outcome::Saved)
            return false;
    }
    const bool committed = unit.commit();
    Msg::setPresenter(nullptr);
    return committed;
}

QString tst_InterruptedWork::signature() const
{
    QSqlQuery q(app().ODBCConn->db());
    // One statement for the three figures, so they belong to the same state of the database. If it
    // fails the result is a null string.
    return q.exec(QStringLiteral("SELECT (SELECT count(*) FROM Trans), (SELECT count(*) FROM List), "
                                 "(SELECT sum(GoodsStorage) FROM Goods)")) &&
                   q.next()
               ? QStringLiteral("%1 documents, %2 lines, stock %3")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
               : QString();
}

QStringList tst_InterruptedWork::leftovers() const
{
    QStringList found;
    const auto look = [&found](const QString& folder, const QStringList& patterns) {
        // QDir leaves out names with a leading dot unless Hidden is given, and the .restore-*
        // files have one.
        for (const QString& name : QDir(folder).entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                        QDir::NoDotAndDotDot))
            found << QDir(folder).filePath(name);
    };
    const QStringList partial{QStringLiteral("*.part"), QStringLiteral("*.part.*")};
    look(WorkFolder::of(m_folder->databasePath()), {QStringLiteral("*-*")});
    look(m_folder->path(),
         partial + QStringList{QStringLiteral(".restore-*"), QStringLiteral("*.before-restore")});
    look(sysbak(), partial);
    look(m_out.path(), partial);
    // Anything at all counts here, since init() redirected TMPDIR to a folder used for nothing
    // else.
    look(m_systemTemp.path(), {QStringLiteral("*")});
    return found;
}

// Every archive under a final name unpacks whole into a database of ours that passes the check.
QStringList tst_InterruptedWork::brokenArchives() const
{
    QStringList broken;
    // TMPDIR applies to this process too, so this folder lies in m_systemTemp. It is gone when the
    // function returns and does not show up in a later leftovers().
    QTemporaryDir unpacked;
    for (const QString& archive : archivesIn(sysbak()) + archivesIn(m_out.path())) {
        const QString file = unpacked.filePath(QFileInfo(archive).fileName() + QStringLiteral(".sdb"));
        QString why;
        // The check runs only on a file that was unpacked whole; "why" then tells of whichever
        // step refused.
        if (BackupArchive::unpack(archive, QStringLiteral("Data.sdb"), file, &why) != BackupArchive::Unpacked::Done ||
            !BackupEngine::checkDatabase(file, &why))
            broken << archive + QStringLiteral(": ") + why;
    }
    return broken;
}

void tst_InterruptedWork::killedAtRandomMoments_data()
{
    QTest::addColumn<QString>("work");
    // The value goes to the child as the name of its work and also selects the checks at the end
    // of the test.
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("clearing") << "clear";
}

void tst_InterruptedWork::killedAtRandomMoments()
{
    SQLITE_ONLY("backup, restore and clearing work on the Data.sdb file");
    QFETCH(QString, work);
    QVERIFY(grow());
    // An archive of the data as they are, then a change: a restore gives back either state, a clearing
    // either the documents or none.
    const QString kept = QDir(m_out.path()).filePath(QStringLiteral("kept.zip"));
    QString why;
    QVERIFY2(BackupEngine::backupdata(*app().ODBCConn, kept, &why), qPrintable(why));
    // Taken before the change below, so it describes the contents of kept.zip.
    const QString backedUp = signature();
    // The lines go before their document: both statements look for the smallest TransId in Trans,
    // and once the document were gone the second would name the next one.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DELETE FROM List WHERE TransId = (SELECT min(TransId) FROM "
                                                   "Trans)")) > 0);
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DELETE FROM Trans WHERE TransId = (SELECT min(TransId) FROM "
                                                   "Trans)")) > 0);
    // The two deletions bypassed the posting, so the stock is worked out again from the remaining
    // lines. Without this the invariants would be broken before any kill.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("UPDATE Goods SET GoodsStorage = (SELECT coalesce(sum(ListCount), "
                                                   "0) FROM List WHERE List.GoodsId = Goods.GoodsId)")) >= 0);
    QVERIFY(brokenStockInvariants(m_folder->databasePath()).isEmpty());
    // A restore reads kept.zip, which must survive. The other two get new.zip, which does not
    // exist yet and is removed again before each round.
    const QString archive =
        work == QLatin1String("restore") ? kept : QDir(m_out.path()).filePath(QStringLiteral("new.zip"));

    // Every run starts from these data: a copy of the file, taken closed.
    const QString before = signature();
    // Closing the last connection brings the write-ahead log into the main file; a copy taken
    // while open could lack the latest changes.
    app().close();
    const QString start = QDir(m_out.path()).filePath(QStringLiteral("start.sdb"));
    QVERIFY(QFile::copy(m_folder->databasePath(), start));
    // Puts the folder back to start.sdb. A killed child may leave -wal and -shm behind; next to
    // the fresh copy they would be a log of another file. Their removal and that of new.zip may
    // find nothing, so only replacing the database decides the result.
    const auto reset = [&] {
        app().close();
        for (const char* log : {"-wal", "-shm"})
            QFile::remove(m_folder->databasePath() + QLatin1String(log));
        QFile::remove(QDir(m_out.path()).filePath(QStringLiteral("new.zip")));
        return QFile::remove(m_folder->databasePath()) && QFile::copy(start, m_folder->databasePath());
    };

    // How long the whole work takes, from the moment the child is ready: the kills fall within it.
    qint64 duration = 0;
    {
        auto whole = PostingProcess::work(work, m_folder->path(), archive);
        // Waiting for "ready" keeps the start of the process out of the measured time.
        QVERIFY(whole->waitFor(QStringLiteral("ready"), 30000));
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(whole->finish(60000), qPrintable(whole->state()));
        duration = clock.elapsed();
        qInfo() << "the whole" << work << "took" << duration << "ms";
    }
    QVERIFY(m_folder->open());
    // Even a run that was not disturbed is followed by the sweep and must leave nothing.
    app().removeLeftovers();
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));

    // Seeded from the name of the work, so the delays follow from it and from the measured
    // duration.
    QRandomGenerator random(quint32(qHash(work)));
    for (int kill = 0; kill < 4; ++kill) {
        QVERIFY(reset());
        // Hashed after reset(), when new.zip is gone: the map holds the archives that were there
        // before the child began, and those must not change by a byte.
        QMap<QString, QByteArray> archives;
        for (const QString& a : archivesIn(sysbak()) + archivesIn(m_out.path()))
            archives[a] = hash(a);
        // bounded() excludes its limit, so a run of 800 ms gives 0 to 799; the limit is kept at 1
        // or more.
        const int after = int(random.bounded(quint32(std::max<qint64>(duration, 1))));
        {
            auto child = PostingProcess::work(work, m_folder->path(), archive);
            QVERIFY(child->waitFor(QStringLiteral("ready"), 30000));
            // This run may be quicker than the measured one and finish before the kill, so the
            // checks below accept completed work as well.
            QTest::qWait(after);
            child->kill();
        }
        // The next start.
        QVERIFY(m_folder->open());
        app().removeLeftovers();
        const QString at = QStringLiteral("killed after %1 of %2 ms: ").arg(after).arg(duration);
        QVERIFY2(leftovers().isEmpty(), qPrintable(at + leftovers().join(QLatin1Char(' '))));
        const QStringList broken = brokenStockInvariants(m_folder->databasePath());
        QVERIFY2(broken.isEmpty(), qPrintable(at + broken.join(QLatin1Char('\n'))));
        for (auto a = archives.cbegin(); a != archives.cend(); ++a)
            QVERIFY2(hash(a.key()) == a.value(), qPrintable(at + a.key() + QStringLiteral(" changed")));
        // new.zip may be missing after a kill, but if it has its final name it must unpack and
        // pass.
        QVERIFY2(brokenArchives().isEmpty(), qPrintable(at + brokenArchives().join(QLatin1Char(' '))));
        const QString now = signature();
        // A restore ends in the data before it or those of kept.zip. A clearing leaves all
        // documents or none, and only the start of the text is compared because the stock figure
        // is left open. A backup only reads, so nothing may differ.
        if (work == QLatin1String("restore"))
            QVERIFY2(now == before || now == backedUp, qPrintable(at + now));
        else if (work == QLatin1String("clear"))
            QVERIFY2(now == before || now.startsWith(QLatin1String("0 documents, 0 lines")), qPrintable(at + now));
        else
            QVERIFY2(now == before, qPrintable(at + now));
    }
}

QTEST_GUILESS_MAIN(tst_InterruptedWork)
#include "tst_interruptedwork.moc"
