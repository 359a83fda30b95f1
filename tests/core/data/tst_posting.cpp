/*
 * Runs StockPosting on a database made anew for each test and data row, and reads most results
 * back by SQL rather than from the cursors it keeps. Goods come in through addGoods(), so a stock
 * other than zero already brings a document and a line, and the TransIds expected later count it.
 * The tests then post, count or delete, compare figures worked out by hand, and usually end in
 * verifyStockEqualsLines(). secondInstance() supplies another set of cursors on the same file for
 * the tests in which this one's are out of date. The clock stands still, so drawn numbers and
 * dates can be compared as text.
 */
#include "core/data/SharedAdapters.h"
#include "core/data/StockPosting.h"
#include "core/data/UnitOfWork.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/SettingsStore.h"
#include "support/RefusedWrite.h"
#include "support/ScriptedPresenter.h"
#include "support/StoredRows.h"
#include "support/TestFolder.h"

#include <QMutex>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <latch>

using Outcome = StockPosting::Outcome;
// Lets the outcome be a column type in checks_data() and be fetched again by QFETCH.
Q_DECLARE_METATYPE(StockPosting::Outcome)

namespace {

// Amounts are given as text so that a value such as 0.3333 does not pass through a binary fraction
// on its way to ticks.
Currency money(const QString& text)
{
    return Currency::fromText(text);
}

// Other change kinds of the fixture, by their direction.
constexpr int KindOut = 1;
// These ids are positive and name rows that init() writes into TransType. The kinds built into the
// program are negative: -2 for a stock-in, -3 for an initial stock and -4 for stock-taking.
constexpr int KindIn = 2;
// Its direction is stored as an empty text, which the posting treats as adding to the stock.
constexpr int KindNone = 3;

} // namespace

// The posting rules on a real database: signs, stock and weighted-average cost, the checks and their
// messages, the rollback of a failed write, the initial stock, stock-taking, deletion, and two program
// instances on one file. After every posting each goods' stock must equal the sum of its lines, in the
// database and in the cursor.
class tst_Posting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stockAndCost_data();
    void stockAndCost();
    void checks_data();
    void checks();
    void documentFields();
    void repeatedGoodsInOneDocument();
    void goodsFoundAfterTheCursorChanged();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void initialStock();
    void singleCount();
    void fullCount();
    void deletion();
    void twoInstances();
    void deletionByTwoInstances();
    void concurrentInstancesTakeTurns();
    void fullCountFromTheStoredStock();
    void totalsRoundHalfAwayFromZero_data();
    void totalsRoundHalfAwayFromZero();
    void namedRowsCheckedInTheTransaction_data();
    void namedRowsCheckedInTheTransaction();
    void figuresOutOfRangeRefused();
    void writesOnlyItsOwnRows();

private:
    // Returns the new GoodsId, or 0 if the unit could not be opened or the goods or its document
    // was refused. With no stock given, only the goods is written. The state decides which
    // instance's connection and cursors are used.
    int addGoods(const QString& name, Currency stock = {}, Currency cost = {}, AppState& state = app());
    StockPosting::Document document(int kind, int goodsId, const QString& quantity, const QString& price,
                                    const QString& amount);
    // The first column of the first row. No row gives an invalid QVariant, which several tests use
    // to show that a setting does not exist.
    QVariant stored(const QString& sql, const QVariantList& binds = {}) { return StoredRows::value(sql, binds); }
    // Every row's first column, one a line.
    QString storedRows(const QString& sql) { return StoredRows::column(sql).join(QLatin1Char('\n')); }
    Currency storedStock(int goodsId);
    void verifyStockEqualsLines(AppState& state = app());
    std::unique_ptr<AppState> secondInstance();

    std::unique_ptr<TestFolder> m_folder;
    // Records every message shown. A posting is expected to hand its text over in refusal() and
    // show nothing, so the tests look for an empty list here.
    std::unique_ptr<ScriptedPresenter> m_presenter;
};

// Numbers drawn by the program carry this day, as in QC20240315001 or PD20240315001, and so does
// the date of an initial stock. document() uses the day before, which tells a date that was passed
// in from one taken from the clock.
void tst_Posting::initTestCase()
{
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
}

// A new database each time, so ids and daily numbers begin again at 1 and the tests do not depend
// on their order.
void tst_Posting::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    // Written through the shared cursor, so that the kinds are both in the database and in the
    // cursor the posting uses.
    ca& kinds = *app().TransType;
    const std::pair<int, const char*> rows[] = {{KindOut, "出库"}, {KindIn, "入库"}, {KindNone, ""}};
    for (const auto& [id, direction] : rows) {
        kinds.append();
        kinds.setInteger(QStringLiteral("TransTypeId"), id);
        kinds.setText(QStringLiteral("TransTypeName"), QStringLiteral("类型%1").arg(id));
        kinds.setText(QStringLiteral("TransTypeType"), QString::fromUtf8(direction));
    }
    QVERIFY(kinds.write());
    // The partner the fixture's documents name.
    QVERIFY(
        QSqlQuery(app().ODBCConn->db())
            .exec(QStringLiteral("INSERT INTO Cust (CustId, CustName) VALUES (7, '得力办公用品专营店')")));
    // Made after the setup, so it holds only what the test itself causes.
    m_presenter = std::make_unique<ScriptedPresenter>();
}

void tst_Posting::cleanup()
{
    m_presenter.reset();
    m_folder.reset();
}

// Adds a goods the way the goods editor does, with its initial-stock document.
int tst_Posting::addGoods(const QString& name, Currency stock, Currency cost, AppState& state)
{
    // Opened before the id is drawn, so the counter, the goods and the initial document succeed or
    // fail together. Leaving without commit() takes them all back, including the row appended to
    // the cursor; failedWriteLeavesNothing() depends on this.
    UnitOfWork unit(state.ODBCConn.get(), state.Events);
    if (!unit.isOpen())
        return 0;
    const int id = GetNextId(QStringLiteral("Goods"), unit.connection());
    ca& goods = *state.Goods;
    goods.append();
    goods.setInteger(QStringLiteral("GoodsId"), id);
    goods.setInteger(QStringLiteral("GoodsTypeId"), 1);
    goods.setText(QStringLiteral("GoodsName"), name);
    goods.setCurrency(QStringLiteral("GoodsStorage"), stock);
    goods.setCurrency(QStringLiteral("GoodsCost"), cost);
    // writeNewGoods() writes the appended row and, for a stock other than zero, its document. The
    // commit is tried only if that succeeded.
    if (StockPosting(state).writeNewGoods() && unit.commit())
        return id;
    return 0;
}

// A document with one line. The amount is passed separately and not worked out from quantity and
// price, because a user may type an amount that differs from their product.
StockPosting::Document tst_Posting::document(int kind, int goodsId, const QString& quantity,
                                             const QString& price, const QString& amount)
{
    StockPosting::Document d;
    d.kind = kind;
    d.number = QStringLiteral("RK20240315001");
    // Built-in kinds get the partner that init() inserted; other changes have none, which is
    // written as -1.
    d.partnerId = kind < 0 ? 7 : -1;
    d.date = QDate(2024, 3, 14);
    d.lines = {{goodsId, money(quantity), money(price), money(amount)}};
    return d;
}

// Amounts are stored as whole ticks of a ten-thousandth, so 2.5 is 25000 in the column. Reading
// them as integers avoids any rounding.
Currency tst_Posting::storedStock(int goodsId)
{
    return Currency::fromTicks(
        stored(QStringLiteral("SELECT GoodsStorage FROM Goods WHERE GoodsId = ?"), {goodsId}).toLongLong());
}

