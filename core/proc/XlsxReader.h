#pragma once

#include <QString>

class SheetTable;

// The first sheet of an Office Open XML workbook (.xlsx), read with libzip and QXmlStreamReader: shared and
// inline strings, numbers, dates (a number whose cell format is a date format), cells placed by their
// reference so that missing cells and rows stay where they belong, and merged cells: every cell of a merged
// range carries the value of its first cell.
namespace XlsxReader {
bool read(const QString& path, SheetTable& table, QString* error);
}
