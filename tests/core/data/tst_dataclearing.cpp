/*
 * Clears groups of tables, or the goods without stock, from a small fixture database and checks
 * that exactly the expected rows are gone. init() fixes the clock, opens an empty folder and fills
 * it through the connection of app(), and rows() and stockOffLines() then measure it before and
 * after a clearing. The refusals, by another instance or on a server, and the failures forced step
 * by step must leave all row counts as they were. The backup made first is opened with Python to
 * see that it holds the earlier data.
 */
#include "core/data/AppState.h"
#include "core/data/DataClearing.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/Clock.h"
#include "core/proc/FileStep.h"
#include "support/PythonZip.h"
#include "support/StockFixture.h"
#include "support/TestFolder.h"
#include "support/TestServer.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Clearing deletes what its groups say in one transaction after a backup, or nothing at all.
class tst_DataClearing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groups_data();
    void groups();
    void zeroStock_data();
    void zeroStock();
    void failingStep();
    void otherInstanceRefuses();
    void refusedOnAServer();

private:
    ODBCConn& conn() { return *app().ODBCConn; }
    // First column of the first row as a whole number. A query that fails or finds no row gives
    // -1, which no count can be, so a broken statement is not taken for 0.
    int number(const QString& sql);
    // Rows per table, in the order Goods GoodsType Cust CustType Trans List SysUser TransType Setting.
    QList<int> rows();
    // Goods whose stock is not the sum of their lines.
    int stockOffLines()
    {
        // COALESCE gives goods without a line the sum 0. They count as right with a stock of 0 and
        // as wrong with a stock of 5, where a bare SUM would give NULL and hide them.
        return number(QStringLiteral("SELECT count(*) FROM Goods g WHERE GoodsStorage <> (SELECT "
                                     "COALESCE(SUM(ListCount), 0) FROM List l WHERE l.GoodsId = g.GoodsId)"));
    }
    // Not created here: otherInstanceRefuses() relies on its being absent until a backup is made.
    QString backupFolder() const { return m_folder->file(QStringLiteral("sysbak")); }

    std::unique_ptr<TestFolder> m_folder;
};

void tst_DataClearing::init()
{
    FileStep::failFrom(0);
    // The backup's name contains this time, which groups() compares to the second.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(17, 45, 9)));
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Empty);
    QVERIFY(m_folder->open());
    QVERIFY(StockFixture::build());
    // The fixture is extended with partners, so that the partner tables have rows to lose. Their
    // types go in first, as the rows of Cust refer to them.
    QVERIFY(conn().execute(QStringLiteral("INSERT INTO CustType (CustTypeId, CustTypeName, CustType) VALUES "
                                          "(1, '供货单位', -2), (2, '部门', -1)")) > 0);
    QVERIFY(conn().execute(
                QStringLiteral("INSERT INTO Cust (CustId, CustName, CustTypeId) VALUES (1, '文具店', 1), "
                               "(2, '办公室', 2)")) > 0);
}

void tst_DataClearing::cleanup()
{
    FileStep::failFrom(0);
    Clock::setNow({});
    m_folder.reset();
}

