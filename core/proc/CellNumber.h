#pragma once

#include "core/proc/Currency.h"

#include <QString>

// The number an office types or a spreadsheet stores in a cell, read exactly: blanks around it, a sign, a
// leading ¥ or ￥, a trailing 元, full-width digits, point and sign, thousands separators only where each
// comma is followed by exactly three digits ("1,234.5"; "12,5" is no number), and an exponent ("1e3" is
// 1000). Beyond four decimals the value is not rounded: the decimals are counted, so that a caller can
// refuse what it cannot hold.
struct CellNumber
{
    enum class Kind { Number, NotNumber, OutOfRange } kind = Kind::NotNumber;
    Currency value;   // to four decimals, when a Number
    int decimals = 0; // significant decimals the text holds (trailing zeros not counted)

    static CellNumber read(const QString& text);
};
