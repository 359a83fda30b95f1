#pragma once

#include <QStringList>

// What must hold in a Data.sdb whatever happened to the programs that wrote it: SQLite's integrity check,
// every goods' stock the sum of its lines, every document with its lines and every line with its document,
// ids and document numbers unique, and every counter at least the highest id or number drawn from it.
// Returns the checks that are broken, each with what was found; empty when all hold.
QStringList brokenStockInvariants(const QString& databasePath);
// The same on a program folder's data, wherever they are: its server when it has a Connection.ini (which has
// no integrity check of SQLite's), its Data.sdb otherwise.
QStringList brokenFolderInvariants(const QString& folder);
