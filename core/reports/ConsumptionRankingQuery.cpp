#include "core/reports/ConsumptionRankingQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

const FieldList& ConsumptionRankingQuery::fields()
{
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
                      {{QStringLiteral("first"), range.first},
                       {QStringLiteral("last"), range.last},
                       {QStringLiteral("kind"), AppState::_TransOut}}))
        return nullptr;
    for (int row = 0; row < result->rowCount(); ++row)
        result->setNumber(row, Rank, row + 1);
    return result;
}
