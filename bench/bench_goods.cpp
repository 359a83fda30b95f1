// The waits of the goods list on a large office's database (100,000 goods in the shared cursor): opening the
// list from the desktop until it is shown, one quick-filter keystroke with the grid redrawn, and exporting
// all rows through the 导出 button.
//
//   bench_goods [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchProgram.h"

#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "core/datalib/QuickFilter.h"
#include "core/data/AppState.h"
#include "ui/screens/goods/goods.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchTiming;

namespace {

const QList<QuickFilter::Source> Fields = {QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"),
                                           QStringLiteral("GoodsKey"), QStringLiteral("GoodsMemo"),
                                           QStringLiteral("GoodsCode")};

goods* openList()
{
    return BenchProgram::openFromDesktop<goods>(QStringLiteral("· 货品资料"), QStringLiteral("货品资料"));
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    BenchPresenter presenter;
    if (!program.open(presenter))
        return 1;
    std::printf("%d goods in the shared cursor\n", app().Goods->count());
    const double atDesktop = residentMiB();
    // What the first window takes, before repeated openings leave the heap fragmented.
    if (goods* first = openList()) {
        first->show();
        QApplication::processEvents();
        std::printf("resident: %.1f MB at the desktop, %.1f MB with the goods list first open\n", atDesktop,
                    residentMiB());
        delete first;
        QApplication::processEvents();
    }
    if (!BenchProgram::reportOpenings([] { return openList(); }, "opening the list from the desktop, shown",
                                      "the goods list did not open", 500))
        return 1;

    goods* w = openList();
    w->show();
    QApplication::processEvents();
    std::printf("resident with the list open after the openings: %.1f MB\n", residentMiB());
    const QStringList typing = {"办", "办公", "A", "A0", "A01", "笔", "6", "69", "ZZZ", ""};
    for (const char* mode : {"模糊匹配", "精确匹配"}) {
        app().Exact = QString::fromUtf8(mode);
        Figures keystroke;
        for (int run = 0; run < 3; ++run)
            for (const QString& text : typing)
                keystroke.ms.append(timed([&] {
                    w->cFilter->setText(text);
                    w->Xpgrid1->repaint();
                }));
        report(app().exactMatch() ? "quick-filter keystroke, exact, redrawn"
                                  : "quick-filter keystroke, fuzzy, redrawn",
               keystroke, 20);
        // The matching alone, in a view of the list's rows that no grid follows.
        RowView list;
        list.setSource(w->Xpgrid1->RecordSource());
        Figures matching;
        for (int run = 0; run < 3; ++run)
            for (const QString& text : typing)
                matching.ms.append(timed(
                    [&] { list.setFilter(QuickFilter::build(list, text, Fields, app().exactMatch())); }));
        report("  of which the view's filtering", matching, 20);
    }

    QTemporaryDir out;
    presenter.filePath = out.filePath(QStringLiteral("货品资料.xls"));
    Figures exporting;
    for (int run = 0; run < 3; ++run)
        exporting.ms.append(timed([&] { w->Excel->click(); }));
    std::printf("exported %d rows, %.1f MB\n", w->Xpgrid1->view()->count(),
                double(QFile(presenter.filePath).size()) / (1024.0 * 1024.0));
    report("export of every goods through 导出", exporting, 3000);
    delete w;
    return 0;
}
