#pragma once

#include <QDate>
#include <QStringList>

// The ready-made periods of the reports' date range selector, as functions of a given "today", so that
// every bound can be checked for any day without a window.
namespace ReportPeriod {

// In the order of the selector's list.
enum Kind { Today, ThisMonth, LastMonth, ThisYear, LastYear, All };

struct Range
{
    QDate first;
    QDate last; // inclusive
};

// The list entries, indexed by Kind.
const QStringList& names();
Range bounds(Kind kind, const QDate& today);

} // namespace ReportPeriod
