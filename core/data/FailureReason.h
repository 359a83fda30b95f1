#pragma once

#include <QString>

class ODBCConn;

// Why the last data access failed, in the program's words where the kind is known (no right to change data,
// connection lost, lock wait given up), the driver's or server's first line otherwise. A connection lost
// outside a transaction is restored first, under the wait message: the reason then says that it was lost and
// restored, or names the server, the reason and what to do. Without a connection given, the program's.
QString FailureReason(ODBCConn* conn = nullptr);

// The message of a refused write: the headline ("保存失败！"), and the reason on a second line. A write whose
// connection was lost was rolled back by the server, whole: the message says so and asks to do it again (the
// verb, "保存" or "删除").
QString WriteFailure(const QString& headline, const QString& verb, ODBCConn* conn = nullptr);
