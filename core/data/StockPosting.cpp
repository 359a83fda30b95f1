/*
 * Stock changes are carried out here as database transactions that keep the stock and cost of
 * goods in step with the documents behind them. A posting opens a UnitOfWork, has begin make fresh
 * cursors of its own, draws ids and fills header and line rows. Goods already stored then go
 * through readGoods, touchGoods and writeGoods, which share m_goods and m_goodsRow, so their order
 * matters. New and imported goods are written straight from the shared Goods cursor instead. A
 * failing step returns before the commit, and the shared cursor takes the new figures of existing
 * goods from a callback that runs after it.
 */
#include "core/data/StockPosting.h"

#include "core/data/AppState.h"
#include "core/data/FailureReason.h"
#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"
#include "core/datalib/KeyIndex.h"
#include "core/datalib/Schema.h"
#include "core/proc/Clock.h"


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
    // The new stock is also the divisor below, so it has to be known to be in range before the
    // average is worked out.
    const std::optional<Currency> after = Currency::checkedSum(stock, count);
    if (!after)
        return std::nullopt;
    // Stock 10 at cost 2.00 plus a line of 5 for 17.50 gives (2.00 * 10 + 17.50) / 15 = 2.50. The
    // test for above zero also keeps a zero divisor out.
    return *after > Currency() ? Currency::checkedMulAddDiv(cost, stock, total, *after) : price;
}

// A cursor of the posting's own over some fields of a table, written by key; nothing is read into it unless
// asked.
std::unique_ptr<ca> ownCursor(const QString& tableName, ODBCConn* conn, const QStringList& only = {})
{
    // Name, keys and fields come from the schema, so the cursor follows a changed table
    // definition. The keys are set whatever `only` holds, so a caller that narrows the fields must
    // name the key among them, as readGoods does.
    const Schema::Table& t = Schema::table(tableName);
    auto cursor = std::make_unique<ca>();
    cursor->setConnection(conn);
    cursor->alias = t.name;
    cursor->table = t.name;
    cursor->keyFields = t.keys;
    FieldList fields;
    for (const Field& f : t.fields)
        if (only.isEmpty() || only.contains(f.name))
            fields.append(f);
    cursor->setFields(fields);
    return cursor;
}

// Up to this many goods are read by their ids; a full stock-taking reads the stock of every goods at once.
constexpr int ReadByIds = 512;

} // namespace

StockPosting::StockPosting(AppState& state) : m_state(state) {}

StockPosting::~StockPosting() = default;


ODBCConn* StockPosting::connection() const
{
    return m_state.ODBCConn.get();
}

bool StockPosting::ready() const
{
    // The order of the tests matters: the pointer is checked before connected() is called through
    // it. refreshGoods relies on this method to rule out a null Goods cursor.
    return connection() && connection()->connected() && m_state.Goods && m_state.Trans && m_state.List;
}

bool StockPosting::begin(UnitOfWork& unit)
{
    if (!ready() || !unit.isOpen())
        return false;
    // New cursors for each operation, so rows left by an earlier one that failed cannot be written
    // with this one.
    m_trans = ownCursor(QStringLiteral("Trans"), connection());
    m_list = ownCursor(QStringLiteral("List"), connection());
    // Goods read in an earlier transaction may be out of date. With the cursor gone, touchGoods
    // finds nothing until readGoods has run in this one.
    m_goods.reset();
    return true;
}

bool StockPosting::transaction(DataEvents::StockChange change, const std::function<bool(UnitOfWork&)>& work)
{
    UnitOfWork unit(connection(), m_state.Events);
    // begin must come first, because the work fills the cursors it makes. When either gives false
    // the method leaves before the commit, and nothing is announced.
    if (!begin(unit) || !work(unit))
        return false;
    unit.announce(change);
    return unit.commit();
}

