/*
 * Deletes rows of a shared cursor only while no naming table holds their key. removeRow() takes
 * out one row and the owned rows that go with it; writePending() writes the deletions already
 * pending in a cursor together with its other changes. Both open a unit of work first and run
 * use() through refusal() inside it, so that the check and the write belong to one transaction.
 * The screens can call use() alone beforehand.
 */
#include "core/data/GuardedDeletion.h"

#include "core/data/UnitOfWork.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/Schema.h"

GuardedDeletion::GuardedDeletion(const QString& namingTable, const QString& keyField,
                                 const QList<Namer>& otherNamers)
    : m_keyField(keyField), m_namers(QList<Namer>{{namingTable, keyField}} + otherNamers)
{
}

GuardedDeletion::Outcome GuardedDeletion::use(int key, ODBCConn* conn) const
{
    if (!conn)
        return Outcome::Unchecked;
    // The first namer that holds the key ends the search, so namedBy() tells only the first of
    // several. It is set for Named alone: after Done or Unchecked it still has the earlier value.
    for (int namer = 0; namer < m_namers.size(); ++namer) {
        ca found;
        found.setConnection(conn);
        // The table and field names are the program's own constants, plain names that need no quotes on any
        // database; the key goes as a parameter.
        found.selectCmd = QStringLiteral("SELECT 1 AS found FROM %1 WHERE %2 = :key LIMIT 1")
                              .arg(m_namers.at(namer).table, m_namers.at(namer).field);
        found.params.insert(QStringLiteral("key"), key);
        if (!found.fill())
            return Outcome::Unchecked;
        if (!found.isEmpty()) {
            m_namedBy = namer;
            return Outcome::Named;
        }
    }
    return Outcome::Done;
}

// Done from use() means that the key is free and becomes nullopt, which lets the caller go on;
// Named and Unchecked both end the unit.
std::optional<GuardedDeletion::Outcome> GuardedDeletion::refusal(UnitOfWork& unit, int key) const
{
    ODBCConn& conn = *unit.connection();
    const Outcome found = use(key, &conn);
    if (found == Outcome::Done)
        return std::nullopt;
    // The error is taken before the rollback and put back after it, so that nothing the rollback
    // leaves there can replace the reason.
    const QString why = conn.lastError();
    unit.rollback();
    conn.setLastError(why);
    return found;
}

GuardedDeletion::Outcome GuardedDeletion::removeRow(ca* shared, DataEvents& events, int key,
                                                    const QStringList& ownedTables) const
{
    UnitOfWork unit(shared ? shared->connection() : nullptr, events);
    // This test has to come before the enlisting: for a null cursor the unit was given no
    // connection, and the next step dereferences the cursor.
    if (!unit.isOpen())
        return Outcome::Failed;
    unit.enlist(*shared);
    if (const std::optional<Outcome> refused = refusal(unit, key))
        return *refused;
    // The removed row is no longer current, so the write takes every pending row of the cursor.
    const int row = shared->find(m_keyField, key);
    if (row < 0)
        return Outcome::Failed;
    shared->remove(row);
    unit.announceMasterData(shared->table);
    if (!unit.write(*shared, MemoryCursor::Scope::AllRows, ca::WriteMode::Checked))
        return Outcome::Failed;
    // The commit waits for every owned table: if the second of two fails, neither the row nor the
    // first table's deletions are stored.
    for (const QString& owned : ownedTables)
        if (!removeOwned(unit, owned, key))
            return Outcome::Failed;
    return unit.commit() ? Outcome::Done : Outcome::Failed;
}

bool GuardedDeletion::removeOwned(UnitOfWork& unit, const QString& tableName, int key) const
{
    // Table, keys and columns come from the schema because the rows are removed through the cursor
    // and its write, not by a DELETE statement of their own.
    const Schema::Table& t = Schema::table(tableName);
    ca owned;
    owned.setConnection(unit.connection());
    owned.alias = t.name + QStringLiteral("owned");
    owned.table = t.name;
    owned.keyFields = t.keys;
    QStringList columns;
    for (const Field& f : t.fields)
        columns << f.name;
    // The table and field names are the program's own constants, plain names that need no quotes on any
    // database (quoted, the server would not find their mixed case); the key goes as a parameter.
    owned.selectCmd = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key")
                          .arg(columns.join(QStringLiteral(", ")), t.name, m_keyField);
    owned.params.insert(QStringLiteral("key"), key);
    if (!owned.fill())
        return false;
    // Each removal moves the remaining rows up, so index 0 is taken until none is left: three
    // rows, three passes.
    while (owned.count() > 0)
        owned.remove(0);
    unit.announceMasterData(t.name);
    return unit.write(owned);
}

GuardedDeletion::Outcome GuardedDeletion::writePending(ca& adapter, DataEvents& events,
                                                       ca::WriteMode mode) const
{
    if (!adapter.hasChanges())
        return Outcome::Done;
    UnitOfWork unit(adapter.connection(), events);
    if (!unit.isOpen())
        return Outcome::Failed;
    // The changes were pending before this call, so they are kept for another try, unlike the
    // removal that removeRow() makes itself.
    unit.enlist(adapter, UnitOfWork::Restore::KeepPending);
    const int keyField = adapter.fieldIndex(m_keyField);
    // Only deletions need the check. With row 7 deleted and row 8 edited, just key 7 is looked up,
    // and by its original value, the one that naming rows hold.
    for (int id : adapter.pendingRowIds(MemoryCursor::Scope::AllRows)) {
        if (adapter.rowState(id) != MemoryCursor::RowState::Deleted)
            continue;
        if (const std::optional<Outcome> refused =
                refusal(unit, adapter.originalValues(id).at(keyField).toInt()))
            return *refused;
    }
    unit.announceMasterData(adapter.table);
    return unit.write(adapter, MemoryCursor::Scope::AllRows, mode) && unit.commit() ? Outcome::Done : Outcome::Failed;
}
