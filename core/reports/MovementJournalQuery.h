#pragma once

#include "core/datalib/ResultSet.h"
#include "core/proc/ReportPeriod.h"

class ODBCConn;

// The movement journal: every document line of a range of days (both included) with its document's kind,
// date, number, partner, operator and memo, ordered by date and then by kind name. Inner joins: a line whose
// goods is gone, or a document whose kind, partner or operator is gone, is not listed. Texts are taken whole.
class MovementJournalQuery
{
public:
    enum class Kind {
        All,
        StockIn,
        StockOut,
        Other, // neither stock-in nor stock-out: initial stock, stock-taking and every change type
    };

    // The fields, in order.
    enum Column {
        TransTypeName,
        TransDate,
        TransCode,
        GoodsName,
        GoodsUnits,
        ListCount,
        ListPrice,
        ListTotal,
        GoodsKey,
        GoodsCode,
        GoodsPinYin,
        CustName,
        UserName,
        TransMemo,
        CustId,
        GoodsTypeId,
        GoodsId,
        TransId,
    };
    static FieldList fields();

    // False, with the journal as it was and the connection's lastError saying why, when the query fails.
    static bool fill(ODBCConn& conn, ResultSet& journal, const ReportPeriod::Range& range, Kind kind);
};
