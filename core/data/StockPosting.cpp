#include "core/data/StockPosting.h"

#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"
#include "core/datalib/KeyIndex.h"
#include "core/proc/Clock.h"
#include "core/proc/MessageLayer.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

using Scope = MemoryCursor::Scope;
using Mode = ca::WriteMode;

const QString GoodsId = QStringLiteral("GoodsId");
const QString Storage = QStringLiteral("GoodsStorage");
const QString Cost = QStringLiteral("GoodsCost");

// The moving weighted average of a stock-in line; a stock that does not end above zero takes the line's
// price.
Currency averageCost(Currency stock, Currency cost, Currency count, Currency total, Currency price)
{
    const Currency after = stock + count;
    return after > Currency() ? Currency::mulAddDiv(cost, stock, total, after) : price;
}

} // namespace

StockPosting::StockPosting(AppState& state) : m_state(state) {}

StockPosting::StockPosting() : StockPosting(app()) {}

ODBCConn* StockPosting::connection() const
{
    return m_state.ODBCConn.get();
}

bool StockPosting::ready() const
{
    return connection() && connection()->connected() && m_state.Goods && m_state.Trans && m_state.List;
}

bool StockPosting::begin(UnitOfWork& unit) const
{
    if (!ready() || !unit.isOpen())
        return false;
    unit.enlist(*m_state.Trans);
    unit.enlist(*m_state.List);
    unit.enlist(*m_state.Goods);
    return true;
}

bool StockPosting::transaction(DataEvents::StockChange change, const std::function<bool()>& work)
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit) || !work())
        return false;
    unit.announce(change);
    return unit.commit();
}

bool StockPosting::outbound(int transTypeId) const
{
    const ca* kinds = m_state.TransType.get();
    if (!kinds)
        return false;
    const int row = kinds->find(QStringLiteral("TransTypeId"), transTypeId);
    return row >= 0 &&
           kinds->text(QStringLiteral("TransTypeType"), row).trimmed().startsWith(QStringLiteral("出库"));
}

void StockPosting::addHeader(int transId, int kind, int custId, const QString& code, const QDate& date,
                             const QString& memo)
{
    ca& t = *m_state.Trans;
    t.append();
    t.setInteger(QStringLiteral("TransId"), transId);
    t.setInteger(QStringLiteral("TransTypeId"), kind);
    t.setInteger(QStringLiteral("CustId"), custId);
    t.setInteger(QStringLiteral("UserId"), m_state.UserId);
    t.setText(QStringLiteral("TransCode"), code);
    t.setDate(QStringLiteral("TransDate"), date);
    t.setText(QStringLiteral("TransMemo"), memo);
}

bool StockPosting::addLine(int transId, int goodsId, Currency count, Currency price, Currency total)
{
    const int listId = GetNextId(QStringLiteral("list"), connection());
    if (listId == 0)
        return false;
    ca& l = *m_state.List;
    l.append();
    l.setInteger(QStringLiteral("ListId"), listId);
    l.setInteger(QStringLiteral("TransId"), transId);
    l.setInteger(QStringLiteral("GoodsId"), goodsId);
    l.setCurrency(QStringLiteral("ListCount"), count);
    l.setCurrency(QStringLiteral("ListPrice"), price);
    l.setCurrency(QStringLiteral("ListTotal"), total);
    return true;
}

StockPosting::Touch StockPosting::touchGoods(int goodsId)
{
    ca& goods = *m_state.Goods;
    KeyIndex& index = goods.keyIndex();
    const int row = index.row(GoodsId, goodsId);
    if (row < 0)
        return Touch::Gone;
    goods.setCurrent(row);
    if (m_refreshed.contains(goodsId))
        return Touch::Ready;
    if (!goods.refreshRow(row))
        return index.row(GoodsId, goodsId) < 0 ? Touch::Gone : Touch::Error;
    m_refreshed.insert(goodsId);
    return Touch::Ready;
}

bool StockPosting::refreshGoods(int goodsId)
{
    if (!ready())
        return false;
    m_refreshed.clear();
    return touchGoods(goodsId) == Touch::Ready;
}

