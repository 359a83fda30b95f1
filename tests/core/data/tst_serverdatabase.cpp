/*
 * Exercises a desk's path to a PostgreSQL database, from the connection file to the connection
 * string, the copied data and the rights of the user who logs in. Tests that need a running server
 * skip themselves unless TestServer is active. The two tests on users' rights share one order:
 * create the user, switch the demonstration folder to it with connectAs, then open the folder,
 * because stockIn and StockPosting work through the application's connection. storedRows looks
 * through a connection of its own, so it sees committed rows only, and comparing its text before
 * and after shows whether a write landed.
 */
#include "core/data/DatabaseFile.h"
#include "core/data/DemoData.h"
#include "core/data/ServerBackupNotice.h"
#include "core/data/ServerDatabase.h"
#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "core/data/StockPosting.h"
#include "core/datalib/ODBCConn.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"
#include "support/TestServer.h"

#include <QSqlQuery>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The desk's choice of server and the copy of a Data.sdb into an empty server database.
class tst_ServerDatabase : public QObject
{
    Q_OBJECT
private slots:
    void connectionFileKeepsNoPassword();
    void copyIsCheckedAndRefusesAFullDatabase();
    void emptyDatabasePointsToSetUp();
    void grantGivesASecondDeskWhatItNeeds();
    void readOnlyUserIsRefusedWithTheReason();

private:
    // A stock-in of two goods of the demonstration data, as the entry screen posts it.
    static StockPosting::Document stockIn();
    // How many documents, lines and settings the folder's server database holds.
    static QString storedRows(const ConnectionFile& server);
};

// Needs an open folder. The document number is drawn from a stored counter, so building the
// document is itself a write, and under a user who may not write the number stays empty.
StockPosting::Document tst_ServerDatabase::stockIn()
{
    StockPosting::Document d;
    d.kind = AppState::_TransIn;
    d.number = DocumentNumber(QStringLiteral("RK"));
    d.date = QDate(2024, 3, 14);
    QSqlQuery q(app().ODBCConn->db());
    q.exec(QStringLiteral("SELECT CustId FROM Cust JOIN CustType USING (CustTypeId) WHERE CustType = %1").arg(AppState::_CustIn));
    // The first matching partner is enough; 0 means that none was found.
    d.partnerId = q.next() ? q.value(0).toInt() : 0;
    // The order makes the choice of goods repeatable. With fewer than two goods the document gets
    // fewer lines.
    q.exec(QStringLiteral("SELECT GoodsId FROM Goods ORDER BY GoodsId LIMIT 2"));
    // The third amount is the product of the first two: 2 × 3 = 6.
    while (q.next())
        d.lines.append({q.value(0).toInt(), Currency::fromInt(2), Currency::fromInt(3), Currency::fromInt(6)});
    return d;
}

QString tst_ServerDatabase::storedRows(const ConnectionFile& server)
{
    ODBCConn conn(server.connectionString());
    QSqlQuery q(conn.db());
    // Three counting subselects always give exactly one row, so a missing row means that the query
    // failed and the error text is returned instead. Four documents, nine lines and twenty
    // settings give "4 9 20".
    q.exec(QStringLiteral("SELECT (SELECT count(*) FROM Trans), (SELECT count(*) FROM List), (SELECT count(*) FROM Setting)"));
    return q.next() ? QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt())
                    : conn.lastError();
}

