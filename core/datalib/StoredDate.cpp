/*
 * Reads the day straight from the stored bytes, without making a string first.
 */
#include "core/datalib/StoredDate.h"

#include <QDate>

qint64 storedDayNumber(const char* text, qsizetype size)
{
    // The length is tested first, so an empty or short text is not read past its end.
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return 0;
    auto digits = [text](int from, int n) {
        int value = 0;
        for (int i = from; i < from + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const QDate d(digits(0, 4), digits(5, 2), digits(8, 2));
    return d.isValid() ? d.toJulianDay() : 0;
}