// Takes the ids by value because it sorts and shortens its own copy. Callers may pass duplicates,
// such as a document with two lines of one goods.
bool StockPosting::readGoods(QList<int> ids)
{
    m_goods = ownCursor(QStringLiteral("Goods"), connection(), {GoodsId, Storage, Cost});
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // An IN list needs at least one id. The cursor is loaded empty instead, so touchGoods can
    // still be asked and answers false.
    if (ids.isEmpty()) {
        m_goods->load({});
        return true;
    }
    const QString select = QStringLiteral("SELECT GoodsId, GoodsStorage, GoodsCost FROM Goods");
    // Owns the statement of the full read. It is declared ahead of the StatementReset below, so
    // the reset runs while the statement still exists.
    std::unique_ptr<Statement> whole;
    Statement* q = nullptr;
    if (ids.size() <= ReadByIds) {
        // Kept for the next posting: the list of ids is as long as the next power of two, the last id
        // repeated, so that a handful of statements serve every document.
        qsizetype marks = 1;
        // Five ids give eight marks. As 512 is itself a power of two, the list never grows past
        // 512 marks, and only ten different statement texts can arise.
        while (marks < ids.size())
            marks *= 2;
        QString list = QStringLiteral("?");
        for (qsizetype i = 1; i < marks; ++i)
            list += QStringLiteral(",?");
        q = connection()->statement(select + QStringLiteral(" WHERE GoodsId IN (%1)").arg(list));
        if (!q)
            return false;
        // Parameters count from 1. With five ids, places 6 to 8 repeat the fifth; a repeated value
        // in an IN list does not return its row twice.
        for (qsizetype i = 0; i < marks; ++i)
            q->bindInt64(int(i) + 1, ids[std::min(i, ids.size() - 1)]);
    } else {
        // Above the limit all goods are read, including ones not asked for. That does no harm,
        // since callers reach rows through touchGoods and writeGoods takes only pending rows.
        whole = connection()->prepare(select);
        q = whole.get();
        if (!q)
            return false;
    }
    // Resets the statement on every way out, including the failed read. A statement kept by the
    // connection would otherwise stay in mid-read for its next user.
    const StatementReset done(q);
    ca& goods = *m_goods;
    const int id = goods.fieldIndex(GoodsId), stock = goods.fieldIndex(Storage), cost = goods.fieldIndex(Cost);
    goods.beginLoad(int(ids.size()));
    Statement::Step step;
    while ((step = q->step()) == Statement::Step::Row) {
        goods.loadNumber(id, int(q->int64(0)));
        // A stock or cost stored as NULL counts as zero, so the sums that follow need no case for
        // it.
        goods.loadNumber(stock, q->isNull(1) ? 0 : q->int64(1));
        goods.loadNumber(cost, q->isNull(2) ? 0 : q->int64(2));
        goods.finishLoadedRow();
    }
    // A read that breaks off halfway must not pass for a complete one: the goods not reached would
    // look deleted, and countAll and deleteDocument would skip them silently.
    if (step == Statement::Step::Failed) {
        goods.abandonLoad();
        return false;
    }
    goods.commitLoad();
    return true;
}

// Expects readGoods to have run in this unit, as m_goods is used without a check. It belongs after
// the last change to the figures, because the values for the shared cursor are copied here.
bool StockPosting::writeGoods(UnitOfWork& unit)
{
    struct Stored
    {
        int goodsId;
        qint64 stock, cost;
    };
    QList<Stored> touched;
    const ca& own = *m_goods;
    const int id = own.fieldIndex(GoodsId), stock = own.fieldIndex(Storage), cost = own.fieldIndex(Cost);
    // Collected ahead of the write, while the changed rows are still marked as pending.
    for (const int rowId : own.pendingRowIds(Scope::AllRows))
        touched.append({int(own.numberAt(rowId, id)), own.numberAt(rowId, stock), own.numberAt(rowId, cost)});
    if (!unit.write(*m_goods))
        return false;
    // Once committed, before anyone is told, the shared cursor takes the stock and cost as written: they were
    // computed from the rows read under the write lock, so they are what is stored.
    unit.afterCommit([&state = m_state, touched] {
        ca* goods = state.Goods.get();
        if (!goods)
            return;
        // Field positions are looked up again because the shared cursor has its own field list;
        // those of the three-field cursor need not match it.
        const int stock = goods->fieldIndex(Storage), cost = goods->fieldIndex(Cost);
        // Goods the shared cursor does not hold are passed over. The others are found by key and
        // updated by row id, without moving the current row.
        for (const Stored& s : touched)
            if (const int row = goods->keyIndex().row(GoodsId, s.goodsId); row >= 0)
                goods->takeStored(goods->rowIdAt(row), {{stock, s.stock}, {cost, s.cost}});
    });
    return true;
}

QString StockPosting::outOfRangeText()
{
    return QStringLiteral("数量或金额超出了可以保存的范围，不能保存！");
}

