/*
 * Fills a cursor with rows computed from the row index alone, so the same count gives the same
 * rows on each run. The caller owns the cursor, which is empty for a count of 0.
 */
#include "BenchGoodsRows.h"

#include <QDate>
#include <QStringList>

std::unique_ptr<MemoryCursor> benchGoodsRows(int count)
{
    auto cursor = std::make_unique<MemoryCursor>(FieldList{{"GoodsKey", FieldType::Text, 20},
                                                           {"GoodsName", FieldType::Text, 50},
                                                           {"GoodsUnits", FieldType::Text, 20},
                                                           {"GoodsStorage", FieldType::Currency, 0},
                                                           {"GoodsCost", FieldType::Currency, 0},
                                                           {"GoodsInPrice", FieldType::Currency, 0},
                                                           {"GoodsAmount", FieldType::Currency, 0},
                                                           {"TransDate", FieldType::Date, 0},
                                                           {"GoodsId", FieldType::Integer, 0},
                                                           {"GoodsMemo", FieldType::Text, 250}});
    const QStringList units{"个", "支", "盒", "包", "本"};
    const QStringList words{"办公", "用品", "打印", "复印", "纸张", "文件", "夹子", "签字", "笔芯", "墨盒"};
    QVector<MemoryCursor::Values> rows;
    rows.reserve(count);
    // Values follow the order of the field list. Row 123 has key A000123, name 复印打印123, unit 包,
    // stock 123 * 10000 + 2500 = 1232500 and no memo, as 123 divides by 3. The differing moduli
    // keep the columns from repeating in step. GoodsAmount is ten times GoodsInPrice and does not
    // follow from the stock.
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')),
                     words[i % 10] + words[(i / 10) % 10] + QString::number(i % 997), units[i % 5],
                     qint64(i % 500) * 10000 + 2500, qint64(i % 977) * 137 + 1, qint64(i % 311) * 2500,
                     qint64(i % 311) * 25000, QDate(2024, 1, 1).addDays(i % 730), i,
                     i % 3 == 0 ? QString() : QStringLiteral("第%1批入库").arg(i % 40)});
    cursor->load(std::move(rows));
    return cursor;
}
