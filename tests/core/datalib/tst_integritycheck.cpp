/*
 * Builds a small SQLite database for each data row, leaves it sound or spoils it in the way the
 * row's fault names, and gives its path to IntegrityCheck::run(). The index faults are written
 * through SQLite and the page fault straight into the file, so the connection is closed in
 * between. The result and the problem text are then compared with those of the row.
 */
#include "core/datalib/IntegrityCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

// The integrity check finds an index that disagrees with its table and a damaged page, and passes a sound file.
class tst_IntegrityCheck : public QObject
{
    Q_OBJECT
private slots:
    void findsWhatIsWrong_data();
    void findsWhatIsWrong();
};

namespace {
bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace

void tst_IntegrityCheck::findsWhatIsWrong_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("problem"); // a part of the problem reported
    QTest::newRow("sound") << "" << int(IntegrityCheck::Result::Ok) << "";
    // The schema says the index holds one column while its entries hold another's values.
    QTest::newRow("index disagrees with its table") << "index" << int(IntegrityCheck::Result::Damaged) << "Line_Goods";
    // A table with a unique index is checked whole, by SQLite's own check.
    QTest::newRow("unique index disagrees") << "unique" << int(IntegrityCheck::Result::Damaged) << "Setting_Id";
    QTest::newRow("damaged page") << "page" << int(IntegrityCheck::Result::Damaged) << "";
}

void tst_IntegrityCheck::findsWhatIsWrong()
{
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.sdb"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The page size has to come before the first table, since SQLite fixes it when the database is
    // created.
    QVERIFY(exec(db, "PRAGMA page_size=1024; CREATE TABLE Line (LineId INTEGER PRIMARY KEY, Doc INTEGER, Goods INTEGER);"
                     "CREATE INDEX Line_Doc ON Line (Doc); CREATE INDEX Line_Goods ON Line (Goods);"
                     "CREATE TABLE Setting (Id TEXT, Kind TEXT); CREATE UNIQUE INDEX Setting_Id ON Setting (Id);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                     "INSERT INTO Line SELECT i, i / 7, (i * 7919) % 1000 FROM n;"
                     "INSERT INTO Setting VALUES ('a', 'x'), ('b', 'x');"));
    // Changing the schema text leaves the index pages as they are: for i = 1 the entry holds Goods
    // 919, while the new text promises Doc 0.
    if (fault == QLatin1String("index"))
        QVERIFY(exec(db, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = 'CREATE INDEX Line_Goods ON Line (Doc)' "
                         "WHERE name = 'Line_Goods'"));
    // The stored entries stay 'a' and 'b', while Kind is 'x' in both rows.
    if (fault == QLatin1String("unique"))
        QVERIFY(exec(db, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = "
                         "'CREATE UNIQUE INDEX Setting_Id ON Setting (Kind)' WHERE name = 'Setting_Id'"));
    sqlite3_close(db);
    if (fault == QLatin1String("page")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // With an odd number of pages the middle falls inside one, and the 1024 bytes then cover
        // half of each of two neighbours. The file closes at the end of the block, which flushes
        // the write before the check reads it.
        QVERIFY(file.seek(file.size() / 2));
        file.write(QByteArray(1024, char(0x5a)));
    }
    QString found;
    QCOMPARE(int(IntegrityCheck::run(path, &found)), result);
    QVERIFY2(found.contains(problem), qPrintable(found));
}

QTEST_MAIN(tst_IntegrityCheck)
#include "tst_integritycheck.moc"
