/*
 * Exercises the Setting table as a key-value store and the numbers built on it. GetNextId keeps
 * its counters there as text, and DocumentNumber draws from a counter whose key is the prefix plus
 * the day, then appends the drawn value to that key. Each test starts with a fresh open folder and
 * a fixed clock, which lets whole document numbers be compared literally. The program's functions
 * do the reading and writing while stored looks at the row directly, and tests about concurrency
 * or failed writes open further connections on the same connection string.
 */
#include "core/datalib/ODBCConn.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/SettingsStore.h"
#include "support/TestServer.h"
#include "support/FailingDisk.h"
#include "support/TestFolder.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <numeric>
#include <sqlite3.h>

// The settings store, the id counters and the document numbers.
class tst_SettingsStore : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function and each data row, so no
    // counter carries over from one to the next.
    void init();
    void cleanup();
    void readValueCreatesMissingKey();
    void readValueTrimsBlanks();
    void failedReadKeepsTheStoredValue();
    void leadingInteger_data();
    void leadingInteger();
    void countersStartAtOne();
    void rollbackReturnsCounters();
    void twoInstancesNeverDrawTheSameId();
    void drawsConsecutiveIds();
    void failedDrawIsNoNumber_data();
    void failedDrawIsNoNumber();
    void documentNumbers();
    void screenSettingsStoresDefaults();

private:
    QVariant stored(const QString& key);
    // Owns the data folder from init to cleanup; the application's connection works on it in
    // between.
    std::unique_ptr<TestFolder> m_folder;
};

void tst_SettingsStore::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    Clock::setNow(QDateTime(QDate(2026, 12, 22), QTime(9, 30)));
}

void tst_SettingsStore::cleanup()
{
    Clock::setNow(QDateTime());
    m_folder.reset();
}

