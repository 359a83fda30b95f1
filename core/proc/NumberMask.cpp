/*
 * Builds masks from a column's decimals, a pixel width or a text, and uses them to show values,
 * read entries and build a validator expression. Three fields drive it: integer places, decimals
 * and the point. Format, parse and inputExpression charge a sign to the integer places alike, and
 * each treats the null mask separately.
 */
#include "core/proc/NumberMask.h"

#include <algorithm>

NumberMask NumberMask::grid(int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    if (decimals == 0)
        return NumberMask(15, false, 0);
    return NumberMask(14 - decimals, true, decimals);
}

NumberMask NumberMask::box(int widthPixels, int decimals)
{
    // A width of 70 with 2 decimals gives 10 places: 7 integer places, the point and 2 decimals.
    // The minimum of one place keeps the clamp below valid, and a width under 14 leaves the point
    // alone.
    const int places = std::max(1, widthPixels / 7);
    decimals = std::clamp(decimals, 0, places - 1);
    return NumberMask(places - decimals - 1, true, decimals);
}

NumberMask NumberMask::fromPattern(QStringView pattern)
{
    int integerPlaces = 0;
    int decimals = 0;
    bool point = false;
    for (QChar c : pattern) {
        if (c == QLatin1Char('9') || c == QLatin1Char('#')) {
            // Digits go to the integer places until the point is seen, then to the decimals; a
            // second point makes the mask null.
            ++(point ? decimals : integerPlaces);
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return NumberMask();
        }
    }
    if (decimals > 4)
        return NumberMask();
    return NumberMask(integerPlaces, point, decimals);
}

QString NumberMask::pattern() const
{
    QString s(m_integerPlaces, QLatin1Char('9'));
    if (m_point)
        s += QLatin1Char('.') + QString(m_decimals, QLatin1Char('9'));
    return s;
}

QString NumberMask::format(Currency value) const
{
    if (isNull())
        return value.toString(4);
    QString s = value.toString(m_decimals);
    if (m_point && m_decimals == 0)
        s += QLatin1Char('.');
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // The length before the point includes the minus sign: "-12.50" needs 3 integer places and
    // turns to stars in a mask with 2.
    if ((dot < 0 ? s.size() : dot) > m_integerPlaces)
        return QString(places(), QLatin1Char('*'));
    return s.rightJustified(places(), QLatin1Char(' '));
}

std::optional<Currency> NumberMask::parse(QStringView text) const
{
    const QStringView s = text.trimmed();
    if (s.isEmpty())
        return Currency();
    qsizetype i = 0;
    const bool signed_ = s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+');
    if (signed_)
        ++i;
    int integerDigits = 0;
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i)
        ++integerDigits;
    int decimalDigits = 0;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        if (!m_point && !isNull())
            return std::nullopt;
        for (++i; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i)
            ++decimalDigits;
    }
    // Leftover characters, or a sign or point without any digit, give no value.
    if (i != s.size() || integerDigits + decimalDigits == 0)
        return std::nullopt;
    if (!isNull() && (integerDigits + (signed_ ? 1 : 0) > m_integerPlaces || decimalDigits > m_decimals))
        return std::nullopt;
    return Currency::parse(s.toString());
}

QString NumberMask::inputExpression() const
{
    if (isNull())
        return QStringLiteral("^ *[-+]?\\d*(\\.\\d{0,4})? *$");
    QString integer;
    // With 3 integer places this accepts a sign and up to 2 digits, or up to 3 digits unsigned. A
    // sign alone passes while typing, though parse refuses it.
    if (m_integerPlaces > 0)
        integer = QStringLiteral("(?:[-+]\\d{0,%1}|\\d{0,%2})").arg(m_integerPlaces - 1).arg(m_integerPlaces);
    QString fraction;
    if (m_point)
        fraction = QStringLiteral("(?:\\.\\d{0,%1})?").arg(m_decimals);
    return QStringLiteral("^ *") + integer + fraction + QStringLiteral(" *$");
}
