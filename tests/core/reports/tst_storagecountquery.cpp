#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/reports/StorageCountQuery.h"
#include "support/StockFixture.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace StockFixture;
using Q = StorageCountQuery;

// The current stock by goods and by category, on goods whose every figure is known: the categories that
// take part, their order, the rounded stock values and what the goods of a deleted category leave out.
class tst_StorageCountQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void detailListsEveryGoods();
    void summaryByOwnCategory();
    void stockIsTheSumOfTheDocuments();
    void failedQueryGivesNone();

private:
    std::unique_ptr<TestFolder> m_folder;
};

namespace {

QStringList rowsOf(const ResultSet& rows, const QList<int>& textFields, const QList<int>& figureFields)
{
    QStringList lines;
    for (int row = 0; row < rows.count(); ++row) {
        const int id = rows.rowIdAt(row);
        QStringList cells;
        for (int f : textFields)
            cells << rows.valueAt(id, f).toString();
        for (int f : figureFields)
            cells << rows.currencyAt(id, f).toString(4);
        lines << cells.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

void tst_StorageCountQuery::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
}

void tst_StorageCountQuery::cleanup()
{
    m_folder.reset();
}

void tst_StorageCountQuery::detailListsEveryGoods()
{
    QVERIFY(build());
    std::optional<Q::Result> result = Q(*app().ODBCConn).run();
    QVERIFY2(result, qPrintable(app().ODBCConn->lastError()));
    // In the order the goods are stored, the goods of the deleted category too; the value is rounded half
    // away from zero to four places, for a negative stock as well.
    QCOMPARE(
        rowsOf(*result->detail, {Q::GoodsKey, Q::GoodsTypeId},
               {Q::GoodsStorage, Q::GoodsCost, Q::GoodsValue}),
        (QStringList{
            QStringLiteral("A10 1 16.0000 2.5000 40.0000"), QStringLiteral("B01 2 18.0000 0.3333 5.9994"),
            QStringLiteral("C01 3 31.0000 22.0000 682.0000"),
            QStringLiteral("E01 5 11.0000 45.6789 502.4679"), QStringLiteral("D01 99 4.0000 2.0000 8.0000"),
            QStringLiteral("C02 6 7.5000 1.2345 9.2588"), QStringLiteral("A1 1 0.0000 3.0000 0.0000"),
            QStringLiteral("B02 2 -0.5000 1.2345 -0.6173")}));
}

void tst_StorageCountQuery::summaryByOwnCategory()
{
    QVERIFY(build());
    std::optional<Q::Result> result = Q(*app().ODBCConn).run();
    QVERIFY2(result, qPrintable(app().ODBCConn->lastError()));
    // By name, then id: the two 纸张 stay two rows. 办公设备 has goods only under 打印机耗材 and no row; 文具
    // counts its own goods, not those of 笔类. The values are sums of the rounded values of the goods.
    QCOMPARE(
        rowsOf(*result->summary, {Q::TypeName, Q::TypeId}, {Q::TypeStorage, Q::TypeValue}),
        (QStringList{QStringLiteral("笔类 2 17.5000 5.3821"), QStringLiteral("打印机耗材 5 11.0000 502.4679"),
                     QStringLiteral("文具 1 16.0000 40.0000"), QStringLiteral("纸张 3 31.0000 682.0000"),
                     QStringLiteral("纸张 6 7.5000 9.2588")}));
    // The goods of the deleted category are what the detail's totals have beyond the summary's.
    QCOMPARE(*result->detail->total(Q::GoodsStorage) - *result->summary->total(Q::TypeStorage),
             money("4").ticks());
    QCOMPARE(*result->detail->total(Q::GoodsValue) - *result->summary->total(Q::TypeValue),
             money("8").ticks());
}

void tst_StorageCountQuery::stockIsTheSumOfTheDocuments()
{
    // On the demonstration data, posted through the posting rules: every goods' stock is its lines' sum, and
    // each category's row sums its own goods.
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    QVERIFY(m_folder->open());
    std::optional<Q::Result> result = Q(*app().ODBCConn).run();
    QVERIFY(result && result->detail->rowCount() > 0 && result->summary->rowCount() > 0);
    ResultSet lines(
        {{QStringLiteral("GoodsId"), FieldType::Integer}, {QStringLiteral("sum"), FieldType::Currency}});
    QVERIFY(
        lines.fill(*app().ODBCConn, QStringLiteral("SELECT g.GoodsId, (SELECT COALESCE(SUM(ListCount), 0) "
                                                   "FROM List l WHERE l.GoodsId = g.GoodsId) "
                                                   "FROM Goods g ORDER BY g.GoodsId")));
    QCOMPARE(lines.rowCount(), result->detail->rowCount());
    QHash<qint64, std::pair<qint64, qint64>> byCategory;
    for (int row = 0; row < lines.rowCount(); ++row) {
        QCOMPARE(result->detail->numberAt(row, Q::GoodsStorage), lines.numberAt(row, 1));
        auto& [storage, value] = byCategory[result->detail->numberAt(row, Q::GoodsTypeId)];
        storage += result->detail->numberAt(row, Q::GoodsStorage);
        value +=
            (result->detail->currencyAt(row, Q::GoodsStorage) * result->detail->currencyAt(row, Q::GoodsCost))
                .ticks();
    }
    for (int row = 0; row < result->summary->rowCount(); ++row) {
        const auto [storage, value] = byCategory.value(result->summary->numberAt(row, Q::TypeId));
        QCOMPARE(result->summary->numberAt(row, Q::TypeStorage), storage);
        QCOMPARE(result->summary->numberAt(row, Q::TypeValue), value);
    }
}

void tst_StorageCountQuery::failedQueryGivesNone()
{
    QVERIFY(build());
    QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE GoodsType RENAME TO Kinds")) > 0);
    QVERIFY(!Q(*app().ODBCConn).run());
    QVERIFY(app().ODBCConn->lastError().contains(QStringLiteral("GoodsType"), Qt::CaseInsensitive)); // a server folds names
}

QTEST_GUILESS_MAIN(tst_StorageCountQuery)
#include "tst_storagecountquery.moc"
