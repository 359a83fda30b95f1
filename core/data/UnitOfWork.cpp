/*
 * Keeps one database transaction per connection and gathers what must follow it: cursors to give
 * back, events to emit, steps to run. The first unit on a connection begins the transaction and
 * holds all of these lists; units opened inside it reach the lists through owner(). write() and
 * record() fill the change list while the work goes on. commit() then empties the lists, closes
 * the unit, runs the steps and emits the events, whereas rollback(), which the destructor also
 * calls, drops them and discards the cursors enlisted for it.
 */
#include "core/data/UnitOfWork.h"

#include "core/datalib/MemoryCursor.h"
#include "core/datalib/ODBCConn.h"

#include <algorithm>

namespace {
// The outermost open unit of each connection, kept per thread: a connection is used by the one thread that
// opened it, and units that other threads open on their own connections (a second desk in a test, a worker)
// neither join these nor touch the list while this thread reads it.
QList<UnitOfWork*>& openUnits()
{
    thread_local QList<UnitOfWork*> units;
    return units;
}
} // namespace

UnitOfWork::UnitOfWork(ODBCConn* conn, DataEvents& events) : m_conn(conn), m_events(events)
{
    if (!conn || !conn->connected())
        return;
    // Joined units return before the append below, so the list holds just the unit that began the
    // transaction. m_outer therefore points straight at the outermost unit, and owner() needs one
    // step however deep the nesting goes.
    const auto outer = std::find_if(openUnits().cbegin(), openUnits().cend(),
                                    [conn](const UnitOfWork* u) { return u->m_conn == conn; });
    if (outer != openUnits().cend()) {
        m_outer = *outer;
        m_open = true;
        return;
    }
    if (conn->inTransaction() || !conn->begintrans())
        return;
    m_open = true;
    openUnits().append(this);
}

UnitOfWork::~UnitOfWork()
{
    rollback();
}

bool UnitOfWork::isOpen() const
{
    // A joined unit closes as soon as the outer one does, although its own flag is still set. The
    // flag is read through m_outer, so the outer unit must outlive those that joined it.
    return m_open && (!m_outer || m_outer->m_open);
}

void UnitOfWork::enlist(MemoryCursor& cursor, Restore restore)
{
    // A unit that did not open has no owner to hand the cursor to, so it keeps the cursor in its
    // own list and its destructor still restores it.
    QList<Enlisted>& cursors = isOpen() ? owner().m_cursors : m_cursors;
    const auto known =
        std::find_if(cursors.begin(), cursors.end(), [&](const Enlisted& e) { return e.cursor == &cursor; });
    // A cursor enlisted twice keeps one entry, and Discard wins over KeepPending whichever came
    // first.
    if (known == cursors.end())
        cursors.append({&cursor, restore});
    else if (restore == Restore::Discard)
        known->restore = restore;
}

void UnitOfWork::announce(DataEvents::StockChange change)
{
    if (isOpen() && !owner().m_stockChanges.contains(change))
        owner().m_stockChanges.append(change);
}

void UnitOfWork::announceMasterData(const QString& table)
{
    if (isOpen() && !owner().m_tables.contains(table))
        owner().m_tables.append(table);
}

bool UnitOfWork::write(ca& cursor, MemoryCursor::Scope scope, ca::WriteMode mode)
{
    // Collected before cursor.write(), while the rows are still pending and their original values
    // can be compared. The entries are recorded even if the write then fails; leaving the unit
    // uncommitted drops them. Rows are identified by the first key field alone, as an int.
    if (!cursor.keyFields.isEmpty() && isOpen()) {
        const int key = cursor.fieldIndex(cursor.keyFields.first());
        QList<int> added, changed, removed;
        QStringList fields;
        for (const int rowId : cursor.pendingRowIds(scope)) {
            const int id = int(cursor.numberAt(rowId, key));
            switch (cursor.rowState(rowId)) {
            case MemoryCursor::RowState::Inserted:
                added.append(id);
                break;
            case MemoryCursor::RowState::Modified: {
                changed.append(id);
                const MemoryCursor::Values now = cursor.rowValues(rowId), before = cursor.originalValues(rowId);
                for (int f = 0; f < now.size() && f < before.size(); ++f)
                    if (now[f] != before[f] && !fields.contains(cursor.fields()[f].name))
                        fields.append(cursor.fields()[f].name);
                break;
            }
            case MemoryCursor::RowState::Deleted:
                removed.append(id);
                break;
            default:
                break;
            }
        }
        record(cursor.table, Written::Added, added);
        record(cursor.table, Written::Changed, changed, fields);
        record(cursor.table, Written::Removed, removed);
    }
    return cursor.write(scope, mode);
}

