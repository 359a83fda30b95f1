// The waits of the goods list on a large office's database (100,000 goods in the shared cursor): opening the
// list from the desktop until it is shown, one quick-filter keystroke with the grid redrawn, and exporting
// all rows through the 导出 button.
//
//   bench_goods [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchDatabase.h"
#include "BenchTiming.h"

#include "class/classlib/MainWindow.h"
#include "class/classlib/screen.h"
#include "class/classlib/xpgrid.h"
#include "class/classlib/xptextbox.h"
#include "class/datalib/QuickFilter.h"
#include "core/proc/AppState.h"
#include "core/proc/MessageLayer.h"
#include "screens/goods/goods.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchTiming;

namespace {

// Shows nothing, answers the default button and saves the export where the benchmark says.
class BenchPresenter : public Msg::Presenter
{
public:
    QString exportPath;
    int message(const QString&, const QString&, Msg::Icon, int buttons, int defaultButton) override
    {
        return defaultButton ? defaultButton : (buttons & Msg::Ok ? Msg::Ok : Msg::Yes);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString file(const Msg::FileRequest&) override { return exportPath; }
    void showWait(const QString&) override {}
    void clearWait() override {}
};

const QList<QuickFilter::Source> Fields = {QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"),
                                           QStringLiteral("GoodsKey"), QStringLiteral("GoodsMemo"),
                                           QStringLiteral("GoodsCode")};

goods* openList()
{
    if (!::screen::dispatch(QStringLiteral("· 货品资料")))
        return nullptr;
    auto* w = qobject_cast<goods*>(xpform::openWindow(QStringLiteral("货品资料")));
    if (w)
        w->repaint(); // the first painting is part of the wait
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("vemora-bench"));
    QDir().mkpath(folder);
    for (const char* table : {"Model.txt", "ReportList.txt"}) {
        QFile::remove(QDir(folder).filePath(QLatin1String(table)));
        QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/tables/") + QLatin1String(table),
                    QDir(folder).filePath(QLatin1String(table)));
    }
    QString error;
    if (!BenchDatabase::ensure(QDir(folder).filePath(QStringLiteral("Data.sdb")), {}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!app().OpenData(folder)) {
        std::fprintf(stderr, "OpenData failed: %s\n", qPrintable(app().ODBCConn->lastError()));
        return 1;
    }
    app().ScreenSettings();
    app().UserId = 0;
    BenchPresenter presenter;
    Msg::setPresenter(&presenter);

    QMainWindow main;
    setMainWindow(&main);
    auto* desktop = new ::screen(&main);
    main.setCentralWidget(desktop);
    main.resize(1280, 800);
    main.show();
    QApplication::processEvents();
    std::printf("%d goods in the shared cursor\n", app().Goods->count());

    Figures opening, reread;
    for (int run = 0; run < 5; ++run) {
        goods* w = nullptr;
        opening.ms.append(timed([&] { w = openList(); }));
        if (!w) {
            std::fprintf(stderr, "the goods list did not open\n");
            return 1;
        }
        reread.ms.append(timed([] { app().Goods->fill(); }));
        delete w;
        QApplication::processEvents();
    }
    std::printf("openings:");
    for (double ms : opening.ms)
        std::printf(" %.0f", ms);
    std::printf(" ms\n");
    report("opening the list from the desktop, shown", opening, 500);
    report("  of which re-reading the shared goods cursor", reread, 500);

    goods* w = openList();
    w->show();
    QApplication::processEvents();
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
        // The matching alone, on the list's cursor with no view following it.
        MemoryCursor& list = *w->list();
        w->Xpgrid1->setRecordSource(nullptr);
        Figures matching;
        for (int run = 0; run < 3; ++run)
            for (const QString& text : typing)
                matching.ms.append(timed(
                    [&] { list.setFilter(QuickFilter::build(list, text, Fields, app().exactMatch())); }));
        list.clearFilter();
        w->Xpgrid1->setRecordSource(&list);
        report("  of which the cursor's filtering", matching, 20);
    }

    QTemporaryDir out;
    presenter.exportPath = out.filePath(QStringLiteral("货品资料.xls"));
    Figures exporting;
    for (int run = 0; run < 3; ++run)
        exporting.ms.append(timed([&] { w->Excel->click(); }));
    std::printf("exported %d rows, %.1f MB\n", w->list()->count(),
                double(QFile(presenter.exportPath).size()) / (1024.0 * 1024.0));
    report("export of every goods through 导出", exporting, 3000);
    delete w;
    Msg::setPresenter(nullptr);
    setMainWindow(nullptr);
    return 0;
}
