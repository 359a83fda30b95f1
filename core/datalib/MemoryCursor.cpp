/*
 * Holds rows in memory with their edit states, and signals each change to its listeners. A row id
 * is a row's place in m_cells and stays the same until the next load, while m_view lists the ids
 * shown, so a removed row leaves the view but keeps its id. The first edit of a clean row saves
 * its values in m_originals, and m_pending gathers the ids with unsaved changes. markWritten(),
 * replaceRow(), takeStored() and forget() settle such an id; discard() goes back to the originals.
 * A load runs through beginLoad(), loadRow() for each row, then commitLoad() or abandonLoad().
 */
#include "core/datalib/MemoryCursor.h"

#include "core/datalib/KeyIndex.h"
#include "core/datalib/TextIndex.h"

#include "core/proc/Gbk.h"
#include "core/proc/ProgramError.h"

#include <QMutex>

#include <algorithm>
#include <utility>

namespace {
// Cursors are made and destroyed on the threads that use them (a second desk's postings in a test): the list
// is kept under a mutex.
struct Registry
{
    QMutex mutex;
    QList<MemoryCursor*> all;
};

Registry& registry()
{
    // Built on first use, which the language makes thread-safe, so even a cursor made during
    // static initialisation finds it ready.
    static Registry r;
    return r;
}
} // namespace

MemoryCursor::MemoryCursor(const FieldList& fields, QObject* parent) : TableSource(fields, parent)
{
    m_cells.reset(fields);
    const QMutexLocker lock(&registry().mutex);
    registry().all.append(this);
}

MemoryCursor::~MemoryCursor()
{
    const QMutexLocker lock(&registry().mutex);
    registry().all.removeOne(this);
}

QList<MemoryCursor*> MemoryCursor::instances()
{
    // The caller gets a copy it can walk without the mutex, but the copy does not keep the cursors
    // alive.
    const QMutexLocker lock(&registry().mutex);
    return registry().all;
}