// Looks first at the whole database and then at each row of the given instance's goods cursor.
// Goods that only another instance has read are covered by the first part alone. The cursor must
// also hold no pending changes, or a later save could write the posted figures a second time.
void tst_Posting::verifyStockEqualsLines(AppState& state)
{
    // Without coalesce() a goods that has no lines would be compared with NULL; the condition
    // would then not be true and a wrong stock would go unnoticed.
    QCOMPARE(
        stored(QStringLiteral("SELECT count(*) FROM Goods g WHERE GoodsStorage <> "
                              "(SELECT coalesce(sum(ListCount), 0) FROM List l WHERE l.GoodsId = g.GoodsId)"))
            .toInt(),
        0);
    const ca& goods = *state.Goods;
    for (int row = 0; row < goods.count(); ++row) {
        const int id = goods.integer(QStringLiteral("GoodsId"), row);
        QCOMPARE(goods.currency(QStringLiteral("GoodsStorage"), row), storedStock(id));
        QVERIFY(!goods.hasChanges());
    }
}

// A second program instance on the same file: its own connection and cursors.
std::unique_ptr<AppState> tst_Posting::secondInstance()
{
    // Built by hand instead of through OpenData(), with just the four cursors these tests need.
    // Each is filled here, so it holds the state at the time of the call and goes stale as soon as
    // another instance posts.
    auto other = std::make_unique<AppState>();
    // The same connection string but a connection of its own, so transactions and locks work
    // between the two as between two programs.
    other->ODBCConn = std::make_unique<ODBCConn>(app().ODBCConn->connstring);
    other->UserId = 0;
    auto make = [&](const QString& table) {
        auto a = SharedAdapters::create(table);
        a->setConnection(other->ODBCConn.get());
        if (!a->fill())
            qWarning() << a->lastError();
        return a;
    };
    other->Goods = make(QStringLiteral("Goods"));
    other->TransType = make(QStringLiteral("TransType"));
    other->Trans = make(QStringLiteral("Trans"));
    other->List = make(QStringLiteral("List"));
    return other;
}

// For a stock-in the expected cost is (old cost × old stock + amount) / new stock, rounded to four
// places, as long as the new stock is above zero; otherwise it is the price of the line. The other
// kinds leave the cost alone. The columns run from the state before, through the line as typed, to
// the line as stored and the state after.
void tst_Posting::stockAndCost_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("listCount");
    QTest::addColumn<QString>("listTotal");
    QTest::addColumn<QString>("stockAfter");
    QTest::addColumn<QString>("costAfter");
    const int in = AppState::_TransIn, out = AppState::_TransOut;
    // (2 × 10 + 15) / 15 = 2.33333…, stored as 2.3333.
    QTest::newRow("weighted average") << in << "10"
                                      << "2"
                                      << "5"
                                      << "3"
                                      << "15"
                                      << "5"
                                      << "15"
                                      << "15"
                                      << "2.3333";
    // -4 + 3 = -1: no meaningful average over a negative stock, so the cost becomes the price of
    // 2.5 and the old 6 is dropped.
    QTest::newRow("stock ends below zero: the price") << in << "-4"
                                                      << "6"
                                                      << "3"
                                                      << "2.5"
                                                      << "7.5"
                                                      << "3"
                                                      << "7.5"
                                                      << "-1"
                                                      << "2.5";
    // The old stock counts with its sign: (4 × -3 + 10) / 2 = -1. A negative cost is a valid
    // result here and is not cut off at zero.
    QTest::newRow("negative stock enters the average") << in << "-3"
                                                       << "4"
                                                       << "5"
                                                       << "2"
                                                       << "10"
                                                       << "5"
                                                       << "10"
                                                       << "2"
                                                       << "-1";
    // -3 + 3 = 0 would be the divisor, so the price is taken instead.
    QTest::newRow("stock ends at zero: the price") << in << "-3"
                                                   << "4"
                                                   << "3"
                                                   << "2"
                                                   << "6"
                                                   << "3"
                                                   << "6"
                                                   << "0"
                                                   << "2";
    QTest::newRow("from zero") << in << "0"
                               << "0"
                               << "8"
                               << "1.25"
                               << "10"
                               << "8"
                               << "10"
                               << "8"
                               << "1.25";
    // The typed amount of 100 enters the average, not 10 × 9 = 90: (2 × 10 + 100) / 20 = 6, where
    // the product would give 5.5.
    QTest::newRow("typed amount") << in << "10"
                                  << "2"
                                  << "10"
                                  << "9"
                                  << "100"
                                  << "10"
                                  << "100"
                                  << "20"
                                  << "6";
    // 1.2345 × 0.1 + 0.15 = 0.27345, and divided by 0.2 that is 1.36725, rounded to 1.3673.
    // Rounding the product to 0.1235 first would lead to 1.3675.
    QTest::newRow("rounded once, not after the product") << in << "0.1"
                                                         << "1.2345"
                                                         << "0.1"
                                                         << "1.5"
                                                         << "0.15"
                                                         << "0.1"
                                                         << "0.15"
                                                         << "0.2"
                                                         << "1.3673";
    // (1 × -3 + 2.9999) / 2 = -0.00005, exactly half a tick, which goes to -0.0001 and not to
    // zero.
    QTest::newRow("half rounds away from zero") << in << "-3"
                                                << "1"
                                                << "5"
                                                << "0.6"
                                                << "2.9999"
                                                << "5"
                                                << "2.9999"
                                                << "2"
                                                << "-0.0001";
    // A stock-out may take more than there is: 2 - 5 = -3. It is saved like any other.
    QTest::newRow("stock-out below zero") << out << "2"
                                          << "3"
                                          << "5"
                                          << "3"
                                          << "15"
                                          << "-5"
                                          << "-15"
                                          << "-3"
                                          << "3";
    // Quantity and amount are typed as positive figures and stored with a minus; the price keeps
    // its sign. The cost stays at 2 although the goods went out at 3.
    QTest::newRow("stock-out signs") << out << "10"
                                     << "2"
                                     << "4"
                                     << "3"
                                     << "12"
                                     << "-4"
                                     << "-12"
                                     << "6"
                                     << "2";
    QTest::newRow("other change out") << KindOut << "10"
                                      << "2"
                                      << "3"
                                      << "5"
                                      << "15"
                                      << "-3"
                                      << "-15"
                                      << "7"
                                      << "2";
    // Adds to the stock like a stock-in but does not average: (2 × 10 + 50) / 20 would be 3.5, yet
    // the cost stays at 2.
    QTest::newRow("other change in keeps the cost") << KindIn << "10"
                                                    << "2"
                                                    << "10"
                                                    << "5"
                                                    << "50"
                                                    << "10"
                                                    << "50"
                                                    << "20"
                                                    << "2";
    QTest::newRow("empty direction adds") << KindNone << "10"
                                          << "2"
                                          << "3"
                                          << "5"
                                          << "15"
                                          << "3"
                                          << "15"
                                          << "13"
                                          << "2";
}

