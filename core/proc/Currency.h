#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// An exact fixed-point amount with four decimals: a count of ten-thousandths.
// Quantities, prices, amounts, stock figures and limits all use it, in memory and in storage.
class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromTicks(int64_t ticks) { return Currency(ticks); }
    static constexpr Currency fromInt(int64_t units) { return Currency(units * Scale); }
    // Parses "12", "-3.5", " 1,234.5678 "; more than four decimals are rounded half away from zero.
    static std::optional<Currency> parse(const QString& text);
    // Parses like parse(), giving zero for text that is not a number.
    static Currency fromText(const QString& text);

    constexpr int64_t ticks() const { return m_ticks; }
    constexpr bool isZero() const { return m_ticks == 0; }

    // Rounded half away from zero to `decimals` (0 to 4) places, without thousands separators.
    QString toString(int decimals = 4) const;
    Currency rounded(int decimals) const;
    double toDouble() const { return double(m_ticks) / Scale; }

    constexpr Currency operator-() const { return Currency(-m_ticks); }
    constexpr Currency operator+(Currency o) const { return Currency(m_ticks + o.m_ticks); }
    constexpr Currency operator-(Currency o) const { return Currency(m_ticks - o.m_ticks); }
    Currency& operator+=(Currency o) { m_ticks += o.m_ticks; return *this; }
    Currency& operator-=(Currency o) { m_ticks -= o.m_ticks; return *this; }
    // Product of two amounts, rounded half away from zero to four decimals.
    Currency operator*(Currency o) const;
    // Quotient of two amounts, rounded half away from zero to four decimals; the divisor must not be zero.
    Currency operator/(Currency o) const;
    // (a × b + c) / d computed exactly and rounded once, half away from zero, to four decimals; d must not be
    // zero. For formulas such as a weighted average, where rounding the product first would shift the result.
    static Currency mulAddDiv(Currency a, Currency b, Currency c, Currency d);

    // The same operations for figures on their way to storage: empty when the exact result lies outside what
    // an amount can hold, where the operators above would silently wrap.
    static std::optional<Currency> checkedSum(Currency a, Currency b);
    static std::optional<Currency> checkedDifference(Currency a, Currency b);
    static std::optional<Currency> checkedProduct(Currency a, Currency b);
    static std::optional<Currency> checkedMulAddDiv(Currency a, Currency b, Currency c, Currency d);

    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(int64_t ticks) : m_ticks(ticks) {}
    int64_t m_ticks = 0;
};

Q_DECLARE_METATYPE(Currency)
