#pragma once

#include "core/datalib/ResultSet.h"

#include <memory>

class ODBCConn;

// The goods of an existing category whose current stock lies strictly outside one of their limits, ordered by
// name: below the lower limit (short) or above the upper one (overstock). A limit of 0 is a limit like any.
class StockWarningQuery
{
public:
    enum class List { Short = 1, Overstock = 2 };
    enum Field {
        GoodsKey,
        GoodsName,
        GoodsUnits,
        GoodsStorage,
        GoodsLimit, // GoodsDownStorage in the short list, GoodsUpStorage in the overstock list
        GoodsCode,
        GoodsPinYin,
        GoodsTypeName,
        GoodsCost,
        GoodsMemo,
        GoodsTypeId,
        GoodsId,
    };
    static const FieldList& fields();

    explicit StockWarningQuery(ODBCConn& conn) : m_conn(conn) {}

    // None when the query fails; the connection's lastError says why.
    std::unique_ptr<ResultSet> run(List list);

private:
    ODBCConn& m_conn;
};
