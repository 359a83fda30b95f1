#pragma once

#include "core/datalib/ResultSet.h"
#include "core/proc/ReportPeriod.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <optional>

class ODBCConn;

// What the recipients drew per month: the stock-out documents of the range, their lines summed per month and
// per recipient category (as 分类领货汇总报表 groups them), or for one recipient alone (as 领用人领货报表
// does), in amount or in quantity. Inner joins like those reports: a line whose goods, recipient or (for the
// categories) recipient category is gone is not counted.
class ConsumptionTrendQuery
{
public:
    enum class Measure { Amount, Quantity };
    // The table's fixed fields; one Currency field per series follows them, then the month's total.
    enum Field { MonthName, MonthFirst, FirstSeries };

    struct Result
    {
        QStringList series;              // the categories (or the one recipient), in name order
        std::unique_ptr<ResultSet> table; // one row per month of the range, months without any in zeros
        int totalField() const { return FirstSeries + int(series.size()); }
    };

    explicit ConsumptionTrendQuery(ODBCConn& conn) : m_conn(conn) {}

    // recipientId 0: every recipient, stacked by category. None when a query fails or a sum leaves the 64-bit
    // range; the connection's lastError says why.
    std::optional<Result> run(const ReportPeriod::Range& range, Measure measure, int recipientId,
                              const QDate& today);

private:
    // The sums per month and series (month key, series key, series name, figure): on a server grouped by
    // the server; on SQLite the documents placed in their cells first and the lines read once, as the
    // movement summary sums them.
    bool sumOnServer(ResultSet& sums, const ReportPeriod::Range& range, Measure measure, int recipientId);
    bool sumInOnePass(ResultSet& sums, const ReportPeriod::Range& range, Measure measure, int recipientId);

    ODBCConn& m_conn;
};
