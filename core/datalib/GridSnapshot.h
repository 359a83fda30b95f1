#pragma once

#include "core/datalib/CursorModel.h"
#include "core/datalib/TableSource.h"

#include <QPointer>
#include <QString>
#include <QVector>

// What a grid shows, taken at one moment for an export or a print: the visible columns in screen order
// with their captions, pixel widths, masks and totals flags, the rows in the grid's order and filter, and
// the texts of the totals row. Cells are read from the grid's source when asked for, so a snapshot of a
// million rows costs one row id each; it stays valid until the source is refilled or changed.
class GridSnapshot
{
public:
    struct Column
    {
        QString caption;
        int width = 0;          // pixels on the screen
        bool totalled = false;  // the totals row sums it
        CursorModel::Column source; // the field, mask and computed value it shows
        int field = -1;
        QString total;          // what the totals row shows under it
    };

    GridSnapshot() = default;
    GridSnapshot(const TableSource& source, QList<Column> columns, QVector<int> rowIds, QString title);

    const QList<Column>& columns() const { return m_columns; }
    int rowCount() const { return int(m_rowIds.size()); }
    // The source's row id of a row, for a consumer that reads fields the grid does not show (a print template).
    int rowId(int row) const { return m_rowIds.at(row); }
    QString title() const { return m_title; }
    bool hasTotals() const;
    // A cell's value (a Currency, int, QDate or QString) and its text as the grid shows it.
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;

private:
    QPointer<const TableSource> m_source;
    QList<Column> m_columns;
    QVector<int> m_rowIds;
    QString m_title;
};
