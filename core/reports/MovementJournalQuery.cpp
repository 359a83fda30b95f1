#include "core/reports/MovementJournalQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

#include <QSqlQuery>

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
    // A range holding much of the file is read line by line in storage order, each line finding its document
    // by key; a short one goes from the documents of its days to their lines. Both give the same rows.
    QSqlQuery documents(conn.db());
    documents.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM Trans WHERE TransDate BETWEEN :first AND :last),"
                                     " (SELECT COUNT(*) FROM Trans)"));
    documents.bindValue(QStringLiteral(":first"), range.first.toString(Qt::ISODate));
    documents.bindValue(QStringLiteral(":last"), range.last.toString(Qt::ISODate));
    const bool wide = documents.exec() && documents.next() && documents.value(0).toLongLong() * 4 > documents.value(1).toLongLong();
    QString sql = QStringLiteral(
        "SELECT k.TransTypeName, t.TransDate, t.TransCode, g.GoodsName, g.GoodsUnits, l.ListCount, "
        "l.ListPrice, l.ListTotal, g.GoodsKey, g.GoodsCode, g.GoodsPinYin, c.CustName, u.UserName, "
        "t.TransMemo, t.CustId, g.GoodsTypeId, g.GoodsId, t.TransId ");
    sql += wide ? QStringLiteral("FROM List l CROSS JOIN Trans t ON t.TransId = l.TransId ")
                : QStringLiteral("FROM Trans t JOIN List l ON l.TransId = t.TransId ");
    sql += QStringLiteral(
        "JOIN (SELECT TransTypeId, TransTypeName FROM TransType UNION ALL SELECT -1, '出库' "
        "UNION ALL SELECT -2, '入库' UNION ALL SELECT -3, '初始库存' UNION ALL SELECT -4, '库存盘点') k "
        "ON k.TransTypeId = t.TransTypeId "
        "JOIN (SELECT CustId, CustName FROM Cust UNION ALL SELECT -1, '无') c ON c.CustId = t.CustId "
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
    if (!journal.fill(conn, sql, {{QStringLiteral("first"), range.first}, {QStringLiteral("last"), range.last}}))
        return false;
    // Ordered in memory, where a million rows take a fraction of what the database's sorter takes: by kind
    // name (GBK order), then stably by date.
    journal.sortRows(TransTypeName);
    journal.sortRows(TransDate);
    return true;
}
