/*
 * Reads cells on demand through CursorModel's static functions, using the row ids and columns kept
 * at construction, so exported values and texts are formed as in the grid.
 */
#include "core/datalib/GridSnapshot.h"

GridSnapshot::GridSnapshot(const TableSource& source, QList<Column> columns, QVector<int> rowIds, QString title)
    : m_source(&source), m_columns(std::move(columns)), m_rowIds(std::move(rowIds)), m_title(std::move(title))
{
}

bool GridSnapshot::hasTotals() const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(), [](const Column& c) { return c.totalled; });
}

QVariant GridSnapshot::value(int row, int column) const
{
    const Column& c = m_columns.at(column);
    // A destroyed source or an unmapped column gives an invalid value, which text() turns into an
    // empty string.
    if (!m_source || c.field < 0)
        return {};
    return CursorModel::cellValue(*m_source, m_rowIds.at(row), c.field, c.source);
}

QString GridSnapshot::text(int row, int column) const
{
    return CursorModel::cellText(value(row, column), m_columns.at(column).source.mask);
}
