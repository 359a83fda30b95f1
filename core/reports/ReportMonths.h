#pragma once

#include "core/proc/ReportPeriod.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class ODBCConn;

// The calendar months a range of days touches, for the reports that show one figure per month.
namespace ReportMonths {

// The first day of every month from the range's first month to its last, in order; none when the range is
// empty (its first day after its last).
QList<QDate> of(const ReportPeriod::Range& range);
// The months of the range worth showing, so that 显示所有 does not span centuries: up to the month of today
// or of the last document, whichever is later, and back to the first document's month, or to the twelve
// months up to the last one shown where the documents are younger.
// None when the query fails (the connection's lastError says why).
std::optional<QList<QDate>> withData(ODBCConn& conn, const ReportPeriod::Range& range, const QDate& today);
// The month's name in a table: "2026年3月".
QString name(const QDate& month);
// The month's key as the stored dates begin: "2026-03".
QString key(const QDate& month);
QDate lastDay(const QDate& month);

} // namespace ReportMonths
