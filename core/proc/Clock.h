#pragma once

#include <QDate>
#include <QDateTime>

// The program's idea of "today" and "now"; tests fix them so that nothing depends on the machine's clock.
namespace Clock {

QDate today();
QDateTime now();
void setNow(const QDateTime& fixed); // an invalid value returns to the system clock
QDateTime fixedNow(); // the value set with setNow, invalid while the system clock runs

} // namespace Clock
