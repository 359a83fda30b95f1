/*
 * Turns a period kind into its first and last day by date arithmetic on the given day.
 */
#include "core/proc/ReportPeriod.h"

namespace ReportPeriod {

const QStringList& names()
{
    static const QStringList entries = {QStringLiteral("显示当天"), QStringLiteral("显示当月"),
                                        QStringLiteral("显示上月"), QStringLiteral("显示当年"),
                                        QStringLiteral("显示上年"), QStringLiteral("显示所有")};
    return entries;
}

Range bounds(Kind kind, const QDate& today)
{
    const int year = today.year();
    switch (kind) {
    case Today:
        return {today, today};
    case ThisMonth:
        return {QDate(year, today.month(), 1), today};
    case LastMonth: {
        // Going back by the day of the month reaches the last day of the month before: 2024-03-15
        // less 15 days is 2024-02-29. Reading year and month from that day also carries January
        // back to December.
        const QDate lastDay = today.addDays(-today.day());
        return {QDate(lastDay.year(), lastDay.month(), 1), lastDay};
    }
    case ThisYear:
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    case LastYear:
        return {QDate(year - 1, 1, 1), QDate(year - 1, 12, 31)};
    case All:
        return {QDate(1900, 1, 1), QDate(year + 30, 12, 31)};
    }
    return {today, today};
}

} // namespace ReportPeriod
