#pragma once

#include <QSqlDatabase>
#include <QString>

// A write the database refuses, as a rule or a full disk would: a trigger that fails the statement with
// the message given, on SQLite and on the server alike.
//   on    "BEFORE INSERT ON List", optionally "... WHEN <condition on NEW or OLD>"
//   first a statement the trigger runs before it decides (counting writes, say); the write fails only when
//         the condition holds
namespace RefusedWrite {

bool add(QSqlDatabase& db, const QString& name, const QString& on, const QString& message = QStringLiteral("injected"),
         const QString& first = QString());
bool remove(QSqlDatabase& db, const QString& name);

} // namespace RefusedWrite