void tst_Posting::stockAndCost()
{
    QFETCH(int, kind);
    QFETCH(QString, stock);
    QFETCH(QString, cost);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, listCount);
    QFETCH(QString, listTotal);
    QFETCH(QString, stockAfter);
    QFETCH(QString, costAfter);

    const int goodsId = addGoods(QStringLiteral("得力A4复印纸 70g"), money(stock), money(cost));
    QVERIFY(goodsId > 0);
    QCOMPARE(StockPosting(app()).post(document(kind, goodsId, quantity, price, amount)), Outcome::Saved);

    // The column name is put into the text because a column cannot be bound as a value. The
    // condition on the kind keeps out the line of the initial stock, which addGoods() wrote under
    // another kind.
    const QString line = QStringLiteral("SELECT %1 FROM List l JOIN Trans t ON t.TransId = l.TransId "
                                        "WHERE t.TransTypeId = ?");
    QCOMPARE(Currency::fromTicks(stored(line.arg(QStringLiteral("ListCount")), {kind}).toLongLong()),
             money(listCount));
    QCOMPARE(Currency::fromTicks(stored(line.arg(QStringLiteral("ListPrice")), {kind}).toLongLong()),
             money(price));
    QCOMPARE(Currency::fromTicks(stored(line.arg(QStringLiteral("ListTotal")), {kind}).toLongLong()),
             money(listTotal));
    QCOMPARE(storedStock(goodsId), money(stockAfter));
    // No condition is needed, since the test has a single goods.
    QCOMPARE(Currency::fromTicks(stored(QStringLiteral("SELECT GoodsCost FROM Goods")).toLongLong()),
             money(costAfter));
    ca& goods = *app().Goods;
    // Makes the goods the current row, which currency() reads when no row is given. The new cost
    // has to be in the cursor as well as in the database.
    QVERIFY(goods.locate(QStringLiteral("GoodsId"), goodsId));
    QCOMPARE(goods.currency(QStringLiteral("GoodsCost")), money(costAfter));
    verifyStockEqualsLines();
}

// The rows also fix the order of the checks, since some documents fail in more than one way: the
// number is looked at first, then the partner, then the lines.
void tst_Posting::checks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("partner");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Outcome>("outcome");
    const int in = AppState::_TransIn, out = AppState::_TransOut;
    // Wrong in all three ways, with blanks only as its number; the message must be the one about
    // the number.
    QTest::newRow("blank number first") << in << "   " << 0 << false << "请输入单号！" << Outcome::NoNumber;
    // Has no lines either, so the partner must be checked before them.
    QTest::newRow("stock-in without supplier")
        << in << "RK1" << 0 << false << "请选择供货单位！" << Outcome::NoPartner;
    QTest::newRow("stock-out without recipient")
        << out << "CK1" << -1 << true << "请选择领用人！" << Outcome::NoPartner;
    // An other change with kind 0 has no type chosen. The partner of 5 does not help it, and the
    // outcome is the same NoPartner as for a missing supplier, with a text of its own.
    QTest::newRow("other change without kind")
        << 0 << "QT1" << 5 << true << "请选择类型！" << Outcome::NoPartner;
    QTest::newRow("no lines") << out << "CK1" << 3 << false << "不能保存没有数据的单据！" << Outcome::NoLines;
}

void tst_Posting::checks()
{
    QFETCH(int, kind);
    QFETCH(QString, number);
    QFETCH(int, partner);
    QFETCH(bool, lines);
    QFETCH(QString, message);
    QFETCH(Outcome, outcome);

    // Added without stock, so no document exists yet and the counts at the end can be compared
    // with zero.
    const int goodsId = addGoods(QStringLiteral("中性笔0.5mm黑色"));
    StockPosting::Document d =
        document(kind, goodsId, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"));
    d.number = number;
    d.partnerId = partner;
    if (!lines)
        d.lines.clear();
    // Kept in a variable because refusal() is asked of the same object after post().
    StockPosting posting(app());
    QCOMPARE(posting.post(d), outcome);
    QCOMPARE(posting.refusal(), message);
    QVERIFY(m_presenter->shown.isEmpty());
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), 0);
    // The counter for document ids must not exist even afterwards: a refused document draws no id.
    QVERIFY(!stored(QStringLiteral("SELECT 1 FROM Setting WHERE SettingId = 'trans'")).isValid());
    // Nor may a half-made document stay behind in the shared cursors, where the next save would
    // pick it up.
    QVERIFY(!app().Trans->hasChanges() && !app().List->hasChanges() && !app().Goods->hasChanges());
}

void tst_Posting::documentFields()
{
    const int pen = addGoods(QStringLiteral("中性笔0.5mm黑色"));
    const int clip = addGoods(QStringLiteral("回形针"));
    app().UserId = 4;

    StockPosting::Document d =
        document(AppState::_TransIn, pen, QStringLiteral("12"), QStringLiteral("1.5"), QStringLiteral("18"));
    // The blanks around the number and the remark are there to be trimmed, as the stored texts
    // below show.
    d.number = QStringLiteral("  RK20240315001 ");
    d.remark = QStringLiteral(" 三月补货  ");
    d.partnerId = 7;
    d.lines.append(
        {clip, money(QStringLiteral("100")), money(QStringLiteral("0.05")), money(QStringLiteral("5"))});
    StockPosting posting(app());
    QCOMPARE(posting.post(d), Outcome::Saved);
    QVERIFY(posting.refusal().isEmpty());
    QVERIFY(m_presenter->shown.isEmpty());

    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral(
        "SELECT TransId, TransTypeId, CustId, UserId, TransCode, TransDate, TransMemo FROM Trans")));
    QVERIFY(q.next());
    // Both goods came without stock, so this is the first document of the database.
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), -2);
    QCOMPARE(q.value(2).toInt(), 7);
    // The user is taken from the state, not from the document.
    QCOMPARE(q.value(3).toInt(), 4);
    QCOMPARE(q.value(4).toString(), QStringLiteral("RK20240315001"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("2024-03-14"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("三月补货"));
    QVERIFY(q.exec(QStringLiteral("SELECT ListId, TransId, GoodsId FROM List ORDER BY ListId")));
    QList<QList<int>> lines;
    while (q.next())
        lines.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    // ListIds run on through the document in the order of its lines, and both lines carry its
    // TransId.
    QCOMPARE(lines, (QList<QList<int>>{{1, 1, pen}, {2, 1, clip}}));

    // An other change names no partner, whatever the screen passes, and leaves the success question to
    // its screen.
    m_presenter->shown.clear();
    StockPosting::Document other =
        document(KindOut, pen, QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("3"));
    // A real partner is passed on purpose; the row must still get -1.
    other.partnerId = 7;
    QCOMPARE(StockPosting(app()).post(other), Outcome::Saved);
    QVERIFY(m_presenter->shown.isEmpty());
    QCOMPARE(stored(QStringLiteral("SELECT CustId FROM Trans WHERE TransId = 2")).toInt(), -1);
    QCOMPARE(stored(QStringLiteral("SELECT TransTypeId FROM Trans WHERE TransId = 2")).toInt(), KindOut);
    verifyStockEqualsLines();
}

// Two lines of one goods in one document: the second has to begin with the stock and cost the
// first left, not with those from before the document.
void tst_Posting::repeatedGoodsInOneDocument()
{
    const int paper = addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")),
                               money(QStringLiteral("20")));
    StockPosting::Document d = document(AppState::_TransIn, paper, QStringLiteral("10"), QStringLiteral("24"),
                                        QStringLiteral("240"));
    d.lines.append(
        {paper, money(QStringLiteral("20")), money(QStringLiteral("21")), money(QStringLiteral("420"))});
    QCOMPARE(StockPosting(app()).post(d), Outcome::Saved);
    // 10 + 10 + 20. Had both lines begun at 10, the second would have overwritten the first and
    // left 30.
    QCOMPARE(storedStock(paper), money(QStringLiteral("40")));
    // (20 × 10 + 240) / 20 = 22, then (22 × 20 + 420) / 40 = 21.5
    QCOMPARE(app().Goods->currency(QStringLiteral("GoodsCost")), money(QStringLiteral("21.5")));
    verifyStockEqualsLines();

    // Deleting it takes both lines off the stock.
    QCOMPARE(StockPosting(app()).deleteDocument(2), Outcome::Saved);
    // 40 - 10 - 20. The id deleted is 2, because the initial stock of 10 took 1.
    QCOMPARE(storedStock(paper), money(QStringLiteral("10")));
    verifyStockEqualsLines();
}

