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

// The stock value at each month's end: every point against the goods' stock worked out here from the lines
// up to that day, valued at each goods' cost; today's point against the 库存金额 total of the current stock
// report; on the demonstration data and on two years of documents.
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

// Σ over the goods of (the sum of its lines up to the day) × its cost, each product rounded.
Currency valueAt(const QDate& day)
{
    const QHash<int, QVariant> cost = storedMap(QStringLiteral("SELECT GoodsId, GoodsCost FROM Goods"));
    QHash<int, Currency> stock;
    for (const StoredLine& l : storedLines())
        if (l.date <= day)
            stock[l.goodsId] += l.count;
    Currency sum;
    for (auto g = cost.cbegin(); g != cost.cend(); ++g)
        sum += stock.value(g.key()) * Currency::fromTicks(g.value().toLongLong());
    return sum;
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
