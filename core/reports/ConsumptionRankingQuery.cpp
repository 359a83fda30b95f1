/*
 * Ranks goods by the amount drawn in a period, largest first, and returns at most Places of them.
 * A server connection does the summing and sorting in one SQL statement; otherwise rankInOnePass
 * reads the documents, goods and lines and does the same work in memory. Both ways negate the
 * stored sums, keep only goods whose amount comes out positive and break ties by goods id. run
 * then numbers the rows, whichever way filled them, and returns null on failure.
 */
#include "core/reports/ConsumptionRankingQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/reports/IdIndex.h"

#include <QHash>

#include <algorithm>
#include <vector>

const FieldList& ConsumptionRankingQuery::fields()
{
    // The server SELECT lists its columns in this order, and its ORDER BY 6 DESC, 7 means Amount,
    // then GoodsId. Moving a field means changing that statement too.
    static const FieldList all = {
        {QStringLiteral("名次"), FieldType::Integer},         {QStringLiteral("GoodsKey"), FieldType::Text},
        {QStringLiteral("GoodsName"), FieldType::Text},       {QStringLiteral("GoodsUnits"), FieldType::Text},
        {QStringLiteral("Quantity"), FieldType::Currency},    {QStringLiteral("Amount"), FieldType::Currency},
        {QStringLiteral("GoodsId"), FieldType::Integer},
    };
    return all;
}

std::unique_ptr<ResultSet> ConsumptionRankingQuery::run(const ReportPeriod::Range& range)
{
    auto result = std::make_unique<ResultSet>(fields());
    // Both days of the range are included, as BETWEEN takes in its ends.
    const QVariantMap params{{QStringLiteral("first"), range.first},
                             {QStringLiteral("last"), range.last},
                             {QStringLiteral("kind"), AppState::_TransOut}};
    if (m_conn.isServer()) {
        // A sum past 64 bits fails the cast, and so the query, rather than come back cut.
        if (!result->fill(m_conn,
                          QStringLiteral("SELECT 0, g.GoodsKey, g.GoodsName, g.GoodsUnits, "
                                         "CAST(-SUM(l.ListCount) AS BIGINT), CAST(-SUM(l.ListTotal) AS BIGINT), g.GoodsId "
                                         "FROM Trans t JOIN List l ON l.TransId = t.TransId "
                                         "JOIN Goods g ON g.GoodsId = l.GoodsId "
                                         "WHERE t.TransDate BETWEEN :first AND :last AND t.TransTypeId = :kind "
                                         "GROUP BY g.GoodsId, g.GoodsKey, g.GoodsName, g.GoodsUnits "
                                         "HAVING SUM(l.ListTotal) < 0 ORDER BY 6 DESC, 7 LIMIT %1")
                              .arg(Places),
                          params))
            return nullptr;
    } else if (!rankInOnePass(*result, params)) {
        return nullptr;
    }
    // Ranks come from the row position, replacing the 0 the server statement selects. Equal
    // amounts therefore still get different, consecutive ranks.
    for (int row = 0; row < result->rowCount(); ++row)
        result->setNumber(row, Rank, row + 1);
    return result;
}

