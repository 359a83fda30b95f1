#include "core/data/StockPosting.h"

#include "core/data/FailureReason.h"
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
// price. Empty when a figure would be out of range.
std::optional<Currency> averageCost(Currency stock, Currency cost, Currency count, Currency total,
                                    Currency price)
{
    const std::optional<Currency> after = Currency::checkedSum(stock, count);
    if (!after)
        return std::nullopt;
    return *after > Currency() ? Currency::checkedMulAddDiv(cost, stock, total, *after) : price;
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

QString StockPosting::outOfRangeText()
{
    return QStringLiteral("数量或金额超出了可以保存的范围，不能保存！");
}

StockPosting::Lookup StockPosting::lookUp(const QString& sql, int id, QVariant* value)
{
    // Run with every posting: prepared once for the connection.
    QSqlQuery* q = connection()->prepared(sql);
    if (!q)
        return Lookup::Failed;
    q->addBindValue(id);
    if (!q->exec()) {
        connection()->setLastError(q->lastError());
        return Lookup::Failed;
    }
    Lookup found = Lookup::Missing;
    if (q->next()) {
        if (value)
            *value = q->value(0);
        found = Lookup::Found;
    }
    q->finish();
    return found;
}

StockPosting::Lookup StockPosting::checkNamedRows(const Document& d, int* sign, QString* refusal)
{
    const bool stockIn = d.kind == AppState::_TransIn;
    const bool stockOut = d.kind == AppState::_TransOut;
    if (stockIn || stockOut) {
        *sign = stockOut ? -1 : 1;
        *refusal = stockIn ? QStringLiteral("所选的供货单位已被删除，请重新选择！")
                           : QStringLiteral("所选的领用人已被删除，请重新选择！");
        return lookUp(QStringLiteral("SELECT CustId FROM Cust WHERE CustId = ?"), d.partnerId, nullptr);
    }
    *refusal = QStringLiteral("所选的库存变动类型已被删除，请重新选择！");
    QVariant direction;
    const Lookup found = lookUp(QStringLiteral("SELECT TransTypeType FROM TransType WHERE TransTypeId = ?"),
                                d.kind, &direction);
    *sign = direction.toString().trimmed().startsWith(QStringLiteral("出库")) ? -1 : 1;
    return found;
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

int StockPosting::drawLineIds(int count)
{
    return GetNextId(QStringLiteral("list"), connection(), count);
}

void StockPosting::addLine(int listId, int transId, int goodsId, Currency count, Currency price, Currency total)
{
    ca& l = *m_state.List;
    l.append();
    l.setInteger(QStringLiteral("ListId"), listId);
    l.setInteger(QStringLiteral("TransId"), transId);
    l.setInteger(QStringLiteral("GoodsId"), goodsId);
    l.setCurrency(QStringLiteral("ListCount"), count);
    l.setCurrency(QStringLiteral("ListPrice"), price);
    l.setCurrency(QStringLiteral("ListTotal"), total);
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

    // What the document names is checked under the write lock, so no other instance can remove it before the
    // commit; the direction of an other change is the stored one.
    QString refusal;
    bool refused = false, outOfRange = false;
    const bool ok = transaction(DataEvents::StockChange::EntryDocument, [&] {
        int sign = 1;
        const Lookup named = checkNamedRows(d, &sign, &refusal);
        refused = named == Lookup::Missing;
        if (named != Lookup::Found)
            return false;
        const int transId = GetNextId(QStringLiteral("trans"), connection());
        const int firstListId = transId == 0 ? 0 : drawLineIds(int(d.lines.size()));
        if (firstListId == 0)
            return false;
        addHeader(transId, d.kind, stockIn || stockOut ? d.partnerId : -1, number, d.date,
                  d.remark.trimmed());
        m_refreshed.clear();
        ca& goods = *m_state.Goods;
        int listId = firstListId;
        for (const Line& line : d.lines) {
            const Currency count = sign < 0 ? -line.quantity : line.quantity;
            const Currency total = sign < 0 ? -line.amount : line.amount;
            addLine(listId++, transId, line.goodsId, count, line.price, total);
            if (touchGoods(line.goodsId) != Touch::Ready)
                return false;
            const Currency stock = goods.currency(Storage);
            const std::optional<Currency> after = Currency::checkedSum(stock, count);
            const std::optional<Currency> cost =
                stockIn ? averageCost(stock, goods.currency(Cost), count, total, line.price)
                        : goods.currency(Cost);
            if (!after || !cost) {
                outOfRange = true;
                return false;
            }
            goods.setCurrency(Cost, *cost);
            goods.setCurrency(Storage, *after);
        }
        return m_state.Trans->write(Scope::AllRows, Mode::Forced) &&
               m_state.List->write(Scope::AllRows, Mode::Forced) && goods.write(Scope::AllRows, Mode::Forced);
    });
    if (outOfRange) {
        Msg::error(outOfRangeText());
        return Outcome::OutOfRange;
    }
    if (refused) {
        Msg::error(refusal);
        return Outcome::NoPartner;
    }
    if (!ok) {
        // Nothing is wrong with the document when another desk held the data too long or the connection was
        // lost: it stays on the screen and can be saved again.
        Msg::error(WriteFailure(QStringLiteral("保存失败！"), QStringLiteral("保存"), connection()));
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
    // The editor refuses this with its message first; here too nothing out of range is written.
    const std::optional<Currency> total = Currency::checkedProduct(stock, cost);
    if (!total)
        return false;
    const int transId = GetNextId(QStringLiteral("trans"), connection());
    const QString number = transId == 0 ? QString() : DocumentNumber(QStringLiteral("QC"), connection());
    const int listId = number.isEmpty() ? 0 : drawLineIds(1);
    if (listId == 0)
        return false;
    addHeader(transId, AppState::_TransInitialize, -1, number, Clock::today(), QStringLiteral("系统-初始库存"));
    addLine(listId, transId, goods.integer(GoodsId), stock, cost, *total);
    if (!goods.write(Scope::CurrentRow, Mode::Checked) || !m_state.Trans->write(Scope::CurrentRow, Mode::Checked) ||
        !m_state.List->write(Scope::CurrentRow, Mode::Checked))
        return false;
    unit.announce(DataEvents::StockChange::InitialStock);
    return unit.commit();
}

bool StockPosting::writeImportedGoods(const QList<Line>& openings)
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return false;
    unit.announceMasterData(QStringLiteral("Goods"));
    if (!openings.isEmpty()) {
        const int count = int(openings.size());
        const int firstTrans = GetNextId(QStringLiteral("trans"), connection(), count);
        const QStringList numbers =
            firstTrans == 0 ? QStringList() : DocumentNumbers(QStringLiteral("QC"), count, connection());
        const int firstList = numbers.isEmpty() ? 0 : drawLineIds(count);
        if (firstList == 0)
            return false;
        const QDate today = Clock::today();
        for (int i = 0; i < count; ++i) {
            const Line& line = openings[i];
            addHeader(firstTrans + i, AppState::_TransInitialize, -1, numbers[i], today,
                      QStringLiteral("系统-初始库存"));
            addLine(firstList + i, firstTrans + i, line.goodsId, line.quantity, line.price, line.amount);
        }
        unit.announce(DataEvents::StockChange::InitialStock);
    }
    return m_state.Goods->write(Scope::AllRows, Mode::Forced) && m_state.Trans->write(Scope::AllRows, Mode::Forced) &&
           m_state.List->write(Scope::AllRows, Mode::Forced) && unit.commit();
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
    const Currency cost = goods.currency(Cost);
    const std::optional<Currency> difference = Currency::checkedDifference(counted, goods.currency(Storage));
    const std::optional<Currency> total =
        difference ? Currency::checkedProduct(*difference, cost) : std::nullopt;
    if (!total)
        return Outcome::OutOfRange;
    if (difference->isZero())
        return Outcome::Unchanged;
    goods.setCurrency(Storage, counted);
    const int transId = GetNextId(QStringLiteral("trans"), connection());
    const QString number = transId == 0 ? QString() : DocumentNumber(QStringLiteral("PD"), connection());
    const int listId = number.isEmpty() ? 0 : drawLineIds(1);
    if (listId == 0)
        return Outcome::Failed;
    addHeader(transId, AppState::_TransInventory, -1, number, Clock::today(),
              QStringLiteral("系统-库存盘点-单品盘点 删除此数据将使盘点无效"));
    addLine(listId, transId, goodsId, *difference, cost, *total);
    if (!goods.write(Scope::CurrentRow, Mode::Checked) || !m_state.Trans->write(Scope::CurrentRow, Mode::Checked) ||
        !m_state.List->write(Scope::CurrentRow, Mode::Checked))
        return Outcome::Failed;
    unit.announce(DataEvents::StockChange::StockTaking);
    return unit.commit() ? Outcome::Saved : Outcome::Failed;
}

StockPosting::Outcome StockPosting::countAll(const QList<Count>& counts)
{
    bool outOfRange = false;
    const bool ok = transaction(DataEvents::StockChange::StockTaking, [&] {
        const int transId = GetNextId(QStringLiteral("trans"), connection());
        const QString number = transId == 0 ? QString() : DocumentNumber(QStringLiteral("PD"), connection());
        if (number.isEmpty())
            return false;
        addHeader(transId, AppState::_TransInventory, -1, number, Clock::today(),
                  QStringLiteral("系统-库存盘点-全面盘点 删除此数据将使盘点无效"));
        m_refreshed.clear();
        ca& goods = *m_state.Goods;
        struct Difference
        {
            int goodsId;
            Currency count, cost, total;
        };
        QList<Difference> differences;
        for (const Count& c : counts) {
            const Touch t = touchGoods(c.goodsId);
            if (t == Touch::Error)
                return false;
            if (t == Touch::Gone) // deleted meanwhile: nothing left to count
                continue;
            const Currency cost = goods.currency(Cost);
            const std::optional<Currency> difference =
                Currency::checkedDifference(c.counted, goods.currency(Storage));
            const std::optional<Currency> total =
                difference ? Currency::checkedProduct(*difference, cost) : std::nullopt;
            if (!total) {
                outOfRange = true;
                return false;
            }
            if (!difference->isZero())
                differences.append({c.goodsId, *difference, cost, *total});
            goods.setCurrency(Storage, c.counted);
        }
        // The line ids in one draw, once it is known how many lines there are.
        int listId = differences.isEmpty() ? 0 : drawLineIds(int(differences.size()));
        if (!differences.isEmpty() && listId == 0)
            return false;
        for (const Difference& line : differences)
            addLine(listId++, transId, line.goodsId, line.count, line.cost, line.total);
        return goods.write(Scope::AllRows, Mode::Forced) &&
               m_state.Trans->write(Scope::AllRows, Mode::Forced) &&
               m_state.List->write(Scope::AllRows, Mode::Forced);
    });
    return ok ? Outcome::Saved : outOfRange ? Outcome::OutOfRange : Outcome::Failed;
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
            connection()->setLastError(q.lastError());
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
        if (t != Touch::Ready)
            continue;
        const std::optional<Currency> stock = Currency::checkedDifference(goods.currency(Storage), count);
        if (!stock)
            return Outcome::OutOfRange;
        goods.setCurrency(Storage, *stock);
    }

    auto remove = [&](const QString& sql) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.addBindValue(transId);
        if (q.exec())
            return true;
        connection()->setLastError(q.lastError());
        return false;
    };
    if (!goods.write(Scope::AllRows, Mode::Forced) || !remove(QStringLiteral("DELETE FROM Trans WHERE TransId = ?")) ||
        !remove(QStringLiteral("DELETE FROM List WHERE TransId = ?")))
        return Outcome::Failed;
    unit.announce(DataEvents::StockChange::DocumentDeleted);
    return unit.commit() ? Outcome::Saved : Outcome::Failed;
}
