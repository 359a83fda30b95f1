#pragma once

#include <QtGlobal>

// Dates are stored as "yyyy-MM-dd" text (anything after the day is ignored). Their day number, as
// QDate::toJulianDay gives it; 0 when the text holds no date.
qint64 storedDayNumber(const char* text, qsizetype size);
