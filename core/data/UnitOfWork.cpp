/*
 * Ties a database transaction to the cursors written in it and the changes to announce. The first
 * unit on a connection begins the transaction and is listed in openUnits(); later ones point to it
 * and add their cursors and announcements to its lists through owner(). The destructor calls
 * rollback(), so a unit left without a commit is undone.
 */
#include "core/data/UnitOfWork.h"

#include "core/data/AppState.h"
#include "core/datalib/MemoryCursor.h"
#include "core/datalib/ODBCConn.h"

#include <algorithm>

namespace {
// The outermost open unit of each connection; one user-interface thread.
QList<UnitOfWork*>& openUnits()
{
    static QList<UnitOfWork*> units;
    return units;
}
} // namespace

UnitOfWork::UnitOfWork(ODBCConn* conn) : UnitOfWork(conn, app().Events) {}

UnitOfWork::UnitOfWork(ODBCConn* conn, DataEvents& events) : m_conn(conn), m_events(events)
{
    if (!conn || !conn->connected())
        return;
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
    // A joined unit closes with its outer one, which must outlive it because m_outer is followed
    // here.
    return m_open && (!m_outer || m_outer->m_open);
}

void UnitOfWork::enlist(MemoryCursor& cursor, Restore restore)
{
    // A unit that never opened keeps the cursor in its own list, from which rollback() still
    // restores it.
    QList<Enlisted>& cursors = isOpen() ? owner().m_cursors : m_cursors;
    const auto known =
        std::find_if(cursors.begin(), cursors.end(), [&](const Enlisted& e) { return e.cursor == &cursor; });
    // Discard wins over KeepPending whatever the order of the calls.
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

bool UnitOfWork::commit()
{
    if (!isOpen()) {
        m_open = false;
        return false;
    }
    if (m_outer) {
        m_open = false;
        return true;
    }
    if (!m_conn->committrans()) {
        rollback();
        return false;
    }
    // The lists are taken out before close() empties them, and the unit is closed before anything
    // is emitted, so that a receiver starting a unit on this connection does not join this
    // finished one.
    const QList<DataEvents::StockChange> changes = std::exchange(m_stockChanges, {});
    const QStringList tables = std::exchange(m_tables, {});
    close();
    for (DataEvents::StockChange change : changes)
        emit m_events.stockChanged(change);
    for (const QString& table : tables)
        emit m_events.masterDataChanged(table);
    return true;
}

void UnitOfWork::rollback()
{
    // Rolling back the outer unit closes it, which is why its later commit() returns false.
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
    openUnits().removeOne(this);
}
