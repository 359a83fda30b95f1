#pragma once

#include "core/datalib/Field.h"

#include <QString>
#include <QStringList>

// What the SQL of the data layer says differently on SQLite and on a PostgreSQL server. Plain standard SQL
// (SELECT, JOIN, GROUP BY, CASE, COALESCE, INSERT ... ON CONFLICT, named parameters) is written once for
// both; only what follows goes through here.
class SqlDialect
{
public:
    enum class Kind { Sqlite, Postgres };

    static const SqlDialect& sqlite();
    static const SqlDialect& postgres();
    // By Qt SQL driver name: QPSQL is the server's, anything else SQLite's.
    static const SqlDialect& forDriver(const QString& driver);

    Kind kind() const { return m_kind; }
    bool isServer() const { return m_kind == Kind::Postgres; }
    QString driverName() const;

    // A table or column name as the statement text must hold it. PostgreSQL folds unquoted names to lower
    // case and the tables are created so: quoted names are folded too, so unquoted SQL finds them.
    QString quote(const QString& identifier) const;
    // The stored type of a field: 64-bit integers for ids and fixed-point figures, text for texts and dates
    // (compared by bytes).
    QString columnType(FieldType type) const;
    // `column = ?` that also holds when both sides are NULL.
    QString nullSafeEquals(const QString& column) const;
    // The same for a key column of a write, which must find its row through the key's index: the server
    // uses no index for IS NOT DISTINCT FROM, and its keys hold no NULL (the program writes every key whole).
    QString keyEquals(const QString& column) const;

    // The statement that starts a writing transaction. On SQLite it takes the write lock itself; on the
    // server writeLock() must follow, within the transaction.
    QString beginWrite() const;
    // One lock for all writers, held to the end of the transaction: what SQLite's write lock gives, so that a
    // posting's re-read of its goods rows inside the transaction is never overtaken. Answers one row with
    // whether the lock was taken and the transaction's id; empty on SQLite.
    QString tryWriteLock() const;
    // How the transaction of the id given ended ('committed', 'aborted'), asked on another connection.
    QString transactionStatus() const;

    // Whether the version's place exists (one row, a count above zero if so).
    QString hasVersion() const;
    // Where the schema version lives: read (one row, one integer; no row for a database without one) and
    // written.
    QString readVersion() const;
    QString writeVersion(int version) const;
    // The statements that make the version's own place, run before the tables; none on SQLite.
    QStringList createVersionTable() const;
    // The number of tables in the database (one row, one integer).
    QString countTables() const;

    // Adds the second parameter to the counter named by the first (a missing counter starts from zero, a
    // counter below zero too) and answers the new value, in one statement that is atomic by itself.
    // Positional parameters: the name, then the count.
    QString drawCounter() const;

private:
    explicit SqlDialect(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};
