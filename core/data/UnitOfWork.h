#pragma once

#include "core/data/DataChange.h"
#include "core/data/DataEvents.h"
#include "core/datalib/MemoryCursor.h"
#include "core/datalib/ca.h"

#include <QList>
#include <functional>
#include <QPointer>
#include <QStringList>

class ODBCConn;

// One business write as a scope: it begins the database transaction, knows the cursors written in it, and
// when it is left without a commit it rolls back and gives the cursors back as they were before it. Changes
// announced in it reach DataEvents only after the commit.
//
// Every row it writes is recorded by key (added, changed with the fields set, removed) and announced after
// the commit as one DataChange per table, so that what was written is announced whether or not the writer
// says anything more.
//
// A unit begun while another is open on the same connection joins it: its commit leaves the committing to
// the outer unit, and leaving it without a commit rolls the whole transaction back at once, so that the outer
// commit then fails. A connection in a transaction that no unit owns is not joined: the unit does not open.
class UnitOfWork
{
public:
    enum class Restore {
        Discard,     // rows back to the values last read or written, pending changes dropped
        KeepPending, // rows back to pending, as before the write, for the user to correct
    };

    // What it announces after the commit goes to `events`, the data context's.
    UnitOfWork(ODBCConn* conn, DataEvents& events);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // Begun (or joined) and not yet committed or rolled back.
    bool isOpen() const;
    ODBCConn* connection() const { return m_conn; }

    // The cursor is given back when the unit is left without a commit, also when it never opened (its pending
    // changes are then dropped or kept as the restore says).
    void enlist(MemoryCursor& cursor, Restore restore = Restore::Discard);
    void announce(DataEvents::StockChange change);
    void announceMasterData(const QString& table);

    // Writes the cursor's pending rows of the scope (ca::write), recording them for the change events; false
    // when the write failed.
    bool write(ca& cursor, MemoryCursor::Scope scope = MemoryCursor::Scope::AllRows,
               ca::WriteMode mode = ca::WriteMode::Forced);
    // Rows written by statements of the writer's own, by their keys.
    enum class Written { Added, Changed, Removed };
    void record(const QString& table, Written what, const QList<int>& keys, const QStringList& fields = {});
    // Run once the transaction is committed, before anything is announced: the shared cursors take there
    // what was written past them, so that the listeners find it.
    void afterCommit(std::function<void()> step);

    // Commits and then emits what was announced; false when the unit was not open or the commit failed, which
    // rolls back. A joined unit only confirms its part.
    bool commit();
    // Rolls back now, before the scope ends (to give the write lock back before a message), restoring the
    // cursors.
    void rollback();

private:
    struct Enlisted
    {
        QPointer<MemoryCursor> cursor;
        Restore restore;
    };

    UnitOfWork& owner() { return m_outer ? *m_outer : *this; }
    void close();

    ODBCConn* m_conn;
    DataEvents& m_events;
    UnitOfWork* m_outer = nullptr;
    bool m_open = false;
    QList<Enlisted> m_cursors;
    QList<DataEvents::StockChange> m_stockChanges;
    QStringList m_tables;
    QList<DataChange> m_changes; // one per table, in the order first written
    QList<std::function<void()>> m_afterCommit;
};
