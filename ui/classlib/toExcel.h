#pragma once

#include <QString>
#include <optional>

class xpgrid;

// Saves what a grid shows into a spreadsheet file that the operator names in the save dialog (proposed:
// `cfilename` + ".xls"): an Excel 5.0 workbook, or by the chosen name's suffix an .xlsx workbook (numbers in
// the grid's formats) or a .csv file (UTF-8, or GBK when that file type is chosen); each holds the visible
// columns wider than 0 pixels in column order under their header captions, the rows that pass the record
// source's filter, ordered by the header that carries the sort mark (without one, in the order the grid
// shows). Text cells are text, Currency and integer cells numbers, dates dates. A table longer than one sheet
// goes on over further sheets under the same header row.
//
// An existing file is replaced only once the new one is complete, so a failed export leaves it as it was.
//
// No value: the grid shows no result set (nothing is asked). false: no exportable column, the dialog was
// cancelled, or the file could not be written ("无法覆盖指定文件，请关闭相关程序再试！"). true: saved, and
// the operator was told where.
std::optional<bool> toExcel(xpgrid* ogrid, const QString& cfilename);
