/*
 * Turns comma-separated text into rows of a SheetTable. read() loads the bytes, decodes them,
 * gives the table a single sheet named after the file and passes the text to parse(). parse()
 * walks it once, character by character, carrying the open field, the cells so far and whether it
 * is inside quotes.
 */
#include "core/proc/CsvReader.h"

#include "core/proc/SheetTable.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace CsvReader {

namespace {

// A sheet within the table's limits is far smaller as text.
constexpr qint64 MaxFileBytes = qint64(128) << 20;

} // namespace

bool read(const QString& path, SheetTable& table, QString* error)
{
    QByteArray bytes;
    if (!SheetTable::fileBytes(path, MaxFileBytes, &bytes, error))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // UTF-8 has to be tried first: its strict byte patterns rarely fit GBK text, while GB18030
    // accepts much of what is UTF-8.
    if (utf8.hasError()) {
        QStringDecoder gbk("GB18030");
        text = gbk.decode(bytes);
        if (gbk.hasError()) {
            *error = QStringLiteral("文件既不是 UTF-8 也不是 GBK 编码");
            return false;
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    table.setSheets({{QFileInfo(path).completeBaseName(), false}}, 0);
    if (!parse(text, table)) {
        *error = SheetTable::tooLargeText();
        return false;
    }
    return true;
}

bool parse(QStringView text, SheetTable& table)
{
    QVariantList cells;
    QString field;
    bool quoted = false;
    int record = 1;
    bool within = true;
    // No spreadsheet has more columns: a longer record is no sheet.
    constexpr qsizetype MaxColumns = 16384;
    auto endField = [&] {
        // An empty field becomes a null cell, even when it was written as "".
        cells.append(field.isEmpty() ? QVariant() : QVariant(field));
        field.clear();
        within = within && cells.size() <= MaxColumns;
    };
    auto endRow = [&] {
        endField();
        within = table.append(record++, std::move(cells));
        cells = {};
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && within; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quote opens a quoted field only at its start; later it is plain text, so 5" keeps
            // its quote.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field.append(c);
        }
    }
    // Stores a last record that has no line break; text ending in one adds no empty row.
    if (within && (!field.isEmpty() || !cells.isEmpty()))
        endRow();
    return within;
}

} // namespace CsvReader
