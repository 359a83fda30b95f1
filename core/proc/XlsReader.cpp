/*
 * Opens the workbook with freexl, selects its first sheet and appends a table row for each row
 * within the sheet's dimensions, empty ones included, numbered from 1. The handle is released on
 * every way out.
 */
#include "core/proc/XlsReader.h"

#include "core/proc/SheetTable.h"

#include <QFile>

#include <freexl.h>

namespace XlsReader {

namespace {

// Integers become doubles, so that a number has one type whichever way the file stores it.
QVariant cellValue(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: // the day is what a goods or partner field can hold
        // The first ten characters are the day; a date-time loses its time here.
        return QDate::fromString(QString::fromLatin1(cell.value.text_value).left(10),
                                 QStringLiteral("yyyy-MM-dd"));
    default:
        return QVariant();
    }
}

} // namespace

bool read(const QString& path, SheetTable& table, QString* error)
{
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Takes the handle after the open call has filled it; a null handle is left alone.
    struct Closer
    {
        const void* h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (opened != FREEXL_OK || freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        *error = QStringLiteral("不是可以读取的 Excel 文件（错误 %1）").arg(opened);
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList cells;
        cells.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // A cell that cannot be read still takes its place as a null, so later cells keep
            // their columns.
            cells.append(freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK ? cellValue(cell)
                                                                                 : QVariant());
        }
        table.append(int(r) + 1, std::move(cells));
    }
    return true;
}

} // namespace XlsReader
