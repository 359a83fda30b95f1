#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;

// A table saved as an Excel 5.0 (BIFF5) workbook: a header row of column captions over rows of cells.
// A cell is written by the type of its value:
//   QString                      text, as code page 936 (GBK) bytes, cut to MaxTextBytes whole characters;
//                                a character that code page 936 readers do not decode alike (outside GBK,
//                                private use, or coded otherwise by GB18030, as the euro sign) becomes "?";
//                                an empty text is an empty cell
//   the integer types, double,
//   float, Currency              a number (a Currency as the double nearest to its exact value)
//   QDate                        a date: its day number with a yyyy-mm-dd format; a date outside the
//                                years 1900 to 9999, which a spreadsheet cannot count, as yyyy-MM-dd text
//   null, an invalid QDate       an empty cell
//   anything else                text, from QVariant::toString()
//
// A sheet holds MaxSheetRows rows. Longer tables go on over further sheets, each beginning with the same
// header row, so a sheet carries MaxSheetRows - 1 rows of data.
class ExcelWorkbook
{
public:
    static constexpr int MaxSheetRows = 16384;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextBytes = 255;
    // Sheet names are kept within this many GBK bytes, the number included.
    static constexpr int MaxSheetNameBytes = 31;

    // Sheets are named after `sheetName` ("Sheet" when empty): a lone sheet carries the name as given
    // (or "Sheet1"), several carry it followed by their number from 1. Characters a sheet name may not
    // hold ([ ] : * ? / \ and those outside GBK) become "_".
    explicit ExcelWorkbook(const QStringList& header, const QString& sheetName = QString());

    void reserve(qsizetype rows) { m_rows.reserve(rows); }
    // A row may be shorter than the header (its last cells are empty) or longer (the sheet widens).
    void addRow(const QVariantList& cells);

    const QStringList& header() const { return m_header; }
    qsizetype rowCount() const { return m_rows.size(); }
    // The width of the widest of the header and the rows.
    int columnCount() const { return m_columns; }
    int sheetCount() const;
    QString sheetName(int index) const;

    // Writes the workbook at the device's current position. False when the table is wider than
    // MaxColumns (nothing is written then) or when the device fails.
    bool write(QIODevice* device) const;

private:
    QByteArray bookStream() const;

    QStringList m_header;
    QString m_sheetName;
    QList<QVariantList> m_rows;
    int m_columns = 0;
};
