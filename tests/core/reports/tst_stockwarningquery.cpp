#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/reports/StockWarningQuery.h"
#include "support/StockFixture.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace StockFixture;
using Q = StockWarningQuery;

// The two lists of goods outside their limits, on goods at, below and above their limits: strict
// comparisons, a limit of 0, a negative and a fractional stock, a goods of a deleted category.
class tst_StockWarningQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lists_data();
    void lists();
    void failedQueryGivesNone();

private:
    std::unique_ptr<TestFolder> m_folder;
};

void tst_StockWarningQuery::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    QVERIFY(build());
}

void tst_StockWarningQuery::cleanup()
{
    m_folder.reset();
}

void tst_StockWarningQuery::lists_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("rows");
    // Neither list has 订书机 (16 at both limits), 便签纸 (7.5 at both) or 回形针 (0, limits 0); 胶棒 is
    // short but its category was deleted.
    QTest::newRow("告急") << int(Q::List::Short)
                          << QStringList{QStringLiteral("铅笔 -0.5000 0.0000 笔类"),
                                         QStringLiteral("中性笔 18.0000 20.0000 笔类")};
    QTest::newRow("超限") << int(Q::List::Overstock)
                          << QStringList{QStringLiteral("复印纸 31.0000 0.0000 纸张"),
                                         QStringLiteral("墨盒 11.0000 10.0000 打印机耗材")};
}

void tst_StockWarningQuery::lists()
{
    QFETCH(int, list);
    QFETCH(QStringList, rows);
    std::unique_ptr<ResultSet> result = Q(*app().ODBCConn).run(Q::List(list));
    QVERIFY2(result, qPrintable(app().ODBCConn->lastError()));
    QStringList found;
    for (int row = 0; row < result->count(); ++row) {
        const int id = result->rowIdAt(row);
        found << QStringList{result->textAt(id, Q::GoodsName).toString(),
                             result->currencyAt(id, Q::GoodsStorage).toString(4),
                             result->currencyAt(id, Q::GoodsLimit).toString(4),
                             result->textAt(id, Q::GoodsTypeName).toString()}
                     .join(QLatin1Char(' '));
    }
    QCOMPARE(found, rows);
}

void tst_StockWarningQuery::failedQueryGivesNone()
{
    QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE Goods RENAME TO Items")) > 0);
    QVERIFY(!Q(*app().ODBCConn).run(Q::List::Short));
    QVERIFY(app().ODBCConn->lastError().contains(QStringLiteral("Goods"), Qt::CaseInsensitive)); // a server folds names
}

QTEST_GUILESS_MAIN(tst_StockWarningQuery)
#include "tst_stockwarningquery.moc"
