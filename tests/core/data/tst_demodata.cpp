/*
 * Builds a folder with the demonstration data once, under a clock fixed at 15 March 2024, and
 * questions its database with plain SQL. The invariant queries count offending rows and must find
 * 0, while the plausibility check asks for minimum numbers of rows. initTestCase notes whether a
 * write-ahead log was left behind before it opens the folder, and the later queries share that one
 * open database through count().
 */
#include "core/data/DemoData.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The demonstration data of a new installation hold together as the program's own postings would leave
// them, and show something in every report.
class tst_DemoData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileIsCompleteWithoutItsLog();
    void invariants_data();
    void invariants();
    void countersStandAboveTheirIds();
    void believable();
    void missingFileFails();

private:
    // Returns -1 when the query fails or yields no row, so a broken query cannot pass as zero
    // violations.
    int count(const QString& sql);

    std::unique_ptr<TestFolder> m_folder;
    // Starts at the failing value; only the measurement in initTestCase can clear it.
    bool m_logLeftBehind = true;
};

void tst_DemoData::initTestCase()
{
    // The date limits written out in invariants_data depend on this day, so the two have to change
    // together.
    const QDateTime now(QDate(2024, 3, 15), QTime(14, 0));
    Clock::setNow(now);
    ScriptedPresenter presenter;
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    QVERIFY(presenter.shown.isEmpty()); // postings without an operator show nothing
    QCOMPARE(Clock::now(), now);        // the clock the caller had fixed
    // Measured before open(), because a connection in WAL mode may create this file itself. An
    // empty log counts as none.
    const QFileInfo log(m_folder->databasePath() + QStringLiteral("-wal"));
    m_logLeftBehind = log.exists() && log.size() > 0;
    QVERIFY(m_folder->open());
}

void tst_DemoData::cleanupTestCase()
{
    m_folder.reset();
}

int tst_DemoData::count(const QString& sql)
{
    QSqlQuery q(app().ODBCConn->db());
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return -1;
    }
    // max() over an empty table is NULL, which toInt() turns into 0.
    return q.value(0).toInt();
}

void tst_DemoData::fileIsCompleteWithoutItsLog()
{
    QVERIFY(!m_logLeftBehind);
}

void tst_DemoData::invariants_data()
{
    QTest::addColumn<QString>("violations");
    // A goods without lines has a NULL sum; without coalesce the comparison would be NULL as well
    // and the row would escape the count.
    QTest::newRow("stock is the sum of the lines")
        << "SELECT count(*) FROM Goods g WHERE GoodsStorage <> "
           "(SELECT coalesce(sum(ListCount), 0) FROM List l WHERE l.GoodsId = g.GoodsId)";
    QTest::newRow("every goods' category exists")
        << "SELECT count(*) FROM Goods WHERE GoodsTypeId NOT IN (SELECT GoodsTypeId FROM GoodsType)";
    // A parent of 0 marks a category at the top of the tree, which has no parent row to find.
    QTest::newRow("every parent category exists")
        << "SELECT count(*) FROM GoodsType WHERE GoodsTypeParentId <> 0 AND "
           "GoodsTypeParentId NOT IN (SELECT GoodsTypeId FROM GoodsType)";
    QTest::newRow("every partner's category exists")
        << "SELECT count(*) FROM Cust WHERE CustTypeId NOT IN (SELECT CustTypeId FROM CustType)";
    // The CustType of a partner's category uses the codes of TransTypeId, -2 for stock-ins and -1
    // for stock-outs, so the two compare directly. NOT EXISTS also reports a partner that has no
    // row.
    QTest::newRow("stock-ins name suppliers, stock-outs recipients")
        << "SELECT count(*) FROM Trans t WHERE TransTypeId IN (-1, -2) AND NOT EXISTS (SELECT 1 FROM Cust c "
           "JOIN CustType k ON k.CustTypeId = c.CustTypeId WHERE c.CustId = t.CustId AND k.CustType = "
           "t.TransTypeId)";
    QTest::newRow("other documents name no partner")
        << "SELECT count(*) FROM Trans WHERE TransTypeId NOT IN (-1, -2) AND CustId <> -1";
    // The four negative kinds are built in and need no row in TransType; other kinds must have
    // one.
    QTest::newRow("every document's kind exists")
        << "SELECT count(*) FROM Trans WHERE TransTypeId NOT IN (-1, -2, -3, -4) AND "
           "TransTypeId NOT IN (SELECT TransTypeId FROM TransType)";
    QTest::newRow("every document has lines")
        << "SELECT count(*) FROM Trans t WHERE NOT EXISTS (SELECT 1 FROM List l WHERE l.TransId = t.TransId)";
    QTest::newRow("every line's document and goods exist")
        << "SELECT count(*) FROM List WHERE TransId NOT IN (SELECT TransId FROM Trans) OR "
           "GoodsId NOT IN (SELECT GoodsId FROM Goods)";
    // The upper bound is excluded: 16 February to 14 March 2024 makes 14 + 14 = 28 days. ISO dates
    // compare correctly as text.
    QTest::newRow("dated in the four weeks before today")
        << "SELECT count(*) FROM Trans WHERE TransDate < '2024-02-16' OR TransDate >= '2024-03-15'";
    // Two letters, eight digits of date and three of sequence make 13 characters: RK20240315001
    // yields 20240315 from position 3, which must equal 2024-03-15 without its hyphens.
    QTest::newRow("numbered on their own day")
        << "SELECT count(*) FROM Trans WHERE length(TransCode) <> 13 OR "
           "substr(TransCode, 3, 8) <> replace(TransDate, '-', '')";
}

