/*
 * Takes the grid print's report and opens a gap in its page header for a picture of the chart.
 * definition gets the gap's size from pictureSize, pushes the column captions down by it and puts
 * the picture in their old place.
 */
#include "ui/report/ChartSheet.h"

#include <algorithm>

using namespace report;

namespace ChartSheet {

namespace {

constexpr int Inch = UnitsPerInch;

} // namespace

QSize pictureSize(const GridReport::Options& options, QSize paper, int rows)
{
    const int width = paper.width() - GridReport::units(options.leftMm) - GridReport::units(options.rightMm);
    const int table = GridReport::HeaderHeight + (rows + (options.printSum ? 1 : 0)) * GridReport::RowHeight;
    const int room = paper.height() - GridReport::units(options.topMm) - GridReport::units(options.bottomMm) - table;
    // With 7 inches between the side margins the upper bound is 4.2 inches. A long table still
    // leaves the picture 2 inches. std::clamp needs the bounds in order, so that width must be at
    // least 10/3 inches.
    const int height = std::clamp(room - Inch / 5, Inch * 2, std::min(Inch * 9 / 2, width * 3 / 5));
    return {width, height};
}

ReportDefinition definition(const GridInfo& columns, const GridReport::Options& options, QSize paper, int rows,
                            const QString& picture)
{
    ReportDefinition def = GridReport::definition(columns, options, paper);
    ReportBand* header = nullptr;
    for (ReportBand& band : def.bands)
        if (band.kind == BandKind::PageHeader)
            header = &band;
    if (!header)
        return def;
    const QSize box = pictureSize(options, paper, rows);
    // Everything from the captions' rule down moves below the picture; the title stays above it.
    const int captionsTop = GridReport::HeaderHeight - GridReport::RowHeight;
    for (ReportObject& o : header->objects)
        if (o.top >= captionsTop)
            o.top += box.height();
    ReportObject chart;
    chart.kind = ObjectKind::Picture;
    chart.name = QStringLiteral("chart");
    chart.top = captionsTop;
    chart.left = GridReport::units(options.leftMm);
    chart.width = box.width();
    chart.height = box.height() - Inch / 10;
    chart.text = picture;
    chart.firstPageOnly = true;
    // Added after the loop above, which would otherwise move the picture too.
    header->objects.push_back(chart);
    header->height += box.height();
    return def;
}

} // namespace ChartSheet