// Bypasses ReadValue, which would insert a missing key and trim the text. A missing row and a
// failed query both give an invalid QVariant, which reads as an empty string.
QVariant tst_SettingsStore::stored(const QString& key)
{
    QSqlQuery q(app().ODBCConn->db());
    q.prepare(QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

void tst_SettingsStore::readValueCreatesMissingKey()
{
    // Reading a missing key returns the default and also stores it. Once a value is written, the
    // same default no longer has any effect.
    QCOMPARE(ReadValue(QStringLiteral("Exact"), QStringLiteral("模糊匹配")), QStringLiteral("模糊匹配"));
    QCOMPARE(stored(QStringLiteral("Exact")).toString(), QStringLiteral("模糊匹配"));
    QVERIFY(WriteValue(QStringLiteral("Exact"), QStringLiteral("精确匹配")));
    QCOMPARE(ReadValue(QStringLiteral("Exact"), QStringLiteral("模糊匹配")), QStringLiteral("精确匹配"));
    // Text that could change the statement is stored as it is.
    const QString odd = QStringLiteral("x'); DELETE FROM Setting; --");
    QVERIFY(WriteValue(odd, odd));
    QCOMPARE(ReadValue(odd, QString()), odd);
    // The other key is still there, so the DELETE inside the text was not run.
    QCOMPARE(stored(QStringLiteral("Exact")).toString(), QStringLiteral("精确匹配"));
}

void tst_SettingsStore::readValueTrimsBlanks()
{
    WriteValue(QStringLiteral("PriceDec"), QStringLiteral("  3 "));
    // The default 2 differs from the stored 3, so the result must come from the table.
    QCOMPARE(ReadValue(QStringLiteral("PriceDec"), QStringLiteral("2")), QStringLiteral("3"));
}

// A read refused by SQLite (as a busy or damaged file would refuse it) must not be taken for a missing key:
// the default would replace the stored value, and for the administrator's password remove the login.
void tst_SettingsStore::failedReadKeepsTheStoredValue()
{
    SQLITE_ONLY("the read is refused through SQLite's authorizer");
    QVERIFY(WriteValue(QStringLiteral("admin"), QStringLiteral("hash")));
    sqlite3* handle = app().ODBCConn->sqliteHandle();
    QVERIFY(handle);
    // Only SELECT is denied. An INSERT of the default would still go through, so a read error
    // mistaken for a missing key would leave a visible trace. The lambda captures nothing because
    // SQLite takes a plain function pointer.
    auto denySelect = [](void*, int action, const char*, const char*, const char*, const char*) {
        return action == SQLITE_SELECT ? SQLITE_DENY : SQLITE_OK;
    };
    sqlite3_set_authorizer(handle, denySelect, nullptr);
    // A failed read hands the caller the default for this call but must not store it.
    QCOMPARE(ReadValue(QStringLiteral("admin"), QString()), QString());
    QCOMPARE(ReadValue(QStringLiteral("Unread"), QStringLiteral("1")), QStringLiteral("1"));
    // Has to be lifted before stored is called, since that needs a SELECT itself.
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    QCOMPARE(stored(QStringLiteral("admin")).toString(), QStringLiteral("hash"));
    QCOMPARE(ReadValue(QStringLiteral("admin"), QString()), QStringLiteral("hash"));
    QVERIFY(stored(QStringLiteral("Unread")).isNull());
}

void tst_SettingsStore::leadingInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit: "12.7" is cut to 12, not rounded, and "5天" gives 5. Text without leading digits
    // gives 0.
    QTest::newRow("plain") << "30" << 30;
    QTest::newRow("blanks") << " 12 " << 12;
    QTest::newRow("decimal part dropped") << "12.7" << 12;
    QTest::newRow("trailing text") << "5天" << 5;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_SettingsStore::leadingInteger()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    // The :: is needed because the test slot of the same name hides the free function inside this
    // class.
    QCOMPARE(::leadingInteger(text), value);
}

void tst_SettingsStore::countersStartAtOne()
{
    // A missing counter counts as 0, so the first id is 1. The table holds the last id handed out,
    // not the next one.
    QCOMPARE(GetNextId(QStringLiteral("Goods")), 1);
    QCOMPARE(GetNextId(QStringLiteral("Goods")), 2);
    QCOMPARE(stored(QStringLiteral("Goods")).toString(), QStringLiteral("2"));
    WriteValue(QStringLiteral("Cust"), QStringLiteral("乱码"));
    // Text that is no number also counts as 0, and the draw replaces it with a proper counter.
    QCOMPARE(GetNextId(QStringLiteral("Cust")), 1);
    QCOMPARE(stored(QStringLiteral("Cust")).toString(), QStringLiteral("1"));
}

void tst_SettingsStore::rollbackReturnsCounters()
{
    QCOMPARE(GetNextId(QStringLiteral("trans")), 1);
    ODBCConn& conn = *app().ODBCConn;
    // Draws made inside an open transaction belong to it. The rollback sets trans back from 2 to 1
    // and removes the new PD counter, so both draws below give the same results again.
    QVERIFY(conn.begintrans());
    QCOMPARE(GetNextId(QStringLiteral("trans")), 2);
    QCOMPARE(DocumentNumber(QStringLiteral("PD")), QStringLiteral("PD20261222001"));
    QVERIFY(conn.rollbacktrans());
    QCOMPARE(GetNextId(QStringLiteral("trans")), 2);
    QCOMPARE(DocumentNumber(QStringLiteral("PD")), QStringLiteral("PD20261222001"));
}

// Two program instances drawing from one counter at the same time, each on its own connection.
void tst_SettingsStore::twoInstancesNeverDrawTheSameId()
{
    const QString connstring = app().ODBCConn->connstring;
    constexpr int perInstance = 150;
    // One list for each thread, so that appending needs no lock.
    QList<int> drawn[2];
    auto draw = [&](QList<int>* into) {
        // A Qt database connection must not be shared between threads, so it is opened here,
        // inside the worker.
        ODBCConn conn(connstring);
        for (int i = 0; i < perInstance; ++i)
            into->append(GetNextId(QStringLiteral("list"), &conn));
    };
    std::unique_ptr<QThread> a(QThread::create(draw, &drawn[0]));
    std::unique_ptr<QThread> b(QThread::create(draw, &drawn[1]));
    a->start();
    b->start();
    // The lists may be read only after both threads have ended; the limit is 60 seconds for each
    // wait.
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    QList<int> all = drawn[0] + drawn[1];
    // How the two threads interleave differs from run to run. Sorted, the 300 draws must be
    // exactly 1 to 300, so a repeated id, a gap or a failed draw returning 0 breaks the
    // comparison.
    std::sort(all.begin(), all.end());
    QList<int> expected(perInstance * 2);
    std::iota(expected.begin(), expected.end(), 1);
    QCOMPARE(all, expected);
}

void tst_SettingsStore::drawsConsecutiveIds()
{
    // The third argument reserves a block and the result is its first id. Eleven ids from 1 end at
    // 11, the next draw gives 12, and a block of three then covers 13 to 15.
    QCOMPARE(GetNextId(QStringLiteral("list"), nullptr, 11), 1);
    QCOMPARE(GetNextId(QStringLiteral("list")), 12);
    QCOMPARE(GetNextId(QStringLiteral("list"), nullptr, 3), 13);
    QCOMPARE(stored(QStringLiteral("list")).toString(), QStringLiteral("15"));
    // Asking for no ids gives 0, the value that also reports a failed draw, and leaves the counter
    // alone.
    QCOMPARE(GetNextId(QStringLiteral("list"), nullptr, 0), 0);
    QCOMPARE(stored(QStringLiteral("list")).toString(), QStringLiteral("15"));
    // A counter below zero gives positive ids all the same.
    WriteValue(QStringLiteral("Goods"), QStringLiteral("-7"));
    QCOMPARE(GetNextId(QStringLiteral("Goods")), 1);
}

// A draw that does not land is no number: nothing is handed out, and the next draw that lands gives the number
// the failed one would have given, to one document only.
void tst_SettingsStore::failedDrawIsNoNumber_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<int>("goodWrites"); // before the disk is full
    QTest::newRow("own transaction, the commit fails") << false << 0;
    // One write reaches the disk before the next one fails, so the commit breaks with part of its
    // work done.
    QTest::newRow("own transaction, the commit fails half-way") << false << 1;
    QTest::newRow("open transaction, its commit fails") << true << 0;
}

