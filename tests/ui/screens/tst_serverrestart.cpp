#include "DocumentFixture.h"
#include "support/PostingProcess.h"
#include "support/ServerRelay.h"
#include "support/StockInvariants.h"
#include "support/TestCluster.h"
#include "support/TestServer.h"
#include "ui/screens/transin/transin.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <thread>

using namespace DocumentFixture;

// A server stopped and started (or a connection cut) under a working office: a posting instance and an open
// entry window go on without a restart of the program, a write cut off midway leaves nothing and says to save
// again, a save cut off before it wrote begins again by itself, and a server that stays away is named with what
// to do. Each case runs on a cluster of its own, which it stops and starts.
class tst_serverrestart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void postingInstanceGoesOn();
    void openWindowSavesAfterRestart();
    void writeCutOffMidwaySaysSaveAgain_data();
    void writeCutOffMidwaySaysSaveAgain();
    void cutAtTheWriteLockBeginsAgain();
    void commitWhoseAnswerWasLostCountsAsSaved();
    void serverStayingAwayIsNamed();

private:
    transin* openEntry();
    // cut_once(): ends the server session that calls it the first time, as a restart does (a sequence, outside
    // the transaction, counts the calls); cut() is the trigger that calls it.
    static bool makeCut();
    // The stored documents and lines, as counts.
    static QString storedDocuments();

    std::unique_ptr<TestCluster> m_cluster;
    std::unique_ptr<ServerRelay> m_relay;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<GoodsFixture::ShownDesktop> m_desktop;
    QString m_key; // the item number of a goods of the demonstration data
};

void tst_serverrestart::init()
{
    if (!TestServer::active() || !TestCluster::available())
        QSKIP("a server of the test's own only (tools/with-test-server)");
    m_cluster = std::make_unique<TestCluster>();
    QVERIFY2(m_cluster->ok(), qPrintable(m_cluster->error()));
    const auto server = m_cluster->createDatabase(QStringLiteral("office"));
    QVERIFY2(server, qPrintable(m_cluster->error()));
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo, *server);
    QVERIFY(m_folder->open());
    app().ODBCConn->setReconnectLimit(20000);
    m_key = stored(QStringLiteral("SELECT GoodsKey FROM Goods WHERE GoodsKey <> '' ORDER BY GoodsId")).toString();
    QVERIFY(!m_key.isEmpty());
    m_desktop = std::make_unique<GoodsFixture::ShownDesktop>();
}

void tst_serverrestart::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<xpform*>(w))
            delete w;
    m_desktop.reset();
    m_folder.reset();
    m_relay.reset();
    m_cluster.reset();
}

transin* tst_serverrestart::openEntry()
{
    transin* w = open<transin>();
    if (!w)
        return nullptr;
    addLine(w, m_key, QStringLiteral("2"), QStringLiteral("3"));
    w->Choice->setFocus();
    QTest::keyClick(w->Choice, Qt::Key_Down);
    return w->lines()->count() == 1 && !w->Choice->currentText().isEmpty() ? w : nullptr;
}

bool tst_serverrestart::makeCut()
{
    QSqlQuery q(app().ODBCConn->db());
    return q.exec(QStringLiteral("CREATE SEQUENCE cut_calls")) &&
           q.exec(QStringLiteral("CREATE FUNCTION cut_once() RETURNS void LANGUAGE plpgsql AS $$ BEGIN "
                                 "IF nextval('cut_calls') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
                                 "END $$")) &&
           q.exec(QStringLiteral("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                 "PERFORM cut_once(); RETURN NEW; END $$"));
}

QString tst_serverrestart::storedDocuments()
{
    return QStringLiteral("%1 documents, %2 lines").arg(storedCount(QStringLiteral("Trans"))).arg(storedCount(QStringLiteral("List")));
}

// Another desk posting without pause while the server goes down and comes back: it waits and goes on, what
// was cut off midway is not stored at all, and its message says to save again.
void tst_serverrestart::postingInstanceGoesOn()
{
    auto poster = PostingProcess::post(m_folder->path(), 0, 7);
    QVERIFY(poster->waitFor(QStringLiteral("saved"), 20000));
    poster->run(300);
    QVERIFY(m_cluster->stop());
    QTest::qWait(1000);
    const int savedBefore = int(poster->saved().size());
    QVERIFY(m_cluster->start());
    QElapsedTimer back;
    back.start();
    while (poster->saved().size() < savedBefore + 5 && back.elapsed() < 20000)
        poster->run(100);
    QVERIFY2(poster->saved().size() >= savedBefore + 5, qPrintable(poster->state() + poster->failed().join(u'\n')));
    poster->kill();
    for (const QString& failure : poster->failed())
        QVERIFY2(failure.contains(QStringLiteral("连接断开过，现已重新连接")), qPrintable(failure));
    const QStringList broken = brokenFolderInvariants(m_folder->path());
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
}

// An entry window open while the server restarts: its save waits for the server under the wait message and
// goes through; the windows opened afterwards read as before.
void tst_serverrestart::openWindowSavesAfterRestart()
{
    QPointer<transin> w = openEntry();
    QVERIFY(w);
    const QString before = storedDocuments();
    QVERIFY(m_cluster->stop());
    std::thread comeBack([this] {
        QThread::msleep(1500);
        m_cluster->start();
    });
    ScriptedPresenter messages;
    accessKey(Qt::Key_S);
    comeBack.join();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(messages.waits.contains(QStringLiteral("与数据库服务器的连接断开了，正在重新连接，请稍候...")));
    QVERIFY(storedDocuments() != before);
    QVERIFY(stockEqualsLines());
    // The next document draws its number at once.
    messages.shown.clear();
    accessKey(Qt::Key_N);
    QVERIFY(!w->TransCode->text().isEmpty());
    QCOMPARE(messages.texts(), QStringList());
}

void tst_serverrestart::writeCutOffMidwaySaysSaveAgain_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("a line") << QStringLiteral("CREATE TRIGGER cut BEFORE INSERT ON List FOR EACH ROW EXECUTE FUNCTION cut()");
    // A deferred trigger runs in the COMMIT: the server ends the session before the transaction is committed.
    QTest::newRow("the commit") << QStringLiteral("CREATE CONSTRAINT TRIGGER cut AFTER INSERT ON Trans "
                                                  "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION cut()");
}

// The connection cut while a document is written (the server ends the session, as a restart does): the server
// rolls the transaction back whole, the document stays on the screen with the message, and saving again works.
void tst_serverrestart::writeCutOffMidwaySaysSaveAgain()
{
    QFETCH(QString, trigger);
    QPointer<transin> w = openEntry();
    QVERIFY(w);
    QVERIFY(makeCut());
    QVERIFY(QSqlQuery(app().ODBCConn->db()).exec(trigger));
    const QString before = storedDocuments();
    const QStringList shown = lines(w);
    const QString number = w->TransCode->text();
    ScriptedPresenter messages;
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("保存失败！\n与数据库服务器的连接断开过，现已重新连接。刚才的保存没有完成，数据没有改变；"
                                        "窗口中的内容都还在，请再保存一次。")});
    QCOMPARE(storedDocuments(), before);
    QVERIFY(stockEqualsLines());
    QCOMPARE(lines(w), shown);
    QCOMPARE(w->TransCode->text(), number);
    messages.shown.clear();
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(storedDocuments() != before);
}