// Adds a goods between two postings, so a row position remembered from the first could be out of
// date in the second. Each goods must be looked up by its id again.
void tst_Posting::goodsFoundAfterTheCursorChanged()
{
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    const int pen =
        addGoods(QStringLiteral("中性笔0.5mm黑色"), money(QStringLiteral("10")), money(QStringLiteral("1")));
    QCOMPARE(StockPosting(app()).post(document(AppState::_TransOut, pen, QStringLiteral("1"), QStringLiteral("1"),
                                          QStringLiteral("1"))),
             Outcome::Saved);
    // A third goods joins them after the first posting.
    const int clip =
        addGoods(QStringLiteral("回形针"), money(QStringLiteral("10")), money(QStringLiteral("0.1")));
    StockPosting::Document d =
        document(AppState::_TransOut, paper, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("4"));
    d.lines.append(
        {clip, money(QStringLiteral("3")), money(QStringLiteral("0.1")), money(QStringLiteral("0.3"))});
    QCOMPARE(StockPosting(app()).post(d), Outcome::Saved);
    // 10 - 2 for the paper, 10 - 1 for the pen from the first posting, and 10 - 3 for the clips; a
    // mix-up of rows would show in at least one of them.
    QCOMPARE(storedStock(paper), money(QStringLiteral("8")));
    QCOMPARE(storedStock(pen), money(QStringLiteral("9")));
    QCOMPARE(storedStock(clip), money(QStringLiteral("7")));
    verifyStockEqualsLines();
}

// Each row names an operation and the write that is made to fail by a trigger. The failing write
// is placed late where possible, so that earlier writes of the same operation have something to
// take back.
void tst_Posting::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("trigger");
    const QString goodsUpdate = QStringLiteral("BEFORE UPDATE ON Goods");
    QTest::newRow("stock-in, goods written third") << "stock-in" << goodsUpdate;
    QTest::newRow("stock-out, goods written third") << "stock-out" << goodsUpdate;
    QTest::newRow("stock-in, lines written second") << "stock-in"
                                                    << "BEFORE INSERT ON List";
    QTest::newRow("single count, lines written third") << "count one"
                                                       << "BEFORE INSERT ON List";
    QTest::newRow("full count, lines written third") << "count all"
                                                     << "BEFORE INSERT ON List";
    QTest::newRow("deletion, lines deleted third") << "delete"
                                                   << "BEFORE DELETE ON List";
    QTest::newRow("initial stock, line written third") << "initial stock"
                                                       << "BEFORE INSERT ON List";
    // A failed number draw is no number: the document is not saved under a made-up one.
    const QString noNumber = QStringLiteral("BEFORE INSERT ON Setting WHEN NEW.SettingId LIKE '%1%'");
    // The argument turns the pattern into 'PD%', the beginning of the numbers for stock-taking;
    // 'QC%' does the same for the initial stock.
    QTest::newRow("count one, number not drawn") << "count one" << noNumber.arg("PD");
    QTest::newRow("full count, number not drawn") << "count all" << noNumber.arg("PD");
    QTest::newRow("initial stock, number not drawn") << "initial stock" << noNumber.arg("QC");
}

// Takes a picture of the counters, documents and goods, lets the operation fail, and compares all
// of it. The trigger is then removed and the same operation repeated, which must succeed and draw
// the next id as if the first attempt had never been.
void tst_Posting::failedWriteLeavesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, trigger);

    // Both goods have a stock, so their initial documents take TransIds 1 and 2.
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    const int pen =
        addGoods(QStringLiteral("中性笔0.5mm黑色"), money(QStringLiteral("3")), money(QStringLiteral("1.2")));
    StockPosting::Document d =
        document(operation == QLatin1String("stock-out") ? AppState::_TransOut : AppState::_TransIn, paper,
                 QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("15"));
    d.lines.append(
        {pen, money(QStringLiteral("2")), money(QStringLiteral("1.5")), money(QStringLiteral("3"))});
    // A deletion needs a document to delete: this one gets TransId 3, the number used below. It is
    // posted before the trigger exists.
    if (operation == QLatin1String("delete"))
        QCOMPARE(StockPosting(app()).post(d), Outcome::Saved);

    // Every counter with its value as text, so that a changed, added or lost one shows in a single
    // comparison.
    const QString counters = QStringLiteral("SELECT SettingId || '=' || SettingValue FROM Setting ORDER BY SettingId");
    const QString documents =
        QStringLiteral("SELECT (SELECT count(*) FROM Trans) || '/' || (SELECT count(*) FROM List)");
    const QString countersBefore = storedRows(counters);
    const QString documentsBefore = stored(documents).toString();
    // All fields of every goods row, not only stock and cost, since a failed posting must leave
    // the cursor exactly as it was.
    QList<MemoryCursor::Values> goodsBefore;
    for (int row = 0; row < app().Goods->count(); ++row)
        goodsBefore << app().Goods->rowValues(app().Goods->rowIdAt(row));
    const int transRows = app().Trans->count(), listRows = app().List->count();

    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("injected"), trigger));
    m_presenter->shown.clear();
    StockPosting posting(app());
    // Both differ from the stock, 4 against 10 and 4 against 3, so each count has lines to write
    // and reaches the trigger.
    const QList<StockPosting::Count> counts = {{paper, money(QStringLiteral("4"))},
                                               {pen, money(QStringLiteral("4"))}};
    if (operation.startsWith(QLatin1String("stock-"))) {
        QCOMPARE(posting.post(d), Outcome::Failed);
        // The text of the database follows the program's own; here that is the name given to the
        // refused write.
        QCOMPARE(posting.refusal(), QStringLiteral("保存失败！\ninjected"));
    } else if (operation == QLatin1String("count one")) {
        QCOMPARE(posting.countOne(paper, money(QStringLiteral("4"))), Outcome::Failed);
    } else if (operation == QLatin1String("count all")) {
        QCOMPARE(posting.countAll(counts), Outcome::Failed);
    } else if (operation == QLatin1String("delete")) {
        QCOMPARE(posting.deleteDocument(3), Outcome::Failed);
    } else {
        // addGoods() returns 0 when its unit was not committed.
        QVERIFY(!addGoods(QStringLiteral("订书机"), money(QStringLiteral("2")), money(QStringLiteral("15"))));
    }
    QVERIFY(m_presenter->shown.isEmpty());

    // An id or number drawn inside the failed transaction must be given back, otherwise the
    // numbering would show gaps.
    QCOMPARE(storedRows(counters), countersBefore);
    QCOMPARE(stored(documents).toString(), documentsBefore);
    // For a failed initial stock this also shows that the goods row appended to the cursor is
    // gone.
    QCOMPARE(app().Goods->count(), goodsBefore.size());
    for (int row = 0; row < goodsBefore.size(); ++row)
        QCOMPARE(app().Goods->rowValues(app().Goods->rowIdAt(row)), goodsBefore[row]);
    QCOMPARE(app().Trans->count(), transRows);
    QCOMPARE(app().List->count(), listRows);
    QVERIFY(!app().Trans->hasChanges() && !app().List->hasChanges());
    verifyStockEqualsLines();

    // Repeated without the fault, it draws the ids the failed attempt would have had.
    QVERIFY(RefusedWrite::remove(app().ODBCConn->db(), QStringLiteral("injected")));
    // The counter "trans" holds the last TransId given out, so the repeated operation must get one
    // more. It is read before the repetition, as that moves it on.
    const int nextTrans = leadingInteger(ReadValue(QStringLiteral("trans"), QStringLiteral("0"))) + 1;
    // The same posting object is used again after its failure; nothing of the first attempt may
    // stay in it.
    if (operation.startsWith(QLatin1String("stock-")))
        QCOMPARE(posting.post(d), Outcome::Saved);
    else if (operation == QLatin1String("count one"))
        QCOMPARE(posting.countOne(paper, money(QStringLiteral("4"))), Outcome::Saved);
    else if (operation == QLatin1String("count all"))
        QCOMPARE(posting.countAll(counts), Outcome::Saved);
    else if (operation == QLatin1String("delete"))
        QCOMPARE(posting.deleteDocument(3), Outcome::Saved);
    else
        QVERIFY(addGoods(QStringLiteral("订书机"), money(QStringLiteral("2")), money(QStringLiteral("15"))));
    // A deletion writes no document and so draws no id.
    if (operation != QLatin1String("delete"))
        QCOMPARE(stored(QStringLiteral("SELECT max(TransId) FROM Trans")).toInt(), nextTrans);
    verifyStockEqualsLines();
}

