/*
 * Turns text into ten-thousandths and back, and does the arithmetic that needs more than 64 bits.
 * Products and quotients are formed in 128 bits, rounded once by a shared helper, then brought
 * back to 64: the plain operators cast, while the checked forms test the range and give an empty
 * result. Formatting uses the same rounding, so printed and computed amounts agree on halves.
 */
#include "core/proc/Currency.h"

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Divides with rounding half away from zero; 128-bit intermediates keep products of two amounts exact.
__int128 divideRoundedWide(__int128 numerator, __int128 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Integer division truncates toward zero, so the remainder decides the last step: -15 / 10 has
    // quotient -1 and remainder 5, giving -2. The sign comes from the numerator because the
    // quotient may be 0, as in -6 / 10, which gives -1.
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    if (remainder < 0)
        remainder = -remainder;
    if (remainder * 2 >= denominator)
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

int64_t divideRounded(__int128 numerator, __int128 denominator)
{
    return int64_t(divideRoundedWide(numerator, denominator));
}

std::optional<int64_t> narrowed(__int128 ticks)
{
    if (ticks < __int128(INT64_MIN) || ticks > __int128(INT64_MAX))
        return std::nullopt;
    return int64_t(ticks);
}

} // namespace

std::optional<Currency> Currency::parse(const QString& text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    if (s.isEmpty())
        return std::nullopt;
    bool negative = false;
    int i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        i = 1;
    }
    __int128 whole = 0;
    // Counts digits on both sides of the point, so ".5" and "5." pass while "-" and "." do not.
    int digits = 0;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i, ++digits) {
        whole = whole * 10 + (s[i].unicode() - '0');
        // Checking at each digit keeps a long string from overflowing the accumulator.
        if (whole > __int128(INT64_MAX / Scale))
            return std::nullopt;
    }
    __int128 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        for (; i < s.size() && isAsciiDigit(s[i]); ++i, ++digits) {
            int d = s[i].unicode() - '0';
            // Only the fifth decimal decides the rounding: 1.23456 keeps 2345 and rounds up to
            // 12346 ticks.
            if (fractionDigits < 4) {
                fraction = fraction * 10 + d;
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundUp = d >= 5;
                ++fractionDigits;
            }
        }
    }
    if (i != s.size() || digits == 0)
        return std::nullopt;
    // "3.5" has fraction 5, padded to 5000, so the ticks are 35000.
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    __int128 ticks = whole * Scale + fraction + (roundUp ? 1 : 0);
    return Currency(int64_t(negative ? -ticks : ticks));
}

Currency Currency::fromText(const QString& text)
{
    return parse(text).value_or(Currency());
}

Currency Currency::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    int64_t unit = 1;
    for (int k = decimals; k < 4; ++k)
        unit *= 10;
    return Currency(divideRounded(m_ticks, unit) * unit);
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const int64_t ticks = rounded(decimals).m_ticks;
    // Adding 1 before negating avoids overflow for INT64_MIN, whose magnitude does not fit
    // int64_t.
    const uint64_t magnitude = ticks < 0 ? uint64_t(-(ticks + 1)) + 1 : uint64_t(ticks);
    QString result = QString::number(magnitude / Scale);
    if (decimals > 0) {
        // Padding keeps inner zeros: 1.05 leaves 500, which must read 0500 before the cut to 05.
        QString fraction = QString::number(magnitude % Scale).rightJustified(4, QLatin1Char('0'));
        result += QLatin1Char('.') + fraction.left(decimals);
    }
    // The sign follows the rounded value, so -0.001 at two decimals prints 0.00.
    if (ticks < 0)
        result.prepend(QLatin1Char('-'));
    return result;
}

Currency Currency::operator*(Currency o) const
{
    return Currency(divideRounded(__int128(m_ticks) * o.m_ticks, Scale));
}

Currency Currency::operator/(Currency o) const
{
    return Currency(divideRounded(__int128(m_ticks) * Scale, o.m_ticks));
}

Currency Currency::mulAddDiv(Currency a, Currency b, Currency c, Currency d)
{
    // a × b carries the scale twice, so c is scaled once more to match, and dividing by d leaves
    // one scale: (2 × 3 + 4) / 4 is 1000000000 / 40000 = 25000 ticks, or 2.5.
    return Currency(divideRounded(__int128(a.m_ticks) * b.m_ticks + __int128(c.m_ticks) * Scale, d.m_ticks));
}

std::optional<Currency> Currency::checkedSum(Currency a, Currency b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a.m_ticks, b.m_ticks, &sum))
        return std::nullopt;
    return Currency(sum);
}

std::optional<Currency> Currency::checkedDifference(Currency a, Currency b)
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(a.m_ticks, b.m_ticks, &difference))
        return std::nullopt;
    return Currency(difference);
}

std::optional<Currency> Currency::checkedProduct(Currency a, Currency b)
{
    const auto ticks = narrowed(divideRoundedWide(__int128(a.m_ticks) * b.m_ticks, Scale));
    return ticks ? std::optional<Currency>(Currency(*ticks)) : std::nullopt;
}

std::optional<Currency> Currency::checkedMulAddDiv(Currency a, Currency b, Currency c, Currency d)
{
    const auto ticks =
        narrowed(divideRoundedWide(__int128(a.m_ticks) * b.m_ticks + __int128(c.m_ticks) * Scale, d.m_ticks));
    return ticks ? std::optional<Currency>(Currency(*ticks)) : std::nullopt;
}
