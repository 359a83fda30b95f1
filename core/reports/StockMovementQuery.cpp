/*
 * Builds a stock movement table per goods by adding up document lines in memory. run() loads the
 * goods with empty movement columns, addMovements() sorts the lines into opening, incoming and
 * outgoing sums and merges them into those rows, and run() then derives the net change and closing
 * stock. Amounts travel as 64-bit ticks, and the sums are checked for overflow. On failure no
 * report is returned and the connection holds the reason.
 */
#include "core/reports/StockMovementQuery.h"

#include "core/datalib/ODBCConn.h"
#include "core/reports/IdIndex.h"
#include "core/reports/KeyedMerge.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

const QString OutOfRange = QStringLiteral("数量的合计超出了可以计算的范围。");

// The values are written into the SQL text of addMovements() and cast back from its result, so the
// query and the enum cannot drift apart.
enum class Period : quint8 { Before, Within, Outside };

// Adds ticks with the range check of Currency; on overflow it returns false and leaves the sum
// unchanged.
bool add(qint64& sum, qint64 value)
{
    const std::optional<Currency> next = Currency::checkedSum(Currency::fromTicks(sum), Currency::fromTicks(value));
    if (next)
        sum = next->ticks();
    return next.has_value();
}

} // namespace

// Must keep the order of Field and of the select list in run(), because fill() loads the columns
// by position and the rest of the code addresses them by enum.
const FieldList& StockMovementQuery::fields()
{
    static const FieldList all = {
        {QStringLiteral("GoodsKey"), FieldType::Text},
        {QStringLiteral("GoodsName"), FieldType::Text},
        {QStringLiteral("GoodsUnits"), FieldType::Text},
        {QStringLiteral("上期结存"), FieldType::Currency},
        {QStringLiteral("本期入库"), FieldType::Currency},
        {QStringLiteral("本期出库"), FieldType::Currency},
        {QStringLiteral("本期发生"), FieldType::Currency},
        {QStringLiteral("期末结存"), FieldType::Currency},
        {QStringLiteral("GoodsStorage"), FieldType::Currency},
        {QStringLiteral("GoodsCost"), FieldType::Currency},
        {QStringLiteral("GoodsTypeName"), FieldType::Text},
        {QStringLiteral("GoodsCode"), FieldType::Text},
        {QStringLiteral("GoodsPinYin"), FieldType::Text},
        {QStringLiteral("GoodsMemo"), FieldType::Text},
        {QStringLiteral("GoodsTypeId"), FieldType::Integer},
        {QStringLiteral("GoodsId"), FieldType::Integer},
    };
    return all;
}

std::unique_ptr<ResultSet> StockMovementQuery::run(const ReportPeriod::Range& period)
{
    auto report = std::make_unique<ResultSet>(fields());
    // The five zeros hold the places of Opening to Closing. Goods without any movement keep them,
    // so they are still listed.
    if (!report->fill(m_conn, QStringLiteral("SELECT g.GoodsKey, g.GoodsName, g.GoodsUnits, 0, 0, 0, 0, 0, "
                                             "g.GoodsStorage, g.GoodsCost, t.GoodsTypeName, g.GoodsCode, "
                                             "g.GoodsPinYin, g.GoodsMemo, g.GoodsTypeId, g.GoodsId "
                                             "FROM Goods g JOIN GoodsType t ON t.GoodsTypeId = g.GoodsTypeId "
                                             "ORDER BY g.GoodsId")))
        return nullptr;
    if (!addMovements(*report, period))
        return nullptr;
    for (int row = 0; row < report->rowCount(); ++row) {
        const qint64 in = report->numberAt(row, In);
        const qint64 out = report->numberAt(row, Out);
        // With an opening stock of 100, 30 in and 50 out, the net change is -20 and the closing
        // stock 80. This has to follow addMovements(), which supplies the three figures.
        const std::optional<Currency> net = Currency::checkedDifference(Currency::fromTicks(in), Currency::fromTicks(out));
        const std::optional<Currency> closing =
            net ? Currency::checkedSum(report->currencyAt(row, Opening), *net) : std::nullopt;
        if (!closing) {
            m_conn.setLastError(OutOfRange);
            return nullptr;
        }
        report->setNumber(row, Net, net->ticks());
        report->setNumber(row, Closing, closing->ticks());
    }
    report->sortRows(GoodsName);
    return report;
}

