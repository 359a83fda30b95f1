#include "ChartFixture.h"
#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/Clock.h"
#include "core/reports/ReportMonths.h"
#include "core/reports/StockValueTrendQuery.h"
#include "core/reports/StorageCountQuery.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace ChartFixture;
using Q = StockValueTrendQuery;

// The stock value at each month's end: every point against the stock value of now less the lines dated after
// that day at their goods' cost, worked out here from the tables; today's point against the 库存金额 total of
// the current stock report; on the demonstration data and on two years of documents.
class tst_StockValueTrendQuery : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void pointsAgainstTheLines_data();
    void pointsAgainstTheLines();
    void futureDocumentsLeaveTodayOnTheStoredStock();

private:
    std::unique_ptr<TestFolder> m_folder;
};

namespace {

// The stock value of now less what every line dated after the day is worth at its goods' cost, summed
// exactly and rounded once.
Currency valueAt(const QDate& day)
{
    const QHash<int, QVariant> cost = storedMap(QStringLiteral("SELECT GoodsId, GoodsCost FROM Goods"));
    const QHash<int, QVariant> stock = storedMap(QStringLiteral("SELECT GoodsId, GoodsStorage FROM Goods"));
    Currency now;
    for (auto g = cost.cbegin(); g != cost.cend(); ++g)
        now += Currency::fromTicks(stock.value(g.key()).toLongLong()) * Currency::fromTicks(g.value().toLongLong());
    __int128 later = 0;
    for (const StoredLine& l : storedLines())
        if (l.date > day && cost.contains(l.goodsId))
            later += __int128(l.count.ticks()) * cost.value(l.goodsId).toLongLong();
    const __int128 ticks = later / 10000 + (later % 10000 * 2 >= 10000 ? 1 : later % 10000 * 2 <= -10000 ? -1 : 0);
    return now - Currency::fromTicks(qint64(ticks));
}

Currency reportTotal()
{
    auto report = StorageCountQuery(*app().ODBCConn).run();
    return report ? Currency::fromTicks(*report->detail->total(StorageCountQuery::GoodsValue)) : Currency();
}

} // namespace

void tst_StockValueTrendQuery::cleanup()
{
    m_folder.reset();
    Clock::setNow({});
}

void tst_StockValueTrendQuery::pointsAgainstTheLines_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("演示数据") << true;
    QTest::newRow("两年") << false;
}

void tst_StockValueTrendQuery::pointsAgainstTheLines()
{
    QFETCH(bool, demo);
    QVERIFY(openOffice(m_folder, demo));
    const QDate today = Clock::today();
    const ReportPeriod::Range year{QDate(today.year() - 1, today.month(), 1).addMonths(1), today};
    const auto points = Q(*app().ODBCConn).run(year, today);
    QVERIFY2(points, qPrintable(app().ODBCConn->lastError()));
    QVERIFY(points->count() > 0);
    for (int row = 0; row < points->count(); ++row) {
        const int id = points->rowIdAt(row);
        const QDate day = points->dateAt(id, Q::Day);
        QCOMPARE(day, row + 1 < points->count() ? ReportMonths::lastDay(day) : today);
        QCOMPARE(points->currencyAt(id, Q::Value), valueAt(day));
    }
    QCOMPARE(points->currencyAt(points->rowIdAt(points->count() - 1), Q::Value), reportTotal());

    if (demo)
        return; // its documents span a few weeks
    // A range that ends inside a past month ends its last point on its last day.
    const QDate end = today.addMonths(-3).addDays(-today.day() + 10);
    const auto past = Q(*app().ODBCConn).run({end.addMonths(-2), end}, today);
    QVERIFY(past);
    QCOMPARE(past->count(), 3);
    QCOMPARE(past->dateAt(past->rowIdAt(2), Q::Day), end);
    QCOMPARE(past->currencyAt(past->rowIdAt(2), Q::Value), valueAt(end));
}

void tst_StockValueTrendQuery::futureDocumentsLeaveTodayOnTheStoredStock()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    QVERIFY(writeTwoYears());
    // A stock-in dated next week is part of the stored stock now, and of no point before today.
    QVERIFY(insert(QStringLiteral("Trans"), {"TransId", "TransTypeId", "CustId", "UserId", "TransDate", "TransCode"},
                   {9999, -2, 11, 0, Today.addDays(7).toString(Qt::ISODate), QStringLiteral("RK")}));
    QVERIFY(insert(QStringLiteral("List"), {"ListId", "TransId", "GoodsId", "ListCount", "ListPrice", "ListTotal"},
                   {99999, 9999, 2, 70000, 10000, 70000}));
    QVERIFY(app().ODBCConn->execute(QStringLiteral("UPDATE Goods SET GoodsStorage = GoodsStorage + 70000 WHERE GoodsId = 2")) > 0);
    const auto points = Q(*app().ODBCConn).run({Today.addMonths(-1), Today}, Today);
    QVERIFY(points);
    QCOMPARE(points->count(), 2);
    QCOMPARE(points->currencyAt(points->rowIdAt(1), Q::Value), reportTotal());
    const QDate monthEnd = points->dateAt(points->rowIdAt(0), Q::Day);
    QCOMPARE(points->currencyAt(points->rowIdAt(0), Q::Value), valueAt(monthEnd));
}

QTEST_GUILESS_MAIN(tst_StockValueTrendQuery)
#include "tst_stockvaluetrendquery.moc"
