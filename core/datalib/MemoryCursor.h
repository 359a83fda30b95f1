#pragma once

#include "core/datalib/CursorColumns.h"
#include "core/datalib/Field.h"
#include "core/datalib/TableSource.h"
#include "core/proc/Currency.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <memory>

class KeyIndex;
class TextIndex;

// An in-memory table with a current row and buffered changes.
//
// Rows have two numbers: a row id, fixed while the rows stay loaded, and a position in the view (the rows in
// the order they were loaded or added, without deleted ones; a grid filters and orders them in a view of its
// own, RowView). A deleted row is gone from the view, counts, scans and look-ups at once.
//
// Values are read and set in their storage form: Integer as int, Currency as qint64 ticks, Text as QString,
// Date as QDate; they are held by column (CursorColumns). The typed accessors convert; text set into a field
// of a given width is cut to it at a character boundary, so the cursor always holds what will be stored.
class MemoryCursor : public TableSource
{
    Q_OBJECT
public:
    using Values = CursorColumns::Values;
    enum class RowState : quint8 { Clean, Inserted, Modified, Deleted, Gone };
    enum class Scope { AllRows, CurrentRow };

    explicit MemoryCursor(const FieldList& fields = {}, QObject* parent = nullptr);
    ~MemoryCursor() override;
    // Every cursor alive, so that leaving the program after a fatal error can discard all pending changes.
    static QList<MemoryCursor*> instances();

    void setFields(const FieldList& fields);
    static QVariant defaultValue(FieldType type) { return emptyValue(type); }

    // Replaces every row with clean ones; the first row becomes current.
    void load(QVector<Values> rows);
    // The same, a row at a time, so that a large table is never held twice while it is read: the rows stay
    // as they were until commitLoad(), and abandonLoad() keeps them.
    void beginLoad(int expectedRows = 0);
    void loadRow(const Values& values);
    // A row read straight from a statement: each field's cell in field order (numbers as Integer, ticks or
    // day numbers; texts as UTF-8), then finishLoadedRow().
    void loadNumber(int field, qint64 value) { m_loading->appendNumber(field, value); }
    void loadText(int field, const char* utf8, qsizetype size) { m_loading->appendText(field, utf8, size); }
    void finishLoadedRow() { m_loading->finishRow(); }
    void commitLoad();
    void abandonLoad();

    // The view.
    int count() const override { return int(m_view.size()); }
    int current() const override { return m_current; }
    bool setCurrent(int row) override;
    int rowIdAt(int row) const override { return m_view.at(row); }
    int rowOf(int rowId) const override;
    QVector<int> rowIds() const override { return m_view; }
    int currentRowId() const { return m_current < 0 ? -1 : m_view.at(m_current); }

    // Storage-form access by view position and field number.
    using TableSource::value;
    void setValue(int row, int field, const QVariant& value);
    void setValueAt(int rowId, int field, const QVariant& value);
    QVariant valueAt(int rowId, int field) const override;
    qint64 numberAt(int rowId, int field) const override;
    QStringView textAt(int rowId, int field) const override;
    // Storage-form access by row id, for writers: a copy of the row's values.
    Values rowValues(int rowId) const;
    Values originalValues(int rowId) const;
    // One field of the row as last read or written, without a copy of the row.
    QVariant originalAt(int rowId, int field) const;
    RowState rowState(int rowId) const { return m_states[size_t(rowId)]; }
    // The row as stored by a writer that knows what it wrote (field number and storage-form value): it
    // becomes clean with those cells over its other stored ones, as re-reading it would leave it.
    void takeStored(int rowId, const QList<std::pair<int, QVariant>>& cells);

    // Typed changes by field name; row -1 is the current row.
    void setValue(const QString& field, const QVariant& value, int row = -1);
    void setText(const QString& field, const QString& value, int row = -1) { setValue(field, value, row); }
    void setInteger(const QString& field, int value, int row = -1) { setValue(field, value, row); }
    void setCurrency(const QString& field, Currency value, int row = -1);
    void setDate(const QString& field, const QDate& value, int row = -1) { setValue(field, value, row); }

    // A new row at the end of the view, with default values, pending as an insert; it becomes current.
    int append();
    // Deletes the row (pending); it leaves the view at once and the next row becomes current.
    void remove(int row = -1);

    // A filter only reads the cells and states, which nothing changes while a view filters: a long cursor may
    // be asked from several threads.
    bool prepareFilterPass() const override { return true; }

    using TableSource::find;
    int find(const std::function<bool(int rowId)>& test, int from = 0) const;

    // The rows as last read or written, in row-id order, whatever the pending changes: what other windows may
    // offer and name, since a change that one window has not saved is none of theirs. Their fields as stored
    // are read with originalAt.
    QVector<int> storedRowIds() const;
    // The stored row whose field equals value (storage form); empty when there is none.
    std::optional<Values> storedRow(const QString& field, const QVariant& value) const;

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
    Row rowSnapshot(int rowId) const;
    void restoreRow(int rowId, const Row& row);
    void forget(int rowId); // the row leaves the cursor without a pending change
    void rebuildView();

private:
    int resolve(int row) const { return row < 0 ? m_current : row; }
    bool isStored(int rowId) const; // read or written, whatever is pending on it
    QVariant normalized(int field, const QVariant& value) const;
    void discardRow(int rowId);
    void setRowState(int rowId, RowState state); // the one place a row's state changes

    CursorColumns m_cells;
    std::unique_ptr<CursorColumns> m_loading; // the rows of a refill in progress
    std::vector<RowState> m_states;
    QHash<int, Values> m_originals; // the values last read or written, for the rows changed since
    QVector<int> m_view;
    int m_current = -1;
    QSet<int> m_pending;                // rows with a pending insert, update or delete
    mutable QVector<int> m_positions;   // row id -> view position, built when asked for
    mutable bool m_positionsValid = false;
    std::unique_ptr<KeyIndex> m_keyIndex;
    std::unique_ptr<TextIndex> m_textIndex;
};
