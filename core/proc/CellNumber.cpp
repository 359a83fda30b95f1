/*
 * Reads a number as people type it in a cell, exactly and without a double. First plain brings
 * full-width characters to ASCII and strips the currency marks; then one pattern splits sign,
 * digits, fraction and exponent; last the digits are put together again as plain decimal text for
 * Currency::parse.
 */
#include "core/proc/CellNumber.h"

#include <QRegularExpression>

namespace {

// The text with full-width digits, point and signs as their ASCII forms and the currency marks taken off.
QString plain(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            s += QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0E)
            s += QLatin1Char('.');
        else if (u == 0xFF0D || u == 0x2212)
            s += QLatin1Char('-');
        else if (u == 0xFF0B)
            s += QLatin1Char('+');
        else if (u == 0x3000)
            s += QLatin1Char(' ');
        else
            s += c;
    }
    s = s.trimmed();
    QString sign;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        sign = s.left(1);
        s = s.mid(1).trimmed();
    }
    if (s.startsWith(QChar(0x00A5)) || s.startsWith(QChar(0xFFE5)))
        s = s.mid(1).trimmed();
    if (s.endsWith(QChar(0x5143)))
        s = s.chopped(1).trimmed();
    // The sign may stand before or after the currency mark, but only one is taken: a second one
    // stays in the text and fails the pattern.
    if (sign.isEmpty() && (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')))) {
        sign = s.left(1);
        s = s.mid(1);
    }
    return sign + s;
}

} // namespace

CellNumber CellNumber::read(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^([-+]?)(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?(?:[eE]([-+]?\\d{1,4}))?$"));
    CellNumber result;
    const QRegularExpressionMatch m = shape.match(plain(text));
    if (!m.hasMatch())
        return result;
    QString whole = m.captured(2).remove(QLatin1Char(','));
    QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return result;
    // The exponent moves the point within the digits, so that nothing passes through a double.
    const int exponent = m.captured(4).toInt();
    QString digits = whole + fraction;
    // 1.25e3 gives digits 125 and point 1 + 3 = 4, padded to 1250; 5e-3 gives point -2, padded to
    // 005 with point 0, so 0.005.
    qsizetype point = whole.size() + exponent;
    // Stops a huge exponent from padding thousands of zeros; a zero stays a number whatever its
    // exponent.
    if (point > 40 || point < -40) {
        result.kind = digits.count(QLatin1Char('0')) == digits.size() ? Kind::Number : Kind::OutOfRange;
        return result;
    }
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    whole = digits.left(point);
    fraction = digits.mid(point);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Keeps the full count, while the text to parse is cut, not rounded, to four places: 1.23456
    // is parsed as 1.2345 with decimals 5.
    result.decimals = int(fraction.size());
    QString exact = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty())
        exact += QLatin1Char('.') + fraction.left(4);
    const std::optional<Currency> value = Currency::parse(exact);
    result.kind = value ? Kind::Number : Kind::OutOfRange;
    if (value)
        result.value = *value;
    return result;
}