// A goods with a stock brings one document of kind -3 with one line, so that its stock equals the
// sum of its lines from the first moment.
void tst_Posting::initialStock()
{
    const int stapler =
        addGoods(QStringLiteral("订书机"), money(QStringLiteral("5")), money(QStringLiteral("2")));
    QVERIFY(stapler > 0);
    QSqlQuery q(app().ODBCConn->db());
    // Joins the document with its lines, so a second line or document would appear as a second
    // row, which the last check excludes.
    QVERIFY(q.exec(QStringLiteral(
        "SELECT t.TransTypeId, t.CustId, t.TransCode, t.TransDate, t.TransMemo, l.GoodsId, "
        "l.ListCount, l.ListPrice, l.ListTotal FROM Trans t JOIN List l ON l.TransId = t.TransId")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), -3);
    QCOMPARE(q.value(1).toInt(), -1);
    // The prefix, the day of the clock and a number of three digits that counts within the day.
    QCOMPARE(q.value(2).toString(), QStringLiteral("QC20240315001"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("2024-03-15"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("系统-初始库存"));
    QCOMPARE(q.value(5).toInt(), stapler);
    QCOMPARE(q.value(6).toLongLong(), money(QStringLiteral("5")).ticks());
    QCOMPARE(q.value(7).toLongLong(), money(QStringLiteral("2")).ticks());
    // 5 × 2: the total is worked out by the posting, since addGoods() gives only stock and cost.
    QCOMPARE(q.value(8).toLongLong(), money(QStringLiteral("10")).ticks());
    QVERIFY(!q.next());
    // The cost is stored as typed; the document of the initial stock is not averaged into it.
    QCOMPARE(stored(QStringLiteral("SELECT GoodsCost FROM Goods")).toLongLong(),
             money(QStringLiteral("2")).ticks());

    // Without a stock, no document.
    QVERIFY(addGoods(QStringLiteral("文件夹")) > 0);
    // Still the stapler's document only, although there are two goods now.
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Goods")).toInt(), 2);
    verifyStockEqualsLines();
}

// A single count writes the difference between the counted and the stored stock as one line at the
// goods' cost, and writes nothing at all when there is no difference.
void tst_Posting::singleCount()
{
    const int paper = addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")),
                               money(QStringLiteral("2.5")));
    const int documentsBefore = stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt();

    // Equal to the stored stock: nothing written, no number drawn.
    QCOMPARE(StockPosting(app()).countOne(paper, money(QStringLiteral("10"))), Outcome::Unchanged);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), documentsBefore);
    QVERIFY(!stored(QStringLiteral("SELECT 1 FROM Setting WHERE SettingId LIKE 'PD%'")).isValid());

    // Another instance took 4 out since this one filled its cursor: the difference is taken from the
    // stored 6.
    {
        // In a block of its own, so the other instance is gone before this one counts. This one's
        // cursor still shows 10.
        auto other = secondInstance();
        StockPosting::Document d = document(AppState::_TransOut, paper, QStringLiteral("4"),
                                            QStringLiteral("2.5"), QStringLiteral("10"));
        QCOMPARE(StockPosting(*other).post(d), Outcome::Saved);
    }
    // 7 - 6 = 1 is the expected line. Taken from the stale cursor it would be 7 - 10 = -3 and the
    // stock would end at 3.
    QCOMPARE(StockPosting(app()).countOne(paper, money(QStringLiteral("7"))), Outcome::Saved);
    QVERIFY(m_presenter->shown.isEmpty());
    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral(
        "SELECT t.TransTypeId, t.TransCode, t.TransMemo, l.ListCount, l.ListPrice, l.ListTotal "
        "FROM Trans t JOIN List l ON l.TransId = t.TransId WHERE t.TransTypeId = -4")));
    QVERIFY(q.next());
    // Still the first number of the day: the unchanged count above did not use one up.
    QCOMPARE(q.value(1).toString(), QStringLiteral("PD20240315001"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("系统-库存盘点-单品盘点 删除此数据将使盘点无效"));
    QCOMPARE(q.value(3).toLongLong(), money(QStringLiteral("1")).ticks());
    // The price is the cost of the goods, 2.5, and the total 1 × 2.5.
    QCOMPARE(q.value(4).toLongLong(), money(QStringLiteral("2.5")).ticks());
    QCOMPARE(q.value(5).toLongLong(), money(QStringLiteral("2.5")).ticks());
    QCOMPARE(storedStock(paper), money(QStringLiteral("7")));
    verifyStockEqualsLines();
}

// A full count puts the differences of all goods into one document, leaves out goods without a
// difference and does not touch the cost. The four goods cover no change, a gain from a negative
// stock, a total loss and a partial loss.
void tst_Posting::fullCount()
{
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    const int pen = addGoods(QStringLiteral("中性笔0.5mm黑色"), money(QStringLiteral("-2")),
                             money(QStringLiteral("1.5")));
    const int clip =
        addGoods(QStringLiteral("回形针"), money(QStringLiteral("30")), money(QStringLiteral("0.1")));
    const int folder =
        addGoods(QStringLiteral("文件夹"), money(QStringLiteral("4")), money(QStringLiteral("3")));

    // Unchanged, a negative stock counted at 0 (a gain), a count left at 0 (the whole stock lost), a loss.
    const QList<StockPosting::Count> counts = {{paper, money(QStringLiteral("10"))},
                                               {pen, Currency()},
                                               {clip, Currency()},
                                               {folder, money(QStringLiteral("3.5"))}};
    QCOMPARE(StockPosting(app()).countAll(counts), Outcome::Saved);
    QVERIFY(m_presenter->shown.isEmpty());
    QSqlQuery q(app().ODBCConn->db());
    // Sorted by ListId, so the lines are compared in the order they were written, which is the
    // order of the counts.
    QVERIFY(q.exec(
        QStringLiteral("SELECT t.TransCode, t.TransMemo, l.GoodsId, l.ListCount, l.ListPrice, l.ListTotal "
                       "FROM Trans t JOIN List l ON l.TransId = t.TransId WHERE t.TransTypeId = -4 "
                       "ORDER BY l.ListId")));
    QList<QStringList> lines;
    while (q.next()) {
        // Every line must belong to the same document.
        QCOMPARE(q.value(0).toString(), QStringLiteral("PD20240315001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("系统-库存盘点-全面盘点 删除此数据将使盘点无效"));
        lines.append({q.value(2).toString(), Currency::fromTicks(q.value(3).toLongLong()).toString(),
                      Currency::fromTicks(q.value(4).toLongLong()).toString(),
                      Currency::fromTicks(q.value(5).toLongLong()).toString()});
    }
    const QString p = QString::number(pen), c = QString::number(clip), f = QString::number(folder);
    // The paper has no line. The pen gains 0 - (-2) = 2 at 1.5, the clips lose 30 at 0.1, and the
    // folder changes by 3.5 - 4 = -0.5 at 3. The total takes the sign of the difference.
    QCOMPARE(lines, (QList<QStringList>{{p, "2.0000", "1.5000", "3.0000"},
                                        {c, "-30.0000", "0.1000", "-3.0000"},
                                        {f, "-0.5000", "3.0000", "-1.5000"}}));
    QCOMPARE(storedStock(pen), Currency());
    QCOMPARE(storedStock(folder), money(QStringLiteral("3.5")));
    // Compared with the 3 it began with: stock-taking corrects the quantity only.
    QCOMPARE(stored(QStringLiteral("SELECT GoodsCost FROM Goods WHERE GoodsId = ?"), {folder}).toLongLong(),
             money(QStringLiteral("3")).ticks());
    verifyStockEqualsLines();

    // Nothing differs: a header without lines, with the next number.
    QCOMPARE(StockPosting(app()).countAll({{paper, money(QStringLiteral("10"))}}), Outcome::Saved);
    // The newest document of this kind. Here the full count differs from the single one, which
    // returns Unchanged and draws no number when nothing differs.
    QCOMPARE(
        stored(QStringLiteral("SELECT TransCode FROM Trans WHERE TransTypeId = -4 ORDER BY TransId DESC"))
            .toString(),
        QStringLiteral("PD20240315002"));
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM List l JOIN Trans t ON t.TransId = l.TransId "
                                   "WHERE t.TransCode = 'PD20240315002'"))
                 .toInt(),
             0);
    verifyStockEqualsLines();

    // Deleting the count moves the stock back by what it corrected.
    const int countId =
        stored(QStringLiteral("SELECT TransId FROM Trans WHERE TransCode = 'PD20240315001'")).toInt();
    QCOMPARE(StockPosting(app()).deleteDocument(countId), Outcome::Saved);
    // 0 - 2 for the pen and 0 + 30 for the clips: the lines are reversed, whatever stock the count
    // had found.
    QCOMPARE(storedStock(pen), money(QStringLiteral("-2")));
    QCOMPARE(storedStock(clip), money(QStringLiteral("30")));
    verifyStockEqualsLines();
}

