// Times the export of a list screen's grid: 100,000 goods in a real xpgrid written to an .xls file by
// toExcel, in the natural order, sorted by a header, with the header's order dropped from the cursor (the
// rows are then sorted again for the file), and under a quick filter; then the same rows as .xlsx and .csv.
#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/toExcel.h"
#include "ui/classlib/xpgrid.h"
#include "core/data/AppState.h"
#include "core/proc/MessageLayer.h"

#include "BenchGoodsRows.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 5;
// Held against the slowest run, not the median.
constexpr double LimitMs = 3000;

// Answers every save dialog with one path and keeps the messages quiet.
class Answering : public Msg::Presenter
{
public:
    explicit Answering(QString path) : m_path(std::move(path)) {}
    void setPath(QString path) { m_path = std::move(path); }
    int message(const QString&, const QString&, Msg::Icon, int, int defaultButton) override
    {
        // Hands back the caller's default button unchanged, so no export waits for an operator.
        return defaultButton;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString file(const Msg::FileRequest&) override { return m_path; }
    void showWait(const QString&) override {}
    void clearWait() override {}

private:
    QString m_path;
};

// Takes the list by value because it sorts it. The list must not be empty: with five runs, index 5
// / 2 = 2 is the median and the last entry the maximum.
void report(const char* what, QList<double> ms, int rows)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-48s %6d rows  median %7.1f ms  max %7.1f ms  (limit %.0f ms) %s\n", what, rows,
                ms.at(ms.size() / 2), ms.last(), LimitMs, ms.last() <= LimitMs ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is constructed, which picks the platform plugin; a
    // value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    // No database is opened here; app() only gets a temporary folder and the two decimal settings.
    app().folder = folder.path();
    app().AmountDec = 2;
    app().PriceDec = 2;
    const QString path = folder.filePath(QStringLiteral("货品资料.xls"));
    Answering answers(path);
    Msg::setPresenter(&answers);

    // Declared before the window, so it is destroyed after the grid that reads from it through a
    // plain pointer.
    std::unique_ptr<MemoryCursor> cursor = benchGoodsRows(Rows);
    QWidget window;
    window.setObjectName(QStringLiteral("goods"));
    window.resize(1000, 600);
    auto* box = new QLineEdit(&window);
    auto* grid = new xpgrid(&window);
    grid->setObjectName(QStringLiteral("Xpgrid1"));
    grid->setautosavesetting(false);
    grid->setGeometry(0, 30, 1000, 570);
    grid->addColumn(QStringLiteral("编号"), QStringLiteral("Goods.GoodsKey"), 80);
    grid->addColumn(QStringLiteral("品名规格"), QStringLiteral("Goods.GoodsName"), 200);
    grid->addColumn(QStringLiteral("单位"), QStringLiteral("Goods.GoodsUnits"), 50);
    grid->addColumn(QStringLiteral("库存量"), QStringLiteral("Goods.GoodsStorage"), 80, QStringLiteral("T"),
                    QStringLiteral("amount"));
    grid->addColumn(QStringLiteral("成本价"), QStringLiteral("Goods.GoodsCost"), 80, {},
                    QStringLiteral("price"));
    grid->addColumn(QStringLiteral("参考入库价"), QStringLiteral("Goods.GoodsInPrice"), 80, {},
                    QStringLiteral("price"));
    grid->addColumn(QStringLiteral("日期"), QStringLiteral("Goods.TransDate"), 80);
    grid->addColumn(QStringLiteral("序号"), QStringLiteral("Goods.GoodsId"), 50);
    grid->addColumn(QStringLiteral("备注"), QStringLiteral("Goods.GoodsMemo"), 200);
    grid->setautototal(true);
    grid->setRecordSource(cursor.get());
    grid->Init();
    new QuickFilterBox(box, grid, {"GoodsName", "GoodsMemo"});
    window.show();
    // Lets the window's first show and layout events run now, so they do not fall into the first
    // timing.
    QApplication::processEvents();

    auto run = [&](const char* what) {
        QList<double> ms;
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer t;
            t.start();
            // Only a true result counts: both an empty optional and false end the benchmark with
            // code 1.
            if (toExcel(grid, QStringLiteral("货品资料")) != std::optional<bool>(true)) {
                std::fprintf(stderr, "export failed: %s\n", what);
                std::exit(1);
            }
            // Nanoseconds to milliseconds: 2,500,000,000 ns become 2500 ms, which is within the
            // limit.
            ms.append(double(t.nsecsElapsed()) / 1e6);
        }
        // The count comes from the grid's view, so under the quick filter the line shows the
        // filtered rows, not all 100,000.
        report(what, ms, grid->view()->count());
    };

    run("natural order");
    // Columns count from 0, so 1 is 品名规格, the second one added.
    grid->headerclick(1);
    run("sorted by 品名规格 (the grid's view)");
    // Drops the sort first, so that the filter is measured without it.
    grid->clearSort();
    box->setText(QStringLiteral("办公"));
    run("quick filter 办公");
    // All runs so far wrote to the same path, so this is the size of the filtered export.
    std::printf("file of the last export: %.1f MB\n", double(QFileInfo(path).size()) / (1024.0 * 1024.0));
    // Removes the filter, so the other two formats are measured on the full list again.
    box->clear();
    for (const char* suffix : {"xlsx", "csv"}) {
        const QString other = folder.filePath(QStringLiteral("货品资料.") + QLatin1String(suffix));
        // The export call stays the same for each format; only the suffix of the path handed back
        // by the presenter changes.
        answers.setPath(other);
        run(suffix);
        std::printf("file: %.1f MB\n", double(QFileInfo(other).size()) / (1024.0 * 1024.0));
    }
    // Unregistered while answers still exists, so no pointer to a destroyed local stays behind.
    Msg::setPresenter(nullptr);
    return 0;
}
