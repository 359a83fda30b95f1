/*
 * Checks the monthly consumption query by bringing both sides into one shape, a map from month to
 * series to figure. expected() builds it from the stored lines and found() from the query's result
 * table, so a single comparison covers all cells. Further tests pin down which months appear, the
 * order of the series, and the difference between an empty range and a failed query.
 */
#include "ChartFixture.h"
#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/Clock.h"
#include "core/reports/ConsumptionTrendQuery.h"
#include "core/reports/ReportMonths.h"
#include "support/TestFolder.h"

#include <QMap>
#include <QTest>

using namespace ChartFixture;
using Q = ConsumptionTrendQuery;

// What the recipients drew per month, stacked by recipient category or for one recipient, in amount and in
// quantity, against the sums of the stored stock-out lines worked out here; on the demonstration data and on
// two years of documents.
class tst_ConsumptionTrendQuery : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void monthsAgainstTheLines_data();
    void monthsAgainstTheLines();
    void monthsWithoutDrawingsAreZero();
    void failedQueryGivesNone();

private:
    std::unique_ptr<TestFolder> m_folder;
};

namespace {

using Months = QMap<QString, QMap<QString, Currency>>; // month name -> series -> figure

// Recipient 0 means all recipients, with one series per category; any other value selects that
// recipient, and the series bears their name.
Months expected(const ReportPeriod::Range& range, Q::Measure measure, int recipient)
{
    const QHash<int, QVariant> goods = storedMap(QStringLiteral("SELECT GoodsId, GoodsId FROM Goods"));
    const QHash<int, QVariant> custType = storedMap(QStringLiteral("SELECT CustId, CustTypeId FROM Cust"));
    const QHash<int, QVariant> custName = storedMap(QStringLiteral("SELECT CustId, CustName FROM Cust"));
    const QHash<int, QVariant> typeName = storedMap(QStringLiteral("SELECT CustTypeId, CustTypeName FROM CustType"));
    Months sums;
    for (const StoredLine& l : storedLines()) {
        // Both ends of the range count. Lines whose goods or recipient has no stored row are
        // skipped.
        if (l.kind != AppState::_TransOut || l.date < range.first || l.date > range.last || !goods.contains(l.goodsId) ||
            !custType.contains(l.custId))
            continue;
        QString series;
        if (recipient) {
            if (l.custId != recipient)
                continue;
            series = custName.value(l.custId).toString();
        } else {
            const int type = custType.value(l.custId).toInt();
            // Only the grouping by category needs a category row. Recipient 7, whose category 99
            // is gone, is left out here but is counted when asked for by id.
            if (!typeName.contains(type))
                continue;
            series = typeName.value(type).toString();
        }
        const QString month = ReportMonths::name(QDate(l.date.year(), l.date.month(), 1));
        // Stock-outs are stored negative, so subtracting gives positive consumption.
        sums[month][series] -= measure == Q::Measure::Amount ? l.total : l.count;
    }
    return sums;
}

// The table has one row per month and one column per series, starting at FirstSeries in the order
// of result.series, with a total field besides.
Months found(const Q::Result& result)
{
    Months cells;
    const ResultSet& table = *result.table;
    for (int row = 0; row < table.count(); ++row) {
        const int id = table.rowIdAt(row);
        Currency sum;
        for (int s = 0; s < result.series.size(); ++s) {
            const Currency cell = table.currencyAt(id, Q::FirstSeries + s);
            sum += cell;
            // Zero cells are dropped because expected() makes an entry only where a line exists.
            if (!cell.isZero())
                cells[table.textAt(id, Q::MonthName).toString()][result.series.at(s)] = cell;
        }
        // A total that differs from the sum of its cells adds an entry under a name no month has,
        // so the comparison with expected() fails and shows the month concerned.
        if (sum != table.currencyAt(id, result.totalField()))
            cells[QStringLiteral("wrong total")][table.textAt(id, Q::MonthName).toString()] = sum;
    }
    return cells;
}

} // namespace

void tst_ConsumptionTrendQuery::cleanup()
{
    m_folder.reset();
    Clock::setNow({});
}