// Deleting a document takes its lines off the stock and leaves the cost as it is, since an average
// cannot be undone once later documents have built on it. Deleting it a second time must change
// nothing.
void tst_Posting::deletion()
{
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("2")), money(QStringLiteral("20")));
    QCOMPARE(StockPosting(app()).post(document(AppState::_TransIn, paper, QStringLiteral("10"),
                                          QStringLiteral("23"), QStringLiteral("230"))),
             Outcome::Saved);
    // Read at once after the posting, while the newest document is still the one just posted.
    const int stockIn = stored(QStringLiteral("SELECT max(TransId) FROM Trans")).toInt();
    QCOMPARE(StockPosting(app()).post(document(AppState::_TransOut, paper, QStringLiteral("7"),
                                          QStringLiteral("25"), QStringLiteral("175"))),
             Outcome::Saved);
    // (20 × 2 + 230) / 12 = 22.5 since the stock-in; the stock-out did not change it.
    const Currency cost = app().Goods->currency(QStringLiteral("GoodsCost"));

    // The stock-in was partly given out since: its deletion leaves a negative stock and the cost as it is.
    QCOMPARE(StockPosting(app()).deleteDocument(stockIn), Outcome::Saved);
    // 2 + 10 - 7 = 5, and 5 - 10 = -5.
    QCOMPARE(storedStock(paper), money(QStringLiteral("-5")));
    QCOMPARE(app().Goods->currency(QStringLiteral("GoodsCost")), cost);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans WHERE TransId = ?"), {stockIn}).toInt(), 0);
    // The lines must go with their document, or the stock would no longer equal their sum.
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM List WHERE TransId = ?"), {stockIn}).toInt(), 0);
    verifyStockEqualsLines();

    // Deleted already (here or by another instance): no lines, nothing reversed twice.
    QCOMPARE(StockPosting(app()).deleteDocument(stockIn), Outcome::NoLines);
    QCOMPARE(storedStock(paper), money(QStringLiteral("-5")));
    QVERIFY(m_presenter->shown.isEmpty());
}

