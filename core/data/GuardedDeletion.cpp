#include "core/data/GuardedDeletion.h"

#include "core/datalib/ODBCConn.h"

GuardedDeletion::GuardedDeletion(const QString& namingTable, const QString& keyField)
    : m_namingTable(namingTable), m_keyField(keyField)
{
}

GuardedDeletion::Outcome GuardedDeletion::use(int key, ODBCConn* conn) const
{
    ca found;
    if (conn)
        found.setConnection(conn);
    // The table and field names are the program's own constants; the key goes as a parameter.
    found.selectCmd = QStringLiteral("SELECT 1 AS found FROM \"%1\" WHERE \"%2\" = :key LIMIT 1")
                          .arg(m_namingTable, m_keyField);
    found.params.insert(QStringLiteral("key"), key);
    if (!found.fill())
        return Outcome::Unchecked;
    return found.isEmpty() ? Outcome::Done : Outcome::Named;
}

std::optional<GuardedDeletion::Outcome> GuardedDeletion::refusal(ODBCConn& conn, int key) const
{
    const Outcome found = use(key, &conn);
    if (found == Outcome::Done)
        return std::nullopt;
    const QString why = conn.lastError();
    conn.rollbacktrans();
    conn.setLastError(why);
    return found;
}

GuardedDeletion::Outcome GuardedDeletion::removeRow(ca* shared, int key) const
{
    ODBCConn* conn = shared ? shared->connection() : nullptr;
    if (!conn || !conn->begintrans())
        return Outcome::Failed;
    if (const std::optional<Outcome> refused = refusal(*conn, key))
        return *refused;
    // The removed row is no longer current, so the write takes every pending row of the cursor.
    const int row = shared->find(m_keyField, key);
    if (row >= 0) {
        shared->remove(row);
        if (shared->write(MemoryCursor::Scope::AllRows, ca::WriteMode::Checked) && conn->committrans())
            return Outcome::Done;
    }
    conn->rollbacktrans();
    shared->discard();
    return Outcome::Failed;
}

GuardedDeletion::Outcome GuardedDeletion::writePending(ca& adapter, ca::WriteMode mode) const
{
    if (!adapter.hasChanges())
        return Outcome::Done;
    ODBCConn* conn = adapter.connection();
    if (!conn || !conn->begintrans())
        return Outcome::Failed;
    const int keyField = adapter.fieldIndex(m_keyField);
    for (int id : adapter.pendingRowIds(MemoryCursor::Scope::AllRows)) {
        if (adapter.rowState(id) != MemoryCursor::RowState::Deleted)
            continue;
        if (const std::optional<Outcome> refused =
                refusal(*conn, adapter.originalValues(id).at(keyField).toInt()))
            return *refused;
    }
    if (!adapter.write(MemoryCursor::Scope::AllRows, mode) || !conn->committrans()) {
        conn->rollbacktrans();
        return Outcome::Failed;
    }
    return Outcome::Done;
}
