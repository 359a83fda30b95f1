/*
 * Calculates what the stock was worth at a series of month ends by starting from today's stock and
 * working backwards. run() picks the points in time, values the current stock, and has the
 * document lines summed into stretches between the points, either by the server or in memory,
 * depending on the backend. It then walks from the newest point to the oldest, taking off the
 * worth of the lines that came later. Past quantities are valued at the current cost of the goods.
 * Sums are kept in 128 bits and rounded only once per point.
 */
#include "core/reports/StockValueTrendQuery.h"

#include "core/datalib/ODBCConn.h"
#include "core/reports/IdIndex.h"
#include "core/reports/ReportMonths.h"

#include <algorithm>
#include <optional>

namespace {

const QString OutOfRange = QStringLiteral("库存金额超出了可以计算的范围。");

// Column numbers of the goods result set that run() loads and worthInOnePass() reads.
enum { GoodsId, GoodsStorage, GoodsCost };

// An exact integer of the server's numeric sum, written in decimal digits.
std::optional<__int128> wideInteger(QStringView text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = negative ? text.mid(1) : text;
    // A 128-bit integer holds any number of 38 digits, so the limit of 36 keeps the loop below
    // from overflowing. Empty text is refused as well.
    if (digits.isEmpty() || digits.size() > 36)
        return std::nullopt;
    __int128 value = 0;
    for (const QChar c : digits) {
        // Anything but a digit is refused, a decimal point included: the products of ticks are
        // whole numbers.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

// ticks × ticks back to ticks, half away from zero like every product of amounts.
__int128 toTicks(__int128 product)
{
    // Amounts have 10000 ticks to the unit, so a product of two carries the factor twice and one
    // is divided out. 45000 gives 4 with a rest of 5000, which rounds to 5; -45000 gives -5, as
    // the rest keeps the sign of the product.
    constexpr __int128 scale = 10000;
    const __int128 whole = product / scale, rest = product % scale;
    return whole + (rest * 2 >= scale ? 1 : rest * 2 <= -scale ? -1 : 0);
}

} // namespace

const FieldList& StockValueTrendQuery::fields()
{
    static const FieldList all = {{QStringLiteral("月份"), FieldType::Text},
                                  {QStringLiteral("日期"), FieldType::Date},
                                  {QStringLiteral("库存金额"), FieldType::Currency}};
    return all;
}

// Fills worth[i] with the lines dated after point i - 1 and up to point i, counting points from 0;
// the extra last slot takes those after the last point, and slot 0 stays unused. Needs at least
// one point.
bool StockValueTrendQuery::worthInOnePass(const std::vector<QDate>& days, const ResultSet& goods,
                                          const IdIndex<int>& rowOfGoods, Worth& worth)
{
    // Each document after the first point with its stretch: the first point on or after its day.
    ResultSet documents({{QStringLiteral("TransId"), FieldType::Integer}, {QStringLiteral("TransDate"), FieldType::Date}});
    if (!documents.fill(m_conn, QStringLiteral("SELECT TransId, TransDate FROM Trans WHERE TransDate > :d0"),
                        {{QStringLiteral("d0"), days.front()}}))
        return false;
    std::vector<qint64> dayNumbers;
    for (const QDate& d : days)
        dayNumbers.push_back(d.toJulianDay());
    // Stretch 0 marks a document that is not after the first point; its lines are passed over
    // below.
    IdIndex<int> stretchOf(documents, 0, 0);
    qint64 firstDocument = -1;
    for (int row = 0; row < documents.rowCount(); ++row) {
        const qint64 id = documents.numberAt(row, 0);
        // The search starts at the second point, as the query leaves out documents up to the
        // first. With points on 31 January, 28 February and 15 March, 28 February falls in stretch
        // 1, 1 March in 2 and 20 March in 3.
        const auto at = std::lower_bound(dayNumbers.begin() + 1, dayNumbers.end(), documents.numberAt(row, 1));
        stretchOf.set(qint32(id), int(at - dayNumbers.begin()));
        firstDocument = firstDocument < 0 ? id : std::min(firstDocument, id);
    }
    // Without later documents the worth stays zero, so the points equal the current value.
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
        // Widened before multiplying, since the product of two 64-bit tick values can exceed 64
        // bits.
        if (goodsRow >= 0) // a line of a goods that is gone counts in no stock
            worth[size_t(stretch)] += __int128(lines.numberAt(row, LineCount)) * goods.numberAt(goodsRow, GoodsCost);
    }
    return true;
}

// Fills the same slots as worthInOnePass(), with the grouping done in SQL. The inner join on Goods
// leaves out lines of goods that are gone.
bool StockValueTrendQuery::worthOnServer(const std::vector<QDate>& days, Worth& worth)
{
    const int points = int(days.size());
    QString stretch;
    QVariantMap params{{QStringLiteral("d0"), days.front()}};
    // The branches run from the oldest point to the newest and the first match wins, so three
    // points give 1 up to :d1, 2 up to :d2 and otherwise 3.
    for (int i = 1; i < points; ++i) {
        stretch += QStringLiteral(" WHEN t.TransDate <= :d%1 THEN %1").arg(i);
        params.insert(QStringLiteral("d%1").arg(i), days[size_t(i)]);
    }
    // A CASE without a WHEN is not valid SQL, so a single point uses the constant 1.
    stretch = points > 1 ? QStringLiteral("CASE%1 ELSE %2 END").arg(stretch).arg(points) : QStringLiteral("1");
    ResultSet sums({{QStringLiteral("stretch"), FieldType::Integer}, {QStringLiteral("worth"), FieldType::Text}});
    // The products in numeric, which neither overflows nor rounds; the sum comes as its digits.
    if (!sums.fill(m_conn,
                   QStringLiteral("SELECT %1, CAST(SUM(CAST(l.ListCount AS NUMERIC) * g.GoodsCost) AS TEXT) "
                                  "FROM List l JOIN Trans t ON t.TransId = l.TransId "
                                  "JOIN Goods g ON g.GoodsId = l.GoodsId WHERE t.TransDate > :d0 GROUP BY 1")
                       .arg(stretch),
                   params))
        return false;
    for (int row = 0; row < sums.rowCount(); ++row) {
        const auto sum = wideInteger(sums.textAt(row, 1));
        const qint64 at = sums.numberAt(row, 0);
        // Checks the slot number before it is used as an index; a sum that cannot be read is
        // reported as out of range too.
        if (!sum || at < 1 || at > points) {
            m_conn.setLastError(OutOfRange);
            return false;
        }
        worth[size_t(at)] += *sum;
    }
    return true;
}

std::unique_ptr<ResultSet> StockValueTrendQuery::run(const ReportPeriod::Range& range, const QDate& today)
{
    const std::optional<QList<QDate>> months = ReportMonths::withData(m_conn, range, today);
    if (!months)
        return nullptr;
    // The points: each month's last day, or today, or the range's last day, whichever comes first.
    std::vector<QDate> days;
    QList<QDate> pointMonths;
    // The list may run past today when documents are dated ahead, but the trend stops at the month
    // of today. On 15 March the points are the ends of January and February, then 15 March.
    for (const QDate& m : *months) {
        if (m > today)
            break;
        days.push_back(std::min({ReportMonths::lastDay(m), today, range.last}));
        pointMonths.append(m);
    }

    ResultSet goods({{QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("GoodsStorage"), FieldType::Currency},
                     {QStringLiteral("GoodsCost"), FieldType::Currency}});
    if (!goods.fill(m_conn, QStringLiteral("SELECT GoodsId, GoodsStorage, GoodsCost FROM Goods")))
        return nullptr;
    // Becomes empty on the first overflow, which also ends the loop.
    std::optional<Currency> now = Currency();
    IdIndex<int> rowOfGoods(goods, GoodsId, -1);
    for (int row = 0; row < goods.rowCount() && now; ++row) {
        rowOfGoods.set(qint32(goods.numberAt(row, GoodsId)), row);
        const auto v = Currency::checkedProduct(goods.currencyAt(row, GoodsStorage), goods.currencyAt(row, GoodsCost));
        now = v ? Currency::checkedSum(*now, *v) : std::nullopt;
    }
    if (!now) {
        m_conn.setLastError(OutOfRange);
        return nullptr;
    }

    const int points = int(days.size());
    Worth worth(static_cast<size_t>(points) + 1);
    // Both methods read days.front(), so they are not called when there are no points.
    if (points > 0 && !(m_conn.isServer() ? worthOnServer(days, worth) : worthInOnePass(days, goods, rowOfGoods, worth)))
        return nullptr;

    auto result = std::make_unique<ResultSet>(fields());
    result->reserve(points);
    __int128 after = 0; // what the lines after the point are worth
    std::vector<Currency> values(static_cast<size_t>(points));
    // With a current value of 1000 and worth[1] to worth[3] at -50, 200 and 0, the three points
    // from newest to oldest are 1000, 800 and 850. `after` stays unrounded, so rounding
    // differences do not pile up.
    for (int i = points - 1; i >= 0; --i) {
        after += worth[size_t(i) + 1];
        // Today's point is the stored stock, also when documents are dated after today.
        const __int128 value = i == points - 1 && days.back() == today ? __int128(now->ticks())
                                                                        : __int128(now->ticks()) - toTicks(after);
        // Compared in 128 bits, before the cast to 64 bits could cut the value.
        if (value < __int128(INT64_MIN) || value > __int128(INT64_MAX)) {
            m_conn.setLastError(OutOfRange);
            return nullptr;
        }
        values[size_t(i)] = Currency::fromTicks(qint64(value));
    }
    // The values were found backwards; the rows are added oldest first.
    for (int i = 0; i < points; ++i) {
        const int row = result->appendRow();
        result->setText(row, MonthName, ReportMonths::name(pointMonths[i]));
        result->setDate(row, Day, days[size_t(i)]);
        result->setCurrency(row, Value, values[size_t(i)]);
    }
    result->refresh();
    return result;
}
