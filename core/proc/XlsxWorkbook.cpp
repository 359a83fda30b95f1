/*
 * Builds an .xlsx file in a private temporary directory and copies it to a device once it is
 * complete. The constructor opens the book, addRow starts a sheet whenever there is none or the
 * current one is full, and write closes the book and streams the file out. Column formats have to
 * be set before the rows that use them, because a cell takes its format as it is written. Failures
 * gather in m_failed, which stops further rows and makes write return false.
 */
#include "core/proc/XlsxWorkbook.h"

#include "core/proc/Currency.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QIODevice>

#include <xlsxwriter.h>

namespace {

// A sheet name as the format allows it: at most 31 characters, none of []:*?/\, not framed by apostrophes.
QString sheetName(QString name, int number)
{
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // A name made only of apostrophes has been stripped to nothing by now, and a sheet needs a
    // name.
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    // The number takes its room out of the 31 characters: for 12 the name is cut to 29 and "12"
    // appended. Zero adds nothing.
    const QString suffix = number > 0 ? QString::number(number) : QString();
    return name.left(31 - suffix.size()) + suffix;
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QStringList& header, const QString& sheetName)
    : m_header(header), m_sheetName(sheetName)
{
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("book.xlsx")));
    const QByteArray tmp = QFile::encodeName(m_dir.path());
    lxw_workbook_options options = {};
    // Only the current row is held in memory, so rows must be written in ascending order, which
    // m_row ensures.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    options.use_zip64 = LXW_TRUE;
    // Without a usable directory there is no book; m_failed then turns addRow into a no-op.
    m_book = m_dir.isValid() ? workbook_new_opt(path.constData(), &options) : nullptr;
    m_failed = !m_book;
    if (m_book) {
        m_dateFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateFormat, "yyyy-mm-dd");
    }
}

XlsxWorkbook::~XlsxWorkbook()
{
    // Null once write has closed the book, so it is not closed twice. m_dir is destroyed after
    // this body, so the directory still exists during the close.
    if (m_book)
        workbook_close(m_book);
}

void XlsxWorkbook::setColumnDecimals(const QList<int>& decimals)
{
    m_numberFormats.clear();
    // Columns with equal decimals share one format. {2, -1, 2, 6} makes two: "0.00" for columns 0
    // and 2, "0.0000" for column 3 (capped at 4), and null for column 1.
    QHash<int, lxw_format*> made;
    for (int d : decimals) {
        if (!m_book || d < 0) {
            m_numberFormats << nullptr;
            continue;
        }
        d = std::min(d, 4);
        if (!made.contains(d)) {
            lxw_format* format = workbook_add_format(m_book);
            const QByteArray code = d == 0 ? QByteArray("0") : "0." + QByteArray(d, '0');
            format_set_num_format(format, code.constData());
            made.insert(d, format);
        }
        m_numberFormats << made.value(d);
    }
}

void XlsxWorkbook::addSheet()
{
    // With the name Stock the sheets become Stock, Stock2, Stock3.
    ++m_sheets;
    // The first sheet is named as given; once a second is needed, the names carry their numbers.
    const QByteArray name = ::sheetName(m_sheetName, m_sheets > 1 ? m_sheets : 0).toUtf8();
    m_sheet = workbook_add_worksheet(m_book, name.constData());
    m_row = 0;
    if (!m_sheet) {
        m_failed = true;
        return;
    }
    for (qsizetype c = 0; c < m_header.size(); ++c)
        worksheet_write_string(m_sheet, 0, lxw_col_t(c), m_header[c].toUtf8().constData(), nullptr);
    m_row = 1;
}

void XlsxWorkbook::addRow(const QVariantList& cells)
{
    if (m_failed)
        return;
    // Row 0 holds the header, so a sheet takes 1048575 data rows; the next one opens a new sheet.
    if (!m_sheet || m_row >= MaxSheetRows)
        addSheet();
    if (m_failed)
        return;
    const lxw_row_t row = lxw_row_t(m_row++);
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const QVariant& v = cells[c];
        const lxw_col_t col = lxw_col_t(c);
        lxw_error e = LXW_NO_ERROR;
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (!s.isEmpty())
                e = worksheet_write_string(m_sheet, row, col, s.toUtf8().constData(), nullptr);
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            // A column past the end of m_numberFormats yields null, the general format.
            e = worksheet_write_number(m_sheet, row, col, v.toDouble(), m_numberFormats.value(c));
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (!d.isValid())
                break;
            // Excel's calendar starts in 1900, so a date such as 1899-12-31 is stored as text.
            if (d.year() < 1900 || d.year() > 9999) {
                e = worksheet_write_string(m_sheet, row, col,
                                           d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                                           nullptr);
                break;
            }
            lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
            e = worksheet_write_datetime(m_sheet, row, col, &dt, m_dateFormat);
            break;
        }
        default:
            // Currency's type id is not a compile-time constant, so it cannot be a case label
            // above.
            if (v.metaType() == QMetaType::fromType<Currency>())
                e = worksheet_write_number(m_sheet, row, col, v.value<Currency>().toDouble(),
                                           m_numberFormats.value(c));
            else if (!v.toString().isEmpty())
                e = worksheet_write_string(m_sheet, row, col, v.toString().toUtf8().constData(), nullptr);
        }
        if (e != LXW_NO_ERROR)
            m_failed = true;
    }
}

bool XlsxWorkbook::write(QIODevice* device)
{
    if (!m_book)
        return false;
    // A table without rows still gets one sheet with its header.
    if (!m_sheet)
        addSheet();
    const lxw_error closed = workbook_close(m_book);
    // The close frees the book even when it reports an error, so the pointer must be dropped
    // before any return.
    m_book = nullptr;
    if (m_failed || closed != LXW_NO_ERROR)
        return false;
    QFile file(m_dir.filePath(QStringLiteral("book.xlsx")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char buffer[1 << 16];
    for (qint64 got; (got = file.read(buffer, sizeof buffer)) > 0;)
        if (device->write(buffer, got) != got)
            return false;
    // The loop ends both at the end of the file and on a read error; only the former leaves the
    // file at its end.
    return file.atEnd();
}
