// The waits of the movement journal and the inbound/outbound reports on a large office's database (100,000
// goods, 1,000,000 lines over two years): 刷新 to drawn grids for one month, one year and all dates, the
// memory the journal of all dates holds, a quick-filter keystroke and a header sort over it, and deleting a
// document of 50 lines.
//
//   bench_journal [folder]     the folder holds the synthetic Data.sdb (built on the first run); the run
//                              deletes a document it posts itself, so give it a copy of its own
#include "BenchProgram.h"

#include "core/data/AppState.h"
#include "core/data/StockPosting.h"
#include "core/proc/Clock.h"
#include "core/datalib/ResultSet.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/inoutreport/inoutreport.h"
#include "ui/screens/translistreport/translistreport.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>

using namespace BenchTiming;

namespace {

void choose(reportdate* selector, ReportPeriod::Kind kind)
{
    selector->Combo1->setCurrentIndex(kind);
    emit selector->Combo1->activated(kind);
}

// The period chosen, 刷新 and both grids drawn, three times.
template <class Repaint> Figures refreshes(reportdate* selector, ReportPeriod::Kind kind, Repaint&& repaint)
{
    Figures f;
    for (int run = 0; run < 3; ++run)
        f.ms.append(timed([&] {
            choose(selector, kind);
            repaint();
        }));
    return f;
}

// A stock-in of 50 goods posted today, whose deletion is timed.
bool postFiftyLines()
{
    StockPosting::Document d;
    d.kind = AppState::_TransIn;
    d.number = QStringLiteral("RK-bench");
    d.partnerId = 2;
    d.date = Clock::today();
    for (int i = 0; i < 50; ++i)
        d.lines.append({1 + i * 1999, Currency::fromInt(3), Currency::fromInt(2), Currency::fromInt(6)});
    return StockPosting(app()).post(d) == StockPosting::Outcome::Saved;
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    BenchPresenter presenter;
    if (!program.open(presenter))
        return 1;

    for (const inoutreport::Member& m : inoutreport::members()) {
        auto* w = qobject_cast<inoutreport*>(xpform::open<inoutreport>(m));
        if (!w) {
            std::fprintf(stderr, "%s did not open\n", m.screen);
            return 1;
        }
        auto repaint = [w] {
            w->TotalGrid1->repaint();
            w->TotalGrid2->repaint();
        };
        const QByteArray month = QByteArray(m.screen) + ", last month, 刷新 to drawn grids";
        const QByteArray year = QByteArray(m.screen) + ", this year, 刷新 to drawn grids";
        report(month.constData(), refreshes(w->Reportdate1, ReportPeriod::LastMonth, repaint), 500);
        report(year.constData(), refreshes(w->Reportdate1, ReportPeriod::ThisYear, repaint), 500);
        std::printf("  %d summary rows, %d detail rows\n", w->summary()->rowCount(), w->detail()->rowCount());
        delete w;
    }

    const double before = residentMiB();
    auto* w = BenchProgram::openFromDesktop<translistreport>(QStringLiteral("◎ 库存变动流水帐"),
                                                             QStringLiteral("库存变动流水帐"));
    if (!w) {
        std::fprintf(stderr, "the journal did not open\n");
        return 1;
    }
    auto repaint = [w] { w->TotalGrid1->repaint(); };
    auto keystrokes = [&](const char* what, double limit) {
        Figures typing;
        QString typed;
        for (const char c : {'H', 'P', '1', '2', '3'}) {
            typed += QLatin1Char(c);
            typing.ms.append(timed([&] {
                w->cFilter->setText(typed);
                repaint();
            }));
        }
        report(what, typing, limit);
        std::printf("  %d rows pass \"%s\"\n", w->TotalGrid1->view()->count(), qPrintable(typed));
        w->cFilter->clear();
    };

    report("journal, last month, 刷新 to drawn grid", refreshes(w->Reportdate1, ReportPeriod::LastMonth, repaint),
           500);
    std::printf("  %d lines\n", w->journal()->rowCount());
    keystrokes("journal, last month, one quick-filter keystroke, redrawn", 30);

    report("journal, all dates, 刷新 to drawn grid", refreshes(w->Reportdate1, ReportPeriod::All, repaint), 3000);
    std::printf("  %d lines, resident memory %.0f MB (%.0f MB before the journal opened)\n",
                w->journal()->rowCount(), residentMiB(), before);
    keystrokes("journal, all dates, one quick-filter keystroke, redrawn", 300);
    Figures sorting;
    for (int run = 0; run < 3; ++run)
        sorting.ms.append(timed([&] {
            w->TotalGrid1->headerclick(3); // 品名规格, ascending, then descending, then natural
            repaint();
        }));
    report("journal, all dates, one header sort step, redrawn", sorting, 1000);

    if (!postFiftyLines()) {
        std::fprintf(stderr, "the 50-line document was not posted\n");
        return 1;
    }
    choose(w->Reportdate1, ReportPeriod::Today);
    w->TotalGrid1->setFocus();
    w->TotalGrid1->view()->setCurrent(0);
    Figures deleting;
    presenter.answer = Msg::Yes;
    deleting.ms.append(timed([&] {
        w->Delete1Click();
        repaint();
    }));
    presenter.answer = 0;
    report("deleting a 50-line document, journal and desktop following", deleting, 100);
    std::printf("  %d lines left today\n", w->journal()->rowCount());
    // The closed window's memory goes back to the system: within 30 MB of where it started.
    choose(w->Reportdate1, ReportPeriod::All);
    std::printf("  resident memory %.0f MB with the journal of all dates open again\n", residentMiB());
    w->close();
    delete w;
    QApplication::processEvents();
    const double closed = residentMiB();
    std::printf("resident memory after the journal closed: %.0f MB (%.0f MB before it opened) %s\n", closed, before,
                closed - before <= 30 ? "ok" : "OVER");
    return 0;
}