void UnitOfWork::record(const QString& table, Written what, const QList<int>& keys, const QStringList& fields)
{
    if (!isOpen() || keys.isEmpty())
        return;
    QList<DataChange>& changes = owner().m_changes;
    auto change = std::find_if(changes.begin(), changes.end(), [&](const DataChange& c) { return c.table == table; });
    if (change == changes.end())
        change = changes.insert(changes.end(), DataChange{table, {}, {}, {}, {}});
    for (const int key : keys) {
        switch (what) {
        case Written::Added:
            if (!change->added.contains(key))
                change->added.append(key);
            break;
        case Written::Changed:
            // A row added in this unit is announced as added, whatever was set on it afterwards.
            if (!change->added.contains(key) && !change->changed.contains(key))
                change->changed.append(key);
            break;
        // A row added and removed in the same unit cancels out: key 7 added, changed and removed
        // leaves all three lists without 7. A row that existed before moves from changed to
        // removed.
        case Written::Removed:
            change->changed.removeOne(key);
            if (!change->added.removeOne(key) && !change->removed.contains(key))
                change->removed.append(key);
            break;
        }
    }
    if (what == Written::Changed)
        for (const QString& field : fields)
            if (!change->fields.contains(field))
                change->fields.append(field);
    // Setting fields on a row added in this unit leaves changed empty, so the field names just
    // appended are dropped again.
    if (change->changed.isEmpty())
        change->fields.clear();
    if (change->added.isEmpty() && change->changed.isEmpty() && change->removed.isEmpty())
        changes.erase(change);
}

void UnitOfWork::afterCommit(std::function<void()> step)
{
    if (isOpen())
        owner().m_afterCommit.append(std::move(step));
}

bool UnitOfWork::commit()
{
    // Also reached by a joined unit whose outer unit has already rolled back; false tells its
    // caller that the writes are gone.
    if (!isOpen()) {
        m_open = false;
        return false;
    }
    // Clearing the flag keeps this unit's destructor from rolling back the outer transaction.
    if (m_outer) {
        m_open = false;
        return true;
    }
    if (!m_conn->committrans()) {
        rollback();
        return false;
    }
    // The lists are moved out because close() clears them. Closing comes before the steps and
    // signals, so a listener that opens a unit on this connection begins a new transaction instead
    // of joining this finished one.
    const QList<DataEvents::StockChange> changes = std::exchange(m_stockChanges, {});
    const QStringList tables = std::exchange(m_tables, {});
    const QList<DataChange> written = std::exchange(m_changes, {});
    const QList<std::function<void()>> steps = std::exchange(m_afterCommit, {});
    close();
    for (const auto& step : steps)
        step();
    for (DataEvents::StockChange change : changes)
        emit m_events.stockChanged(change);
    for (const QString& table : tables)
        emit m_events.masterDataChanged(table);
    for (const DataChange& change : written)
        emit m_events.changed(change);
    return true;
}

void UnitOfWork::rollback()
{
    // From a joined unit this ends the outermost transaction. A second call, or the destructor's
    // call after a commit, finds the flag cleared and no cursors enlisted, and so does nothing.
    if (m_open && m_outer)
        m_outer->rollback();
    else if (m_open)
        m_conn->rollbacktrans(); // its undo returns the written rows to pending; the discard then drops them
    m_open = false;
    for (const Enlisted& e : std::as_const(m_cursors))
        if (e.cursor && e.restore == Restore::Discard)
            e.cursor->discard();
    close();
}

void UnitOfWork::close()
{
    m_open = false;
    m_cursors.clear();
    m_stockChanges.clear();
    m_tables.clear();
    m_changes.clear();
    m_afterCommit.clear();
    openUnits().removeOne(this);
}
