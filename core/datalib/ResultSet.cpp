#include "core/datalib/ResultSet.h"

#include "core/datalib/ODBCConn.h"
#include "core/datalib/StoredDate.h"
#include "core/proc/FreedMemory.h"
#include "core/proc/Gbk.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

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
                // The choice falls once, at the 4096th search: fewer than 256 texts found again
                // (4096 / 16) turn searching off for good, 256 or more keep it on. Once it is off,
                // equal texts can have different numbers, so sorting compares ranks and not pool
                // numbers.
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

} // namespace

ResultSet::ResultSet(const FieldList& fields, QObject* parent) : TableSource(fields, parent)
{
    m_columns.resize(fields.size());
}

ResultSet::~ResultSet()
{
    constexpr qsizetype LargeCells = 1 << 20;
    const bool large = qsizetype(m_rows) * fields().size() >= LargeCells;
    m_columns = {};
    m_pool.clear();
    m_ranks = {};
    if (large)
        giveBackFreedMemory();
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
    const auto failed = [&](const QString& message) {
        m_lastError = message;
        conn.setLastError(message);
        return false;
    };
    if (!conn.connected())
        return failed(conn.lastError());
    std::unique_ptr<Statement> st;
    Statement::Step step = Statement::Step::Failed;
    // A read that found the server's connection lost is read once more on the restored one.
    for (int attempt = 0; attempt < 2 && step == Statement::Step::Failed; ++attempt) {
        if (attempt == 1 && !conn.recoverOutsideTransaction())
            break;
        st = conn.prepare(sql);
        if (!st)
            continue;
        st->bindNamed(params);
        step = st->step();
    }
    if (!st || step == Statement::Step::Failed)
        return failed(conn.lastError());
    if (st->columnCount() < fields().size())
        return failed(QStringLiteral("查询的列少于结果的字段。"));

    // The query has run: the old rows go before the new ones are read, so that a refresh never holds two sets.
    const int expected = m_rows; // a refill holds about as many rows as the fill before it
    emit aboutToReset();
    for (Column& c : m_columns)
        c = Column();
    m_rows = 0;
    m_shown = 0;
    m_pool.clear();
    ++m_generation;
    m_ranks.clear();
    m_current = -1;
    reserve(expected);

    const int n = int(fields().size());
    std::vector<FieldType> types(fields().size());
    for (int f = 0; f < n; ++f)
        types[size_t(f)] = fields()[f].type;
    std::vector<TextColumn> previous(fields().size());
    // A NULL reads as 0 and as the empty text (pool number 0): no cell is asked whether it is one.
    for (; step == Statement::Step::Row; step = st->step()) {
        for (int f = 0; f < n; ++f) {
            Column& c = m_columns[size_t(f)];
            switch (types[size_t(f)]) {
            case FieldType::Currency:
                c.wide.push_back(st->int64(f));
                break;
            case FieldType::Integer:
                c.narrow.push_back(qint32(st->int64(f)));
                break;
            case FieldType::Date: {
                const QByteArrayView t = st->text(f);
                c.narrow.push_back(qint32(storedDayNumber(t.data(), t.size())));
                break;
            }
            case FieldType::Text: {
                const QByteArrayView t = st->text(f);
                c.narrow.push_back(t.isEmpty() ? 0 : previous[size_t(f)].number(m_pool, t.data(), int(t.size())));
                break;
            }
            }
        }
        ++m_rows;
    }
    const bool ok = step == Statement::Step::Done;
    if (!ok) {
        // Failed after its first rows (a damaged page): what was read is not the result.
        for (Column& c : m_columns)
            c = Column();
        m_rows = 0;
        m_pool.clear();
        m_lastError = conn.lastError();
    }
    showRows();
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
    showRows();
}

// The new cells hold 0, which in a text column is pool number 0. The returned id is the old row
// count. The row joins the view at the next rebuild, so set its cells first and then call refresh.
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
    showRows();
}

