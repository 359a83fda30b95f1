#pragma once

#include "core/datalib/TableSource.h"
#include "core/proc/NumberMask.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>

class MemoryCursor;

// The table model of a cursor, result set or a grid's view of one: rows are its view (filter and order
// applied, deleted rows gone), columns its fields, or the columns a grid maps onto its fields. Only the
// cells of an editing cursor (or of a view over one) can be edited. It follows the cursor's signals, so a
// changed, appended or removed row updates only that row; a refill, filter or order resets the model.
//
// Roles: DisplayRole the shown text (numbers through the
// column's mask, dates as yyyy-MM-dd), EditRole the same text without padding, UserRole the typed value (see
// value()), TextAlignmentRole numbers to the right. A check-box column has no text: CheckStateRole shows and,
// where the cells are editable, sets its field (1 ticked, 0 not).
class CursorModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Shown value of a computed column, from its field's storage-form value.
    using Function = std::function<QVariant(const QVariant& fieldValue)>;

    struct Column
    {
        QString field;     // the cursor field, by name (letter case ignored)
        NumberMask mask;   // numbers are shown through it; null: the default number format
        Function function; // set for a computed column, which is never editable
        bool checkBox = false; // an integer field shown as a check box: 0 not ticked, anything else ticked
    };

    explicit CursorModel(QObject* parent = nullptr);

    TableSource* cursor() const { return m_cursor; }
    void setCursor(TableSource* cursor);
    // Until columns are set, there is one column per field of the cursor.
    void setColumns(const QList<Column>& columns);
    void appendColumn(const Column& column); // keeps the views' other columns as they are
    const QList<Column>& columns() const { return m_columns; }
    void setColumnMask(int column, const NumberMask& mask);
    int fieldIndex(int column) const; // -1 when the cursor has no such field
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // A cell's value: a Currency, int, QDate or QString by the field's type, or the computed value.
    QVariant value(int row, int column) const;
    static QVariant cellValue(const TableSource& source, int rowId, int field, const Column& column);
    // A value as a grid shows it: numbers through the mask, dates as yyyy-MM-dd.
    static QString cellText(const QVariant& value, const NumberMask& mask);
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    MemoryCursor* editedRows() const; // the editing cursor that holds the rows; none for a result set
    void resolveFields();
    void beginReset();
    void endReset();

    QPointer<TableSource> m_cursor;
    QList<Column> m_columns;
    bool m_fieldColumns = true; // the columns are the cursor's fields
    QList<int> m_fieldIndexes;
    QList<QHash<int, QVariant>> m_headers;
    int m_rowCount = 0; // the view's size as last announced to the views
    bool m_resetting = false;
    bool m_editable = false;
};