// Two instances post in turn, each with a cursor that does not know the other's last posting. The
// stock runs 10, 4, 8, 5, 6, 9, 7, and a single step taken from a cached figure would break the
// chain.
void tst_Posting::twoInstances()
{
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    // Filled after the goods was added, so this cursor starts with the same stock of 10 as the
    // first.
    auto other = secondInstance();
    StockPosting mine(app()), theirs(*other);

    // Both cursors were filled at stock 10; each posting starts from the stored stock.
    QCOMPARE(theirs.post(document(AppState::_TransOut, paper, QStringLiteral("6"), QStringLiteral("2"),
                                  QStringLiteral("12"))),
             Outcome::Saved);
    QCOMPARE(app().Goods->currency(QStringLiteral("GoodsStorage")),
             money(QStringLiteral("10"))); // stale, unposted
    QCOMPARE(mine.post(document(AppState::_TransIn, paper, QStringLiteral("4"), QStringLiteral("5"),
                                QStringLiteral("20"))),
             Outcome::Saved);
    // (2 × 4 + 20) / 8, from the stored 4, not from the cached 10.
    QCOMPARE(app().Goods->currency(QStringLiteral("GoodsCost")), money(QStringLiteral("3.5")));
    QCOMPARE(storedStock(paper), money(QStringLiteral("8")));
    QCOMPARE(
        theirs.post(document(KindOut, paper, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("6"))),
        Outcome::Saved);
    QCOMPARE(
        mine.post(document(KindNone, paper, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"))),
        Outcome::Saved);
    // Counts 9 against a stored 6, of which this instance knew only 5 from its own last posting:
    // the line must be 3.
    QCOMPARE(theirs.countOne(paper, money(QStringLiteral("9"))), Outcome::Saved);
    verifyStockEqualsLines(*other);
    // The other instance never posted the stock-in that changed the cost, so the 3.5 can only have
    // come from the stored row.
    QCOMPARE(other->Goods->currency(QStringLiteral("GoodsCost")), money(QStringLiteral("3.5")));
    QCOMPARE(mine.post(document(AppState::_TransOut, paper, QStringLiteral("2"), QStringLiteral("2"),
                                QStringLiteral("4"))),
             Outcome::Saved);
    QCOMPARE(storedStock(paper), money(QStringLiteral("7")));
    verifyStockEqualsLines();

    // A goods the other instance added and posted: deleting its document here still reverses its stock.
    const int stapler = addGoods(QStringLiteral("订书机"), Currency(), Currency(), *other);
    QCOMPARE(theirs.post(document(AppState::_TransIn, stapler, QStringLiteral("3"), QStringLiteral("15"),
                                  QStringLiteral("45"))),
             Outcome::Saved);
    const int transId = stored(QStringLiteral("SELECT max(TransId) FROM Trans")).toInt();
    // The deletion has to work from what is stored, as there is no row to look up here. The
    // stapler goes from 3 back to zero.
    QCOMPARE(mine.deleteDocument(transId), Outcome::Saved);
    QCOMPARE(storedStock(stapler), Currency());
    verifyStockEqualsLines();
}

// Deletes one document from two instances whose cursors are both out of date at the time. The
// first deletion must start from the stored stock, and the second must notice that the document is
// gone.
void tst_Posting::deletionByTwoInstances()
{
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    QCOMPARE(StockPosting(app()).post(document(AppState::_TransIn, paper, QStringLiteral("5"), QStringLiteral("2"),
                                          QStringLiteral("10"))),
             Outcome::Saved);
    const int stockIn = stored(QStringLiteral("SELECT max(TransId) FROM Trans")).toInt();
    auto other = secondInstance();
    StockPosting mine(app()), theirs(*other);

    // The other instance gives 3 out after this one last read the goods: the deletion starts from the 12
    // stored, not from the 15 this cursor holds.
    QCOMPARE(theirs.post(document(AppState::_TransOut, paper, QStringLiteral("3"), QStringLiteral("2"),
                                  QStringLiteral("6"))),
             Outcome::Saved);
    QCOMPARE(app().Goods->currency(QStringLiteral("GoodsStorage")), money(QStringLiteral("15")));
    QCOMPARE(mine.deleteDocument(stockIn), Outcome::Saved);
    // 12 - 5 = 7; from the cached 15 it would be 10, and the 3 given out by the other instance
    // would be lost.
    QCOMPARE(storedStock(paper), money(QStringLiteral("7")));
    verifyStockEqualsLines();

    // The same document deleted again from the other instance, whose journal still lists it: nothing left to
    // reverse, nothing written.
    QCOMPARE(theirs.deleteDocument(stockIn), Outcome::NoLines);
    QCOMPARE(storedStock(paper), money(QStringLiteral("7")));
    // The refused deletion must not leave a reversed stock pending in the other cursor either.
    QVERIFY(!other->Goods->hasChanges());
}

// Two instances counting one goods at the same moment, each in a thread of its own: every count starts with
// the write lock taken, so none fails on the other's commit and none loses the other's line.
void tst_Posting::concurrentInstancesTakeTurns()
{
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    // One thread counts 100 to 139, the other 200 to 239, and the stock starts at 10. So every
    // count differs from what is stored, whichever thread wrote last, and none can end as
    // Unchanged.
    constexpr int Counts = 40;
    QMutex setUp; // the registry of cursors is the program's, not a thread's
    // Both threads set themselves up first and begin counting together, or one might be finished
    // before the other starts.
    std::latch start(2);
    std::atomic<int> failed{0};
    // Runs in the new thread, so the connection is created, used and closed there, as Qt requires.
    // The lambda refers to variables of the test, which therefore has to wait for both threads.
    auto instance = [&](int base) {
        std::unique_ptr<AppState> state;
        {
            QMutexLocker lock(&setUp);
            state = secondInstance();
        }
        start.arrive_and_wait();
        StockPosting posting(*state);
        for (int i = 0; i < Counts; ++i)
            if (posting.countOne(paper, Currency::fromInt(base + i)) != Outcome::Saved)
                ++failed;
        // Giving up the cursors touches the shared registry again, so it needs the same lock as
        // making them.
        QMutexLocker lock(&setUp);
        state.reset();
    };
    std::unique_ptr<QThread> first(QThread::create(instance, 100)), second(QThread::create(instance, 200));
    first->start();
    second->start();
    QVERIFY(first->wait(60000) && second->wait(60000));
    QCOMPARE(failed.load(), 0);
    // 80 documents: a count that was refused or found no difference would be missing here.
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans WHERE TransTypeId = -4")).toInt(), 2 * Counts);
    // This instance took no part and still holds 10, so its cursor is read again before it is
    // compared with the stored stock.
    QVERIFY(app().Goods->fill());
    verifyStockEqualsLines();
}

// Another instance took 4 out since this one filled its cursor: the full count corrects the stored 6.
void tst_Posting::fullCountFromTheStoredStock()
{
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    {
        // Closed at the end of the block, so only its stored posting is left for the full count to
        // see.
        auto other = secondInstance();
        QCOMPARE(StockPosting(*other).post(document(AppState::_TransOut, paper, QStringLiteral("4"),
                                                    QStringLiteral("2"), QStringLiteral("8"))),
                 Outcome::Saved);
    }
    QCOMPARE(StockPosting(app()).countAll({{paper, money(QStringLiteral("7"))}}), Outcome::Saved);
    // 7 - 6 = 1. A difference taken from the cursor would be -3.
    QCOMPARE(stored(QStringLiteral("SELECT l.ListCount FROM List l JOIN Trans t ON t.TransId = l.TransId "
                                   "WHERE t.TransTypeId = -4"))
                 .toLongLong(),
             money(QStringLiteral("1")).ticks());
    QCOMPARE(storedStock(paper), money(QStringLiteral("7")));
    verifyStockEqualsLines();
}

// 1.5 × 0.3333 = 0.49995: the totals of the initial stock and of stock-taking round it half away from zero.
void tst_Posting::totalsRoundHalfAwayFromZero_data()
{
    // Every row has a difference of 1.5 or -1.5 at a cost of 0.3333, which falls exactly between
    // two ticks. The losses show that the half goes away from zero on both sides, not upwards.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("counted"); // the stock starts at 1 for the counts
    QTest::addColumn<QString>("total");
    // Nothing is counted here; the goods itself is added with a stock of 1.5.
    QTest::newRow("initial stock") << "initial"
                                   << ""
                                   << "0.5000";
    QTest::newRow("single count, gain") << "one"
                                        << "2.5"
                                        << "0.5000";
    // -0.5 - 1 = -1.5, and -1.5 × 0.3333 = -0.49995 becomes -0.5000.
    QTest::newRow("single count, loss") << "one"
                                        << "-0.5"
                                        << "-0.5000";
    QTest::newRow("full count, gain") << "all"
                                      << "2.5"
                                      << "0.5000";
    QTest::newRow("full count, loss") << "all"
                                      << "-0.5"
                                      << "-0.5000";
}

void tst_Posting::totalsRoundHalfAwayFromZero()
{
    QFETCH(QString, operation);
    QFETCH(QString, counted);
    QFETCH(QString, total);
    const Currency cost = money(QStringLiteral("0.3333"));
    const bool initial = operation == QLatin1String("initial");
    const int goods =
        addGoods(QStringLiteral("橡皮"), money(initial ? QStringLiteral("1.5") : QStringLiteral("1")), cost);
    QVERIFY(goods > 0);
    if (operation == QLatin1String("one"))
        QCOMPARE(StockPosting(app()).countOne(goods, money(counted)), Outcome::Saved);
    else if (operation == QLatin1String("all"))
        QCOMPARE(StockPosting(app()).countAll({{goods, money(counted)}}), Outcome::Saved);
    // The newest line comes first. For the counts there is an older one, that of the initial stock
    // of 1, which must not be taken.
    QCOMPARE(Currency::fromTicks(
                 stored(QStringLiteral("SELECT ListTotal FROM List ORDER BY ListId DESC")).toLongLong())
                 .toString(),
             total);
}

// The change is an SQL statement run by another instance after this one filled its cursors. The
// ids in it are those of init(): 7 for the partner, 1 and 2 for the kinds.
void tst_Posting::namedRowsCheckedInTheTransaction_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("change");  // what another instance did meanwhile
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::addColumn<QString>("stockAfter");
    QTest::newRow("supplier deleted") << int(AppState::_TransIn) << "DELETE FROM Cust WHERE CustId = 7"
                                      << "所选的供货单位已被删除，请重新选择！"
                                      << "10";
    QTest::newRow("recipient deleted") << int(AppState::_TransOut) << "DELETE FROM Cust WHERE CustId = 7"
                                       << "所选的领用人已被删除，请重新选择！"
                                       << "10";
    QTest::newRow("change type deleted") << KindOut << "DELETE FROM TransType WHERE TransTypeId = 1"
                                         << "所选的库存变动类型已被删除，请重新选择！"
                                         << "10";
    // Nothing is missing here, so the document is saved, but with the stored direction: 10 - 3 =
    // 7, where the cached one would give 13.
    QTest::newRow("direction changed")
        << KindIn << "UPDATE TransType SET TransTypeType = '出库' WHERE TransTypeId = 2"
        << ""
        << "7";
}

// The cursors still hold the partner and the change type; what is stored decides.
void tst_Posting::namedRowsCheckedInTheTransaction()
{
    QFETCH(int, kind);
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(QString, stockAfter);
    const int paper =
        addGoods(QStringLiteral("得力A4复印纸 70g"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    const int documentsBefore = stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt();
    {
        // Done on another connection, so nothing tells this instance's cursors about it.
        auto other = secondInstance();
        QVERIFY(QSqlQuery(other->ODBCConn->db()).exec(change));
    }
    StockPosting::Document d =
        document(kind, paper, QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("6"));
    if (refusal.isEmpty()) {
        QCOMPARE(StockPosting(app()).post(d), Outcome::Saved);
    } else {
        StockPosting posting(app());
        // A deleted change type gives NoPartner too; only the text tells the three cases apart.
        QCOMPARE(posting.post(d), Outcome::NoPartner);
        QCOMPARE(posting.refusal(), refusal);
        // Compared with the count from before, since the initial stock of the paper already made a
        // document.
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), documentsBefore);
    }
    QCOMPARE(storedStock(paper), money(stockAfter));
    verifyStockEqualsLines();
}

// Figures past what an amount holds (922,337,203,685,477.5807) are refused whole: no document, no stock
// change.
void tst_Posting::figuresOutOfRangeRefused()
{
    const QString documents =
        QStringLiteral("SELECT (SELECT count(*) FROM Trans) || '/' || (SELECT count(*) FROM List)");
    // The editor's boxes take a stock of 100,000,000 at a cost of 10,000,000; their product does not fit.
    QCOMPARE(addGoods(QStringLiteral("订书机"), money(QStringLiteral("100000000")),
                      money(QStringLiteral("10000000"))),
             0);
    // The goods was refused together with its document, so the database is as empty as at the
    // start.
    QCOMPARE(stored(documents).toString(), QStringLiteral("0/0"));
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Goods")).toInt(), 0);

    // 9 × 10¹⁴ still fits below the limit of about 9.22 × 10¹⁴. The cost is zero, so the total of
    // the line stays small and only the stock is near the edge.
    const int high = addGoods(QStringLiteral("复印纸"), money(QStringLiteral("900000000000000")));
    const int low = addGoods(QStringLiteral("回形针"), money(QStringLiteral("-900000000000000")));
    // No stock but a high cost, so that a large count goes out of range in the total alone.
    const int dear = addGoods(QStringLiteral("碎纸机"), Currency(), money(QStringLiteral("10000000")));
    QVERIFY(high && low && dear);
    const QString before = stored(documents).toString();
    const Currency huge = money(QStringLiteral("100000000000000"));

    StockPosting posting(app());
    // 9 × 10¹⁴ + 10¹⁴ passes the limit. Price and amount are zero, so the new stock is the only
    // figure that does not fit.
    QCOMPARE(posting.post(document(AppState::_TransIn, high, huge.toString(), QStringLiteral("0"),
                                   QStringLiteral("0"))),
             Outcome::OutOfRange);
    QCOMPARE(posting.refusal(), StockPosting::outOfRangeText());
    // The same at the lower end: -9 × 10¹⁴ - 10¹⁴.
    QCOMPARE(StockPosting(app()).post(document(AppState::_TransOut, low, huge.toString(), QStringLiteral("0"),
                                          QStringLiteral("0"))),
             Outcome::OutOfRange);
    // The counted figure fits and so does the stored one, but their difference is 1.8 × 10¹⁵.
    QCOMPARE(StockPosting(app()).countOne(low, money(QStringLiteral("900000000000000"))), Outcome::OutOfRange);
    // 10⁸ × 10⁷ = 10¹⁵: the quantity fits, the total of the line does not.
    QCOMPARE(StockPosting(app()).countOne(dear, money(QStringLiteral("100000000"))), Outcome::OutOfRange);
    // The first count by itself could be saved; the second cannot, so neither may be. The stock
    // compared below shows that the first was not kept.
    QCOMPARE(StockPosting(app()).countAll({{high, Currency()}, {dear, money(QStringLiteral("100000000"))}}),
             Outcome::OutOfRange);
    QCOMPARE(stored(documents).toString(), before);
    QCOMPARE(storedStock(high), money(QStringLiteral("900000000000000")));
    verifyStockEqualsLines();
}

// Other windows' unsaved changes in the shared cursors are theirs: a posting inserts its own document and
// lines, updates by key only the goods it touches, leaves the goods cursor's current row where it was, and
// announces exactly what it wrote.
void tst_Posting::writesOnlyItsOwnRows()
{
    // The pen plays the goods another window is editing, and the paper is the one being posted.
    const int paper = addGoods(QStringLiteral("复印纸"), money(QStringLiteral("10")), money(QStringLiteral("2")));
    const int pen = addGoods(QStringLiteral("中性笔"), money(QStringLiteral("5")), money(QStringLiteral("1")));
    ca& goods = *app().Goods;
    const int penRow = goods.find(QStringLiteral("GoodsId"), pen);
    goods.setText(QStringLiteral("GoodsMemo"), QStringLiteral("未保存"), penRow);
    // Puts the cursor on the pen's row, away from the goods posted, so that any move of the
    // current row would show.
    goods.setCurrent(penRow);
    app().Trans->append();
    // An unsaved document of another window. Its id of 999 makes it easy to find if it were
    // written by mistake.
    app().Trans->setInteger(QStringLiteral("TransId"), 999);
    const int documents = stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt();
    // Connected after the setup, so the announcements for the two new goods are not counted.
    QSignalSpy written(&app().Events, &DataEvents::changed);

    StockPosting posting(app());
    QCOMPARE(posting.post(document(AppState::_TransIn, paper, QStringLiteral("10"), QStringLiteral("4"),
                                   QStringLiteral("40"))),
             Outcome::Saved);
    QCOMPARE(goods.current(), penRow);
    // Both changes are still pending afterwards, and the next checks show that neither reached the
    // database.
    QVERIFY(goods.hasChanges() && app().Trans->hasChanges());
    QVERIFY(stored(QStringLiteral("SELECT GoodsMemo FROM Goods WHERE GoodsId = ?"), {pen}).toString().isEmpty());
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), documents + 1);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans WHERE TransId = 999")).toInt(), 0);
    // The shared cursor holds the new stock and cost as stored, before anyone is told.
    const int paperRow = goods.find(QStringLiteral("GoodsId"), paper);
    // 10 + 10 = 20 and (2 × 10 + 40) / 20 = 3.
    QCOMPARE(goods.currency(QStringLiteral("GoodsStorage"), paperRow), money(QStringLiteral("20")));
    QCOMPARE(goods.currency(QStringLiteral("GoodsCost"), paperRow), money(QStringLiteral("3")));
    // The row is clean although the cursor as a whole has changes: the posted figures count as
    // stored and will not be written again when the other window saves.
    QCOMPARE(goods.rowState(goods.rowIdAt(paperRow)), MemoryCursor::RowState::Clean);

    const int transId = stored(QStringLiteral("SELECT max(TransId) FROM Trans")).toInt();
    const int listId = stored(QStringLiteral("SELECT max(ListId) FROM List")).toInt();
    // One announcement for each table written, the document first, then its line, then the goods.
    // The one for the goods lists the id among the updated rows, not the new ones, and names the
    // two columns, so a listener can tell that the memo was not concerned.
    QCOMPARE(written.count(), 3);
    QCOMPARE(written.at(0).at(0).value<DataChange>(), (DataChange{"Trans", {transId}, {}, {}, {}}));
    QCOMPARE(written.at(1).at(0).value<DataChange>(), (DataChange{"List", {listId}, {}, {}, {}}));
    QCOMPARE(written.at(2).at(0).value<DataChange>(),
             (DataChange{"Goods", {}, {paper}, {}, {"GoodsStorage", "GoodsCost"}}));
    // Drops the edits made for this test, since verifyStockEqualsLines() demands a goods cursor
    // without changes.
    goods.discard();
    app().Trans->discard();
    verifyStockEqualsLines();
}

QTEST_GUILESS_MAIN(tst_Posting)
#include "tst_posting.moc"
