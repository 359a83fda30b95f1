/*
 * Works out which goods to reorder, from whom and at what cost, querying over one connection and
 * calculating in memory. run() loads the goods below their lower limit, their stock-in lines,
 * their stock-out totals over the past months and the partner names, then brings these together by
 * goods id and partner id through hashes. The detail is filled and sorted first, because the
 * summary is built by walking the sorted detail. A failed query or a figure out of range ends the
 * run without any result, with the reason left on the connection.
 */
#include "core/reports/PurchaseSuggestionQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace {

// Appended to the goods, stock-in and stock-out queries of run(), so each of them must name the
// Goods table g. The comparison is strict: a stock of 20 with a lower limit of 20 is not short.
const QString Short = QStringLiteral("g.GoodsStorage < g.GoodsDownStorage");
const QString OutOfRange = QStringLiteral("建议采购的数量或金额超出了可以计算的范围。");

} // namespace

// The order must match DetailField, since run() writes, sorts and reads the columns by those enum
// values. A field added to one has to be added at the same place in the other.
const FieldList& PurchaseSuggestionQuery::detailFields()
{
    static const FieldList all = {
        {QStringLiteral("CustName"), FieldType::Text},
        {QStringLiteral("GoodsKey"), FieldType::Text},
        {QStringLiteral("GoodsName"), FieldType::Text},
        {QStringLiteral("GoodsUnits"), FieldType::Text},
        {QStringLiteral("GoodsStorage"), FieldType::Currency},
        {QStringLiteral("GoodsDownStorage"), FieldType::Currency},
        {QStringLiteral("GoodsUpStorage"), FieldType::Currency},
        {QStringLiteral("建议数量"), FieldType::Currency},
        {QStringLiteral("单价"), FieldType::Currency},
        {QStringLiteral("金额"), FieldType::Currency},
        {QStringLiteral("可用月数"), FieldType::Text},
        {QStringLiteral("GoodsTypeName"), FieldType::Text},
        {QStringLiteral("CustId"), FieldType::Integer},
        {QStringLiteral("GoodsId"), FieldType::Integer},
        {QStringLiteral("NeverBought"), FieldType::Integer},
    };
    return all;
}

// Tied in the same way to SummaryField, which has names of its own for the same kind of columns.
const FieldList& PurchaseSuggestionQuery::summaryFields()
{
    static const FieldList all = {
        {QStringLiteral("CustName"), FieldType::Text},
        {QStringLiteral("品种数"), FieldType::Integer},
        {QStringLiteral("金额"), FieldType::Currency},
        {QStringLiteral("CustId"), FieldType::Integer},
    };
    return all;
}

QString PurchaseSuggestionQuery::neverBought()
{
    return QStringLiteral("（无入库记录）");
}

