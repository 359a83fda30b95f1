#pragma once

#include "core/datalib/MemoryCursor.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/datalib/ODBCConn.h"

// A cursor adapter: fills its cursor from a query on the shared connection and writes the cursor's
// buffered changes back to one table, through the connection's statement seam.

class ca : public MemoryCursor
{
    Q_OBJECT
public:
    enum class WriteMode { Forced, Checked };

    explicit ca(QObject* parent = nullptr);

    // The connection in force when nothing else is set: the program's shared one. Adapters look it up at
    // every operation, so they keep working after a reconnection.
    static ODBCConn* sharedConnection();
    static void setSharedConnection(ODBCConn* conn);
    void setConnection(ODBCConn* conn) { m_conn = conn; }
    ODBCConn* connection() const;

    QString alias = QStringLiteral("ca");
    QString selectCmd;
    QVariantMap params;     // named parameters of selectCmd, by name without the colon
    QString table;          // the table written to; empty for a read-only result set
    QStringList keyFields;
    QStringList updatableFields; // empty: every field of the cursor that the table has

    // Field types for columns that are not fields of the database (computed columns, Chinese captions). A
    // computed column without one is a 64-bit count (Currency) when it holds numbers, text otherwise.
    void setFieldType(const QString& column, FieldType type, int width = 0);

    bool fill();
    bool refreshCursor() { return fill(); }
    // Re-reads the current row from the table by its key; a row deleted meanwhile leaves the cursor.
    bool refreshRow(int row = -1);
    // Reads the stored rows of these keys (of a one-field key), written past the cursor, into it as rows
    // read, after the others: those it holds already and keys not stored are left alone, and the current row
    // stays. False when a read failed (the rows read before stay).
    bool readAdded(const QList<int>& keys);
    // Writes the pending inserts, updates and deletes. Forced writes go by key whatever the stored row holds;
    // checked writes of changed rows succeed only if the stored row still has the values read for every field
    // that changed. Outside a transaction the write is a transaction of its own; on failure the cursor keeps its
    // changes pending and the database is left as it was.
    bool write(Scope scope = Scope::AllRows, WriteMode mode = WriteMode::Forced);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString& message);
    bool fillOnce(ODBCConn& conn);
    bool refreshRowOnce(ODBCConn& conn, int row);
    // The columns a write touches and the statement texts, built once for a table, key and field set rather
    // than on every write: a posting writes and re-reads dozens of rows.
    struct PlannedColumn
    {
        QString name, quoted;
        int index;
        FieldType type;
    };
    struct Statements
    {
        const SqlDialect* dialect = nullptr;
        QString table;
        QStringList keys, updatable;
        FieldList fields;
        QList<PlannedColumn> writable, keyColumns;
        QString refresh;
        QHash<quint64, QString> writes; // by kind, mode and the changed columns
    };
    // A value bound to a statement: a column of the row's current or original values.
    struct Bound
    {
        const PlannedColumn* column;
        bool original;
    };
    Statements& statements(const SqlDialect& dialect);
    Statements plan(const SqlDialect& dialect) const;
    QString writeStatement(Statements& s, RowState state, WriteMode mode, quint64 changed) const;
    bool writeRow(ODBCConn& conn, Statements& s, int rowId, WriteMode mode);
    // Runs a write; the rows it changed, or -1 on failure (lastError says why).
    int execute(ODBCConn& conn, const QString& sql, int rowId, const QList<Bound>& binds);
    std::optional<Field> knownField(const QString& column) const; // by setFieldType or the schema

    QPointer<ODBCConn> m_conn;
    QHash<QString, Field> m_typeOverrides;
    std::shared_ptr<Statements> m_statements;
    QString m_lastError;
};