void tst_SettingsStore::failedDrawIsNoNumber()
{
    SQLITE_ONLY("the disk fails under SQLite's file layer");
    QFETCH(bool, inTransaction);
    QFETCH(int, goodWrites);
    WriteValue(QStringLiteral("RK20261222"), QStringLiteral("37"));
    // Set up before conn is opened, because SQLite chooses the file layer when it opens a
    // database.
    FailingDisk disk;
    ODBCConn conn(app().ODBCConn->connstring);
    QVERIFY(conn.connected());
    // Armed only now, so that opening the connection does not run into the full disk.
    disk.failAfter(goodWrites);
    if (inTransaction) {
        QVERIFY(conn.begintrans());
        // Inside an open transaction the draw itself succeeds and gives 38. The full disk shows at
        // the commit, so the number counts for nothing until committrans returns true.
        QCOMPARE(DocumentNumber(QStringLiteral("RK"), &conn), QStringLiteral("RK20261222038"));
        QVERIFY(!conn.committrans());
        QVERIFY(conn.lastError().contains(QStringLiteral("full")));
        // The failed commit still needs its rollback, which frees the connection for the draw
        // after space is given.
        QVERIFY(conn.rollbacktrans());
        // The error that caused the rollback, not the rollback's own.
        QVERIFY2(conn.lastError().contains(QStringLiteral("full")), qPrintable(conn.lastError()));
    } else {
        QCOMPARE(DocumentNumber(QStringLiteral("RK"), &conn), QString());
        // Draws from the same counter directly. A failed id is 0 where a failed document number is
        // an empty string.
        QCOMPARE(GetNextId(QStringLiteral("RK20261222"), &conn), 0);
        QVERIFY2(conn.lastError().contains(QStringLiteral("full")), qPrintable(conn.lastError()));
    }
    // Makes sure that the full disk was really hit and the failures above had no other cause.
    QVERIFY(disk.failedWrites() > 0);
    disk.giveSpace();
    // Read through the application's connection: the counter is still 37, so neither half-done nor
    // failed work landed.
    QCOMPARE(stored(QStringLiteral("RK20261222")).toString(), QStringLiteral("37"));
    QCOMPARE(DocumentNumber(QStringLiteral("RK"), &conn), QStringLiteral("RK20261222038"));
    // The other connection continues at 39, which shows that 38 was committed and is not given
    // twice.
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QStringLiteral("RK20261222039"));
}

