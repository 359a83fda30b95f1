#pragma once

#include <QStringList>
#include <QVariant>

// What the shared connection has stored, read for a test's comparison: the first column of the first row
// (invalid when there is none or the statement fails), or the first column of every row as text.
namespace StoredRows {

QVariant value(const QString& sql, const QVariantList& binds = {});
QStringList column(const QString& sql);

} // namespace StoredRows
