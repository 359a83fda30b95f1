#include "core/datalib/ResultSet.h"

#include "core/datalib/ODBCConn.h"
#include "core/datalib/SqliteBinding.h"
#include "core/datalib/StoredDate.h"
#include "core/proc/Gbk.h"

#include <QSqlError>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

// A text column's numbers into the pool, as a statement gives the texts one row after another.
class TextColumn
{
public:
    qint32 number(StringPool& pool, const char* text, int size)
    {
        // The lines of one document repeat its texts row after row: the previous row's text is compared
        // before the pool is searched.
        if (m_text.size() != size_t(size) || std::memcmp(m_text.data(), text, size_t(size)) != 0) {
            m_text.assign(text, size_t(size));
            if (m_distinct) {
                m_index = qint32(pool.add(text, size));
            } else {
                const quint32 before = pool.size();
                m_index = qint32(pool.intern(text, size));
                m_found += pool.size() == before;
                m_distinct = ++m_asked == 4096 && m_found < m_asked / 16;
            }
        }
        return m_index;
    }

private:
    std::string m_text;
    qint32 m_index = 0;
    // Whether the column's texts repeat: a column of names or numbers, nearly all distinct, is kept without
    // searching the pool once its first few thousand texts have shown it.
    int m_asked = 0, m_found = 0;
    bool m_distinct = false;
};

// The statement text for libpq: named parameters (:name) become $1, $2, ... in the order first named, outside
// quoted texts and names; the values are given in that order.
QByteArray positional(const QString& sql, const QVariantMap& params, std::vector<QByteArray>& values)
{
    QString out;
    QHash<QString, int> numbers;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype to = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, to - i);
            i = to - 1;
            continue;
        }
        const bool starts = c == QLatin1Char(':') && i + 1 < sql.size() &&
                            (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
                            (i == 0 || sql[i - 1] != QLatin1Char(':'));
        if (!starts) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_')))
            ++end;
        // A name without a value is NULL, as on SQLite.
        const QString name = sql.mid(i + 1, end - i - 1);
        int& n = numbers[name];
        if (n == 0) {
            n = int(numbers.size());
            values.push_back(ResultSet::storageText(params.value(name)));
        }
        out += QLatin1Char('$') + QString::number(n);
        i = end - 1;
    }
    return out.toUtf8();
}

} // namespace

ResultSet::ResultSet(const FieldList& fields, QObject* parent) : TableSource(fields, parent)
{
    m_columns.resize(fields.size());
}

void ResultSet::reserve(qsizetype rows)
{
    for (qsizetype f = 0; f < fields().size(); ++f) {
        if (fields()[f].type == FieldType::Currency)
            m_columns[f].wide.reserve(size_t(rows));
        else
            m_columns[f].narrow.reserve(size_t(rows));
    }
}

bool ResultSet::fill(ODBCConn& conn, const QString& sql, const QVariantMap& params)
{
    if (!conn.connected()) {
        m_lastError = conn.lastError();
        return false;
    }
    // Filled aside and swapped in, so that a failed query leaves the rows as they were.
    ResultSet fresh(fields());
    if (fillFresh(fresh, conn, sql, params)) {
        replaceRows(fresh);
        return true;
    }
    // A read that found the server's connection lost is read once more on the restored one.
    if (!conn.recoverOutsideTransaction())
        return false;
    ResultSet again(fields());
    if (!fillFresh(again, conn, sql, params))
        return false;
    replaceRows(again);
    return true;
}

bool ResultSet::fillFresh(ResultSet& fresh, ODBCConn& conn, const QString& sql, const QVariantMap& params)
{
    fresh.reserve(m_rows); // a refill holds about as many rows as the fill before it
    QByteArray state;
    const bool ok = conn.sqliteHandle()   ? fresh.fillFromSqlite(conn.sqliteHandle(), sql, params)
                    : conn.serverHandle() ? fresh.fillFromServer(conn.serverHandle(), sql, params, &state)
                                          : fresh.fillFromDriver(conn, sql, params);
    if (!ok) {
        conn.setLastError(fresh.m_lastError, state);
        m_lastError = conn.lastError();
    }
    return ok;
}

void ResultSet::replaceRows(ResultSet& from)
{
    emit aboutToReset();
    m_columns = std::move(from.m_columns);
    m_rows = from.m_rows;
    m_pool = std::move(from.m_pool);
    from.m_columns.assign(m_columns.size(), {});
    from.m_rows = 0;
    from.m_pool.clear();
    ++m_generation;
    m_ranks.clear();
    m_current = -1;
    rebuildView();
}

