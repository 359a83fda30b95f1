#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "support/TestFolder.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

// The log is folded back into the database file by the checkpointer's thread once it passes the threshold,
// and every committed row is there.
class tst_WalCheckpointer : public QObject
{
    Q_OBJECT
private slots:
    void logFoldedBackOffTheCommits();
};

void tst_WalCheckpointer::logFoldedBackOffTheCommits()
{
    SQLITE_ONLY("SQLite's write-ahead log");
    TestFolder folder;
    QVERIFY(folder.open());
    ODBCConn& conn = *app().ODBCConn;
    const QByteArray memo(1000, 'x');
    int id = 0;
    // Each commit adds a few pages; far more than the threshold in all.
    for (int round = 0; round < 60; ++round) {
        QVERIFY(conn.begintrans());
        Statement* insert = conn.statement(QStringLiteral("INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName, GoodsTypeMemo) "
                                                          "VALUES (?, 'a', ?)"));
        QVERIFY(insert);
        for (int row = 0; row < 200; ++row) {
            const StatementReset done(insert);
            insert->bindInt64(1, ++id);
            insert->bindText(2, QByteArrayView(memo));
            QCOMPARE(insert->step(), Statement::Step::Done);
        }
        QVERIFY2(conn.committrans(), qPrintable(conn.lastError()));
    }
    QElapsedTimer waited;
    waited.start();
    while (conn.walCheckpoints() == 0 && waited.elapsed() < 10000)
        QThread::msleep(10);
    QVERIFY(conn.walCheckpoints() > 0);
    const auto count = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM GoodsType"));
    QCOMPARE(count->step(), Statement::Step::Row);
    QCOMPARE(count->int64(0), id);
}

QTEST_MAIN(tst_WalCheckpointer)
#include "tst_walcheckpointer.moc"
