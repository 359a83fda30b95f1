/*
 * Writes a table as a BIFF5 spreadsheet, a flat run of records that each start with a type and a
 * length, wrapped in a compound document. Rows are only collected until write(), which refuses too
 * many columns and otherwise has bookStream() build everything in memory: workbook-wide records,
 * the sheet list, then the sheets. Long tables are split over several sheets, each repeating the
 * header. Cell text, captions and sheet names pass through one code page 936 filter, and cells
 * name their format by its position among the XF records.
 */
#include "core/proc/ExcelWorkbook.h"

#include "core/proc/CompoundFile.h"
#include "core/proc/Currency.h"
#include "core/proc/Gbk.h"

#include <QDate>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

constexpr quint16 RecDimensions = 0x0200;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecDateMode = 0x0022;
constexpr quint16 RecFont = 0x0031;
constexpr quint16 RecWindow1 = 0x003D;
constexpr quint16 RecCodePage = 0x0042;
constexpr quint16 RecBoundSheet = 0x0085;
constexpr quint16 RecNumber = 0x0203;
constexpr quint16 RecLabel = 0x0204;
constexpr quint16 RecWindow2 = 0x023E;
constexpr quint16 RecStyle = 0x0293;
constexpr quint16 RecFormat = 0x041E;
constexpr quint16 RecXf = 0x00E0;
constexpr quint16 RecBof = 0x0809;

constexpr quint16 BofGlobals = 0x0005;
constexpr quint16 BofWorksheet = 0x0010;

// The first fifteen XFs are the styles every workbook carries, the sixteenth the default cell format.
constexpr int StyleXfs = 15;
constexpr quint16 XfGeneral = 15;
constexpr quint16 XfDate = 16;
constexpr quint16 DateFormat = 164;

void add8(QByteArray& b, quint8 v)
{
    b.append(char(v));
}

void add16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void add32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void addDouble(QByteArray& b, double v)
{
    char c[8];
    qToLittleEndian(v, c);
    b.append(c, 8);
}

// Readers find the next record by this length, so it must equal the bytes appended after it; a
// field added or dropped without changing it garbles the rest of the stream.
void head(QByteArray& b, quint16 type, qsizetype length)
{
    add16(b, type);
    add16(b, quint16(length));
}

// Two-byte codes that GB18030 gives but that code page 936 readers decode otherwise or refuse: the euro
// sign, ḿ, ǹ, the ideographic description characters and the radicals at FE50.
bool sharedCode(uchar lead, uchar trail)
{
    const int code = lead << 8 | trail;
    return code != 0xA2E3 && code != 0xA8BC && code != 0xA8BF && !(code >= 0xA989 && code <= 0xA995) &&
           !(code >= 0xFE50 && code <= 0xFE9F);
}

// The bytes every code page 936 reader decodes alike. GB18030 gives the GBK bytes of GBK characters; its
// four-byte forms (a lead byte followed by a digit) stand for characters that code page 936 lacks, and
// private-use characters have no agreed meaning there either: all of these become `replacement`, since
// one undecodable byte pair can make a reader refuse the whole file.
QByteArray codePage936(QStringView text, char replacement)
{
    // Declared outside the branch because text becomes a view into it and must stay valid through
    // the encoding below.
    QString plain;
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return c.category() == QChar::Other_PrivateUse; })) {
        plain = text.toString();
        for (QChar& c : plain)
            if (c.category() == QChar::Other_PrivateUse)
                c = QLatin1Char(replacement);
        text = plain;
    }
    const QByteArray b = Gbk::encode(text);
    QByteArray out;
    out.reserve(b.size());
    for (qsizetype i = 0; i < b.size();) {
        const uchar lead = uchar(b[i]);
        if (lead < 0x80) {
            out.append(char(lead));
            i += 1;
        } else if (i + 1 < b.size() && b[i + 1] >= '0' && b[i + 1] <= '9') {
            // A second byte of 0x30 to 0x39 occurs only in four-byte forms, as two-byte trails
            // start at 0x40, so the whole form becomes one replacement.
            out.append(replacement);
            i += 4;
        } else {
            if (i + 1 < b.size() && sharedCode(lead, uchar(b[i + 1])))
                out.append(b.constData() + i, 2);
            else
                out.append(replacement);
            i += 2;
        }
    }
    return out;
}

