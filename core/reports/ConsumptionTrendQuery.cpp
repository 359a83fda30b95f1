#include "core/reports/ConsumptionTrendQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/reports/ReportMonths.h"

#include <QHash>

#include <vector>

std::optional<ConsumptionTrendQuery::Result> ConsumptionTrendQuery::run(const ReportPeriod::Range& range,
                                                                        Measure measure, int recipientId,
                                                                        const QDate& today)
{
    const std::optional<QList<QDate>> months = ReportMonths::withData(m_conn, range, today);
    if (!months)
        return std::nullopt;

    enum { SumMonth, SumGroup, SumName, SumValue };
    ResultSet sums({{QStringLiteral("month"), FieldType::Text},
                    {QStringLiteral("GroupKey"), FieldType::Integer},
                    {QStringLiteral("GroupName"), FieldType::Text},
                    {QStringLiteral("Value"), FieldType::Currency}});
    const QString value = measure == Measure::Amount ? QStringLiteral("l.ListTotal") : QStringLiteral("l.ListCount");
    const bool oneRecipient = recipientId != 0;
    const QString group = oneRecipient ? QStringLiteral("c.CustId, c.CustName") : QStringLiteral("ct.CustTypeId, ct.CustTypeName");
    QVariantMap params{{QStringLiteral("first"), range.first},
                       {QStringLiteral("last"), range.last},
                       {QStringLiteral("kind"), AppState::_TransOut}};
    if (oneRecipient)
        params.insert(QStringLiteral("cust"), recipientId);
    // A sum past 64 bits fails the cast, and so the query, rather than come back cut.
    const QString sql =
        QStringLiteral("SELECT substr(t.TransDate, 1, 7), %1, CAST(-SUM(%2) AS BIGINT) "
                       "FROM Trans t JOIN List l ON l.TransId = t.TransId JOIN Goods g ON g.GoodsId = l.GoodsId "
                       "JOIN Cust c ON c.CustId = t.CustId %3"
                       "WHERE t.TransDate BETWEEN :first AND :last AND t.TransTypeId = :kind %4"
                       "GROUP BY substr(t.TransDate, 1, 7), %1")
            .arg(group, value,
                 oneRecipient ? QString() : QStringLiteral("JOIN CustType ct ON ct.CustTypeId = c.CustTypeId "),
                 oneRecipient ? QStringLiteral("AND t.CustId = :cust ") : QString());
    if (!sums.fill(m_conn, sql, params))
        return std::nullopt;

    // The series in name order; two categories of one name stay two series.
    sums.sortRows(SumName);
    Result result;
    QHash<qint64, int> seriesOf;
    for (int row = 0; row < sums.rowCount(); ++row) {
        const qint64 key = sums.numberAt(row, SumGroup);
        if (!seriesOf.contains(key)) {
            seriesOf.insert(key, int(result.series.size()));
            result.series.append(sums.textAt(row, SumName).toString().trimmed());
        }
    }
    FieldList fields = {{QStringLiteral("月份"), FieldType::Text}, {QStringLiteral("MonthFirst"), FieldType::Date}};
    for (int s = 0; s < result.series.size(); ++s)
        fields.append({QStringLiteral("S%1").arg(s), FieldType::Currency});
    fields.append({QStringLiteral("合计"), FieldType::Currency});
    result.table = std::make_unique<ResultSet>(fields);
    ResultSet& table = *result.table;

    QHash<QString, int> rowOfMonth;
    table.reserve(months->size());
    for (const QDate& m : *months) {
        const int row = table.appendRow();
        table.setText(row, MonthName, ReportMonths::name(m));
        table.setDate(row, MonthFirst, m);
        rowOfMonth.insert(ReportMonths::key(m), row);
    }
    const int total = result.totalField();
    for (int s = 0; s < sums.rowCount(); ++s) {
        const auto row = rowOfMonth.constFind(sums.textAt(s, SumMonth).toString());
        if (row == rowOfMonth.cend())
            continue; // a date the months of the range do not hold: none is stored so
        const int field = FirstSeries + seriesOf.value(sums.numberAt(s, SumGroup));
        qint64 cell = table.numberAt(*row, field), sum = table.numberAt(*row, total);
        const qint64 add = sums.numberAt(s, SumValue);
        if (__builtin_add_overflow(cell, add, &cell) || __builtin_add_overflow(sum, add, &sum)) {
            m_conn.setLastError(QStringLiteral("领用的合计超出了可以计算的范围。"));
            return std::nullopt;
        }
        table.setNumber(*row, field, cell);
        table.setNumber(*row, total, sum);
    }
    table.refresh();
    return result;
}