bool ResultSet::fillFromSqlite(sqlite3* handle, const QString& sql, const QVariantMap& params)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (sqlite3_column_count(raw) < fields().size()) {
        m_lastError = QStringLiteral("查询的列少于结果的字段。");
        return false;
    }
    bindSqliteParameters(raw, params);
    const int n = int(fields().size());
    std::vector<FieldType> types(fields().size());
    for (int f = 0; f < n; ++f)
        types[size_t(f)] = fields()[f].type;
    std::vector<TextColumn> previous(fields().size());
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int f = 0; f < n; ++f) {
            Column& c = m_columns[size_t(f)];
            const bool null = sqlite3_column_type(raw, f) == SQLITE_NULL;
            switch (types[size_t(f)]) {
            case FieldType::Currency:
                c.wide.push_back(null ? 0 : sqlite3_column_int64(raw, f));
                break;
            case FieldType::Integer:
                c.narrow.push_back(null ? 0 : qint32(sqlite3_column_int64(raw, f)));
                break;
            case FieldType::Date:
                c.narrow.push_back(null ? 0
                                        : qint32(storedDayNumber(reinterpret_cast<const char*>(sqlite3_column_text(raw, f)),
                                                    sqlite3_column_bytes(raw, f))));
                break;
            case FieldType::Text: {
                if (null) {
                    c.narrow.push_back(0);
                    break;
                }
                c.narrow.push_back(previous[size_t(f)].number(m_pool, reinterpret_cast<const char*>(sqlite3_column_text(raw, f)),
                                                              sqlite3_column_bytes(raw, f)));
                break;
            }
            }
        }
        ++m_rows;
    }
    if (rc != SQLITE_DONE) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    return true;
}

QByteArray ResultSet::storageText(const QVariant& value)
{
    if (value.isNull())
        return QByteArray();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return QByteArray::number(value.value<Currency>().ticks());
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? value.toDate().toString(Qt::ISODate).toLatin1() : QByteArray();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? "1" : "0";
    return value.toString().toUtf8();
}

// Straight through libpq, as the SQLite fill reads SQLite: the reports read up to a million rows, which the
// driver would turn into as many QVariants per column.
bool ResultSet::fillFromServer(pg_conn* handle, const QString& sql, const QVariantMap& params, QByteArray* state)
{
    std::vector<QByteArray> values;
    const QByteArray text = positional(sql, params, values);
    std::vector<const char*> pointers;
    for (const QByteArray& v : values)
        pointers.push_back(v.isNull() ? nullptr : v.constData());
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexecParams(handle, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0),
        PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        *state = QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
        m_lastError = QString::fromUtf8(PQresultErrorMessage(result.get())).section(QLatin1Char('\n'), 0, 0);
        if (m_lastError.startsWith(QLatin1String("ERROR:")))
            m_lastError = m_lastError.mid(6).trimmed();
        return false;
    }
    PGresult* r = result.get();
    if (PQnfields(r) < fields().size()) {
        m_lastError = QStringLiteral("查询的列少于结果的字段。");
        return false;
    }
    const int n = int(fields().size());
    const int rows = PQntuples(r);
    std::vector<TextColumn> previous(fields().size());
    for (int row = 0; row < rows; ++row) {
        for (int f = 0; f < n; ++f) {
            Column& c = m_columns[size_t(f)];
            const bool null = PQgetisnull(r, row, f);
            const char* cell = PQgetvalue(r, row, f);
            switch (fields()[f].type) {
            case FieldType::Currency:
                c.wide.push_back(null ? 0 : std::strtoll(cell, nullptr, 10));
                break;
            case FieldType::Integer:
                c.narrow.push_back(null ? 0 : qint32(std::strtoll(cell, nullptr, 10)));
                break;
            case FieldType::Date:
                c.narrow.push_back(null ? 0 : qint32(storedDayNumber(cell, PQgetlength(r, row, f))));
                break;
            case FieldType::Text:
                c.narrow.push_back(null ? 0 : previous[size_t(f)].number(m_pool, cell, PQgetlength(r, row, f)));
                break;
            }
        }
        ++m_rows;
    }
    return true;
}

