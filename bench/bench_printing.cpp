// Times grid printing on a real xpgrid of goods: from 打印's preview to the first page on the screen for
// 10,000 rows, the whole report of 10,000 rows into a PDF file, and 100,000 rows into a PDF file with the
// most memory the process held while doing it.
#include "core/data/AppState.h"
#include "core/datalib/MemoryCursor.h"
#include "ui/classlib/xpgrid.h"
#include "ui/report/GridInfo.h"
#include "ui/report/GridReport.h"
#include "ui/report/GridReportData.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"
#include "ui/report/ReportPreview.h"

#include "BenchGoodsRows.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Holds the goods rows, a window and the grid that shows them. Members are destroyed in reverse
// order, so the window takes its child grid down before the rows it reads are freed; declaring the
// rows after the window would turn that round.
struct Grid
{
    std::unique_ptr<MemoryCursor> rows;
    QWidget window;
    xpgrid* grid;

    explicit Grid(int count) : rows(benchGoodsRows(count)), grid(new xpgrid(&window))
    {
        grid->setautosavesetting(false);
        grid->setautototal(true);
        grid->addColumn(QStringLiteral("编号"), QStringLiteral("Goods.GoodsKey"), 70);
        grid->addColumn(QStringLiteral("品名规格"), QStringLiteral("Goods.GoodsName"), 150);
        grid->addColumn(QStringLiteral("单位"), QStringLiteral("Goods.GoodsUnits"), 40);
        grid->addColumn(QStringLiteral("库存量"), QStringLiteral("Goods.GoodsStorage"), 80, QStringLiteral("T"),
                        QStringLiteral("amount"));
        grid->addColumn(QStringLiteral("成本价"), QStringLiteral("Goods.GoodsCost"), 80, {}, QStringLiteral("price"));
        grid->addColumn(QStringLiteral("库存金额"), QStringLiteral("Goods.GoodsAmount"), 90, QStringLiteral("T"),
                        QStringLiteral("price"));
        grid->addColumn(QStringLiteral("备注"), QStringLiteral("Goods.GoodsMemo"), 120);
        // The grid gets a plain pointer while this struct keeps the ownership, so the rows must
        // not be replaced while the grid is in use.
        grid->setRecordSource(rows.get());
        grid->Init();
    }
};

GridReport::Options options()
{
    GridReport::Options o;
    o.title = QStringLiteral("当前库存报表");
    o.printSum = true;
    return o;
}

// 210 by 297 mm in ten-thousandths of an inch: 210 / 25.4 = 8.2677 and 297 / 25.4 = 11.6929.
const QSize A4(82677, 116929);

// What 预览 does before the window shows: snapshot, columns, definition, layout; then the first page painted.
double firstPreviewPage(xpgrid* grid)
{
    return BenchTiming::timed([grid] {
        GridSnapshot snapshot = grid->snapshot();
        // The columns are read before the next line moves the snapshot into the data; swapped,
        // they would be built from a moved-from snapshot.
        const GridInfo columns(snapshot);
        GridReportData data(std::move(snapshot), columns);
        const report::ReportLayout layout(GridReport::definition(columns, options(), A4), data, A4);
        ReportPreview preview(layout);
        // show() leaves the painting to the event loop, which does not run here, so grab() has to
        // render the window inside the timed call.
        preview.show();
        preview.grab(); // paints the visible page
    });
}

double wholePdf(xpgrid* grid, const QString& path, int* pages)
{
    // Each run starts from a new snapshot, so the figure covers collecting the rows and laying
    // them out as well as writing the file.
    return BenchTiming::timed([grid, &path, pages] {
        GridSnapshot snapshot = grid->snapshot();
        const GridInfo columns(snapshot);
        GridReportData data(std::move(snapshot), columns);
        const report::ReportLayout layout(GridReport::definition(columns, options(), A4), data, A4);
        *pages = layout.pageCount();
        report::ReportPainter(layout).writePdf(path);
    });
}

double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files in /proc report a size of zero, so the text is read in one go. "VmHWM:  204800 kB"
    // loses its key and unit and becomes 204800 / 1024 = 200 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    app().folder = dir.path();
    app().AmountDec = 2;
    app().PriceDec = 2;

    {
        // The block destroys this grid before the baseline for the large one is measured.
        Grid grid(10000);
        BenchTiming::Figures first;
        for (int run = 0; run < 5; ++run)
            first.ms << firstPreviewPage(grid.grid);
        BenchTiming::report("10,000 rows: first preview page shown", first, 500);
        BenchTiming::Figures pdf;
        int pages = 0;
        for (int run = 0; run < 3; ++run)
            pdf.ms << wholePdf(grid.grid, dir.filePath(QStringLiteral("10k.pdf")), &pages);
        BenchTiming::report("10,000 rows: whole PDF", pdf, 5000);
        std::printf("  %d pages, %.1f MiB file\n", pages, QFile(dir.filePath(QStringLiteral("10k.pdf"))).size() / 1048576.0);
    }

    const double before = BenchTiming::residentMiB();
    // Declared after the application and so destroyed before it, as Qt requires of widgets.
    Grid grid(100000);
    const double loaded = BenchTiming::residentMiB();
    int pages = 0;
    const double ms = wholePdf(grid.grid, dir.filePath(QStringLiteral("100k.pdf")), &pages);
    const double peak = peakMiB();
    std::printf("100,000 rows: whole PDF %.0f ms, %d pages, %.1f MiB file\n", ms, pages,
                QFile(dir.filePath(QStringLiteral("100k.pdf"))).size() / 1048576.0);
    std::printf("  resident %.0f MiB before the grid, %.0f MiB with it, peak %.0f MiB (limit 200 MiB) %s\n", before,
                loaded, peak, peak <= 200 ? "ok" : "OVER");
    return 0;
}
