/*
 * Saves a goods in two stages: first checks that only read, each ending in its own outcome and
 * text, then one unit of work over the Goods, Trans and List cursors. A new goods is written
 * through StockPosting, a stored one as the current row of the Goods cursor. Every way out of
 * save() other than Saved passes through refuse(), which leaves the text that refusal() returns.
 */
#include "core/data/GoodsRecord.h"

#include "core/data/AppState.h"
#include "core/data/EditedRow.h"
#include "core/data/FailureReason.h"
#include "core/data/StockPosting.h"
#include "core/data/UnitOfWork.h"

namespace {

const QString NameField = QStringLiteral("GoodsName");
const EditedRow GoodsRow(QStringLiteral("GoodsId"), QStringLiteral("Goods"));

} // namespace

QString GoodsRecord::text(const QString& field) const
{
    for (const auto& [name, value] : texts)
        if (name == field)
            return value.trimmed();
    return {};
}

// The goods' own row is skipped, so saving it under its unchanged name is no clash. Only the
// cursor's side is trimmed here, so the value has to arrive trimmed, as text() returns it. Letter
// case counts.
int GoodsRecord::otherWith(const ca& g, QStringView field, const QString& value) const
{
    const int valueField = g.fieldIndex(field), idField = g.fieldIndex(u"GoodsId");
    return g.find([&](int rowId) {
        return g.numberAt(rowId, idField) != goodsId && g.textAt(rowId, valueField).trimmed() == value;
    });
}

GoodsRecord::Outcome GoodsRecord::refuse(Outcome outcome, const QString& text)
{
    m_refusal = text;
    return outcome;
}

// The refusal of a write, its reason told once the unit has given the transaction back (a lost connection is
// restored then).
GoodsRecord::Outcome GoodsRecord::failed(UnitOfWork& unit)
{
    unit.rollback();
    return refuse(Outcome::Failed, WriteFailure(QStringLiteral("保存失败！"), QStringLiteral("保存"), unit.connection()));
}

GoodsRecord::Outcome GoodsRecord::save(AppState& state)
{
    m_refusal.clear();
    const QString wanted = text(NameField);
    if (wanted.isEmpty())
        return refuse(Outcome::NoName, QStringLiteral("请输入品名规格！"));
    if (categoryId == 0)
        return refuse(Outcome::NoCategory, QStringLiteral("请选择货品类别！"));
    const bool adding = goodsId == 0;
    // The cost comes from the figures to be saved; when it is not among them, the default Currency
    // stands in for it below.
    Currency cost;
    for (const auto& [field, value] : figures)
        if (field == QLatin1String("GoodsCost"))
            cost = value;
    // A stored goods skips this check, because its openingStock is not used anywhere in the save.
    if (adding && !Currency::checkedProduct(openingStock, cost))
        return refuse(Outcome::OpeningOutOfRange,
                      QStringLiteral("初始库存金额（初始库存×成本价）超出了可以保存的范围！"));
    if (!state.Goods || !state.Trans || !state.List)
        return refuse(Outcome::Failed, QStringLiteral("保存失败！"));
    ca& g = *state.Goods;
    // -1 stands both for no clash and for a check that is switched off.
    if (const int same = uniqueName ? otherWith(g, NameField, wanted) : -1; same >= 0)
        return refuse(Outcome::NameTaken,
                      QStringLiteral("货品“") + g.text(NameField, same).trimmed() + QStringLiteral("”重复！"));
    const QString key = text(QStringLiteral("GoodsKey"));
    // An empty number never clashes. Calling save() again with repeatedKeyAllowed set skips this
    // check but repeats the ones before it.
    if (const int same = key.isEmpty() || repeatedKeyAllowed ? -1 : otherWith(g, u"GoodsKey", key); same >= 0)
        return refuse(Outcome::KeyTaken, QStringLiteral("编号“") + key + QStringLiteral("”已经用于货品“") +
                                             g.text(NameField, same).trimmed() +
                                             QStringLiteral("”，按编号查找时只能找到其中一个。\n\n仍然保存吗？"));

    // The id of a new goods is drawn inside the unit, so that a failed save gives it back.
    UnitOfWork unit(state.ODBCConn.get(), state.Events);
    // Trans and List take part because the initial stock of a new goods is recorded as a document
    // in the same transaction.
    for (ca* cursor : {&g, state.Trans.get(), state.List.get()})
        unit.enlist(*cursor);
    if (!unit.isOpen() || !GoodsRow.start(g, goodsId))
        return failed(unit);
    g.setInteger(QStringLiteral("GoodsTypeId"), categoryId);
    // Only the listed fields are set, the others keep what start() has just re-read. Inside the
    // loop, text is the pair's value and hides the method of that name.
    for (const auto& [field, text] : texts)
        g.setText(field, text);
    for (const auto& [field, value] : figures)
        g.setCurrency(field, value);
    if (adding)
        g.setCurrency(QStringLiteral("GoodsStorage"), openingStock);
    // The id is held aside and reaches goodsId only after the commit: after a failed save of a new
    // goods goodsId is still 0, and the next try adds it again with a newly drawn id.
    const int id = g.integer(QStringLiteral("GoodsId"));
    unit.announceMasterData(g.table);
    const bool written = adding ? StockPosting(state).writeNewGoods()
                                : unit.write(g, MemoryCursor::Scope::CurrentRow, ca::WriteMode::Checked);
    if (!written || !unit.commit())
        return failed(unit);
    goodsId = id;
    return Outcome::Saved;
}
