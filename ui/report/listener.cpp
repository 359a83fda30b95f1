/*
 * Keeps one report run as a chain of data, layout and painter, where each later part is built over
 * the one before. Drawing and printing both go through the same painter, so they share one layout.
 */
#include "ui/report/listener.h"

#include "ui/report/PrinterSettings.h"
#include "ui/report/ReportData.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"

#include <QPainter>
#include <QPrinter>

listener::listener(QObject* parent) : QObject(parent)
{
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
listener::~listener() = default;

void listener::setReport(const report::ReportDefinition& definition, std::unique_ptr<report::ReportData> data)
{
    // Taken down in the reverse order of building, before the old data goes. Null data then leaves
    // no report: pageCount() gives 0 and output() gives false.
    m_painter.reset();
    m_layout.reset();
    m_data = std::move(data);
    if (!m_data)
        return;
    m_layout = std::make_unique<report::ReportLayout>(definition, *m_data);
    m_painter = std::make_unique<report::ReportPainter>(*m_layout);
}

int listener::pageCount() const
{
    return m_layout ? m_layout->pageCount() : 0;
}

void listener::drawPage(QPainter& painter, int page, const QRectF& box)
{
    painter.fillRect(box, Qt::white);
    if (!m_layout || page < 0 || page >= m_layout->pageCount() || box.isEmpty())
        return;
    const QSize paper = m_layout->paper();
    // The smaller ratio lets the whole page fit: paper of 2100 by 2900 in a box of 630 by 580
    // gives 0.3 and 0.2, so 0.2 and a page of 420 by 580.
    const qreal scale = std::min(box.width() / paper.width(), box.height() / paper.height());
    const QSizeF size(paper.width() * scale, paper.height() * scale);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center() - QPointF(size.width() / 2, size.height() / 2));
    const qreal dpi = scale * report::UnitsPerInch;
    m_painter->paint(painter, page, dpi, dpi);
    painter.restore();
}

bool listener::output()
{
    if (!m_layout)
        return false;
    PrinterSettings::prepareForReport(m_layout->definition().title);
    return m_painter->print(PrinterSettings::printer());
}

void listener::previewClosed()
{
    emit closed();
}
