// The waits of the stock reports on a large office's database (100,000 goods, 1,000,000 lines): each query
// module alone, the movement summary's 刷新 for one year and for 显示所有 until the grid is drawn, the
// openings of the current stock and the limit warnings, a quick-filter keystroke with its redraw, and the
// memory an open movement summary holds at its peak above the desktop.
//
//   bench_stockreports [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchProgram.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/ResultSet.h"
#include "core/reports/StockMovementQuery.h"
#include "core/reports/StockWarningQuery.h"
#include "core/reports/StorageCountQuery.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/storagecount/storagecount.h"
#include "ui/screens/storagecountdynamic/storagecountdynamic.h"
#include "ui/screens/storagewarning/storagewarning.h"

#include <QApplication>
#include <QDateEdit>

#include <cstdio>

using namespace BenchTiming;

namespace {

// The documents' last year, and every day.
ReportPeriod::Range lastYear()
{
    // The year comes from the data, not from the clock, so the range still covers documents when
    // the database is older than the current year. A last document of 2023-06-10 gives 2023-01-01
    // to 2023-12-31.
    ResultSet last({{QStringLiteral("TransDate"), FieldType::Date}});
    last.fill(*app().ODBCConn, QStringLiteral("SELECT MAX(TransDate) FROM Trans"));
    const QDate day = last.rowCount() ? last.dateAt(0, 0) : QDate::currentDate();
    return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

// Times the filter for texts that grow, shrink and end empty, so both narrowing the rows and
// bringing them all back are among the figures, and the box is left without a filter.
void typeKeystrokes(xptextbox* box, xpgrid* grid, const char* what)
{
    Figures keys;
    for (const char* text : {"1", "10", "100", "1", ""}) {
        keys.ms.append(timed([&] {
            box->setText(QString::fromLatin1(text));
            // repaint() draws at once; update() would only ask for a later paint, outside the
            // timed span.
            grid->repaint();
        }));
    }
    report(what, keys, 20);
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    BenchPresenter presenter;
    if (!program.open(presenter))
        return 1;
    const ReportPeriod::Range year = lastYear();
    const ReportPeriod::Range all = ReportPeriod::bounds(ReportPeriod::All, QDate::currentDate());
    std::printf("%d goods; the year %d\n", app().Goods->count(), year.first.year());

    ODBCConn& conn = *app().ODBCConn;
    // The queries run before any report window is open, so no grid is part of their times. Each
    // repetition makes a new query object, so nothing held in one carries over to the next.
    report("StockMovementQuery, one year", repeated(5, [&] { StockMovementQuery(conn).run(year); }), 500);
    report("StockMovementQuery, 显示所有", repeated(5, [&] { StockMovementQuery(conn).run(all); }), 500);
    report("StorageCountQuery", repeated(5, [&] { StorageCountQuery(conn).run(); }), 300);
    report("StockWarningQuery, short list",
           repeated(5, [&] { StockWarningQuery(conn).run(StockWarningQuery::List::Short); }), 300);
    report("StockWarningQuery, overstock list",
           repeated(5, [&] { StockWarningQuery(conn).run(StockWarningQuery::List::Overstock); }), 300);

    // The base is read after the queries and just before the window opens. With the peak reset
    // here, the value read further down covers the opening and both series of refreshes.
    const double desktop = residentMiB();
    resetPeak();
    auto* dynamic = BenchProgram::openFromDesktop<storagecountdynamic>(QStringLiteral("◇ 万能库存报表"),
                                                                       QStringLiteral("万能库存报表"));
    if (!dynamic) {
        std::fprintf(stderr, "the movement summary did not open\n");
        return 1;
    }
    // Sets the period once, outside the timed part, then times the refresh with its drawing. It
    // holds `dynamic` by reference and must not be called after the window is deleted.
    auto refresh = [&](const ReportPeriod::Range& period) {
        dynamic->Reportdate1->dtp1->setDate(period.first);
        dynamic->Reportdate1->dtp2->setDate(period.last);
        return repeated(5, [&] {
            dynamic->RefClick();
            dynamic->TotalGrid1->repaint();
        });
    };
    report("万能库存报表 刷新, one year, drawn", refresh(year), 500);
    report("万能库存报表 刷新, 显示所有, drawn", refresh(all), 500);
    // The highest point since the reset, less the desktop's own share: a peak of 330 over a
    // desktop of 250 counts as 80 and is within the limit.
    const double peak = peakMiB() - desktop;
    std::printf("%-52s %8.1f MB above the desktop (limit 100 MB) %s\n",
                "peak memory of the open movement summary", peak, peak <= 100 ? "ok" : "OVER");
    // The window is closed and its pending events are handled before the next measurements, so
    // that they do not fall into the openings timed below.
    delete dynamic;
    QApplication::processEvents();

    if (!BenchProgram::reportOpenings(
            [] {
                return BenchProgram::openFromDesktop<storagecount>(QStringLiteral("◇ 当前库存报表"),
                                                                   QStringLiteral("当前库存报表"));
            },
            "opening 当前库存报表 from the desktop, drawn", "the current stock did not open", 300))
        return 1;
    if (!BenchProgram::reportOpenings(
            [] {
                return BenchProgram::openFromDesktop<storagewarning>(QStringLiteral("◇ 超限预警库存报表"),
                                                                     QStringLiteral("超限预警库存报表"));
            },
            "opening 超限预警库存报表 from the desktop, drawn", "the limit warnings did not open", 300))
        return 1;

    auto* count = BenchProgram::openFromDesktop<storagecount>(QStringLiteral("◇ 当前库存报表"),
                                                              QStringLiteral("当前库存报表"));
    // The opening is left out of these figures: the window is already there when the first text is
    // set.
    typeKeystrokes(count->cFilter, count->TotalGrid2, "当前库存报表 quick filter, a keystroke, drawn");
    delete count;
    auto* warning = BenchProgram::openFromDesktop<storagewarning>(QStringLiteral("◇ 超限预警库存报表"),
                                                                  QStringLiteral("超限预警库存报表"));
    // The number of rows in the list, to read the keystroke times against.
    std::printf("%d goods in the short list\n", warning->rows()->rowCount());
    typeKeystrokes(warning->cFilter, warning->TotalGrid1,
                   "超限预警库存报表 quick filter, a keystroke, drawn");
    delete warning;
    // A limit that was missed shows only in the printed lines; the exit code is 1 only when
    // something could not be opened.
    return 0;
}
