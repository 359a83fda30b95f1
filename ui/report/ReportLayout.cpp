/*
 * Works out once, in the constructor, everything about a report that does not depend on the page
 * being painted: parsed expressions, summary totals, band positions and the number of pages.
 * page() then derives the row range and summary position of one page by arithmetic from those
 * figures. The row count is read again there, so the data must keep the number of rows it had at
 * construction.
 */
#include "ui/report/ReportLayout.h"

#include <QPageSize>
#include <QRectF>
#include <algorithm>
#include <climits>

namespace report {

ReportLayout::ReportLayout(const ReportDefinition& definition, const ReportData& data, QSize paper)
    : m_definition(definition), m_data(data), m_paper(paper)
{
    // A default QSize is empty, so leaving out the argument selects the template's own size.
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
            if (object.kind != ObjectKind::Field)
                continue;
            // Slots are indexed like the definition's bands and objects. Objects that are not
            // fields keep a default expression, which is invalid. A blank field is not listed as
            // an error, though parsing it fails.
            ReportExpression& e = m_expressions[b][o] = ReportExpression(object.text);
            if (!e.isValid() && !e.isEmpty())
                m_errors << QStringLiteral("对象 %1：%2：%3").arg(object.name, object.text, e.error());
            if (object.total && band.kind == BandKind::Summary && e.isValid())
                totalBands.push_back(int(b));
        }
    }

    // Every total in one pass over the rows.
    if (!totalBands.empty()) {
        // A band was added once per total in it. Without removing the repeats, two totals in one
        // band would each be summed twice.
        std::sort(totalBands.begin(), totalBands.end());
        totalBands.erase(std::unique(totalBands.begin(), totalBands.end()), totalBands.end());
        struct Sum
        {
            int band, object;
            std::optional<Currency> value = Currency(); // none once it no longer fits
        };
        std::vector<Sum> sums;
        for (int b : totalBands)
            for (size_t o = 0; o < m_definition.bands[b].objects.size(); ++o)
                if (m_definition.bands[b].objects[o].total && m_expressions[b][o].isValid())
                    sums.push_back({b, int(o)});
        // Totals are evaluated as if on page 1 of 1, because the pages are not counted yet.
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
            // The overflow mark is as long as the mask but at least ten asterisks, so it shows
            // even when there is no mask.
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
    // A row taller than the room still takes a page of its own rather than none.
    m_rowsPerPage = m_detailHeight > 0 ? std::max(1, room / m_detailHeight) : INT_MAX;
    // Division rounded up, in 64 bits because rowsPerPage can be INT_MAX. With a room of 1000 and
    // rows of 30, 33 fit, and 70 rows need (70+32)/33 = 3 pages. An empty report still has one
    // page.
    m_rowPages = rows == 0 ? 1 : int((qint64(rows) + m_rowsPerPage - 1) / m_rowsPerPage);
    if (summary) {
        // Continuing that example, the last page holds 70-66 = 4 rows. A summary of 900 needs
        // 120+900 = 1020, more than 1000, and gets a fourth page. Without rows it stays on the
        // single page whatever its height.
        const int lastRows = rows - (m_rowPages - 1) * m_rowsPerPage;
        m_summaryOwnPage = rows > 0 && qint64(lastRows) * m_detailHeight + summary->height > room;
    }
    m_pageCount = m_rowPages + (m_summaryOwnPage ? 1 : 0);
}

QSize ReportLayout::paperUnits(const QPageLayout& layout)
{
    // The full rectangle is the whole sheet without the layout's margins; the template's margins
    // are applied by the constructor.
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    return QSize(qRound(mm.width() * UnitsPerMillimetre), qRound(mm.height() * UnitsPerMillimetre));
}

// Expects an index from 0 to pageCount()-1.
ReportLayout::Page ReportLayout::page(int index) const
{
    Page p;
    const int rows = std::max(0, m_data.rowCount());
    if (index < m_rowPages) {
        p.firstRow = int(std::min<qint64>(qint64(index) * m_rowsPerPage, rows));
        p.rowCount = int(std::min<qint64>(m_rowsPerPage, rows - p.firstRow));
    } else {
        p.firstRow = rows;
    }
    const bool last = index == m_pageCount - 1;
    // On a page of its own rowCount is 0, so the summary starts right at the top of the detail
    // area; otherwise it follows the last row.
    if (last && m_definition.band(BandKind::Summary))
        p.summaryTop = m_detailTop + int(qint64(p.rowCount) * m_detailHeight);
    return p;
}

} // namespace report
