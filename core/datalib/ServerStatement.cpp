/*
 * Runs one SQL statement on a PostgreSQL connection through libpq, with bound parameters.
 * prepare() rewrites the parameters into the server's numbered form and, for a statement to be
 * kept, prepares it on the server under a name of its own. The bind functions store values as
 * text; the first step() sends them and receives the whole result, and later calls only move
 * through it. cell(), int64() and text() read the row that step() last returned. reset() drops
 * result and values, so that the statement can be bound and run again.
 */
#include "core/datalib/ServerStatement.h"

#include <QHash>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>

namespace {
// Atomic, so that statements prepared on several threads get different names.
std::atomic<quint64> statementNumber{0};

// Type numbers of the server's catalogue whose values are whole numbers.
constexpr Oid BoolType = 16, Int8Type = 20, Int2Type = 21, Int4Type = 23, NumericType = 1700;

// Takes "ERROR:  no such thing" plus further lines down to "no such thing". A null message gives
// an empty string.
QString firstLine(const char* message)
{
    QString line = QString::fromUtf8(message ? message : "").section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const char* prefix : {"ERROR:", "FATAL:"})
        if (line.startsWith(QLatin1String(prefix)))
            line = line.mid(int(std::strlen(prefix))).trimmed();
    return line;
}
} // namespace

// The count is read from m_names because names has been moved from by then; this needs m_names
// declared before m_values. Each value starts as a null array, so a parameter that is not bound
// goes out as NULL.
ServerStatement::ServerStatement(pg_conn* handle, QByteArray text, QStringList names, QByteArray name,
                                 FailureSink sink)
    : Statement(std::move(sink)), m_handle(handle), m_text(std::move(text)), m_names(std::move(names)),
      m_name(std::move(name)), m_values(size_t(m_names.size()))
{
}

ServerStatement::~ServerStatement()
{
    PQclear(m_result);
    // A prepared statement is dropped only on a working connection outside a transaction;
    // otherwise its name stays on the server until the connection ends. The name goes in unquoted,
    // which the server folds to lower case, so its prefix has to be lower case.
    if (!m_name.isEmpty() && PQstatus(m_handle) == CONNECTION_OK && PQtransactionStatus(m_handle) == PQTRANS_IDLE)
        PQclear(PQexec(m_handle, "DEALLOCATE " + m_name));
}

// Rewrites ?, ?3 and :name to $n and fills names with one entry per parameter. "a = :x AND b = :x
// AND c = ?" becomes "a = $1 AND b = $1 AND c = $2", with the names x and an empty one.
QByteArray ServerStatement::positional(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size() + 16);
    QHash<QString, int> numbers;
    names->clear();
    auto number = [&](int n) {
        // Parameters without a name are filled up with empty entries, so that the size of names is
        // the parameter count: ?3 alone makes three.
        while (names->size() < n)
            names->append(QString());
        out += QLatin1Char('$') + QString::number(n);
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Quoted text and identifiers are copied whole, so a ? or : inside stays as it is. A
        // doubled quote needs no case of its own: 'it''s' is read as two quoted pieces side by
        // side. An unclosed quote takes the rest of the statement.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype to = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, to - i);
            i = to - 1;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype end = i + 1;
            while (end < sql.size() && sql[end].isDigit())
                ++end;
            number(end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : int(names->size()) + 1);
            i = end - 1;
            continue;
        }
        // A cast such as v::int is left alone: the first colon has no letter after it, and the
        // second has a colon before it.
        const bool named = c == QLatin1Char(':') && i + 1 < sql.size() &&
                           (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
                           (i == 0 || sql[i - 1] != QLatin1Char(':'));
        if (!named) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_')))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        // operator[] puts in 0 for a name not met before; real numbers start at 1, so 0 marks a
        // new one.
        int& n = numbers[name];
        if (n == 0) {
            n = int(names->size()) + 1;
            names->append(name);
        }
        number(n);
        i = end - 1;
    }
    return out.toUtf8();
}

