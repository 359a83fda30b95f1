#include "core/reports/StockValueTrendQuery.h"

#include "core/datalib/ODBCConn.h"
#include "core/reports/IdIndex.h"
#include "core/reports/ReportMonths.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString OutOfRange = QStringLiteral("库存金额超出了可以计算的范围。");

} // namespace

bool StockValueTrendQuery::Stretches::add(int goodsRow, int stretch, Currency count)
{
    Currency& sum = sums[size_t(goodsRow) * width + size_t(stretch)];
    const auto added = Currency::checkedSum(sum, count);
    if (!added)
        return false;
    sum = *added;
    moved[size_t(goodsRow)] = 1;
    return true;
}

bool StockValueTrendQuery::sumInOnePass(const std::vector<QDate>& days, const IdIndex<int>& rowOfGoods,
                                        Stretches& after)
{
    // Each document after the first point with its stretch: the first point on or after its day.
    ResultSet documents({{QStringLiteral("TransId"), FieldType::Integer}, {QStringLiteral("TransDate"), FieldType::Date}});
    if (!documents.fill(m_conn, QStringLiteral("SELECT TransId, TransDate FROM Trans WHERE TransDate > :d0"),
                        {{QStringLiteral("d0"), days.front()}}))
        return false;
    std::vector<qint64> dayNumbers;
    for (const QDate& d : days)
        dayNumbers.push_back(d.toJulianDay());
    IdIndex<int> stretchOf(documents, 0, 0);
    qint64 firstDocument = -1;
    for (int row = 0; row < documents.rowCount(); ++row) {
        const qint64 id = documents.numberAt(row, 0);
        const auto at = std::lower_bound(dayNumbers.begin() + 1, dayNumbers.end(), documents.numberAt(row, 1));
        stretchOf.set(qint32(id), int(at - dayNumbers.begin()));
        firstDocument = firstDocument < 0 ? id : std::min(firstDocument, id);
    }
    if (firstDocument < 0)
        return true;
    documents.clear();

    // Ids are drawn in the order documents are saved, so the lines from the first such document on are
    // mostly those wanted; each line is still placed by its own document.
    enum { LineTrans, LineGoods, LineCount };
    ResultSet lines({{QStringLiteral("TransId"), FieldType::Integer},
                     {QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("ListCount"), FieldType::Currency}});
    if (!lines.fill(m_conn, QStringLiteral("SELECT TransId, GoodsId, ListCount FROM List WHERE TransId >= :first"),
                    {{QStringLiteral("first"), firstDocument}}))
        return false;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const int stretch = stretchOf.value(qint32(lines.numberAt(row, LineTrans)));
        const int goodsRow = stretch ? rowOfGoods.value(qint32(lines.numberAt(row, LineGoods))) : -1;
        if (goodsRow >= 0 && !after.add(goodsRow, stretch, lines.currencyAt(row, LineCount))) {
            m_conn.setLastError(OutOfRange);
            return false;
        }
    }
    return true;
}

bool StockValueTrendQuery::sumOnServer(const std::vector<QDate>& days, const IdIndex<int>& rowOfGoods,
                                       Stretches& after)
{
    const int points = int(days.size());
    QString stretch;
    QVariantMap params{{QStringLiteral("d0"), days.front()}};
    for (int i = 1; i < points; ++i) {
        stretch += QStringLiteral(" WHEN t.TransDate <= :d%1 THEN %1").arg(i);
        params.insert(QStringLiteral("d%1").arg(i), days[size_t(i)]);
    }
    stretch = points > 1 ? QStringLiteral("CASE%1 ELSE %2 END").arg(stretch).arg(points) : QStringLiteral("1");
    enum { SumGoods, SumStretch, SumCount };
    ResultSet sums({{QStringLiteral("GoodsId"), FieldType::Integer},
                    {QStringLiteral("stretch"), FieldType::Integer},
                    {QStringLiteral("ListCount"), FieldType::Currency}});
    // A sum past 64 bits fails the cast, and so the query, rather than come back cut.
    if (!sums.fill(m_conn,
                   QStringLiteral("SELECT l.GoodsId, %1, CAST(SUM(l.ListCount) AS BIGINT) "
                                  "FROM List l JOIN Trans t ON t.TransId = l.TransId "
                                  "WHERE t.TransDate > :d0 GROUP BY 1, 2")
                       .arg(stretch),
                   params))
        return false;
    for (int row = 0; row < sums.rowCount(); ++row) {
        const int goodsRow = rowOfGoods.value(qint32(sums.numberAt(row, SumGoods)));
        if (goodsRow >= 0 && !after.add(goodsRow, int(sums.numberAt(row, SumStretch)), sums.currencyAt(row, SumCount))) {
            m_conn.setLastError(OutOfRange);
            return false;
        }
    }
    return true;
}

