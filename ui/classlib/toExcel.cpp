/*
 * Writes a snapshot of a grid to a file that the operator picks in a save dialog. The snapshot
 * supplies captions and cells, the suffix of the chosen path picks one of three workbook classes,
 * and one shared fill step feeds the rows to it. The output goes through a QSaveFile, so the
 * target changes only at commit().
 */
#include "ui/classlib/toExcel.h"

#include "core/proc/CsvWorkbook.h"
#include "core/proc/ExcelWorkbook.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/XlsxWorkbook.h"
#include "ui/classlib/xpgrid.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

std::optional<bool> toExcel(xpgrid* ogrid, const QString& cfilename)
{
    if (!ogrid || !ogrid->RecordSource())
        return std::nullopt;
    // Taken before the dialog opens; everything below reads this object and not the grid.
    const GridSnapshot grid = ogrid->snapshot();
    if (grid.columns().isEmpty())
        return false;

    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind::Save;
    request.title = QStringLiteral("导出");
    request.prompt = QStringLiteral("文件名：");
    request.proposedPath = cfilename + QStringLiteral(".xls");
    // Both CSV types share one suffix, so only the text of the chosen filter tells GBK from UTF-8;
    // it is kept to be compared below.
    const QString gbkCsv = QStringLiteral("CSV 文件，GBK 编码 (*.csv)");
    request.filter =
        QStringLiteral("Excel 5.0 文件 (*.xls);;Excel 文件 (*.xlsx);;CSV 文件，UTF-8 编码 (*.csv);;") +
        gbkCsv;
    QString chosenFilter;
    request.chosenFilter = &chosenFilter;
    const QString chosen = Msg::presenter().file(request);
    if (chosen.isEmpty())
        return false;
    const QString path = QFileInfo(chosen).absoluteFilePath();

    QStringList header;
    for (const GridSnapshot::Column& c : grid.columns())
        header << c.caption;
    // The name decides the format, whichever Excel type was picked in the dialog: "a.XLSX" gives
    // an .xlsx workbook, and a suffix other than xlsx or csv, or none, gives the Excel 5.0 format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString sheet = QFileInfo(path).completeBaseName();
    // One list serves all rows, as fill overwrites each cell before it adds the row.
    QVariantList cells(grid.columns().size());
    auto fill = [&](auto& book) {
        for (int row = 0; row < grid.rowCount(); ++row) {
            for (qsizetype k = 0; k < cells.size(); ++k)
                cells[k] = grid.value(row, int(k));
            book.addRow(cells);
        }
    };

    // The new file replaces the old one only when it is complete; the old one is never deleted first.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    // CSV leaves these values alone, so the message at the end says nothing of sheets.
    int sheets = 1, sheetRows = 0;
    if (written && suffix == QLatin1String("xlsx")) {
        XlsxWorkbook book(header, sheet);
        QList<int> decimals;
        // One entry for each column, in column order; -1 stands for a column without a mask.
        for (const GridSnapshot::Column& c : grid.columns())
            decimals << (c.source.mask.isNull() ? -1 : c.source.mask.decimals());
        book.setColumnDecimals(decimals);
        fill(book);
        written = book.write(&file);
        sheets = book.sheetCount();
        sheetRows = XlsxWorkbook::MaxSheetRows;
    } else if (written && suffix == QLatin1String("csv")) {
        CsvWorkbook book(header,
                         chosenFilter == gbkCsv ? CsvWorkbook::Encoding::Gbk : CsvWorkbook::Encoding::Utf8);
        fill(book);
        written = book.write(&file);
    } else if (written) {
        ExcelWorkbook book(header, sheet);
        book.reserve(grid.rowCount());
        fill(book);
        written = book.write(&file);
        sheets = book.sheetCount();
        sheetRows = ExcelWorkbook::MaxSheetRows;
    }
    // commit() is reached only after a complete write. On the way out without it, QSaveFile
    // discards its temporary file.
    if (!written || !file.commit()) {
        Msg::error(QStringLiteral("无法覆盖指定文件，请关闭相关程序再试！"));
        return false;
    }
    QString done = QStringLiteral("当前内容已保存为Excel格式文件，文件存放位置及文件名为 ") +
                   QLatin1Char('\n') + QDir::toNativeSeparators(path);
    if (sheets > 1)
        done += QStringLiteral("\n共 %1 个工作表，每个工作表最多 %2 行。").arg(sheets).arg(sheetRows);
    Msg::info(done);
    return true;
}