bool ResultSet::fillFromDriver(ODBCConn& conn, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q(conn.db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_lastError = ODBCConn::errorText(q.lastError());
        return false;
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QVariant v = it.value();
        if (v.metaType() == QMetaType::fromType<Currency>())
            v = qlonglong(v.value<Currency>().ticks());
        else if (v.typeId() == QMetaType::QDate)
            v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
        q.bindValue(QLatin1Char(':') + it.key(), v);
    }
    if (!q.exec()) {
        m_lastError = ODBCConn::errorText(q.lastError());
        return false;
    }
    if (q.record().count() < fields().size()) {
        m_lastError = QStringLiteral("查询的列少于结果的字段。");
        return false;
    }
    const int n = int(fields().size());
    while (q.next()) {
        for (int f = 0; f < n; ++f) {
            const QVariant v = q.value(f);
            Column& c = m_columns[size_t(f)];
            switch (fields()[f].type) {
            case FieldType::Currency:
                c.wide.push_back(v.toLongLong());
                break;
            case FieldType::Integer:
                c.narrow.push_back(qint32(v.toLongLong()));
                break;
            case FieldType::Date: {
                const QByteArray t = v.toString().toLatin1();
                c.narrow.push_back(qint32(storedDayNumber(t.constData(), t.size())));
                break;
            }
            case FieldType::Text:
                c.narrow.push_back(qint32(m_pool.intern(v.toString())));
                break;
            }
        }
        ++m_rows;
    }
    if (q.lastError().isValid()) {
        m_lastError = ODBCConn::errorText(q.lastError());
        return false;
    }
    return true;
}

int ResultSet::appendRow()
{
    for (qsizetype f = 0; f < fields().size(); ++f) {
        if (fields()[f].type == FieldType::Currency)
            m_columns[size_t(f)].wide.push_back(0);
        else
            m_columns[size_t(f)].narrow.push_back(0);
    }
    return m_rows++;
}

void ResultSet::setNumber(int rowId, int field, qint64 value)
{
    Column& c = m_columns[size_t(field)];
    if (fields()[field].type == FieldType::Currency)
        c.wide[size_t(rowId)] = value;
    else
        c.narrow[size_t(rowId)] = qint32(value);
}

void ResultSet::setText(int rowId, int field, QStringView value)
{
    m_columns[size_t(field)].narrow[size_t(rowId)] = qint32(m_pool.intern(value));
    m_ranks.clear();
}

void ResultSet::setDate(int rowId, int field, const QDate& value)
{
    m_columns[size_t(field)].narrow[size_t(rowId)] = value.isValid() ? qint32(value.toJulianDay()) : 0;
}

void ResultSet::refresh()
{
    rebuildView();
}

void ResultSet::sortRows(int field)
{
    QVector<int> order(m_rows);
    std::iota(order.begin(), order.end(), 0);
    if (fields()[field].type == FieldType::Text) {
        // Only the field's own texts are ranked, not the whole pool the other fields share.
        const std::vector<qint32>& cells = m_columns[size_t(field)].narrow;
        std::vector<std::pair<QByteArray, quint32>> keyed;
        std::vector<bool> seen(m_pool.size(), false);
        for (qint32 text : cells)
            if (!seen[size_t(text)]) {
                seen[size_t(text)] = true;
                keyed.emplace_back(Gbk::encode(m_pool.at(quint32(text))), quint32(text));
            }
        std::sort(keyed.begin(), keyed.end());
        std::vector<quint32> rank(m_pool.size(), 0);
        for (size_t i = 0; i < keyed.size(); ++i)
            rank[keyed[i].second] = i > 0 && keyed[i].first == keyed[i - 1].first ? rank[keyed[i - 1].second]
                                                                                   : quint32(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return rank[size_t(cells[size_t(a)])] < rank[size_t(cells[size_t(b)])];
        });
    } else {
        order = sorted(std::move(order), field, Qt::AscendingOrder);
    }
    for (Column& c : m_columns) {
        if (!c.narrow.empty()) {
            std::vector<qint32> moved(c.narrow.size());
            for (int i = 0; i < m_rows; ++i)
                moved[size_t(i)] = c.narrow[size_t(order[i])];
            c.narrow = std::move(moved);
        }
        if (!c.wide.empty()) {
            std::vector<qint64> moved(c.wide.size());
            for (int i = 0; i < m_rows; ++i)
                moved[size_t(i)] = c.wide[size_t(order[i])];
            c.wide = std::move(moved);
        }
    }
    m_current = -1;
    rebuildView();
}

