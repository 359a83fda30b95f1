#pragma once

#include "core/proc/Currency.h"

#include <QMetaType>
#include <QString>
#include <optional>

// A numeric input mask: a number of integer digit places, optionally a decimal point and decimal places.
// Its text form is the mask as screens and printed layouts carry it: "9" per digit place and "." for the
// point ("999999999999.99"). A null mask stands for the default number format.
class NumberMask
{
public:
    NumberMask() = default;
    // The grid column mask: 15 places, 14 - d integer places, the point and d decimals; d = 0 gives 15
    // integer places and no point.
    static NumberMask grid(int decimals);
    // The mask of a quantity or price box: one place per 7 pixels of width, the point in place n - d; with
    // d = 0 the point takes the last place (n - 1 integer places followed by the point).
    static NumberMask box(int widthPixels, int decimals);
    // Reads a mask's text form; null when the text is not a numeric mask.
    static NumberMask fromPattern(QStringView pattern);

    bool isNull() const { return m_integerPlaces == 0 && !m_point; }
    int integerPlaces() const { return m_integerPlaces; }
    int decimals() const { return m_decimals; }
    bool hasPoint() const { return m_point; }
    int places() const { return m_integerPlaces + (m_point ? 1 : 0) + m_decimals; }
    QString pattern() const;

    // The value rounded to the mask's decimals, right-aligned in its places; a minus sign takes an integer
    // place, and a value that does not fit fills every place with "*". The null mask gives the value with
    // its four decimals, unpadded.
    QString format(Currency value) const;
    // Typed text back to a value: blanks around it are ignored, blank text is zero; a sign, at most the
    // integer places (the sign counts as one) and at most the decimals. No value when the text breaks the
    // mask.
    std::optional<Currency> parse(QStringView text) const;
    // A regular expression that accepts every text on the way to a valid entry (for a validator).
    QString inputExpression() const;

private:
    NumberMask(int integerPlaces, bool point, int decimals)
        : m_integerPlaces(integerPlaces), m_decimals(decimals), m_point(point)
    {
    }
    int m_integerPlaces = 0;
    int m_decimals = 0;
    bool m_point = false;
};

Q_DECLARE_METATYPE(NumberMask)
