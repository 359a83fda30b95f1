#pragma once

#include <QString>

class SheetTable;

// One sheet of an Office Open XML workbook (.xlsx), read with libzip and QXmlStreamReader as a stream from
// the archive, never whole: shared and inline strings, numbers, dates (a number whose cell format is a date
// format), cells placed by their reference so that missing cells and rows stay where they belong, and merged
// cells: every cell of a merged range that the sheet has carries the value of its first cell. An entry that
// unpacks beyond what a real sheet holds is refused before it is read.
namespace XlsxReader {
bool read(const QString& path, SheetTable& table, int sheet, QString* error);
}
