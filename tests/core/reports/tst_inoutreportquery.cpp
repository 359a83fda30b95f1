/*
 * Checks the grouped in/out report queries against figures the test adds up itself from the
 * fixture's in-memory tables. Before each run, init() opens a fresh folder and writes the fixture,
 * so a test may damage the tables without affecting the next. members() fills a summary and a
 * detail set per date range, turns both into sorted text through rowsOf() and compares them with
 * what expected() builds for the same kind, sign and grouping. Rows worked out by hand for March
 * back this up, since they don't depend on expected().
 */
#include "ReportFixture.h"

#include "core/reports/InOutReportQuery.h"
#include "support/TestFolder.h"

#include <QMap>
#include <QTest>

using namespace ReportFixture;
using Member = InOutReportQuery::Member;
using Grouping = InOutReportQuery::Grouping;
// Lets QTest::addColumn and QFETCH carry the enum through the data table.
Q_DECLARE_METATYPE(InOutReportQuery::Member)
Q_DECLARE_METATYPE(InOutReportQuery::Grouping)

namespace {

// Both sides of each comparison format amounts here, so they agree to four decimal places as text.
QString figure(Currency c)
{
    return c.toString(4);
}

// A result set's rows as text, one line per row with every field, sorted: the queries ask for no order.
QStringList rowsOf(const ResultSet& rs)
{
    QStringList rows;
    for (int rowId = 0; rowId < rs.rowCount(); ++rowId) {
        QStringList cells;
        for (int f = 0; f < rs.fields().size(); ++f)
            cells << (rs.fields()[f].type == FieldType::Currency ? figure(rs.currencyAt(rowId, f))
                                                                  : rs.valueAt(rowId, f).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// Running sums for one group, kept as exact sums until the rows are formatted.
struct Sums
{
    Currency count, total;
};

// What a member must show, worked out from the fixture's tables alone.
struct Expected
{
    // Rows in the same "|"-joined, sorted form that rowsOf() gives, so the lists compare directly.
    QStringList summary, detail;
};

// Walks each fixture line once, resolves its document, goods and group, and adds it to two maps
// keyed by text. The maps become rows only at the end, because a group's price and its zero check
// need the finished sums.
Expected expected(int kind, bool negated, Grouping grouping, const QDate& first, const QDate& last)
{
    QMap<QString, Sums> summary, detail;
    for (const Line& l : lines) {
        const Document& d = documentOf(l);
        const ReportFixture::Goods* g = byId(goods, l.goodsId);
        // Both end days count. When first is after last no date passes both tests, so the result
        // is empty.
        if (d.kind != kind || d.date < first || d.date > last || !g)
            continue;
        QString summaryGroup, detailGroup; // "name|key"
        if (grouping == Grouping::GoodsType) {
            // Only this grouping looks up the goods' category, so a goods with a missing category
            // drops out here but still counts in the partner groupings.
            const Category* c = byId(categories, g->typeId);
            if (!c)
                continue;
            summaryGroup = detailGroup = QStringLiteral("%1|%2").arg(QString::fromUtf8(c->name)).arg(c->id);
        } else {
            const Partner* p = byId(partners, d.custId);
            if (!p)
                continue;
            if (grouping == Grouping::Cust) {
                summaryGroup = detailGroup = QStringLiteral("%1|%2").arg(QString::fromUtf8(p->name)).arg(p->id);
            } else {
                // A missing category leaves summaryGroup empty, which keeps the line out of the
                // summary only.
                if (const PartnerCategory* c = byId(partnerCategories, p->typeId))
                    summaryGroup = QStringLiteral("%1|%2").arg(QString::fromUtf8(c->name)).arg(c->id);
                // The name is the partner's but the id is that of the partner's category, even one
                // that no longer exists: 销售部 ends in 99. Partners sharing both name and category
                // would therefore share detail rows.
                detailGroup = QStringLiteral("%1|%2").arg(QString::fromUtf8(p->name)).arg(p->typeId);
            }
        }
        // Outbound lines are stored with a minus, so the outbound members flip count and total: a
        // line of -2 and -5 reports as 2 and 5.
        const Currency count = negated ? -money(l.count) : money(l.count);
        const Currency total = negated ? -money(l.total) : money(l.total);
        if (!summaryGroup.isEmpty()) {
            Sums& s = summary[summaryGroup];
            s.count += count;
            s.total += total;
        }
        // The memo is part of the key, so the same goods under two memos gives two rows. The id
        // goes last, and the key is split again on "|" below, so no field's text may contain that
        // character.
        const QString goodsAndGroup =
            QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                .arg(QString::fromUtf8(g->key), QString::fromUtf8(g->name), QString::fromUtf8(g->units),
                     QString::fromUtf8(g->code), QString::fromUtf8(g->pinyin), detailGroup.section('|', 0, 0),
                     QString::fromUtf8(d.memo)) +
            QLatin1Char('|') + detailGroup.section('|', 1);
        Sums& s = detail[goodsAndGroup];
        s.count += count;
        s.total += total;
    }
    Expected e;
    for (auto it = summary.cbegin(); it != summary.cend(); ++it)
        e.summary << QStringLiteral("%1|%2|%3|%4")
                         .arg(it.key().section('|', 0, 0), figure(it->count), figure(it->total),
                              it.key().section('|', 1));
    for (auto it = detail.cbegin(); it != detail.cend(); ++it) {
        // Skipping a zero count also guards the division below. The summary has no such check and
        // keeps its zero groups.
        if (it->count.isZero())
            continue;
        const QStringList k = it.key().split(QLatin1Char('|'));
        // The price is the group's average, not any line's own: 14.9 / 6 shows as 2.4833, and 0.5
        // / 0.3333 as 1.5002. The order differs from the key's: the three figures go between units
        // (k[2]) and code (k[3]).
        e.detail << QStringList{k[0], k[1], k[2], figure(it->count), figure(it->total / it->count),
                                figure(it->total), k[3], k[4], k[5], k[6], k[7]}
                        .join(QLatin1Char('|'));
    }
    e.summary.sort();
    e.detail.sort();
    return e;
}

} // namespace

// The grouped queries of the five inbound and outbound reports on a small office whose figures the test
// works out itself: the documents each member counts, the sign, the grouping, both days of the range, the
// detail per memo without its zero groups, and the rows that lost their goods, category or partner.
class tst_InOutReportQuery : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, not once per class.
    void init();
    void cleanup();
    void members_data();
    void members();
    void failedQueryLeavesRows();

private:
    // Owns the test's folder; each init() makes a new one and cleanup() drops it.
    std::unique_ptr<TestFolder> m_folder;
};

void tst_InOutReportQuery::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    QVERIFY(write());
}

void tst_InOutReportQuery::cleanup()
{
    m_folder.reset();
}

void tst_InOutReportQuery::members_data()
{
    QTest::addColumn<Member>("member");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("negated");
    QTest::addColumn<Grouping>("grouping");
    // Figures worked out by hand for March, one summary row and one detail row per member.
    QTest::addColumn<QString>("summaryRow");
    QTest::addColumn<QString>("detailRow");

    QTest::newRow("goodsinreport") << Member::GoodsIn << -2 << false << Grouping::GoodsType
                                   << "文具|8.0000|20.9000|1"
                                   << "A10|订书机|个|6.0000|2.4833|14.9000|6901|DSJ|文具||1";
    // The group of pens sums to zero: a summary row of zeros, no detail row.
    QTest::newRow("goodsoutreport") << Member::GoodsOut << -1 << true << Grouping::GoodsType
                                    << "笔类|0.0000|0.0000|3"
                                    << "A10|订书机|个|8.0000|2.5000|20.0000|6901|DSJ|文具||1";
    QTest::newRow("custinreport") << Member::CustIn << -2 << false << Grouping::Cust
                                  << "得力集团|12.3333|18.5000|4"
                                  << "B01|中性笔|支|0.3333|1.5002|0.5000|6902|ZXB|得力集团||4";
    // A goods whose category is gone counts on the partner-based members.
    QTest::newRow("custoutreport") << Member::CustOut << -1 << true << Grouping::Cust
                                   << "办公室|6.0000|50.0000|1"
                                   << "D01|胶棒|支|2.0000|2.5000|5.0000|6904|JB|财务处||2";
    // A recipient whose category is gone: its detail rows, no summary row.
    QTest::newRow("custtypeoutreport") << Member::CustTypeOut << -1 << true << Grouping::CustType
                                       << "行政部门|6.0000|50.0000|1"
                                       << "C01|复印纸|包|2.0000|20.0000|40.0000|6903|FYZ|销售部||99";
}

void tst_InOutReportQuery::members()
{
    QFETCH(Member, member);
    QFETCH(int, kind);
    QFETCH(bool, negated);
    QFETCH(Grouping, grouping);
    QFETCH(QString, summaryRow);
    QFETCH(QString, detailRow);

    const InOutReportQuery::Definition d = InOutReportQuery::definition(member);
    QCOMPARE(d.transTypeId, kind);
    QCOMPARE(d.negated, negated);
    QCOMPARE(d.grouping, grouping);

    const InOutReportQuery query(member);
    // Both sets are reused for every range, so a fill has to replace the previous range's rows;
    // leftovers would show up in the comparison.
    ResultSet summary(InOutReportQuery::summaryFields()), detail(InOutReportQuery::detailFields());
    // The whole month, each end day alone, one day beyond both ends (2024 is a leap year), and a
    // reversed range.
    const struct
    {
        QDate first, last;
    } ranges[] = {{March1, March31},
                  {March31, March31},
                  {March1, March1},
                  {QDate(2024, 2, 29), QDate(2024, 4, 1)},
                  {QDate(2024, 4, 1), March31}};
    for (const auto& r : ranges) {
        QVERIFY2(query.fillSummary(*app().ODBCConn, summary, {r.first, r.last}), qPrintable(summary.lastError()));
        QVERIFY2(query.fillDetail(*app().ODBCConn, detail, {r.first, r.last}), qPrintable(detail.lastError()));
        const Expected e = expected(kind, negated, grouping, r.first, r.last);
        QCOMPARE(rowsOf(summary), e.summary);
        QCOMPARE(rowsOf(detail), e.detail);
        // Stated separately from expected(), so that the reversed range can't pass by both sides
        // listing the same rows.
        if (r.first > r.last)
            QVERIFY(summary.rowCount() == 0 && detail.rowCount() == 0);
        // The hand-worked rows hold for the full month only.
        if (r.first == March1 && r.last == March31) {
            QVERIFY2(rowsOf(summary).contains(summaryRow), qPrintable(rowsOf(summary).join('\n')));
            QVERIFY2(rowsOf(detail).contains(detailRow), qPrintable(rowsOf(detail).join('\n')));
        }
    }
}

void tst_InOutReportQuery::failedQueryLeavesRows()
{
    const InOutReportQuery query(Member::GoodsIn);
    ResultSet summary(InOutReportQuery::summaryFields());
    QVERIFY(query.fillSummary(*app().ODBCConn, summary, {March1, March31}));
    const QStringList before = rowsOf(summary);
    // GoodsIn groups by goods category, so its query can't run without this table. Dropping it is
    // harmless to other tests because init() builds the data anew.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DROP TABLE GoodsType")) >= 0);
    QVERIFY(!query.fillSummary(*app().ODBCConn, summary, {March1, March31}));
    QVERIFY(!app().ODBCConn->lastError().isEmpty());
    // A failed fill must leave the earlier rows in place instead of an empty or partly filled set.
    QCOMPARE(rowsOf(summary), before);
}

QTEST_GUILESS_MAIN(tst_InOutReportQuery)
#include "tst_inoutreportquery.moc"
