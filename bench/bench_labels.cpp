// Times shelf labels for 10,000 goods through the delivered label template (3 × 8 on A4, an EAN-13 symbol on
// each): from 预览 to the first sheet on the screen, and every sheet into a PDF file.
#include "core/data/AppState.h"
#include "core/datalib/MemoryCursor.h"
#include "ui/report/LabelData.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"
#include "ui/report/ReportPreview.h"
#include "ui/report/TemplateFile.h"
#include "ui/report/TemplatePrint.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Goods with codes as they come on the goods: 13 digits with their check digit.
std::unique_ptr<MemoryCursor> goodsWithCodes(int count)
{
    auto cursor = std::make_unique<MemoryCursor>(FieldList{{"GoodsName", FieldType::Text, 50},
                                                           {"GoodsKey", FieldType::Text, 20},
                                                           {"GoodsUnits", FieldType::Text, 16},
                                                           {"GoodsCode", FieldType::Text, 15}});
    const QStringList units{"个", "支", "盒", "包", "本"};
    QVector<MemoryCursor::Values> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Twelve digits: a fixed start of six and the row number padded to six. A count above
        // 1,000,000 would make the number longer and the code no longer 13 digits.
        QString code = QStringLiteral("690123%1").arg(i, 6, 10, QLatin1Char('0'));
        int sum = 0;
        // The digits weigh 1 and 3 in turn from the left. For row 0, 690123000000 gives 6 + 27 + 0
        // + 3 + 2 + 9 = 47, so the check digit is 10 - 7 = 3.
        for (int d = 0; d < 12; ++d)
            sum += (code.at(d).unicode() - '0') * (d % 2 ? 3 : 1);
        // The outer remainder turns 10 into 0 when the sum is a multiple of ten; without it the
        // character after '9' would be appended.
        code += QChar(u'0' + (10 - sum % 10) % 10);
        rows.append({QStringLiteral("办公用品%1 规格%2").arg(i).arg(i % 97), QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')),
                     units[i % 5], code});
    }
    cursor->load(std::move(rows));
    return cursor;
}

// Collects the row ids in the cursor's order, the form in which the label data takes its choice of
// goods.
QVector<int> everyRow(const MemoryCursor& goods)
{
    QVector<int> ids;
    for (int row = 0; row < goods.count(); ++row)
        ids << goods.rowIdAt(row);
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    app().folder = dir.path();
    QString error;
    const auto label = report::TemplateFile::read(QStringLiteral(VEMORA_SOURCE_DIR "/report/Label.txt"), &error);
    if (!label) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    // The template is read and prepared once, outside the timing, as are the goods and their ids;
    // the figures cover only what follows from them.
    const report::ReportDefinition definition = report::TemplatePrint::prepared(*label);
    const auto goods = goodsWithCodes(10000);
    const QVector<int> ids = everyRow(*goods);

    BenchTiming::Figures first;
    // Each run builds the data, the layout and the preview anew. They are declared in the order
    // they depend on one another, so the preview goes first and the label data last.
    for (int run = 0; run < 5; ++run)
        first.ms << BenchTiming::timed([&] {
            const report::LabelData labels(*goods, ids, 1);
            const report::ReportLayout layout(definition, labels);
            ReportPreview preview(layout);
            preview.show();
            preview.grab(); // paints the visible sheet
        });
    BenchTiming::report("10,000 labels: first preview sheet shown", first, 500);

    BenchTiming::Figures pdf;
    // Set within the timed code and read after the loop, so the count printed is that of the last
    // run.
    int pages = 0;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    // Every run writes to the same path, so the size printed at the end is that of one file. At 3
    // × 8 to a sheet, 10,000 labels fill 416 sheets and part of another.
    for (int run = 0; run < 3; ++run)
        pdf.ms << BenchTiming::timed([&] {
            const report::LabelData labels(*goods, ids, 1);
            const report::ReportLayout layout(definition, labels);
            pages = layout.pageCount();
            report::ReportPainter(layout).writePdf(path);
        });
    BenchTiming::report("10,000 labels: whole PDF", pdf, 10000);
    std::printf("  %d sheets, %.1f MiB file\n", pages, QFile(path).size() / 1048576.0);
    return 0;
}