void tst_ServerDatabase::connectionFileKeepsNoPassword()
{
    QTemporaryDir folder;
    QVERIFY(!ConnectionFile::read(folder.path()));
    QVERIFY(!ODBCConn::connectionStringFor(folder.path()).contains(QLatin1String("QPSQL")));
    ConnectionFile c;
    c.host = QStringLiteral("db.office");
    // Not PostgreSQL's default 5432, so a port lost on the way through the file would show in the
    // string.
    c.port = 5433;
    c.database = QStringLiteral("vemora");
    c.user = QStringLiteral("desk1");
    QVERIFY(c.write(folder.path()));
    // A password written into the file by hand is never read.
    QFile ini(folder.filePath(ConnectionFile::fileName()));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("Password=secret\n");
    // Closing flushes the appended line. Otherwise the next read could miss the password and the
    // check for it would pass without testing anything.
    ini.close();
    const QString connstring = ODBCConn::connectionStringFor(folder.path());
    QCOMPARE(connstring, QStringLiteral("Driver=QPSQL;Host=db.office;Port=5433;Database=vemora;User=desk1;"));
    QVERIFY(!connstring.contains(QLatin1String("secret")));
    // The string can be parsed back into its parts. The description shows host, port and database
    // but leaves out the user.
    const auto back = ConnectionFile::parse(connstring);
    QVERIFY(back);
    QCOMPARE(back->describe(), QStringLiteral("db.office:5433/vemora"));
    QVERIFY(!ConnectionFile::parse(ODBCConn::connectionStringFor(QStringLiteral("/nowhere"))));
    // The notice names the server's own tools for the backup.
    ODBCConn conn(connstring);
    // Whether this is a server follows from the connection string alone, so the notice can be
    // built although nothing answers at that host.
    QVERIFY(conn.isServer() && !conn.connected());
    QVERIFY(ServerBackupNotice::detail(conn).contains(
        QLatin1String("pg_dump -h db.office -p 5433 -U desk1 -Fc -f vemora.dump vemora")));
}

void tst_ServerDatabase::copyIsCheckedAndRefusesAFullDatabase()
{
    if (!TestServer::active())
        QSKIP("needs the test server (VEMORA_TEST_BACKEND=postgres)");
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Data.sdb"));
    QVERIFY(DatabaseFile::create(file));
    // Gives the comparison below real rows; two databases without rows would prove little about
    // the copy.
    QVERIFY(DemoData::fill(file));
    QString error;
    const auto server = TestServer::createDatabase(&error);
    // A failed check leaves the test function, so the dereferences below are reached only with a
    // created database.
    QVERIFY2(server, qPrintable(error));
    QVERIFY2(ServerDatabase::copyFrom(file, *server, &error), qPrintable(error));
    // Compares both sides afresh instead of relying on copyFrom's own result. An empty list means
    // no difference.
    QCOMPARE(ServerDatabase::differences(file, *server), QStringList());
    // The copy opens as the program's data; a second copy into the now full database is refused.
    ODBCConn conn(server->connectionString());
    QVERIFY2(conn.connected(), qPrintable(conn.lastError()));
    QVERIFY(!ServerDatabase::copyFrom(file, *server, &error));
    // Comparing the text makes sure that the second copy failed because the target holds data, not
    // for another reason.
    QCOMPARE(error, QStringLiteral("服务器上的数据库不是空的。"));
    TestServer::dropDatabase(*server);
}

// A program started on a server database that has no tables yet says how to make them.
void tst_ServerDatabase::emptyDatabasePointsToSetUp()
{
    if (!TestServer::active())
        QSKIP("needs the test server (VEMORA_TEST_BACKEND=postgres)");
    QString error;
    const auto server = TestServer::createDatabase(&error);
    QVERIFY2(server, qPrintable(error));
    {
        // The connection object lives only in this block, so it is gone before the database is
        // dropped.
        ODBCConn conn(server->connectionString());
        // Connected means usable as the program's data, not merely reachable: the server answers
        // here, yet a database without tables does not count.
        QVERIFY(!conn.connected());
        QVERIFY2(conn.lastError().startsWith(QStringLiteral("数据库服务器 %1 上的数据库是空的").arg(server->describe())) &&
                     conn.lastError().contains(QLatin1String("vemora-setup --create-on-server")),
                 qPrintable(conn.lastError()));
    }
    TestServer::dropDatabase(*server);
}

