#pragma once

#include "core/datalib/TableSource.h"

#include <QPointer>
#include <QVector>

// A grid's view of a table: the rows of its source that pass its filter, in its order, with a current row of
// its own. The source holds the rows (an editing cursor, a report's result set, a shared cursor of the whole
// program) and shows them all in their natural order; every grid has a view of its own over it, so sorting or
// filtering one grid never reorders the source, nor another window's grid over the same rows.
//
// Reads by row id go to the source. The view follows the source's signals: a changed row is redrawn where it
// stands, appended rows join the end (whatever the filter, so that a row just added is seen), a removed row
// leaves, and a refill is filtered and ordered again, the current row kept where it still shows.
//
// The source's current row follows the view's and the view's the source's (CurrentRow::Drives), so that the
// window that owns the rows reads and sets the row its grid shows as current (no row, when the view shows
// none); a view over rows that other windows share keeps a current row of its own (CurrentRow::Leaves).
//
// A scope limits the rows the view may show at all (a pick dialog's direction); the filter, which the quick
// filter and the category lists replace, narrows them further.
class RowView : public TableSource
{
    Q_OBJECT
public:
    enum class CurrentRow { Drives, Leaves };

    explicit RowView(QObject* parent = nullptr);

    // Shows the rows of source (none for nullptr); another source than before starts without scope, filter
    // and order.
    void setSource(TableSource* source, CurrentRow current = CurrentRow::Drives);
    TableSource* source() const { return m_source; }
    TableSource* storage() override { return m_source ? m_source->storage() : this; }

    int count() const override { return int(m_rows.size()); }
    int current() const override { return m_current; }
    bool setCurrent(int row) override;
    int rowIdAt(int row) const override { return m_rows.at(row); }
    int rowOf(int rowId) const override;
    QVector<int> rowIds() const override { return m_rows; }
    int currentRowId() const { return m_current < 0 ? -1 : m_rows.at(m_current); }

    QVariant valueAt(int rowId, int field) const override { return m_source->valueAt(rowId, field); }
    qint64 numberAt(int rowId, int field) const override { return m_source->numberAt(rowId, field); }
    QStringView textAt(int rowId, int field) const override { return m_source->textAt(rowId, field); }
    QVector<int> sorted(QVector<int> rowIds, int field, Qt::SortOrder order) const override;
    RowFilter textFilter(int field, TextTest test) const override;

    void setScope(RowFilter scope);
    void setFilter(RowFilter filter);
    void clearFilter() { setFilter(nullptr); }
    bool hasFilter() const { return bool(m_filter); }
    // A stable order by one field: text by its GBK bytes, numbers and dates by value; descending is the
    // exact reverse of ascending. Field -1 is the source's natural order.
    void setOrder(int field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearOrder() { setOrder(-1); }
    int orderField() const { return m_orderField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

private:
    enum Keep { KeepCurrent, FollowSource };
    void rebuild(Keep keep);
    std::vector<char> passing(const QVector<int>& rowIds) const; // whether scope and filter pass each row
    void setCurrentRow(int row);       // announces it and, when the view drives, tells the source
    void followSourceRow(int sourceRow);
    void sourceAppended(int first, int last);
    void sourceRemoving(int sourceRow);
    void sourceRemoved();

    QPointer<TableSource> m_source;
    CurrentRow m_drives = CurrentRow::Drives;
    QVector<int> m_rows; // source row ids, in the view's order
    int m_current = -1;
    RowFilter m_scope;
    RowFilter m_filter;
    int m_orderField = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_removing = -1;       // the view position of the row the source is removing, -1 when not shown
    bool m_telling = false;    // the view is moving the source's current row: its echo is not followed
    mutable QVector<int> m_positions; // source row id -> view position, built when asked for
    mutable bool m_positionsValid = false;
};
