/*
 * Puts the last failure of a connection into words for the operator, reconnecting first where that
 * is possible; both functions share that step and differ only in the text.
 */
#include "core/data/FailureReason.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

namespace {

ODBCConn* resolve(ODBCConn* conn)
{
    return conn ? conn : app().ODBCConn.get();
}

// Whether the last failure was a lost connection that is now restored.
bool restoredAfterLoss(ODBCConn& conn)
{
    // recover() is reached only after a lost connection with no transaction open, so a caller
    // inside a unit of work has to roll back before asking for the reason.
    return conn.lastFailure().kind == StatementFailure::Kind::ConnectionLost && !conn.inTransaction() && conn.recover();
}

} // namespace

QString FailureReason(ODBCConn* conn)
{
    conn = resolve(conn);
    if (!conn)
        return QString();
    if (restoredAfterLoss(*conn))
        return QStringLiteral("与数据库服务器的连接断开过，现已重新连接，请再试一次。");
    return conn->lastError();
}

QString WriteFailure(const QString& headline, const QString& verb, ODBCConn* conn)
{
    conn = resolve(conn);
    if (!conn)
        return headline;
    // One arg(verb) fills both %1 places, since it replaces every occurrence of the marker.
    const QString reason =
        restoredAfterLoss(*conn)
            ? QStringLiteral("与数据库服务器的连接断开过，现已重新连接。刚才的%1没有完成，数据没有改变；"
                             "窗口中的内容都还在，请再%1一次。")
                  .arg(verb)
            : conn->lastError();
    return reason.isEmpty() ? headline : headline + QLatin1Char('\n') + reason;
}
