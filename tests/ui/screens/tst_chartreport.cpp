/*
 * Opens the chart window from the desktop and checks the bars held by each chart against the rows
 * behind its table, and the totals against the stock report and the movement journal, which reach
 * the same figures by other queries. Printing and export are judged by reading back the files they
 * produce. Each test starts its own Office on the demonstration data, whose fixed content lets
 * dates and months be written out as expected values. The window belongs to that Office's session,
 * so a test must not use it after cleanup.
 */
#include "ReportScreenFixture.h"
#include "support/PreviewPdf.h"
#include "support/ScriptedPresenter.h"

#include "core/reports/ConsumptionRankingQuery.h"
#include "core/reports/MovementJournalQuery.h"
#include "core/reports/StorageCountQuery.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/screens/chartreport/ChartPage.h"
#include "ui/screens/chartreport/chartreport.h"
#include "ui/screens/translistreport/translistreport.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStackedBarSeries>
#include <QTabWidget>

using namespace ReportScreenFixture;

// 统计图表 as the operator uses it on the demonstration data: opened from the desktop with the last twelve
// months, each page's chart beside the table of its figures, the journal of a ranked goods opened by Enter,
// the chart and table printed on one page, the chart exported as PNG and PDF.
class tst_chartreport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesShowTheirFigures();
    void enterOnARankedGoodsOpensItsJournal();
    void printsChartAndTableOnOnePage();
    void exportsTheChart();
    void screenshots();

private:
    chartreport* open();
    // Also holds the presenter that answers the file dialogs of the export.
    std::unique_ptr<Office> m_office;
};

void tst_chartreport::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
}

void tst_chartreport::cleanup()
{
    m_office.reset();
}

// Finds the entry by its caption and the window by its title; callers must check the result before
// using it.
chartreport* tst_chartreport::open()
{
    return openFromDesktop<chartreport>(QStringLiteral("◇ 统计图表"), QStringLiteral("统计图表"));
}

void tst_chartreport::pagesShowTheirFigures()
{
    chartreport* w = open();
    QVERIFY(w);
    // Twelve months with the current one included: April 2023 to March 2024, starting on the first
    // so that the earliest month is whole.
    QCOMPARE(w->Reportdate1->period().first, QDate(2023, 4, 1));
    QCOMPARE(w->Reportdate1->period().last, Today);
    // The trend: a bar set per category, its bars the table's cells.
    auto* bars = qobject_cast<QStackedBarSeries*>(w->Trend->View->chart()->series().value(0));
    // value(0) gives null for a chart without series and the cast passes that on, so an empty
    // chart fails here instead of crashing.
    QVERIFY(bars && bars->count() > 0);
    const xpgrid* grid = w->Trend->grid();
    QCOMPARE(bars->barSets().first()->count(), w->Trend->rows()->count());
    QVERIFY(!shownRows(grid).isEmpty());

    // The stock value ends on the current stock report's total.
    w->Pages->setCurrentWidget(w->Value);
    const QStringList value = shownRows(w->Value->grid());
    QVERIFY(!value.isEmpty());
    auto report = StorageCountQuery(*app().ODBCConn).run();
    QVERIFY(report);
    // The section from index 2 drops the first two cells: "a|b|9.50" leaves "9.50". The total is
    // compared as text, formatted with the program's price decimals, because the grid shows it
    // that way.
    QCOMPARE(value.last().section(QLatin1Char('|'), 2),
             Currency::fromTicks(*report->detail->total(StorageCountQuery::GoodsValue)).toString(app().PriceDec));

    // The ranking: as many bars as rows, the first place on top.
    w->Pages->setCurrentWidget(w->Ranking);
    auto* ranking = qobject_cast<QHorizontalBarSeries*>(w->Ranking->View->chart()->series().value(0));
    QVERIFY(ranking);
    const ResultSet* rows = w->Ranking->rows();
    QVERIFY(rows->count() > 1);
    QBarSet* set = ranking->barSets().first();
    QCOMPARE(set->count(), rows->count());
    // A horizontal bar chart draws its first value at the bottom, so the rows go in reversed: of
    // ten rows, row 0 is the bar at index 9. Figures are read by row id, hence the step through
    // rowIdAt.
    QCOMPARE(set->at(set->count() - 1), rows->currencyAt(rows->rowIdAt(0), ConsumptionRankingQuery::Amount).toDouble());

    // Quantities instead of amounts re-draw the trend.
    w->Pages->setCurrentWidget(w->Trend);
    w->Measure->setCurrentIndex(1);
    // Called directly, so the check does not depend on the index change redrawing the chart by
    // itself.
    w->refreshTrend();
    QVERIFY(w->Trend->View->chart()->title().startsWith(QStringLiteral("领用数量")));
}

