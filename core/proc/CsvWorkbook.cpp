/*
 * Builds the whole CSV text in memory and hands it to a device in one write. The constructor puts
 * the byte-order mark, for UTF-8, and the header line first; each addRow() then turns its cells to
 * text with field(), and addLine() quotes, joins and encodes them onto m_text. field() runs before
 * quoted(), so an added apostrophe ends up inside the quotes: =A1,B1 is written as "'=A1,B1".
 */
#include "core/proc/CsvWorkbook.h"

#include "core/proc/Currency.h"

#include <QDate>
#include <QIODevice>

#include <algorithm>

namespace {

QString field(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        QString s = v.value<Currency>().toString(4);
        // The point stops the removal of zeros, so 100.0000 becomes 100. and then 100, not 1.
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    // Numbers return before the formula check below, so -5 keeps its minus without an apostrophe.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toString();
    // A text a spreadsheet would run: its first character makes it a formula.
    QString text = v.toString();
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    return text;
}

QString quoted(const QString& s)
{
    const bool needs = s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) ||
                       s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
                       (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()));
    if (!needs)
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

CsvWorkbook::CsvWorkbook(const QStringList& header, Encoding encoding)
    : m_encoder(encoding == Encoding::Utf8 ? QStringEncoder(QStringConverter::Utf8) : QStringEncoder("GB18030")),
      m_text(encoding == Encoding::Utf8 ? "\xEF\xBB\xBF" : "")
{
    QStringList captions;
    for (const QString& caption : header)
        captions << field(caption);
    addLine(captions);
}

void CsvWorkbook::addLine(const QStringList& fields)
{
    // A table of a hundred thousand rows: no line costs an allocation of its own, and its encoding goes straight
    // onto the end of the text.
    m_line.resize(0);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_line += QLatin1Char(',');
        m_line += quoted(fields[i]);
    }
    m_line += QLatin1String("\r\n");
    const qsizetype at = m_text.size();
    const qsizetype room = m_encoder.requiredSpace(m_line.size());
    // Doubling the capacity keeps copying rare as the text grows; reserving just the room needed
    // could move it for each line.
    if (m_text.capacity() < at + room)
        m_text.reserve(std::max(2 * m_text.capacity(), at + room));
    // requiredSpace() is an upper bound, so the text is stretched to it and then cut to where the
    // encoder stopped.
    m_text.resize(at + room);
    char* end = m_encoder.appendToBuffer(m_text.data() + at, m_line);
    m_text.truncate(end - m_text.constData());
}

void CsvWorkbook::addRow(const QVariantList& cells)
{
    QStringList fields;
    fields.reserve(cells.size());
    for (const QVariant& v : cells)
        fields << field(v);
    addLine(fields);
}

bool CsvWorkbook::write(QIODevice* device) const
{
    // A short write counts as failure.
    return device->write(m_text) == m_text.size();
}
