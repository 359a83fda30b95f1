#pragma once

#include "core/datalib/Field.h"
#include "core/proc/Currency.h"

#include <QDate>
#include <QObject>
#include <QStringView>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// What a grid, its model, the quick filter, the export and the category filter need of a table: typed
// fields, the rows in an order with a current row, and reads by row id. The editing cursor and the
// read-only result set of the reports hold rows and show them all in their natural order; a grid's view
// (RowView) shows a source's rows filtered and ordered.
//
// Rows have a row id, fixed while the rows stay loaded, and a position in the view. Reads by row id are
// typed: numbers (Integer, Currency ticks) and dates (by their day number, 0 for none) through numberAt(),
// text through textAt(); valueAt() gives the storage form of MemoryCursor (int, qlonglong ticks, QString,
// QDate).
class TableSource : public QObject
{
    Q_OBJECT
public:
    using RowFilter = std::function<bool(int rowId)>;
    using TextTest = std::function<bool(QStringView)>;

    const FieldList& fields() const { return m_fields; }
    int fieldIndex(QStringView name) const; // letter case ignored; -1 when there is no such field

    // The view.
    virtual int count() const = 0;
    bool isEmpty() const { return count() == 0; }
    virtual int current() const = 0;
    // Row -1 leaves no row current, as when a grid's view of the rows shows none of them.
    virtual bool setCurrent(int row) = 0;
    virtual int rowIdAt(int row) const = 0;
    virtual int rowOf(int rowId) const = 0; // -1 when the row is not in the view
    // Every row id of the view, in its order.
    virtual QVector<int> rowIds() const;

    virtual QVariant valueAt(int rowId, int field) const = 0;
    QVariant value(int row, int field) const { return valueAt(rowIdAt(row), field); }
    virtual qint64 numberAt(int rowId, int field) const = 0;
    virtual QStringView textAt(int rowId, int field) const = 0;
    Currency currencyAt(int rowId, int field) const { return Currency::fromTicks(numberAt(rowId, field)); }
    // The sum of a number field (integers and ticks alike) over the rows the view shows, checked: none when
    // it leaves the range of amounts. The one total of the grids' totals rows, their prints and exports.
    std::optional<qint64> total(int field) const;
    // The sums of several fields in one pass over the rows, as total gives each; none when any leaves the range.
    std::optional<QList<qint64>> totals(const QList<int>& fields) const;
    QDate dateAt(int rowId, int field) const
    {
        const qint64 day = numberAt(rowId, field);
        return day == 0 ? QDate() : QDate::fromJulianDay(day);
    }

    // Typed reads by field name and view position; row -1 is the current row, and a row outside the view
    // reads as the field's empty value. A field the source lacks is a program error.
    QVariant value(const QString& field, int row = -1) const;
    QString text(const QString& field, int row = -1) const { return value(field, row).toString(); }
    int integer(const QString& field, int row = -1) const { return value(field, row).toInt(); }
    Currency currency(const QString& field, int row = -1) const;
    QDate date(const QString& field, int row = -1) const { return value(field, row).toDate(); }
    // Numbers where a name belongs would be taken for a one-character name: by row id, use the ...At reads.
    QString text(int, int) const = delete;
    int integer(int, int) const = delete;
    Currency currency(int, int) const = delete;
    QDate date(int, int) const = delete;
    // The first view position from `from` on whose field holds the value (a number, Currency, date or text);
    // -1 when none does.
    int find(const QString& field, const QVariant& value, int from = 0) const;
    // Moves to the first row whose field holds the value; false (current unchanged) when none does.
    bool locate(const QString& field, const QVariant& value);
    static QVariant emptyValue(FieldType type);

    // The given rows in a stable order by one field (text by its GBK bytes, numbers and dates by value;
    // descending the exact reverse of ascending; field -1 leaves them as given), ties kept as given.
    virtual QVector<int> sorted(QVector<int> rowIds, int field, Qt::SortOrder order) const;
    // A filter that passes the rows whose text field passes the test. A source that shares its strings
    // tests each distinct text once instead of once per row.
    virtual RowFilter textFilter(int field, TextTest test) const;
    // Readies the text filters made on this table for a pass over its rows; true when the pass may ask them
    // from several threads at once.
    virtual bool prepareFilterPass() const { return false; }
    // The table that holds the rows: this one, or the source of a view.
    virtual TableSource* storage() { return this; }
    // A filter that passes the rows whose number field holds the value.
    RowFilter numberIs(int field, qint64 value) const
    {
        return [this, field, value](int rowId) { return numberAt(rowId, field) == value; };
    }

signals:
    void aboutToReset();
    void reset();
    void rowChanged(int row);
    void rowsAppended(int first, int last);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void currentChanged(int row);

protected:
    explicit TableSource(const FieldList& fields = {}, QObject* parent = nullptr);
    void setFieldList(const FieldList& fields);
    int requireField(const QString& name) const;
    // The row ids in the order of their keys, ties kept as given; descending is the exact reverse.
    template <typename Key> static QVector<int> byKeys(QVector<std::pair<Key, int>> keyed, Qt::SortOrder order)
    {
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QVector<int> rowIds(keyed.size());
        for (qsizetype i = 0; i < keyed.size(); ++i)
            rowIds[i] = keyed[i].second;
        if (order == Qt::DescendingOrder)
            std::reverse(rowIds.begin(), rowIds.end());
        return rowIds;
    }

private:
    FieldList m_fields;
};