void tst_SettingsStore::documentNumbers()
{
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QStringLiteral("RK20261222001"));
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QStringLiteral("RK20261222002"));
    QCOMPARE(DocumentNumber(QStringLiteral("CK")), QStringLiteral("CK20261222001"));
    // The counter is padded to at least three digits and neither wraps nor stops at 999: 998 leads
    // to 999, then to 1000 with four digits.
    WriteValue(QStringLiteral("RK20261222"), QStringLiteral("998"));
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QStringLiteral("RK20261222999"));
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QStringLiteral("RK202612221000"));
    // The day is part of the counter's key, so a new day starts at 001 while the old counter keeps
    // its 1000.
    Clock::setNow(QDateTime(QDate(2026, 12, 23), QTime(0, 0)));
    QCOMPARE(DocumentNumber(QStringLiteral("RK")), QStringLiteral("RK20261223001"));
    QCOMPARE(stored(QStringLiteral("RK20261222")).toString(), QStringLiteral("1000"));
}

void tst_SettingsStore::screenSettingsStoresDefaults()
{
    // Clears whatever opening the folder may have stored, so that ScreenSettings finds these keys
    // missing.
    QSqlQuery(app().ODBCConn->db()).exec(QStringLiteral("DELETE FROM Setting"));
    app().ScreenSettings();
    // Relative to the program folder, so that a copy of the folder backs up into itself.
    const QString sysbak = QStringLiteral("sysbak") + QDir::separator();
    const QList<std::pair<QString, QString>> defaults = {
        {"AmountDec", "0"},    {"PriceDec", "2"},     {"Exact", "模糊匹配"}, {"ShutDownType", "是"},
        {"AutoBackup", ".T."}, {"BackupTimes", "30"}, {"BackupDir", sysbak}};
    for (const auto& [key, value] : defaults)
        QCOMPARE(stored(key).toString(), value);
    QCOMPARE(app().BackupDir, sysbak);
    // The setting stays relative; backupFolder resolves it against the data folder and ends it
    // with a separator.
    QCOMPARE(app().backupFolder(), QDir::toNativeSeparators(m_folder->file(QStringLiteral("sysbak"))) + QDir::separator());
    QVERIFY(app().AutoBackup);

    // Written values reach the fields only through the second ScreenSettings call. " 2位" gives 2,
    // and "很多" has no leading digits and gives 0 rather than the default 30.
    WriteValue(QStringLiteral("AutoBackup"), QStringLiteral(".F."));
    WriteValue(QStringLiteral("AmountDec"), QStringLiteral(" 2位"));
    WriteValue(QStringLiteral("BackupTimes"), QStringLiteral("很多"));
    app().ScreenSettings();
    QVERIFY(!app().AutoBackup);
    QCOMPARE(app().AmountDec, 2);
    QCOMPARE(app().BackupTimes, 0);
    QCOMPARE(app().UserId, -1);
}

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
