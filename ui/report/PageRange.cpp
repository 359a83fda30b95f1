/*
 * Turns a typed page list into page indexes, piece by piece between commas; one bad piece rejects
 * the whole list.
 */
#include "ui/report/PageRange.h"

#include <QRegularExpression>

namespace PageRange {

std::optional<QList<int>> parse(const QString& text, int pageCount)
{
    // Nine digits at most, so toInt() cannot overflow.
    static const QRegularExpression part(QStringLiteral("^\\s*(\\d{1,9})\\s*(?:[-－~]\\s*(\\d{1,9})\\s*)?$"));
    QList<int> pages;
    QString list = text;
    list.replace(QChar(u'，'), QLatin1Char(','));
    for (const QString& piece : list.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const QRegularExpressionMatch m = part.match(piece);
        if (!m.hasMatch())
            return std::nullopt;
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (from < 1 || to < from)
            return std::nullopt;
        // With 4 pages "3-9" gives indexes 2 and 3, and "7" adds nothing; repeated pages stay
        // repeated.
        for (int p = from; p <= std::min(to, pageCount); ++p)
            pages.append(p - 1);
    }
    if (pages.isEmpty())
        return std::nullopt;
    return pages;
}

} // namespace PageRange
