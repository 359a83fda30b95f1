#include "core/proc/XlsxReader.h"

#include "core/proc/SheetTable.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <memory>
#include <zip.h>

namespace XlsxReader {

namespace {

// What a real workbook's parts unpack to: a sheet of MaxCells cells is well under MaxSheetBytes, and the
// other parts (the book, its relationships, the styles, the shared strings) under MaxPartBytes. Office XML
// packs 5 to 30 times; a part packed far tighter than MaxRatio is repetition made to fill the memory.
constexpr qint64 MaxSheetBytes = qint64(256) << 20;
constexpr qint64 MaxPartBytes = qint64(64) << 20;
constexpr qint64 MaxRatio = 200;
constexpr qint64 RatioFrom = qint64(8) << 20;
constexpr qint64 MaxSharedChars = qint64(32) << 20;

enum class Failure { None, Damaged, TooLarge };

// One entry of the archive as a stream, unpacked as it is read; it refuses to give more than its limit,
// whatever the size the archive claims: no real sheet unpacks that far.
class EntryDevice : public QIODevice
{
public:
    EntryDevice(zip_t* zip, const QByteArray& name, qint64 limit) : m_limit(limit)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, name.constData(), 0, &st) != 0)
            return;
        m_found = true;
        if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > limit) {
            m_failure = Failure::Damaged;
            return;
        }
        if ((st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE) && qint64(st.size) > RatioFrom &&
            qint64(st.size) > MaxRatio * std::max<qint64>(1, qint64(st.comp_size))) {
            m_failure = Failure::Damaged;
            return;
        }
        m_file = zip_fopen(zip, name.constData(), 0);
        if (!m_file) {
            m_failure = Failure::Damaged;
            return;
        }
        open(QIODevice::ReadOnly);
    }
    ~EntryDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool found() const { return m_found; }
    Failure failure() const { return m_failure; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        if (!m_file || m_failure != Failure::None)
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(size));
        if (got < 0) {
            m_failure = Failure::Damaged;
            return -1;
        }
        m_read += got;
        if (m_read > m_limit) {
            m_failure = Failure::Damaged;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file = nullptr;
    qint64 m_limit = 0;
    qint64 m_read = 0;
    bool m_found = false;
    Failure m_failure = Failure::None;
};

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
    std::unique_ptr<EntryDevice> entry(const QString& name, qint64 limit = MaxPartBytes) const
    {
        return std::make_unique<EntryDevice>(m_zip, name.toUtf8(), limit);
    }

private:
    zip_t* m_zip = nullptr;
};

// A reader's end: the device's refusal first, else whether the XML itself broke.
Failure outcome(const QXmlStreamReader& xml, const EntryDevice& device)
{
    if (device.failure() != Failure::None)
        return device.failure();
    return xml.hasError() ? Failure::Damaged : Failure::None;
}

// An element's name without its prefix: some writers put the sheet's elements under a prefix ("x:c").
QStringView local(const QXmlStreamReader& xml)
{
    // The qualified name is split by hand because it is there even when namespace processing is
    // off, as in readRows and merges.
    const QStringView q = xml.qualifiedName();
    const qsizetype colon = q.indexOf(QLatin1Char(':'));
    return colon < 0 ? q : q.mid(colon + 1);
}

// A text with the format's escapes of characters XML cannot carry ("_x000D_" for a carriage return) undone;
// "_x005F_" escapes the underscore of a text that reads like an escape.
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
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
    return unescaped(text);
}

Failure sharedStrings(const Archive& zip, QStringList* strings)
{
    const auto device = zip.entry(QStringLiteral("xl/sharedStrings.xml"));
    if (!device->found())
        return Failure::None;
    if (device->failure() != Failure::None)
        return device->failure();
    QXmlStreamReader xml(device.get());
    qint64 chars = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || local(xml) != QLatin1String("si"))
            continue;
        strings->append(stringItem(xml));
        chars += strings->constLast().size();
        if (strings->size() > SheetTable::MaxCells || chars > MaxSharedChars)
            return Failure::TooLarge;
    }
    return outcome(xml, *device);
}

