#pragma once

#include "core/datalib/Statement.h"


struct sqlite3;
struct sqlite3_stmt;

// The statement seam on SQLite's own interface.
class SqliteStatement : public Statement
{
public:
    // nullptr when the text does not prepare; the sink is told why. A kept statement is prepared for many runs.
    static std::unique_ptr<SqliteStatement> prepare(sqlite3* handle, const QString& sql, bool kept, FailureSink sink);
    ~SqliteStatement() override;

    // The kind of an SQLite result code.
    static StatementFailure::Kind kindOf(int extendedCode);

    int parameterIndex(const QString& name) const override;
    int parameterCount() const override;
    void bindNull(int index) override;
    void bindInt64(int index, qint64 value) override;
    void bindText(int index, QByteArrayView utf8) override;
    using Statement::bindText;
    Step step() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    Cell cell(int column) const override;
    qint64 int64(int column) const override;
    QByteArrayView text(int column) const override;
    qint64 rowsChanged() const override { return m_changed; }

private:
    SqliteStatement(sqlite3* handle, sqlite3_stmt* statement, FailureSink sink);
    void fail(int code);

    sqlite3* m_handle;
    sqlite3_stmt* m_statement;
    qint64 m_changed = 0;
};
