#pragma once

#include "core/datalib/ResultSet.h"
#include "core/proc/ReportPeriod.h"

#include <QVariantMap>
#include <memory>

class ODBCConn;

// The goods drawn for the largest amounts in a range: the stock-out lines of the range summed per goods (as
// 货品出库报表 sums them, goods that are gone left out), the 20 largest positive amounts, largest first (equal
// amounts by goods id).
class ConsumptionRankingQuery
{
public:
    static constexpr int Places = 20;
    enum Field { Rank, GoodsKey, GoodsName, GoodsUnits, Quantity, Amount, GoodsId };
    static const FieldList& fields();

    explicit ConsumptionRankingQuery(ODBCConn& conn) : m_conn(conn) {}

    // None when the query fails; the connection's lastError says why.
    std::unique_ptr<ResultSet> run(const ReportPeriod::Range& range);

private:
    // On SQLite the stock-outs' lines read once and summed per goods, as the movement summary sums them; a
    // server groups and ranks them itself.
    bool rankInOnePass(ResultSet& result, const QVariantMap& params);

    ODBCConn& m_conn;
};