// Whether a custom number format shows a date: a day, month or year code outside quoted text and brackets.
bool isDateFormat(const QString& code)
{
    // An escaped character is skipped with its backslash, and a d, m or y inside quotes or
    // brackets does not count: [Red]0.00 is no date, yyyy-mm-dd is one at its first letter.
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
Failure dateStyles(const Archive& zip, QList<bool>* styles)
{
    const auto device = zip.entry(QStringLiteral("xl/styles.xml"));
    if (!device->found())
        return Failure::None;
    if (device->failure() != Failure::None)
        return device->failure();
    QHash<int, bool> custom;
    QXmlStreamReader xml(device.get());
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
                styles->append(custom.contains(id) ? custom.value(id) : isBuiltInDate(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return outcome(xml, *device);
}

// "BC12" as column 54 (from 0) and row 12 (from 1); false when it is no cell reference within a sheet.
bool cellReference(QStringView ref, int* column, int* row)
{
    qint64 c = 0, r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter() && c <= 16384; ++i)
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    for (; i < ref.size() && ref[i].isDigit() && r <= 1048576; ++i)
        r = r * 10 + (ref[i].unicode() - '0');
    if (i != ref.size() || c < 1 || c > 16384 || r < 1 || r > 1048576)
        return false;
    *column = int(c - 1);
    *row = int(r);
    return true;
}

// The sheets of the book in order with the part each is in, the one it opens on, and its dates' epoch.
struct Book
{
    QList<SheetTable::Sheet> sheets;
    QStringList parts;
    int active = 0;
    bool date1904 = false;
    bool recalculated = false; // the writer asks for every formula to be worked out again on opening
};

Failure book(const Archive& zip, Book* found)
{
    QStringList relIds;
    {
        const auto device = zip.entry(QStringLiteral("xl/workbook.xml"));
        if (device->failure() != Failure::None)
            return device->failure();
        if (!device->found())
            return Failure::Damaged;
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (local(xml) == QLatin1String("workbookPr")) {
                const QStringView v = a.value(QLatin1String("date1904"));
                found->date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (local(xml) == QLatin1String("calcPr")) {
                const QStringView v = a.value(QLatin1String("fullCalcOnLoad"));
                found->recalculated = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (local(xml) == QLatin1String("workbookView") &&
                       a.hasAttribute(QLatin1String("activeTab"))) {
                found->active = a.value(QLatin1String("activeTab")).toInt();
            } else if (local(xml) == QLatin1String("sheet")) {
                QString relId;
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == QLatin1String("id"))
                        relId = attribute.value().toString();
                relIds << relId;
                found->sheets.append({a.value(QLatin1String("name")).toString(),
                                      !a.value(QLatin1String("state")).isEmpty() &&
                                          a.value(QLatin1String("state")) != QLatin1String("visible")});
                if (found->sheets.size() > 4096)
                    return Failure::Damaged;
            }
        }
        if (const Failure f = outcome(xml, *device); f != Failure::None)
            return f;
    }
    QHash<QString, QString> targets;
    const auto device = zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (device->failure() != Failure::None)
        return device->failure();
    if (device->found()) {
        QXmlStreamReader rels(device.get());
        while (!rels.atEnd())
            if (rels.readNext() == QXmlStreamReader::StartElement &&
                rels.name() == QLatin1String("Relationship"))
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                               rels.attributes().value(QLatin1String("Target")).toString());
        if (const Failure f = outcome(rels, *device); f != Failure::None)
            return f;
    }
    for (int i = 0; i < relIds.size(); ++i) {
        const QString target = targets.value(relIds[i]);
        found->parts << (target.isEmpty() ? QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)
                         : target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                               : QStringLiteral("xl/") + target);
    }
    return Failure::None;
}

// Both corners belong to the range; columns count from 0 and rows from 1, as cellReference gives
// them.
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
    bool trustResults = true; // false: the stored results of formulas are placeholders
};

// A cell's value; false for a shared string the file does not have.
bool cellValue(QStringView type, const QString& value, int style, const Context& context, QVariant* cell)
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= context.strings.size())
            return false;
        *cell = context.strings[index];
        return true;
    }
    if (type == QLatin1String("inlineStr") || type == QLatin1String("str") || type == QLatin1String("e")) {
        *cell = value;
        return true;
    }
    if (type == QLatin1String("b")) {
        *cell = double(value.toInt());
        return true;
    }
    if (type == QLatin1String("d")) {
        *cell = QDate::fromString(value.left(10), Qt::ISODate);
        return true;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        *cell = value;
    else if (context.dates.value(style) && d >= 0 && d < 2958466)
        *cell = context.epoch.addDays(qint64(std::floor(d)));
    else
        *cell = d;
    return true;
}

// The rows of the sheet by number, cells placed by their references, and its merged ranges.
struct Sheet
{
    QMap<int, QVariantList> rows;
    QList<Merge> merges;
    int widest = 0;
    qint64 cells = 0; // the places the rows take, empty ones too
};

