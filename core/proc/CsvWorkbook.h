#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>

class QIODevice;

// A table saved as comma-separated text: UTF-8 with a byte-order mark (so that spreadsheet programs read
// Chinese), or GBK without one (what many office spreadsheets open by default); CRLF line ends, a header
// row of captions. A field holding a comma, a quote, a line break or surrounding blanks is quoted. A text
// that begins with = + - @, a tab or a carriage return gets a leading apostrophe, so that no spreadsheet
// takes it for a formula. Numbers are written exactly (a Currency with the decimals it has, without
// trailing zeros), dates as yyyy-MM-dd, null as an empty field.
class CsvWorkbook
{
public:
    enum class Encoding { Utf8, Gbk };

    explicit CsvWorkbook(const QStringList& header, Encoding encoding = Encoding::Utf8);

    void addRow(const QVariantList& cells);
    bool write(QIODevice* device) const;

private:
    void addLine(const QStringList& fields);

    QStringEncoder m_encoder;
    QString m_line; // the line being put together, its room kept from line to line
    QByteArray m_text;
};
