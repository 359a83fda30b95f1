#pragma once

#include "core/datalib/ResultSet.h"
#include "core/proc/ReportPeriod.h"

class ODBCConn;

// The two grouped queries of the inbound and outbound reports: a summary per group and a detail per group,
// goods and document memo, over the stock-in or stock-out documents of a range of days (both days included).
// The members differ only in the documents they count, the sign and what they group by; stock-taking,
// initial stock and other changes never count.
//
// Outbound members negate the sums, so that stock given out shows as positive figures. The detail leaves out
// the groups whose quantity sums to zero; the summary keeps every group.
class InOutReportQuery
{
public:
    enum class Member { GoodsIn, GoodsOut, CustIn, CustOut, CustTypeOut };
    enum class Grouping {
        GoodsType, // the goods' own category
        Cust,      // the document's partner
        CustType,  // the partner's category (the detail shows the partner's name within it)
    };

    struct Definition
    {
        int transTypeId; // AppState::_TransIn or _TransOut
        bool negated;
        Grouping grouping;
    };
    static Definition definition(Member member);

    // Summary fields: GroupName, Quantity, Amount, GroupKey.
    enum SummaryField { SummaryGroupName, SummaryQuantity, SummaryAmount, SummaryGroupKey };
    // Detail fields: GoodsKey, GoodsName, GoodsUnits, Quantity, AveragePrice, Amount, GoodsCode, GoodsPinYin,
    // GroupName, TransMemo, GroupKey.
    enum DetailField {
        DetailGoodsKey,
        DetailGoodsName,
        DetailGoodsUnits,
        DetailQuantity,
        DetailAveragePrice,
        DetailAmount,
        DetailGoodsCode,
        DetailGoodsPinYin,
        DetailGroupName,
        DetailTransMemo,
        DetailGroupKey,
    };
    static FieldList summaryFields();
    static FieldList detailFields();

    explicit InOutReportQuery(Member member);

    // Each false, with the result set as it was and the connection's lastError saying why, when the query
    // fails.
    bool fillSummary(ODBCConn& conn, ResultSet& summary, const ReportPeriod::Range& range) const;
    bool fillDetail(ODBCConn& conn, ResultSet& detail, const ReportPeriod::Range& range) const;

private:
    QString summarySql() const;
    QString detailSql() const;
    QVariantMap parameters(const ReportPeriod::Range& range) const;

    Definition m_definition;
};
