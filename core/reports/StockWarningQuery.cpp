/*
 * Lists the goods on one side of a stock limit with a single SQL statement and puts them in name
 * order in memory. The requested list decides both the limit column and the comparison, the rows
 * go into a ResultSet shaped by the field list, and a failed query ends the run before any
 * sorting. The SELECT, the field list and the header's enum must keep the same column order.
 */
#include "core/reports/StockWarningQuery.h"

const FieldList& StockWarningQuery::fields()
{
    static const FieldList all = {
        {QStringLiteral("GoodsKey"), FieldType::Text},
        {QStringLiteral("GoodsName"), FieldType::Text},
        {QStringLiteral("GoodsUnits"), FieldType::Text},
        {QStringLiteral("GoodsStorage"), FieldType::Currency},
        {QStringLiteral("GoodsLimit"), FieldType::Currency},
        {QStringLiteral("GoodsCode"), FieldType::Text},
        {QStringLiteral("GoodsPinYin"), FieldType::Text},
        {QStringLiteral("GoodsTypeName"), FieldType::Text},
        {QStringLiteral("GoodsCost"), FieldType::Currency},
        {QStringLiteral("GoodsMemo"), FieldType::Text},
        {QStringLiteral("GoodsTypeId"), FieldType::Integer},
        {QStringLiteral("GoodsId"), FieldType::Integer},
    };
    return all;
}

std::unique_ptr<ResultSet> StockWarningQuery::run(List list)
{
    const bool shortList = list == List::Short;
    // One statement serves both lists. The short list compares GoodsStorage < GoodsDownStorage, so
    // a stock of 3 against a limit of 5 is listed and a stock of 5 is not.
    const QString limit =
        shortList ? QStringLiteral("g.GoodsDownStorage") : QStringLiteral("g.GoodsUpStorage");
    auto result = std::make_unique<ResultSet>(fields());
    // %1 stands in the statement twice and arg replaces both, so the limit shown is the one
    // compared.
    if (!result->fill(m_conn,
                      QStringLiteral("SELECT g.GoodsKey, g.GoodsName, g.GoodsUnits, g.GoodsStorage, %1, "
                                     "g.GoodsCode, g.GoodsPinYin, t.GoodsTypeName, g.GoodsCost, g.GoodsMemo, "
                                     "g.GoodsTypeId, g.GoodsId "
                                     "FROM Goods g JOIN GoodsType t ON t.GoodsTypeId = g.GoodsTypeId "
                                     "WHERE g.GoodsStorage %2 %1 ORDER BY g.GoodsId")
                          .arg(limit, shortList ? QStringLiteral("<") : QStringLiteral(">"))))
        return nullptr;
    result->sortRows(GoodsName);
    return result;
}
