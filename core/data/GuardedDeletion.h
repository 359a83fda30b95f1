#pragma once

#include "core/datalib/ca.h"

#include <QString>
#include <QStringList>
#include <optional>

class DataEvents;
class UnitOfWork;

// Deleting rows of a shared table that rows of another table name by their key (documents name a partner,
// document lines a goods, goods a category): a row may go only while nothing names it. The screen asks once
// before its question, so that a row in use is refused at once, and the deleting transaction asks again
// inside, so that no other program instance can name the row in between; no lock is held while the operator
// decides. The screen turns the outcome into its own messages.
class GuardedDeletion
{
public:
    enum class Outcome {
        Done,      // nothing names the row; for a write: committed
        Named,     // a row names it; a write is rolled back
        Unchecked, // the check failed (the connection's last error says why); a write is rolled back
        Failed,    // the transaction did not start, the row was not there or the write failed
    };

    // Another table, or the table itself, naming the key under a field of its own (a category its parent).
    struct Namer
    {
        QString table;
        QString field;
    };

    // The naming table holds the key under the same field name; the other namers are asked after it.
    GuardedDeletion(const QString& namingTable, const QString& keyField, const QList<Namer>& otherNamers = {});

    // Whether the naming table names the key, on the connection, inside its open transaction if any: Done,
    // Named or Unchecked (also without a connection).
    Outcome use(int key, ODBCConn* conn) const;
    // Which namer the last check that answered Named found: 0 for the naming table, then the other namers
    // from 1 in their order, so that the screen can say what holds the row.
    int namedBy() const { return m_namedBy; }

    // The row of that key out of the cursor and its table in one transaction on the cursor's connection, the
    // check inside it, written with the update check. Unless Done the cursor keeps the row: on a failed write
    // its pending changes are discarded, so outside a save nothing else may be pending in it. The rows of the
    // owned tables that hold the key under the same field (an operator's permissions) go in the same
    // transaction. The commit is announced on `events`.
    Outcome removeRow(ca* shared, DataEvents& events, int key, const QStringList& ownedTables = {}) const;

    // Every pending change of the cursor in one transaction on its connection, after the check of every
    // pending deletion inside it; Done when nothing is pending. Unless Done the changes stay pending. The
    // commit is announced on `events`.
    Outcome writePending(ca& adapter, DataEvents& events, ca::WriteMode mode) const;

private:
    // Inside the open unit: nothing when the key is free; otherwise the unit is rolled back, the lock given
    // back before any message, with the check's error kept for it.
    std::optional<Outcome> refusal(UnitOfWork& unit, int key) const;
    // The rows of an owned table that hold the key, deleted inside the open unit.
    bool removeOwned(UnitOfWork& unit, const QString& tableName, int key) const;

    QString m_keyField;
    QList<Namer> m_namers; // the naming table first
    mutable int m_namedBy = 0;
};
