/*
 * Reads one sheet of an .xls file in two passes over the same file. The first walks the workbook
 * stream's records for the sheet list, the sizes and the stored formula results; the second lets
 * freexl open the file for the other cells. read joins them row by row, a formula result from the
 * first pass taking the place of freexl's value. readBook must run before readFormulas, which
 * needs its sheet starts, string format and code page, and before freexl_open, because the size
 * check rests on its count.
 */
#include "core/proc/XlsReader.h"

#include "core/proc/CompoundFileReader.h"
#include "core/proc/SheetTable.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <freexl.h>

namespace XlsReader {

namespace {

// Beyond this a file is no office's list of goods or partners.
constexpr qint64 MaxFileBytes = qint64(128) << 20;

// Whole numbers become double because SheetTable knows numbers only in that type. A time of day
// stays text, and a cell of any other kind is empty.
QVariant cellValue(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: // the day is what a goods or partner field can hold
        // "2024-03-05 14:30:00" is cut to "2024-03-05" before it is parsed.
        return QDate::fromString(QString::fromLatin1(cell.value.text_value).left(10),
                                 QStringLiteral("yyyy-MM-dd"));
    default:
        return QVariant();
    }
}

// The workbook stream's records as freexl does not give them.
struct Records
{
    QList<SheetTable::Sheet> sheets; // the worksheets, in order
    // Runs parallel to `sheets`: readBook appends to both for the same record, so one index serves
    // both.
    QList<quint32> starts;           // where each worksheet's records begin
    int active = 0;                  // among all sheets of the book
    QList<int> worksheetOf;          // per sheet of the book, its index among the worksheets (-1: a chart)
    bool biff8 = true;
    QByteArray codec = "windows-1252";
    qint64 cells = 0;                  // the places the sheets' dimensions take
    QHash<quint32, QVariant> formulas; // of the chosen sheet, by row << 16 | column
};

// Steps through a stream of records, each a 2-byte type, a 2-byte length and then that many bytes.
// It holds a reference to the stream and gives views into it, so the stream must outlive both the
// walk and the views. type and data mean something only after next has returned true.
class RecordWalk
{
public:
    RecordWalk(const QByteArray& stream, qint64 at) : m_stream(stream), m_at(at) {}
    bool next()
    {
        if (m_at + 4 > m_stream.size())
            return false;
        m_type = qFromLittleEndian<quint16>(m_stream.constData() + m_at);
        const int length = qFromLittleEndian<quint16>(m_stream.constData() + m_at + 2);
        // A record cut off by the end of the stream ends the walk just as the proper end does: a
        // length of 8 with 5 bytes left gives false, and the loops using it stop there.
        if (m_at + 4 + length > m_stream.size())
            return false;
        m_data = QByteArrayView(m_stream.constData() + m_at + 4, length);
        m_at += 4 + length;
        return true;
    }
    int type() const { return m_type; }
    QByteArrayView data() const { return m_data; }
    int u16(qsizetype at) const
    {
        // A read past the record's end gives 0 instead of failing, so a caller that must tell a
        // missing field from a zero checks the data's size first.
        return at + 2 <= m_data.size() ? qFromLittleEndian<quint16>(m_data.data() + at) : 0;
    }
    quint32 u32(qsizetype at) const
    {
        return at + 4 <= m_data.size() ? qFromLittleEndian<quint32>(m_data.data() + at) : 0;
    }

private:
    const QByteArray& m_stream;
    qint64 m_at;
    int m_type = 0;
    QByteArrayView m_data;
};

// A BIFF string of `length` characters at `at`: BIFF8 with its flags byte (compressed or UTF-16), BIFF5 in
// the book's code page.
QString biffString(QByteArrayView data, qsizetype at, int length, const Records& book)
{
    if (at >= data.size())
        return {};
    if (!book.biff8) {
        QStringDecoder decode(book.codec.constData());
        // Here the length counts bytes, not decoded characters, and is cut to what the record
        // holds.
        return decode(data.sliced(at, std::min<qsizetype>(length, data.size() - at)));
    }
    const bool wide = quint8(data[at]) & 1;
    ++at;
    if (wide) {
        // A string claiming more than its record holds is shortened: 3 characters with 5 bytes
        // left gives 2, the odd byte being dropped.
        const qsizetype n = std::min<qsizetype>(length, (data.size() - at) / 2);
        QString s(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(data.data() + at + 2 * i));
        return s;
    }
    // The compressed form stores one byte per character, the low half of its UTF-16 unit, which is
    // exactly what Latin-1 decoding restores.
    return QString::fromLatin1(data.data() + at, std::min<qsizetype>(length, data.size() - at));
}

QString codecOf(int codePage)
{
    switch (codePage) {
    case 936:
        return QStringLiteral("GB18030");
    case 950:
        return QStringLiteral("Big5");
    case 932:
        return QStringLiteral("Shift_JIS");
    case 1200:
        return QStringLiteral("UTF-16LE");
    default:
        // Pages 1250 to 1258 keep their number in the name; one not listed, such as 10000, falls
        // back to windows-1252.
        return QStringLiteral("windows-%1").arg(codePage >= 1250 && codePage <= 1258 ? codePage : 1252);
    }
}

// Collects the sheet list from the book's leading records, then visits each worksheet for its
// dimensions. False only when the stream does not begin with one of the accepted opening records;
// a book without worksheets still returns true, and the caller checks for it.
bool readBook(const QByteArray& stream, Records* book)
{
    RecordWalk walk(stream, 0);
    if (!walk.next() || (walk.type() != 0x0809 && walk.type() != 0x0409 && walk.type() != 0x0209))
        return false;
    book->biff8 = walk.u16(0) == 0x0600;
    int sheetsOfBook = 0;
    while (walk.next() && walk.type() != 0x000A) {
        if (walk.type() == 0x0042) {
            // Takes effect for the sheet names read after it, since biffString decodes them at
            // once.
            book->codec = codecOf(walk.u16(0)).toLatin1();
        } else if (walk.type() == 0x003D) {
            book->active = walk.u16(10);
        } else if (walk.type() == 0x0085 && walk.data().size() >= 8) {
            const int kind = quint8(walk.data()[5]);
            // Charts get a -1 so that positions still match the book's own count: worksheet,
            // chart, worksheet gives 0, -1, 1, and an active sheet of 2 is then worksheet 1.
            book->worksheetOf << (kind == 0 ? int(book->sheets.size()) : -1);
            ++sheetsOfBook;
            if (kind != 0)
                continue;
            book->starts << walk.u32(0);
            // Any state other than 0 counts as hidden.
            book->sheets.append(
                {biffString(walk.data(), 7, quint8(walk.data()[6]), *book), quint8(walk.data()[4]) != 0});
        }
    }
    for (quint32 start : book->starts) {
        RecordWalk sheet(stream, start);
        while (sheet.next() && sheet.type() != 0x000A) {
            if (sheet.type() != 0x0200)
                continue;
            // The upper bounds alone are multiplied, so unused places before the first cell count
            // too: a sheet whose only cell is D10 takes 10 * 4 = 40. The 64-bit type holds the
            // product of a 32-bit and a 16-bit count.
            const qint64 rows = book->biff8 ? sheet.u32(4) : sheet.u16(2);
            const qint64 columns = book->biff8 ? sheet.u16(10) : sheet.u16(6);
            book->cells += rows * columns;
            break;
        }
    }
    return true;
}

// An unlisted code reads as #N/A, so an error cell yields a text whatever its code.
QString errorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// The stored results of the sheet's formula cells: a number, a text (in the STRING record after it), a
// truth value or an error as its text; a formula that stores no result, or one to be worked out again
// whenever the book opens, has none to trust.
void readFormulas(const QByteArray& stream, quint32 start, Records* book)
{
    RecordWalk walk(stream, start);
    quint32 textCell = 0;
    bool awaitingText = false;
    while (walk.next() && walk.type() != 0x000A) {
        if (walk.type() == 0x0207 && awaitingText) {
            const QString text = biffString(walk.data(), 2, walk.u16(0), *book);
            book->formulas.insert(textCell, text.isEmpty() ? QVariant::fromValue(SheetTable::UnsavedResult())
                                                           : QVariant(text));
            awaitingText = false;
            continue;
        }
        awaitingText = false;
        if ((walk.type() != 0x0006 && walk.type() != 0x0406 && walk.type() != 0x0206) ||
            walk.data().size() < 16)
            continue;
        // Row in the high half, column in the low half, both from 0: row 2, column 3 is 0x20003.
        // read builds the same key to find the result again. The size check above guarantees that
        // the fields up to byte 15 are really there and not the fallback 0.
        const quint32 cell = quint32(walk.u16(0)) << 16 | quint32(walk.u16(2));
        const QByteArrayView result = walk.data().sliced(6, 8);
        const bool recalculated = walk.u16(14) & 0x0001;
        QVariant value;
        // The eight bytes are a double unless the last two are both 0xFF. A double with those top
        // bytes is a NaN and no ordinary number, which leaves the pattern free to mark the other
        // kinds; the first byte then tells which.
        if (quint8(result[6]) != 0xFF || quint8(result[7]) != 0xFF) {
            value = qFromLittleEndian<double>(result.data());
        } else if (quint8(result[0]) == 0) {
            // The text itself comes in a later record, so the cell is remembered and nothing is
            // stored for it yet.
            textCell = cell;
            awaitingText = true;
            continue;
        } else if (quint8(result[0]) == 1) {
            // A truth value becomes 1 or 0, a number like any other.
            value = double(quint8(result[2]) != 0);
        } else if (quint8(result[0]) == 2) {
            value = errorText(quint8(result[2]));
        }
        // An empty text is what writers store for a result they did not work out.
        if (!value.isValid() || recalculated)
            value = QVariant::fromValue(SheetTable::UnsavedResult());
        // Results without a value are stored too: read then finds the cell here and does not take
        // freexl's value for it.
        book->formulas.insert(cell, value);
    }
}

// Running out of memory is reported as a file too large, since splitting the file is what the user
// can do about it.
QString openingError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("无法打开文件");
    case FREEXL_INSUFFICIENT_MEMORY:
        return SheetTable::tooLargeText();
    default:
        return SheetTable::damagedText();
    }
}

} // namespace