void ResultSet::clear()
{
    emit aboutToReset();
    for (Column& c : m_columns) {
        c.narrow.clear();
        c.wide.clear();
    }
    m_rows = 0;
    m_pool.clear();
    ++m_generation;
    m_ranks.clear();
    m_current = -1;
    rebuildView();
}

int ResultSet::removeRows(const RowFilter& which)
{
    std::vector<int> kept;
    kept.reserve(size_t(m_rows));
    for (int id = 0; id < m_rows; ++id)
        if (!which(id))
            kept.push_back(id);
    const int removed = m_rows - int(kept.size());
    if (removed == 0)
        return 0;
    // The current row's position is kept when it goes, so that the next row becomes current.
    const int current = m_current;
    emit aboutToReset();
    auto compact = [&kept](auto& cells) {
        for (size_t to = 0; to < kept.size(); ++to)
            cells[to] = cells[size_t(kept[to])];
        cells.resize(kept.size());
    };
    for (Column& c : m_columns) {
        if (!c.wide.empty())
            compact(c.wide);
        if (!c.narrow.empty())
            compact(c.narrow);
    }
    m_rows = int(kept.size());
    m_current = -1;
    rebuildView();
    if (!m_view.isEmpty() && current >= 0)
        setCurrent(std::min(current, int(m_view.size()) - 1));
    return removed;
}

std::optional<qint64> ResultSet::total(int field) const
{
    qint64 sum = 0;
    for (int rowId : m_view)
        if (__builtin_add_overflow(sum, numberAt(rowId, field), &sum))
            return std::nullopt;
    return sum;
}

bool ResultSet::setCurrent(int row)
{
    if (row < 0 || row >= m_view.size())
        return false;
    if (row != m_current) {
        m_current = row;
        emit currentChanged(row);
    }
    return true;
}

int ResultSet::rowOf(int rowId) const
{
    if (!m_positionsValid) {
        m_positions.assign(size_t(m_rows), -1);
        for (int row = 0; row < m_view.size(); ++row)
            m_positions[size_t(m_view[row])] = row;
        m_positionsValid = true;
    }
    return rowId >= 0 && rowId < m_rows ? m_positions[size_t(rowId)] : -1;
}

QVariant ResultSet::valueAt(int rowId, int field) const
{
    switch (fields()[field].type) {
    case FieldType::Integer:
        return int(m_columns[size_t(field)].narrow[size_t(rowId)]);
    case FieldType::Currency:
        return qlonglong(m_columns[size_t(field)].wide[size_t(rowId)]);
    case FieldType::Date:
        return dateAt(rowId, field);
    case FieldType::Text:
        return m_pool.at(quint32(m_columns[size_t(field)].narrow[size_t(rowId)])).toString();
    }
    return {};
}

qint64 ResultSet::numberAt(int rowId, int field) const
{
    const Column& c = m_columns[size_t(field)];
    switch (fields()[field].type) {
    case FieldType::Currency:
        return c.wide[size_t(rowId)];
    case FieldType::Text:
        return 0;
    default:
        return c.narrow[size_t(rowId)];
    }
}

QStringView ResultSet::textAt(int rowId, int field) const
{
    if (fields()[field].type != FieldType::Text)
        return {};
    return m_pool.at(quint32(m_columns[size_t(field)].narrow[size_t(rowId)]));
}

void ResultSet::setFilter(RowFilter filter)
{
    m_filter = std::move(filter);
    rebuildView();
}

void ResultSet::setOrder(int field, Qt::SortOrder order)
{
    m_orderField = field;
    m_sortOrder = order;
    rebuildView();
}

const std::vector<quint32>& ResultSet::textRanks() const
{
    if (m_ranks.size() == m_pool.size())
        return m_ranks;
    // Each distinct text is encoded once; rows then sort by a number.
    std::vector<std::pair<QByteArray, quint32>> keyed;
    keyed.reserve(m_pool.size());
    for (quint32 i = 0; i < m_pool.size(); ++i)
        keyed.emplace_back(Gbk::encode(m_pool.at(i)), i);
    std::sort(keyed.begin(), keyed.end());
    m_ranks.assign(m_pool.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i > 0 && keyed[i].first != keyed[i - 1].first)
            ++rank;
        m_ranks[keyed[i].second] = rank;
    }
    return m_ranks;
}

