/*
 * Checks the movement journal, which lists single document lines instead of groups, against rows
 * built from the fixture's in-memory tables. The fixture is written once for the class, since
 * journal() only reads it. For each data row, journal() fills a result set, checks its order as
 * delivered, then sorts the rows' text and compares it with expected(). That call also sums the
 * net count, which is held against the result set's own total.
 */
#include "ReportFixture.h"

#include "core/reports/MovementJournalQuery.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace ReportFixture;
using J = MovementJournalQuery;
Q_DECLARE_METATYPE(MovementJournalQuery::Kind)

namespace {

// Joins eighteen fields in the order expected() uses; a field added or moved in one must change in
// the other, or every row differs. Amounts keep their stored sign and show four decimals.
QString rowText(const ResultSet& rs, int rowId)
{
    return QStringList{rs.valueAt(rowId, J::TransTypeName).toString(),
                       rs.dateAt(rowId, J::TransDate).toString(Qt::ISODate),
                       rs.valueAt(rowId, J::TransCode).toString(),
                       rs.valueAt(rowId, J::GoodsName).toString(),
                       rs.valueAt(rowId, J::GoodsUnits).toString(),
                       rs.currencyAt(rowId, J::ListCount).toString(4),
                       rs.currencyAt(rowId, J::ListPrice).toString(4),
                       rs.currencyAt(rowId, J::ListTotal).toString(4),
                       rs.valueAt(rowId, J::GoodsKey).toString(),
                       rs.valueAt(rowId, J::GoodsCode).toString(),
                       rs.valueAt(rowId, J::GoodsPinYin).toString(),
                       rs.valueAt(rowId, J::CustName).toString(),
                       rs.valueAt(rowId, J::UserName).toString(),
                       rs.valueAt(rowId, J::TransMemo).toString(),
                       QString::number(rs.numberAt(rowId, J::CustId)),
                       QString::number(rs.numberAt(rowId, J::GoodsTypeId)),
                       QString::number(rs.numberAt(rowId, J::GoodsId)),
                       QString::number(rs.numberAt(rowId, J::TransId))}
        .join(QLatin1Char('|'));
}

// The lines the journal must list, from the fixture's tables alone.
QStringList expected(J::Kind kind, const QDate& first, const QDate& last, Currency* net)
{
    // The net is added to, not reset, so the caller has to pass in a zero amount.
    QStringList rows;
    for (const Line& l : lines) {
        const Document& d = documentOf(l);
        const ReportFixture::Goods* g = byId(goods, l.goodsId);
        // Other is defined by exclusion: whatever is neither inbound (-2) nor outbound (-1), which
        // takes in opening stock, stock-taking and losses.
        const bool kindMatches = kind == J::Kind::All || (kind == J::Kind::StockIn && d.kind == -2) ||
                                 (kind == J::Kind::StockOut && d.kind == -1) ||
                                 (kind == J::Kind::Other && d.kind != -1 && d.kind != -2);
        if (!g || d.date < first || d.date > last || !kindMatches)
            continue;
        // A kind without a name here stays null, and its lines are dropped below even under All or
        // Other.
        const char* kindName = d.kind == -1   ? "出库"
                               : d.kind == -2 ? "入库"
                               : d.kind == -3 ? "初始库存"
                               : d.kind == -4 ? "库存盘点"
                               : d.kind == KindLoss ? "报损"
                                                    : nullptr;
        // A document without a partner has custId -1, finds no entry and is listed as 无. Any other
        // id that finds no entry means a lost partner, and the line is left out.
        const Partner* p = byId(partners, d.custId);
        const char* user = d.userId == 0 ? "admin" : d.userId == 1 ? "张三" : nullptr;
        // Comes before the net is added to, so a line that isn't listed doesn't count in the total
        // either.
        if (!kindName || (d.custId != -1 && !p) || !user)
            continue;
        *net += money(l.count);
        rows << QStringList{QString::fromUtf8(kindName), d.date.toString(Qt::ISODate), QString::fromUtf8(d.code),
                            QString::fromUtf8(g->name), QString::fromUtf8(g->units),
                            money(l.count).toString(4), money(l.price).toString(4), money(l.total).toString(4),
                            QString::fromUtf8(g->key), QString::fromUtf8(g->code), QString::fromUtf8(g->pinyin),
                            p ? QString::fromUtf8(p->name) : QStringLiteral("无"), QString::fromUtf8(user),
                            QString::fromUtf8(d.memo), QString::number(d.custId), QString::number(g->typeId),
                            QString::number(g->id), QString::number(d.id)}
                    .join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

} // namespace

// The movement journal's query on the small office: the kinds, both days of the range, the fixed names of
// the special kinds, of "no partner" and of the administrator, the order by date and kind name, and the lines
// left out because their goods, kind, partner or operator is gone.
class tst_MovementJournalQuery : public QObject
{
    Q_OBJECT
private slots:
    // Once for the whole class: a test added here that changes tables would affect the data rows
    // after it.
    void initTestCase();
    void cleanupTestCase();
    void journal_data();
    void journal();

private:
    std::unique_ptr<TestFolder> m_folder;
};

void tst_MovementJournalQuery::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    QVERIFY(write());
}

void tst_MovementJournalQuery::cleanupTestCase()
{
    m_folder.reset();
}

void tst_MovementJournalQuery::journal_data()
{
    QTest::addColumn<J::Kind>("kind");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("rows"); // counted by hand
    QTest::addColumn<QString>("oneRow");

    // The three narrower kinds below split these 16 rows without overlap: 6 in, 7 out and 3 other.
    QTest::newRow("全部, March") << J::Kind::All << March1 << March31 << 16
                                 << "初始库存|2024-03-14|QC20240314001|复印纸|包|5.0000|19.0000|95.0000|C01|6903|FYZ|无|"
                                    "admin|系统-初始库存|-1|2|2|13";
    // Dated on the range's last day, so the row also shows that this day is included.
    QTest::newRow("入库, March") << J::Kind::StockIn << March1 << March31 << 6
                                 << "入库|2024-03-31|RK20240331001|订书机|个|1.0000|2.4000|2.4000|A10|6901|DSJ|晨光文具|"
                                    "admin||3|1|1|4";
    // Outbound figures stay negative here: -2 at 2.5 gives -5. The 9 is the goods' category id as
    // stored; expected() never looks the category up, so a missing one doesn't remove the line.
    QTest::newRow("出库, March") << J::Kind::StockOut << March1 << March31 << 7
                                 << "出库|2024-03-20|CK20240320001|胶棒|支|-2.0000|2.5000|-5.0000|D01|6904|JB|财务处|"
                                    "张三||2|9|4|7";
    // A loss falls under Other and has no partner, hence 无 and the id -1.
    QTest::newRow("其它, March") << J::Kind::Other << March1 << March31 << 3
                                 << "报损|2024-03-16|QT20240316001|订书机|个|-1.0000|2.3000|-2.3000|A10|6901|DSJ|无|"
                                    "张三|损坏|-1|1|1|14";
    // An empty oneRow skips the check for a particular row; the count and the full comparison
    // still apply.
    QTest::newRow("全部, the first day") << J::Kind::All << March1 << March1 << 2 << QString();
    QTest::newRow("全部, first day after the last") << J::Kind::All << QDate(2024, 4, 1) << March31 << 0 << QString();
}

void tst_MovementJournalQuery::journal()
{
    QFETCH(J::Kind, kind);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, rows);
    QFETCH(QString, oneRow);

