#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What one committed unit of work did to one table: the keys of the rows added, changed and removed, and the
// fields the changes touched. A listener refreshes these rows, not the table.
struct DataChange
{
    QString table;
    QList<int> added, changed, removed; // in the order they were written, each key once
    QStringList fields;                 // the fields set on the changed rows; none when no row was changed

    bool touches(const QString& field) const { return fields.contains(field); }
    bool operator==(const DataChange&) const = default;
};

Q_DECLARE_METATYPE(DataChange)
