#include "core/reports/StockValueTrendQuery.h"

#include "core/datalib/ODBCConn.h"
#include "core/reports/ReportMonths.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString OutOfRange = QStringLiteral("库存金额超出了可以计算的范围。");

} // namespace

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
    QHash<qint64, int> rowOfGoods;
    rowOfGoods.reserve(goods.rowCount());
    for (int row = 0; row < goods.rowCount() && now; ++row) {
        rowOfGoods.insert(goods.numberAt(row, GoodsId), row);
        const auto v = valueOf(goods.currencyAt(row, GoodsStorage), goods.currencyAt(row, GoodsCost));
        now = v ? Currency::checkedSum(*now, *v) : std::nullopt;
    }
    if (!now) {
        m_conn.setLastError(OutOfRange);
        return nullptr;
    }

    // The lines after the first point, summed per goods and per stretch between two points: stretch i holds
    // the lines dated after point i − 1 up to point i, the last stretch those after the last point.
    const int points = int(days.size());
    std::vector<Currency> change(static_cast<size_t>(points)); // value now − value at the point
    if (points > 0) {
        QString stretch;
        QVariantMap params;
        for (int i = 1; i < points; ++i) {
            stretch += QStringLiteral(" WHEN t.TransDate <= :d%1 THEN %1").arg(i);
            params.insert(QStringLiteral("d%1").arg(i), days[size_t(i)]);
        }
        stretch = points > 1 ? QStringLiteral("CASE%1 ELSE %2 END").arg(stretch).arg(points) : QStringLiteral("1");
        params.insert(QStringLiteral("d0"), days.front());
        enum { SumGoods, SumStretch, SumCount };
        ResultSet sums({{QStringLiteral("GoodsId"), FieldType::Integer},
                        {QStringLiteral("stretch"), FieldType::Integer},
                        {QStringLiteral("ListCount"), FieldType::Currency}});
        if (!sums.fill(m_conn,
                       QStringLiteral("SELECT l.GoodsId, %1, CAST(SUM(l.ListCount) AS BIGINT) "
                                      "FROM List l JOIN Trans t ON t.TransId = l.TransId "
                                      "WHERE t.TransDate > :d0 GROUP BY 1, 2")
                           .arg(stretch),
                       params))
            return nullptr;
        sums.sortRows(SumGoods);

        // Walking each goods back from its stored stock through its stretches, latest first.
        const bool lastIsToday = days.back() == today;
        std::vector<Currency> after(size_t(points) + 1);
        for (int row = 0; row < sums.rowCount();) {
            const qint64 id = sums.numberAt(row, SumGoods);
            std::fill(after.begin(), after.end(), Currency());
            for (; row < sums.rowCount() && sums.numberAt(row, SumGoods) == id; ++row)
                after[size_t(sums.numberAt(row, SumStretch))] += sums.currencyAt(row, SumCount);
            const auto g = rowOfGoods.constFind(id);
            if (g == rowOfGoods.cend())
                continue; // lines of a goods that is gone count in no stock
            const Currency stored = goods.currencyAt(*g, GoodsStorage), cost = goods.currencyAt(*g, GoodsCost);
            const Currency valueNow = *valueOf(stored, cost);
            std::optional<Currency> stock = stored;
            for (int i = points - 1; i >= 0; --i) {
                stock = stock ? Currency::checkedDifference(*stock, after[size_t(i) + 1]) : std::nullopt;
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
