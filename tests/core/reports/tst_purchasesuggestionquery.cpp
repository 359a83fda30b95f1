#include "ChartFixture.h"
#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/reports/PurchaseSuggestionQuery.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace ChartFixture;
using Q = PurchaseSuggestionQuery;

// The purchase suggestion on goods whose limits, stock and stock-ins are known: the quantity up to the upper
// limit or the lower one, the latest supplier and price, the reference price of a goods never bought, the
// months the stock lasts, the grouping by supplier with its totals.
class tst_PurchaseSuggestionQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void suggestion_data();
    void suggestion();
    void suppliersWithTheirTotals();

private:
    std::unique_ptr<TestFolder> m_folder;
};

namespace {

const QDate Day(2026, 6, 15);

struct Goods
{
    int id;
    const char *name, *stock, *down, *up, *inPrice;
};
// 1 upper limit set; 2 no upper limit; 3 never bought; 4 two suppliers, the later one on the same day by
// document; 5 stock already negative; 6 at its lower limit; 7 upper limit below the lower one; 8 a category
// that is gone.
const QList<Goods> goods = {
    {1, "订书机", "3", "5", "20", "9"},   {2, "复印纸", "1", "4", "0", "20"}, {3, "中性笔", "2", "10", "30", "1.5"},
    {4, "文件夹", "0", "2", "6", "3"},    {5, "胶棒", "-2", "1", "5", "2"},  {6, "便签纸", "5", "5", "10", "1"},
    {7, "墨盒", "1", "3", "2", "80"},     {8, "回形针", "0", "5", "10", "1"},
};

Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

bool write()
{
    auto u = [](const char* text) { return QString::fromUtf8(text); };
    bool ok = insert(QStringLiteral("GoodsType"), {"GoodsTypeId", "GoodsTypeName", "GoodsTypeParentId"}, {1, u("文具"), 0});
    ok = ok && insert(QStringLiteral("CustType"), {"CustTypeId", "CustTypeName", "CustType"}, {1, u("供应商"), -2});
    ok = ok && insert(QStringLiteral("CustType"), {"CustTypeId", "CustTypeName", "CustType"}, {2, u("部门"), -1});
    for (const auto& [id, type, name] : QList<std::tuple<int, int, const char*>>{
             {1, 1, "晨光文具"}, {2, 1, "得力集团"}, {3, 2, "办公室"}})
        ok = ok && insert(QStringLiteral("Cust"), {"CustId", "CustTypeId", "CustName"}, {id, type, u(name)});
    for (const Goods& g : goods)
        ok = ok && insert(QStringLiteral("Goods"),
                          {"GoodsId", "GoodsTypeId", "GoodsName", "GoodsKey", "GoodsStorage", "GoodsDownStorage",
                           "GoodsUpStorage", "GoodsInPrice", "GoodsCost"},
                          {g.id, g.id == 8 ? 9 : 1, u(g.name), QStringLiteral("K%1").arg(g.id),
                           qlonglong(money(g.stock).ticks()), qlonglong(money(g.down).ticks()),
                           qlonglong(money(g.up).ticks()), qlonglong(money(g.inPrice).ticks()), 0});
    // Documents: id, kind, partner, date; lines: document, goods, count, price.
    const QList<std::tuple<int, int, int, QDate>> documents = {
        {1, -2, 1, QDate(2026, 1, 5)}, {2, -2, 2, QDate(2026, 3, 1)}, {3, -2, 1, QDate(2026, 3, 1)},
        {4, -2, 2, QDate(2026, 2, 1)}, {5, -1, 3, QDate(2026, 5, 1)}, {6, -1, 3, QDate(2025, 12, 15)},
        {7, -1, 3, QDate(2025, 12, 16)}, {8, 1, -1, QDate(2026, 5, 2)}};
    for (const auto& [id, kind, cust, date] : documents)
        ok = ok && insert(QStringLiteral("Trans"), {"TransId", "TransTypeId", "CustId", "UserId", "TransDate", "TransCode"},
                          {id, kind, cust, 0, date.toString(Qt::ISODate), QStringLiteral("D%1").arg(id)});
    const QList<std::tuple<int, int, const char*, const char*>> lines = {
        {1, 1, "10", "8.5"},  {4, 1, "5", "8.8"}, {2, 4, "2", "3.2"}, {3, 4, "2", "3.1"}, {1, 4, "1", "2.9"},
        {1, 2, "5", "19"},    {1, 5, "4", "2.2"}, {2, 7, "1", "75"},  {1, 6, "1", "1"},
        {5, 1, "-12", "9"},   // 12 drawn within the six months
        {6, 1, "-100", "9"},  // the day before the six months begin: not counted
        {7, 1, "-6", "9"},    // the first day of the six months
        {8, 1, "-1", "9"},    // a loss is no drawing
        {5, 2, "-4", "20"}};
    int listId = 0;
    for (const auto& [trans, goodsId, count, price] : lines)
        ok = ok && insert(QStringLiteral("List"), {"ListId", "TransId", "GoodsId", "ListCount", "ListPrice", "ListTotal"},
                          {++listId, trans, goodsId, qlonglong(money(count).ticks()), qlonglong(money(price).ticks()),
                           qlonglong((money(count) * money(price)).ticks())});
    return ok;
}

} // namespace

