#include "core/reports/MovementJournalQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"


FieldList MovementJournalQuery::fields()
{
    const auto text = [](const char* name) { return ::Field{QString::fromLatin1(name), FieldType::Text}; };
    const auto money = [](const char* name) { return ::Field{QString::fromLatin1(name), FieldType::Currency}; };
    const auto integer = [](const char* name) { return ::Field{QString::fromLatin1(name), FieldType::Integer}; };
    return {text("TransTypeName"), ::Field{QStringLiteral("TransDate"), FieldType::Date},
            text("TransCode"),     text("GoodsName"),
            text("GoodsUnits"),    money("ListCount"),
            money("ListPrice"),    money("ListTotal"),
            text("GoodsKey"),      text("GoodsCode"),
            text("GoodsPinYin"),   text("CustName"),
            text("UserName"),      text("TransMemo"),
            integer("CustId"),     integer("GoodsTypeId"),
            integer("GoodsId"),    integer("TransId")};
}

namespace {

// Pool numbers in the journal of a smaller set's texts, looked up the first time a line names its row: a short
// range names few of the hundred thousand goods.
class TextNumbers
{
public:
    TextNumbers(const ResultSet& from, std::initializer_list<int> fields) : m_from(from), m_fields(fields)
    {
        m_numbers.assign(size_t(from.rowCount()) * m_fields.size(), Unset);
    }
    quint32 at(ResultSet& journal, int rowId, size_t k)
    {
        quint32& n = m_numbers[size_t(rowId) * m_fields.size() + k];
        if (n == Unset)
            n = journal.textNumber(m_from.textAt(rowId, m_fields[k]));
        return n;
    }

private:
    static constexpr quint32 Unset = ~quint32(0);
    const ResultSet& m_from;
    std::vector<int> m_fields;
    std::vector<quint32> m_numbers;
};

// Row ids of a set by an id field, as a table indexed by the id; -1 where no row has it.
std::vector<int> rowsById(const ResultSet& set, int idField)
{
    // The table grows to the highest id: ids 3 and 1 in rows 0 and 1 give {-1, 1, -1, 0}. Negative
    // ids cannot be an index and are skipped; of rows with equal ids the last one counts.
    std::vector<int> rows;
    for (int rowId = 0; rowId < set.rowCount(); ++rowId) {
        const qint64 id = set.numberAt(rowId, idField);
        if (id < 0)
            continue;
        if (rows.size() <= size_t(id))
            rows.resize(size_t(id) + 1, -1);
        rows[size_t(id)] = rowId;
    }
    return rows;
}

} // namespace