bool ConsumptionRankingQuery::rankInOnePass(ResultSet& result, const QVariantMap& params)
{
    ResultSet documents({{QStringLiteral("TransId"), FieldType::Integer}});
    if (!documents.fill(m_conn,
                        QStringLiteral("SELECT TransId FROM Trans "
                                       "WHERE TransDate BETWEEN :first AND :last AND TransTypeId = :kind"),
                        params))
        return false;
    // An empty period is a success with no rows; returning here also keeps numberAt(0, 0) below
    // from reading a row that is not there.
    if (documents.rowCount() == 0)
        return true;
    // Marks the ids of the matching documents; an id that was not set reads as 0.
    IdIndex<char> drawn(documents, 0, 0);
    qint64 firstDocument = documents.numberAt(0, 0), lastDocument = firstDocument;
    for (int row = 0; row < documents.rowCount(); ++row) {
        const qint64 id = documents.numberAt(row, 0);
        drawn.set(qint32(id), 1);
        firstDocument = std::min(firstDocument, id);
        lastDocument = std::max(lastDocument, id);
    }
    documents.clear();

    ResultSet goods({{QStringLiteral("GoodsId"), FieldType::Integer}});
    if (!goods.fill(m_conn, QStringLiteral("SELECT GoodsId FROM Goods")))
        return false;
    // Maps a goods id to its row in goods. That row number also indexes quantity and amount, so
    // goods must stay filled and in the same order until the end.
    IdIndex<int> rowOfGoods(goods, 0, -1);
    for (int row = 0; row < goods.rowCount(); ++row)
        rowOfGoods.set(qint32(goods.numberAt(row, 0)), row);

    enum { LineTrans, LineGoods, LineCount, LineTotal };
    ResultSet lines({{QStringLiteral("TransId"), FieldType::Integer},
                     {QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("ListCount"), FieldType::Currency},
                     {QStringLiteral("ListTotal"), FieldType::Currency}});
    // The id range can take in documents of other kinds or dates: with documents 10 and 14 the
    // lines of 11 to 13 are read as well. The drawn test in the loop drops them.
    if (!lines.fill(m_conn,
                    QStringLiteral("SELECT TransId, GoodsId, ListCount, ListTotal FROM List "
                                   "WHERE TransId BETWEEN :first AND :last"),
                    {{QStringLiteral("first"), firstDocument}, {QStringLiteral("last"), lastDocument}}))
        return false;
    std::vector<Currency> quantity(static_cast<size_t>(goods.rowCount())), amount(quantity.size());
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (!drawn.value(qint32(lines.numberAt(row, LineTrans))))
            continue;
        const int g = rowOfGoods.value(qint32(lines.numberAt(row, LineGoods)));
        if (g < 0)
            continue; // a goods that is gone is not ranked
        // Subtracting turns the negative stored values into positive totals: lines of -3 and +1
        // give 0 + 3 = 3, then 3 - 1 = 2. A difference out of range comes back empty and fails the
        // whole query, so no wrong total is ever ranked.
        const auto q = Currency::checkedDifference(quantity[size_t(g)], lines.currencyAt(row, LineCount));
        const auto a = Currency::checkedDifference(amount[size_t(g)], lines.currencyAt(row, LineTotal));
        if (!q || !a) {
            m_conn.setLastError(QStringLiteral("领用的合计超出了可以计算的范围。"));
            return false;
        }
        quantity[size_t(g)] = *q;
        amount[size_t(g)] = *a;
    }
    lines.clear();

    // The largest amounts first, equal ones by goods id.
    std::vector<int> ranked;
    // The counterpart of HAVING SUM(l.ListTotal) < 0: goods whose lines cancel out or come back in
    // net are left out.
    for (int g = 0; g < goods.rowCount(); ++g)
        if (amount[size_t(g)] > Currency())
            ranked.push_back(g);
    // partial_sort does not preserve the order of equal elements, so the goods id decides ties and
    // keeps the result repeatable.
    const auto before = [&](int a, int b) {
        return amount[size_t(a)] != amount[size_t(b)] ? amount[size_t(a)] > amount[size_t(b)]
                                                      : goods.numberAt(a, 0) < goods.numberAt(b, 0);
    };
    // Fewer goods than Places may qualify; without the minimum the middle iterator would run past
    // the end.
    const size_t places = std::min(ranked.size(), size_t(Places));
    std::partial_sort(ranked.begin(), ranked.begin() + qsizetype(places), ranked.end(), before);
    ranked.resize(places);
    // The IN list below needs at least one entry.
    if (ranked.empty())
        return true;

    QStringList names;
    QVariantMap ids;
    // Three goods give the list ":g0, :g1, :g2", bound under the keys g0, g1 and g2 without the
    // colon.
    for (size_t i = 0; i < ranked.size(); ++i) {
        names << QStringLiteral(":g%1").arg(i);
        ids.insert(QStringLiteral("g%1").arg(i), goods.numberAt(ranked[i], 0));
    }
    enum { NameId, NameKey, NameName, NameUnits };
    ResultSet texts({{QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("GoodsKey"), FieldType::Text},
                     {QStringLiteral("GoodsName"), FieldType::Text},
                     {QStringLiteral("GoodsUnits"), FieldType::Text}});
    if (!texts.fill(m_conn,
                    QStringLiteral("SELECT GoodsId, GoodsKey, GoodsName, GoodsUnits FROM Goods WHERE GoodsId IN (%1)")
                        .arg(names.join(QStringLiteral(", "))),
                    ids))
        return false;
    // The IN query returns its rows in no particular order, so they are looked up by id while the
    // loop below follows the ranking.
    QHash<qint64, int> textOf;
    for (int row = 0; row < texts.rowCount(); ++row)
        textOf.insert(texts.numberAt(row, NameId), row);
    for (const int g : ranked) {
        const qint64 id = goods.numberAt(g, 0);
        // A goods deleted since its id was read has no texts and is skipped. The ranks stay
        // without gaps because run assigns them afterwards.
        const int t = textOf.value(id, -1);
        if (t < 0)
            continue;
        const int row = result.appendRow();
        result.setText(row, GoodsKey, texts.textAt(t, NameKey));
        result.setText(row, GoodsName, texts.textAt(t, NameName));
        result.setText(row, GoodsUnits, texts.textAt(t, NameUnits));
        result.setCurrency(row, Quantity, quantity[size_t(g)]);
        result.setCurrency(row, Amount, amount[size_t(g)]);
        result.setNumber(row, GoodsId, id);
    }
    result.refresh();
    return true;
}