void ResultSet::sortRows(std::initializer_list<int> by)
{
    // One key per field and row: a text's rank among the field's own texts (GBK order; not the whole pool the
    // other fields share), a number's value.
    struct Key
    {
        const std::vector<qint32>* narrow = nullptr;
        const std::vector<qint64>* wide = nullptr;
        std::vector<quint32> rank; // by pool number, for a text field
        qint64 at(int rowId) const
        {
            if (wide)
                return (*wide)[size_t(rowId)];
            const qint32 cell = (*narrow)[size_t(rowId)];
            return rank.empty() ? cell : qint64(rank[size_t(cell)]);
        }
    };
    std::vector<Key> keys;
    for (int field : by) {
        Key key;
        const Column& c = m_columns[size_t(field)];
        if (fields()[field].type == FieldType::Currency) {
            key.wide = &c.wide;
        } else {
            key.narrow = &c.narrow;
        }
        if (fields()[field].type == FieldType::Text) {
            std::vector<std::pair<QByteArray, quint32>> keyed;
            std::vector<bool> seen(m_pool.size(), false);
            for (qint32 text : c.narrow)
                if (!seen[size_t(text)]) {
                    seen[size_t(text)] = true;
                    keyed.emplace_back(Gbk::encode(m_pool.at(quint32(text))), quint32(text));
                }
            std::sort(keyed.begin(), keyed.end());
            key.rank.assign(m_pool.size(), 0);
            for (size_t i = 0; i < keyed.size(); ++i)
                key.rank[keyed[i].second] =
                    i > 0 && keyed[i].first == keyed[i - 1].first ? key.rank[keyed[i - 1].second] : quint32(i);
        }
        keys.push_back(std::move(key));
    }
    std::vector<int> order(static_cast<size_t>(m_rows));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        for (const Key& k : keys) {
            const qint64 x = k.at(a), y = k.at(b);
            if (x != y)
                return x < y;
        }
        return false;
    });
    keys.clear();
    // One column at a time, so that the order costs one column more than the set, not a second set.
    for (Column& c : m_columns) {
        if (!c.narrow.empty()) {
            std::vector<qint32> moved(c.narrow.size());
            for (int i = 0; i < m_rows; ++i)
                moved[size_t(i)] = c.narrow[size_t(order[size_t(i)])];
            c.narrow = std::move(moved);
        }
        if (!c.wide.empty()) {
            std::vector<qint64> moved(c.wide.size());
            for (int i = 0; i < m_rows; ++i)
                moved[size_t(i)] = c.wide[size_t(order[size_t(i)])];
            c.wide = std::move(moved);
        }
    }
    m_current = -1;
    showRows();
}

void ResultSet::clear()
{
    emit aboutToReset();
    // The memory goes with the rows: a cleared set of a million rows holds none of it.
    for (Column& c : m_columns)
        c = Column();
    m_rows = 0;
    m_pool.clear();
    ++m_generation;
    m_ranks.clear();
    m_current = -1;
    showRows();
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
    // The current row stays current, or when it goes the row after it.
    const int current = m_current < 0 ? -1
                                      : int(std::lower_bound(kept.begin(), kept.end(), m_current) - kept.begin());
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
    m_current = std::min(current, m_rows - 1);
    showRows();
    return removed;
}

QVector<int> ResultSet::rowIds() const
{
    QVector<int> ids(m_shown);
    std::iota(ids.begin(), ids.end(), 0);
    return ids;
}

bool ResultSet::setCurrent(int row)
{
    if (row < -1 || row >= m_shown)
        return false;
    if (row != m_current) {
        m_current = row;
        emit currentChanged(row);
    }
    return true;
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

// A date gives its day number and so sorts as a number; a text gives 0, and sorted takes its rank
// instead.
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

// The result points into the pool and must not be kept past a refill or clear.
QStringView ResultSet::textAt(int rowId, int field) const
{
    if (fields()[field].type != FieldType::Text)
        return {};
    return m_pool.at(quint32(m_columns[size_t(field)].narrow[size_t(rowId)]));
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
    // The rank rises only where the bytes change: keys A, B, B, C get 0, 1, 1, 2, so two pool
    // entries with the same text sort as equal.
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

// Makes room for the answers on a pool of this size, -1 meaning not yet worked out. Within one
// generation known answers are carried over: growing from 100 texts to 120 copies 100 and adds 20
// open ones. Another generation starts with none. The array is replaced, so this must not run
// while other threads ask.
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
    // refill brings a new one, so they start again with it (see prepareFilterPass).
    auto answers = std::make_shared<TextAnswers>();
    answers->prepare(m_generation, m_pool.size());
    // Only a weak reference is kept here, so the answers go when the last copy of the filter does.
    // The filter in turn points to this result set and must not be used after it is gone.
    m_answers.push_back(answers);
    return [this, field, answers, test = std::move(test)](int rowId) {
        const quint32 text = quint32(m_columns[size_t(field)].narrow[size_t(rowId)]);
        // A text the answers do not cover, such as one of a newer pool, is tested directly and
        // nothing is stored.
        if (!answers->holds(m_generation, text))
            return test(m_pool.at(text));
        return answers->answer(text, [&] { return test(m_pool.at(text)); });
    };
}

bool ResultSet::prepareFilterPass() const
{
    // The filters' answers are sized for the pool before the rows are asked, from one thread; afterwards
    // they are kept in atomics and the rows only read, so the rows may be asked from several threads.
    std::erase_if(m_answers, [](const std::weak_ptr<TextAnswers>& a) { return a.expired(); });
    for (const std::weak_ptr<TextAnswers>& a : m_answers)
        if (const auto answers = a.lock())
            answers->prepare(m_generation, m_pool.size());
    return true;
}

void ResultSet::showRows()
{
    emit aboutToReset();
    m_shown = m_rows;
    m_current = m_shown == 0 ? -1 : std::clamp(m_current, 0, m_shown - 1);
    emit reset();
    emit currentChanged(m_current);
}
