/*
 * Hands the table to the reader that fits the file's suffix, keeps the rows given to append, and
 * turns cells into text, which append also uses to tell blank ones.
 */
#include "core/proc/SheetTable.h"

#include "core/proc/CsvReader.h"
#include "core/proc/XlsReader.h"
#include "core/proc/XlsxReader.h"

#include <QFileInfo>

#include <cmath>

bool SheetTable::read(const QString& path, QString* error)
{
    // Clearing comes first, so a table can be read into again and an unsupported file leaves it
    // empty.
    m_rows.clear();
    m_columns = 0;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return XlsReader::read(path, *this, error);
    if (suffix == QLatin1String("xlsx"))
        return XlsxReader::read(path, *this, error);
    if (suffix == QLatin1String("csv"))
        return CsvReader::read(path, *this, error);
    *error = QStringLiteral("不支持的文件类型");
    return false;
}

void SheetTable::append(int number, QVariantList cells)
{
    // Trailing blank cells are dropped so that they do not widen the table; blank cells between
    // others stay, to keep the columns in position.
    while (!cells.isEmpty() && text(cells.constLast()).trimmed().isEmpty())
        cells.removeLast();
    if (cells.isEmpty())
        return;
    m_columns = std::max(m_columns, int(cells.size()));
    m_rows.append({number, std::move(cells)});
}

QString SheetTable::text(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        // 'g' writes no exponent in this range; beyond it the value has no four-decimal part worth keeping.
        const double d = cell.toDouble();
        const double size = std::abs(d);
        if (size == 0 || (size >= 1e-4 && size < 1e15))
            return QString::number(d, 'g', 15);
        QString fixed = QString::number(d, 'f', 4);
        // The test for a point keeps the zeros of a whole number: 1e15 loses ".0000" and nothing
        // more.
        while (fixed.contains(QLatin1Char('.')) &&
               (fixed.endsWith(QLatin1Char('0')) || fixed.endsWith(QLatin1Char('.'))))
            fixed.chop(1);
        // A tiny negative such as -0.00002 is cut down to "-0", which becomes "0".
        return fixed == QLatin1String("-0") ? QStringLiteral("0") : fixed;
    }
    case QMetaType::QDate:
        return cell.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return cell.toString();
    }
}
