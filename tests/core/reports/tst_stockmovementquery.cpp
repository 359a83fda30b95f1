#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/reports/KeyedMerge.h"
#include "core/reports/StockMovementQuery.h"
#include "support/StockFixture.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace StockFixture;
using Q = StockMovementQuery;
using Range = ReportPeriod::Range;

// The movement summary against documents whose every figure is known, and against the three grouped queries
// over the lines and their documents that it replaces, for periods on and across the documents' days.
class tst_StockMovementQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void figuresOfAMonth();
    void agreesWithGroupedQueries_data();
    void agreesWithGroupedQueries();
    void agreesOnDemonstrationData();
    void emptyDatabase();
    void failedQueryGivesNone();

private:
    std::unique_ptr<TestFolder> m_folder;
};

namespace {

const int MovementFields[] = {Q::Opening, Q::In, Q::Out, Q::Net, Q::Closing};

QString figure(const ResultSet& rows, int rowId, int field)
{
    return rows.currencyAt(rowId, field).toString(4);
}

// Each goods' opening, in and out as the three grouped queries give them, merged by goods id into the goods
// of existing categories.
std::unique_ptr<ResultSet> groupedForm(const Range& period)
{
    const QVariantMap days = {{QStringLiteral("first"), period.first}, {QStringLiteral("last"), period.last}};
    auto target = std::make_unique<ResultSet>(Q::fields());
    if (!target->fill(
            *app().ODBCConn,
            QStringLiteral("SELECT g.GoodsKey, g.GoodsName, g.GoodsUnits, 0, 0, 0, 0, 0, g.GoodsStorage, "
                           "g.GoodsCost, t.GoodsTypeName, g.GoodsCode, g.GoodsPinYin, g.GoodsMemo, "
                           "g.GoodsTypeId, g.GoodsId FROM Goods g "
                           "JOIN GoodsType t ON t.GoodsTypeId = g.GoodsTypeId")))
        return nullptr;
    KeyedMerge merge(*target, Q::GoodsId);
    const QString grouped =
        QStringLiteral("SELECT l.GoodsId, SUM(l.ListCount) FROM List l "
                       "JOIN Trans t ON t.TransId = l.TransId WHERE %1 GROUP BY l.GoodsId");
    const QList<std::pair<QString, int>> parts = {
        {QStringLiteral("t.TransDate < :first"), Q::Opening},
        {QStringLiteral("t.TransDate >= :first AND t.TransDate <= :last AND l.ListCount > 0"), Q::In},
        {QStringLiteral("t.TransDate >= :first AND t.TransDate <= :last AND l.ListCount < 0"), Q::Out}};
    for (const auto& [condition, field] : parts) {
        ResultSet sums(
            {{QStringLiteral("GoodsId"), FieldType::Integer}, {QStringLiteral("sum"), FieldType::Currency}});
        if (!sums.fill(*app().ODBCConn, grouped.arg(condition), days))
            return nullptr;
        if (field == Q::Out)
            for (int row = 0; row < sums.rowCount(); ++row)
                sums.setNumber(row, 1, -sums.numberAt(row, 1));
        if (!merge.add(sums, 0, {{1, field}}))
            return nullptr;
    }
    return target;
}

// Every goods' five figures from the one-pass query and from the grouped form, with the rule of the net and
// closing figures, as "key: opening in out net closing" lines; the grouped form's net and closing are worked
// out here.
void compareWithGroupedForm(const Range& period)
{
    std::unique_ptr<ResultSet> report = Q(*app().ODBCConn).run(period);
    QVERIFY2(report, qPrintable(app().ODBCConn->lastError()));
    std::unique_ptr<ResultSet> expected = groupedForm(period);
    QVERIFY2(expected, qPrintable(app().ODBCConn->lastError()));
    QCOMPARE(report->rowCount(), expected->rowCount());
    QHash<qint64, int> expectedRow;
    for (int row = 0; row < expected->rowCount(); ++row)
        expectedRow.insert(expected->numberAt(row, Q::GoodsId), row);
    for (int row = 0; row < report->rowCount(); ++row) {
        const int other = expectedRow.value(report->numberAt(row, Q::GoodsId), -1);
        QVERIFY(other >= 0);
        const Currency opening = expected->currencyAt(other, Q::Opening);
        const Currency in = expected->currencyAt(other, Q::In);
        const Currency out = expected->currencyAt(other, Q::Out);
        const QString key = report->textAt(row, Q::GoodsKey).toString();
        const QStringList found = {figure(*report, row, Q::Opening), figure(*report, row, Q::In),
                                   figure(*report, row, Q::Out), figure(*report, row, Q::Net),
                                   figure(*report, row, Q::Closing)};
        const QStringList wanted = {opening.toString(4), in.toString(4), out.toString(4),
                                    (in - out).toString(4), (opening + in - out).toString(4)};
        QCOMPARE(key + QStringLiteral(": ") + found.join(QLatin1Char(' ')),
                 key + QStringLiteral(": ") + wanted.join(QLatin1Char(' ')));
    }
}

} // namespace

