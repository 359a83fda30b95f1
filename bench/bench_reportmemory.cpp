// The memory of the report windows on a large office's database (100,000 goods, 1,000,000 lines over two
// years), each over all dates: what the process holds before a window opens, once it is open and drawn, at
// the peak of its opening, after one more 刷新 and at that refresh's peak, and once it is closed again. A
// closed window gives its memory back (within 30 MB of where it started), and a refresh holds one result set,
// not two: its peak stays within what the open window holds plus what SQLite needed for the query.
//
//   bench_reportmemory [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchProgram.h"

#include "ui/classlib/reportdate.h"
#include "ui/classlib/xpgrid.h"
#include "ui/screens/inoutreport/inoutreport.h"
#include "ui/screens/storagecount/storagecount.h"
#include "ui/screens/storagecountdynamic/storagecountdynamic.h"
#include "ui/screens/storagewarning/storagewarning.h"
#include "ui/screens/translistreport/translistreport.h"

#include <QApplication>
#include <QComboBox>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace BenchTiming;

namespace {

// Every grid of the window drawn, as a user sees it after the wait.
void drawGrids(QWidget* w)
{
    for (xpgrid* grid : w->findChildren<xpgrid*>())
        grid->repaint();
}

void allDates(reportdate* selector)
{
    selector->Combo1->setCurrentIndex(ReportPeriod::All);
    emit selector->Combo1->activated(ReportPeriod::All);
}

struct Window
{
    const char* name;
    std::function<QWidget*()> open; // opened from the desktop, over all dates where it has a period
    std::function<void(QWidget*)> refresh;
};

template <class W> std::function<QWidget*()> fromDesktop(const QString& menuItem, const QString& caption)
{
    return [=]() -> QWidget* {
        W* w = BenchProgram::openFromDesktop<W>(menuItem, caption);
        if constexpr (requires { w->Reportdate1; })
            if (w)
                allDates(w->Reportdate1);
        return w;
    };
}

// The process's own memory (heap and other anonymous pages) and the pages of files it maps, such as the
// database, in MiB.
struct Resident
{
    double own = statusMiB("RssAnon:");
    double mapped = statusMiB("RssFile:");
    double all() const { return own + mapped; }
};

// One line of the table; false when the window did not open.
bool measure(const Window& window, bool& allOk)
{
    const Resident before;
    resetPeak();
    QWidget* w = window.open();
    if (!w) {
        std::fprintf(stderr, "%s did not open\n", window.name);
        return false;
    }
    drawGrids(w);
    const Resident open;
    const double openPeak = peakMiB();

    resetPeak();
    sqlite3_memory_highwater(1);
    const double sqliteBefore = double(sqlite3_memory_used()) / (1 << 20);
    window.refresh(w);
    drawGrids(w);
    const double query = double(sqlite3_memory_highwater(0)) / (1 << 20) - sqliteBefore;
    const double refreshPeak = peakMiB();

    delete w;
    QApplication::processEvents();
    const Resident closed;

    // What the open window holds of its own, its set of rows above all; a refresh that held the old set beside
    // the new one would rise above the open window by at least as much.
    const double held = open.own - before.own;
    const double refreshRise = refreshPeak - open.all();
    const bool oneSet = refreshRise < std::max(held, 5.0);
    const bool givenBack = closed.all() - before.all() <= 30;
    allOk = allOk && oneSet && givenBack;
    std::printf("%-18s %7.0f %7.0f %7.0f %7.0f %7.0f %7.0f %7.0f %7.0f %7.0f  %s %s\n", window.name, before.all(),
                held, open.mapped - before.mapped, openPeak - before.all(), refreshRise, query,
                closed.all() - before.all(), closed.own - before.own, closed.mapped - before.mapped,
                oneSet ? "one-set" : "TWO-SETS", givenBack ? "given-back" : "KEPT");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    BenchPresenter presenter;
    if (!program.open(presenter))
        return 1;

    const auto refreshPeriod = [](auto* w) { allDates(w->Reportdate1); };
    QList<Window> windows = {
        {"storagecount", fromDesktop<storagecount>(QStringLiteral("◇ 当前库存报表"), QStringLiteral("当前库存报表")),
         [](QWidget* w) { qobject_cast<storagecount*>(w)->RefClick(); }},
        {"storagecountdyn", fromDesktop<storagecountdynamic>(QStringLiteral("◇ 万能库存报表"), QStringLiteral("万能库存报表")),
         [=](QWidget* w) { refreshPeriod(qobject_cast<storagecountdynamic*>(w)); }},
        {"storagewarning",
         fromDesktop<storagewarning>(QStringLiteral("◇ 超限预警库存报表"), QStringLiteral("超限预警库存报表")),
         [](QWidget* w) { qobject_cast<storagewarning*>(w)->ExportTypeClick(); }},
    };
    for (const inoutreport::Member& m : inoutreport::members()) {
        windows.append({m.screen,
                        [&m] {
                            auto* w = qobject_cast<inoutreport*>(xpform::open<inoutreport>(m));
                            if (w) {
                                w->repaint();
                                allDates(w->Reportdate1);
                            }
                            return static_cast<QWidget*>(w);
                        },
                        [=](QWidget* w) { refreshPeriod(qobject_cast<inoutreport*>(w)); }});
    }
    windows.append({"translistreport",
                    fromDesktop<translistreport>(QStringLiteral("◎ 库存变动流水帐"), QStringLiteral("库存变动流水帐")),
                    [=](QWidget* w) { refreshPeriod(qobject_cast<translistreport*>(w)); }});

    std::printf("MiB resident: the process before the window opened; the window open and drawn, its own memory\n"
                "and the database pages mapped; the opening's peak above before; how far a 刷新's peak rose above\n"
                "the open window, and what SQLite asked for in it; after closing, above before, in all, own, mapped\n");
    std::printf("%-18s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n", "window", "before", "held", "mapped", "o-peak",
                "r-rise", "sqlite", "closed", "c-own", "c-map");
    const double start = residentMiB();
    bool allOk = true;
    for (const Window& w : windows)
        if (!measure(w, allOk))
            return 1;
    const double end = residentMiB();
    std::printf("the desktop held %.0f MB before the first window, %.0f MB after the last closed %s\n", start, end,
                allOk && end - start <= 30 ? "ok" : "OVER");
    return 0;
}
