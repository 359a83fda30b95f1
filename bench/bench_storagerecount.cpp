// The waits of stock-taking on a large office's database (100,000 goods): opening the screen from the
// desktop until it is shown, 计算差额 over every goods, and one typed count with the totals row following it.
//
//   bench_storagerecount [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchProgram.h"

#include "ui/classlib/over.h"
#include "ui/classlib/xpgrid.h"
#include "core/data/AppState.h"
#include "ui/screens/storagerecount/storagerecount.h"

#include <QApplication>

#include <cstdio>

using namespace BenchTiming;

namespace {

storagerecount* openScreen()
{
    return BenchProgram::openFromDesktop<storagerecount>(QStringLiteral("· 库存盘点"),
                                                         QStringLiteral("库存盘点"));
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    BenchPresenter presenter;
    if (!program.open(presenter))
        return 1;
    std::printf("%d goods in the shared cursor\n", app().Goods->count());
    if (!BenchProgram::reportOpenings([] { return openScreen(); },
                                      "opening stock-taking from the desktop, shown",
                                      "the stock-taking screen did not open", 1000))
        return 1;

    storagerecount* w = openScreen();
    w->Edit1Click();
    QApplication::processEvents();
    Figures differences, typing;
    for (int run = 0; run < 3; ++run) {
        differences.ms.append(timed([&] {
            w->Over1->click();
            w->TotalGrid1->repaint();
        }));
        typing.ms.append(timed([&] {
            QAbstractItemModel* model = w->TotalGrid1->model();
            model->setData(model->index(run, 4), QString::number(run + 7));
            w->TotalGrid1->repaint();
        }));
    }
    report("计算差额 over every goods, redrawn", differences, 1000);
    report("one typed count, totals row recomputed, redrawn", typing, 100);
    delete w;
    return 0;
}
