/*
 * Puts QVariant values into a prepared SQLite statement in the form the tables store. The map
 * version finds the index of each name and leaves the choice of SQLite type to the single-value
 * version.
 */
#include "core/datalib/SqliteBinding.h"

#include "core/proc/Currency.h"

#include <QDate>
#include <sqlite3.h>

void bindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& v)
{
    // Currency is compared by its exact meta type, since it has no built-in type id.
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        sqlite3_bind_int64(statement, index, v.value<Currency>().ticks());
    } else if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        if (!d.isValid()) {
            sqlite3_bind_null(statement, index);
            return;
        }
        const QByteArray text = d.toString(Qt::ISODate).toLatin1();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; the local array is gone before the
        // statement is stepped.
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else if (v.isNull()) {
        sqlite3_bind_null(statement, index);
    } else if (v.typeId() == QMetaType::QString) {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_bind_double(statement, index, v.toDouble());
    } else {
        sqlite3_bind_int64(statement, index, v.toLongLong());
    }
}

void bindSqliteParameters(sqlite3_stmt* statement, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // SQLite numbers parameters from 1, so 0 can mean a name the statement lacks.
        const int index = sqlite3_bind_parameter_index(statement, (":" + it.key().toUtf8()).constData());
        if (index != 0)
            bindSqliteValue(statement, index, it.value());
    }
}