int tst_DataClearing::number(const QString& sql)
{
    QSqlQuery q(conn().db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// The tests address the result by position: 0 and 1 are goods, 2 and 3 partners, 4 and 5
// documents, 6 to 8 what is kept. A new table has to keep these places.
QList<int> tst_DataClearing::rows()
{
    QList<int> counts;
    for (const char* table :
         {"Goods", "GoodsType", "Cust", "CustType", "Trans", "List", "SysUser", "TransType", "Setting"})
        counts << number(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    return counts;
}

void tst_DataClearing::groups_data()
{
    using G = DataClearing::Group;
    QTest::addColumn<int>("groups");
    QTest::addColumn<QList<bool>>("cleared"); // documents, goods, partners
    // A single enumerator is cast because the value in a row must have exactly the type of its
    // column.
    QTest::newRow("documents") << int(G::Documents) << QList<bool>{true, false, false};
    QTest::newRow("documents and goods") << (G::Documents | G::Goods) << QList<bool>{true, true, false};
    QTest::newRow("all three") << (G::Documents | G::Goods | G::Partners) << QList<bool>{true, true, true};
    // A group takes the ones it needs, as the window's boxes do.
    QTest::newRow("goods alone") << int(G::Goods) << QList<bool>{true, true, false};
    // Partners bring both other groups with them: one flag goes in and six tables are emptied.
    QTest::newRow("partners alone") << int(G::Partners) << QList<bool>{true, true, true};
}

void tst_DataClearing::groups()
{
    SQLITE_ONLY("a clearing first backs the Data.sdb file up");
    QFETCH(int, groups);
    QFETCH(QList<bool>, cleared);
    const QList<int> before = rows();
    // total() gives 0 where sum() would give NULL for an empty table.
    const int costs = number(QStringLiteral("SELECT total(GoodsCost) FROM Goods"));
    const auto outcome = DataClearing::clearGroups(app(), backupFolder(), groups);
    QCOMPARE(outcome.kind, DataClearing::Outcome::Cleared);
    const QList<int> after = rows();
    // A failed comparison leaves only this lambda, so the other tables are still checked and
    // reported in the same run.
    const auto expect = [&](int index, bool gone) { QCOMPARE(after.at(index), gone ? 0 : before.at(index)); };
    expect(0, cleared[1]);
    expect(1, cleared[1]);
    expect(2, cleared[2]);
    expect(3, cleared[2]);
    expect(4, cleared[0]);
    expect(5, cleared[0]);
    // Operators, change types and settings (with the counters) always stay.
    QCOMPARE(after.mid(6), before.mid(6));
    // Goods that stay have lost all their lines, so their stock must be 0 to match, while their
    // costs are kept.
    if (!cleared[1]) {
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsStorage <> 0")), 0);
        QCOMPARE(number(QStringLiteral("SELECT total(GoodsCost) FROM Goods")), costs);
    }
    QCOMPARE(stockOffLines(), 0);
    // The backup before it holds the data as it was.
    QCOMPARE(QFileInfo(outcome.backup).fileName(), QStringLiteral("清理前20240315174509.zip"));
    QTemporaryDir unpacked;
    const QString inspected = PythonZip::inspect(outcome.backup, unpacked.path());
    // The archive must have the count of lines from before the clearing. The blanks keep 2 from
    // being found in 20.
    QVERIFY2(inspected.contains(QStringLiteral(" List=%1 ").arg(before.at(5))), qPrintable(inspected));
}

void tst_DataClearing::zeroStock_data()
{
    // Holds SQL statements run before the clearing, separated by a semicolon and a blank. Empty
    // means that the fixture is used as it is.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<int>>("goodsLeft");
    QTest::addColumn<QList<int>>("documentsLeft");
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // 回形针 (7) has stock 0 and no line; 铅笔 (8) a negative stock.
    QTest::newRow("zero stock without lines") << "" << QList<int>{1, 2, 3, 4, 5, 6, 8} << all;
    // Nothing is left to delete, and that still counts as a successful clearing, not as a failure.
    QTest::newRow("no zero stock") << "DELETE FROM Goods WHERE GoodsId = 7" << QList<int>{1, 2, 3, 4, 5, 6, 8}
                                   << all;
    // 便签纸 (6) goes to 0 through a stock-out of its own; its lines in documents 1 and 4 go, those documents
    // keep their other goods' lines and their headers, document 10 had only its line and goes.
    QTest::newRow("zero stock with lines") << "INSERT INTO Trans (TransId, TransTypeId, CustId, UserId, "
                                              "TransCode, TransDate) VALUES (10, -1, 2, 0, "
                                              "'CK20240325001', '2024-03-25'); INSERT INTO List (ListId, "
                                              "TransId, GoodsId, ListCount) VALUES (21, 10, 6, "
                                              "-75000); UPDATE Goods SET GoodsStorage = 0 WHERE GoodsId = 6"
                                           << QList<int>{1, 2, 3, 4, 5, 8} << all;
}

void tst_DataClearing::zeroStock()
{
    SQLITE_ONLY("a clearing first backs the Data.sdb file up");
    QFETCH(QString, setup);
    QFETCH(QList<int>, goodsLeft);
    QFETCH(QList<int>, documentsLeft);
    // The separator is cut out wherever it stands, so no statement may contain it in a text value.
    // Skipping empty parts makes an empty setup run nothing.
    for (const QString& sql : setup.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        QVERIFY(conn().execute(sql) > 0);
    // Both counts are taken before the clearing, as they say which lines must survive it. The join
    // leaves out lines whose goods no longer exist.
    const int linesOfOthers = number(QStringLiteral("SELECT count(*) FROM List l JOIN Goods g ON g.GoodsId = "
                                                    "l.GoodsId WHERE g.GoodsStorage <> 0"));
    // Lines pointing to goods that are not there are no zero stock goods' lines, and the clearing
    // is expected to leave them alone.
    const int orphanLines =
        number(QStringLiteral("SELECT count(*) FROM List WHERE GoodsId NOT IN (SELECT GoodsId FROM Goods)"));
    QCOMPARE(DataClearing::clearZeroStock(app(), backupFolder()).kind, DataClearing::Outcome::Cleared);

    // A failed query gives an empty list, which equals none of the expected ones.
    const auto ids = [this](const QString& sql) {
        QList<int> found;
        QSqlQuery q(conn().db());
        if (q.exec(sql))
            while (q.next())
                found << q.value(0).toInt();
        return found;
    };
    QCOMPARE(ids(QStringLiteral("SELECT GoodsId FROM Goods ORDER BY GoodsId")), goodsLeft);
    QCOMPARE(ids(QStringLiteral("SELECT TransId FROM Trans ORDER BY TransId")), documentsLeft);
    QCOMPARE(number(QStringLiteral("SELECT count(*) FROM List")), linesOfOthers + orphanLines);
    // No line lost its document, and every stock is still the sum of its lines.
    QCOMPARE(
        number(QStringLiteral("SELECT count(*) FROM List WHERE TransId NOT IN (SELECT TransId FROM Trans)")),
        0);
    QCOMPARE(stockOffLines(), 0);
}

// Each step failing in turn, the backup's among them: either all is cleared or nothing, with the reason,
// and a failed backup leaves no archive.
void tst_DataClearing::failingStep()
{
    SQLITE_ONLY("a clearing first backs the Data.sdb file up");
    const QList<int> before = rows();
    // The forced failure moves one step further each round until n is past the last step. If
    // backup and clearing had twelve steps together, rounds 1 to 12 would fail and round 13 would
    // clear.
    for (int n = 1;; ++n) {
        QVERIFY(n < 60);
        FileStep::failFrom(n);
        const auto outcome = DataClearing::clearGroups(app(), backupFolder(), DataClearing::Partners);
        FileStep::failFrom(0);
        if (outcome.kind == DataClearing::Outcome::Cleared)
            break;
        // The kind depends on whether the failing step belongs to the backup or to the work after
        // it.
        QVERIFY(outcome.kind == DataClearing::Outcome::BackupFailed ||
                outcome.kind == DataClearing::Outcome::Failed);
        QVERIFY2(!outcome.reason.isEmpty(), qPrintable(QString::number(n)));
        QCOMPARE(rows(), before);
        // Only a failed backup must leave the folder empty. When the clearing itself fails, a
        // complete archive may already be there.
        if (outcome.kind == DataClearing::Outcome::BackupFailed)
            QVERIFY(QDir(backupFolder()).entryList(QDir::Files).isEmpty());
        QVERIFY(conn().connected());
        // The clock stands still, so each round asks for the same archive name. Removing the
        // folder keeps one round's archive out of the next round's way and out of its check for an
        // empty folder.
        QDir(backupFolder()).removeRecursively();
    }
    // The parentheses are needed because the macro would take the commas inside the braces for its
    // own arguments.
    QCOMPARE(rows().mid(0, 6), (QList<int>{0, 0, 0, 0, 0, 0}));
}

void tst_DataClearing::otherInstanceRefuses()
{
    SQLITE_ONLY("a clearing first backs the Data.sdb file up");
    const QList<int> before = rows();
    // A second connection in the same process counts as another instance.
    ODBCConn other(ODBCConn::connectionStringFor(m_folder->path()));
    QVERIFY(other.connected());
    const auto outcome = DataClearing::clearZeroStock(app(), backupFolder());
    QCOMPARE(outcome.kind, DataClearing::Outcome::OtherInstances);
    QVERIFY(outcome.reason.contains(QStringLiteral("另一台电脑")));
    QCOMPARE(rows(), before);
    // The refusal has to come before the backup, so not even the folder for it is made.
    QVERIFY(!QDir(backupFolder()).exists());
}

QTEST_MAIN(tst_DataClearing)
void tst_DataClearing::refusedOnAServer()
{
    if (!TestServer::active())
        QSKIP("a server connection only");
    using G = DataClearing::Group;
    const QList<int> before = rows();
    // Both clearings have run by the time the loop starts, so the row counts after it speak for
    // the two together.
    for (const auto& outcome :
         {DataClearing::clearGroups(app(), backupFolder(), G::Documents | G::Goods | G::Partners),
          DataClearing::clearZeroStock(app(), backupFolder())}) {
        QCOMPARE(outcome.kind, DataClearing::Outcome::OnServer);
        QVERIFY2(outcome.reason.contains(QStringLiteral("不在服务器上清理")) && outcome.reason.contains(QStringLiteral("pg_dump")),
                 qPrintable(outcome.reason));
    }
    QCOMPARE(rows(), before);
    // The backup folder may exist or not, but there must be no archive in it.
    QVERIFY(!QFileInfo::exists(backupFolder()) || QDir(backupFolder()).isEmpty());
}

#include "tst_dataclearing.moc"