std::optional<PurchaseSuggestionQuery::Result> PurchaseSuggestionQuery::run(const QDate& today)
{
    // Column numbers of the result set below; they follow both its field list and the select list,
    // so the three change together.
    enum { GId, GKey, GName, GUnits, GStorage, GDown, GUp, GInPrice, GType };
    ResultSet goods({{QStringLiteral("GoodsId"), FieldType::Integer},
                     {QStringLiteral("GoodsKey"), FieldType::Text},
                     {QStringLiteral("GoodsName"), FieldType::Text},
                     {QStringLiteral("GoodsUnits"), FieldType::Text},
                     {QStringLiteral("GoodsStorage"), FieldType::Currency},
                     {QStringLiteral("GoodsDownStorage"), FieldType::Currency},
                     {QStringLiteral("GoodsUpStorage"), FieldType::Currency},
                     {QStringLiteral("GoodsInPrice"), FieldType::Currency},
                     {QStringLiteral("GoodsTypeName"), FieldType::Text}});
    // The join drops goods whose category is gone. The later queries lack this join and may return
    // such goods, which does no harm: the main loop walks only the rows loaded here and looks the
    // others up by id.
    if (!goods.fill(m_conn, QStringLiteral("SELECT g.GoodsId, g.GoodsKey, g.GoodsName, g.GoodsUnits, g.GoodsStorage, "
                                           "g.GoodsDownStorage, g.GoodsUpStorage, g.GoodsInPrice, t.GoodsTypeName "
                                           "FROM Goods g JOIN GoodsType t ON t.GoodsTypeId = g.GoodsTypeId WHERE ") +
                                Short))
        return std::nullopt;

    // The latest stock-in of each short goods: by date, then by document, then by line.
    enum { BGoods, BDate, BTrans, BList, BCust, BPrice };
    ResultSet bought({{QStringLiteral("GoodsId"), FieldType::Integer},
                      {QStringLiteral("TransDate"), FieldType::Date},
                      {QStringLiteral("TransId"), FieldType::Integer},
                      {QStringLiteral("ListId"), FieldType::Integer},
                      {QStringLiteral("CustId"), FieldType::Integer},
                      {QStringLiteral("ListPrice"), FieldType::Currency}});
    // Loads every stock-in line of the short goods, not just the newest; the choice of the latest
    // is made in the loop below.
    if (!bought.fill(m_conn,
                     QStringLiteral("SELECT l.GoodsId, t.TransDate, t.TransId, l.ListId, t.CustId, l.ListPrice "
                                    "FROM Goods g JOIN List l ON l.GoodsId = g.GoodsId "
                                    "JOIN Trans t ON t.TransId = l.TransId WHERE t.TransTypeId = :kind AND ") +
                         Short,
                     {{QStringLiteral("kind"), AppState::_TransIn}}))
        return std::nullopt;
    QHash<qint64, int> latest; // goods id -> row of `bought`
    auto order = [&bought](int row) {
        return std::tuple(bought.numberAt(row, BDate), bought.numberAt(row, BTrans), bought.numberAt(row, BList));
    };
    // One pass keeps the best row so far per goods, so the query needs no particular order. The
    // hash holds row numbers, which means `bought` must stay unsorted and alive until the prices
    // have been read.
    for (int row = 0; row < bought.rowCount(); ++row) {
        auto at = latest.find(bought.numberAt(row, BGoods));
        if (at == latest.end())
            latest.insert(bought.numberAt(row, BGoods), row);
        else if (order(row) > order(*at))
            *at = row;
    }

    enum { OGoods, OCount };
    ResultSet drawn({{QStringLiteral("GoodsId"), FieldType::Integer}, {QStringLiteral("Quantity"), FieldType::Currency}});
    // Stock-out lines carry negative counts, so the sum is negated to give a positive quantity.
    // The window starts the day after the same date six months ago: for 15 March it runs from 16
    // September to 15 March, both included.
    if (!drawn.fill(m_conn,
                    QStringLiteral("SELECT l.GoodsId, CAST(-SUM(l.ListCount) AS BIGINT) "
                                   "FROM Goods g JOIN List l ON l.GoodsId = g.GoodsId "
                                   "JOIN Trans t ON t.TransId = l.TransId "
                                   "WHERE t.TransTypeId = :kind AND t.TransDate BETWEEN :first AND :last AND ") +
                        Short + QStringLiteral(" GROUP BY l.GoodsId"),
                    {{QStringLiteral("kind"), AppState::_TransOut},
                     {QStringLiteral("first"), today.addMonths(-Months).addDays(1)},
                     {QStringLiteral("last"), today}}))
        return std::nullopt;
    // Goods without a stock-out in the window have no entry here, and the lookup below then yields
    // zero.
    QHash<qint64, Currency> drawnOf;
    for (int row = 0; row < drawn.rowCount(); ++row)
        drawnOf.insert(drawn.numberAt(row, OGoods), drawn.currencyAt(row, OCount));

    ResultSet names({{QStringLiteral("CustId"), FieldType::Integer}, {QStringLiteral("CustName"), FieldType::Text}});
    if (!names.fill(m_conn, QStringLiteral("SELECT CustId, CustName FROM Cust")))
        return std::nullopt;
    QHash<qint64, QString> nameOf;
    for (int row = 0; row < names.rowCount(); ++row)
        nameOf.insert(names.numberAt(row, 0), names.textAt(row, 1).toString().trimmed());

    Result result{std::make_unique<ResultSet>(summaryFields()), std::make_unique<ResultSet>(detailFields())};
    ResultSet& detail = *result.detail;
    detail.reserve(goods.rowCount());
    const QString none = neverBought();
    for (int g = 0; g < goods.rowCount(); ++g) {
        const qint64 goodsId = goods.numberAt(g, GId);
        const Currency stock = goods.currencyAt(g, GStorage);
        // The larger limit is the target, which also covers an unset upper limit: with limits 20
        // and 0 and a stock of 5, the target is 20 and the quantity 15. As the stock is below the
        // lower limit, the quantity is always positive.
        const Currency target = std::max(goods.currencyAt(g, GUp), goods.currencyAt(g, GDown));
        const auto quantity = Currency::checkedDifference(target, stock);
        const auto last = latest.constFind(goodsId);
        const bool wasBought = last != latest.cend();
        const Currency price = wasBought ? bought.currencyAt(*last, BPrice) : goods.currencyAt(g, GInPrice);
        // An overflow in the quantity passes on as an empty amount, so the one check below covers
        // both steps.
        const auto amount = quantity ? Currency::checkedProduct(*quantity, price) : std::nullopt;
        if (!amount) {
            m_conn.setLastError(OutOfRange);
            return std::nullopt;
        }
        // -1 stands for no supplier; it also becomes the key under which the summary gathers the
        // goods never bought.
        const qint64 custId = wasBought ? bought.numberAt(*last, BCust) : -1;
        const Currency out = drawnOf.value(goodsId);
        QString monthsLeft = QStringLiteral("无领用");
        // Stock times six divided by the quantity drawn: a stock of 10 with 40 drawn lasts 60 / 40
        // = 1.5 months. The test for a positive quantity keeps zero out of the divisor, and a zero
        // or negative stock shows as zero months.
        if (out > Currency())
            monthsLeft = stock > Currency()
                             ? Currency::mulAddDiv(stock, Currency::fromInt(Months), Currency(), out).toString(1)
                             : Currency().toString(1);

        const int row = detail.appendRow();
        // A supplier id with no row in Cust gives an empty name, while the goods still keeps its
        // supplier's id and price.
        detail.setText(row, CustName, wasBought ? nameOf.value(custId) : none);
        detail.setText(row, GoodsKey, goods.textAt(g, GKey));
        detail.setText(row, GoodsName, goods.textAt(g, GName));
        detail.setText(row, GoodsUnits, goods.textAt(g, GUnits));
        detail.setCurrency(row, GoodsStorage, stock);
        detail.setCurrency(row, GoodsDownStorage, goods.currencyAt(g, GDown));
        detail.setCurrency(row, GoodsUpStorage, goods.currencyAt(g, GUp));
        detail.setCurrency(row, Quantity, *quantity);
        detail.setCurrency(row, Price, price);
        detail.setCurrency(row, Amount, *amount);
        detail.setText(row, MonthsLeft, monthsLeft);
        detail.setText(row, GoodsTypeName, goods.textAt(g, GType));
        detail.setNumber(row, CustId, custId);
        detail.setNumber(row, GoodsId, goodsId);
        detail.setNumber(row, NeverBought, wasBought ? 0 : 1);
    }
    detail.refresh();
    detail.sortRows(GoodsName);
    // Stable sorts: the goods stay in name order within their supplier.
    detail.sortRows(CustName);
    // The most important key is sorted last: 0 comes before 1, so the goods never bought end up at
    // the bottom wherever their group name would sort.
    detail.sortRows(NeverBought);

    ResultSet& summary = *result.summary;
    // Grouped by id and not by name, so two suppliers with the same name keep separate rows. Rows
    // are added as suppliers first appear in the detail, which gives the summary the same supplier
    // order.
    QHash<qint64, int> rowOfSupplier;
    for (int row = 0; row < detail.rowCount(); ++row) {
        const qint64 custId = detail.numberAt(row, CustId);
        auto at = rowOfSupplier.constFind(custId);
        if (at == rowOfSupplier.cend()) {
            const int s = summary.appendRow();
            summary.setText(s, SupplierName, detail.textAt(row, CustName));
            summary.setNumber(s, SupplierId, custId);
            at = rowOfSupplier.insert(custId, s);
        }
        // Two goods of 30 and 45 from one supplier give a count of 2 and an amount of 75. The
        // total can leave the range even where each single amount fits, hence a second check.
        const auto sum = Currency::checkedSum(summary.currencyAt(*at, SupplierAmount), detail.currencyAt(row, Amount));
        if (!sum) {
            m_conn.setLastError(OutOfRange);
            return std::nullopt;
        }
        summary.setNumber(*at, GoodsCount, summary.numberAt(*at, GoodsCount) + 1);
        summary.setCurrency(*at, SupplierAmount, *sum);
    }
    summary.refresh();
    return result;
}
