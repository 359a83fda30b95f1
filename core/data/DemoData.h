#pragma once

#include <QString>

// The demonstration data of a new installation: categories, office supplies, recipients and suppliers,
// change types and a few weeks of documents, posted by the same code the screens use.
namespace DemoData {

bool fill(const QString& databasePath, QString* error = nullptr);
// The same on the database of an ODBCConn connection string (a server's among them).
bool fillConnection(const QString& connectionString, QString* error = nullptr);

} // namespace DemoData
