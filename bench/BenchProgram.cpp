/*
 * Sets up the program for a benchmark and times window openings in it. The constructor settles the
 * platform before QApplication starts; open() then prepares the folder, opens the data and shows
 * the desktop, which has to happen before reportOpenings().
 */
#include "BenchProgram.h"

#include "ui/classlib/MainWindow.h"
#include "core/data/AppState.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace BenchTiming;

// Runs while the constructor's argument is evaluated, because QApplication reads the variable as
// it starts. It passes on the reference, since QApplication keeps using argc.
int& BenchProgram::offscreen(int& argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

BenchProgram::BenchProgram(int& argc, char** argv) : m_application(offscreen(argc), argv) {}

BenchProgram::~BenchProgram()
{
    // Both globals point to objects that may end with the benchmark, so they are cleared before
    // m_main is destroyed.
    Msg::setPresenter(nullptr);
    setMainWindow(nullptr);
}

bool BenchProgram::open(Msg::Presenter& presenter, const BenchDatabase::Size& size)
{
    const QStringList arguments = QApplication::arguments();
    const QString folder = BenchDatabase::folderFromArguments(arguments);
    QDir().mkpath(folder);
    for (const char* table : {"Model.txt", "ReportList.txt"}) {
        // QFile::copy does not overwrite, so an older table is removed first.
        QFile::remove(QDir(folder).filePath(QLatin1String(table)));
        QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/tables/") + QLatin1String(table),
                    QDir(folder).filePath(QLatin1String(table)));
    }
    QString error;
    if (!BenchDatabase::ensure(QDir(folder).filePath(QStringLiteral("Data.sdb")),
                               BenchDatabase::sizeFromArguments(arguments, size), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    if (!app().OpenData(folder)) {
        std::fprintf(stderr, "OpenData failed: %s\n", qPrintable(app().ODBCConn->lastError()));
        return false;
    }
    app().ScreenSettings();
    app().UserId = 0;
    Msg::setPresenter(&presenter);

    setMainWindow(&m_main);
    m_main.setCentralWidget(new Desktop(&m_main));
    m_main.resize(1280, 800);
    m_main.show();
    // Lets the first show and paint finish here, so that they do not count in the first timing.
    QApplication::processEvents();
    return true;
}

bool BenchProgram::reportOpenings(const std::function<QWidget*()>& open, const char* what,
                                  const char* failure, double limit)
{
    Figures opening, reread;
    for (int run = 0; run < 5; ++run) {
        QWidget* w = nullptr;
        opening.ms.append(timed([&] { w = open(); }));
        if (!w) {
            std::fprintf(stderr, "%s\n", failure);
            return false;
        }
        // A separate fill after the window is open, measured to show how much of an opening such a
        // re-read accounts for.
        reread.ms.append(timed([] { app().Goods->fill(); }));
        // Closing and its pending events stay outside both timings, and each run starts without
        // the previous window.
        delete w;
        QApplication::processEvents();
    }
    std::printf("openings:");
    for (double ms : opening.ms)
        std::printf(" %.0f", ms);
    std::printf(" ms\n");
    report(what, opening, limit);
    report("  of which re-reading the shared goods cursor", reread, limit);
    return true;
}
