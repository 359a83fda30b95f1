/*
 * Keeps a filtered and ordered list of row ids over a source table, with a current row, while cell
 * reads go through to the source. A new source, scope, filter or order ends in rebuild(), which
 * takes the source's ids, drops the refused ones, sorts the rest and swaps the list in between
 * aboutToReset and reset. Appended and removed rows come by signal and are patched into the list.
 * Whatever changes the list must clear m_positionsValid, because rowOf() answers from a map built
 * from it on demand. Current rows travel to the source through setCurrentRow() and back through
 * followSourceRow().
 */
#include "core/datalib/RowView.h"

#include <algorithm>
#include <thread>

RowView::RowView(QObject* parent) : TableSource({}, parent) {}

void RowView::setSource(TableSource* source, CurrentRow current)
{
    m_drives = current;
    if (source == m_source)
        return;
    // This drops the lambda connections too, since each was made with the view as its context
    // object.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_scope = nullptr;
    m_filter = nullptr;
    m_orderField = -1;
    m_sortOrder = Qt::AscendingOrder;
    // With no current row, rebuild() has no id to keep; an id of the old source could name an
    // unrelated row in the new one.
    m_current = -1;
    if (source) {
        // The rows about to go are the source's: the view lets go of them before they do.
        connect(source, &TableSource::aboutToReset, this, &TableSource::aboutToReset);
        connect(source, &TableSource::reset, this, [this] { rebuild(FollowSource); });
        connect(source, &TableSource::rowChanged, this, [this](int sourceRow) {
            if (const int row = rowOf(m_source->rowIdAt(sourceRow)); row >= 0)
                emit rowChanged(row);
        });
        connect(source, &TableSource::rowsAppended, this, &RowView::sourceAppended);
        connect(source, &TableSource::aboutToRemoveRow, this, &RowView::sourceRemoving);
        connect(source, &TableSource::rowRemoved, this, &RowView::sourceRemoved);
        connect(source, &TableSource::currentChanged, this, &RowView::followSourceRow);
        // The signal comes from the QObject destructor, when the table part of the source is
        // already gone, so the view empties its own list and asks the source nothing.
        connect(source, &QObject::destroyed, this, [this] {
            emit aboutToReset();
            m_rows.clear();
            m_positionsValid = false;
            m_current = -1;
            emit reset();
        });
    }
    rebuild(FollowSource);
}

int RowView::rowOf(int rowId) const
{
    // The map is an array indexed by row id, so its size follows the largest id, not the number of
    // rows shown. Ids 4, 0, 2 give a limit of 5 and the positions 1, -1, 2, -1, 0, where -1 marks
    // an id the view does not show.
    if (!m_positionsValid) {
        const int limit = m_rows.isEmpty() ? 0 : *std::max_element(m_rows.cbegin(), m_rows.cend()) + 1;
        m_positions.fill(-1, limit);
        for (int row = 0; row < m_rows.size(); ++row)
            m_positions[m_rows[row]] = row;
        m_positionsValid = true;
    }
    return rowId >= 0 && rowId < m_positions.size() ? m_positions[rowId] : -1;
}

QVector<int> RowView::sorted(QVector<int> rowIds, int field, Qt::SortOrder order) const
{
    return m_source ? m_source->sorted(std::move(rowIds), field, order) : rowIds;
}

TableSource::RowFilter RowView::textFilter(int field, TextTest test) const
{
    return m_source ? m_source->textFilter(field, std::move(test)) : TableSource::textFilter(field, std::move(test));
}

void RowView::setScope(RowFilter scope)
{
    m_scope = std::move(scope);
    rebuild(KeepCurrent);
}

void RowView::setFilter(RowFilter filter)
{
    m_filter = std::move(filter);
    rebuild(KeepCurrent);
}

void RowView::setOrder(int field, Qt::SortOrder order)
{
    m_orderField = field;
    m_sortOrder = order;
    rebuild(KeepCurrent);
}

std::vector<char> RowView::passing(const QVector<int>& rowIds) const
{
    const int n = int(rowIds.size());
    // One char per row and not vector<bool>, whose packed bits several threads could not write
    // side by side without a race.
    std::vector<char> passes(static_cast<size_t>(n));
    auto pass = [this, &passes, &rowIds](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int rowId = rowIds[i];
            passes[size_t(i)] = (!m_scope || m_scope(rowId)) && (!m_filter || m_filter(rowId)) ? 1 : 0;
        }
    };
    // A long list whose source allows it is asked in parts at once: a quick-filter keystroke over a few
    // hundred thousand rows then takes a fraction of the time. Filters only read the rows.
    constexpr int RowsPerPart = 32768;
    // With 100000 rows and at least three hardware threads, 100000 / 32768 gives 3 parts.
    // hardware_concurrency() may answer 0, which the inner max turns into 1.
    const int parts = m_source->prepareFilterPass()
                          ? std::clamp(n / RowsPerPart, 1, std::max(1, int(std::thread::hardware_concurrency())))
                          : 1;
    if (parts == 1) {
        pass(0, n);
        return passes;
    }
    std::vector<std::thread> workers;
    // Rounded up so that the parts cover every row: 100000 rows in 3 parts make a step of 33334,
    // and the last part is cut off at n. The calling thread does the first part itself.
    const int step = (n + parts - 1) / parts;
    for (int part = 1; part < parts; ++part)
        workers.emplace_back(pass, part * step, std::min(n, (part + 1) * step));
    pass(0, std::min(n, step));
    // The workers hold references to passes and rowIds, so they have to end before the function
    // returns.
    for (std::thread& w : workers)
        w.join();
    return passes;
}

