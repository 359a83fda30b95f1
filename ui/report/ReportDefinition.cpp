/*
 * Looks up and adds the bands of a definition, one per kind.
 */
#include "ui/report/ReportDefinition.h"

namespace report {

const ReportBand* ReportDefinition::band(BandKind kind) const
{
    for (const ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

ReportBand& ReportDefinition::addBand(BandKind kind, int height)
{
    // An existing band keeps its objects and only changes height.
    for (ReportBand& b : bands)
        if (b.kind == kind) {
            b.height = height;
            return b;
        }
    // May move the vector's contents, so earlier band pointers and references are invalid
    // afterwards.
    bands.push_back(ReportBand{kind, height, {}});
    return bands.back();
}

} // namespace report
