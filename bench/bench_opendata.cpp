// Opening the program folder on a large office's database: OpenData with its nine fills, the memory
// the process holds afterwards, and a quick-filter pass over all goods.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "core/datalib/QuickFilter.h"
#include "core/datalib/RowView.h"
#include "core/data/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {

// Takes the vector by value, so the sorting leaves the caller's order alone. With an even count it
// returns the upper of the two middle values: for 20 runs the eleventh smallest, for 5 the third.
// The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = BenchDatabase::folderFromArguments(QCoreApplication::arguments());
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so a table left by an earlier run is removed first;
    // otherwise the old one would stay in use.
    for (const char* table : {"Model.txt", "ReportList.txt"}) {
        QFile::remove(QDir(folder).filePath(QLatin1String(table)));
        QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/tables/") + QLatin1String(table),
                    QDir(folder).filePath(QLatin1String(table)));
    }
    QString error;
    // The database is put in place before the clock starts, so building it on a first run does not
    // count as opening time.
    if (!BenchDatabase::ensure(QDir(folder).filePath(QStringLiteral("Data.sdb")),
                               BenchDatabase::sizeFromArguments(QCoreApplication::arguments()), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> opens;
    // The folder is opened five times with no close in between, so from the second pass on app()
    // already holds the data of the pass before. The worst figure is printed beside the median so
    // that one slow opening still shows.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        if (!app().OpenData(folder)) {
            std::fprintf(stderr, "OpenData failed: %s\n", qPrintable(app().ODBCConn->lastError()));
            return 1;
        }
        opens.push_back(t.nsecsElapsed() / 1e6);
    }
    app().ScreenSettings();
    std::printf("OpenData, nine fills (%d goods): median %.1f ms, worst %.1f ms\n", app().Goods->count(),
                median(opens), *std::max_element(opens.begin(), opens.end()));
    std::printf("resident after OpenData: %.1f MB\n", BenchTiming::residentMiB());

    const QList<QuickFilter::Source> fields = {QStringLiteral("GoodsName"), QStringLiteral("GoodsKey"), QStringLiteral("GoodsCode"),
                                QStringLiteral("GoodsPinYin"), QStringLiteral("GoodsUnits")};
    RowView goods;
    goods.setSource(app().Goods.get(), RowView::CurrentRow::Leaves);
    for (const char* typed : {"A", "笔", "ZZZ-none", "A0123"}) {
        std::vector<double> runs;
        int shown = 0;
        // Each text is filtered twenty times; building the filter, applying it and counting the
        // rows all fall within the measured time.
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            goods.setFilter(QuickFilter::build(goods, QString::fromUtf8(typed), fields, false));
            shown = goods.count();
            runs.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("quick filter \"%s\" over five fields: median %.2f ms (%d rows pass)\n", typed, median(runs), shown);
    }
    app().close();
    return 0;
}
