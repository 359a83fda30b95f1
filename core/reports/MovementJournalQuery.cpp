/*
 * Reads documents, goods and lines with separate queries and joins them in memory through tables
 * indexed by id. Each line that finds both its document and its goods becomes one row of a set
 * built apart, which is sorted and then replaces the journal's rows, so a failed query leaves the
 * journal alone. Texts are entered into the new set's pool once per document or goods row and
 * passed on by number. Rows are written by the positions of the Column enum, which fields() has to
 * follow.
 */
#include "core/reports/MovementJournalQuery.h"

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"

#include <QSqlQuery>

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

// Pool numbers of a small set's texts in the journal's pool, by the set's row: each text looked up once.
std::vector<std::vector<quint32>> textNumbers(ResultSet& journal, const ResultSet& from, std::initializer_list<int> fields)
{
    // The outer index follows `fields`, the inner one the rows of `from`: with {DocKind, DocCode},
    // numbers[1][7] is the code of document row 7. The numbers belong to the pool of `journal`, so
    // rows written with them have to go into that set.
    std::vector<std::vector<quint32>> numbers;
    for (int field : fields) {
        std::vector<quint32> column(size_t(from.rowCount()));
        for (int rowId = 0; rowId < from.rowCount(); ++rowId)
            column[size_t(rowId)] = journal.textNumber(from.textAt(rowId, field));
        numbers.push_back(std::move(column));
    }
    return numbers;
}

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
    // These clauses extend the WHERE above, so that text has to end in a space. The kind restricts
    // the documents alone; lines of other kinds drop out later, when their document is not found.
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
    // This enum and the two below name column positions, so enum, field list and SELECT have to
    // change together.
    enum { DocId, DocKind, DocDate, DocCode, DocPartner, DocUser, DocMemo, DocPartnerId };
    ResultSet documents({number("TransId"), text("TransTypeName"), number("TransDate", FieldType::Date),
                         text("TransCode"), text("CustName"), text("UserName"), text("TransMemo"), number("CustId")});
    enum { GoodsRowId, GoodsRowName, GoodsRowUnits, GoodsRowKey, GoodsRowCode, GoodsRowPinYin, GoodsRowType };
    ResultSet goods({number("GoodsId"), text("GoodsName"), text("GoodsUnits"), text("GoodsKey"), text("GoodsCode"),
                     text("GoodsPinYin"), number("GoodsTypeId")});
    enum { LineDoc, LineGoods, LineCount, LinePrice, LineTotal };
    ResultSet lines({number("TransId"), number("GoodsId"), number("ListCount", FieldType::Currency),
                     number("ListPrice", FieldType::Currency), number("ListTotal", FieldType::Currency)});
    if (!documents.fill(conn, documentSql, period) ||
        !goods.fill(conn, QStringLiteral("SELECT GoodsId, GoodsName, GoodsUnits, GoodsKey, GoodsCode, GoodsPinYin, "
                                         "GoodsTypeId FROM Goods")))
        return false;
    // A short range goes from the documents of its days to their lines; a long one reads every line.
    QSqlQuery counts(conn.db());
    // Wide when the selected documents are more than a quarter of the table: of 400, 100 still
    // take the narrow query and 101 the wide one. If the count cannot be read, the wide one is
    // taken, which suits a range of any length because the join below drops the lines that do not
    // belong.
    const bool wide = !counts.exec(QStringLiteral("SELECT COUNT(*) FROM Trans")) || !counts.next() ||
                      qint64(documents.rowCount()) * 4 > counts.value(0).toLongLong();
    const QString lineSql =
        wide ? QStringLiteral("SELECT TransId, GoodsId, ListCount, ListPrice, ListTotal FROM List")
             : QStringLiteral("SELECT l.TransId, l.GoodsId, l.ListCount, l.ListPrice, l.ListTotal "
                              "FROM Trans t JOIN List l ON l.TransId = t.TransId "
                              "WHERE t.TransDate BETWEEN :first AND :last ORDER BY l.ListId");
    // The wide statement has no placeholders, so it gets no parameters.
    if (!lines.fill(conn, lineSql, wide ? QVariantMap() : period))
        return false;

    ResultSet built(fields());
    built.reserve(lines.rowCount());
    // These field lists have to keep the order of documentColumns and goodsColumns in the loop, as
    // entry k of one is written to column k of the other. The numbers come from the pool of
    // `built` because the rows are written there.
    const auto documentTexts = textNumbers(built, documents, {DocKind, DocCode, DocPartner, DocUser, DocMemo});
    const auto goodsTexts = textNumbers(built, goods, {GoodsRowName, GoodsRowUnits, GoodsRowKey, GoodsRowCode, GoodsRowPinYin});
    const std::vector<int> documentRow = rowsById(documents, DocId);
    const std::vector<int> goodsRow = rowsById(goods, GoodsRowId);
    // An id that is negative or beyond the table counts as missing, like a -1 inside it.
    const auto rowOf = [](const std::vector<int>& table, qint64 id) {
        return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : -1;
    };
    for (int line = 0; line < lines.rowCount(); ++line) {
        const int d = rowOf(documentRow, lines.numberAt(line, LineDoc));
        const int g = rowOf(goodsRow, lines.numberAt(line, LineGoods));
        // This is the inner join: a line is dropped when its goods is gone or its document was not
        // selected, be it for its date, its kind or a missing partner, operator or kind name.
        if (d < 0 || g < 0)
            continue;
        const int row = built.appendRow();
        const Column documentColumns[] = {TransTypeName, TransCode, CustName, UserName, TransMemo};
        for (size_t k = 0; k < std::size(documentColumns); ++k)
            built.setTextNumber(row, documentColumns[k], documentTexts[k][size_t(d)]);
        const Column goodsColumns[] = {GoodsName, GoodsUnits, GoodsKey, GoodsCode, GoodsPinYin};
        for (size_t k = 0; k < std::size(goodsColumns); ++k)
            built.setTextNumber(row, goodsColumns[k], goodsTexts[k][size_t(g)]);
        built.setNumber(row, TransDate, documents.numberAt(d, DocDate));
        built.setNumber(row, ListCount, lines.numberAt(line, LineCount));
        built.setNumber(row, ListPrice, lines.numberAt(line, LinePrice));
        built.setNumber(row, ListTotal, lines.numberAt(line, LineTotal));
        built.setNumber(row, CustId, documents.numberAt(d, DocPartnerId));
        built.setNumber(row, GoodsTypeId, goods.numberAt(g, GoodsRowType));
        built.setNumber(row, GoodsId, lines.numberAt(line, LineGoods));
        built.setNumber(row, TransId, lines.numberAt(line, LineDoc));
    }
    // Ordered in memory: by kind name (GBK order), then stably by date.
    built.sortRows(TransTypeName);
    // The last sort decides first: with kind B on day 2, B on day 1 and A on day 2, the sort by
    // kind gives A2, B2, B1 and this one B1, A2, B2. Swapping the two would order the journal by
    // kind.
    built.sortRows(TransDate);
    journal.replaceRows(built);
    return true;
}
