#pragma once

#include "core/datalib/Statement.h"

#include <QStringList>
#include <vector>

struct pg_conn;
struct pg_result;

// The statement seam on libpq: the text is sent once with $1, $2, ... in place of its parameters and the
// values travel apart from it (PQprepare/PQexecPrepared for a kept statement, PQexecParams for one run), so
// no value is ever part of the statement's text.
class ServerStatement : public Statement
{
public:
    // A kept statement is prepared on the server at once (nullptr when the server refuses it; the sink is told
    // why); a statement for one run is checked by the server when it runs.
    static std::unique_ptr<ServerStatement> prepare(pg_conn* handle, const QString& sql, bool kept, FailureSink sink);
    ~ServerStatement() override;

    // The text with $1, $2, ... for `?`, `?N` and `:name` outside quoted texts and names; the names by number
    // (empty for `?`).
    static QByteArray positional(const QString& sql, QStringList* names);
    static StatementFailure failureOf(pg_conn* handle, const pg_result* result);

    int parameterIndex(const QString& name) const override;
    int parameterCount() const override { return int(m_values.size()); }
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
    ServerStatement(pg_conn* handle, QByteArray text, QStringList names, QByteArray name, FailureSink sink);
    Step fail();

    pg_conn* m_handle;
    QByteArray m_text;
    QStringList m_names;
    QByteArray m_name; // of the prepared statement on the server; empty for one run
    std::vector<QByteArray> m_values; // a null array is NULL
    pg_result* m_result = nullptr;
    int m_row = -1;
    int m_rows = 0;
    bool m_done = false;
    qint64 m_changed = 0;
};
