// From the program's start to the desktop painted, on a large office's database: the start-up steps one by
// one and in all, leaving out the splash's fixed 500 ms wait. The first run is the one an operator meets (a
// fresh process); the later runs in the same process show the cost without the first-time loading.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "ui/classlib/Application.h"
#include "ui/screens/desktop/Desktop.h"
#include "core/data/SilentPresenter.h"
#include "core/data/AppState.h"
#include "core/data/SysErr.h"
#include "app/startup/Startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QElapsedTimer sinceStart;

// Quits `loop` at the desktop's first paint.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QEventLoop& loop) : m_loop(loop) {}
    qint64 at = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && at < 0) {
            at = sinceStart.nsecsElapsed();
            m_loop.quit();
        }
        return false;
    }

private:
    QEventLoop& m_loop;
};

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::remove(QDir(to).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

struct Run
{
    double total = 0;   // ms from the start to the desktop's first paint, without the splash's wait
    double splash = 0;  // ms of the splash step: showing it and its wait
    double recount = 0; // ms of recomputing the daily figures once the desktop is up (median of five)
    double resident = 0; // MB the process holds at the first paint
    std::vector<std::pair<QString, double>> steps;
};

Run runOnce(const QString& folder, qint64 startedAt)
{
    Run run;
    Startup startup(folder);
    QString current;
    qint64 stepStart = startedAt;
    const auto close = [&](qint64 now) {
        if (!current.isEmpty())
            run.steps.emplace_back(current, (now - stepStart) / 1e6);
        stepStart = now;
    };
    QObject::connect(&startup, &Startup::stepStarted, [&](const QString& step) {
        close(sinceStart.nsecsElapsed());
        current = step;
    });
    if (startup.run() != Startup::Outcome::Running) {
        std::fprintf(stderr, "the start-up did not reach the desktop\n");
        std::exit(1);
    }
    close(sinceStart.nsecsElapsed());
    current = QStringLiteral("first paint");
    QEventLoop loop;
    FirstPaint paint(loop);
    startup.desktop()->installEventFilter(&paint);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    close(paint.at);
    run.resident = BenchTiming::residentMiB();
    for (const auto& [name, ms] : run.steps)
        if (name == QLatin1String("splash"))
            run.splash = ms;
    run.total = (paint.at - startedAt) / 1e6 - 500;
    std::vector<double> recounts;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        startup.desktop()->recount();
        recounts.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(recounts.begin(), recounts.end());
    run.recount = recounts[2];
    SetSysErrWindow({});
    app().close();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    SilentPresenter presenter;
    Msg::setPresenter(&presenter);

    const QString folder = BenchDatabase::folderFromArguments(QCoreApplication::arguments());
    const BenchDatabase::Size size = BenchDatabase::sizeFromArguments(QCoreApplication::arguments());
    QDir().mkpath(folder);
    for (const char* table : {"Model.txt", "ReportList.txt"}) {
        QFile::remove(QDir(folder).filePath(QLatin1String(table)));
        QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/tables/") + QLatin1String(table),
                    QDir(folder).filePath(QLatin1String(table)));
    }
    if (!copyTree(QStringLiteral(VEMORA_SOURCE_DIR "/images"),
                  QDir(folder).filePath(QStringLiteral("images"))) ||
        !copyTree(QStringLiteral(VEMORA_SOURCE_DIR "/help"), folder)) {
        std::fprintf(stderr, "cannot lay out the program folder %s\n", qPrintable(folder));
        return 1;
    }
    QString error;
    QElapsedTimer building;
    building.start();
    if (!BenchDatabase::ensure(QDir(folder).filePath(QStringLiteral("Data.sdb")), size, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Building the database is not part of the start-up: the first run starts its clock after it.
    const qint64 buildTime = building.nsecsElapsed();
    const qint64 applicationReady = sinceStart.nsecsElapsed() - buildTime;

    const Run first = runOnce(folder, sinceStart.nsecsElapsed() - applicationReady);
    std::printf("start-up to the desktop painted, first run: %.0f ms (without the splash's 500 ms wait)\n",
                first.total);
    for (const auto& [name, ms] : first.steps)
        std::printf("  %-15s %8.1f ms%s\n", qPrintable(name), ms,
                    name == QLatin1String("splash") ? "  (with the 500 ms wait)" : "");

    std::printf("resident at the desktop: %.1f MB\n", first.resident);
    std::printf("daily figures recomputed (recount, %d goods): median %.1f ms\n", size.goods, first.recount);

    std::vector<double> later;
    for (int i = 0; i < 4; ++i)
        later.push_back(runOnce(folder, sinceStart.nsecsElapsed()).total);
    std::sort(later.begin(), later.end());
    std::printf("later runs in the same process: median %.0f ms, worst %.0f ms\n", later[later.size() / 2],
                later.back());
    Msg::setPresenter(nullptr);
    return 0;
}
