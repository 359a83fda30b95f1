#pragma once

#include "core/datalib/Field.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// Why a statement failed, told from the backend's own codes (SQLite's result codes, the server's SQLSTATE
// and connection status), never from the words of its message.
struct StatementFailure
{
    enum class Kind {
        None,
        ConnectionLost, // the server went away or the connection broke
        NoPrivilege,    // the database refused this user or this file the operation
        LockWait,       // another writer held the lock until the wait was given up
        Constraint,     // a key, check or foreign key refused the row
        Other,
    };
    Kind kind = Kind::None;
    QString message; // the backend's first message line

    explicit operator bool() const { return kind != Kind::None; }
};

// One statement on the connection: prepare, bind, step, read a cell. Written once against this interface,
// every fill, re-read, write and draw runs the same on SQLite and on the server.
//
// Parameters are numbered from 1 in the order the text has them: `?`, `?N` and `:name` (a name used twice is
// one parameter). Every value travels as a parameter, never inside the text. A parameter left unbound is NULL.
// A cell read is valid until the next step or reset.
class Statement
{
public:
    // Told of every failure of the statements it is given to (the connection keeps the last).
    using FailureSink = std::function<void(const StatementFailure&)>;
    enum class Step { Row, Done, Failed };
    // What a cell of the current row holds, as the backend types it.
    enum class Cell { Null, Integer, Text };

    virtual ~Statement() = default;

    // 0 when the text has no parameter of that name (given without the colon).
    virtual int parameterIndex(const QString& name) const = 0;
    virtual int parameterCount() const = 0;
    virtual void bindNull(int index) = 0;
    virtual void bindInt64(int index, qint64 value) = 0;
    virtual void bindText(int index, QByteArrayView utf8) = 0;
    void bindText(int index, const QString& text) { bindText(index, QByteArrayView(text.toUtf8())); }
    // A value in its storage form: Currency as its ticks, a date as yyyy-MM-dd (NULL when invalid), a bool as
    // 0 or 1, a null as NULL, text as UTF-8, other numbers as integers.
    void bind(int index, const QVariant& value);
    // The storage form of a field's value: an empty text is '' (never NULL), an invalid date NULL.
    void bind(int index, FieldType type, const QVariant& value);
    // Named parameters by name without the colon; names the text does not use are skipped.
    void bindNamed(const QVariantMap& params);

    // Runs the statement to its next row. After Done or Failed the statement must be reset before it runs
    // again; after Failed, failure() says why.
    virtual Step step() = 0;
    // Ready to run again with new bindings; a statement left between rows holds the database's read snapshot
    // until then.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual Cell cell(int column) const = 0;
    bool isNull(int column) const { return cell(column) == Cell::Null; }
    // A NULL cell reads as 0 and as an empty text.
    virtual qint64 int64(int column) const = 0;
    virtual QByteArrayView text(int column) const = 0;
    QString string(int column) const { const QByteArrayView t = text(column); return QString::fromUtf8(t.data(), t.size()); }

    // The rows the last write changed.
    virtual qint64 rowsChanged() const = 0;

    const StatementFailure& failure() const { return m_failure; }

protected:
    explicit Statement(FailureSink sink) : m_sink(std::move(sink)) {}
    // Keeps the failure and tells the sink.
    void failed(StatementFailure failure);
    void clearFailure() { m_failure = {}; }

private:
    FailureSink m_sink;
    StatementFailure m_failure;
};

// Resets a statement when the scope that ran it ends, however it ends.
class StatementReset
{
public:
    explicit StatementReset(Statement* statement) : m_statement(statement) {}
    ~StatementReset()
    {
        if (m_statement)
            m_statement->reset();
    }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    Statement* m_statement;
};
