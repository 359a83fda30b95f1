#pragma once

#include "core/datalib/ResultSet.h"
#include "core/proc/ReportPeriod.h"

#include <QDate>
#include <memory>
#include <vector>

class ODBCConn;
template <typename T> class IdIndex;

// The stock value at the end of each month of a range. For the month of today (and a range that reaches it)
// the point is today and its value the 库存金额 total of the current stock report, Σ GoodsStorage ×
// GoodsCost over every goods, each product rounded as there. For a day before, it is that value less what
// the lines dated after the day are worth at their goods' cost of now (summed exactly, rounded once): each
// goods' stock of that day at its cost of now. A range that ends inside a past month ends its last point on
// its last day.
//
// Why the cost of now: under the moving average a goods' unit cost changes only when stock comes in (the
// posting recomputes it then, or the clerk sets it in the goods editor); every other movement takes stock
// out or puts it back at the cost it has. The cost each goods had in the past is not stored and cannot be
// worked back from the lines (a hand-set cost and the deletion of a stock-in change it without a line), so
// the curve values every day's quantities at one consistent price, the one the current stock report uses:
// it moves only with the stock held, ends exactly on the report's figure, and is exact for every day after
// a goods' last stock-in.
class StockValueTrendQuery
{
public:
    enum Field { MonthName, Day, Value };
    static const FieldList& fields();

    explicit StockValueTrendQuery(ODBCConn& conn) : m_conn(conn) {}

    // One row per month of the range that has begun by today. None when a query fails or a value leaves
    // the 64-bit range; the connection's lastError says why.
    std::unique_ptr<ResultSet> run(const ReportPeriod::Range& range, const QDate& today);

private:
    // What the lines after the first point are worth at their goods' cost of now, exactly (ticks × ticks),
    // per stretch: stretch i holds the lines dated after point i − 1 up to point i, the last one those after
    // the last point.
    using Worth = std::vector<__int128>;
    // The lines read once and placed by their document's day, as the movement summary sums them.
    bool worthInOnePass(const std::vector<QDate>& days, const ResultSet& goods, const IdIndex<int>& rowOfGoods,
                        Worth& worth);
    // The server sums them itself, which is faster than reading them across the connection.
    bool worthOnServer(const std::vector<QDate>& days, Worth& worth);

    ODBCConn& m_conn;
};
