#pragma once

#include <QObject>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <QElapsedTimer>

#include "core/datalib/InstanceLock.h"
#include "core/datalib/Statement.h"
#include "core/datalib/WalCheckpointer.h"

#include <memory>

// The one shared database connection. The connection string keeps its historic form
// "Driver=...;DBQ=<folder>/Data.sdb;"; the part beginning with DBQ names the SQLite file. A desk configured
// for a server (Connection.ini, see ConnectionFile) has "Driver=QPSQL;Host=...;Database=...;" instead.
class SqlDialect;
struct sqlite3;

class ODBCConn : public QObject
{
    Q_OBJECT
public:
    // The server of the folder's Connection.ini, or else the folder's Data.sdb.
    static QString connectionStringFor(const QString& folder);

    // Connects at once; a failure leaves activatehdl negative and raises no message. A missing, read-only,
    // damaged or foreign file is refused, lastError saying which and what to do.
    explicit ODBCConn(const QString& connstring, QObject* parent = nullptr);
    ~ODBCConn() override;

    int activatehdl = 0; // > 0 connected, 0 not yet or closed, < 0 failed
    // A database server, whose file the program cannot copy: told by the driver, never by the text of a path.
    bool sqlserver = false;
    QString connstring;

    bool connected() const { return activatehdl > 0; }
    QString databasePath() const;
    // What the SQL says differently on this connection's database; a server's is backed up on the server.
    const SqlDialect& dialect() const { return *m_dialect; }
    bool isServer() const;
    QSqlDatabase& db() { return m_db; }

    // One write transaction from begintrans to committrans or rollbacktrans. It starts with the write lock
    // taken (BEGIN IMMEDIATE; on a server the writers' lock of SqlDialect::tryWriteLock), so program
    // instances sharing the data take turns instead of failing half-way.
    // A rollback keeps the error that caused it as lastError.
    bool begintrans();
    bool committrans();
    bool rollbacktrans();
    bool inTransaction() const { return m_inTransaction; }
    int transactionLevel() const { return m_inTransaction ? 1 : 0; }

    // Runs one statement that returns no rows (result sets are read through a cursor adapter):
    // > 0 success, -1 failure or a statement that is not text, -2 not connected.
    int execute(const QVariant& sql);

    // The statement seam (see Statement): on SQLite through its own interface, on a server through libpq.
    // A statement for one run, finalized with the pointer; nullptr when the text does not prepare (lastError and
    // lastFailure say why).
    std::unique_ptr<Statement> prepare(const QString& sql);
    // A statement the program runs again and again (writes, re-reads, counters), prepared once and kept for the
    // connection's life. It comes reset, without bindings; the caller resets it when done with its rows
    // (StatementReset), or it holds the read snapshot.
    Statement* statement(const QString& sql);
    // Why the last statement failed: its kind from the backend's codes and the backend's first message line.
    const StatementFailure& lastFailure() const { return m_lastFailure; }
    // SQLite's own connection under the driver; nullptr for any other driver.
    sqlite3* sqliteHandle() const;
    // libpq's connection under the server's driver; nullptr for any other driver.
    struct pg_conn* serverHandle() const;

    // Closes the database file for a moment, keeping the instance lock, so that the file can be replaced
    // (restore); reopen opens it again with the same connection string. Adapters keep working on the reopened
    // connection.
    void closeFile();
    bool reopen();

    // Whether this is the only connection to the database file of any program instance. While it answers
    // true the others are kept out: none can open the file until shareFile gives the file back.
    bool aloneOnFile();
    void shareFile();
    // Whether a connection of another instance has the file open, asked without keeping anyone out.
    bool othersOnFile() const { return m_instances.othersHold(); }

    // Gives the pages of the file that reads brought in through the map back to the system (they count as the
    // process's memory while mapped); the next read maps the file again, its pages then coming from the
    // system's cache. Outside a transaction on SQLite only; elsewhere nothing happens.
    void dropFileMap();

    // The checkpoints run off the commits so far (SQLite; 0 on a server).
    int walCheckpoints() const { return m_checkpointer ? m_checkpointer->checkpoints() : 0; }

    QString lastError() const { return m_lastError; }
    // A driver's error in the program's messages: SQLite's as it is, the server's first line (the rest repeats
    // the statement with a caret under the place).
    static QString errorText(const QSqlError& error);
    void setLastError(const QString& message) { m_lastError = message; }

    // A server database whose user may only read our tables (found on opening): every write is refused at
    // once with readOnlyReason, before anything is sent.
    bool readOnly() const { return m_readOnly; }
    QString readOnlyReason() const;
    // The database user the server connection logs in as.
    QString serverUser() const { return m_serverUser; }

    // Whether the server's connection is broken (SQLite's never is). A transaction open on it is gone: the
    // server rolled it back.
    bool lost() const;
    // Reconnects a lost connection outside a transaction: a few tries over the reconnect limit (about 30 s)
    // under the wait message, the first loss in full, later calls while the server stays away one try each.
    // True when the connection is back (restored is emitted); otherwise lastError names the server, the reason
    // and what to do.
    bool recover();
    // For a read or a begin that failed: when the connection was lost outside a transaction and is back,
    // true, and the caller tries once more.
    bool recoverOutsideTransaction();
    void setReconnectLimit(int milliseconds) { m_reconnectLimitMs = milliseconds; }

    // A statement that finds the write lock held by another instance waits for it: after a moment with the
    // wait message, and up to the limit (30 s unless set) before it fails with the message that another desk
    // holds the data. lockTimedOut tells whether the last begintrans, or a statement since, gave up so.
    void setLockWaitLimit(int milliseconds) { m_lockWaitLimitMs = milliseconds; }
    bool lockTimedOut() const { return m_lockTimedOut; }
    QString lockTimeoutMessage() const;

    // Cursors written inside the open transaction register how to return to their state before the write;
    // a rollback runs these in reverse order, a commit forgets them.
    void onRollback(std::function<void()> undo);

signals:
    // The connection was lost and is back: what windows show may be read again.
    void restored();

private:
    bool writable();
    bool open();
    bool openServer();
    bool beginLocked();
    bool takeServerWriteLock();
    bool committedBeforeLoss();
    bool findReadOnly(QString* error);
    bool reconnectWithin(int milliseconds);
    QString serverAwayText(const QString& reason) const;
    QString openFailure(const QString& cause) const;
    bool run(const QString& sql);
    std::unique_ptr<Statement> makeStatement(const QString& sql, bool kept);
    void statementFailed(const StatementFailure& failure);
    static int waitForLock(void* connection, int attempts);
    void clearWaitMessage();

    void dropStatements();

    QSqlDatabase m_db;
    InstanceLock m_instances;
    int m_handle;
    const SqlDialect* m_dialect;
    QString m_name;
    QString m_lastError;
    bool m_readOnly = false;
    QString m_serverUser;
    bool m_away = false;   // reconnecting failed: the server stays away
    bool m_broken = false; // libpq found the connection closed
    int m_reconnectLimitMs;
    bool m_inTransaction = false;
    qint64 m_transactionId = 0; // the server's id of the open transaction
    int m_lockWaitLimitMs;
    bool m_lockTimedOut = false;
    bool m_waitShown = false;
    QElapsedTimer m_waiting;
    QList<std::function<void()>> m_undo;
    StatementFailure m_lastFailure;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    QHash<QString, Statement*> m_statements;
};
