/*
 * Reads stored values for tests through the application's shared connection, so rows written in
 * its open transaction are seen too.
 */
#include "support/StoredRows.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

#include <QSqlQuery>

namespace StoredRows {

// The binds fill the statement's placeholders in list order.
QVariant value(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(app().ODBCConn->db());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

QStringList column(const QString& sql)
{
    QSqlQuery q(app().ODBCConn->db());
    QStringList values;
    // A failing statement gives an empty list, just like no rows.
    if (q.exec(sql))
        while (q.next())
            values << q.value(0).toString();
    return values;
}

} // namespace StoredRows
