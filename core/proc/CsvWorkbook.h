#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>

class QIODevice;

// A table saved as comma-separated text: UTF-8 with a byte-order mark (so that spreadsheet programs read
// Chinese), CRLF line ends, a header row of captions. A field holding a comma, a quote, a line break or
// surrounding blanks is quoted. Numbers are written exactly (a Currency with the decimals it has, without
// trailing zeros), dates as yyyy-MM-dd, null as an empty field.
class CsvWorkbook
{
public:
    explicit CsvWorkbook(const QStringList& header);

    void addRow(const QVariantList& cells);
    bool write(QIODevice* device) const;

private:
    void addLine(const QStringList& fields);

    QByteArray m_text;
};
