/*
 * Loads a spreadsheet file into rows of cells. read empties the table and picks a reader by the
 * file's first bytes, then by its suffix; the reader hands its rows back through append, which
 * trims them and keeps the limits. A read that fails part way leaves the rows taken so far, so its
 * result must be checked before the rows are used.
 */
#include "core/proc/SheetTable.h"

#include "core/proc/CsvReader.h"
#include "core/proc/XlsReader.h"
#include "core/proc/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

bool SheetTable::read(const QString& path, QString* error, int sheet)
{
    m_rows.clear();
    m_sheets.clear();
    m_sheet = 0;
    m_columns = 0;
    m_cells = 0;
    // Left set, this would make append refuse every row of the next file.
    m_overLimit = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件");
        return false;
    }
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK\x03\x04"))
        return XlsxReader::read(path, *this, sheet, error);
    if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return XlsReader::read(path, *this, sheet, error);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return CsvReader::read(path, *this, error);
    // Reached only when neither signature fitted, so the content contradicts the suffix.
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx")) {
        *error = QStringLiteral("文件不是 Excel 文件，或者已经损坏");
        return false;
    }
    *error = QStringLiteral("不支持的文件类型");
    return false;
}

bool SheetTable::append(int number, QVariantList cells)
{
    if (m_overLimit)
        return false;
    // Only trailing blanks go, so columns keep their places: "a", "", "b", " " becomes three
    // cells. A wholly blank row is skipped as a success.
    while (!cells.isEmpty() && text(cells.constLast()).trimmed().isEmpty())
        cells.removeLast();
    if (cells.isEmpty())
        return true;
    m_cells += cells.size();
    // The row that passes a limit is not kept: with 200000 rows held, the next is refused.
    if (m_rows.size() >= MaxRows || m_cells > MaxCells) {
        m_overLimit = true;
        return false;
    }
    m_columns = std::max(m_columns, int(cells.size()));
    cells.squeeze(); // a row read cell by cell holds room for more
    m_rows.append({number, std::move(cells)});
    return true;
}

void SheetTable::setSheets(QList<Sheet> sheets, int read)
{
    m_sheets = std::move(sheets);
    m_sheet = read;
}

int SheetTable::openingSheet(const QList<Sheet>& sheets, int active)
{
    // An `active` of -1 falls through to the search. The final 0 also stands for an empty list, so
    // callers check for that before indexing.
    if (active >= 0 && active < sheets.size() && !sheets[active].hidden)
        return int(active);
    for (int i = 0; i < sheets.size(); ++i)
        if (!sheets[i].hidden)
            return i;
    return 0;
}

bool SheetTable::fileBytes(const QString& path, qint64 limit, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件");
        return false;
    }
    if (file.size() > limit) {
        *error = tooLargeText();
        return false;
    }
    *bytes = file.readAll();
    return true;
}

QString SheetTable::tooLargeText()
{
    return QStringLiteral("文件太大：一次最多导入 %1 行、%2 个单元格，请分成几个文件导入")
        .arg(MaxRows)
        .arg(MaxCells);
}

QString SheetTable::damagedText()
{
    return QStringLiteral("文件已经损坏，或者不是真正的电子表格文件");
}

bool SheetTable::isUnsavedResult(const QVariant& cell)
{
    return cell.typeId() == qMetaTypeId<UnsavedResult>();
}

QString SheetTable::text(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        // 'g' writes no exponent in this range; outside it the exponent keeps what the cell holds.
        const double d = cell.toDouble();
        // Negative zero equals 0 as well, so it is shown without a sign.
        if (d == 0)
            return QStringLiteral("0");
        // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return cell.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        // The id of this type is known only at run time, so it cannot be a case label.
        if (isUnsavedResult(cell))
            return QStringLiteral("（公式）");
        return cell.toString();
    }
}
