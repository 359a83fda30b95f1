#include "core/proc/CsvWorkbook.h"

#include "core/proc/Currency.h"

#include <QDate>
#include <QIODevice>

namespace {

QString field(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        QString s = v.value<Currency>().toString(4);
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
    : m_encoding(encoding), m_text(encoding == Encoding::Utf8 ? "\xEF\xBB\xBF" : "")
{
    QStringList captions;
    for (const QString& caption : header)
        captions << field(caption);
    addLine(captions);
}

void CsvWorkbook::addLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += quoted(fields[i]);
    }
    line += QStringLiteral("\r\n");
    if (m_encoding == Encoding::Utf8)
        m_text += line.toUtf8();
    else
        m_text += QByteArray(m_gbk(line));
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
    return device->write(m_text) == m_text.size();
}