void tst_DemoData::invariants()
{
    QFETCH(QString, violations);
    QCOMPARE(count(violations), 0);
}

void tst_DemoData::countersStandAboveTheirIds()
{
    // The first member is the SettingId exactly as stored, hence the lower-case "trans" and
    // "list".
    const std::pair<const char*, const char*> counters[] = {
        {"Goods", "SELECT max(GoodsId) FROM Goods"},
        {"GoodsType", "SELECT max(GoodsTypeId) FROM GoodsType"},
        {"TransType", "SELECT max(TransTypeId) FROM TransType"},
        {"Cust", "SELECT max(CustId) FROM Cust"},
        {"CustType", "SELECT max(CustTypeId) FROM CustType"},
        {"trans", "SELECT max(TransId) FROM Trans"},
        {"list", "SELECT max(ListId) FROM List"},
    };
    for (const auto& [key, highest] : counters) {
        const int drawn =
            count(QStringLiteral("SELECT CAST(SettingValue AS INTEGER) FROM Setting WHERE SettingId = '%1'")
                      .arg(QLatin1String(key)));
        // A counter below the highest id would hand out an id already in use. A missing counter
        // row gives -1 and fails on the second condition.
        QVERIFY2(drawn >= count(QString::fromLatin1(highest)) && drawn > 0, key);
    }
    // Each day's document counter stands at or above every number it gave out.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM Trans t WHERE CAST(substr(TransCode, 11) AS INTEGER) > "
                             "coalesce((SELECT CAST(SettingValue AS INTEGER) FROM Setting "
                             "WHERE SettingId = substr(t.TransCode, 1, 10)), 0)")),
        0);
}

void tst_DemoData::believable()
{
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Goods")) >= 20);
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM GoodsType WHERE GoodsTypeParentId <> 0")) > 0);
    // At least three partners are wanted on either side, told apart by the CustType of their
    // category.
    for (int side : {AppState::_CustOut, AppState::_CustIn})
        QVERIFY(
            count(QStringLiteral("SELECT count(*) FROM Cust c JOIN CustType k ON k.CustTypeId = c.CustTypeId "
                                 "WHERE k.CustType = %1")
                      .arg(side)) >= 3);
    // Every kind of document, several of the entry screens' kinds.
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Trans WHERE TransTypeId = -2")) >= 3);
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Trans WHERE TransTypeId = -1")) >= 5);
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Trans WHERE TransTypeId > 0")) >= 1);
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Trans WHERE TransTypeId = -3")) >= 1);
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Trans WHERE TransTypeId = -4")) >= 1);
    // The limit warnings have something to show on both sides.
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsStorage < GoodsDownStorage")) >= 1);
    QVERIFY(count(QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsStorage > GoodsUpStorage")) >= 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsStorage < 0")), 0);
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM Goods WHERE GoodsPinYin = '' OR GoodsKey = '' OR GoodsCode = ''")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Cust WHERE CustPinYin = ''")), 0);
}

// SQLite creates a missing database when it opens one, so the last check makes sure the refused
// call left no new file.
void tst_DemoData::missingFileFails()
{
    QString error;
    QVERIFY(!DemoData::fill(m_folder->file(QStringLiteral("none.sdb")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("none.sdb"))));
}

// The class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_DemoData)
#include "tst_demodata.moc"