bool MovementJournalQuery::fill(ODBCConn& conn, ResultSet& journal, const ReportPeriod::Range& range, Kind kind)
{
    // Documents, goods and lines are read each by itself and joined here: a million lines read in storage
    // order take a fraction of what the database takes to join them row by row. The special kinds, the
    // documents without partner and the built-in administrator have no rows of their own: fixed rows stand
    // for them. Inner joins throughout: a line whose document or goods is gone is not listed.
    QString documentSql = QStringLiteral(
        "SELECT t.TransId, k.TransTypeName, t.TransDate, t.TransCode, c.CustName, u.UserName, t.TransMemo, t.CustId "
        "FROM Trans t "
        "JOIN (SELECT TransTypeId, TransTypeName FROM TransType UNION ALL SELECT -1, '出库' "
        "UNION ALL SELECT -2, '入库' UNION ALL SELECT -3, '初始库存' UNION ALL SELECT -4, '库存盘点') k "
        "ON k.TransTypeId = t.TransTypeId "
        "JOIN (SELECT CustId, CustName FROM Cust UNION ALL SELECT -1, '无') c ON c.CustId = t.CustId "
        "JOIN (SELECT UserId, UserName FROM SysUser UNION ALL SELECT 0, 'admin') u ON u.UserId = t.UserId "
        "WHERE t.TransDate BETWEEN :first AND :last ");
    switch (kind) {
    case Kind::All:
        break;
    case Kind::StockIn:
        documentSql += QStringLiteral("AND t.TransTypeId = %1 ").arg(AppState::_TransIn);
        break;
    case Kind::StockOut:
        documentSql += QStringLiteral("AND t.TransTypeId = %1 ").arg(AppState::_TransOut);
        break;
    case Kind::Other:
        documentSql += QStringLiteral("AND t.TransTypeId NOT IN (%1, %2) ").arg(AppState::_TransIn).arg(AppState::_TransOut);
        break;
    }
    const QVariantMap period = {{QStringLiteral("first"), range.first}, {QStringLiteral("last"), range.last}};
    const auto text = [](const char* name) { return ::Field{QString::fromLatin1(name), FieldType::Text}; };
    const auto number = [](const char* name, FieldType type = FieldType::Integer) {
        return ::Field{QString::fromLatin1(name), type};
    };
    enum { DocId, DocKind, DocDate, DocCode, DocPartner, DocUser, DocMemo, DocPartnerId };
    ResultSet documents({number("TransId"), text("TransTypeName"), number("TransDate", FieldType::Date),
                         text("TransCode"), text("CustName"), text("UserName"), text("TransMemo"), number("CustId")});
    enum { GoodsRowId, GoodsRowName, GoodsRowUnits, GoodsRowKey, GoodsRowCode, GoodsRowPinYin, GoodsRowType };
    ResultSet goods({number("GoodsId"), text("GoodsName"), text("GoodsUnits"), text("GoodsKey"), text("GoodsCode"),
                     text("GoodsPinYin"), number("GoodsTypeId")});
    if (!documents.fill(conn, documentSql, period) ||
        !goods.fill(conn, QStringLiteral("SELECT GoodsId, GoodsName, GoodsUnits, GoodsKey, GoodsCode, GoodsPinYin, "
                                         "GoodsTypeId FROM Goods")))
        return false;
    // A short range goes from the documents of its days to their lines; a long one reads every line.
    const std::unique_ptr<Statement> counts = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Trans"));
    const bool wide = !counts || counts->step() != Statement::Step::Row ||
                      qint64(documents.rowCount()) * 4 > counts->int64(0);
    const QString lineSql =
        wide ? QStringLiteral("SELECT TransId, GoodsId, ListCount, ListPrice, ListTotal FROM List")
             : QStringLiteral("SELECT l.TransId, l.GoodsId, l.ListCount, l.ListPrice, l.ListTotal "
                              "FROM Trans t JOIN List l ON l.TransId = t.TransId "
                              "WHERE t.TransDate BETWEEN :first AND :last ORDER BY l.ListId");
    const std::unique_ptr<Statement> lines = conn.prepare(lineSql);
    if (!lines)
        return false;
    if (!wide)
        lines->bindNamed(period);
    Statement::Step step = lines->step();
    if (step == Statement::Step::Failed)
        return false;

    // The lines go straight into the journal, whose old rows are gone first: one set of rows at a time.
    journal.clear();
    if (wide)
        if (const auto all = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM List")); all && all->step() == Statement::Step::Row)
            journal.reserve(all->int64(0));
    TextNumbers documentTexts(documents, {DocKind, DocCode, DocPartner, DocUser, DocMemo});
    TextNumbers goodsTexts(goods, {GoodsRowName, GoodsRowUnits, GoodsRowKey, GoodsRowCode, GoodsRowPinYin});
    const std::vector<int> documentRow = rowsById(documents, DocId);
    const std::vector<int> goodsRow = rowsById(goods, GoodsRowId);
    const auto rowOf = [](const std::vector<int>& table, qint64 id) {
        return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : -1;
    };
    enum { LineDoc, LineGoods, LineCount, LinePrice, LineTotal };
    const Column documentColumns[] = {TransTypeName, TransCode, CustName, UserName, TransMemo};
    const Column goodsColumns[] = {GoodsName, GoodsUnits, GoodsKey, GoodsCode, GoodsPinYin};
    for (; step == Statement::Step::Row; step = lines->step()) {
        const int d = rowOf(documentRow, lines->int64(LineDoc));
        const int g = rowOf(goodsRow, lines->int64(LineGoods));
        if (d < 0 || g < 0)
            continue;
        const int row = journal.appendRow();
        for (size_t k = 0; k < std::size(documentColumns); ++k)
            journal.setTextNumber(row, documentColumns[k], documentTexts.at(journal, d, k));
        for (size_t k = 0; k < std::size(goodsColumns); ++k)
            journal.setTextNumber(row, goodsColumns[k], goodsTexts.at(journal, g, k));
        journal.setNumber(row, TransDate, documents.numberAt(d, DocDate));
        journal.setNumber(row, ListCount, lines->int64(LineCount));
        journal.setNumber(row, ListPrice, lines->int64(LinePrice));
        journal.setNumber(row, ListTotal, lines->int64(LineTotal));
        journal.setNumber(row, CustId, documents.numberAt(d, DocPartnerId));
        journal.setNumber(row, GoodsTypeId, goods.numberAt(g, GoodsRowType));
        journal.setNumber(row, GoodsId, lines->int64(LineGoods));
        journal.setNumber(row, TransId, lines->int64(LineDoc));
    }
    if (step == Statement::Step::Failed) {
        journal.clear();
        return false;
    }
    // Ordered in memory: by date, then by kind name (GBK order), then as stored.
    journal.sortRows({TransDate, TransTypeName});
    return true;
}