// Missing and Failed are kept apart because post treats them differently: a missing row becomes a
// refusal about the chosen partner or type, a failed read a general save error.
StockPosting::Lookup StockPosting::lookUp(const QString& sql, int id, QVariant* value)
{
    // Run with every posting: prepared once for the connection.
    Statement* q = connection()->statement(sql);
    if (!q)
        return Lookup::Failed;
    const StatementReset done(q);
    q->bindInt64(1, id);
    switch (q->step()) {
    case Statement::Step::Failed:
        return Lookup::Failed;
    case Statement::Step::Done:
        return Lookup::Missing;
    case Statement::Step::Row:
        break;
    }
    // An integer stays a number, NULL becomes an empty variant and anything else is read as text.
    // Callers that ask only whether the row exists pass a null pointer.
    if (value)
        *value = q->cell(0) == Statement::Cell::Integer ? QVariant(qlonglong(q->int64(0)))
                 : q->isNull(0)                         ? QVariant()
                                                        : QVariant(q->string(0));
    return Lookup::Found;
}

// Sets the sign and the refusal text whatever the result, so the caller must look at the returned
// Lookup before using either.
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
    // The stored text gives the direction: starting with 出库, after trimming, it means -1. Any
    // other text counts as +1, and so does NULL, which leaves the variant empty.
    QVariant direction;
    const Lookup found = lookUp(QStringLiteral("SELECT TransTypeType FROM TransType WHERE TransTypeId = ?"),
                                d.kind, &direction);
    *sign = direction.toString().trimmed().startsWith(QStringLiteral("出库")) ? -1 : 1;
    return found;
}