QVector<int> ResultSet::sorted(QVector<int> rowIds, int field, Qt::SortOrder order) const
{
    if (field < 0)
        return rowIds;
    QVector<std::pair<qint64, int>> keyed;
    keyed.reserve(rowIds.size());
    if (fields()[field].type == FieldType::Text) {
        const std::vector<quint32>& ranks = textRanks();
        const std::vector<qint32>& cells = m_columns[size_t(field)].narrow;
        for (int id : std::as_const(rowIds))
            keyed.append({ranks[size_t(cells[size_t(id)])], id});
    } else {
        for (int id : std::as_const(rowIds))
            keyed.append({numberAt(id, field), id});
    }
    return byKeys(std::move(keyed), order);
}

void ResultSet::TextAnswers::prepare(quint64 generation, quint32 texts)
{
    if (generation == m_generation && m_size >= texts)
        return;
    auto known = std::make_unique<std::atomic<qint8>[]>(texts);
    for (quint32 i = 0; i < texts; ++i)
        known[i].store(generation == m_generation && i < m_size ? m_known[i].load(std::memory_order_relaxed) : qint8(-1),
                       std::memory_order_relaxed);
    m_known = std::move(known);
    m_size = texts;
    m_generation = generation;
}

TableSource::RowFilter ResultSet::textFilter(int field, TextTest test) const
{
    if (fields()[field].type != FieldType::Text)
        return TableSource::textFilter(field, std::move(test));
    // One answer per distinct text, worked out the first time a row asks. The answers follow the pool: a
    // refill brings a new one, so they start again with it (see rebuildView, which prepares them).
    auto answers = std::make_shared<TextAnswers>();
    answers->prepare(m_generation, m_pool.size());
    m_answers.push_back(answers);
    return [this, field, answers, test = std::move(test)](int rowId) {
        const quint32 text = quint32(m_columns[size_t(field)].narrow[size_t(rowId)]);
        if (!answers->holds(m_generation, text))
            return test(m_pool.at(text));
        return answers->answer(text, [&] { return test(m_pool.at(text)); });
    };
}

std::vector<char> ResultSet::filtered() const
{
    // The filters' answers are sized for the pool before the rows are asked, from one thread.
    std::erase_if(m_answers, [](const std::weak_ptr<TextAnswers>& a) { return a.expired(); });
    for (const std::weak_ptr<TextAnswers>& a : m_answers)
        if (const auto answers = a.lock())
            answers->prepare(m_generation, m_pool.size());
    std::vector<char> passes(static_cast<size_t>(m_rows));
    auto pass = [this, &passes](int from, int to) {
        for (int id = from; id < to; ++id)
            passes[size_t(id)] = m_filter(id) ? 1 : 0;
    };
    // A long list is asked in parts at once: a quick-filter keystroke over a few hundred thousand rows then
    // takes a fraction of the time. Filters only read the rows (and answers kept in atomics).
    constexpr int RowsPerPart = 32768;
    const int parts = std::clamp(m_rows / RowsPerPart, 1, std::max(1, int(std::thread::hardware_concurrency())));
    if (parts == 1) {
        pass(0, m_rows);
        return passes;
    }
    std::vector<std::thread> workers;
    const int step = (m_rows + parts - 1) / parts;
    for (int part = 1; part < parts; ++part)
        workers.emplace_back(pass, part * step, std::min(m_rows, (part + 1) * step));
    pass(0, std::min(m_rows, step));
    for (std::thread& w : workers)
        w.join();
    return passes;
}

void ResultSet::rebuildView()
{
    const int keepRowId = m_current >= 0 && m_current < m_view.size() ? m_view[m_current] : -1;
    QVector<int> view;
    view.reserve(m_rows);
    if (m_filter) {
        const std::vector<char> passes = filtered();
        for (int id = 0; id < m_rows; ++id)
            if (passes[size_t(id)])
                view.append(id);
    } else {
        view.resize(m_rows);
        std::iota(view.begin(), view.end(), 0);
    }
    view = sorted(std::move(view), m_orderField, m_sortOrder);
    emit aboutToReset();
    m_view = std::move(view);
    m_positionsValid = false;
    m_current = -1;
    if (!m_view.isEmpty()) {
        const int keep = keepRowId >= 0 ? rowOf(keepRowId) : -1;
        m_current = keep >= 0 ? keep : 0;
    }
    emit reset();
    emit currentChanged(m_current);
}
