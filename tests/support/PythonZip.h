#pragma once

#include <QString>
#include <QStringList>

// Archives read and made by Python's zipfile and sqlite3, so that the program's own code is not what checks
// itself.
namespace PythonZip {

// Runs the Python program with the arguments; its standard output, or an empty text (and the reason in
// *error) when it failed.
QString run(const QString& program, const QStringList& arguments, QString* error = nullptr);

// The names of the entries of the archive, one per line; the entry Data.sdb unpacked into `folder`; then
// SQLite's integrity check and the rows of each table of it, as "ok Cust=3 CustType=2 ...".
QString inspect(const QString& archive, const QString& folder, QString* error = nullptr);

} // namespace PythonZip