void tst_chartreport::enterOnARankedGoodsOpensItsJournal()
{
    chartreport* w = open();
    QVERIFY(w);
    w->Pages->setCurrentWidget(w->Ranking);
    xpgrid* grid = w->Ranking->grid();
    grid->setFocus();
    // The second place is used, as a handler that always took the first row would pass unnoticed
    // on row 0. The grid must show the rows in the order of rows(), since position 1 is used in
    // both.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    const ResultSet* rows = w->Ranking->rows();
    const qint64 goodsId = rows->numberAt(rows->rowIdAt(1), ConsumptionRankingQuery::GoodsId);
    press(grid, Qt::Key_Return);
    auto* journal = qobject_cast<translistreport*>(xpform::openWindow(QStringLiteral("库存变动流水帐")));
    QVERIFY(journal);
    QCOMPARE(journal->Reportdate1->period().first, w->Reportdate1->period().first);
    const RowView* lines = journal->TotalGrid1->view();
    QVERIFY(lines->count() > 0);
    // Summed as Currency rather than double, so the comparison at the end is exact.
    Currency drawn;
    for (int row = 0; row < lines->count(); ++row) {
        const int id = lines->rowIdAt(row);
        QCOMPARE(lines->numberAt(id, MovementJournalQuery::GoodsId), goodsId);
        // Only stock-out lines count as consumption. Their totals are negative in the journal, so
        // subtracting makes them positive: -6.00 and -4.50 give 10.50.
        if (lines->textAt(id, MovementJournalQuery::TransTypeName) == QStringLiteral("出库"))
            drawn -= lines->currencyAt(id, MovementJournalQuery::ListTotal);
    }
    QCOMPARE(drawn, rows->currencyAt(rows->rowIdAt(1), ConsumptionRankingQuery::Amount));
}

void tst_chartreport::printsChartAndTableOnOnePage()
{
    chartreport* w = open();
    QVERIFY(w);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    const PreviewPdf::Printed printed = PreviewPdf::printThrough(w->Printer1, pdf);
    QVERIFY(printed.opened);
    QCOMPARE(PdfReader::pages(pdf), 1);
    QVERIFY(printed.text.contains(QStringLiteral("领用趋势")));
    // The table under the chart: its captions and the last month's row.
    QVERIFY(printed.text.contains(QStringLiteral("月份")));
    QVERIFY(printed.text.contains(QStringLiteral("2024年3月")));
    // Optional: with the variable set, the PDF is also turned into a picture in that folder, which
    // outlives the temporary one. That needs pdftoppm; if it cannot be started, execute returns a
    // negative code and the test fails.
    const QString gallery = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    if (!gallery.isEmpty())
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), pdf, QDir(gallery).filePath(QStringLiteral("print-chartreport"))}),
                 0);
}

void tst_chartreport::exportsTheChart()
{
    chartreport* w = open();
    QVERIFY(w);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("trend.png"));
    const QString pdf = dir.filePath(QStringLiteral("trend.pdf"));
    // The answer must be queued before exportPicture, which asks for the file name while it runs.
    m_office->presenter->answerFile(png);
    w->exportPicture(false);
    m_office->presenter->answerFile(pdf);
    w->exportPicture(true);
    QImageReader reader(png);
    // The format is empty for a file that is missing or unreadable as an image, so this also
    // proves that the picture was written.
    QCOMPARE(reader.format(), QByteArray("png"));
    QVERIFY(reader.size().width() >= w->Trend->View->width());
    QCOMPARE(PdfReader::pages(pdf), 1);
    // The title must be found as text, which a chart stored in the PDF as mere pixels would not
    // give.
    QVERIFY(PdfReader::ideographs(PdfReader::text(pdf)).contains(QStringLiteral("领用金额")));
}

void tst_chartreport::screenshots()
{
    chartreport* w = open();
    QVERIFY(w);
    w->resize(1100, 760);
    for (ChartPage* page : {w->Trend, w->Value, w->Ranking}) {
        w->Pages->setCurrentWidget(page);
        // Checked before the picture is taken, so an empty page fails instead of yielding a blank
        // screenshot.
        QVERIFY(page->rows() && page->rows()->count() > 0);
        QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("chartreport-") + page->objectName().toLower()));
    }
}

QTEST_MAIN(tst_chartreport)
#include "tst_chartreport.moc"