StockPosting::Outcome StockPosting::post(const Document& d)
{
    const bool stockIn = d.kind == AppState::_TransIn;
    const bool stockOut = d.kind == AppState::_TransOut;
    const QString number = d.number.trimmed();
    if (number.isEmpty()) {
        Msg::error(QStringLiteral("请输入单号！"));
        return Outcome::NoNumber;
    }
    if ((stockIn || stockOut) && d.partnerId < 1) {
        Msg::error(stockIn ? QStringLiteral("请选择供货单位！") : QStringLiteral("请选择领用人！"));
        return Outcome::NoPartner;
    }
    if (!stockIn && !stockOut && d.kind < 1) {
        Msg::error(QStringLiteral("请选择类型！"));
        return Outcome::NoPartner;
    }
    if (d.lines.isEmpty()) {
        Msg::error(QStringLiteral("不能保存没有数据的单据！"));
        return Outcome::NoLines;
    }

    const bool ok = transaction(DataEvents::StockChange::EntryDocument, [&] {
        const int transId = GetNextId(QStringLiteral("trans"), connection());
        if (transId == 0)
            return false;
        addHeader(transId, d.kind, stockIn || stockOut ? d.partnerId : -1, number, d.date,
                  d.remark.trimmed());
        const int sign = stockOut || (!stockIn && outbound(d.kind)) ? -1 : 1;
        m_refreshed.clear();
        ca& goods = *m_state.Goods;
        for (const Line& line : d.lines) {
            const Currency count = sign < 0 ? -line.quantity : line.quantity;
            const Currency total = sign < 0 ? -line.amount : line.amount;
            if (!addLine(transId, line.goodsId, count, line.price, total) ||
                touchGoods(line.goodsId) != Touch::Ready)
                return false;
            const Currency stock = goods.currency(Storage);
            if (stockIn)
                goods.setCurrency(Cost, averageCost(stock, goods.currency(Cost), count, total, line.price));
            goods.setCurrency(Storage, stock + count);
        }
        return m_state.Trans->write(Scope::AllRows, Mode::Forced) &&
               m_state.List->write(Scope::AllRows, Mode::Forced) && goods.write(Scope::AllRows, Mode::Forced);
    });
    if (!ok) {
        Msg::error(QStringLiteral("保存失败！"));
        return Outcome::Failed;
    }
    if (stockIn || stockOut)
        Msg::box(QStringLiteral("保存成功！"), QStringLiteral("恭喜"), Msg::Icon::Information);
    return Outcome::Saved;
}

bool StockPosting::writeNewGoods()
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return false;
    ca& goods = *m_state.Goods;
    const Currency stock = goods.currency(Storage);
    unit.announceMasterData(QStringLiteral("Goods"));
    if (stock.isZero())
        return goods.write(Scope::CurrentRow, Mode::Checked) && unit.commit();
    const Currency cost = goods.currency(Cost);
    const int transId = GetNextId(QStringLiteral("trans"), connection());
    if (transId == 0)
        return false;
    addHeader(transId, AppState::_TransInitialize, -1, DocumentNumber(QStringLiteral("QC"), connection()),
              Clock::today(), QStringLiteral("系统-初始库存"));
    if (!addLine(transId, goods.integer(GoodsId), stock, cost, stock * cost) ||
        !goods.write(Scope::CurrentRow, Mode::Checked) || !m_state.Trans->write(Scope::CurrentRow, Mode::Checked) ||
        !m_state.List->write(Scope::CurrentRow, Mode::Checked))
        return false;
    unit.announce(DataEvents::StockChange::InitialStock);
    return unit.commit();
}

