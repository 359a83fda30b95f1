/*
 * Lets a report read a grid snapshot by field name, through a map from lower-cased names to
 * snapshot columns.
 */
#include "ui/report/GridReportData.h"

GridReportData::GridReportData(GridSnapshot grid, const GridInfo& columns) : m_grid(std::move(grid))
{
    for (int i = 0; i < columns.count(); ++i) {
        m_names << columns.items().at(i).field;
        m_columns.insert(columns.items().at(i).field.toLower(), columns.sourceColumn(i));
    }
}

QVariant GridReportData::field(int row, const QString& name) const
{
    // Unknown names and items without a source column both come out as -1.
    const int column = m_columns.value(name.toLower(), -1);
    return column < 0 ? QVariant() : m_grid.value(row, column);
}
