/*
 * Serves the time from one process-wide value: while it is valid it replaces the system clock, for
 * dates as well.
 */
#include "core/proc/Clock.h"

namespace Clock {

namespace {
QDateTime& fixedValue()
{
    static QDateTime value;
    return value;
}
} // namespace

QDateTime now()
{
    return fixedValue().isValid() ? fixedValue() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setNow(const QDateTime& fixed)
{
    fixedValue() = fixed;
}

QDateTime fixedNow()
{
    return fixedValue();
}

} // namespace Clock