void tst_ConsumptionTrendQuery::monthsAgainstTheLines_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("measure");
    QTest::addColumn<int>("recipient");
    QTest::newRow("演示数据 金额") << true << int(Q::Measure::Amount) << 0;
    QTest::newRow("演示数据 数量") << true << int(Q::Measure::Quantity) << 0;
    QTest::newRow("两年 金额 按类别") << false << int(Q::Measure::Amount) << 0;
    QTest::newRow("两年 数量 按类别") << false << int(Q::Measure::Quantity) << 0;
    QTest::newRow("两年 金额 一个领用人") << false << int(Q::Measure::Amount) << 3;
    // Recipient 7 has a category without a row; asked for alone, their drawings must still appear.
    QTest::newRow("两年 类别已删除的领用人") << false << int(Q::Measure::Quantity) << 7;
}

void tst_ConsumptionTrendQuery::monthsAgainstTheLines()
{
    QFETCH(bool, demo);
    QFETCH(int, measure);
    QFETCH(int, recipient);
    QVERIFY(openOffice(m_folder, demo));
    const QDate today = Clock::today();
    // The last twelve months, and a range that begins and ends inside a month.
    for (const ReportPeriod::Range range : {ReportPeriod::Range{QDate(today.year() - 1, today.month(), 1).addMonths(1), today},
                                            ReportPeriod::Range{today.addDays(-400), today.addDays(-20)}}) {
        const auto result = Q(*app().ODBCConn).run(range, Q::Measure(measure), recipient, today);
        QVERIFY2(result, qPrintable(app().ODBCConn->lastError()));
        // Months before the first document are left out, unless the range's last twelve months reach them.
        const QDate yearBack = QDate(range.last.year(), range.last.month(), 1).addMonths(-11);
        QCOMPARE(result->table->count(),
                 ReportMonths::of({std::max(range.first, std::min(firstDocumentDay(), yearBack)), range.last}).size());
        const Months want = expected(range, Q::Measure(measure), recipient);
        // Keeps the comparison from passing on two empty maps.
        QVERIFY(!want.isEmpty());
        QCOMPARE(found(*result), want);
    }
}

void tst_ConsumptionTrendQuery::monthsWithoutDrawingsAreZero()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    QVERIFY(writeTwoYears());
    // Before the first document there are no months; after the last one up to today they are zeros.
    const auto result = Q(*app().ODBCConn).run({QDate(2000, 1, 1), QDate(2026, 12, 31)}, Q::Measure::Amount, 0, Today);
    QVERIFY(result);
    const ResultSet& table = *result->table;
    QCOMPARE(table.textAt(table.rowIdAt(0), Q::MonthName).toString(), QStringLiteral("2024年6月"));
    QCOMPARE(table.textAt(table.rowIdAt(table.count() - 1), Q::MonthName).toString(), QStringLiteral("2026年6月"));
    // The expected order is not that of the category ids, which would put 行政部门 first and 后勤部门
    // last.
    QCOMPARE(result->series, (QStringList{QStringLiteral("后勤部门"), QStringLiteral("行政部门"), QStringLiteral("业务部门")}));

    // A range that ends before it begins is no error: the result exists and has no rows.
    const auto none = Q(*app().ODBCConn).run({Today, Today.addDays(-1)}, Q::Measure::Amount, 0, Today);
    QVERIFY(none);
    QCOMPARE(none->table->count(), 0);
}

void tst_ConsumptionTrendQuery::failedQueryGivesNone()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    QVERIFY(writeTwoYears());
    // Renamed only after the office is written, since writing needs the table. The query then
    // can't find CustType and must return no result and leave an error text, unlike the empty
    // range above.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE CustType RENAME TO Kinds")) > 0);
    QVERIFY(!Q(*app().ODBCConn).run({Today.addYears(-1), Today}, Q::Measure::Amount, 0, Today));
    QVERIFY(!app().ODBCConn->lastError().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ConsumptionTrendQuery)
#include "tst_consumptiontrendquery.moc"
