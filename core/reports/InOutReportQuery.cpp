/*
 * Builds two grouped SELECT statements from shared text and runs them into result sets. The member
 * given to the constructor becomes a document kind, a sign and a grouping; the grouping picks the
 * joins and columns that differ, while tables, conditions and parameters are common to both
 * statements. The SELECT lists give no aliases, so the field lists and the header's enums have to
 * follow their column order. The detail needs a second pass in memory, which fills in the average
 * price.
 */
#include "core/reports/InOutReportQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

namespace {

// The documents of the range and kind with their lines and goods; each grouping adds its own joins.
const QString Documents = QStringLiteral("FROM Trans t JOIN List l ON l.TransId = t.TransId "
                                         "JOIN Goods g ON g.GoodsId = l.GoodsId ");
// The placeholders are bound from parameters(). The text ends in a space because GROUP BY is
// appended straight to it.
const QString Conditions =
    QStringLiteral("WHERE t.TransDate BETWEEN :first AND :last AND t.TransTypeId = :kind ");

// The SQL that depends on the grouping, once per statement. The joins go between Documents and
// Conditions, so they have to end in a space and may use the aliases t, l and g.
struct Group
{
    QString summaryJoins, summaryKey, summaryName;
    QString detailJoins, detailKey, detailName;
};

Group groupOf(InOutReportQuery::Grouping grouping)
{
    using G = InOutReportQuery::Grouping;
    const QString goodsType = QStringLiteral("JOIN GoodsType gt ON gt.GoodsTypeId = g.GoodsTypeId ");
    const QString cust = QStringLiteral("JOIN Cust c ON c.CustId = t.CustId ");
    switch (grouping) {
    case G::GoodsType:
        return {goodsType, QStringLiteral("gt.GoodsTypeId"), QStringLiteral("gt.GoodsTypeName"),
                goodsType, QStringLiteral("gt.GoodsTypeId"), QStringLiteral("gt.GoodsTypeName")};
    case G::Cust:
        return {cust, QStringLiteral("c.CustId"), QStringLiteral("c.CustName"),
                cust, QStringLiteral("c.CustId"), QStringLiteral("c.CustName")};
    // The detail groups by category key and partner name: partners A and B of category 5 get
    // separate detail rows, all with GroupKey 5, the key of the single summary row.
    case G::CustType:
        // A partner whose category is gone still has its detail rows, but no summary row.
        return {cust + QStringLiteral("JOIN CustType ct ON ct.CustTypeId = c.CustTypeId "),
                QStringLiteral("ct.CustTypeId"), QStringLiteral("ct.CustTypeName"),
                cust, QStringLiteral("c.CustTypeId"), QStringLiteral("c.CustName")};
    }
    return {};
}

} // namespace

InOutReportQuery::Definition InOutReportQuery::definition(Member member)
{
    switch (member) {
    case Member::GoodsIn:
        return {AppState::_TransIn, false, Grouping::GoodsType};
    case Member::GoodsOut:
        return {AppState::_TransOut, true, Grouping::GoodsType};
    case Member::CustIn:
        return {AppState::_TransIn, false, Grouping::Cust};
    case Member::CustOut:
        return {AppState::_TransOut, true, Grouping::Cust};
    case Member::CustTypeOut:
        return {AppState::_TransOut, true, Grouping::CustType};
    }
    return {};
}

FieldList InOutReportQuery::summaryFields()
{
    return {{QStringLiteral("GroupName"), FieldType::Text},
            {QStringLiteral("Quantity"), FieldType::Currency},
            {QStringLiteral("Amount"), FieldType::Currency},
            {QStringLiteral("GroupKey"), FieldType::Integer}};
}

FieldList InOutReportQuery::detailFields()
{
    return {{QStringLiteral("GoodsKey"), FieldType::Text},
            {QStringLiteral("GoodsName"), FieldType::Text},
            {QStringLiteral("GoodsUnits"), FieldType::Text},
            {QStringLiteral("Quantity"), FieldType::Currency},
            {QStringLiteral("AveragePrice"), FieldType::Currency},
            {QStringLiteral("Amount"), FieldType::Currency},
            {QStringLiteral("GoodsCode"), FieldType::Text},
            {QStringLiteral("GoodsPinYin"), FieldType::Text},
            {QStringLiteral("GroupName"), FieldType::Text},
            {QStringLiteral("TransMemo"), FieldType::Text},
            {QStringLiteral("GroupKey"), FieldType::Integer}};
}

InOutReportQuery::InOutReportQuery(Member member) : m_definition(definition(member)) {}

// For GoodsOut the list becomes gt.GoodsTypeName, -SUM(l.ListCount), -SUM(l.ListTotal),
// gt.GoodsTypeId; for a member that is not negated the sign is empty. The name has to be in GROUP
// BY as well, since it is selected outside an aggregate.
QString InOutReportQuery::summarySql() const
{
    const Group g = groupOf(m_definition.grouping);
    const QString sign = m_definition.negated ? QStringLiteral("-") : QString();
    return QStringLiteral("SELECT %1, %2SUM(l.ListCount), %2SUM(l.ListTotal), %3 ")
               .arg(g.summaryName, sign, g.summaryKey) +
           Documents + g.summaryJoins + Conditions +
           QStringLiteral("GROUP BY %1, %2").arg(g.summaryKey, g.summaryName);
}

// The memo is part of the grouping, so one goods under two memos gives two rows. HAVING drops
// groups whose counts cancel out, such as +3 and -3, which would leave fillDetail() dividing by
// zero.
QString InOutReportQuery::detailSql() const
{
    const Group g = groupOf(m_definition.grouping);
    const QString sign = m_definition.negated ? QStringLiteral("-") : QString();
    // The average price is worked out from the two sums afterwards, exactly: 0 here holds its place.
    return QStringLiteral("SELECT g.GoodsKey, g.GoodsName, g.GoodsUnits, %1SUM(l.ListCount), 0, "
                          "%1SUM(l.ListTotal), g.GoodsCode, g.GoodsPinYin, %2, t.TransMemo, %3 ")
               .arg(sign, g.detailName, g.detailKey) +
           Documents + g.detailJoins + Conditions +
           QStringLiteral("GROUP BY %1, %2, g.GoodsKey, g.GoodsName, g.GoodsUnits, g.GoodsCode, g.GoodsPinYin, "
                          "t.TransMemo HAVING SUM(l.ListCount) <> 0")
               .arg(g.detailKey, g.detailName);
}

QVariantMap InOutReportQuery::parameters(const ReportPeriod::Range& range) const
{
    return {{QStringLiteral("first"), range.first},
            {QStringLiteral("last"), range.last},
            {QStringLiteral("kind"), m_definition.transTypeId}};
}

bool InOutReportQuery::fillSummary(ODBCConn& conn, ResultSet& summary, const ReportPeriod::Range& range) const
{
    return summary.fill(conn, summarySql(), parameters(range));
}

// The price is amount by quantity: sums of -10 and -50 come back from an outbound query as 10 and
// 50 and give 5. It has to be set after the fill, which brings only the placeholder.
bool InOutReportQuery::fillDetail(ODBCConn& conn, ResultSet& detail, const ReportPeriod::Range& range) const
{
    if (!detail.fill(conn, detailSql(), parameters(range)))
        return false;
    // Both sums carry the same sign, so the quotient is the price either way; no group sums to zero.
    for (int rowId = 0; rowId < detail.rowCount(); ++rowId)
        detail.setCurrency(rowId, DetailAveragePrice,
                           detail.currencyAt(rowId, DetailAmount) / detail.currencyAt(rowId, DetailQuantity));
    return true;
}