// Fills a row in m_trans and writes nothing yet. The setters name no row and so work on the one
// just appended, which is why append comes first. Callers pass -1 as custId where there is no
// partner.
void StockPosting::addHeader(int transId, int kind, int custId, const QString& code, const QDate& date,
                             const QString& memo)
{
    ca& t = *m_trans;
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

// Stores the figures as given, so count and total must already carry their sign. The line reaches
// the database when the caller writes m_list.
void StockPosting::addLine(int listId, int transId, int goodsId, Currency count, Currency price, Currency total)
{
    ca& l = *m_list;
    l.append();
    l.setInteger(QStringLiteral("ListId"), listId);
    l.setInteger(QStringLiteral("TransId"), transId);
    l.setInteger(QStringLiteral("GoodsId"), goodsId);
    l.setCurrency(QStringLiteral("ListCount"), count);
    l.setCurrency(QStringLiteral("ListPrice"), price);
    l.setCurrency(QStringLiteral("ListTotal"), total);
}

// m_goodsRow stands for one goods at a time: the next call replaces it, and after a false it is -1
// and must not be used.
bool StockPosting::touchGoods(int goodsId)
{
    m_goodsRow = m_goods ? m_goods->keyIndex().row(GoodsId, goodsId) : -1;
    return m_goodsRow >= 0;
}

int StockPosting::refreshGoods(int goodsId)
{
    ca* goods = m_state.Goods.get();
    if (!ready())
        return -1;
    // Re-read where it stands: the current row of the shared cursor is its grids', not the posting's.
    const int row = goods->keyIndex().row(GoodsId, goodsId);
    // The row is looked up again after the refresh, as the refresh can find the goods gone and the
    // earlier position would then no longer be its own.
    return row >= 0 && goods->refreshRow(row) ? goods->keyIndex().row(GoodsId, goodsId) : -1;
}

StockPosting::Outcome StockPosting::refuse(Outcome outcome, const QString& text)
{
    m_refusal = text;
    return outcome;
}

// The cheap checks come first and the first that fails decides the refusal, so an incomplete
// document never opens a transaction.
StockPosting::Outcome StockPosting::post(const Document& d)
{
    m_refusal.clear();
    const bool stockIn = d.kind == AppState::_TransIn;
    const bool stockOut = d.kind == AppState::_TransOut;
    const QString number = d.number.trimmed();
    if (number.isEmpty())
        return refuse(Outcome::NoNumber, QStringLiteral("请输入单号！"));
    if ((stockIn || stockOut) && d.partnerId < 1)
        return refuse(Outcome::NoPartner, stockIn ? QStringLiteral("请选择供货单位！") : QStringLiteral("请选择领用人！"));
    // For other changes the kind itself is the choice to be made, so a missing type is reported
    // with the same outcome as a missing partner.
    if (!stockIn && !stockOut && d.kind < 1)
        return refuse(Outcome::NoPartner, QStringLiteral("请选择类型！"));
    if (d.lines.isEmpty())
        return refuse(Outcome::NoLines, QStringLiteral("不能保存没有数据的单据！"));

    // What the document names is checked under the write lock, so no other instance can remove it before the
    // commit; the direction of an other change is the stored one.
    QString refusal;
    // The work can return only true or false. These flags and the refusal text carry the reason
    // out of it, to be turned into an outcome afterwards.
    bool refused = false, outOfRange = false;
    const bool ok = transaction(DataEvents::StockChange::EntryDocument, [&](UnitOfWork& unit) {
        int sign = 1;
        const Lookup named = checkNamedRows(d, &sign, &refusal);
        refused = named == Lookup::Missing;
        if (named != Lookup::Found)
            return false;
        const int transId = GetNextId(QStringLiteral("trans"), connection());
        // An id of 0 means the draw failed. Passing the 0 on lets one test cover both draws and
        // skips the second when the first failed.
        const int firstListId = transId == 0 ? 0 : drawLineIds(int(d.lines.size()));
        if (firstListId == 0)
            return false;
        // Other changes have no partner, so -1 is stored whatever partnerId the screen left in the
        // document.
        addHeader(transId, d.kind, stockIn || stockOut ? d.partnerId : -1, number, d.date,
                  d.remark.trimmed());
        QList<int> ids;
        for (const Line& line : d.lines)
            ids.append(line.goodsId);
        if (!readGoods(ids))
            return false;
        ca& goods = *m_goods;
        int listId = firstListId;
        for (const Line& line : d.lines) {
            // A stock-out of 3 for 6.00 is stored as -3 and -6.00 and takes a stock of 10 to 7.
            // The price keeps its sign.
            const Currency count = sign < 0 ? -line.quantity : line.quantity;
            const Currency total = sign < 0 ? -line.amount : line.amount;
            addLine(listId++, transId, line.goodsId, count, line.price, total);
            if (!touchGoods(line.goodsId)) { // deleted by another instance
                // The reason is left on the connection, which is handed to WriteFailure below when
                // the text of the failure is made.
                connection()->setLastError(QStringLiteral("单据中的货品已被其他用户删除，请去掉它再保存。"));
                return false;
            }
            // Read from the row as earlier lines left it, so repeated goods add up. From 10 at
            // 2.00, lines of 5 for 17.50 and 5 for 22.50 give 15 at 2.50, then 20 at 3.00.
            const Currency stock = goods.currency(Storage, m_goodsRow);
            const std::optional<Currency> after = Currency::checkedSum(stock, count);
            const std::optional<Currency> cost =
                stockIn ? averageCost(stock, goods.currency(Cost, m_goodsRow), count, total, line.price)
                        : goods.currency(Cost, m_goodsRow);
            // Tested before either figure is set. Only a stock-in works out a new cost; the other
            // kinds keep the stored one, so for them only the stock can go out of range.
            if (!after || !cost) {
                outOfRange = true;
                return false;
            }
            goods.setCurrency(Cost, *cost, m_goodsRow);
            goods.setCurrency(Storage, *after, m_goodsRow);
        }
        return unit.write(*m_trans) && unit.write(*m_list) && writeGoods(unit);
    });
    // The two known reasons are taken out before the general failure, which would otherwise hide
    // them behind a save error.
    if (outOfRange)
        return refuse(Outcome::OutOfRange, outOfRangeText());
    if (refused)
        return refuse(Outcome::NoPartner, refusal);
    if (!ok) {
        // Nothing is wrong with the document when another desk held the data too long or the connection was
        // lost: it stays on the screen and can be saved again.
        return refuse(Outcome::Failed, WriteFailure(QStringLiteral("保存失败！"), QStringLiteral("保存"), connection()));
    }
    return Outcome::Saved;
}

bool StockPosting::writeNewGoods()
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return false;
    // The editor's new row, current in the shared cursor.
    ca& goods = *m_state.Goods;
    unit.enlist(goods);
    // Taken from the current row of the shared cursor, so the caller must not move it between
    // filling the row and this call.
    const Currency stock = goods.currency(Storage);
    unit.announceMasterData(QStringLiteral("Goods"));
    // Without an opening stock there is nothing to document: the goods row is written alone and no
    // ids or number are used up.
    if (stock.isZero())
        return unit.write(goods, Scope::CurrentRow, Mode::Checked) && unit.commit();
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
    // Each cursor has just one row to write here: the editor's new goods, and the header and line
    // appended above. The current row is therefore enough.
    if (!unit.write(goods, Scope::CurrentRow, Mode::Checked) ||
        !unit.write(*m_trans, Scope::CurrentRow, Mode::Checked) ||
        !unit.write(*m_list, Scope::CurrentRow, Mode::Checked))
        return false;
    unit.announce(DataEvents::StockChange::InitialStock);
    return unit.commit();
}

