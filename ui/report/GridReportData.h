#pragma once

#include "core/datalib/GridSnapshot.h"
#include "ui/report/GridInfo.h"
#include "ui/report/ReportData.h"

#include <QHash>

// The rows of a grid print: a grid's snapshot, its cells named by the printed columns' fields.
class GridReportData : public report::ReportData
{
public:
    GridReportData(GridSnapshot grid, const GridInfo& columns);

    int rowCount() const override { return m_grid.rowCount(); }
    QVariant field(int row, const QString& name) const override;
    QStringList fieldNames() const override { return m_names; }
    const GridSnapshot& grid() const { return m_grid; }

private:
    GridSnapshot m_grid;
    QHash<QString, int> m_columns; // field name, lower case, to snapshot column
    QStringList m_names;
};
