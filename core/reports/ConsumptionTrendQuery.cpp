/*
 * Builds a month-by-series table of stock-out figures. The run method gets the months, has one of
 * two helpers fill a flat list of sums, and pivots that list into one column per series plus a
 * total. A server groups the sums in a single query; otherwise documents, goods and lines are read
 * one after the other and joined in memory. Both ways take their document filter from the same
 * selection and must deliver the same four fields with the same sign, because the pivot does not
 * know which one ran.
 */
#include "core/reports/ConsumptionTrendQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/reports/IdIndex.h"
#include "core/reports/ReportMonths.h"

#include <QHash>

#include <algorithm>
#include <utility>

#include <vector>

namespace {

// Positions in sumFields(), which are also the column order of the grouped SELECT; the three must
// change together.
enum { SumMonth, SumGroup, SumName, SumValue };

FieldList sumFields()
{
    return {{QStringLiteral("month"), FieldType::Text},
            {QStringLiteral("GroupKey"), FieldType::Integer},
            {QStringLiteral("GroupName"), FieldType::Text},
            {QStringLiteral("Value"), FieldType::Currency}};
}

const QString OutOfRange = QStringLiteral("领用的合计超出了可以计算的范围。");

// The stock-out documents of the range with the recipient or category they count for (inner joins).
struct Selection
{
    // The group text holds exactly two columns, key before name, because it fills the SumGroup and
    // SumName places and is reused as it stands in GROUP BY.
    QString group, joins, condition;
    QVariantMap params;
};

Selection selection(const ReportPeriod::Range& range, int recipientId)
{
    Selection s;
    const bool oneRecipient = recipientId != 0;
    s.group = oneRecipient ? QStringLiteral("c.CustId, c.CustName") : QStringLiteral("ct.CustTypeId, ct.CustTypeName");
    // Cust is joined even for one recipient, so that documents whose recipient is gone drop out in
    // both cases. The pieces are glued together, hence the space at the end of each.
    s.joins = QStringLiteral("JOIN Cust c ON c.CustId = t.CustId ") +
              (oneRecipient ? QString() : QStringLiteral("JOIN CustType ct ON ct.CustTypeId = c.CustTypeId "));
    s.condition = QStringLiteral("WHERE t.TransDate BETWEEN :first AND :last AND t.TransTypeId = :kind ") +
                  (oneRecipient ? QStringLiteral("AND t.CustId = :cust ") : QString());
    s.params = {{QStringLiteral("first"), range.first},
                {QStringLiteral("last"), range.last},
                {QStringLiteral("kind"), AppState::_TransOut}};
    // Added only when the condition names :cust, so that parameters and placeholders match.
    if (oneRecipient)
        s.params.insert(QStringLiteral("cust"), recipientId);
    return s;
}

} // namespace

// Stock-outs are stored as negative figures, so the sum is negated to show what was drawn as
// positive. Goods is joined although no column of it is selected: the join alone leaves out lines
// whose goods is gone.
bool ConsumptionTrendQuery::sumOnServer(ResultSet& sums, const ReportPeriod::Range& range, Measure measure,
                                        int recipientId)
{
    const Selection s = selection(range, recipientId);
    const QString value = measure == Measure::Amount ? QStringLiteral("l.ListTotal") : QStringLiteral("l.ListCount");
    // A sum past 64 bits fails the cast, and so the query, rather than come back cut.
    return sums.fill(m_conn,
                     QStringLiteral("SELECT substr(t.TransDate, 1, 7), %1, CAST(-SUM(%2) AS BIGINT) "
                                    "FROM Trans t JOIN List l ON l.TransId = t.TransId "
                                    "JOIN Goods g ON g.GoodsId = l.GoodsId %3%4"
                                    "GROUP BY substr(t.TransDate, 1, 7), %1")
                         .arg(s.group, value, s.joins, s.condition),
                     s.params);
}