bool StockPosting::writeImportedGoods(const QList<Line>& openings)
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return false;
    unit.enlist(*m_state.Goods);
    unit.announceMasterData(QStringLiteral("Goods"));
    if (!openings.isEmpty()) {
        const int count = int(openings.size());
        // Each opening gets a document of its own with a single line, so as many document ids,
        // numbers and line ids are needed as there are openings.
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
    // Without openings the document and line cursors are still empty, and the goods are what is
    // written.
    return unit.write(*m_state.Goods) && unit.write(*m_trans) && unit.write(*m_list) && unit.commit();
}

StockPosting::Outcome StockPosting::countOne(int goodsId, Currency counted)
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return Outcome::Failed;
    // Goods that are no longer stored end as Failed here, while the full count passes over them.
    if (!readGoods({goodsId}) || !touchGoods(goodsId))
        return Outcome::Failed;
    ca& goods = *m_goods;
    const Currency cost = goods.currency(Cost, m_goodsRow);
    // Counted minus stored, so a shortage is negative: 10 counted against 12 stored at cost 2.50
    // gives a line of -2 and -5.00.
    const std::optional<Currency> difference =
        Currency::checkedDifference(counted, goods.currency(Storage, m_goodsRow));
    const std::optional<Currency> total =
        difference ? Currency::checkedProduct(*difference, cost) : std::nullopt;
    if (!total)
        return Outcome::OutOfRange;
    // Decided before any id or number is drawn, so a count that changes nothing leaves no gap in
    // the numbering.
    if (difference->isZero()) {
        // Nothing to write, but the stock read may be newer than the shared cursor's.
        refreshGoods(goodsId);
        return Outcome::Unchanged;
    }
    // Set to the counted figure itself. Only the stock changes, as a count says nothing about the
    // cost.
    goods.setCurrency(Storage, counted, m_goodsRow);
    const int transId = GetNextId(QStringLiteral("trans"), connection());
    const QString number = transId == 0 ? QString() : DocumentNumber(QStringLiteral("PD"), connection());
    const int listId = number.isEmpty() ? 0 : drawLineIds(1);
    if (listId == 0)
        return Outcome::Failed;
    addHeader(transId, AppState::_TransInventory, -1, number, Clock::today(),
              QStringLiteral("系统-库存盘点-单品盘点 删除此数据将使盘点无效"));
    addLine(listId, transId, goodsId, *difference, cost, *total);
    if (!unit.write(*m_trans) || !unit.write(*m_list) || !writeGoods(unit))
        return Outcome::Failed;
    unit.announce(DataEvents::StockChange::StockTaking);
    return unit.commit() ? Outcome::Saved : Outcome::Failed;
}

StockPosting::Outcome StockPosting::countAll(const QList<Count>& counts)
{
    bool outOfRange = false;
    const bool ok = transaction(DataEvents::StockChange::StockTaking, [&](UnitOfWork& unit) {
        const int transId = GetNextId(QStringLiteral("trans"), connection());
        const QString number = transId == 0 ? QString() : DocumentNumber(QStringLiteral("PD"), connection());
        if (number.isEmpty())
            return false;
        addHeader(transId, AppState::_TransInventory, -1, number, Clock::today(),
                  QStringLiteral("系统-库存盘点-全面盘点 删除此数据将使盘点无效"));
        QList<int> ids;
        for (const Count& c : counts)
            ids.append(c.goodsId);
        // All goods are read in one go, before the loop, so every difference is measured against
        // the same state of the stock.
        if (!readGoods(ids))
            return false;
        ca& goods = *m_goods;
        struct Difference
        {
            int goodsId;
            Currency count, cost, total;
        };
        QList<Difference> differences;
        for (const Count& c : counts) {
            if (!touchGoods(c.goodsId)) // deleted meanwhile: nothing left to count
                continue;
            const Currency cost = goods.currency(Cost, m_goodsRow);
            const std::optional<Currency> difference =
                Currency::checkedDifference(c.counted, goods.currency(Storage, m_goodsRow));
            const std::optional<Currency> total =
                difference ? Currency::checkedProduct(*difference, cost) : std::nullopt;
            // One figure out of range stops the whole count, including the goods already worked
            // out.
            if (!total) {
                outOfRange = true;
                return false;
            }
            if (!difference->isZero())
                differences.append({c.goodsId, *difference, cost, *total});
            goods.setCurrency(Storage, c.counted, m_goodsRow);
        }
        // The line ids in one draw, once it is known how many lines there are.
        int listId = differences.isEmpty() ? 0 : drawLineIds(int(differences.size()));
        // A 0 is a failure only when line ids were asked for. With no differences none are drawn,
        // and the loop below does not run.
        if (!differences.isEmpty() && listId == 0)
            return false;
        for (const Difference& line : differences)
            addLine(listId++, transId, line.goodsId, line.count, line.cost, line.total);
        return unit.write(*m_trans) && unit.write(*m_list) && writeGoods(unit);
    });
    // The work also returns false when a figure is out of range, so the flag is what tells that
    // case from a database failure.
    return ok ? Outcome::Saved : outOfRange ? Outcome::OutOfRange : Outcome::Failed;
}