    ResultSet journal(J::fields());
    QVERIFY2(J::fill(*app().ODBCConn, journal, {first, last}, kind), qPrintable(journal.lastError()));
    QStringList listed;
    // The order is checked while reading, because the sort further down destroys it. Each row is
    // compared with the one before, so the first has nothing to check.
    for (int rowId = 0; rowId < journal.rowCount(); ++rowId) {
        listed << rowText(journal, rowId);
        if (rowId > 0) {
            // By date, then by kind name.
            const QDate before = journal.dateAt(rowId - 1, J::TransDate), now = journal.dateAt(rowId, J::TransDate);
            QVERIFY(before <= now);
            // Names are compared only within one day. Equal names pass, so the order of lines
            // sharing both date and kind is left open.
            if (before == now)
                QVERIFY(journal.valueAt(rowId - 1, J::TransTypeName).toString() <=
                        journal.valueAt(rowId, J::TransTypeName).toString());
        }
    }
    // expected() returns sorted rows, so these must be sorted too before comparing.
    listed.sort();
    Currency net;
    // This call also fills net, so it has to come before the total is checked.
    QCOMPARE(listed, expected(kind, first, last, &net));
    QCOMPARE(journal.rowCount(), rows);
    // Compared in ticks, the amount's raw integer. A missing total turns into -1, so the range
    // without rows must still report a total of zero.
    QCOMPARE(journal.total(J::ListCount).value_or(-1), net.ticks());
    if (!oneRow.isEmpty())
        QVERIFY2(listed.contains(oneRow), qPrintable(listed.join('\n')));
}

QTEST_GUILESS_MAIN(tst_MovementJournalQuery)
#include "tst_movementjournalquery.moc"