void tst_PurchaseSuggestionQuery::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    QVERIFY(write());
}

void tst_PurchaseSuggestionQuery::cleanup()
{
    m_folder.reset();
}

void tst_PurchaseSuggestionQuery::suggestion_data()
{
    QTest::addColumn<int>("goodsId");
    QTest::addColumn<QString>("row"); // supplier, quantity, price, amount, months
    QTest::newRow("有上限") << 1 << QStringLiteral("得力集团 17.0000 8.8000 149.6000 1.0");
    QTest::newRow("无上限") << 2 << QStringLiteral("晨光文具 3.0000 19.0000 57.0000 1.5");
    QTest::newRow("从未入库") << 3 << QStringLiteral("（无入库记录） 28.0000 1.5000 42.0000 无领用");
    QTest::newRow("两个供货单位") << 4 << QStringLiteral("晨光文具 6.0000 3.1000 18.6000 无领用");
    QTest::newRow("库存已为负") << 5 << QStringLiteral("晨光文具 7.0000 2.2000 15.4000 无领用");
    QTest::newRow("上限低于下限") << 7 << QStringLiteral("得力集团 2.0000 75.0000 150.0000 无领用");
}

void tst_PurchaseSuggestionQuery::suggestion()
{
    QFETCH(int, goodsId);
    QFETCH(QString, row);
    const auto result = Q(*app().ODBCConn).run(Day);
    QVERIFY2(result, qPrintable(app().ODBCConn->lastError()));
    const ResultSet& detail = *result->detail;
    QStringList found;
    for (int r = 0; r < detail.count(); ++r) {
        const int id = detail.rowIdAt(r);
        if (detail.numberAt(id, Q::GoodsId) == goodsId)
            found << QStringList{detail.textAt(id, Q::CustName).toString(), detail.currencyAt(id, Q::Quantity).toString(4),
                                 detail.currencyAt(id, Q::Price).toString(4), detail.currencyAt(id, Q::Amount).toString(4),
                                 detail.textAt(id, Q::MonthsLeft).toString()}
                         .join(QLatin1Char(' '));
    }
    QCOMPARE(found, QStringList{row});
}

void tst_PurchaseSuggestionQuery::suppliersWithTheirTotals()
{
    const auto result = Q(*app().ODBCConn).run(Day);
    QVERIFY(result);
    // 便签纸 at its limit and 回形针 of a gone category are not suggested; the detail comes by supplier.
    QStringList detail, summary;
    for (int r = 0; r < result->detail->count(); ++r) {
        const int id = result->detail->rowIdAt(r);
        detail << result->detail->textAt(id, Q::CustName).toString() + QLatin1Char(' ') +
                      result->detail->textAt(id, Q::GoodsName).toString();
    }
    QCOMPARE(detail, (QStringList{QStringLiteral("晨光文具 复印纸"), QStringLiteral("晨光文具 胶棒"),
                                  QStringLiteral("晨光文具 文件夹"), QStringLiteral("得力集团 订书机"),
                                  QStringLiteral("得力集团 墨盒"), QStringLiteral("（无入库记录） 中性笔")}));
    for (int r = 0; r < result->summary->count(); ++r) {
        const int id = result->summary->rowIdAt(r);
        summary << QStringList{result->summary->textAt(id, Q::SupplierName).toString(),
                               QString::number(result->summary->numberAt(id, Q::GoodsCount)),
                               result->summary->currencyAt(id, Q::SupplierAmount).toString(4),
                               QString::number(result->summary->numberAt(id, Q::SupplierId))}
                       .join(QLatin1Char(' '));
    }
    QCOMPARE(summary, (QStringList{QStringLiteral("晨光文具 3 91.0000 1"), QStringLiteral("得力集团 2 299.6000 2"),
                                   QStringLiteral("（无入库记录） 1 42.0000 -1")}));
}

QTEST_GUILESS_MAIN(tst_PurchaseSuggestionQuery)
#include "tst_purchasesuggestionquery.moc"