Failure readSheet(QIODevice* device, const Context& context, Sheet* sheet)
{
    QXmlStreamReader xml(device);
    int rowNumber = 0;
    QVariantList* row = nullptr;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = local(xml);
        if (name == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            rowNumber = r > 0 && r <= 1048576 ? r : rowNumber + 1;
            if (row)
                row->squeeze(); // read cell by cell, it holds room for more
            row = nullptr;      // taken at its first cell: rows that only carry a format add nothing
            nextColumn = 0;
        } else if (name == QLatin1String("c") && rowNumber > 0) {
            const QXmlStreamAttributes a = xml.attributes();
            int column = nextColumn, r = rowNumber;
            if (!a.hasAttribute(QLatin1String("r")) ||
                !cellReference(a.value(QLatin1String("r")), &column, &r))
                column = nextColumn;
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false, formula = false;
            while (xml.readNextStartElement()) {
                if (local(xml) == QLatin1String("f")) {
                    formula = true;
                    xml.skipCurrentElement();
                } else if (local(xml) == QLatin1String("v")) {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (local(xml) == QLatin1String("is")) {
                    value = stringItem(xml);
                    value.squeeze();
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            // A formula whose file stores no result, or one its writer never worked out (a placeholder 0,
            // and the book told to work everything out on opening), has no value to take.
            const bool unsaved = formula && (value.isEmpty() || !context.trustResults);
            if ((!hasValue && !unsaved) || column > 16383)
                continue;
            if (!row) {
                row = &sheet->rows[rowNumber];
                if (sheet->rows.size() > SheetTable::MaxRows)
                    return Failure::TooLarge;
            }
            if (row->size() <= column) {
                sheet->cells += column + 1 - row->size();
                if (sheet->cells > SheetTable::MaxCells)
                    return Failure::TooLarge;
                row->resize(column + 1);
            }
            if (unsaved)
                (*row)[column] = QVariant::fromValue(SheetTable::UnsavedResult());
            else if (!cellValue(type, value, style, context, &(*row)[column]))
                return Failure::Damaged;
            sheet->widest = std::max(sheet->widest, column + 1);
        } else if (name == QLatin1String("mergeCell")) {
            const QStringList ends =
                xml.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
            Merge m;
            if (ends.size() == 2 && cellReference(ends[0], &m.firstColumn, &m.firstRow) &&
                cellReference(ends[1], &m.lastColumn, &m.lastRow) && m.firstRow <= m.lastRow &&
                m.firstColumn <= m.lastColumn)
                sheet->merges.append(m);
            if (sheet->merges.size() > SheetTable::MaxCells)
                return Failure::TooLarge;
        }
    }
    return xml.hasError() ? Failure::Damaged : Failure::None;
}

// Every cell of a merged range carries its first cell's value, on the rows the sheet has and up to its
// widest row: a range reaching past the cells written (a whole column merged) adds no row.
Failure fillMerges(Sheet& sheet)
{
    for (const Merge& m : sheet.merges) {
        const QVariant value = sheet.rows.value(m.firstRow).value(m.firstColumn);
        if (value.isNull())
            continue;
        const int lastColumn = std::min(m.lastColumn, sheet.widest - 1);
        for (auto it = sheet.rows.lowerBound(m.firstRow); it != sheet.rows.end() && it.key() <= m.lastRow;
             ++it) {
            QVariantList& cells = it.value();
            if (cells.size() <= lastColumn) {
                sheet.cells += lastColumn + 1 - cells.size();
                if (sheet.cells > SheetTable::MaxCells)
                    return Failure::TooLarge;
                cells.resize(lastColumn + 1);
            }
            for (int c = m.firstColumn; c <= lastColumn; ++c)
                cells[c] = value;
        }
    }
    return Failure::None;
}

QString failureText(Failure failure)
{
    return failure == Failure::TooLarge ? SheetTable::tooLargeText() : SheetTable::damagedText();
}

} // namespace

bool read(const QString& path, SheetTable& table, int sheetIndex, QString* error)
{
    Archive zip(path);
    if (!zip.isOpen()) {
        *error = SheetTable::damagedText();
        return false;
    }
    Book found;
    Context context;
    Failure failure = book(zip, &found);
    if (failure == Failure::None && found.sheets.isEmpty()) {
        *error = QStringLiteral("文件中没有工作表");
        return false;
    }
    if (failure == Failure::None)
        failure = sharedStrings(zip, &context.strings);
    if (failure == Failure::None)
        failure = dateStyles(zip, &context.dates);
    if (failure != Failure::None) {
        *error = failureText(failure);
        return false;
    }
    context.epoch = found.date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    context.trustResults = !found.recalculated;
    const int chosen = sheetIndex >= 0 && sheetIndex < found.sheets.size()
                           ? sheetIndex
                           : SheetTable::openingSheet(found.sheets, found.active);
    table.setSheets(found.sheets, chosen);

    const auto device = zip.entry(found.parts[chosen], MaxSheetBytes);
    if (!device->found()) {
        *error = QStringLiteral("文件中没有工作表“%1”").arg(found.sheets[chosen].name);
        return false;
    }
    Sheet sheet;
    failure = device->failure();
    if (failure == Failure::None)
        failure = readSheet(device.get(), context, &sheet);
    if (device->failure() != Failure::None)
        failure = device->failure();
    if (failure == Failure::None)
        failure = fillMerges(sheet);
    if (failure != Failure::None) {
        *error = failureText(failure);
        return false;
    }
    context = {};
    for (auto it = sheet.rows.begin(); it != sheet.rows.end(); it = sheet.rows.erase(it))
        if (!table.append(it.key(), std::move(it.value()))) {
            *error = SheetTable::tooLargeText();
            return false;
        }
    return true;
}

} // namespace XlsxReader
