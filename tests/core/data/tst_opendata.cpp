/*
 * Checks what AppState::OpenData() accepts and refuses. Each test of it makes a TestFolder, which
 * is good as it stands, and the refusal tests spoil one file in it before opening. A refused
 * database file is hashed before and after, so any write to it would show. The last test goes
 * below AppState and opens the same new file through ODBCConn from several threads at once.
 */
#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/Schema.h"
#include "support/TestServer.h"
#include "support/TestFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <latch>

// Opening the program folder: the local tables, the connection and the nine fills, and how a missing or
// damaged file is refused without being touched.
class tst_OpenData : public QObject
{
    Q_OBJECT
private slots:
    void opensAndFillsEverything();
    void refusesBadDatabase_data();
    void refusesBadDatabase();
    void refusesBadLocalTable_data();
    void refusesBadLocalTable();
    void instancesOpenAFreshFileTogether();
};

namespace {
// Empty when there is no file, so a database missing before and after compares as equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// QVERIFY returns from the function it stands in, which must therefore be void. A failure ends
// this helper and marks the test as failed, but does not leave the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

void tst_OpenData::opensAndFillsEverything()
{
    TestFolder folder;
    QVERIFY(app().OpenData(folder.path()));
    QVERIFY(app().ODBCConn->connected());
    // On a server there is no database file, so the path must be empty.
    QCOMPARE(app().ODBCConn->databasePath(), folder.server() ? QString() : folder.databasePath());
    QCOMPARE(app().ODBCConn->isServer(), bool(folder.server()));
    // The row counts of the local tables in the test folder; adding a row to one of them means
    // changing its number here.
    QCOMPARE(app().Model.count(), 26);
    QCOMPARE(app().ReportList.count(), 5);
    for (const char* table : {"Goods", "GoodsType", "TransType", "Cust", "CustType", "Trans", "List", "SysUser", "Permit"}) {
        ca* a = app().adapter(QLatin1String(table));
        // Checked first, because the next line goes through the pointer.
        QVERIFY2(a, table);
        QCOMPARE(a->fields().first().name, Schema::table(QLatin1String(table)).fields.first().name);
    }
    QCOMPARE(app().TransType->keyFields, (QStringList{"TransTypeName", "TransTypeId"}));
}

void tst_OpenData::refusesBadDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("foreignTable");
    QTest::newRow("missing") << QByteArray() << false;
    // The length of -1 lets QByteArray measure the text: 26 bytes in UTF-8, repeated to 5200.
    QTest::newRow("not a database") << QByteArray("这不是数据库文件\r\n", -1).repeated(200) << false;
    // The length is given because the zero byte at the end belongs to the signature. With the
    // filler it makes 4096 bytes: a good signature and nothing usable after it.
    QTest::newRow("damaged header") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff') << false;
    QTest::newRow("another program's database") << QByteArray() << true;
}

void tst_OpenData::refusesBadDatabase()
{
    SQLITE_ONLY("the file is missing, damaged or another program's");
    QFETCH(QByteArray, content);
    QFETCH(bool, foreignTable);
    TestFolder folder;
    // The test folder comes with a good database; it is taken away first so that each row begins
    // with none.
    QFile::remove(folder.databasePath());
    if (!content.isEmpty())
        writeFile(folder.databasePath(), content);
    if (foreignTable) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(folder.databasePath());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Notes (Text TEXT)")));
        db.close();
        // The handle must let go of the connection before removeDatabase(), or Qt warns that it is
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    }
    const QByteArray before = digest(folder.databasePath());
    QVERIFY(!app().OpenData(folder.path()));
    app().close();
    // A refused open must not create the missing file, as SQLite would by default.
    QCOMPARE(QFile::exists(folder.databasePath()), !content.isEmpty() || foreignTable);
    QCOMPARE(digest(folder.databasePath()), before);
    QVERIFY(!QFile::exists(folder.databasePath() + QStringLiteral("-wal")));
}

// A new file is not yet in WAL mode: the first instances to open it switch it at the same moment, and every
// one must come up rather than some say "database is locked".
void tst_OpenData::instancesOpenAFreshFileTogether()
{
    constexpr int Instances = 6;
    // Whether the instances collide is a matter of timing, so the race is run ten times, each on a
    // new file.
    for (int round = 0; round < 10; ++round) {
        TestFolder folder;
        const QString connection = ODBCConn::connectionStringFor(folder.path());
        // Holds the threads back until the sixth has arrived, so that they open the file as close
        // together as possible.
        std::latch start(Instances);
        std::atomic<int> connected{0};
        QStringList errors;
        QMutex errorsLock;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < Instances; ++i) {
            // Captures by reference, which holds because the threads are waited for before the
            // round's variables go. The connection is made inside the thread, since Qt allows its
            // use only in the thread that created it.
            threads.emplace_back(QThread::create([&] {
                start.arrive_and_wait();
                ODBCConn conn(connection);
                if (conn.connected()) {
                    ++connected;
                    return;
                }
                QMutexLocker lock(&errorsLock);
                errors << conn.lastError();
            }));
            threads.back()->start();
        }
        for (auto& t : threads)
            QVERIFY(t->wait(30000));
        // Read after all threads have ended; on a failure the message lists what the refused
        // connections reported.
        QVERIFY2(connected == Instances, qPrintable(errors.join(QLatin1Char('\n'))));
    }
}

void tst_OpenData::refusesBadLocalTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("content"); // empty: file missing
    QTest::newRow("Model missing") << "Model.txt" << QByteArray();
    QTest::newRow("Model wrong header") << "Model.txt" << QByteArray("Id\tName\tCmd\n1\t入库登记\ttransin\n");
    QTest::newRow("Model id not a number") << "Model.txt" << QByteArray("ModelId\tModelName\tModelCmd\nx\t入库登记\ttransin\n");
    QTest::newRow("Model short row") << "Model.txt" << QByteArray("ModelId\tModelName\tModelCmd\n1\t入库登记\n");
    QTest::newRow("ReportList missing") << "ReportList.txt" << QByteArray();
    // Empty content means no file here, so a lone line break stands for a file without a header or
    // rows.
    QTest::newRow("ReportList empty") << "ReportList.txt" << QByteArray("\n");
}

void tst_OpenData::refusesBadLocalTable()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, content);
    TestFolder folder;
    QFile::remove(folder.file(table));
    if (!content.isEmpty())
        writeFile(folder.file(table), content);
    // The rest of the folder is good, so the refusal must come from the one spoiled table.
    QVERIFY(!app().OpenData(folder.path()));
    app().close();
}

QTEST_GUILESS_MAIN(tst_OpenData)
#include "tst_opendata.moc"
