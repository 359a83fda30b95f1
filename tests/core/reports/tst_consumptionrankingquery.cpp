/*
 * Checks the ranking query against a ranking worked out in C++ from the raw stock-out lines. Each
 * data row opens an office, takes today from the clock, sums and sorts the lines of the range, and
 * then compares the query's rows with that list one by one. The folder and the clock are shared
 * state, which cleanup() resets between data rows.
 */
#include "ChartFixture.h"
#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/Clock.h"
#include "core/reports/ConsumptionRankingQuery.h"
#include "support/TestFolder.h"

#include <QTest>

#include <algorithm>

using namespace ChartFixture;
using Q = ConsumptionRankingQuery;

// The 20 goods drawn for the largest amounts, against the stock-out lines summed here per goods: order, ties
// by goods id, goods that are gone and goods whose drawings net to nothing left out.
class tst_ConsumptionRankingQuery : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void rankingAgainstTheLines_data();
    void rankingAgainstTheLines();

private:
    std::unique_ptr<TestFolder> m_folder;
};

// Qt Test runs this after each data row, also after a failed check, so a day fixed by openOffice()
// doesn't carry over to the next row.
void tst_ConsumptionRankingQuery::cleanup()
{
    m_folder.reset();
    Clock::setNow({});
}

void tst_ConsumptionRankingQuery::rankingAgainstTheLines_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("days"); // the range: so many days up to today
    QTest::newRow("演示数据") << true << 365;
    // 800 days reach back past the 24 months of documents, so no line falls outside the range.
    QTest::newRow("两年 全部") << false << 800;
    QTest::newRow("两年 一个月") << false << 30;
}

void tst_ConsumptionRankingQuery::rankingAgainstTheLines()
{
    QFETCH(bool, demo);
    QFETCH(int, days);
    QVERIFY(openOffice(m_folder, demo));
    // Read after openOffice(), which fixes the clock for the two years' office.
    const QDate today = Clock::today();
    const ReportPeriod::Range range{today.addDays(-days), today};

    const QHash<int, QVariant> goods = storedMap(QStringLiteral("SELECT GoodsId, GoodsName FROM Goods"));
    QHash<int, std::pair<Currency, Currency>> sums; // goods -> quantity, amount
    for (const StoredLine& l : storedLines())
        if (l.kind == AppState::_TransOut && l.date >= range.first && l.date <= range.last && goods.contains(l.goodsId)) {
            // Drawn lines are stored negative, so subtracting makes the sums positive, and goods
            // given back lower them.
            sums[l.goodsId].first -= l.count;
            sums[l.goodsId].second -= l.total;
        }
    QList<int> ranked;
    for (auto s = sums.cbegin(); s != sums.cend(); ++s)
        if (s.value().second > Currency())
            ranked << s.key();
    std::sort(ranked.begin(), ranked.end(), [&sums](int a, int b) {
        return sums[a].second != sums[b].second ? sums[a].second > sums[b].second : a < b;
    });
    // Cut only after sorting; with fewer goods than places the list simply stays shorter.
    ranked = ranked.mid(0, Q::Places);
    QVERIFY(!ranked.isEmpty());

    const auto result = Q(*app().ODBCConn).run(range);
    QVERIFY2(result, qPrintable(app().ODBCConn->lastError()));
    // Must hold before the loop, which indexes the expected list by the result's rows.
    QCOMPARE(result->count(), ranked.size());
    for (int row = 0; row < result->count(); ++row) {
        const int id = result->rowIdAt(row);
        const int goodsId = int(result->numberAt(id, Q::GoodsId));
        QCOMPARE(goodsId, ranked.at(row));
        QCOMPARE(result->numberAt(id, Q::Rank), row + 1);
        QCOMPARE(result->textAt(id, Q::GoodsName).toString(), goods.value(goodsId).toString());
        QCOMPARE(result->currencyAt(id, Q::Quantity), sums[goodsId].first);
        QCOMPARE(result->currencyAt(id, Q::Amount), sums[goodsId].second);
    }
}

QTEST_GUILESS_MAIN(tst_ConsumptionRankingQuery)
#include "tst_consumptionrankingquery.moc"
