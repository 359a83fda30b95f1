/*
 * Keeps a chart and a grid of its figures in step and turns the chart into a PNG, a PDF or a
 * printed page. show() replaces both at once and takes over the rows and the chart it is given;
 * the constructor calls it with nothing, so a grid and an empty chart exist from the start. The
 * PNG and the print go through picture(), while the PDF is drawn straight from the chart's scene.
 * The event filter refits the labels on a resize and turns Enter into rowActivated.
 */
#include "ui/screens/chartreport/ChartPage.h"

#include "core/datalib/ResultSet.h"
#include "core/proc/MessageLayer.h"
#include "ui/report/ChartSheet.h"
#include "ui/report/GridInfo.h"
#include "ui/report/GridReportData.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/TemplatePrint.h"

#include <QBarCategoryAxis>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QResizeEvent>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Month labels stand upright where they would not fit side by side at the chart's width, so that they never
// overlap or lose their year to an ellipsis.
void fitLabels(QChart* chart, qreal width)
{
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
            const QFontMetricsF metrics(categories->labelsFont());
            qreal widest = 0;
            for (const QString& label : categories->categories())
                widest = std::max(widest, metrics.horizontalAdvance(label));
            // Each label gets an equal share of the width less 100 pixels: at 820 pixels, 12
            // labels have 60 each and lie flat up to 50 wide, while 36 labels have only 20 each.
            // The max() keeps an axis without categories from dividing by zero.
            const qreal room = (width - 100) / std::max(1, int(categories->count()));
            categories->setLabelsAngle(widest + 10 > room ? -90 : 0);
        }
}

} // namespace

ChartPage::ChartPage(const QString& title, bool tableBeside, QWidget* parent)
    : QWidget(parent), choiceLayout(new QHBoxLayout), View(new QChartView(this)), m_title(title),
      m_body(new QBoxLayout(tableBeside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
{
    View->setObjectName(QStringLiteral("Chart"));
    View->setRenderHint(QPainter::Antialiasing);
    View->setAccessibleName(title);
    View->setAccessibleDescription(QStringLiteral("图表的数字见下方的表格"));
    View->setFocusPolicy(Qt::StrongFocus);
    View->installEventFilter(this);
    View->setMinimumHeight(260);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(choiceLayout);
    layout->addLayout(m_body, 1);
    m_body->addWidget(View, tableBeside ? 5 : 3);
    show(nullptr, {}, nullptr);
}

// Members are destroyed before ~QWidget deletes the child widgets, so the grid would otherwise
// outlive m_rows while still set to it.
ChartPage::~ChartPage()
{
    // The grid lets go of the rows before they go.
    if (m_grid)
        m_grid->setRecordSource(nullptr);
}

void ChartPage::show(std::unique_ptr<ResultSet> rows, const QList<xpgrid::Column>& columns, QChart* chart)
{
    auto* grid = new xpgrid(this);
    grid->setObjectName(QStringLiteral("TotalGrid1"));
    grid->setAccessibleName(m_title + QStringLiteral("数据"));
    grid->setautosavesetting(false); // the columns change with the figures
    bool totalled = false;
    for (const xpgrid::Column& c : columns) {
        grid->addColumn(c);
        totalled = totalled || c.Tag.contains(QLatin1Char('T'));
    }
    grid->setautototal(totalled);
    grid->Init();
    grid->installEventFilter(this);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) { emit rowActivated(at.row()); });
    // The old grid is detached and deleted while m_rows still holds its rows; the assignment below
    // frees them.
    if (m_grid) {
        m_body->replaceWidget(m_grid, grid);
        m_grid->setRecordSource(nullptr);
        delete m_grid;
    } else {
        m_body->addWidget(grid, m_body->direction() == QBoxLayout::LeftToRight ? 4 : 2);
    }
    m_grid = grid;
    m_rows = std::move(rows);
    if (m_rows) {
        grid->setRecordSource(m_rows.get());
        if (!m_rows->isEmpty())
            m_rows->setCurrent(0);
    }
    // setChart() hands the previous chart back to the caller, so it is deleted here. A null chart
    // becomes an empty one, which lets the other methods use View->chart() unchecked.
    QChart* old = View->chart();
    View->setChart(chart ? chart : new QChart);
    delete old;
    fitLabels(View->chart(), View->width());
}

QImage ChartPage::picture(QSize pixels) const
{
    // The chart laid out again at the size asked, so that axes and labels fit it instead of being stretched,
    // and drawn at twice the pixels for a sharp print.
    QChart* chart = View->chart();
    QImage image(pixels * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    // The resize changes the chart on the screen too, so its size and label angle are put back
    // before returning. For 800 by 400 the image holds 1600 by 800 pixels, but the painter still
    // works in 800 by 400 units.
    const QSizeF before = chart->size();
    chart->resize(pixels);
    fitLabels(chart, pixels.width());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chart->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), QRectF(chart->pos(), QSizeF(pixels)));
    painter.end();
    chart->resize(before);
    fitLabels(chart, View->width());
    return image;
}

bool ChartPage::savePng(const QString& path) const
{
    return picture(View->size()).save(path, "PNG");
}

bool ChartPage::savePdf(const QString& path) const
{
    QPdfWriter pdf(path);
    pdf.setTitle(m_title);
    pdf.setResolution(96);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // A view of 960 by 480 gives a page of 960 by 480 points, which at 96 dots per inch is 1280 by
    // 640 units to draw on.
    pdf.setPageSize(QPageSize(QSizeF(View->size()), QPageSize::Point));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    QChart* chart = View->chart();
    chart->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())),
                           QRectF(chart->pos(), chart->size()));
    return painter.end();
}

void ChartPage::print()
{
    if (!m_rows || !m_grid)
        return;
    if (!PrinterSettings::printer().isValid()) {
        Msg::error(QStringLiteral("系统错误"), QStringLiteral("系统错误"));
        return;
    }
    // The folder and the picture in it are deleted when print() returns.
    QTemporaryDir folder;
    GridSnapshot snapshot = m_grid->snapshot();
    const GridInfo columns(snapshot);
    GridReport::Options options;
    options.title = m_title;
    options.printSum = true;
    const QSize paper = PrinterSettings::paperUnits();
    const int rows = snapshot.rowCount();
    const QSize box = ChartSheet::pictureSize(options, paper, rows);
    // Laid out at 100 pixels to the inch, so that its labels print at about the size they have on the screen.
    const QSize pixels(box.width() * 100 / report::UnitsPerInch, box.height() * 100 / report::UnitsPerInch);
    const QString file = folder.filePath(QStringLiteral("chart.png"));
    if (!folder.isValid() || !picture(pixels).save(file, "PNG")) {
        Msg::error(QStringLiteral("无法生成图表图片，请检查临时文件夹后再试！"));
        return;
    }
    // The move empties the snapshot, so the columns and the row count are taken from it
    // beforehand.
    const GridReportData data(std::move(snapshot), columns);
    report::TemplatePrint::preview(ChartSheet::definition(columns, options, paper, rows, file), data, window());
}

bool ChartPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == View)
        fitLabels(View->chart(), static_cast<QResizeEvent*>(event)->size().width());
    if (event->type() == QEvent::KeyPress && m_grid && (watched == m_grid || watched == View)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the chart acts on the grid's current row as well. Without a current row the key
        // goes on to the watched widget.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentIndex().isValid()) {
            emit rowActivated(m_grid->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