StockPosting::Outcome StockPosting::countOne(int goodsId, Currency counted)
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return Outcome::Failed;
    ca& goods = *m_state.Goods;
    m_refreshed.clear();
    if (touchGoods(goodsId) != Touch::Ready)
        return Outcome::Failed;
    const Currency difference = counted - goods.currency(Storage);
    if (difference.isZero())
        return Outcome::Unchanged;
    goods.setCurrency(Storage, counted);
    const Currency cost = goods.currency(Cost);
    const int transId = GetNextId(QStringLiteral("trans"), connection());
    if (transId == 0)
        return Outcome::Failed;
    addHeader(transId, AppState::_TransInventory, -1, DocumentNumber(QStringLiteral("PD"), connection()),
              Clock::today(), QStringLiteral("系统-库存盘点-单品盘点 删除此数据将使盘点无效"));
    if (!addLine(transId, goodsId, difference, cost, difference * cost) ||
        !goods.write(Scope::CurrentRow, Mode::Checked) || !m_state.Trans->write(Scope::CurrentRow, Mode::Checked) ||
        !m_state.List->write(Scope::CurrentRow, Mode::Checked))
        return Outcome::Failed;
    unit.announce(DataEvents::StockChange::StockTaking);
    return unit.commit() ? Outcome::Saved : Outcome::Failed;
}

StockPosting::Outcome StockPosting::countAll(const QList<Count>& counts)
{
    const bool ok = transaction(DataEvents::StockChange::StockTaking, [&] {
        const int transId = GetNextId(QStringLiteral("trans"), connection());
        if (transId == 0)
            return false;
        addHeader(transId, AppState::_TransInventory, -1, DocumentNumber(QStringLiteral("PD"), connection()),
                  Clock::today(), QStringLiteral("系统-库存盘点-全面盘点 删除此数据将使盘点无效"));
        m_refreshed.clear();
        ca& goods = *m_state.Goods;
        for (const Count& c : counts) {
            const Touch t = touchGoods(c.goodsId);
            if (t == Touch::Error)
                return false;
            if (t == Touch::Gone) // deleted meanwhile: nothing left to count
                continue;
            const Currency difference = c.counted - goods.currency(Storage);
            if (!difference.isZero() && !addLine(transId, c.goodsId, difference, goods.currency(Cost),
                                                 difference * goods.currency(Cost)))
                return false;
            goods.setCurrency(Storage, c.counted);
        }
        return goods.write(Scope::AllRows, Mode::Forced) &&
               m_state.Trans->write(Scope::AllRows, Mode::Forced) &&
               m_state.List->write(Scope::AllRows, Mode::Forced);
    });
    return ok ? Outcome::Saved : Outcome::Failed;
}

StockPosting::Outcome StockPosting::deleteDocument(int transId)
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return Outcome::Failed;
    QSqlDatabase& db = connection()->db();
    // The lines are read under the write lock: a document deleted meanwhile by another instance is not
    // reversed a second time.
    QList<std::pair<int, Currency>> lines;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT GoodsId, ListCount FROM List WHERE TransId = ? ORDER BY ListId"));
        q.addBindValue(transId);
        if (!q.exec()) {
            connection()->setLastError(q.lastError().text());
            return Outcome::Failed;
        }
        while (q.next())
            lines.append({q.value(0).toInt(), Currency::fromTicks(q.value(1).toLongLong())});
    }
    if (lines.isEmpty())
        return Outcome::NoLines;

    ca& goods = *m_state.Goods;
    m_refreshed.clear();
    // A goods that another instance added since this one filled its cursor: read the cursor again, or its
    // stock would keep quantities whose lines are gone.
    KeyIndex& index = goods.keyIndex();
    if (std::any_of(lines.cbegin(), lines.cend(),
                    [&](const auto& line) { return index.row(GoodsId, line.first) < 0; }) &&
        !goods.fill())
        return Outcome::Failed;
    for (const auto& [goodsId, count] : lines) {
        const Touch t = touchGoods(goodsId);
        if (t == Touch::Error)
            return Outcome::Failed;
        if (t == Touch::Ready)
            goods.setCurrency(Storage, goods.currency(Storage) - count);
    }

    auto remove = [&](const QString& sql) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.addBindValue(transId);
        if (q.exec())
            return true;
        connection()->setLastError(q.lastError().text());
        return false;
    };
    if (!goods.write(Scope::AllRows, Mode::Forced) || !remove(QStringLiteral("DELETE FROM Trans WHERE TransId = ?")) ||
        !remove(QStringLiteral("DELETE FROM List WHERE TransId = ?")))
        return Outcome::Failed;
    unit.announce(DataEvents::StockChange::DocumentDeleted);
    return unit.commit() ? Outcome::Saved : Outcome::Failed;
}