QByteArray labelText(const QString& text)
{
    // Encoding first lets text fit whose four-byte characters shrink to one '?' each. Text still
    // too long is cut before encoding again, since cutting the bytes could split a two-byte
    // character.
    const QByteArray b = codePage936(text, '?');
    return b.size() <= ExcelWorkbook::MaxTextBytes
               ? b
               : codePage936(Gbk::left(text, ExcelWorkbook::MaxTextBytes), '?');
}

void label(QByteArray& b, int row, int col, const QByteArray& text)
{
    head(b, RecLabel, 8 + text.size());
    add16(b, quint16(row));
    add16(b, quint16(col));
    add16(b, XfGeneral);
    add16(b, quint16(text.size()));
    b.append(text);
}

void number(QByteArray& b, int row, int col, quint16 xf, double value)
{
    head(b, RecNumber, 14);
    add16(b, quint16(row));
    add16(b, quint16(col));
    add16(b, xf);
    addDouble(b, value);
}

void cell(QByteArray& b, int row, int col, const QVariant& v)
{
    if (!v.isValid())
        return;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        number(b, row, col, XfGeneral, v.toDouble());
        return;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return;
        // Day 1 is 1900-01-01, and day 60 the 29 February 1900 that spreadsheets count but never was.
        static const QDate march1900(1900, 3, 1);
        // Serial numbers cover 1900 to 9999; other years go out as text. 1900-02-28 counts from 31
        // December and gives 59, while 1900-03-01 counts from 30 December and gives 61, stepping
        // over day 60.
        if (d.year() < 1900 || d.year() > 9999)
            label(b, row, col, labelText(d.toString(QStringLiteral("yyyy-MM-dd"))));
        else
            number(b, row, col, XfDate, double(QDate(1899, 12, d < march1900 ? 31 : 30).daysTo(d)));
        return;
    }
    default:
        // Currency gets its type id at run time, so it cannot be a case label. It is tested before
        // toString() so that amounts are stored as numbers.
        if (v.metaType() == QMetaType::fromType<Currency>())
            number(b, row, col, XfGeneral, v.value<Currency>().toDouble());
        else if (const QString s = v.toString(); !s.isEmpty())
            label(b, row, col, labelText(s));
        return;
    }
}

void bof(QByteArray& b, quint16 kind)
{
    head(b, RecBof, 8);
    add16(b, 0x0500);
    add16(b, kind);
    // The build and year of Excel 5.0 itself: readers tell BIFF5 from the later BIFF7 by them.
    add16(b, 2412);
    add16(b, 1993);
}

void eof(QByteArray& b)
{
    head(b, RecEof, 0);
}

// Leaves the workbook-wide part open: bookStream() adds the sheet list and then the closing
// record.
void globals(QByteArray& b)
{
    bof(b, BofGlobals);
    head(b, RecCodePage, 2);
    add16(b, 936);

    head(b, RecWindow1, 18);
    for (quint16 v : {0x0168, 0x001E, 0x3A5C, 0x2328, 0x0038, 0, 0, 1, 0x0258})
        add16(b, v);

    head(b, RecDateMode, 2);
    // Must agree with cell(), which counts dates from 1900.
    add16(b, 0);

    // Readers skip font index 4, so the four fonts every workbook has are written alike; all cells use 0.
    const QByteArray fontName = codePage936(u"宋体", '?');
    for (int i = 0; i < 4; ++i) {
        head(b, RecFont, 15 + fontName.size());
        add16(b, 240);
        add16(b, 0);
        add16(b, 0x7FFF);
        add16(b, 400);
        add16(b, 0);
        add8(b, 0);
        add8(b, 0);
        add8(b, 134);
        add8(b, 0);
        add8(b, quint8(fontName.size()));
        b.append(fontName);
    }

    const QByteArray dateFormat("yyyy-mm-dd");
    head(b, RecFormat, 3 + dateFormat.size());
    add16(b, DateFormat);
    add8(b, quint8(dateFormat.size()));
    b.append(dateFormat);

    const auto xf = [&b](quint16 format, bool style, quint8 usedAttributes) {
        head(b, RecXf, 16);
        add16(b, 0);
        add16(b, format);
        add16(b, style ? 0xFFF5 : 0x0001);
        add8(b, 0x20);
        add8(b, usedAttributes);
        add32(b, 0x000020C0);
        add32(b, 0);
    };
    // Cells refer to XF records by position: the styles take 0 to 14, so the next two are
    // XfGeneral (15) and XfDate (16). Inserting one earlier would shift both.
    for (int i = 0; i < StyleXfs; ++i)
        xf(0, true, i == 0 ? 0x00 : 0xF4);
    xf(0, false, 0x00);
    xf(DateFormat, false, 0x04);

    head(b, RecStyle, 4);
    add16(b, 0x8000);
    add8(b, 0);
    add8(b, 0xFF);
}

