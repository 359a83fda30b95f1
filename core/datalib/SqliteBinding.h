#pragma once

#include <QVariant>
#include <QVariantMap>

struct sqlite3_stmt;

// Binds named parameters (:name, given without the colon) in their storage form: Currency as its ticks, a
// date as yyyy-MM-dd text (NULL when invalid), text as UTF-8. Names the statement does not use are skipped.
void bindSqliteParameters(sqlite3_stmt* statement, const QVariantMap& params);
void bindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value);