// Works from the stored lines: reads them, takes their counts off the stock, then deletes header
// and lines. Everything is in one unit, so stock and documents cannot part.
StockPosting::Outcome StockPosting::deleteDocument(int transId)
{
    UnitOfWork unit(connection(), m_state.Events);
    if (!begin(unit))
        return Outcome::Failed;
    // The lines are read under the write lock: a document deleted meanwhile by another instance is not
    // reversed a second time.
    struct Reversed
    {
        int listId, goodsId;
        Currency count;
    };
    QList<Reversed> lines;
    {
        Statement* q = connection()->statement(
            QStringLiteral("SELECT ListId, GoodsId, ListCount FROM List WHERE TransId = ? ORDER BY ListId"));
        if (!q)
            return Outcome::Failed;
        const StatementReset done(q);
        q->bindInt64(1, transId);
        Statement::Step step;
        while ((step = q->step()) == Statement::Step::Row)
            lines.append({int(q->int64(0)), int(q->int64(1)), Currency::fromTicks(q->int64(2))});
        if (step == Statement::Step::Failed)
            return Outcome::Failed;
    }
    // Tells a document that is already gone, or has no lines, from a failed read, which has
    // returned above.
    if (lines.isEmpty())
        return Outcome::NoLines;

    // The goods as stored, whether or not this instance's shared cursor has them yet.
    QList<int> goodsIds, listIds;
    for (const Reversed& line : lines) {
        goodsIds.append(line.goodsId);
        listIds.append(line.listId);
    }
    if (!readGoods(goodsIds))
        return Outcome::Failed;
    ca& goods = *m_goods;
    for (const Reversed& line : lines) {
        // Goods deleted since have no stock to correct. Their lines are still removed with the
        // document.
        if (!touchGoods(line.goodsId))
            continue;
        // Subtracting the signed count undoes either direction: a stock-out line of -3 takes 7
        // back to 10. Several lines of the same goods work on the running figure.
        const std::optional<Currency> stock =
            Currency::checkedDifference(goods.currency(Storage, m_goodsRow), line.count);
        if (!stock)
            return Outcome::OutOfRange;
        goods.setCurrency(Storage, *stock, m_goodsRow);
    }

    // A DELETE returns no rows, so success is Done, and that also holds when nothing matched.
    auto remove = [&](const QString& sql) {
        Statement* q = connection()->statement(sql);
        if (!q)
            return false;
        const StatementReset done(q);
        q->bindInt64(1, transId);
        return q->step() == Statement::Step::Done;
    };
    if (!writeGoods(unit) || !remove(QStringLiteral("DELETE FROM Trans WHERE TransId = ?")) ||
        !remove(QStringLiteral("DELETE FROM List WHERE TransId = ?")))
        return Outcome::Failed;
    // These rows were deleted by statement and not through a cursor, so the unit has to be told
    // which keys are gone. That is why the line ids were collected above.
    unit.record(QStringLiteral("Trans"), UnitOfWork::Written::Removed, {transId});
    unit.record(QStringLiteral("List"), UnitOfWork::Written::Removed, listIds);
    unit.announce(DataEvents::StockChange::DocumentDeleted);
    return unit.commit() ? Outcome::Saved : Outcome::Failed;
}
