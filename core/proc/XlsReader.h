#pragma once

#include <QString>

class SheetTable;

// One sheet of an Excel 5.0 to 2003 workbook (.xls): the cells through libfreexl, and what it leaves out
// from the workbook's own records: the sheets' names, which are hidden, the one the book opens on, and the
// results a formula cell stores (a formula without a stored result is an UnsavedResult cell, never 0).
namespace XlsReader {
bool read(const QString& path, SheetTable& table, int sheet, QString* error);
}
