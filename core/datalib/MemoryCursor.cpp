#include "core/datalib/MemoryCursor.h"

#include "core/datalib/KeyIndex.h"
#include "core/datalib/TextIndex.h"

#include "core/proc/Gbk.h"
#include "core/proc/ProgramError.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {
QList<MemoryCursor*>& registry()
{
    static QList<MemoryCursor*> all;
    return all;
}
} // namespace

MemoryCursor::MemoryCursor(const FieldList& fields, QObject* parent) : QObject(parent)
{
    setFields(fields);
    registry().append(this);
}

MemoryCursor::~MemoryCursor()
{
    registry().removeOne(this);
}

const QList<MemoryCursor*>& MemoryCursor::instances()
{
    return registry();
}

void MemoryCursor::setFields(const FieldList& fields)
{
    // A refill with the same fields keeps its order.
    if (m_orderField >= 0 &&
        (m_orderField >= fields.size() || fields[m_orderField].name != m_fields[m_orderField].name))
        m_orderField = -1;
    m_fields = fields;
    m_fieldByName.clear();
    for (const Field& f : std::as_const(m_fields))
        m_fieldByName.insert(f.name, fieldIndex(QStringView(f.name)));
    m_orderValid = false;
}

int MemoryCursor::fieldIndex(QStringView name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MemoryCursor::fieldIndex(const QString& name) const
{
    const auto known = m_fieldByName.constFind(name);
    return known != m_fieldByName.cend() ? *known : fieldIndex(QStringView(name));
}

KeyIndex& MemoryCursor::keyIndex()
{
    if (!m_keyIndex)
        m_keyIndex = std::make_unique<KeyIndex>(*this);
    return *m_keyIndex;
}

TextIndex& MemoryCursor::textIndex()
{
    if (!m_textIndex)
        m_textIndex = std::make_unique<TextIndex>(*this);
    return *m_textIndex;
}

int MemoryCursor::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw ProgramError(ProgramError::FieldNotFound, QStringLiteral("字段 %1 不存在。").arg(name));
    return i;
}

QVariant MemoryCursor::defaultValue(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return 0;
    case FieldType::Currency:
        return qint64(0);
    case FieldType::Text:
        return QString();
    case FieldType::Date:
        return QDate();
    }
    return QVariant();
}

QVariant MemoryCursor::normalized(int field, const QVariant& value) const
{
    const Field& f = m_fields.at(field);
    switch (f.type) {
    case FieldType::Integer:
        return value.toInt();
    case FieldType::Currency:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return qlonglong(value.value<Currency>().ticks());
        return value.toLongLong();
    case FieldType::Text: {
        const QString s = value.toString();
        return f.width > 0 ? Gbk::left(s, f.width) : s;
    }
    case FieldType::Date:
        return value.toDate();
    }
    return value;
}

void MemoryCursor::load(QVector<Values> rows)
{
    emit aboutToReset();
    m_rows.clear();
    m_pending.clear();
    m_rows.reserve(rows.size());
    for (Values& v : rows)
        m_rows.append(Row{std::move(v), {}, RowState::Clean});
    m_current = -1;
    m_orderValid = false;
    rebuildView();
}

const QVector<int>& MemoryCursor::orderedRowIds()
{
    if (m_orderValid)
        return m_ordered;
    m_ordered.resize(m_rows.size());
    std::iota(m_ordered.begin(), m_ordered.end(), 0);
    if (m_orderField >= 0) {
        // Keys computed once per row, not once per comparison: GBK forms for text, integers for numbers and
        // dates (a date by its day number).
        const FieldType type = m_fields.at(m_orderField).type;
        auto keyOf = [&](int id) { return m_rows[id].values.value(m_orderField); };
        if (type == FieldType::Text) {
            QVector<std::pair<QByteArray, int>> keyed;
            keyed.reserve(m_rows.size());
            for (int id : std::as_const(m_ordered))
                keyed.append({Gbk::encode(keyOf(id).toString()), id});
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (int i = 0; i < keyed.size(); ++i)
                m_ordered[i] = keyed[i].second;
        } else {
            QVector<std::pair<qint64, int>> keyed;
            keyed.reserve(m_rows.size());
            for (int id : std::as_const(m_ordered)) {
                const QVariant v = keyOf(id);
                keyed.append({type == FieldType::Date ? v.toDate().toJulianDay() : v.toLongLong(), id});
            }
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (int i = 0; i < keyed.size(); ++i)
                m_ordered[i] = keyed[i].second;
        }
        if (m_sortOrder == Qt::DescendingOrder)
            std::reverse(m_ordered.begin(), m_ordered.end());
    }
    m_orderValid = true;
    return m_ordered;
}

