#pragma once

#include "ui/classlib/xpgrid.h"

#include <QWidget>
#include <memory>

class QChart;
class QChartView;
class QHBoxLayout;
class QBoxLayout;
class ResultSet;

// One page of the chart window: a row for the page's own choices, the chart, and under it the table of the
// chart's figures in a grid, which is what an export, a print and a screen reader take. The page owns the
// rows and the chart it shows.
class ChartPage : public QWidget
{
    Q_OBJECT
public:
    // tableBeside: the table right of the chart instead of under it, for a chart that needs the height.
    ChartPage(const QString& title, bool tableBeside, QWidget* parent = nullptr);
    ~ChartPage() override;

    QString title() const { return m_title; }
    QHBoxLayout* const choiceLayout;
    QChartView* const View;
    xpgrid* grid() const { return m_grid; }
    ResultSet* rows() const { return m_rows.get(); }

    // Shows new figures: the grid is made again for the columns (a trend has one column per series) and the
    // chart replaces the one shown. No rows (a failed query) leaves the page empty.
    void show(std::unique_ptr<ResultSet> rows, const QList<xpgrid::Column>& columns, QChart* chart);

    // The chart as a picture laid out afresh for the given size in pixels, drawn at twice as many.
    QImage picture(QSize pixels) const;
    bool savePng(const QString& path) const;
    bool savePdf(const QString& path) const;
    // 打印: the chart and its table on one page, in the preview window.
    void print();

signals:
    // Enter or a double click on a row of the table.
    void rowActivated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QString m_title;
    QBoxLayout* const m_body;
    xpgrid* m_grid = nullptr;
    std::unique_ptr<ResultSet> m_rows;
};