const FieldList& StockValueTrendQuery::fields()
{
    static const FieldList all = {{QStringLiteral("月份"), FieldType::Text},
                                  {QStringLiteral("日期"), FieldType::Date},
                                  {QStringLiteral("库存金额"), FieldType::Currency}};
    return all;
}

std::unique_ptr<ResultSet> StockValueTrendQuery::run(const ReportPeriod::Range& range, const QDate& today)
{
    const std::optional<QList<QDate>> months = ReportMonths::withData(m_conn, range, today);
    if (!months)
        return nullptr;
    // The points: each month's last day, or today, or the range's last day, whichever comes first.
    std::vector<QDate> days;
    QList<QDate> pointMonths;
    for (const QDate& m : *months) {
        if (m > today)
            break;
        days.push_back(std::min({ReportMonths::lastDay(m), today, range.last}));
        pointMonths.append(m);
    }

    enum { GoodsId, GoodsStorage, GoodsCost };
    ResultSet goods({{QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("GoodsStorage"), FieldType::Currency},
                     {QStringLiteral("GoodsCost"), FieldType::Currency}});
    if (!goods.fill(m_conn, QStringLiteral("SELECT GoodsId, GoodsStorage, GoodsCost FROM Goods")))
        return nullptr;
    auto valueOf = [](Currency stock, Currency cost) { return Currency::checkedProduct(stock, cost); };
    std::optional<Currency> now = Currency();
    IdIndex<int> rowOfGoods(goods, GoodsId, -1);
    for (int row = 0; row < goods.rowCount() && now; ++row) {
        rowOfGoods.set(qint32(goods.numberAt(row, GoodsId)), row);
        const auto v = valueOf(goods.currencyAt(row, GoodsStorage), goods.currencyAt(row, GoodsCost));
        now = v ? Currency::checkedSum(*now, *v) : std::nullopt;
    }
    if (!now) {
        m_conn.setLastError(OutOfRange);
        return nullptr;
    }

    const int points = int(days.size());
    std::vector<Currency> change(static_cast<size_t>(points)); // value now − value at the point
    if (points > 0) {
        Stretches after{size_t(points) + 1, std::vector<Currency>(size_t(goods.rowCount()) * (size_t(points) + 1)),
                        std::vector<char>(size_t(goods.rowCount()))};
        if (!(m_conn.isServer() ? sumOnServer(days, rowOfGoods, after)
                                : sumInOnePass(days, rowOfGoods, after)))
            return nullptr;

        // Walking each goods back from its stored stock through its stretches, latest first.
        const bool lastIsToday = days.back() == today;
        for (int row = 0; row < goods.rowCount(); ++row) {
            if (!after.moved[size_t(row)])
                continue;
            const Currency stored = goods.currencyAt(row, GoodsStorage), cost = goods.currencyAt(row, GoodsCost);
            const Currency valueNow = *valueOf(stored, cost);
            const Currency* sums = &after.sums[size_t(row) * after.width];
            std::optional<Currency> stock = stored;
            for (int i = points - 1; i >= 0; --i) {
                stock = stock ? Currency::checkedDifference(*stock, sums[i + 1]) : std::nullopt;
                // Today's point is the stored stock, also when documents are dated after today.
                if (i == points - 1 && lastIsToday)
                    continue;
                const auto then = stock ? valueOf(*stock, cost) : std::nullopt;
                const auto diff = then ? Currency::checkedDifference(valueNow, *then) : std::nullopt;
                const auto sum = diff ? Currency::checkedSum(change[size_t(i)], *diff) : std::nullopt;
                if (!sum) {
                    m_conn.setLastError(OutOfRange);
                    return nullptr;
                }
                change[size_t(i)] = *sum;
            }
        }
    }

    auto result = std::make_unique<ResultSet>(fields());
    result->reserve(points);
    for (int i = 0; i < points; ++i) {
        const auto value = Currency::checkedDifference(*now, change[size_t(i)]);
        if (!value) {
            m_conn.setLastError(OutOfRange);
            return nullptr;
        }
        const int row = result->appendRow();
        result->setText(row, MonthName, ReportMonths::name(pointMonths[i]));
        result->setDate(row, Day, days[size_t(i)]);
        result->setCurrency(row, Value, *value);
    }
    result->refresh();
    return result;
}
