/*
 * Reads the current stock as a detail list and a summary per category, computing the money values
 * here instead of in SQL. The detail comes first because its finished values are what the summary
 * adds up. A failed query or an overflowing total drops both sets, so a caller never gets one
 * without the other.
 */
#include "core/reports/StorageCountQuery.h"

#include "core/datalib/ODBCConn.h"
#include "core/reports/KeyedMerge.h"

const FieldList& StorageCountQuery::detailFields()
{
    static const FieldList all = {
        {QStringLiteral("GoodsKey"), FieldType::Text},
        {QStringLiteral("GoodsName"), FieldType::Text},
        {QStringLiteral("GoodsUnits"), FieldType::Text},
        {QStringLiteral("GoodsStorage"), FieldType::Currency},
        {QStringLiteral("GoodsCost"), FieldType::Currency},
        {QStringLiteral("GoodsValue"), FieldType::Currency},
        {QStringLiteral("GoodsCode"), FieldType::Text},
        {QStringLiteral("GoodsPinYin"), FieldType::Text},
        {QStringLiteral("GoodsMemo"), FieldType::Text},
        {QStringLiteral("GoodsTypeId"), FieldType::Integer},
    };
    return all;
}

const FieldList& StorageCountQuery::summaryFields()
{
    static const FieldList all = {
        {QStringLiteral("GoodsTypeName"), FieldType::Text},
        {QStringLiteral("GoodsStorage"), FieldType::Currency},
        {QStringLiteral("GoodsValue"), FieldType::Currency},
        {QStringLiteral("GoodsTypeId"), FieldType::Integer},
    };
    return all;
}

std::optional<StorageCountQuery::Result> StorageCountQuery::run()
{
    // The initialisers follow the order of Result's members, summary before detail.
    Result result{std::make_unique<ResultSet>(summaryFields()), std::make_unique<ResultSet>(detailFields())};
    ResultSet& detail = *result.detail;
    // The literal 0 holds the place of GoodsValue until the loop below fills it.
    if (!detail.fill(m_conn,
                     QStringLiteral("SELECT GoodsKey, GoodsName, GoodsUnits, GoodsStorage, GoodsCost, 0, "
                                    "GoodsCode, GoodsPinYin, GoodsMemo, GoodsTypeId "
                                    "FROM Goods ORDER BY GoodsId")))
        return std::nullopt;
    // The product needs more than 64 bits on the way, which SQL does not give.
    for (int row = 0; row < detail.rowCount(); ++row)
        detail.setCurrency(row, GoodsValue,
                           detail.currencyAt(row, GoodsStorage) * detail.currencyAt(row, GoodsCost));

    ResultSet& summary = *result.summary;
    // The inner join leaves out categories without goods as well as goods without a category. The
    // literal 0 is the start of each TypeValue total.
    if (!summary.fill(m_conn, QStringLiteral("SELECT t.GoodsTypeName, SUM(g.GoodsStorage), 0, t.GoodsTypeId "
                                             "FROM GoodsType t JOIN Goods g ON g.GoodsTypeId = t.GoodsTypeId "
                                             "GROUP BY t.GoodsTypeId ORDER BY t.GoodsTypeId")))
        return std::nullopt;
    // Adds each detail row's GoodsValue to the summary row with the same category id: values of
    // 12.50 and 7.50 in category 3 make 20.00. No query failed when this returns false, so the
    // error text has to be set here.
    if (!KeyedMerge(summary, TypeId).add(detail, GoodsTypeId, {{GoodsValue, TypeValue}})) {
        m_conn.setLastError(QStringLiteral("库存金额的合计超出了可以计算的范围。"));
        return std::nullopt;
    }
    summary.sortRows(TypeName);
    return result;
}
