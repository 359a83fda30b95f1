/*
 * Turns a range of days into a list of month starts, and trims an overly wide range to the months
 * around the stored documents before listing them.
 */
#include "core/reports/ReportMonths.h"

#include "core/datalib/ResultSet.h"

#include <algorithm>

namespace ReportMonths {

QList<QDate> of(const ReportPeriod::Range& range)
{
    QList<QDate> months;
    if (!range.first.isValid() || !range.last.isValid() || range.first > range.last)
        return months;
    // Comparing month starts keeps the last month in: 31 January to 1 March gives three months.
    const QDate end(range.last.year(), range.last.month(), 1);
    for (QDate m(range.first.year(), range.first.month(), 1); m <= end; m = m.addMonths(1))
        months.append(m);
    return months;
}

std::optional<QList<QDate>> withData(ODBCConn& conn, const ReportPeriod::Range& range, const QDate& today)
{
    ResultSet bounds({{QStringLiteral("first"), FieldType::Date}, {QStringLiteral("last"), FieldType::Date}});
    if (!bounds.fill(conn, QStringLiteral("SELECT MIN(TransDate), MAX(TransDate) FROM Trans")))
        return std::nullopt;
    const QDate firstDocument = bounds.rowCount() ? bounds.dateAt(0, 0) : QDate();
    const QDate lastDocument = bounds.rowCount() ? bounds.dateAt(0, 1) : QDate();
    const QDate last = std::min(range.last, lastDocument.isValid() ? std::max(today, lastDocument) : today);
    // Eleven months back plus the last month makes twelve: March 2026 reaches back to April 2025.
    const QDate yearBack = QDate(last.year(), last.month(), 1).addMonths(-11);
    const QDate earliest = firstDocument.isValid() ? std::min(firstDocument, yearBack) : yearBack;
    // If trimming leaves the first day after the last, of() returns an empty list.
    return of({std::max(range.first, earliest), last});
}

QString name(const QDate& month)
{
    return QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
}

QString key(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

QDate lastDay(const QDate& month)
{
    // Stepping back from the next month's first day copes with month lengths and leap years.
    return QDate(month.year(), month.month(), 1).addMonths(1).addDays(-1);
}

} // namespace ReportMonths
