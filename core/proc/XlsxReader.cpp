#include "core/proc/XlsxReader.h"

#include "core/proc/SheetTable.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <zip.h>

namespace XlsxReader {

namespace {

class Archive
{
public:
    explicit Archive(const QString& path)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip; }
    // The entry's bytes; empty when it is missing.
    QByteArray entry(const QString& name) const
    {
        zip_stat_t st;
        const QByteArray n = name.toUtf8();
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return {};
        zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            return {};
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        return got == zip_int64_t(st.size) ? data : QByteArray();
    }

private:
    zip_t* m_zip = nullptr;
};

// The text of an <si> or <is> element: its runs, without the phonetic guide (<rPh>) of East Asian text.
QString stringItem(QXmlStreamReader& xml)
{
    QString text;
    const QString endName = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray& data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings.append(stringItem(xml));
    return strings;
}

// Whether a custom number format shows a date: a day, month or year code outside quoted text and brackets.
bool isDateFormat(const QString& code)
{
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == QLatin1Char('[')) {
            ++bracket;
        } else if (c == QLatin1Char(']')) {
            --bracket;
        } else if (bracket == 0 && QStringLiteral("dDmMyY").contains(c)) {
            return true;
        }
    }
    return false;
}

bool isBuiltInDate(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// For every cell style index, whether it formats a number as a date.
QList<bool> dateStyles(const QByteArray& data)
{
    QHash<int, bool> custom;
    QList<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              isDateFormat(a.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                styles.append(custom.contains(id) ? custom.value(id) : isBuiltInDate(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// "BC12" as column 54 (from 0) and row 12 (from 1); false when it is no cell reference.
bool cellReference(QStringView ref, int* column, int* row)
{
    int c = 0, r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    for (; i < ref.size() && ref[i].isDigit(); ++i)
        r = r * 10 + (ref[i].unicode() - '0');
    if (i != ref.size())
        return false;
    *column = c - 1;
    *row = r;
    return true;
}

// The sheet's file: the first sheet of the workbook through its relationship, or the usual name.
QString firstSheet(const Archive& zip, bool* date1904)
{
    QString relId;
    QXmlStreamReader book(zip.entry(QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        if (book.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (book.name() == QLatin1String("workbookPr")) {
            const QStringView v = book.attributes().value(QLatin1String("date1904"));
            *date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (book.name() == QLatin1String("sheet") && relId.isEmpty()) {
            for (const QXmlStreamAttribute& a : book.attributes())
                if (a.name() == QLatin1String("id"))
                    relId = a.value().toString();
        }
    }
    QXmlStreamReader rels(zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!relId.isEmpty() && !rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QLatin1String("Id")) == relId) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

struct Merge
{
    int firstColumn, firstRow, lastColumn, lastRow;
};

} // namespace

bool read(const QString& path, SheetTable& table, QString* error)
{
    Archive zip(path);
    if (!zip.isOpen()) {
        *error = QStringLiteral("不是可以读取的 Excel 文件");
        return false;
    }
    bool date1904 = false;
    const QString sheetName = firstSheet(zip, &date1904);
    const QByteArray sheet = zip.entry(sheetName);
    if (sheet.isEmpty()) {
        *error = QStringLiteral("文件中没有工作表");
        return false;
    }
    const QStringList strings = sharedStrings(zip.entry(QStringLiteral("xl/sharedStrings.xml")));
    const QList<bool> dates = dateStyles(zip.entry(QStringLiteral("xl/styles.xml")));
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);

    QMap<int, QVariantList> rows;
    QList<Merge> merges;
    QXmlStreamReader xml(sheet);
    int rowNumber = 0;
    QVariantList* row = nullptr;
    int nextColumn = 0, widest = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            rowNumber = r > 0 ? r : rowNumber + 1;
            row = &rows[rowNumber];
            nextColumn = 0;
        } else if (name == QLatin1String("c") && row) {
            const auto a = xml.attributes();
            int column = nextColumn, r = rowNumber;
            if (a.hasAttribute(QLatin1String("r")) && !cellReference(a.value(QLatin1String("r")), &column, &r))
                column = nextColumn;
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    value = stringItem(xml);
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (!hasValue || column < 0 || column > 16383)
                continue;
            QVariant cell;
            if (type == QLatin1String("s")) {
                cell = strings.value(value.toInt());
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") ||
                       type == QLatin1String("e")) {
                cell = value;
            } else if (type == QLatin1String("b")) {
                cell = double(value.toInt());
            } else if (type == QLatin1String("d")) {
                cell = QDate::fromString(value.left(10), Qt::ISODate);
            } else {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok)
                    cell = value;
                else if (dates.value(style) && d >= 0 && d < 2958466)
                    cell = epoch.addDays(qint64(std::floor(d)));
                else
                    cell = d;
            }
            if (row->size() <= column)
                row->resize(column + 1);
            (*row)[column] = cell;
            widest = std::max(widest, column + 1);
        } else if (name == QLatin1String("mergeCell")) {
            const QStringList ends = xml.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
            Merge m;
            if (ends.size() == 2 && cellReference(ends[0], &m.firstColumn, &m.firstRow) &&
                cellReference(ends[1], &m.lastColumn, &m.lastRow))
                merges.append(m);
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("工作表已损坏：") + xml.errorString();
        return false;
    }
    // A range reaching past the cells written (a whole row merged) ends at the last of them.
    const int lastRow = rows.isEmpty() ? 0 : rows.lastKey();
    for (const Merge& m : merges) {
        const QVariant value = rows.value(m.firstRow).value(m.firstColumn);
        if (value.isNull())
            continue;
        const int lastColumn = std::min(m.lastColumn, widest - 1);
        for (int r = m.firstRow; r <= std::min(m.lastRow, lastRow); ++r) {
            QVariantList& cells = rows[r];
            if (cells.size() <= lastColumn)
                cells.resize(lastColumn + 1);
            for (int c = m.firstColumn; c <= lastColumn; ++c)
                cells[c] = value;
        }
    }
    for (auto it = rows.begin(); it != rows.end(); ++it)
        table.append(it.key(), std::move(it.value()));
    return true;
}

} // namespace XlsxReader
