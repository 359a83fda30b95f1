#pragma once

#include <QStringList>

// What must hold in a Data.sdb whatever happened to the programs that wrote it: SQLite's integrity check,
// every goods' stock the sum of its lines, every document with its lines and every line with its document,
// ids and document numbers unique, and every counter at least the highest id or number drawn from it.
// Returns the checks that are broken, each with what was found; empty when all hold.
QStringList brokenStockInvariants(const QString& databasePath);
// The same on the folder's data, wherever they are (the server has no integrity check of SQLite's).
class TestFolder;
QStringList brokenStockInvariants(const TestFolder& folder);