void MemoryCursor::setFields(const FieldList& fields)
{
    // The columns are laid out again when the types change; a refill then loads the rows.
    bool sameLayout = fields.size() == this->fields().size();
    // Only the number and order of the types count: a new name or width keeps the loaded rows. The
    // comparison has to come before setFieldList(), while fields() still gives the old list.
    for (qsizetype f = 0; sameLayout && f < fields.size(); ++f)
        sameLayout = fields[f].type == this->fields()[f].type;
    setFieldList(fields);
    if (!sameLayout) {
        m_cells.reset(fields);
        m_states.clear();
        m_originals.clear();
        m_pending.clear();
        m_view.clear();
        m_positionsValid = false;
        m_current = -1;
    }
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

// Brings a value into the form the cells hold, so that setValueAt() and storedRow() compare like
// with like.
QVariant MemoryCursor::normalized(int field, const QVariant& value) const
{
    const Field& f = fields().at(field);
    switch (f.type) {
    case FieldType::Integer:
        return value.toInt();
    case FieldType::Currency:
        // A Currency of 12.5 becomes 125000 ticks. A number of another type is taken as ticks
        // already, so a plain 12 means 0.0012.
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
    beginLoad(int(rows.size()));
    for (Values& v : rows) {
        loadRow(v);
        v = {}; // each row's copy goes as soon as its columns hold it
    }
    commitLoad();
}

void MemoryCursor::beginLoad(int expectedRows)
{
    // The new rows gather beside the old ones, which stay readable until commitLoad();
    // abandonLoad() therefore leaves the cursor as it was.
    m_loading = std::make_unique<CursorColumns>();
    m_loading->reset(fields());
    // A refill holds about as many rows as the fill before it: reserved at once, the columns never grow by
    // copying themselves.
    m_loading->reserve(expectedRows > 0 ? expectedRows : m_cells.rowCount());
}

void MemoryCursor::loadRow(const Values& values)
{
    m_loading->append(values);
}

void MemoryCursor::abandonLoad()
{
    m_loading.reset();
}

void MemoryCursor::commitLoad()
{
    // Sent while the old rows are still in place. rebuildView() sends it again before the single
    // reset, so a listener must bear two in a row.
    emit aboutToReset();
    m_cells = std::move(*m_loading);
    m_loading.reset();
    m_states.assign(size_t(m_cells.rowCount()), RowState::Clean);
    m_originals.clear();
    m_pending.clear();
    // The ids now belong to other rows, so the current row is not carried over: rebuildView()
    // starts on the first row, or stays at -1 when there is none.
    m_current = -1;
    rebuildView();
}

// Keeps m_pending in step with the state. A state written straight into m_states would leave an
// unsaved row out of pendingRowIds().
void MemoryCursor::setRowState(int rowId, RowState state)
{
    m_states[size_t(rowId)] = state;
    if (state == RowState::Inserted || state == RowState::Modified || state == RowState::Deleted)
        m_pending.insert(rowId);
    else
        m_pending.remove(rowId);
}

// The reverse of m_view, built on the first question after the view has changed: a view of ids 0,
// 2, 3 among four rows gives the positions 0, -1, 1, 2. Code that adds to or takes from m_view
// must clear m_positionsValid.
int MemoryCursor::rowOf(int rowId) const
{
    if (!m_positionsValid) {
        m_positions.fill(-1, m_cells.rowCount());
        for (int row = 0; row < m_view.size(); ++row)
            m_positions[m_view[row]] = row;
        m_positionsValid = true;
    }
    return rowId >= 0 && rowId < m_positions.size() ? m_positions[rowId] : -1;
}

void MemoryCursor::rebuildView()
{
    // Read before the view changes, because the current row is followed by its id: its position
    // may shift. If it is no longer shown, the first row becomes current.
    const int keepRowId = currentRowId();
    QVector<int> view;
    view.reserve(m_cells.rowCount());
    for (int id = 0; id < m_cells.rowCount(); ++id) {
        const RowState s = m_states[size_t(id)];
        if (s != RowState::Deleted && s != RowState::Gone)
            view.append(id);
    }
    emit aboutToReset();
    m_view = std::move(view);
    m_positionsValid = false;
    m_current = -1;
    if (!m_view.isEmpty()) {
        const int keep = keepRowId >= 0 ? int(m_view.indexOf(keepRowId)) : -1;
        m_current = keep >= 0 ? keep : 0;
    }
    emit reset();
    // Sent even when the number is the same, since another row may now stand at that position.
    emit currentChanged(m_current);
}

// -1 is allowed and means no current row. A row out of range is refused and the current one kept.
bool MemoryCursor::setCurrent(int row)
{
    if (row < -1 || row >= m_view.size())
        return false;
    if (row != m_current) {
        m_current = row;
        emit currentChanged(row);
    }
    return true;
}

// The cells of a Gone row are still in m_cells, but it reads as default values here, as 0 in
// numberAt() and as empty text in textAt().
QVariant MemoryCursor::valueAt(int rowId, int field) const
{
    return m_states[size_t(rowId)] == RowState::Gone ? defaultValue(fields().at(field).type)
                                                     : m_cells.value(rowId, field);
}

qint64 MemoryCursor::numberAt(int rowId, int field) const
{
    return m_cells.isText(field) || m_states[size_t(rowId)] == RowState::Gone ? 0 : m_cells.number(rowId, field);
}

QStringView MemoryCursor::textAt(int rowId, int field) const
{
    return m_cells.isText(field) && m_states[size_t(rowId)] != RowState::Gone ? m_cells.text(rowId, field)
                                                                              : QStringView();
}

MemoryCursor::Values MemoryCursor::rowValues(int rowId) const
{
    return m_states[size_t(rowId)] == RowState::Gone ? Values() : m_cells.row(rowId);
}

MemoryCursor::Values MemoryCursor::originalValues(int rowId) const
{
    const auto original = m_originals.constFind(rowId);
    // A row without a saved original is unedited or newly appended, so its present values stand
    // in.
    return original != m_originals.constEnd() ? *original : rowValues(rowId);
}

QVariant MemoryCursor::originalAt(int rowId, int field) const
{
    const auto original = m_originals.constFind(rowId);
    return original != m_originals.constEnd() ? original->at(field) : valueAt(rowId, field);
}

MemoryCursor::Row MemoryCursor::rowSnapshot(int rowId) const
{
    // An empty original in the snapshot tells restoreRow() that none was saved.
    return Row{rowValues(rowId), m_originals.value(rowId), m_states[size_t(rowId)]};
}

void MemoryCursor::setValue(int row, int field, const QVariant& value)
{
    if (row < 0 || row >= m_view.size())
        throw ProgramError(ProgramError::RowOutOfRange, QStringLiteral("记录号超出范围。"));
    setValueAt(m_view[row], field, value);
}

void MemoryCursor::setValueAt(int rowId, int field, const QVariant& value)
{
    const int row = rowOf(rowId);
    if (row < 0)
        throw ProgramError(ProgramError::RowOutOfRange, QStringLiteral("记录号超出范围。"));
    const QVariant v = normalized(field, value);
    // An equal value changes no state and sends no signal. Only the present cell is compared, so a
    // cell set back to its stored value leaves the row Modified.
    if (m_cells.value(rowId, field) == v)
        return;
    if (m_states[size_t(rowId)] == RowState::Clean) {
        // Copied before the cell is written, and only on leaving Clean: a second edit would
        // otherwise save the first edit as the original. An Inserted row has nothing stored to
        // keep.
        m_originals.insert(rowId, m_cells.row(rowId));
        setRowState(rowId, RowState::Modified);
    }
    m_cells.set(rowId, field, v);
    emit rowChanged(row);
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
    values.reserve(fields().size());
    for (const Field& f : fields())
        values.append(defaultValue(f.type));
    const int rowId = m_cells.append(values);
    // The state needs its slot before setRowState() can write to it and enter the new row as
    // pending.
    m_states.push_back(RowState::Clean);
    setRowState(rowId, RowState::Inserted);
    const int row = int(m_view.size());
    m_view.append(rowId);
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
    // Listeners hear of the removal while the row is still in the view, and again through
    // rowRemoved() once it is gone.
    emit aboutToRemoveRow(row);
    const int rowId = m_view[row];
    const RowState state = m_states[size_t(rowId)];
    // A row never stored needs no deletion there, so it goes at once. A stored one stays pending
    // as Deleted, with its original; a Modified row already has one.
    if (state == RowState::Inserted) {
        setRowState(rowId, RowState::Gone);
    } else {
        if (state == RowState::Clean)
            m_originals.insert(rowId, m_cells.row(rowId));
        setRowState(rowId, RowState::Deleted);
    }
    m_view.removeAt(row);
    m_positionsValid = false;
    // Removing the last of three rows while it is current moves the current row from 2 to 1;
    // removing the only row gives -1.
    if (m_current >= m_view.size())
        m_current = int(m_view.size()) - 1;
    emit rowRemoved(row);
    emit currentChanged(m_current);
}

// The test receives a row id, but the result is a view position, fit for the next call's from. A
// negative from starts at the top.
int MemoryCursor::find(const std::function<bool(int rowId)>& test, int from) const
{
    for (int row = std::max(0, from); row < m_view.size(); ++row)
        if (test(m_view[row]))
            return row;
    return -1;
}

// Deleted rows are included, since they remain stored until their deletion is written.
QVector<int> MemoryCursor::storedRowIds() const
{
    QVector<int> stored;
    for (int rowId = 0; rowId < m_cells.rowCount(); ++rowId)
        if (isStored(rowId))
            stored.append(rowId);
    return stored;
}

std::optional<MemoryCursor::Values> MemoryCursor::storedRow(const QString& field, const QVariant& value) const
{
    const int f = requireField(field);
    const QVariant v = normalized(f, value);
    for (int rowId = 0; rowId < m_cells.rowCount(); ++rowId) {
        if (!isStored(rowId))
            continue;
        const auto original = m_originals.constFind(rowId);
        // Compares the stored value, not the edited one: a row stored with 7 and changed to 8 is
        // found by 7. Hidden Deleted rows are found too.
        if ((original != m_originals.constEnd() ? original->at(f) : m_cells.value(rowId, f)) == v)
            return originalValues(rowId);
    }
    return std::nullopt;
}

bool MemoryCursor::isStored(int rowId) const
{
    const RowState state = m_states[size_t(rowId)];
    return state != RowState::Inserted && state != RowState::Gone;
}

bool MemoryCursor::hasChanges(Scope scope) const
{
    return !pendingRowIds(scope).isEmpty();
}

QList<int> MemoryCursor::pendingRowIds(Scope scope) const
{
    if (scope == Scope::CurrentRow) {
        // A Deleted row is out of the view and cannot be current, so only the wider scope reaches
        // it.
        const int id = currentRowId();
        return id >= 0 && m_pending.contains(id) ? QList<int>{id} : QList<int>{};
    }
    QList<int> ids(m_pending.cbegin(), m_pending.cend());
    // Sorted, the ids follow the order in which the rows were loaded and appended.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void MemoryCursor::discardRow(int rowId)
{
    switch (m_states[size_t(rowId)]) {
    case RowState::Inserted:
        setRowState(rowId, RowState::Gone);
        break;
    case RowState::Modified:
    case RowState::Deleted:
        // Both states were entered with an original saved, which take() hands over and drops. The
        // view is left to the caller, so discard() rebuilds it once for all rows.
        m_cells.setRow(rowId, m_originals.take(rowId));
        setRowState(rowId, RowState::Clean);
        break;
    default:
        break;
    }
}

void MemoryCursor::discard(Scope scope)
{
    // A copy of the ids, because discardRow() takes them out of m_pending during the loop.
    const QList<int> ids = pendingRowIds(scope);
    if (ids.isEmpty())
        return;
    for (int id : ids)
        discardRow(id);
    rebuildView();
}

void MemoryCursor::markWritten(int rowId)
{
    const RowState state = m_states[size_t(rowId)];
    if (state == RowState::Deleted)
        setRowState(rowId, RowState::Gone);
    else if (state != RowState::Gone)
        setRowState(rowId, RowState::Clean);
    m_originals.remove(rowId);
}

void MemoryCursor::replaceRow(int rowId, const Values& values)
{
    m_cells.setRow(rowId, values);
    m_originals.remove(rowId);
    setRowState(rowId, RowState::Clean);
    const int row = rowOf(rowId);
    if (row >= 0)
        emit rowChanged(row);
}

void MemoryCursor::takeStored(int rowId, const QList<std::pair<int, QVariant>>& cells)
{
    if (m_states[size_t(rowId)] != RowState::Clean) {
        // Starts from the stored values, which drops unsaved edits: a row stored as (7, a) and
        // edited to (7, b) becomes (9, a) when 9 is given for the first field.
        Values v = originalValues(rowId);
        for (const auto& [field, value] : cells)
            v[field] = normalized(field, value);
        replaceRow(rowId, v);
        return;
    }
    // A clean row has nothing pending to drop: only the cells written change.
    for (const auto& [field, value] : cells)
        m_cells.set(rowId, field, normalized(field, value));
    if (const int row = rowOf(rowId); row >= 0)
        emit rowChanged(row);
}

// Puts back what rowSnapshot() took, under the same row id, so no load may come between the two.
void MemoryCursor::restoreRow(int rowId, const Row& row)
{
    const RowState was = m_states[size_t(rowId)];
    const bool wasVisible = was != RowState::Gone && was != RowState::Deleted;
    const bool visible = row.state != RowState::Gone && row.state != RowState::Deleted;
    // The snapshot of a Gone row has no values to put back.
    if (row.state != RowState::Gone)
        m_cells.setRow(rowId, row.values);
    if (row.original.isEmpty())
        m_originals.remove(rowId);
    else
        m_originals.insert(rowId, row.original);
    setRowState(rowId, row.state);
    // A row that appears or vanishes changes the positions after it, so the whole view is built
    // anew; otherwise one rowChanged() is enough.
    if (wasVisible != visible) {
        rebuildView();
        return;
    }
    const int r = rowOf(rowId);
    if (r >= 0)
        emit rowChanged(r);
}

// Drops a row with nothing left to write, unlike remove(), which leaves a stored row pending as
// Deleted. For a row not in the view only its state and original change, without a signal.
void MemoryCursor::forget(int rowId)
{
    const int row = rowOf(rowId);
    if (row >= 0)
        emit aboutToRemoveRow(row);
    setRowState(rowId, RowState::Gone);
    m_originals.remove(rowId);
    if (row < 0)
        return;
    m_view.removeAt(row);
    m_positionsValid = false;
    if (m_current >= m_view.size())
        m_current = int(m_view.size()) - 1;
    emit rowRemoved(row);
    emit currentChanged(m_current);
}
