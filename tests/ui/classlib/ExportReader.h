#pragma once

#include "core/proc/PythonReader.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

// Reads an exported workbook back with xlrd. Every cell becomes one text: "t:" and the text, "n:" and the
// number's repr, "d:" and the day (yyyy-mm-dd), or "" when empty.
namespace ExportReader {

struct Sheet
{
    QString name;
    int rowCount = 0;
    // Every row of a sheet of at most fullRows rows; of a longer one, the first two rows and the last.
    QList<QStringList> rows;
};

inline const QString Script = QStringLiteral(R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
full = int(sys.argv[2])
def cell(c):
    if c.ctype == xlrd.XL_CELL_TEXT:
        return 't:' + c.value
    if c.ctype == xlrd.XL_CELL_NUMBER:
        return 'n:' + repr(c.value)
    if c.ctype == xlrd.XL_CELL_DATE:
        return 'd:' + xlrd.xldate.xldate_as_datetime(c.value, book.datemode).date().isoformat()
    return ''
sheets = []
for s in book.sheets():
    picked = range(s.nrows) if s.nrows <= full else [0, 1, s.nrows - 1]
    sheets.append({'name': s.name, 'nrows': s.nrows,
                   'rows': [[cell(s.cell(r, c)) for c in range(s.ncols)] for r in picked]})
print(json.dumps({'biff': book.biff_version, 'sheets': sheets}))
)");

inline bool available()
{
    return PythonReader::hasModule(QStringLiteral("xlrd"));
}

inline QList<Sheet> read(const QString& path, QString* error, int fullRows = 100)
{
    const QJsonObject found = PythonReader::run(Script, {path, QString::number(fullRows)}, error);
    if (!error->isEmpty())
        return {};
    if (found[QStringLiteral("biff")].toInt() != 50) {
        *error = QStringLiteral("BIFF version %1").arg(found[QStringLiteral("biff")].toInt());
        return {};
    }
    QList<Sheet> sheets;
    for (const QJsonValue& s : found[QStringLiteral("sheets")].toArray()) {
        Sheet sheet;
        sheet.name = s[QStringLiteral("name")].toString();
        sheet.rowCount = s[QStringLiteral("nrows")].toInt();
        for (const QJsonValue& r : s[QStringLiteral("rows")].toArray()) {
            QStringList cells;
            for (const QJsonValue& c : r.toArray())
                cells << c.toString();
            sheet.rows << cells;
        }
        sheets << sheet;
    }
    return sheets;
}

// The cells of one column of a sheet's rows, from the second row (under the header) on.
inline QStringList column(const Sheet& sheet, int col)
{
    QStringList cells;
    for (qsizetype r = 1; r < sheet.rows.size(); ++r)
        cells << sheet.rows[r].value(col);
    return cells;
}

} // namespace ExportReader