void MemoryCursor::setRowState(int rowId, RowState state)
{
    m_rows[rowId].state = state;
    if (state == RowState::Inserted || state == RowState::Modified || state == RowState::Deleted)
        m_pending.insert(rowId);
    else
        m_pending.remove(rowId);
}

int MemoryCursor::rowOf(int rowId) const
{
    if (!m_positionsValid) {
        m_positions.fill(-1, m_rows.size());
        for (int row = 0; row < m_view.size(); ++row)
            m_positions[m_view[row]] = row;
        m_positionsValid = true;
    }
    return rowId >= 0 && rowId < m_positions.size() ? m_positions[rowId] : -1;
}

void MemoryCursor::rebuildView()
{
    const int keepRowId = currentRowId();
    QVector<int> view;
    view.reserve(m_rows.size());
    // Rows are tested in storage order, which keeps the filter's reads sequential in memory; filtering keeps
    // the relative order, so a new filter over an unchanged order needs no new sort.
    QVector<bool> passes(m_rows.size());
    for (int id = 0; id < m_rows.size(); ++id) {
        const RowState s = m_rows[id].state;
        passes[id] = s != RowState::Deleted && s != RowState::Gone && (!m_filter || m_filter(*this, id));
    }
    for (int id : orderedRowIds())
        if (passes[id])
            view.append(id);
    emit aboutToReset();
    m_view = std::move(view);
    m_positionsValid = false;
    m_current = -1;
    if (!m_view.isEmpty()) {
        const int keep = keepRowId >= 0 ? int(m_view.indexOf(keepRowId)) : -1;
        m_current = keep >= 0 ? keep : 0;
    }
    emit reset();
    emit currentChanged(m_current);
}

bool MemoryCursor::setCurrent(int row)
{
    if (row < 0 || row >= m_view.size())
        return false;
    if (row != m_current) {
        m_current = row;
        emit currentChanged(row);
    }
    return true;
}

const MemoryCursor::Values& MemoryCursor::originalValues(int rowId) const
{
    const Row& r = m_rows.at(rowId);
    return r.original.isEmpty() ? r.values : r.original;
}

void MemoryCursor::setValue(int row, int field, const QVariant& value)
{
    if (row < 0 || row >= m_view.size())
        throw ProgramError(ProgramError::RowOutOfRange, QStringLiteral("记录号超出范围。"));
    Row& r = m_rows[m_view[row]];
    QVariant v = normalized(field, value);
    if (r.values.at(field) == v && r.values.at(field).metaType() == v.metaType())
        return;
    if (r.state == RowState::Clean) {
        r.original = r.values;
        setRowState(m_view[row], RowState::Modified);
    }
    r.values[field] = std::move(v);
    if (field == m_orderField)
        m_orderValid = false;
    emit rowChanged(row);
}

QVariant MemoryCursor::value(const QString& field, int row) const
{
    const int f = requireField(field);
    row = resolve(row);
    if (row < 0 || row >= m_view.size())
        return defaultValue(m_fields.at(f).type);
    return value(row, f);
}

QString MemoryCursor::text(const QString& field, int row) const
{
    return value(field, row).toString();
}

int MemoryCursor::integer(const QString& field, int row) const
{
    return value(field, row).toInt();
}

Currency MemoryCursor::currency(const QString& field, int row) const
{
    return Currency::fromTicks(value(field, row).toLongLong());
}

QDate MemoryCursor::date(const QString& field, int row) const
{
    return value(field, row).toDate();
}

void MemoryCursor::setValue(const QString& field, const QVariant& value, int row)
{
    setValue(resolve(row), requireField(field), value);
}

void MemoryCursor::setCurrency(const QString& field, Currency value, int row)
{
    setValue(resolve(row), requireField(field), qlonglong(value.ticks()));
}

int MemoryCursor::append()
{
    Values values;
    values.reserve(m_fields.size());
    for (const Field& f : m_fields)
        values.append(defaultValue(f.type));
    m_rows.append(Row{std::move(values), {}, RowState::Clean});
    setRowState(int(m_rows.size()) - 1, RowState::Inserted);
    m_orderValid = false;
    const int row = int(m_view.size());
    m_view.append(int(m_rows.size()) - 1);
    m_positionsValid = false;
    emit rowsAppended(row, row);
    m_current = row;
    emit currentChanged(row);
    return row;
}