bool read(const QString& path, SheetTable& table, int sheetIndex, QString* error)
{
    QByteArray bytes;
    if (!SheetTable::fileBytes(path, MaxFileBytes, &bytes, error))
        return false;
    // "Workbook" is tried first, so it wins in a file that holds both streams.
    std::optional<QByteArray> stream = CompoundFileReader::stream(bytes, QStringLiteral("Workbook"));
    if (!stream)
        stream = CompoundFileReader::stream(bytes, QStringLiteral("Book"));
    Records book;
    if (!stream || !readBook(*stream, &book)) {
        *error = SheetTable::damagedText();
        return false;
    }
    if (book.sheets.isEmpty()) {
        *error = QStringLiteral("文件中没有工作表");
        return false;
    }
    // libfreexl takes a place for every cell within each sheet's dimensions, on opening.
    if (book.cells > SheetTable::MaxCells) {
        *error = SheetTable::tooLargeText();
        return false;
    }
    // An active position outside the list also gives -1, and openingSheet then takes the first
    // visible sheet.
    const int active = book.worksheetOf.value(book.active, -1);
    // An index out of range, -1 included, means the opening sheet. The list is not empty here, so
    // the result can index both `sheets` and `starts`.
    const int chosen = sheetIndex >= 0 && sheetIndex < book.sheets.size()
                           ? sheetIndex
                           : SheetTable::openingSheet(book.sheets, active);
    table.setSheets(book.sheets, chosen);
    readFormulas(*stream, book.starts[chosen], &book);

    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Closes the handle on every return below. It copies the handle, so it has to be made after
    // freexl_open has filled it in.
    struct Closer
    {
        const void* h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    if (opened != FREEXL_OK) {
        *error = openingError(opened);
        return false;
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    int selected = -1;
    // The sheet is looked up by name in freexl's own list instead of being assumed to have the
    // same index; the first match ends the search.
    for (unsigned int i = 0; i < count && selected < 0; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name &&
            QString::fromUtf8(name) == book.sheets[chosen].name)
            selected = int(i);
    }
    // Names the two read alike; should a code page make them differ, the places still agree.
    if (selected < 0 && count == unsigned(book.sheets.size()))
        selected = chosen;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (selected < 0 || freexl_select_active_worksheet(handle, (unsigned short)selected) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        *error = SheetTable::damagedText();
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList cells;
        cells.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            // freexl also counts rows and columns from 0, so its position gives the key directly.
            const auto formula = book.formulas.constFind(quint32(r) << 16 | c);
            FreeXL_CellValue cell;
            if (formula != book.formulas.cend())
                cells.append(*formula);
            else
                cells.append(freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK ? cellValue(cell)
                                                                                     : QVariant());
        }
        // The number shown to the user counts from 1. append skips blank rows, but later rows keep
        // their own numbers: with row 2 blank, the third still arrives as 3. It returns false only
        // once the limits are passed, hence the message.
        if (!table.append(int(r) + 1, std::move(cells))) {
            *error = SheetTable::tooLargeText();
            return false;
        }
    }
    return true;
}

} // namespace XlsReader
