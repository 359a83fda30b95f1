#pragma once

#include "ui/report/ReportDefinition.h"

#include <QObject>
#include <QRectF>
#include <memory>

class QPainter;
namespace report {
class ReportData;
class ReportLayout;
class ReportPainter;
}

// Renders a report for a preview window: holds the report run (its data, laid out on its paper) and draws
// a page of it into a box on the screen, or outputs the whole report to the program's printer.
class listener : public QObject
{
    Q_OBJECT
public:
    explicit listener(QObject* parent = nullptr);
    ~listener() override;

    void setReport(const report::ReportDefinition& definition, std::unique_ptr<report::ReportData> data);
    bool hasReport() const { return bool(m_layout); }
    int pageCount() const;
    // Draws a page (from 0), scaled to fit the box and centred in it, on white paper.
    void drawPage(QPainter& painter, int page, const QRectF& box);
    // The whole report to the program's printer; false when it could not be printed.
    bool output();
    // The preview window closed: it holds the listener no longer.
    void previewClosed();

signals:
    void closed();

private:
    std::unique_ptr<report::ReportData> m_data;
    std::unique_ptr<report::ReportLayout> m_layout;
    std::unique_ptr<report::ReportPainter> m_painter;
};