// A sheet name may hold none of these.
QString sheetSafe(QString name)
{
    for (QChar& c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    return name;
}

} // namespace

ExcelWorkbook::ExcelWorkbook(const QStringList& header, const QString& sheetName)
    : m_header(header), m_sheetName(sheetName), m_columns(int(header.size()))
{
}

void ExcelWorkbook::addRow(const QVariantList& cells)
{
    m_rows.append(cells);
    // Rows may differ in length; the widest, header included, sets the sheet width and is what
    // write() checks.
    m_columns = std::max(m_columns, int(cells.size()));
}

int ExcelWorkbook::sheetCount() const
{
    // Each sheet gives one row to the header, leaving p = MaxSheetRows - 1 for data, and the
    // division rounds up: p rows need one sheet, p + 1 need two. No rows give 0, raised to 1 so
    // that the header is still written.
    return std::max(1, int((m_rows.size() + MaxSheetRows - 2) / (MaxSheetRows - 1)));
}

QString ExcelWorkbook::sheetName(int index) const
{
    const QString base = m_sheetName.isEmpty() ? QStringLiteral("Sheet") : sheetSafe(m_sheetName);
    const QString number = sheetCount() > 1 || m_sheetName.isEmpty() ? QString::number(index + 1) : QString();
    // The base is cut to leave room for the number, which keeps the sheets' names apart. The
    // filler is '_' because '?' is not allowed in a sheet name. Decoding again returns the name as
    // readers will see it.
    return Gbk::decode(codePage936(Gbk::left(base, MaxSheetNameBytes - int(number.size())) + number, '_'));
}

QByteArray ExcelWorkbook::bookStream() const
{
    QByteArray b;
    b.reserve(4096 + m_rows.size() * std::max(1, m_columns) * 20);
    globals(b);
    const int sheets = sheetCount();
    std::vector<qsizetype> offsetAt(sheets);
    for (int i = 0; i < sheets; ++i) {
        const QByteArray name = codePage936(sheetName(i), '_');
        head(b, RecBoundSheet, 7 + name.size());
        // The sheet's start is not known yet, so four zero bytes hold its place. An index is kept
        // rather than a pointer, since appending may move the buffer.
        offsetAt[i] = b.size();
        add32(b, 0);
        add16(b, 0);
        add8(b, quint8(name.size()));
        b.append(name);
    }
    eof(b);

    // Encoded once, because every sheet repeats it.
    std::vector<QByteArray> header;
    header.reserve(m_header.size());
    for (const QString& caption : m_header)
        header.push_back(caption.isEmpty() ? QByteArray() : labelText(caption));

    const qsizetype perSheet = MaxSheetRows - 1;
    for (int i = 0; i < sheets; ++i) {
        // Fills in the place held above: the sheet begins here, counted from the start of the
        // stream.
        qToLittleEndian(quint32(b.size()), b.data() + offsetAt[i]);
        const qsizetype first = i * perSheet;
        const qsizetype last = std::min(m_rows.size(), first + perSheet);
        bof(b, BofWorksheet);
        head(b, RecDimensions, 10);
        add16(b, 0);
        // The bound is one past the last row: the data rows plus the header in row 0.
        add16(b, quint16(m_columns > 0 ? last - first + 1 : 0));
        add16(b, 0);
        add16(b, quint16(m_columns));
        add16(b, 0);
        for (qsizetype c = 0; c < qsizetype(header.size()); ++c)
            if (!header[c].isEmpty())
                label(b, 0, int(c), header[c]);
        for (qsizetype r = first; r < last; ++r) {
            const QVariantList& row = m_rows[r];
            for (qsizetype c = 0; c < row.size(); ++c)
                cell(b, int(r - first + 1), int(c), row[c]);
        }
        head(b, RecWindow2, 10);
        add16(b, i == 0 ? 0x06B6 : 0x00B6);
        add16(b, 0);
        add16(b, 0);
        add32(b, 0);
        eof(b);
    }
    return b;
}

bool ExcelWorkbook::write(QIODevice* device) const
{
    // Checked before anything reaches the device, so a refusal writes nothing.
    if (m_columns > MaxColumns)
        return false;
    CompoundFile file;
    // BIFF5 readers look for a stream of this name.
    file.addStream(QStringLiteral("Book"), bookStream());
    return file.write(device);
}