void MemoryCursor::remove(int row)
{
    row = resolve(row);
    if (row < 0 || row >= m_view.size())
        return;
    emit aboutToRemoveRow(row);
    const int rowId = m_view[row];
    Row& r = m_rows[rowId];
    if (r.state == RowState::Inserted) {
        setRowState(rowId, RowState::Gone);
        r.values.clear();
    } else {
        if (r.state == RowState::Clean)
            r.original = r.values;
        setRowState(rowId, RowState::Deleted);
    }
    m_view.removeAt(row);
    m_positionsValid = false;
    if (m_current >= m_view.size())
        m_current = int(m_view.size()) - 1;
    emit rowRemoved(row);
    emit currentChanged(m_current);
}

int MemoryCursor::find(const QString& field, const QVariant& value, int from) const
{
    const int f = requireField(field);
    const QVariant v = normalized(f, value);
    for (int row = std::max(0, from); row < m_view.size(); ++row)
        if (m_rows[m_view[row]].values.at(f) == v)
            return row;
    return -1;
}

int MemoryCursor::find(const std::function<bool(int rowId)>& test, int from) const
{
    for (int row = std::max(0, from); row < m_view.size(); ++row)
        if (test(m_view[row]))
            return row;
    return -1;
}

bool MemoryCursor::locate(const QString& field, const QVariant& value)
{
    const int row = find(field, value);
    return row >= 0 && setCurrent(row);
}

void MemoryCursor::setFilter(RowFilter filter)
{
    m_filter = std::move(filter);
    rebuildView();
}

void MemoryCursor::setOrder(int field, Qt::SortOrder order)
{
    m_orderField = field;
    m_sortOrder = order;
    m_orderValid = false;
    rebuildView();
}

bool MemoryCursor::hasChanges(Scope scope) const
{
    return !pendingRowIds(scope).isEmpty();
}

QList<int> MemoryCursor::pendingRowIds(Scope scope) const
{
    if (scope == Scope::CurrentRow) {
        const int id = currentRowId();
        return id >= 0 && m_pending.contains(id) ? QList<int>{id} : QList<int>{};
    }
    QList<int> ids(m_pending.cbegin(), m_pending.cend());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void MemoryCursor::discardRow(int rowId)
{
    Row& r = m_rows[rowId];
    switch (r.state) {
    case RowState::Inserted:
        setRowState(rowId, RowState::Gone);
        r.values.clear();
        break;
    case RowState::Modified:
    case RowState::Deleted:
        r.values = std::move(r.original);
        r.original.clear();
        setRowState(rowId, RowState::Clean);
        break;
    default:
        break;
    }
}

void MemoryCursor::discard(Scope scope)
{
    const QList<int> ids = pendingRowIds(scope);
    if (ids.isEmpty())
        return;
    for (int id : ids)
        discardRow(id);
    m_orderValid = false;
    rebuildView();
}

void MemoryCursor::markWritten(int rowId)
{
    Row& r = m_rows[rowId];
    if (r.state == RowState::Deleted) {
        setRowState(rowId, RowState::Gone);
        r.values.clear();
    } else if (r.state != RowState::Gone) {
        setRowState(rowId, RowState::Clean);
    }
    r.original.clear();
}

void MemoryCursor::replaceRow(int rowId, const Values& values)
{
    Row& r = m_rows[rowId];
    r.values = values;
    r.original.clear();
    setRowState(rowId, RowState::Clean);
    m_orderValid = false;
    const int row = rowOf(rowId);
    if (row >= 0)
        emit rowChanged(row);
}

void MemoryCursor::restoreRow(int rowId, const Row& row)
{
    const bool wasVisible = m_rows[rowId].state != RowState::Gone && m_rows[rowId].state != RowState::Deleted;
    const bool visible = row.state != RowState::Gone && row.state != RowState::Deleted;
    m_rows[rowId] = row;
    setRowState(rowId, row.state);
    m_orderValid = false;
    if (wasVisible != visible) {
        rebuildView();
        return;
    }
    const int r = rowOf(rowId);
    if (r >= 0)
        emit rowChanged(r);
}

void MemoryCursor::forget(int rowId)
{
    const int row = rowOf(rowId);
    if (row >= 0)
        emit aboutToRemoveRow(row);
    setRowState(rowId, RowState::Gone);
    m_rows[rowId].values.clear();
    m_rows[rowId].original.clear();
    if (row < 0)
        return;
    m_view.removeAt(row);
    m_positionsValid = false;
    if (m_current >= m_view.size())
        m_current = int(m_view.size()) - 1;
    emit rowRemoved(row);
    emit currentChanged(m_current);
}
