#pragma once

#include "ui/report/ReportData.h"
#include "ui/report/ReportDefinition.h"
#include "ui/report/ReportExpression.h"

#include "core/proc/Clock.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <vector>

namespace report {

// A definition over its data, stacked into pages of a given paper: the page header at the top margin, the
// page footer ending at the bottom margin, as many detail rows as fit between them, and the summary once
// after the last row (on a page of its own when it does not fit below it). Detail rows are all of one
// height, so a page is a range of rows worked out by arithmetic: nothing is held per row, and the page count
// is known before anything is painted. Field expressions are parsed once here; the totals of the summary
// band are summed in one pass over the rows.
class ReportLayout
{
public:
    struct Page
    {
        int firstRow = 0;
        int rowCount = 0;
        int summaryTop = -1; // from the paper's top edge; -1 when the summary is not on this page
        int firstSlot = 0;   // the place of the first row on the page (places left free on a used sheet)
    };

    // The paper in report units; without one, the definition's own (swapped when it is landscape). The data
    // must outlive the layout, which reads it while pages are painted. With several columns the detail rows
    // fill a page across, then down; `firstSlot` places are left free on the first page (labels already
    // taken from a sheet).
    ReportLayout(const ReportDefinition& definition, const ReportData& data, QSize paper = {}, int firstSlot = 0);

    // The paper of a page layout in report units, orientation applied.
    static QSize paperUnits(const QPageLayout& layout);

    const ReportDefinition& definition() const { return m_definition; }
    const ReportData& data() const { return m_data; }
    QSize paper() const { return m_paper; }
    int pageCount() const { return m_pageCount; }
    Page page(int index) const;
    int headerTop() const { return m_definition.topMargin; }
    int detailTop() const { return m_detailTop; }
    int footerTop() const { return m_footerTop; }
    int slotsPerPage() const { return m_rowsPerPage; }
    // Where the detail band of a place on the page goes, from the first place's corner.
    QPoint slotOffset(int slot) const;

    QDateTime printTime() const { return m_printTime; }
    void setPrintTime(const QDateTime& time) { m_printTime = time; }

    // The parsed expression of a Field object (by band and object index in the definition).
    const ReportExpression& expression(int band, int object) const { return m_expressions[band][object]; }
    // The sum of a total Field object over every row, formatted by its mask.
    QString totalText(int band, int object) const { return m_totals[band][object]; }
    // "对象 name：expression：fault" for every Field object whose expression does not parse.
    QStringList errors() const { return m_errors; }

private:
    ReportDefinition m_definition;
    const ReportData& m_data;
    QSize m_paper;
    QDateTime m_printTime = Clock::now();
    int m_detailTop = 0;
    int m_footerTop = 0;
    int m_detailHeight = 0;
    int m_rowsPerPage = 0;
    int m_columns = 1;
    int m_firstSlot = 0;
    int m_rowPages = 1;
    int m_pageCount = 1;
    bool m_summaryOwnPage = false;
    std::vector<std::vector<ReportExpression>> m_expressions;
    std::vector<std::vector<QString>> m_totals;
    QStringList m_errors;
};

} // namespace report
