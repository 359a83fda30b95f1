#pragma once

#include "core/datalib/ResultSet.h"
#include "core/proc/ReportPeriod.h"

#include <memory>

class ODBCConn;

// The movement summary: for every goods of an existing category, ordered by name, the stock before the first
// day, what came in and went out from the first to the last day (both included), the net change and the
// closing stock, beside its current stock and cost. Every document line counts by its sign, whatever its
// kind.
//
// The lines are summed per goods in one pass over the line table, each line's period found from its
// document's date, instead of three grouped joins of the lines with their documents.
class StockMovementQuery
{
public:
    enum Field {
        GoodsKey,
        GoodsName,
        GoodsUnits,
        Opening, // 上期结存
        In,      // 本期入库
        Out,     // 本期出库, a positive figure
        Net,     // 本期发生
        Closing, // 期末结存
        GoodsStorage,
        GoodsCost,
        GoodsTypeName,
        GoodsCode,
        GoodsPinYin,
        GoodsMemo,
        GoodsTypeId,
        GoodsId,
    };
    static const FieldList& fields();

    explicit StockMovementQuery(ODBCConn& conn) : m_conn(conn) {}

    // None when a query fails or a sum leaves the 64-bit range; the connection's lastError says why.
    std::unique_ptr<ResultSet> run(const ReportPeriod::Range& period);

private:
    // The lines summed per goods in one pass in memory, on either backend: the benchmark's grouped join takes
    // five times as long on SQLite, and on the server its grouping takes 0.8 s where the pass takes 0.5 s.
    bool addMovements(ResultSet& report, const ReportPeriod::Range& period);

    ODBCConn& m_conn;
};
