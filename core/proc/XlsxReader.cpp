#include "core/proc/XlsxReader.h"

#include "core/proc/SheetTable.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>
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

// An element's name without its prefix: some writers put the sheet's elements under a prefix ("x:c").
QStringView local(const QXmlStreamReader& xml)
{
    const QStringView q = xml.qualifiedName();
    const qsizetype colon = q.indexOf(QLatin1Char(':'));
    return colon < 0 ? q : q.mid(colon + 1);
}

// The text of an <si> or <is> element: its runs, without the phonetic guide (<rPh>) of East Asian text.
QString stringItem(QXmlStreamReader& xml)
{
    QString text;
    const QString endName = local(xml).toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (local(xml) == QLatin1String("rPh"))
                ++phonetic;
            else if (local(xml) == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (local(xml) == QLatin1String("rPh"))
                --phonetic;
            else if (local(xml) == endName)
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
        if (xml.readNext() == QXmlStreamReader::StartElement && local(xml) == QLatin1String("si"))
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
        if (rels.readNext() == QXmlStreamReader::StartElement &&
            rels.name() == QLatin1String("Relationship") &&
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

// What the cells need to be read: the shared strings, which styles are dates, and the day of serial 0.
struct Context
{
    QStringList strings;
    QList<bool> dates;
    QDate epoch;
};

// The rows of one part of the sheet data.
struct Part
{
    QList<std::pair<int, QVariantList>> rows;
    bool unnumbered = false; // a row without its number: the parts cannot be put together by number
    int widest = 0;
    QString error;
};

QVariant cellValue(QStringView type, const QString& value, int style, const Context& context)
{
    if (type == QLatin1String("s"))
        return context.strings.value(value.toInt());
    if (type == QLatin1String("inlineStr") || type == QLatin1String("str") || type == QLatin1String("e"))
        return value;
    if (type == QLatin1String("b"))
        return double(value.toInt());
    if (type == QLatin1String("d"))
        return QDate::fromString(value.left(10), Qt::ISODate);
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value;
    if (context.dates.value(style) && d >= 0 && d < 2958466)
        return context.epoch.addDays(qint64(std::floor(d)));
    return d;
}

// The rows of sheet data (or of a run of its rows), cells placed by their references.
Part readRows(const QByteArray& xmlText, const Context& context)
{
    Part part;
    QXmlStreamReader xml(xmlText);
    xml.setNamespaceProcessing(false); // a part carries no namespace declarations
    int rowNumber = 0;
    QVariantList* row = nullptr;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = local(xml);
        if (name == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            part.unnumbered = part.unnumbered || r <= 0;
            rowNumber = r > 0 ? r : rowNumber + 1;
            part.rows.append(std::pair<int, QVariantList>(rowNumber, QVariantList()));
            row = &part.rows.last().second;
            nextColumn = 0;
        } else if (name == QLatin1String("c") && row) {
            const QXmlStreamAttributes a = xml.attributes();
            int column = nextColumn, r = rowNumber;
            if (a.hasAttribute(QLatin1String("r")) &&
                !cellReference(a.value(QLatin1String("r")), &column, &r))
                column = nextColumn;
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false;
            while (xml.readNextStartElement()) {
                if (local(xml) == QLatin1String("v")) {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (local(xml) == QLatin1String("is")) {
                    value = stringItem(xml);
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (!hasValue || column < 0 || column > 16383)
                continue;
            if (row->size() <= column)
                row->resize(column + 1);
            (*row)[column] = cellValue(type, value, style, context);
            part.widest = std::max(part.widest, column + 1);
        }
    }
    if (xml.hasError())
        part.error = xml.errorString();
    return part;
}

// The sheet data cut at row starts into about `count` parts, each a small document of its own.
QList<QByteArray> parts(const QByteArray& sheet, qsizetype begin, qsizetype end, int count)
{
    QList<QByteArray> found;
    qsizetype from = begin;
    for (int k = 1; k <= count; ++k) {
        qsizetype to = end;
        if (k < count) {
            to = sheet.indexOf("<row", begin + (end - begin) * k / count);
            if (to < 0 || to > end)
                to = end;
        }
        if (to > from)
            found << "<sheetData>" + sheet.mid(from, to - from) + "</sheetData>";
        from = to;
    }
    return found;
}

// Every row, read on several threads when the sheet is long; false with the reader's complaint.
bool readSheetData(const QByteArray& sheet, const Context& context, QMap<int, QVariantList>* rows,
                   int* widest, QString* error)
{
    const qsizetype open = sheet.indexOf("sheetData");
    const qsizetype begin = open < 0 ? -1 : sheet.indexOf('>', open);
    const qsizetype close = sheet.lastIndexOf("sheetData>");
    const qsizetype end = close < 0 ? -1 : sheet.lastIndexOf('<', close);
    if (begin < 0 || end < 0 || end < begin)
        return true; // no rows, or a self-closed <sheetData/>
    constexpr qsizetype PartBytes = 1 << 20;
    const int count =
        int(std::clamp<qsizetype>((end - begin) / PartBytes, 1, std::max(1, QThread::idealThreadCount())));
    const QList<QByteArray> texts = parts(sheet, begin + 1, end, count);
    // Each thread writes only its own element, sized before they start.
    std::vector<Part> read(size_t(texts.size()));
    std::vector<std::thread> workers;
    for (qsizetype i = 1; i < texts.size(); ++i)
        workers.emplace_back([&, i] { read[size_t(i)] = readRows(texts[i], context); });
    if (!texts.isEmpty())
        read[0] = readRows(texts[0], context);
    for (std::thread& w : workers)
        w.join();
    const bool numbered =
        std::none_of(read.cbegin(), read.cend(), [](const Part& p) { return p.unnumbered; });
    if (read.size() > 1 && !numbered)
        read = {readRows("<sheetData>" + sheet.mid(begin + 1, end - begin - 1) + "</sheetData>", context)};
    for (Part& p : read) {
        if (!p.error.isEmpty()) {
            *error = QStringLiteral("工作表已损坏：") + p.error;
            return false;
        }
        *widest = std::max(*widest, p.widest);
        for (auto& [number, cells] : p.rows) {
            QVariantList& target = (*rows)[number];
            if (target.isEmpty())
                target = std::move(cells);
        }
    }
    return true;
}

QList<Merge> merges(const QByteArray& sheet)
{
    QList<Merge> found;
    const qsizetype name = sheet.indexOf("mergeCells");
    const qsizetype at = name < 0 ? -1 : sheet.lastIndexOf('<', name);
    if (at < 0)
        return found;
    QXmlStreamReader xml(sheet.mid(at));
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::EndElement && local(xml) == QLatin1String("mergeCells"))
            break;
        if (xml.tokenType() != QXmlStreamReader::StartElement || local(xml) != QLatin1String("mergeCell"))
            continue;
        const QStringList ends =
            xml.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
        Merge m;
        if (ends.size() == 2 && cellReference(ends[0], &m.firstColumn, &m.firstRow) &&
            cellReference(ends[1], &m.lastColumn, &m.lastRow))
            found.append(m);
    }
    return found;
}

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
    const Context context{sharedStrings(zip.entry(QStringLiteral("xl/sharedStrings.xml"))),
                          dateStyles(zip.entry(QStringLiteral("xl/styles.xml"))),
                          date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)};
    QMap<int, QVariantList> rows;
    int widest = 0;
    if (!readSheetData(sheet, context, &rows, &widest, error))
        return false;
    // A range reaching past the cells written (a whole row merged) ends at the last of them.
    const int lastRow = rows.isEmpty() ? 0 : rows.lastKey();
    for (const Merge& m : merges(sheet)) {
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
