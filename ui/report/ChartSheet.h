#pragma once

#include "ui/report/GridReport.h"

#include <QSize>
#include <QString>

// A chart above its table on one page: the grid print's report with room made under the title for a
// picture of the chart, as tall as the page leaves beside the table's rows (within bounds), so that a table
// of a few dozen rows fits on the first page with it.
namespace ChartSheet {

// The picture's box in report units for a table of `rows` rows.
QSize pictureSize(const GridReport::Options& options, QSize paper, int rows);
// picture: the chart's image file (an absolute path), drawn on the first page.
report::ReportDefinition definition(const GridInfo& columns, const GridReport::Options& options, QSize paper,
                                    int rows, const QString& picture);

} // namespace ChartSheet