// vemora-setup --grant-to: a second desk's database user can then open the data and post, and may not make,
// drop, empty or upgrade tables.
void tst_ServerDatabase::grantGivesASecondDeskWhatItNeeds()
{
    if (!TestServer::active())
        QSKIP("needs the test server (VEMORA_TEST_BACKEND=postgres)");
    TestFolder folder(TestFolder::Content::Demo);
    QString error;
    const auto user = TestServer::createUser(&error);
    QVERIFY2(user, qPrintable(error));
    // Same server and database with only the user changed, so a different outcome comes from that
    // user's rights.
    ConnectionFile desk = *folder.server();
    desk.user = *user;
    {
        ODBCConn before(desk.connectionString());
        QVERIFY(!before.connected());
        QVERIFY2(before.lastError().startsWith(QStringLiteral("数据库用户 %1 还没有使用").arg(*user)) &&
                     before.lastError().contains(QStringLiteral("vemora-setup --grant-to %1").arg(*user)),
                 qPrintable(before.lastError()));
    }
    // An unknown user gets a message of its own and is not created on the way.
    QVERIFY(!ServerDatabase::grantDesk(*folder.server(), QStringLiteral("nobody_here"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("数据库服务器上没有用户 nobody_here")), qPrintable(error));
    // Has to come before the folder is opened as this user, who was refused just above.
    QVERIFY2(ServerDatabase::grantDesk(*folder.server(), *user, &error), qPrintable(error));

    QVERIFY(folder.connectAs(*user));
    QVERIFY(folder.open());
    QVERIFY(!app().ODBCConn->readOnly());
    // Taken before stockIn runs, because drawing its document number can already change the
    // settings count.
    const QString before = storedRows(*folder.server());
    QCOMPARE(StockPosting(app()).post(stockIn()), StockPosting::Outcome::Saved);
    QVERIFY(storedRows(*folder.server()) != before);

    QSqlQuery q(app().ODBCConn->db());
    // Without a user argument these PostgreSQL functions answer for the connected user, so the
    // query must run on the second desk's connection, not on the owner's.
    QVERIFY(q.exec(QStringLiteral("SELECT has_schema_privilege('public', 'CREATE'), has_table_privilege('goods', 'TRUNCATE'), "
                                  "has_table_privilege('goods', 'TRIGGER'), has_table_privilege('goods', 'REFERENCES'), "
                                  "has_table_privilege('vemora_schema', 'UPDATE'), "
                                  "has_database_privilege(current_database(), 'CREATE')")) &&
            q.next());
    // The index printed on failure names the right that was found: 1 is TRUNCATE on goods, 4 is
    // UPDATE on vemora_schema.
    for (int i = 0; i < 6; ++i)
        QVERIFY2(!q.value(i).toBool(), qPrintable(QString::number(i)));
}

// A database user with read rights only opens the data, is refused every write with that reason, and nothing is
// written.
void tst_ServerDatabase::readOnlyUserIsRefusedWithTheReason()
{
    if (!TestServer::active())
        QSKIP("needs the test server (VEMORA_TEST_BACKEND=postgres)");
    TestFolder folder(TestFolder::Content::Demo);
    QString error;
    const auto user = TestServer::createReader(*folder.server(), &error);
    QVERIFY2(user, qPrintable(error));
    QVERIFY(folder.connectAs(*user));
    // Taken before the folder is opened, so that a write made by opening would show as well.
    const QString before = storedRows(*folder.server());
    QVERIFY(folder.open());
    QVERIFY(app().ODBCConn->readOnly());
    const QString reason = QStringLiteral("数据库用户 %1 只能查看数据，不能保存、删除或修改任何数据。").arg(*user);
    QCOMPARE(app().ODBCConn->readOnlyReason(), reason);
    // A draw has to store its counter. When that is refused, the result is an empty string and the
    // reason stays in lastError.
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QString());
    QCOMPARE(app().ODBCConn->lastError(), reason);
    StockPosting::Document d = stockIn();
    // stockIn could draw no number under this user. With one set by hand, the refusal comes from
    // the missing right and not from an empty number.
    d.number = QStringLiteral("RK20240314001");
    StockPosting posting(app());
    QCOMPARE(posting.post(d), StockPosting::Outcome::Failed);
    QCOMPARE(posting.refusal(), QStringLiteral("保存失败！\n") + reason);
    QVERIFY(!WriteValue(QStringLiteral("AmountDec"), QStringLiteral("3")));
    // Covers the draw, the posting and the setting together: none of them left a row behind.
    QCOMPARE(storedRows(*folder.server()), before);
}

QTEST_GUILESS_MAIN(tst_ServerDatabase)
#include "tst_serverdatabase.moc"