std::unique_ptr<ServerStatement> ServerStatement::prepare(pg_conn* handle, const QString& sql, bool kept,
                                                          FailureSink sink)
{
    QStringList names;
    QByteArray text = positional(sql, &names);
    QByteArray name;
    // Without kept nothing is sent here, so an error in the SQL shows only at the first step().
    if (kept) {
        name = "vemora_" + QByteArray::number(++statementNumber);
        PGresult* prepared = PQprepare(handle, name.constData(), text.constData(), int(names.size()), nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        // The failure is read from the result, so it has to be reported before PQclear().
        if (!ok && sink)
            sink(failureOf(handle, prepared));
        PQclear(prepared);
        if (!ok)
            return nullptr;
    }
    return std::unique_ptr<ServerStatement>(
        new ServerStatement(handle, std::move(text), std::move(names), std::move(name), std::move(sink)));
}

StatementFailure ServerStatement::failureOf(pg_conn* handle, const pg_result* result)
{
    using Kind = StatementFailure::Kind;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    StatementFailure failure{Kind::Other, primary ? QString::fromUtf8(primary).trimmed() : firstLine(PQerrorMessage(handle))};
    // The test for a lost connection comes first and wins over the others. After it the code
    // decides: 23505, a duplicate key, falls under 23 and becomes Constraint, and 40P01, a
    // deadlock, becomes LockWait.
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    // An error without SQLSTATE is libpq's own, about the connection (the server closed it, a send failed):
    // when the server's last words still wait unread on the socket, the status has not turned bad yet.
    if (PQstatus(handle) != CONNECTION_OK || state.isEmpty() || state.startsWith("08") || state.startsWith("57P"))
        failure.kind = Kind::ConnectionLost;
    else if (state == "42501" || state.startsWith("28"))
        failure.kind = Kind::NoPrivilege;
    else if (state.startsWith("23"))
        failure.kind = Kind::Constraint;
    else if (state == "55P03" || state == "40P01")
        failure.kind = Kind::LockWait;
    if (failure.message.isEmpty())
        failure.message = QStringLiteral("数据库服务器没有回答。");
    return failure;
}

int ServerStatement::parameterIndex(const QString& name) const
{
    // An unknown name gives -1 + 1 = 0, an index that the bind functions ignore.
    return int(m_names.indexOf(name)) + 1;
}

void ServerStatement::bindNull(int index)
{
    // Indexes count from 1, as $1 does. A null array stands for NULL, which step() passes to libpq
    // as a null pointer.
    if (index >= 1 && size_t(index) <= m_values.size())
        m_values[size_t(index - 1)] = QByteArray();
}

void ServerStatement::bindInt64(int index, qint64 value)
{
    if (index >= 1 && size_t(index) <= m_values.size())
        m_values[size_t(index - 1)] = QByteArray::number(value);
}

void ServerStatement::bindText(int index, QByteArrayView utf8)
{
    if (index < 1 || size_t(index) > m_values.size())
        return;
    // Never a null array: an empty text is '' on the server, not NULL.
    QByteArray& value = m_values[size_t(index - 1)];
    value = utf8.isEmpty() ? QByteArray("") : utf8.toByteArray();
}

Statement::Step ServerStatement::fail()
{
    // Keeps the next step() from sending the statement again, even when libpq returned no result
    // at all; only reset() lifts it.
    m_done = true;
    failed(failureOf(m_handle, m_result));
    return Step::Failed;
}

Statement::Step ServerStatement::step()
{
    if (!m_result && !m_done) {
        clearFailure();
        // These pointers lead into m_values, which stays unchanged during the call.
        std::vector<const char*> values(m_values.size());
        for (size_t i = 0; i < m_values.size(); ++i)
            values[i] = m_values[i].isNull() ? nullptr : m_values[i].constData();
        const int n = int(values.size());
        m_result = m_name.isEmpty()
                       ? PQexecParams(m_handle, m_text.constData(), n, nullptr, values.data(), nullptr, nullptr, 0)
                       : PQexecPrepared(m_handle, m_name.constData(), n, values.data(), nullptr, nullptr, 0);
        switch (PQresultStatus(m_result)) {
        case PGRES_TUPLES_OK:
            m_rows = PQntuples(m_result);
            // libpq gives the count as text, and an empty one for commands that count no rows,
            // which atoll() reads as 0.
            m_changed = std::atoll(PQcmdTuples(m_result));
            break;
        case PGRES_COMMAND_OK:
            m_rows = 0;
            m_changed = std::atoll(PQcmdTuples(m_result));
            break;
        default:
            return fail();
        }
        m_row = -1;
    }
    if (m_done)
        return failure() ? Step::Failed : Step::Done;
    // m_row starts at -1, so a result of two rows answers Row, Row, Done.
    if (++m_row < m_rows)
        return Step::Row;
    m_done = true;
    return Step::Done;
}

// The bound values go too, so each run has to bind again or it sends NULL. The prepared name
// stays, and the next step() uses it.
void ServerStatement::reset()
{
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    m_rows = 0;
    m_done = false;
    for (QByteArray& v : m_values)
        v = QByteArray();
}

int ServerStatement::columnCount() const
{
    return m_result ? PQnfields(m_result) : 0;
}

QString ServerStatement::columnName(int column) const
{
    return m_result ? QString::fromUtf8(PQfname(m_result, column)) : QString();
}

Statement::Cell ServerStatement::cell(int column) const
{
    if (PQgetisnull(m_result, m_row, column))
        return Cell::Null;
    switch (PQftype(m_result, column)) {
    case BoolType:
    case Int2Type:
    case Int4Type:
    case Int8Type:
        return Cell::Integer;
    case NumericType:
        // A sum of 64-bit columns comes as NUMERIC: whole when it has no fraction.
        return std::strchr(PQgetvalue(m_result, m_row, column), '.') ? Cell::Text : Cell::Integer;
    default:
        return Cell::Text;
    }
}

qint64 ServerStatement::int64(int column) const
{
    // Values come as text, a boolean as t or f. f has no digits and reads as 0, as does the empty
    // string libpq gives for NULL.
    const char* value = PQgetvalue(m_result, m_row, column);
    if (*value == 't')
        return 1;
    return std::strtoll(value, nullptr, 10);
}

QByteArrayView ServerStatement::text(int column) const
{
    // The view points into m_result and is valid only until reset() or the end of the statement.
    return QByteArrayView(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
}
