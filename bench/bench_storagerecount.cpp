// The waits of stock-taking on a large office's database (100,000 goods): opening the screen from the
// desktop until it is shown, 计算差额 over every goods, and one typed count with the totals row following it.
//
//   bench_storagerecount [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchDatabase.h"

#include "class/classlib/MainWindow.h"
#include "class/classlib/over.h"
#include "class/classlib/screen.h"
#include "class/classlib/xpgrid.h"
#include "core/proc/AppState.h"
#include "core/proc/MessageLayer.h"
#include "screens/storagerecount/storagerecount.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>

#include <algorithm>
#include <cstdio>

namespace {

// Shows nothing and answers the default button.
class BenchPresenter : public Msg::Presenter
{
public:
    int message(const QString&, const QString&, Msg::Icon, int buttons, int defaultButton) override
    {
        return defaultButton ? defaultButton : (buttons & Msg::Ok ? Msg::Ok : Msg::Yes);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString file(const Msg::FileRequest&) override { return {}; }
    void showWait(const QString&) override {}
    void clearWait() override {}
};

struct Figures
{
    QList<double> ms;
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(s.size() / 2);
    }
    double max() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

void report(const char* what, const Figures& f, double limit)
{
    std::printf("%-50s median %8.1f ms  max %8.1f ms  (limit %.0f ms) %s\n", what, f.median(), f.max(), limit,
                f.max() <= limit ? "ok" : "OVER");
}

template <typename F> double timed(F&& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

storagerecount* openScreen()
{
    if (!::screen::dispatch(QStringLiteral("· 库存盘点")))
        return nullptr;
    auto* w = qobject_cast<storagerecount*>(xpform::openWindow(QStringLiteral("库存盘点")));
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
        storagerecount* w = nullptr;
        opening.ms.append(timed([&] { w = openScreen(); }));
        if (!w) {
            std::fprintf(stderr, "the stock-taking screen did not open\n");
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
    report("opening stock-taking from the desktop, shown", opening, 1000);
    report("  of which re-reading the shared goods cursor", reread, 1000);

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
    Msg::setPresenter(nullptr);
    setMainWindow(nullptr);
    return 0;
}
