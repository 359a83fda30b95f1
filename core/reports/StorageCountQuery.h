#pragma once

#include "core/datalib/ResultSet.h"

#include <memory>
#include <optional>

class ODBCConn;

// The current stock: every goods with its stock, cost and stock value in the order the goods are stored, and
// one summary row per category that has goods of its own, ordered by category name, then id. Goods of
// sub-categories count only in their own category; goods whose category is gone are in the detail alone.
class StorageCountQuery
{
public:
    enum DetailField {
        GoodsKey,
        GoodsName,
        GoodsUnits,
        GoodsStorage,
        GoodsCost,
        GoodsValue, // stock × cost, rounded as every product of amounts
        GoodsCode,
        GoodsPinYin,
        GoodsMemo,
        GoodsTypeId,
    };
    enum SummaryField { TypeName, TypeStorage, TypeValue, TypeId };
    static const FieldList& detailFields();
    static const FieldList& summaryFields();

    struct Result
    {
        std::unique_ptr<ResultSet> summary;
        std::unique_ptr<ResultSet> detail;
    };

    explicit StorageCountQuery(ODBCConn& conn) : m_conn(conn) {}

    // None when a query fails or a sum leaves the 64-bit range; the connection's lastError says why.
    std::optional<Result> run();

private:
    ODBCConn& m_conn;
};
