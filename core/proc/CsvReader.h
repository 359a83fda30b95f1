#pragma once

#include <QString>

class SheetTable;

// A comma-separated file as a sheet of text cells: UTF-8 (with or without a byte-order mark) when the bytes
// are valid UTF-8, GBK otherwise; fields in double quotes may hold commas, line breaks and doubled quotes.
namespace CsvReader {
bool read(const QString& path, SheetTable& table, QString* error);
// The same from text already decoded. Rows are numbered by record, as a spreadsheet program shows them;
// false once the table's limits are passed.
bool parse(QStringView text, SheetTable& table);
} // namespace CsvReader
