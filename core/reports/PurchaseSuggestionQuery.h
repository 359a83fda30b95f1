#pragma once

#include "core/datalib/ResultSet.h"

#include <QDate>
#include <memory>
#include <optional>

class ODBCConn;

// What to order: every goods of an existing category whose stock is below its lower limit (the short list
// of 超限预警库存报表), with the quantity that brings it up to its upper limit (to the lower limit where no
// upper limit is set, or where the upper one lies below it), the supplier and unit price of its latest
// stock-in (by date, then by document: the reference purchase price, and no supplier, for a goods never
// bought), the amount, and how many months the stock lasts at the average monthly stock-out of the six months
// up to today. The detail comes in supplier name order, then goods name; the summary has one row per
// supplier with its goods and amount.
class PurchaseSuggestionQuery
{
public:
    static constexpr int Months = 6;
    enum DetailField {
        CustName, // neverBought() for goods never bought
        GoodsKey,
        GoodsName,
        GoodsUnits,
        GoodsStorage,
        GoodsDownStorage,
        GoodsUpStorage,
        Quantity,
        Price,
        Amount,
        MonthsLeft, // a figure with one decimal, or 无领用 without any stock-out in the six months
        GoodsTypeName,
        CustId, // -1 for none
        GoodsId,
        NeverBought, // 1 for the goods never bought, which come last
    };
    enum SummaryField { SupplierName, GoodsCount, SupplierAmount, SupplierId };
    static const FieldList& detailFields();
    static const FieldList& summaryFields();
    // The name of the group of goods never bought.
    static QString neverBought();

    struct Result
    {
        std::unique_ptr<ResultSet> summary;
        std::unique_ptr<ResultSet> detail;
    };

    explicit PurchaseSuggestionQuery(ODBCConn& conn) : m_conn(conn) {}

    // None when a query fails or a figure leaves its range; the connection's lastError says why.
    std::optional<Result> run(const QDate& today);

private:
    ODBCConn& m_conn;
};