// Repeats the grouped query by hand. Documents 10 and 14 of one month and category share a cell;
// lines of -5 and -2 on them give 0 - (-5) - (-2) = 7. Fails when a read fails or a total
// overflows, and appends to the sums only after every line has been added.
bool ConsumptionTrendQuery::sumInOnePass(ResultSet& sums, const ReportPeriod::Range& range, Measure measure,
                                         int recipientId)
{
    // Each document with the cell it counts in: one per month and recipient or category.
    const Selection s = selection(range, recipientId);
    enum { DocTrans, DocMonth, DocGroup, DocName };
    ResultSet documents({{QStringLiteral("TransId"), FieldType::Integer},
                         {QStringLiteral("month"), FieldType::Text},
                         {QStringLiteral("GroupKey"), FieldType::Integer},
                         {QStringLiteral("GroupName"), FieldType::Text}});
    if (!documents.fill(m_conn,
                        QStringLiteral("SELECT t.TransId, substr(t.TransDate, 1, 7), %1 FROM Trans t %2%3")
                            .arg(s.group, s.joins, s.condition),
                        s.params))
        return false;
    // -1 marks an id that is no selected document, since 0 is a valid cell.
    IdIndex<int> cellOf(documents, DocTrans, -1);
    // Keyed by the group's id and not its name, so that two categories of one name keep separate
    // cells.
    QHash<std::pair<QString, qint64>, int> cells;
    struct Cell
    {
        int document; // a row of `documents` that names it
        Currency total;
        bool counted = false; // a line of a stored goods falls in it
    };
    std::vector<Cell> totals;
    qint64 firstDocument = -1, lastDocument = -1;
    for (int row = 0; row < documents.rowCount(); ++row) {
        const auto key = std::pair(documents.textAt(row, DocMonth).toString(), documents.numberAt(row, DocGroup));
        auto at = cells.constFind(key);
        if (at == cells.cend()) {
            // The size before the push_back below is the index the new cell is about to get, so
            // the two steps must stay in this order.
            at = cells.insert(key, int(totals.size()));
            totals.push_back({row, Currency(), false});
        }
        const qint64 id = documents.numberAt(row, DocTrans);
        cellOf.set(qint32(id), *at);
        // The lowest and highest document id bound the read of the lines further down; -1 means no
        // document has been seen yet.
        firstDocument = firstDocument < 0 ? id : std::min(firstDocument, id);
        lastDocument = std::max(lastDocument, id);
    }
    // No documents is a success with no sums: the table still gets its months, in zeros and
    // without series.
    if (firstDocument < 0)
        return true;

    ResultSet goods({{QStringLiteral("GoodsId"), FieldType::Integer}});
    if (!goods.fill(m_conn, QStringLiteral("SELECT GoodsId FROM Goods")))
        return false;
    // Stands in for the inner join with Goods: 1 for a stored goods, 0 for an id that no longer
    // has a row.
    IdIndex<char> stored(goods, 0, 0);
    for (int row = 0; row < goods.rowCount(); ++row)
        stored.set(qint32(goods.numberAt(row, 0)), 1);

    enum { LineTrans, LineGoods, LineValue };
    ResultSet lines({{QStringLiteral("TransId"), FieldType::Integer},
                     {QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("Value"), FieldType::Currency}});
    // The id range may also take in lines of documents outside the selection, such as document 12
    // between 10 and 14; the cell lookup below drops them.
    if (!lines.fill(m_conn,
                    QStringLiteral("SELECT TransId, GoodsId, %1 FROM List WHERE TransId BETWEEN :first AND :last")
                        .arg(measure == Measure::Amount ? QStringLiteral("ListTotal") : QStringLiteral("ListCount")),
                    {{QStringLiteral("first"), firstDocument}, {QStringLiteral("last"), lastDocument}}))
        return false;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const int cell = cellOf.value(qint32(lines.numberAt(row, LineTrans)));
        if (cell < 0 || !stored.value(qint32(lines.numberAt(row, LineGoods))))
            continue;
        Cell& total = totals[size_t(cell)];
        // Set even when the line's value is zero, because a grouped query also returns a group
        // whose sum is zero.
        total.counted = true;
        // Subtracting turns the negative stored figure into a positive total, as the minus sign
        // does in the server's query.
        const auto drawn = Currency::checkedDifference(total.total, lines.currencyAt(row, LineValue));
        if (!drawn) {
            m_conn.setLastError(OutOfRange);
            return false;
        }
        total.total = *drawn;
    }
    for (const Cell& cell : totals) {
        // Without a counted line the inner joins would yield no group, so the cell must not bring
        // in a series of its own.
        if (!cell.counted)
            continue;
        const int row = sums.appendRow();
        sums.setText(row, SumMonth, documents.textAt(cell.document, DocMonth));
        sums.setNumber(row, SumGroup, documents.numberAt(cell.document, DocGroup));
        sums.setText(row, SumName, documents.textAt(cell.document, DocName));
        sums.setCurrency(row, SumValue, cell.total);
    }
    sums.refresh();
    return true;
}

std::optional<ConsumptionTrendQuery::Result> ConsumptionTrendQuery::run(const ReportPeriod::Range& range,
                                                                        Measure measure, int recipientId,
                                                                        const QDate& today)
{
    const std::optional<QList<QDate>> months = ReportMonths::withData(m_conn, range, today);
    if (!months)
        return std::nullopt;

    ResultSet sums(sumFields());
    if (!(m_conn.isServer() ? sumOnServer(sums, range, measure, recipientId)
                            : sumInOnePass(sums, range, measure, recipientId)))
        return std::nullopt;

    // The series in name order; two categories of one name stay two series.
    sums.sortRows(SumName);
    Result result;
    // Maps a group key to its column position. The rows are already sorted by name, so numbering
    // the keys as they first appear puts the series in name order.
    QHash<qint64, int> seriesOf;
    for (int row = 0; row < sums.rowCount(); ++row) {
        const qint64 key = sums.numberAt(row, SumGroup);
        if (!seriesOf.contains(key)) {
            seriesOf.insert(key, int(result.series.size()));
            result.series.append(sums.textAt(row, SumName).toString().trimmed());
        }
    }
    FieldList fields = {{QStringLiteral("月份"), FieldType::Text}, {QStringLiteral("MonthFirst"), FieldType::Date}};
    // Numbered field names stay distinct even when two categories share a name; the names to show
    // are in result.series.
    for (int s = 0; s < result.series.size(); ++s)
        fields.append({QStringLiteral("S%1").arg(s), FieldType::Currency});
    // The total must come last, where totalField() expects it: with three series it is field 2 + 3
    // = 5.
    fields.append({QStringLiteral("合计"), FieldType::Currency});
    result.table = std::make_unique<ResultSet>(fields);
    ResultSet& table = *result.table;

    // ReportMonths::key has to give the same text as the first seven characters of TransDate, or
    // the sums find no row.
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
        // The key is sure to be found, as the loop above entered every group key of these same
        // rows.
        const int field = FirstSeries + seriesOf.value(sums.numberAt(s, SumGroup));
        const Currency add = sums.currencyAt(s, SumValue);
        // Both sums are checked before either is stored, so a cell and its month's total cannot
        // drift apart.
        const auto cell = Currency::checkedSum(table.currencyAt(*row, field), add);
        const auto sum = Currency::checkedSum(table.currencyAt(*row, total), add);
        if (!cell || !sum) {
            m_conn.setLastError(OutOfRange);
            return std::nullopt;
        }
        table.setCurrency(*row, field, *cell);
        table.setCurrency(*row, total, *sum);
    }
    table.refresh();
    return result;
}
