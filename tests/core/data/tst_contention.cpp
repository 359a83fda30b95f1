#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "support/PostingProcess.h"
#include "support/ScriptedPresenter.h"
#include "support/StockInvariants.h"
#include "support/TestFolder.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QThread>

// Program instances on one file take turns: a writer waits for another's write lock, with the wait message,
// for a generous time, and only then gives up with a message that says so.
class tst_Contention : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void twoPostersOutwaitALongTransaction();
    void waitShowsTheWaitMessage();
    void givingUpSaysWhy();

private:
    // Another instance keeps the write lock for the time given, from now on.
    static std::unique_ptr<PostingProcess> holdLock(const QString& folder, int milliseconds);
};

void tst_Contention::cleanup()
{
    app().close();
}

std::unique_ptr<PostingProcess> tst_Contention::holdLock(const QString& folder, int milliseconds)
{
    auto holder = PostingProcess::hold(folder, milliseconds);
    if (!holder->waitFor(QStringLiteral("holding"), 30000))
        return nullptr;
    return holder;
}

// Two instances posting at the same time, after a third held the lock longer than a busy SQLite connection
// waits by default: every posting is saved, with numbers and ids of its own.
void tst_Contention::twoPostersOutwaitALongTransaction()
{
    TestFolder folder(TestFolder::Content::Demo);
    constexpr int documents = 40;
    auto holder = holdLock(folder.path(), 9000);
    QVERIFY(holder);
    auto a = PostingProcess::post(folder.path(), documents, 1);
    auto b = PostingProcess::post(folder.path(), documents, 2);
    QVERIFY(holder->finish(30000));
    const bool aDone = a->finish(50000), bDone = b->finish(50000);
    QVERIFY2(a->failed().isEmpty() && b->failed().isEmpty(),
             qPrintable((a->failed() + b->failed()).join(QLatin1Char('\n'))));
    QVERIFY(aDone && bDone);
    const QStringList numbers = a->saved() + b->saved();
    QCOMPARE(numbers.size(), 2 * documents);
    QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size());
    const QStringList broken = brokenFolderInvariants(folder.path());
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
}

void tst_Contention::waitShowsTheWaitMessage()
{
    TestFolder folder(TestFolder::Content::Demo);
    QVERIFY(folder.open());
    ScriptedPresenter presenter;
    auto holder = holdLock(folder.path(), 1500);
    QVERIFY(holder);
    QElapsedTimer waited;
    waited.start();
    const QString number = DocumentNumber(QStringLiteral("RK"));
    QVERIFY2(!number.isEmpty(), qPrintable(app().ODBCConn->lastError()));
    QVERIFY(waited.elapsed() >= 1000);
    QCOMPARE(presenter.waits, QStringList{QStringLiteral("另一台电脑正在保存数据，请稍候...")});
    QVERIFY(holder->finish(10000));
}

void tst_Contention::givingUpSaysWhy()
{
    TestFolder folder(TestFolder::Content::Demo);
    QVERIFY(folder.open());
    ScriptedPresenter presenter;
    ODBCConn& conn = *app().ODBCConn;
    conn.setLockWaitLimit(1000);
    auto holder = holdLock(folder.path(), 4000);
    QVERIFY(holder);
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QString());
    QVERIFY(conn.lastError().contains(QStringLiteral("另一台电脑占用")));
    QVERIFY(!conn.begintrans());
    QVERIFY(conn.lockTimedOut());
    QCOMPARE(conn.lastError(), conn.lockTimeoutMessage());
    QVERIFY(holder->finish(10000));
    QVERIFY(conn.begintrans());
    QVERIFY(!conn.lockTimedOut());
    QVERIFY(conn.rollbacktrans());
}

QTEST_GUILESS_MAIN(tst_Contention)
#include "tst_contention.moc"
