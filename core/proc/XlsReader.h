#pragma once

#include <QString>

class SheetTable;

// The first sheet of an Excel 5.0 to 2003 workbook (.xls), read through libfreexl.
namespace XlsReader {
bool read(const QString& path, SheetTable& table, QString* error);
}
