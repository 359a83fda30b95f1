// Times the import of goods from a spreadsheet into an empty Data.sdb: 100,000 rows read from an .xlsx file,
// checked, and imported in one transaction with a new category per 1,000 goods and an initial-stock document
// for every goods that has an opening quantity; then the same file again, updating every goods.
#include "core/data/AppState.h"
#include "core/data/SheetImport.h"
#include "core/proc/XlsxWorkbook.h"
#include "support/TestFolder.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

#include <cstdio>

namespace {

constexpr int Rows = 100000;
// The limit in milliseconds is applied to each step by itself and also to reading and importing
// together.
constexpr double ImportLimitMs = 10000;

// Writes the workbook that the timed steps read. Returns false when the file cannot be opened, in
// which case nothing is written, or when the writing fails.
bool writeWorkbook(const QString& path)
{
    // The headings and the values of addRow go together by position, so a new column needs its
    // place in both.
    XlsxWorkbook book({"品名规格", "单位", "编号", "条码", "货品类别", "参考入库价", "参考出库价", "库存上限",
                       "库存下限", "初始库存", "备注"});
    const QStringList units{"个", "支", "盒", "包", "本"};
    const QStringList words{"办公", "用品", "打印", "复印", "纸张", "文件", "夹子", "签字", "笔芯", "墨盒"};
    // Row 1234 becomes the name "纸张复印1234", unit "本", key "K001234", code "6900000001234",
    // category "类别1", prices 75.25 and 90.3, opening stock 2 and memo "第34批". The row number at
    // the end keeps the names unique. Every fourth row has an opening stock of 0, which leaves
    // 75,000 with a quantity, and every third has no memo.
    for (int i = 0; i < Rows; ++i)
        book.addRow({words[i % 10] + words[(i / 10) % 10] + QString::number(i), units[i % 5],
                     QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')),
                     QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')),
                     QStringLiteral("类别%1").arg(i / 1000), double(i % 311) * 0.25, double(i % 311) * 0.3,
                     500.0, 5.0, double(i % 4), i % 3 ? QStringLiteral("第%1批").arg(i % 40) : QString()});
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && book.write(&file);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TestFolder folder;
    if (!folder.open()) {
        std::fprintf(stderr, "no database\n");
        return 1;
    }
    const QString path = folder.file(QStringLiteral("goods.xlsx"));
    if (!writeWorkbook(path)) {
        std::fprintf(stderr, "workbook not written\n");
        return 1;
    }

    // The memory of each step, from the program's own before anything is read.
    QStringList memory;
    // Gathers the lines and leaves the printing to the end. The peak does not fall between steps,
    // so a short rise within a step still shows in the line noted after it.
    auto noteMemory = [&](const char* step) {
        memory << QStringLiteral("%1: now %2 MiB, peak %3 MiB")
                      .arg(QLatin1String(step))
                      .arg(BenchTiming::statusMiB("VmRSS:"), 0, 'f', 0)
                      .arg(BenchTiming::statusMiB("VmHWM:"), 0, 'f', 0);
    };
    // The workbook has already been written by this process, so this first peak includes the
    // memory that took.
    noteMemory("before reading");
    SheetTable sheet;
    QString error;
    BenchTiming::Figures read, check, added, updated;
    read.ms << BenchTiming::timed([&] { sheet.read(path, &error); });
    noteMemory("read");
    SheetImport import(SheetImport::Target::Goods, sheet, app());
    SheetImport::Check checked;
    // Timed by itself; its result serves the closing line of counts and is not handed to write().
    check.ms << BenchTiming::timed([&] { checked = import.check(); });
    noteMemory("checked");
    SheetImport::Summary s;
    // No goods exist yet, so Skip has nothing to skip and every row must count as added.
    added.ms << BenchTiming::timed([&] { s = import.write(SheetImport::Existing::Skip, false); });
    noteMemory("imported");
    // A time for fewer rows than Rows would not compare with other runs, so anything short of a
    // full import ends the program.
    if (s.outcome != SheetImport::Summary::Outcome::Imported || s.added != Rows) {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    // Kept now because the second write replaces the summary.
    const int documents = s.documents;
    // The same rows now meet the goods just added, so all of them have to come out as updated.
    updated.ms << BenchTiming::timed([&] { s = import.write(SheetImport::Existing::Update, false); });
    if (s.updated != Rows) {
        std::fprintf(stderr, "update failed\n");
        return 1;
    }
    noteMemory("updated");
    for (const QString& line : memory)
        std::printf("%s\n", qPrintable(line));
    std::printf("%d rows, %d faults, %d new categories, %d initial-stock documents\n", checked.rows,
                int(checked.problems.size()), int(checked.newCategories.size()), documents);
    BenchTiming::report("read the .xlsx file", read, ImportLimitMs);
    BenchTiming::report("check every row", check, ImportLimitMs);
    BenchTiming::report("check and import (new goods)", added, ImportLimitMs);
    BenchTiming::report("check and import (updating every goods)", updated, ImportLimitMs);
    // The separate check is left out of the sum, because the import figure already includes
    // checking.
    BenchTiming::report("read, check and import", BenchTiming::Figures{{read.max() + added.max()}},
                        ImportLimitMs);
    return 0;
}
