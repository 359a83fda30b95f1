/*
 * Keeps an in-memory list of goods matching the database: fill reads it whole, and follow then
 * patches only the rows a change names, taking their values from a shared cursor. One list of
 * field names drives the list's fields, the SELECT and the copying, so the three stay aligned. The
 * cursor must already reflect the change when follow is called.
 */
#include "core/reports/GoodsList.h"

#include "core/data/DataChange.h"
#include "core/datalib/KeyIndex.h"
#include "core/datalib/Schema.h"
#include "core/datalib/ca.h"

#include <QHash>
#include <QSet>

namespace GoodsList {

namespace {
const QString IdField = QStringLiteral("GoodsId");
}

// The order here is both the field order and the SELECT's column order. Each name needs an entry
// in Schema, because fields() dereferences what it finds there.
const QStringList& fieldNames()
{
    static const QStringList names = {
        QStringLiteral("GoodsName"),        QStringLiteral("GoodsUnits"),    QStringLiteral("GoodsStorage"),
        QStringLiteral("GoodsKey"),         QStringLiteral("GoodsCode"),     QStringLiteral("GoodsPinYin"),
        QStringLiteral("GoodsInPrice"),     QStringLiteral("GoodsOutPrice"), QStringLiteral("GoodsUpStorage"),
        QStringLiteral("GoodsDownStorage"), QStringLiteral("GoodsCost"),     QStringLiteral("GoodsMemo"),
        QStringLiteral("GoodsTypeId"),      IdField};
    return names;
}

FieldList fields()
{
    FieldList list;
    for (const QString& name : fieldNames())
        list.append(*Schema::field(name));
    return list;
}

bool fill(ResultSet& list, ODBCConn& conn)
{
    return list.fill(conn, QStringLiteral("SELECT %1 FROM Goods ORDER BY GoodsId")
                               .arg(fieldNames().join(QStringLiteral(", "))));
}

void follow(ResultSet& list, ca& goods, const DataChange& change)
{
    if (change.table != QLatin1String("Goods"))
        return;
    const int listId = list.fieldIndex(IdField);
    // One pass over the list's keys finds every row the change names.
    QSet<int> named(change.changed.cbegin(), change.changed.cend());
    named.unite(QSet<int>(change.removed.cbegin(), change.removed.cend()));
    QHash<int, int> rowOfGoods;
    // Stops as soon as each named id has its row; an id the list lacks makes the scan run to the
    // end.
    for (int rowId = 0; rowId < list.rowCount() && rowOfGoods.size() < named.size(); ++rowId)
        if (const int id = int(list.numberAt(rowId, listId)); named.contains(id))
            rowOfGoods.insert(id, rowId);

    KeyIndex& index = goods.keyIndex();
    auto copy = [&](int goodsId, int listRowId) {
        const int row = index.row(IdField, goodsId);
        // A goods the cursor does not hold leaves the list row as it is.
        if (row < 0)
            return;
        const int cursorRowId = goods.rowIdAt(row);
        for (int f = 0; f < list.fields().size(); ++f) {
            const Field& field = list.fields()[f];
            // Matched by name, so the cursor may order its fields differently.
            const int from = goods.fieldIndex(field.name);
            if (field.type == FieldType::Text)
                list.setText(listRowId, f, goods.textAt(cursorRowId, from));
            else
                list.setNumber(listRowId, f, goods.numberAt(cursorRowId, from));
        }
    };
    for (const int id : change.changed)
        if (const auto at = rowOfGoods.constFind(id); at != rowOfGoods.cend())
            copy(id, *at);
    // Checked before the row is appended, since copy would otherwise give up and leave an empty
    // row behind.
    for (const int id : change.added)
        if (index.row(IdField, id) >= 0)
            copy(id, list.appendRow());
    // Removal comes last, once the row ids gathered above are no longer needed.
    if (!change.removed.isEmpty()) {
        const QSet<int> removed(change.removed.cbegin(), change.removed.cend());
        list.removeRows([&](int rowId) { return removed.contains(int(list.numberAt(rowId, listId))); });
    }
    list.refresh();
}

} // namespace GoodsList
