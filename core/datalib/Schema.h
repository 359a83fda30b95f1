#pragma once

#include "core/datalib/Field.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

// The tables of Data.sdb, their fields in order, and the numbered upgrade steps that bring an older
// file to the current version (kept where the connection's SqlDialect says).
namespace Schema {

struct Table
{
    QString name;
    QStringList keys;
    FieldList fields;
};

constexpr int CurrentVersion = 1;

const QList<Table>& tables();
const Table& table(const QString& name);
// The type of a field by its name: every field name of the database names one type, whichever table it
// is in (the foreign keys share the names and types of their keys).
std::optional<Field> field(const QString& name);

// Creates the tables in a new, empty database. Only the creation of a new Data.sdb calls it: a program that
// opens an existing file never fills an empty one.
bool create(QSqlDatabase& db, QString* error);
// Brings a database of ours of an older version up to CurrentVersion; false for an empty, newer or foreign
// file, which is left untouched.
bool upgrade(QSqlDatabase& db, QString* error);
// A database with no table at all (a server database made for the program and not yet filled).
bool isEmpty(QSqlDatabase& db);
// Whether a file that is to replace Data.sdb is one this program can open: a version it knows, and at the
// current version every table with every field. Reads only.
bool recognise(QSqlDatabase& db, QString* error);

} // namespace Schema
