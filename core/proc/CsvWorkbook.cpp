/*
 * Builds the whole file in memory as UTF-8 bytes and hands it to a device in one write. The
 * constructor lays down the mark and the header, and added rows follow in call order. A cell is
 * turned into text by its type first and quoted afterwards, so the quoting rules see the final
 * text.
 */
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
        // 12.5000 becomes 12.5; 100.0000 loses its zeros only up to the point, which is then
        // dropped, so the zeros of 100 stay.
        QString s = v.value<Currency>().toString(4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Fifteen significant digits print 0.1 as 0.1, without the binary noise that seventeen would
    // show.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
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

CsvWorkbook::CsvWorkbook(const QStringList& header) : m_text("\xEF\xBB\xBF")
{
    addLine(header);
}

void CsvWorkbook::addLine(const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_text += ',';
        m_text += quoted(fields[i]).toUtf8();
    }
    m_text += "\r\n";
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
