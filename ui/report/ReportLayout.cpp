/*
 * Works out the geometry of a report once, in report units, so that a page can be described later
 * by arithmetic. The constructor settles the paper, parses the expressions, sums the totals and
 * then derives the rows per page and the page count. page() and slotOffset() turn those stored
 * numbers into row ranges and positions. Places are grid cells counted across the columns, with
 * those left free on the first sheet counted ahead of row 0. page() asks the data for its row
 * count again, so that count must not change after construction.
 */
#include "ui/report/ReportLayout.h"

#include <QPageSize>
#include <QRectF>
#include <algorithm>
#include <climits>

namespace report {

ReportLayout::ReportLayout(const ReportDefinition& definition, const ReportData& data, QSize paper, int firstSlot)
    : m_definition(definition), m_data(data), m_paper(paper)
{
    // A default QSize is -1 by -1 and so counts as empty; a paper passed in is used as given,
    // without the landscape swap.
    if (m_paper.isEmpty()) {
        m_paper = QSize(definition.pageWidth, definition.pageHeight);
        if (definition.landscape)
            m_paper.transpose();
    }

    const int rows = std::max(0, data.rowCount());
    std::vector<int> totalBands;
    m_expressions.resize(m_definition.bands.size());
    m_totals.resize(m_definition.bands.size());
    for (size_t b = 0; b < m_definition.bands.size(); ++b) {
        const ReportBand& band = m_definition.bands[b];
        m_expressions[b].resize(band.objects.size());
        m_totals[b].resize(band.objects.size());
        for (size_t o = 0; o < band.objects.size(); ++o) {
            const ReportObject& object = band.objects[o];
            if (object.kind != ObjectKind::Field && object.kind != ObjectKind::Barcode)
                continue;
            ReportExpression& e = m_expressions[b][o] = ReportExpression(object.text);
            if (!e.isValid() && !e.isEmpty())
                m_errors << QStringLiteral("对象 %1：%2：%3").arg(object.name, object.text, e.error());
            if (object.kind == ObjectKind::Field && object.total && band.kind == BandKind::Summary && e.isValid())
                totalBands.push_back(int(b));
        }
    }

    // Every total in one pass over the rows.
    if (!totalBands.empty()) {
        std::sort(totalBands.begin(), totalBands.end());
        // A band is listed once per total in it; without this its sums would be set up and
        // evaluated again for each repeat.
        totalBands.erase(std::unique(totalBands.begin(), totalBands.end()), totalBands.end());
        struct Sum
        {
            int band, object;
            std::optional<Currency> value = Currency(); // none once it no longer fits
        };
        std::vector<Sum> sums;
        for (int b : totalBands)
            for (size_t o = 0; o < m_definition.bands[b].objects.size(); ++o)
                if (m_definition.bands[b].objects[o].kind == ObjectKind::Field &&
                    m_definition.bands[b].objects[o].total && m_expressions[b][o].isValid())
                    sums.push_back({b, int(o)});
        // The page count is not known yet, so totals are evaluated as page 1 of 1, with the print
        // time set at construction; setPrintTime() does not redo them.
        ReportExpression::Context cx{&data, 0, 1, 1, m_printTime};
        for (int row = 0; row < rows; ++row) {
            cx.row = row;
            for (Sum& sum : sums)
                if (sum.value)
                    if (const auto v = ReportExpression::toNumber(m_expressions[sum.band][sum.object].evaluate(cx)))
                        sum.value = Currency::checkedSum(*sum.value, *v);
        }
        // A sum past what an amount holds prints as the overflow mark of a mask, never as a wrapped figure.
        for (const Sum& sum : sums) {
            const QString& mask = m_definition.bands[sum.band].objects[sum.object].format;
            m_totals[sum.band][sum.object] =
                sum.value ? ReportExpression::toText(QVariant::fromValue(*sum.value), mask)
                          : QString(std::max<qsizetype>(mask.size(), 10), QLatin1Char('*'));
        }
    }

    const ReportBand* header = m_definition.band(BandKind::PageHeader);
    const ReportBand* footer = m_definition.band(BandKind::PageFooter);
    const ReportBand* detail = m_definition.band(BandKind::Detail);
    const ReportBand* summary = m_definition.band(BandKind::Summary);
    m_detailTop = m_definition.topMargin + (header ? header->height : 0);
    m_footerTop = m_paper.height() - m_definition.bottomMargin - (footer ? footer->height : 0);
    const int room = std::max(0, m_footerTop - m_detailTop);
    m_detailHeight = detail ? detail->height : 0;
    m_columns = std::max(1, m_definition.columns);
    // A row taller than the room still takes a page of its own rather than none.
    const int lines = m_detailHeight > 0 ? std::max(1, room / m_detailHeight) : INT_MAX / m_columns;
    // With a room of 1000, rows 30 high and 2 columns this is 33 lines and 66 rows. Without a
    // detail height, dividing INT_MAX by the columns first keeps this product from overflowing.
    m_rowsPerPage = lines * m_columns;
    // At least one place stays usable, so row 0 falls on the first page.
    m_firstSlot = std::clamp(firstSlot, 0, m_rowsPerPage - 1);
    // 10 rows after 3 free places make 13 places, which at 6 a page round up to 3 pages; no rows
    // still make one page.
    const qint64 places = rows == 0 ? 0 : qint64(rows) + m_firstSlot;
    m_rowPages = places == 0 ? 1 : int((places + m_rowsPerPage - 1) / m_rowsPerPage);
    if (summary) {
        const qint64 lastPlaces = places - qint64(m_rowPages - 1) * m_rowsPerPage;
        const qint64 lastLines = (lastPlaces + m_columns - 1) / m_columns;
        // With no rows the summary stays on the single page, whatever its height.
        m_summaryOwnPage = rows > 0 && lastLines * m_detailHeight + summary->height > room;
    }
    m_pageCount = m_rowPages + (m_summaryOwnPage ? 1 : 0);
}

QSize ReportLayout::paperUnits(const QPageLayout& layout)
{
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    return QSize(qRound(mm.width() * UnitsPerMillimetre), qRound(mm.height() * UnitsPerMillimetre));
}

// For 10 rows, 3 free places and 6 places a page, page 0 holds rows 0 to 2 from place 3, page 1
// rows 3 to 8 and page 2 row 9, both from place 0.
ReportLayout::Page ReportLayout::page(int index) const
{
    Page p;
    const qint64 rows = std::max(0, m_data.rowCount());
    const qint64 places = rows == 0 ? 0 : rows + m_firstSlot;
    if (index < m_rowPages) {
        const qint64 slotBegin = qint64(index) * m_rowsPerPage;
        const qint64 slotEnd = std::min(slotBegin + m_rowsPerPage, places);
        const qint64 rowBegin = std::max<qint64>(slotBegin, m_firstSlot) - m_firstSlot;
        const qint64 rowEnd = std::max<qint64>(slotEnd, m_firstSlot) - m_firstSlot;
        p.firstRow = int(rowBegin);
        p.rowCount = int(rowEnd - rowBegin);
        p.firstSlot = int(std::max<qint64>(slotBegin, m_firstSlot) - slotBegin);
    } else {
        p.firstRow = int(rows);
    }
    const bool last = index == m_pageCount - 1;
    if (last && m_definition.band(BandKind::Summary)) {
        // Free places take up lines too: 3 free and 2 rows in 2 columns fill 3 lines. A summary on
        // its own page has none above it and starts at the detail top.
        const qint64 lines = (qint64(p.firstSlot) + p.rowCount + m_columns - 1) / m_columns;
        p.summaryTop = m_detailTop + int(lines * m_detailHeight);
    }
    return p;
}

QPoint ReportLayout::slotOffset(int slot) const
{
    return QPoint((slot % m_columns) * m_definition.columnWidth, (slot / m_columns) * m_detailHeight);
}

} // namespace report