// The connection cut while a save asks for the writers' lock, after its BEGIN: nothing is written yet, so the
// save begins again on the restored connection and goes through at once.
void tst_serverrestart::cutAtTheWriteLockBeginsAgain()
{
    QPointer<transin> w = openEntry();
    QVERIFY(w);
    QVERIFY(makeCut());
    // The lock function of the session's own schema, found first on this session only: the restored one asks
    // the server's.
    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral("CREATE FUNCTION pg_try_advisory_xact_lock(bigint) RETURNS boolean LANGUAGE plpgsql "
                                  "AS $$ BEGIN PERFORM cut_once(); RETURN pg_catalog.pg_try_advisory_xact_lock($1); END $$")));
    QVERIFY(q.exec(QStringLiteral("SET search_path = public, pg_catalog")));
    const QString before = storedDocuments();
    ScriptedPresenter messages;
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(messages.waits.contains(QStringLiteral("与数据库服务器的连接断开了，正在重新连接，请稍候...")));
    QVERIFY(storedDocuments() != before);
    QVERIFY(stockEqualsLines());
}

// The server carries out a save's COMMIT and the connection goes before its answer arrives: the restored
// connection asks how the transaction ended, and the save counts as done, neither refused nor stored twice.
void tst_serverrestart::commitWhoseAnswerWasLostCountsAsSaved()
{
    m_relay = std::make_unique<ServerRelay>(*m_folder->server());
    QVERIFY(m_relay->listening());
    QVERIFY(m_relay->server().write(m_folder->path()));
    m_desktop.reset();
    QVERIFY(m_folder->open());
    m_desktop = std::make_unique<GoodsFixture::ShownDesktop>();
    QPointer<transin> w = openEntry();
    QVERIFY(w);
    const int documents = storedCount(QStringLiteral("Trans"));
    ScriptedPresenter messages;
    m_relay->cutAnswerToNextCommit();
    accessKey(Qt::Key_S);
    QVERIFY(m_relay->answerCut());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(messages.waits.contains(QStringLiteral("与数据库服务器的连接断开了，正在重新连接，请稍候...")));
    QCOMPARE(storedCount(QStringLiteral("Trans")), documents + 1);
    QVERIFY(stockEqualsLines());
}

// A server that does not come back within the reconnect limit: the message names it, the reason and what to do;
// the window stays with its document, and once the server is back the next save goes through.
void tst_serverrestart::serverStayingAwayIsNamed()
{
    QPointer<transin> w = openEntry();
    QVERIFY(w);
    app().ODBCConn->setReconnectLimit(1500);
    QVERIFY(m_cluster->stop());
    ScriptedPresenter messages;
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts().size(), 1);
    const QString text = messages.texts()[0];
    QVERIFY2(text.startsWith(QStringLiteral("保存失败！\n连接不上数据库服务器 ")) &&
                 text.contains(m_folder->server()->describe()) && text.contains(QStringLiteral("请检查服务器是否在运行")),
             qPrintable(text));
    QVERIFY(w->isVisible());
    QCOMPARE(w->lines()->count(), 1);
    QVERIFY(m_cluster->start());
    messages.shown.clear();
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    const QStringList broken = brokenFolderInvariants(m_folder->path());
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
}

QTEST_MAIN(tst_serverrestart)
#include "tst_serverrestart.moc"