void tst_StockMovementQuery::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
}

void tst_StockMovementQuery::cleanup()
{
    m_folder.reset();
}

void tst_StockMovementQuery::figuresOfAMonth()
{
    QVERIFY(build());
    std::unique_ptr<ResultSet> report = Q(*app().ODBCConn).run({First, Last});
    QVERIFY2(report, qPrintable(app().ODBCConn->lastError()));
    // By name in GBK order; 胶棒, whose category was deleted, is left out, and so are the lines of a goods
    // that no longer exists. A line on the first day is movement, a line on the day after is in no column but
    // in the current stock.
    QStringList rows;
    for (int row = 0; row < report->count(); ++row) {
        const int id = report->rowIdAt(row);
        QStringList cells = {report->textAt(id, Q::GoodsName).toString()};
        for (int field : MovementFields)
            cells << report->currencyAt(id, field).toString(1);
        cells << report->currencyAt(id, Q::GoodsStorage).toString(1)
              << report->textAt(id, Q::GoodsTypeName).toString();
        rows << cells.join(u' ');
    }
    QCOMPARE(rows, (QStringList{QStringLiteral("便签纸 7.0 0.5 0.0 0.5 7.5 7.5 纸张"),
                                QStringLiteral("订书机 14.0 8.0 4.0 4.0 18.0 16.0 文具"),
                                QStringLiteral("复印纸 30.0 6.0 5.0 1.0 31.0 31.0 纸张"),
                                QStringLiteral("回形针 0.0 0.0 0.0 0.0 0.0 0.0 文具"),
                                QStringLiteral("墨盒 0.0 12.0 0.0 12.0 12.0 11.0 打印机耗材"),
                                QStringLiteral("铅笔 0.0 0.0 0.5 -0.5 -0.5 -0.5 笔类"),
                                QStringLiteral("中性笔 20.0 2.0 4.0 -2.0 18.0 18.0 笔类")}));
    // The totals row sums the same figures.
    QCOMPARE(Currency::fromTicks(*report->total(Q::Closing)).toString(1), QStringLiteral("86.0"));
}

void tst_StockMovementQuery::agreesWithGroupedQueries_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    const QDate today(2024, 3, 15);
    const ReportPeriod::Range all = ReportPeriod::bounds(ReportPeriod::All, today);
    QTest::newRow("the month") << First << Last;
    QTest::newRow("显示所有") << all.first << all.last;
    QTest::newRow("today, a stock-taking day") << today << today;
    QTest::newRow("the day before the month") << First.addDays(-1) << First.addDays(-1);
    QTest::newRow("the last day") << Last << Last;
    QTest::newRow("from the day after") << Last.addDays(1) << Last.addYears(1);
    QTest::newRow("first day after the last") << Last.addDays(10) << First;
    QTest::newRow("no documents") << QDate(2030, 1, 1) << QDate(2030, 12, 31);
}

void tst_StockMovementQuery::agreesWithGroupedQueries()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QVERIFY(build());
    compareWithGroupedForm({first, last});
}

void tst_StockMovementQuery::agreesOnDemonstrationData()
{
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    QVERIFY(m_folder->open());
    const ReportPeriod::Range all = ReportPeriod::bounds(ReportPeriod::All, QDate::currentDate());
    compareWithGroupedForm(all);
    compareWithGroupedForm(ReportPeriod::bounds(ReportPeriod::ThisMonth, QDate::currentDate()));
    // Over every day, nothing is before and the closing stock is the stock the documents made.
    std::unique_ptr<ResultSet> report = Q(*app().ODBCConn).run(all);
    QVERIFY(report && report->rowCount() > 0);
    for (int row = 0; row < report->rowCount(); ++row) {
        QCOMPARE(report->numberAt(row, Q::Opening), 0);
        QCOMPARE(report->numberAt(row, Q::Closing), report->numberAt(row, Q::GoodsStorage));
    }
}

void tst_StockMovementQuery::emptyDatabase()
{
    std::unique_ptr<ResultSet> report = Q(*app().ODBCConn).run({First, Last});
    QVERIFY(report);
    QCOMPARE(report->rowCount(), 0);
}

void tst_StockMovementQuery::failedQueryGivesNone()
{
    QVERIFY(build());
    QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE List RENAME TO Lines")) > 0);
    QVERIFY(!Q(*app().ODBCConn).run({First, Last}));
    QVERIFY(app().ODBCConn->lastError().contains(QStringLiteral("List"), Qt::CaseInsensitive)); // a server folds names
}

QTEST_GUILESS_MAIN(tst_StockMovementQuery)
#include "tst_stockmovementquery.moc"
