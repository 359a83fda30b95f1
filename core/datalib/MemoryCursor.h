#pragma once

#include "core/datalib/Field.h"
#include "core/proc/Currency.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class KeyIndex;
class TextIndex;

// An in-memory table with a current row, a row filter, an order and buffered changes.
//
// Rows have two numbers: a row id, fixed while the rows stay loaded, and a position in the view (the rows
// that pass the filter, in the current order, without deleted ones). Everything a screen sees works on
// view positions; a deleted row is gone from the view, counts, scans and look-ups at once.
//
// Values are held in their storage form: Integer as int, Currency as qint64 ticks, Text as QString, Date as
// QDate. The typed accessors convert; text set into a field of a given width is cut to it at a character
// boundary, so the cursor always holds what will be stored.
class MemoryCursor : public QObject
{
    Q_OBJECT
public:
    using Values = QVector<QVariant>;
    using RowFilter = std::function<bool(const MemoryCursor&, int rowId)>;
    enum class RowState : quint8 { Clean, Inserted, Modified, Deleted, Gone };
    enum class Scope { AllRows, CurrentRow };

    explicit MemoryCursor(const FieldList& fields = {}, QObject* parent = nullptr);
    ~MemoryCursor() override;
    // Every cursor alive, so that leaving the program after a fatal error can discard all pending changes.
    static const QList<MemoryCursor*>& instances();

    const FieldList& fields() const { return m_fields; }
    void setFields(const FieldList& fields);
    int fieldIndex(QStringView name) const; // letter case ignored; -1 when there is no such field
    int fieldIndex(const QString& name) const; // the same, by a hash for a name spelt as the field's
    static QVariant defaultValue(FieldType type);

    // Replaces every row with clean ones; filter and order stay and the first row becomes current.
    void load(QVector<Values> rows);

    // The view.
    int count() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int current() const { return m_current; }
    bool setCurrent(int row);
    int rowIdAt(int row) const { return m_view.at(row); }
    int rowOf(int rowId) const; // -1 when the row is not in the view
    int currentRowId() const { return m_current < 0 ? -1 : m_view.at(m_current); }

    // Storage-form access by view position and field number.
    QVariant value(int row, int field) const { return m_rows.at(m_view.at(row)).values.at(field); }
    void setValue(int row, int field, const QVariant& value);
    // Storage-form access by row id, for filters and writers.
    const Values& rowValues(int rowId) const { return m_rows.at(rowId).values; }
    const Values& originalValues(int rowId) const;
    RowState rowState(int rowId) const { return m_rows.at(rowId).state; }

    // Typed access by field name; row -1 is the current row.
    QVariant value(const QString& field, int row = -1) const;
    QString text(const QString& field, int row = -1) const;
    int integer(const QString& field, int row = -1) const;
    Currency currency(const QString& field, int row = -1) const;
    QDate date(const QString& field, int row = -1) const;
    void setValue(const QString& field, const QVariant& value, int row = -1);
    void setText(const QString& field, const QString& value, int row = -1) { setValue(field, value, row); }
    void setInteger(const QString& field, int value, int row = -1) { setValue(field, value, row); }
    void setCurrency(const QString& field, Currency value, int row = -1);
    void setDate(const QString& field, const QDate& value, int row = -1) { setValue(field, value, row); }

    // A new row at the end of the view, with default values, pending as an insert; it becomes current.
    int append();
    // Deletes the row (pending); it leaves the view at once and the next row becomes current.
    void remove(int row = -1);

    // The first view position from `from` on whose field equals `value` (storage form), or -1.
    int find(const QString& field, const QVariant& value, int from = 0) const;
    int find(const std::function<bool(int rowId)>& test, int from = 0) const;
    // Moves to the first row whose field equals value; false (current unchanged) when none does.
    bool locate(const QString& field, const QVariant& value);

    void setFilter(RowFilter filter);
    void clearFilter() { setFilter(nullptr); }
    bool hasFilter() const { return bool(m_filter); }
    // A stable order by one field; descending is the exact reverse of ascending. -1 is the natural order.
    void setOrder(int field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearOrder() { setOrder(-1); }
    int orderField() const { return m_orderField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Look-ups over the rows that the cursor owns, made at the first call: by an integer key, and by the
    // beginning of a text.
    KeyIndex& keyIndex();
    TextIndex& textIndex();

    // Buffered changes.
    bool hasChanges(Scope scope = Scope::AllRows) const;
    QList<int> pendingRowIds(Scope scope) const; // in row-id order: the order the rows were loaded or added
    void discard(Scope scope = Scope::AllRows);

protected:
    struct Row
    {
        Values values;
        Values original; // the values last read or written; empty while the row is unchanged
        RowState state = RowState::Clean;
    };
    // Used by the adapter when it has written, re-read or must restore a row.
    void markWritten(int rowId);
    void replaceRow(int rowId, const Values& values);
    Row rowSnapshot(int rowId) const { return m_rows.at(rowId); }
    void restoreRow(int rowId, const Row& row);
    void forget(int rowId); // the row leaves the cursor without a pending change
    void rebuildView();
    const QVector<int>& orderedRowIds(); // every row id in the current order

signals:
    void aboutToReset();
    void reset();
    void rowChanged(int row);
    void rowsAppended(int first, int last);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void currentChanged(int row);

private:
    int resolve(int row) const { return row < 0 ? m_current : row; }
    int requireField(const QString& name) const;
    QVariant normalized(int field, const QVariant& value) const;
    void discardRow(int rowId);
    void setRowState(int rowId, RowState state); // the one place a row's state changes

    FieldList m_fields;
    QHash<QString, int> m_fieldByName; // each field's own spelling -> its index
    QVector<Row> m_rows;
    QVector<int> m_view;
    int m_current = -1;
    RowFilter m_filter;
    int m_orderField = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVector<int> m_ordered;
    bool m_orderValid = false;
    QSet<int> m_pending;                // rows with a pending insert, update or delete
    mutable QVector<int> m_positions;   // row id -> view position, built when asked for
    mutable bool m_positionsValid = false;
    std::unique_ptr<KeyIndex> m_keyIndex;
    std::unique_ptr<TextIndex> m_textIndex;
};
