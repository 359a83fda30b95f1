#include "core/data/DatabaseFile.h"
#include "core/data/DemoData.h"
#include "core/data/ServerBackupNotice.h"
#include "core/data/ServerDatabase.h"
#include "core/datalib/ODBCConn.h"
#include "support/TestServer.h"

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
};

void tst_ServerDatabase::connectionFileKeepsNoPassword()
{
    QTemporaryDir folder;
    QVERIFY(!ConnectionFile::read(folder.path()));
    QVERIFY(!ODBCConn::connectionStringFor(folder.path()).contains(QLatin1String("QPSQL")));
    ConnectionFile c;
    c.host = QStringLiteral("db.office");
    c.port = 5433;
    c.database = QStringLiteral("vemora");
    c.user = QStringLiteral("desk1");
    QVERIFY(c.write(folder.path()));
    // A password written into the file by hand is never read.
    QFile ini(folder.filePath(ConnectionFile::fileName()));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("Password=secret\n");
    ini.close();
    const QString connstring = ODBCConn::connectionStringFor(folder.path());
    QCOMPARE(connstring, QStringLiteral("Driver=QPSQL;Host=db.office;Port=5433;Database=vemora;User=desk1;"));
    QVERIFY(!connstring.contains(QLatin1String("secret")));
    const auto back = ConnectionFile::parse(connstring);
    QVERIFY(back);
    QCOMPARE(back->describe(), QStringLiteral("db.office:5433/vemora"));
    QVERIFY(!ConnectionFile::parse(ODBCConn::connectionStringFor(QStringLiteral("/nowhere"))));
    // The notice names the server's own tools for the backup.
    ODBCConn conn(connstring);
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
    QVERIFY(DemoData::fill(file));
    QString error;
    const auto server = TestServer::createDatabase(&error);
    QVERIFY2(server, qPrintable(error));
    QVERIFY2(ServerDatabase::copyFrom(file, *server, &error), qPrintable(error));
    QCOMPARE(ServerDatabase::differences(file, *server), QStringList());
    // The copy opens as the program's data; a second copy into the now full database is refused.
    ODBCConn conn(server->connectionString());
    QVERIFY2(conn.connected(), qPrintable(conn.lastError()));
    QVERIFY(!ServerDatabase::copyFrom(file, *server, &error));
    QCOMPARE(error, QStringLiteral("数据文件不是空的。"));
    TestServer::dropDatabase(*server);
}

QTEST_GUILESS_MAIN(tst_ServerDatabase)
#include "tst_serverdatabase.moc"
