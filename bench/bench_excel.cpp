// Times the spreadsheet export of a large table: 100,000 rows of ten mixed columns written to a file.
#include "core/proc/Currency.h"
#include "core/proc/ExcelWorkbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Rows = 100000;
    constexpr int Runs = 3;
    const QStringList header{"编号", "名称", "规格", "单位", "数量", "单价", "金额", "日期", "序号", "备注"};
    const QStringList units{"个", "支", "盒", "包", "本"};
    // The rows use offsets of 0 to 729 days, so the dates run from 2024-01-01 to 2025-12-30 and
    // then start over.
    const QDate firstDay(2024, 1, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.xls");
    std::printf("%d rows x %d columns (text, numbers, currency, dates), %d runs\n", Rows, int(header.size()),
                Runs);
    for (int run = 1; run <= Runs; ++run) {
        // The clock starts before the workbook is made, so the total covers building the rows as
        // well as writing them.
        QElapsedTimer timer;
        timer.start();
        ExcelWorkbook book(header, "库存");
        book.reserve(Rows);
        for (int i = 0; i < Rows; ++i) {
            // The added 2500 and 1 keep count and price above zero: row 0 has 2500 ticks and 1
            // tick, row 3 has 32500 and 412.
            const Currency count = Currency::fromTicks(int64_t(i % 500) * 10000 + 2500);
            const Currency price = Currency::fromTicks(int64_t(i % 977) * 137 + 1);
            // The values follow the order of the header. Row 7 becomes 0000007, 办公用品7号, A4 77克, 盒,
            // its amounts, 2024-01-08, 7 and 第7批入库; every third row, from row 0 on, has an empty
            // memo.
            book.addRow({QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')),
                         QStringLiteral("办公用品%1号").arg(i), QStringLiteral("A4 %1克").arg(70 + i % 10),
                         units[i % units.size()], QVariant::fromValue(count), QVariant::fromValue(price),
                         QVariant::fromValue(count * price), firstDay.addDays(i % 730), i,
                         i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("第%1批入库").arg(i % 40))});
        }
        const qint64 filled = timer.elapsed();
        QFile file(path);
        // WriteOnly empties an existing file, so each run replaces the one before.
        if (!file.open(QIODevice::WriteOnly) || !book.write(&file)) {
            std::fprintf(stderr, "writing %s failed\n", qPrintable(path));
            return 1;
        }
        // Closing flushes what is still buffered, so it comes before the second reading of the
        // clock.
        file.close();
        const qint64 total = timer.elapsed();
        std::printf("run %d: rows built %lld ms, written %lld ms, whole export %lld ms; %d sheets, %.1f MB\n",
                    run, static_cast<long long>(filled), static_cast<long long>(total - filled),
                    static_cast<long long>(total), book.sheetCount(),
                    double(file.size()) / (1024.0 * 1024.0));
    }
    return 0;
}