void RowView::rebuild(Keep keep)
{
    const int keepRowId = currentRowId();
    QVector<int> rows;
    if (m_source) {
        setFieldList(m_source->fields());
        // A refill may bring fewer fields than before; an order by a field that is gone falls back
        // to the natural order.
        if (m_orderField >= m_source->fields().size())
            m_orderField = -1;
        rows = m_source->rowIds();
        if (m_scope || m_filter) {
            const std::vector<char> passes = passing(rows);
            // Passing ids move forward within the same list. kept is never ahead of i, so no id is
            // overwritten before it is read: ids 7, 8, 9 with marks 1, 0, 1 become 7, 9.
            qsizetype kept = 0;
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (passes[size_t(i)])
                    rows[kept++] = rows[i];
            rows.resize(kept);
        }
        rows = m_source->sorted(std::move(rows), m_orderField, m_sortOrder);
    }
    emit aboutToReset();
    m_rows = std::move(rows);
    m_positionsValid = false;
    m_current = -1;
    int current = -1;
    if (!m_rows.isEmpty()) {
        // After a refill the row the source holds current (its row ids may be new ones); after a new filter
        // or order the row current before; else the first.
        // One row is looked for: a scan, not the whole map of positions.
        const int sourceRowId = m_source->current() >= 0 ? m_source->rowIdAt(m_source->current()) : -1;
        if ((keep == KeepCurrent || m_drives == CurrentRow::Leaves) && keepRowId >= 0)
            current = int(m_rows.indexOf(keepRowId));
        if (current < 0 && m_drives == CurrentRow::Drives && sourceRowId >= 0)
            current = int(m_rows.indexOf(sourceRowId));
        current = std::max(current, 0);
    }
    // Set before reset goes out, so that a listener asking for current() there gets the new row.
    m_current = current;
    emit reset();
    setCurrentRow(current);
}

bool RowView::setCurrent(int row)
{
    if (row < -1 || row >= m_rows.size())
        return false;
    if (row != m_current)
        setCurrentRow(row);
    return true;
}

void RowView::setCurrentRow(int row)
{
    m_current = row;
    emit currentChanged(row);
    if (m_drives != CurrentRow::Drives || !m_source)
        return;
    // A view that shows none of the rows leaves none current in the source either.
    const int sourceRow = row < 0 ? -1 : m_source->rowOf(m_rows.at(row));
    // Nothing is sent when the source already stands on the row, or when it does not know a row
    // the view still shows.
    if (sourceRow == m_source->current() || (sourceRow < 0 && row >= 0))
        return;
    m_telling = true;
    m_source->setCurrent(sourceRow);
    m_telling = false;
}

void RowView::followSourceRow(int sourceRow)
{
    if (m_telling || m_drives != CurrentRow::Drives || sourceRow < 0 || sourceRow >= m_source->count())
        return;
    const int row = rowOf(m_source->rowIdAt(sourceRow));
    if (row >= 0 && row != m_current) {
        m_current = row;
        emit currentChanged(row);
    }
}

void RowView::sourceAppended(int first, int last)
{
    // With three rows shown and two appended, the view announces rows 3 to 4, whatever their
    // numbers in the source.
    const int from = int(m_rows.size());
    for (int sourceRow = first; sourceRow <= last; ++sourceRow)
        m_rows.append(m_source->rowIdAt(sourceRow));
    m_positionsValid = false;
    emit rowsAppended(from, int(m_rows.size()) - 1);
}

void RowView::sourceRemoving(int sourceRow)
{
    // The position has to be looked up now: once the row is gone, sourceRow names another row or
    // none. sourceRemoved() picks it up from m_removing.
    m_removing = rowOf(m_source->rowIdAt(sourceRow));
    if (m_removing >= 0)
        emit aboutToRemoveRow(m_removing);
}

void RowView::sourceRemoved()
{
    const int row = std::exchange(m_removing, -1);
    if (row < 0)
        return;
    m_rows.removeAt(row);
    m_positionsValid = false;
    // With row 3 current, removing row 1 makes the same row number 2. If row 3 itself goes, the
    // number stays and already means the next row; the min below steps back when it was the last
    // row and gives -1 for an empty view.
    if (row < m_current)
        --m_current;
    emit rowRemoved(row);
    // A removed current row gives way to the one after it in this view's order, and the source is told so.
    setCurrentRow(std::min(m_current, int(m_rows.size()) - 1));
}