bool StockMovementQuery::addMovements(ResultSet& report, const ReportPeriod::Range& period)
{
    // Each document's period, decided by SQLite on the stored dates: a document without one is in none.
    ResultSet documents(
        {{QStringLiteral("TransId"), FieldType::Integer}, {QStringLiteral("period"), FieldType::Integer}});
    // All documents are loaded, also those after the period, and the first matching branch wins: a
    // date before the first day is Before, one up to and including the last day is Within.
    if (!documents.fill(m_conn,
                        QStringLiteral("SELECT TransId, CASE WHEN TransDate < :first THEN %1 "
                                       "WHEN TransDate <= :last THEN %2 ELSE %3 END FROM Trans")
                            .arg(int(Period::Before))
                            .arg(int(Period::Within))
                            .arg(int(Period::Outside)),
                        {{QStringLiteral("first"), period.first}, {QStringLiteral("last"), period.last}}))
        return false;
    // Ids that were never set read as Outside, so a line whose document is missing counts nowhere.
    IdIndex<Period> periodOf(documents, 0, Period::Outside);
    for (int row = 0; row < documents.rowCount(); ++row)
        periodOf.set(qint32(documents.numberAt(row, 0)), Period(documents.numberAt(row, 1)));
    documents.clear();

    enum { LineTrans, LineGoods, LineCount };
    ResultSet lines({{QStringLiteral("TransId"), FieldType::Integer},
                     {QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("ListCount"), FieldType::Currency}});
    if (!lines.fill(m_conn, QStringLiteral("SELECT TransId, GoodsId, ListCount FROM List")))
        return false;

    enum { SumGoods, SumOpening, SumIn, SumOut };
    ResultSet sums({{QStringLiteral("GoodsId"), FieldType::Integer},
                    {QStringLiteral("上期结存"), FieldType::Currency},
                    {QStringLiteral("本期入库"), FieldType::Currency},
                    {QStringLiteral("本期出库"), FieldType::Currency}});
    // Maps a goods id to its place in `totals`; -1 means the goods has had no counted line yet.
    IdIndex<int> sumOf(lines, LineGoods, -1);
    struct Totals
    {
        qint64 goodsId, opening = 0, in = 0, out = 0;
    };
    std::vector<Totals> totals;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const Period p = periodOf.value(qint32(lines.numberAt(row, LineTrans)));
        const qint64 count = lines.numberAt(row, LineCount);
        // A zero line within the period changes neither sum, so it is passed over before an entry
        // is made for its goods.
        if (p == Period::Outside || (p == Period::Within && count == 0))
            continue;
        const qint32 goodsId = qint32(lines.numberAt(row, LineGoods));
        int at = sumOf.value(goodsId);
        if (at < 0) {
            at = int(totals.size());
            sumOf.set(goodsId, at);
            totals.push_back({goodsId});
        }
        // Taken only after the push_back above, which may move the elements and would leave an
        // earlier reference dangling.
        Totals& t = totals[size_t(at)];
        // Before the period a line of either sign goes into the opening stock. Within it the sign
        // decides: 5 adds to the incoming sum, while -5 is subtracted from the outgoing one,
        // turning 0 into 5. The builtin returns true on overflow, hence the negation.
        const bool ok = p == Period::Before ? add(t.opening, count)
                        : count > 0         ? add(t.in, count)
                                            : !__builtin_sub_overflow(t.out, count, &t.out);
        if (!ok) {
            m_conn.setLastError(OutOfRange);
            return false;
        }
    }
    lines.clear();

    // The totals are copied into a result set because the merge takes its source in that form.
    for (const Totals& t : totals) {
        const int row = sums.appendRow();
        sums.setNumber(row, SumGoods, t.goodsId);
        sums.setNumber(row, SumOpening, t.opening);
        sums.setNumber(row, SumIn, t.in);
        sums.setNumber(row, SumOut, t.out);
    }
    // Matches the rows by goods id and adds each sum to its report column; a false result is
    // reported as a figure out of range.
    if (!KeyedMerge(report, GoodsId)
             .add(sums, SumGoods, {{SumOpening, Opening}, {SumIn, In}, {SumOut, Out}})) {
        m_conn.setLastError(OutOfRange);
        return false;
    }
    return true;
}
