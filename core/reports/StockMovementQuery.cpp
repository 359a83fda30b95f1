#include "core/reports/StockMovementQuery.h"

#include "core/datalib/ODBCConn.h"
#include "core/reports/KeyedMerge.h"

#include <QHash>

namespace {

const QString OutOfRange = QStringLiteral("数量的合计超出了可以计算的范围。");

enum class Period : quint8 { Before, Within, Outside };

bool add(qint64& sum, qint64 value)
{
    return !__builtin_add_overflow(sum, value, &sum);
}

} // namespace

const FieldList& StockMovementQuery::fields()
{
    static const FieldList all = {
        {QStringLiteral("GoodsKey"), FieldType::Text},     {QStringLiteral("GoodsName"), FieldType::Text},
        {QStringLiteral("GoodsUnits"), FieldType::Text},   {QStringLiteral("上期结存"), FieldType::Currency},
        {QStringLiteral("本期入库"), FieldType::Currency}, {QStringLiteral("本期出库"), FieldType::Currency},
        {QStringLiteral("本期发生"), FieldType::Currency}, {QStringLiteral("期末结存"), FieldType::Currency},
        {QStringLiteral("GoodsStorage"), FieldType::Currency}, {QStringLiteral("GoodsCost"), FieldType::Currency},
        {QStringLiteral("GoodsTypeName"), FieldType::Text}, {QStringLiteral("GoodsCode"), FieldType::Text},
        {QStringLiteral("GoodsPinYin"), FieldType::Text},  {QStringLiteral("GoodsMemo"), FieldType::Text},
        {QStringLiteral("GoodsTypeId"), FieldType::Integer}, {QStringLiteral("GoodsId"), FieldType::Integer},
    };
    return all;
}

std::unique_ptr<ResultSet> StockMovementQuery::run(const ReportPeriod::Range& period)
{
    auto report = std::make_unique<ResultSet>(fields());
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
        qint64 net, closing;
        if (__builtin_sub_overflow(in, out, &net) ||
            __builtin_add_overflow(report->numberAt(row, Opening), net, &closing)) {
            m_conn.setLastError(OutOfRange);
            return nullptr;
        }
        report->setNumber(row, Net, net);
        report->setNumber(row, Closing, closing);
    }
    report->sortRows(GoodsName);
    return report;
}

bool StockMovementQuery::addMovements(ResultSet& report, const ReportPeriod::Range& period)
{
    ResultSet documents({{QStringLiteral("TransId"), FieldType::Integer}, {QStringLiteral("TransDate"), FieldType::Date}});
    if (!documents.fill(m_conn, QStringLiteral("SELECT TransId, TransDate FROM Trans")))
        return false;
    const qint64 first = period.first.toJulianDay();
    const qint64 last = period.last.toJulianDay();
    QHash<qint32, Period> periodOf;
    periodOf.reserve(documents.rowCount());
    for (int row = 0; row < documents.rowCount(); ++row) {
        const qint64 day = documents.numberAt(row, 1);
        // A document without a date belongs to no period, as it passes no date comparison in SQL.
        const Period p = day == 0    ? Period::Outside
                         : day < first ? Period::Before
                         : day <= last ? Period::Within
                                       : Period::Outside;
        periodOf.insert(qint32(documents.numberAt(row, 0)), p);
    }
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
    QHash<qint32, int> sumOf;
    struct Totals
    {
        qint64 opening = 0, in = 0, out = 0;
    };
    std::vector<Totals> totals;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const auto p = periodOf.constFind(qint32(lines.numberAt(row, LineTrans)));
        if (p == periodOf.constEnd() || *p == Period::Outside)
            continue;
        const qint64 count = lines.numberAt(row, LineCount);
        if (*p == Period::Within && count == 0)
            continue;
        const qint32 goodsId = qint32(lines.numberAt(row, LineGoods));
        auto at = sumOf.constFind(goodsId);
        if (at == sumOf.constEnd()) {
            at = sumOf.insert(goodsId, int(totals.size()));
            totals.emplace_back();
        }
        Totals& t = totals[size_t(*at)];
        const bool ok = *p == Period::Before ? add(t.opening, count)
                        : count > 0          ? add(t.in, count)
                                             : !__builtin_sub_overflow(t.out, count, &t.out);
        if (!ok) {
            m_conn.setLastError(OutOfRange);
            return false;
        }
    }
    lines.clear();

    for (auto it = sumOf.cbegin(); it != sumOf.cend(); ++it) {
        const Totals& t = totals[size_t(it.value())];
        const int row = sums.appendRow();
        sums.setNumber(row, SumGoods, it.key());
        sums.setNumber(row, SumOpening, t.opening);
        sums.setNumber(row, SumIn, t.in);
        sums.setNumber(row, SumOut, t.out);
    }
    if (!KeyedMerge(report, GoodsId).add(sums, SumGoods, {{SumOpening, Opening}, {SumIn, In}, {SumOut, Out}})) {
        m_conn.setLastError(OutOfRange);
        return false;
    }
    return true;
}
