#include "core/reports/MovementJournalQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

FieldList MovementJournalQuery::fields()
{
    const auto text = [](const char* name) { return ::Field{QString::fromLatin1(name), FieldType::Text}; };
    const auto money = [](const char* name) { return ::Field{QString::fromLatin1(name), FieldType::Currency}; };
    const auto integer = [](const char* name) { return ::Field{QString::fromLatin1(name), FieldType::Integer}; };
    return {text("TransTypeName"), ::Field{QStringLiteral("TransDate"), FieldType::Date},
            text("TransCode"),     text("GoodsName"),
            text("GoodsUnits"),    money("ListCount"),
            money("ListPrice"),    money("ListTotal"),
            text("GoodsKey"),      text("GoodsCode"),
            text("GoodsPinYin"),   text("CustName"),
            text("UserName"),      text("TransMemo"),
            integer("CustId"),     integer("GoodsTypeId"),
            integer("GoodsId"),    integer("TransId")};
}

bool MovementJournalQuery::fill(ODBCConn& conn, ResultSet& journal, const ReportPeriod::Range& range, Kind kind)
{
    // The special kinds, the documents without partner and the built-in administrator have no rows of their
    // own: fixed rows stand for them.
    QString sql = QStringLiteral(
        "SELECT k.TransTypeName, t.TransDate, t.TransCode, g.GoodsName, g.GoodsUnits, l.ListCount, "
        "l.ListPrice, l.ListTotal, g.GoodsKey, g.GoodsCode, g.GoodsPinYin, c.CustName, u.UserName, "
        "t.TransMemo, t.CustId, g.GoodsTypeId, g.GoodsId, t.TransId "
        "FROM Trans t "
        "JOIN (SELECT TransTypeId, TransTypeName FROM TransType UNION ALL SELECT -1, '出库' "
        "UNION ALL SELECT -2, '入库' UNION ALL SELECT -3, '初始库存' UNION ALL SELECT -4, '库存盘点') k "
        "ON k.TransTypeId = t.TransTypeId "
        "JOIN (SELECT CustId, CustName FROM Cust UNION ALL SELECT -1, '无') c ON c.CustId = t.CustId "
        "JOIN List l ON l.TransId = t.TransId "
        "JOIN (SELECT UserId, UserName FROM SysUser UNION ALL SELECT 0, 'admin') u ON u.UserId = t.UserId "
        "JOIN Goods g ON g.GoodsId = l.GoodsId "
        "WHERE t.TransDate BETWEEN :first AND :last ");
    switch (kind) {
    case Kind::All:
        break;
    case Kind::StockIn:
        sql += QStringLiteral("AND t.TransTypeId = %1 ").arg(AppState::_TransIn);
        break;
    case Kind::StockOut:
        sql += QStringLiteral("AND t.TransTypeId = %1 ").arg(AppState::_TransOut);
        break;
    case Kind::Other:
        sql += QStringLiteral("AND t.TransTypeId NOT IN (%1, %2) ").arg(AppState::_TransIn).arg(AppState::_TransOut);
        break;
    }
    sql += QStringLiteral("ORDER BY t.TransDate, k.TransTypeName");
    return journal.fill(conn, sql, {{QStringLiteral("first"), range.first}, {QStringLiteral("last"), range.last}});
}
