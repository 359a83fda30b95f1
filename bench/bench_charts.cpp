// The waits of 统计图表 and 采购建议 on a large office's database (100,000 goods, 1,000,000 lines over two
// years): each query module alone, each page refreshed for the last twelve months until its chart is drawn,
// and the purchase suggestion opened from the desktop until its grids are drawn. It also checks that the
// stock value's point for today is the current stock report's total.
//
//   bench_charts [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchProgram.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/ResultSet.h"
#include "core/proc/Clock.h"
#include "core/reports/ConsumptionRankingQuery.h"
#include "core/reports/ConsumptionTrendQuery.h"
#include "core/reports/PurchaseSuggestionQuery.h"
#include "core/reports/StockValueTrendQuery.h"
#include "core/reports/StorageCountQuery.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/xpgrid.h"
#include "ui/screens/chartreport/ChartPage.h"
#include "ui/screens/chartreport/chartreport.h"
#include "ui/screens/purchasesuggestion/purchasesuggestion.h"

#include <QApplication>
#include <QChartView>
#include <QDateEdit>
#include <QTabWidget>

#include <cstdio>

using namespace BenchTiming;

// Exit code 1 means that the program, the stock value check or a window failed. A wait over its
// limit or a WRONG total only shows in the printed report and still ends with 0.
int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    BenchPresenter presenter;
    if (!program.open(presenter))
        return 1;
    ODBCConn& conn = *app().ODBCConn;
    // Taken once, so every query called here works with the same day even if the run passes
    // midnight.
    const QDate today = Clock::today();
    const ReportPeriod::Range year = chartreport::lastTwelveMonths(today);
    std::printf("%d goods; %s to %s\n", app().Goods->count(), qPrintable(year.first.toString(Qt::ISODate)),
                qPrintable(year.last.toString(Qt::ISODate)));

    using Trend = ConsumptionTrendQuery;
    // Each of the five runs builds a new query object, so its construction counts towards the
    // wait; the worst run is held against 500 ms.
    report("ConsumptionTrendQuery, amount by category",
           repeated(5, [&] { Trend(conn).run(year, Trend::Measure::Amount, 0, today); }), 500);
    report("StockValueTrendQuery", repeated(5, [&] { StockValueTrendQuery(conn).run(year, today); }), 500);
    const ReportPeriod::Range all = ReportPeriod::bounds(ReportPeriod::All, today);
    report("StockValueTrendQuery, 显示所有", repeated(5, [&] { StockValueTrendQuery(conn).run(all, today); }), 500);
    report("ConsumptionTrendQuery, 显示所有",
           repeated(5, [&] { Trend(conn).run(all, Trend::Measure::Amount, 0, today); }), 500);
    report("ConsumptionRankingQuery", repeated(5, [&] { ConsumptionRankingQuery(conn).run(year); }), 500);
    report("PurchaseSuggestionQuery", repeated(5, [&] { PurchaseSuggestionQuery(conn).run(today); }), 500);

    // Run once more outside the timing, because the timed runs throw their results away.
    const auto points = StockValueTrendQuery(conn).run(year, today);
    const auto stock = StorageCountQuery(conn).run();
    // The empty case must be caught too: the check below reads row count() - 1, which would be -1.
    if (!points || !stock || points->count() == 0) {
        std::fprintf(stderr, "the stock value or the current stock failed: %s\n", qPrintable(conn.lastError()));
        return 1;
    }
    // The last row is taken as today's point, which relies on the query returning its points in
    // date order.
    const Currency lastPoint = points->currencyAt(points->rowIdAt(points->count() - 1), StockValueTrendQuery::Value);
    const Currency total = Currency::fromTicks(stock->detail->total(StorageCountQuery::GoodsValue).value_or(0));
    // The Currency values are compared, not the printed texts, so a difference that two decimals
    // would hide still prints WRONG.
    std::printf("%-52s %s = %s %s\n", "today's stock value against 当前库存报表", qPrintable(lastPoint.toString(2)),
                qPrintable(total.toString(2)), lastPoint == total ? "ok" : "WRONG");

    auto* charts = BenchProgram::openFromDesktop<chartreport>(QStringLiteral("◇ 统计图表"), QStringLiteral("统计图表"));
    if (!charts) {
        std::fprintf(stderr, "统计图表 did not open\n");
        return 1;
    }
    const std::pair<ChartPage*, const char*> pages[] = {{charts->Trend, "领用趋势"},
                                                        {charts->Value, "库存金额走势"},
                                                        {charts->Ranking, "领用排行"}};
    // Two ranges times three pages give six report lines, each from five refreshes.
    for (const auto& [range, during] : {std::pair{year, "twelve months"}, std::pair{all, "显示所有"}}) {
        charts->Reportdate1->dtp1->setDate(range.first);
        charts->Reportdate1->dtp2->setDate(range.last);
        for (const auto& [page, name] : pages) {
            // The page must be the current one, since repaint() does nothing on a hidden widget.
            charts->Pages->setCurrentWidget(page);
            // Held in a variable so that the bytes behind constData() live until report() has
            // printed them.
            const QByteArray what = QStringLiteral("%1 刷新, %2, drawn").arg(QString::fromUtf8(name), QString::fromUtf8(during)).toUtf8();
            report(what.constData(), repeated(5, [&] {
                       charts->RefClick();
                       // repaint() draws at once, where update() would only queue the painting and
                       // leave it out of the measured time.
                       page->View->repaint();
                       page->grid()->repaint();
                   }),
                   500);
        }
    }
    // The chart window goes, and its pending events are handled, before the next window is timed.
    delete charts;
    QApplication::processEvents();

    // The lambda opens the window afresh for each timing; painting is included because
    // openFromDesktop() repaints before it returns.
    if (!BenchProgram::reportOpenings(
            [] {
                return BenchProgram::openFromDesktop<purchasesuggestion>(QStringLiteral("◇ 采购建议"),
                                                                         QStringLiteral("采购建议"));
            },
            "opening 采购建议 from the desktop, drawn", "the purchase suggestion did not open", 500))
        return 1;
    return 0;
}
